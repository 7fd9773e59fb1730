#pragma once

#include <SDL.h>

#include <string>

// SDL2 serves the window (its events, game pads and motion sensors) and the audio
// devices. It links PulseAudio's client library, which brings libsndfile and the
// codecs behind it (FLAC, Opus, Vorbis, LAME, libmpg123): a process opens it with
// its first window or audio device, so that a headless run never maps any of them.

struct SDL_SysWMinfo;

// The SDL entry points the window and the audio device call.
#define ROVED_SDL_ENTRIES(X)                                                                                           \
    X(SDL_CloseAudioDevice) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_EventState) X(SDL_GameControllerClose)      \
        X(SDL_GameControllerFromInstanceID) X(SDL_GameControllerGetAxis) X(SDL_GameControllerGetButton)                \
            X(SDL_GameControllerGetJoystick) X(SDL_GameControllerOpen) X(SDL_GetAudioDeviceName)                       \
                X(SDL_GetAudioDeviceSpec) X(SDL_GetCurrentVideoDriver) X(SDL_GetDisplayUsableBounds) X(SDL_GetError)   \
                    X(SDL_GetNumAudioDevices) X(SDL_GetWindowID) X(SDL_GetWindowSizeInPixels) X(SDL_Init)             \
                        X(SDL_InitSubSystem) X(SDL_JoystickInstanceID) X(SDL_NumSensors) X(SDL_OpenAudioDevice)       \
                            X(SDL_PauseAudioDevice) X(SDL_PollEvent) X(SDL_PushEvent) X(SDL_Quit)                     \
                                X(SDL_RegisterEvents) X(SDL_SensorClose) X(SDL_SensorGetData)                         \
                                    X(SDL_SensorGetDeviceType) X(SDL_SensorOpen) X(SDL_SetHint) X(SDL_WaitEventTimeout)

struct SDLLibrary
{
#define ROVED_SDL_ENTRY(name) decltype(&::name) name = nullptr;
    ROVED_SDL_ENTRIES(ROVED_SDL_ENTRY)
#undef ROVED_SDL_ENTRY
    // Declared in SDL_syswm.h, whose window-system headers stay with the window's code.
    SDL_bool (*SDL_GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info) = nullptr;
};

// The name of the SDL the build was compiled against ("libSDL2-2.0.so.0").
const char* DefaultSDLLibraryName();

// Opens the named library and finds every entry point in it; false with a
// message naming the library that cannot be opened, or the entry point missing
// from it (the library is closed again).
bool LoadSDLLibrary(const char* name, SDLLibrary& into, std::string& error);

// The process's SDL, loaded at the first call and kept; null with the same
// message at every call when it cannot be loaded.
const SDLLibrary* SDL(std::string& error);
