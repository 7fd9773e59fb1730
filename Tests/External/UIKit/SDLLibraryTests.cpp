#include "External/Platform/SDLLibrary.h"

#include <gtest/gtest.h>

#include <string>

// SDL opens with the first window or audio device: a library that cannot be
// opened, or one that lacks an entry point, is named in the message; the
// build's own loads whole.
TEST(SDLLibrary, LoadingNamesTheMissingLibraryOrEntryPoint)
{
    const std::string installed = DefaultSDLLibraryName();
    struct Case
    {
        const char* what;
        std::string name;
        std::string message; // empty: loads
    };
    const Case cases[] = {
        {"the installed library", installed, ""},
        {"a library not installed", installed + "-not-installed",
         "the window and the audio devices are not available: " + installed + "-not-installed cannot be loaded ("},
        {"a library without the entry points", "libc.so.6",
         "the window and the audio devices are not available: libc.so.6 has no SDL_CloseAudioDevice"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        SDLLibrary library;
        std::string error;
        const bool loaded = LoadSDLLibrary(test.name.c_str(), library, error);
        EXPECT_EQ(test.message.empty(), loaded) << error;
        EXPECT_EQ(loaded, library.SDL_CreateWindow != nullptr) << "a failed load leaves the entry points unset";
        EXPECT_EQ(loaded, library.SDL_GetWindowWMInfo != nullptr);
        if (!loaded)
            EXPECT_EQ(0u, error.find(test.message)) << error;
    }
}
