// Internal calls of RovedEngine.Application and of the native end of
// RovedEngine.UnhandledExceptionHandler: the application's state, folders and
// platform queries. Whatever reaches the device goes through the platform services.
// Quit is a request to the input manager and is bound with the input calls.

#include "External/Platform/SystemInfo.h"
#include "Managed/Engine/Mono/UnhandledExceptionHandler.h"
#include "Managed/Engine/Player/Application.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Runtime/Player/PlayerBindings.h"

#include <string>

namespace
{
bool Application_get_isPlaying()
{
    return GetPlayModeFlag();
}

bool Application_get_isEditor()
{
    return false;
}

// Only the two web-player platforms are web players; this player is the iOS one.
bool Application_get_isWebPlayer()
{
    return false;
}

int32_t Application_get_platform()
{
    return kRuntimePlatformIPhonePlayer;
}

// Empty until the file system knows the data folder.
ScriptingStringPtr Application_get_streamingAssetsPath()
{
    return ScriptingStringNew(GetFileSystem() != nullptr ? GetStreamingAssetsFolder().c_str() : "");
}

ScriptingStringPtr Application_get_persistentDataPath()
{
    return ScriptingStringNew(GetPersistentDataPath().c_str());
}

ScriptingStringPtr Application_get_temporaryCachePath()
{
    return ScriptingStringNew(GetTemporaryCachePath().c_str());
}

// The text comes from scripts: it goes to the system's URL opener as it is and
// never through a shell.
void Application_OpenURL(ScriptingStringPtr url)
{
    if (url == nullptr)
        return;
    GetPlatformServices().OpenURLInSystem(ScriptingStringToUTF8(url));
}

// The platform works the language out once and keeps it.
int32_t Application_get_systemLanguage()
{
    return GetPlatformServices().GetSystemLanguage();
}

int32_t Application_get_internetReachability()
{
    return GetPlatformServices().GetInternetReachability();
}

// Another thread's uncaught exception must not take the player down.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    if (CurrentThreadIsMainThread())
        GetPlatformServices().TerminateProcessNow();
}
} // namespace

void RegisterApplicationInternalCalls()
{
    using namespace RovedEngine::ApplicationCalls;
    RegisterInternalCall(get_isPlaying, &Application_get_isPlaying);
    RegisterInternalCall(get_isEditor, &Application_get_isEditor);
    RegisterInternalCall(get_isWebPlayer, &Application_get_isWebPlayer);
    RegisterInternalCall(get_platform, &Application_get_platform);
    RegisterInternalCall(get_streamingAssetsPath, &Application_get_streamingAssetsPath);
    RegisterInternalCall(get_persistentDataPath, &Application_get_persistentDataPath);
    RegisterInternalCall(get_temporaryCachePath, &Application_get_temporaryCachePath);
    RegisterInternalCall(OpenURL, &Application_OpenURL);
    RegisterInternalCall(get_systemLanguage, &Application_get_systemLanguage);
    RegisterInternalCall(get_internetReachability, &Application_get_internetReachability);
    RegisterInternalCall(RovedEngine::UnhandledExceptionHandlerCalls::NativeUnhandledExceptionHandler,
                         &UnhandledExceptionHandler_NativeUnhandledExceptionHandler);
}
