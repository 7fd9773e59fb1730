#pragma once

// RovedEngine.Application: the application's state, folders and platform
// queries, two scene conveniences, and the entry through which engine log
// records would reach managed log handlers.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "External/ManagedRuntime/Text.h"
#include "Managed/Engine/Core/Debug.h"

#include <cstdint>
#include <span>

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

// The device languages get_systemLanguage answers with (Unknown when the
// device's is none of them); a member's name is the language's English name.
enum class SystemLanguage : int32_t
{
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    Croatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};
std::span<const System::EnumMember> EnumMembers(SystemLanguage);
void Describe(ri2var::ClassBuilder<SystemLanguage>& c);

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
