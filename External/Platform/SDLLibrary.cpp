/*
 * Loads SDL2 at run time and fills a table of its entry points, once per process through SDL().
 */
#include "External/Platform/SDLLibrary.h"

#include "External/Platform/SharedLibraries.h"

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
    // Expands to a chain of && calls that stops at the first missing entry, so error names that
    // one. into is still untouched then, as only loaded was written.
    if (!(true ROVED_SDL_ENTRIES(ROVED_SDL_FIND) ROVED_SDL_FIND(SDL_GetWindowWMInfo)))
        return false;
#undef ROVED_SDL_FIND
    opened.Keep();
    into = loaded;
    return true;
}

const SDLLibrary* SDL(std::string& error)
{
    static LibrariesLoadedOnce<SDLLibrary> library;
    return library.Get([](SDLLibrary& into, std::string& failure)
                       { return LoadSDLLibrary(DefaultSDLLibraryName(), into, failure); },
                       error);
}
