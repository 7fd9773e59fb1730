#include "External/Platform/SDLLibrary.h"

#include "External/Platform/SharedLibraries.h"

#include <mutex>

const char* DefaultSDLLibraryName()
{
    return ROVED_SDL2_SONAME;
}

bool LoadSDLLibrary(const char* name, SDLLibrary& into, std::string& error)
{
    LibrariesBeingOpened opened("the window and the audio devices are not available");
    void* library = opened.Open(name, error);
    if (library == nullptr)
        return false;
    SDLLibrary loaded;
#define ROVED_SDL_FIND(entry) &&opened.Find(library, name, #entry, loaded.entry, error)
    if (!(true ROVED_SDL_ENTRIES(ROVED_SDL_FIND) ROVED_SDL_FIND(SDL_GetWindowWMInfo)))
        return false;
#undef ROVED_SDL_FIND
    opened.Keep();
    into = loaded;
    return true;
}

const SDLLibrary* SDL(std::string& error)
{
    static SDLLibrary library;
    static std::string failure;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] { loaded = LoadSDLLibrary(DefaultSDLLibraryName(), library, failure); });
    if (!loaded)
    {
        error = failure;
        return nullptr;
    }
    return &library;
}
