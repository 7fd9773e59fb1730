#pragma once

// RovedEngine.Application: the application's state, folders and platform
// queries, two scene conveniences, and the entry through which engine log
// records would reach managed log handlers.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/Debug.h"

#include <cstdint>

namespace RovedEngine
{
namespace ApplicationCalls
{
using ri2var::InternalCall;
using System::String;
inline constexpr InternalCall<"RovedEngine.Application::Quit()", void()> Quit;
inline constexpr InternalCall<"RovedEngine.Application::get_isPlaying()", bool()> get_isPlaying;
inline constexpr InternalCall<"RovedEngine.Application::get_isEditor()", bool()> get_isEditor;
inline constexpr InternalCall<"RovedEngine.Application::get_isWebPlayer()", bool()> get_isWebPlayer;
inline constexpr InternalCall<"RovedEngine.Application::get_platform()", int32_t()> get_platform;
inline constexpr InternalCall<"RovedEngine.Application::get_streamingAssetsPath()", String*()> get_streamingAssetsPath;
inline constexpr InternalCall<"RovedEngine.Application::get_persistentDataPath()", String*()> get_persistentDataPath;
inline constexpr InternalCall<"RovedEngine.Application::get_temporaryCachePath()", String*()> get_temporaryCachePath;
inline constexpr InternalCall<"RovedEngine.Application::OpenURL(System.String)", void(String*)> OpenURL;
inline constexpr InternalCall<"RovedEngine.Application::get_systemLanguage()", int32_t()> get_systemLanguage;
inline constexpr InternalCall<"RovedEngine.Application::get_internetReachability()", int32_t()>
    get_internetReachability;
} // namespace ApplicationCalls

struct Application : System::Object
{
    // (log text, stack trace, type); combined handlers run in the order they were added.
    struct LogHandler : System::MulticastDelegate
    {
        void Invoke(System::String* condition, System::String* stackTrace, LogType type)
        {
            ri2var::InvokeDelegate<void>(this, condition, stackTrace, type);
        }
        static void Describe(ri2var::ClassBuilder<LogHandler>& c);
    };

    // Nothing in the player registers handlers: both slots stay empty unless code
    // that wants engine logs installs one.
    static inline LogHandler* s_MainThreadLogHandler; // static storage: seen by the collector
    static inline LogHandler* s_AnyThreadLogHandler;

    static void Quit() { ApplicationCalls::Quit(); }
    static bool get_isPlaying() { return ApplicationCalls::get_isPlaying(); }
    static bool get_isEditor() { return ApplicationCalls::get_isEditor(); }
    static bool get_isWebPlayer() { return ApplicationCalls::get_isWebPlayer(); }
    static int32_t get_platform() { return ApplicationCalls::get_platform(); }
    static System::String* get_streamingAssetsPath() { return ApplicationCalls::get_streamingAssetsPath(); }
    static System::String* get_persistentDataPath() { return ApplicationCalls::get_persistentDataPath(); }
    static System::String* get_temporaryCachePath() { return ApplicationCalls::get_temporaryCachePath(); }
    static void OpenURL(System::String* url) { ApplicationCalls::OpenURL(url); }
    static int32_t get_systemLanguage() { return ApplicationCalls::get_systemLanguage(); }
    static int32_t get_internetReachability() { return ApplicationCalls::get_internetReachability(); }

    static System::String* GetActiveSceneName();
    // Loads the named scene in place of the loaded ones.
    static void LoadSceneByName(System::String* name);

    // The main-thread handler only on the main thread, then the any-thread handler.
    static void CallLogCallback(System::String* logString, System::String* stackTrace, LogType type,
                                bool invokedOnMainThread);

    static void Describe(ri2var::ClassBuilder<Application>& c);
};
} // namespace RovedEngine
