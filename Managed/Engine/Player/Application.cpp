/*
 * Implements the parts of Application that need more than one forwarded call, and describes the
 * class, its log delegate and the SystemLanguage enum to the managed runtime. The scene helpers go
 * straight to the scene manager's internal calls, while log records fan out to the two static
 * handler slots.
 */
#include "Managed/Engine/Player/Application.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/SceneManager/SceneManager.h"

using namespace ri2var;

namespace RovedEngine
{
using System::String;

// The unnamed parameter only selects the overload by enum type; its value is never read.
std::span<const System::EnumMember> EnumMembers(SystemLanguage)
{
    // Names and numbers must match the SystemLanguage declaration in the header, since nothing
    // here checks one against the other. The array is static because the returned span only points
    // at it and must outlive the call.
    static constexpr System::EnumMember kMembers[] = {
        {u"Afrikaans", 0},
        {u"Arabic", 1},
        {u"Basque", 2},
        {u"Belarusian", 3},
        {u"Bulgarian", 4},
        {u"Catalan", 5},
        {u"Chinese", 6},
        {u"Czech", 7},
        {u"Danish", 8},
        {u"Dutch", 9},
        {u"English", 10},
        {u"Estonian", 11},
        {u"Faroese", 12},
        {u"Finnish", 13},
        {u"French", 14},
        {u"German", 15},
        {u"Greek", 16},
        {u"Hebrew", 17},
        {u"Hungarian", 18},
        {u"Icelandic", 19},
        {u"Indonesian", 20},
        {u"Italian", 21},
        {u"Japanese", 22},
        {u"Korean", 23},
        {u"Latvian", 24},
        {u"Lithuanian", 25},
        {u"Norwegian", 26},
        {u"Polish", 27},
        {u"Portuguese", 28},
        {u"Romanian", 29},
        {u"Russian", 30},
        {u"Croatian", 31},
        {u"Slovak", 32},
        {u"Slovenian", 33},
        {u"Spanish", 34},
        {u"Swedish", 35},
        {u"Thai", 36},
        {u"Turkish", 37},
        {u"Ukrainian", 38},
        {u"Vietnamese", 39},
        {u"ChineseSimplified", 40},
        {u"ChineseTraditional", 41},
        {u"Unknown", 42},
    };
    return kMembers;
}

void Describe(ClassBuilder<SystemLanguage>& c)
{
    // A free function, since an enum cannot have a member Describe.
    c.Name("RovedEngine", "SystemLanguage");
}

String* Application::GetActiveSceneName()
{
    // The engine fills this local through the pointer, and its handle is then used to ask for the
    // name.
    SceneManagement::Scene scene{};
    SceneManagement::SceneManagerCalls::INTERNAL_CALL_GetActiveScene(&scene);
    return SceneManagement::SceneCalls::GetNameInternal(scene.handle);
}

void Application::LoadSceneByName(String* name)
{
    // The scene is chosen by name, so the index argument is given as -1.
    constexpr int32_t kNoBuildIndex = -1;
    constexpr bool kAdditive = false;
    // The call is the asynchronous loader; this flag asks it to finish by the next frame. Its
    // result is dropped, so callers get nothing to wait on.
    constexpr bool kMustCompleteNextFrame = true;
    SceneManagement::SceneManagerCalls::LoadSceneAsyncNameIndexInternal(name, kNoBuildIndex, kAdditive,
                                                                        kMustCompleteNextFrame);
}

void Application::CallLogCallback(String* logString, String* stackTrace, LogType type, bool invokedOnMainThread)
{
    // On the main thread both slots can run for one record, so a handler installed in both sees it
    // twice; from another thread only the second slot runs. Each slot is tested for null because
    // it starts empty.
    if (invokedOnMainThread && s_MainThreadLogHandler != nullptr)
        s_MainThreadLogHandler->Invoke(logString, stackTrace, type);
    if (s_AnyThreadLogHandler != nullptr)
        s_AnyThreadLogHandler->Invoke(logString, stackTrace, type);
}

void Application::LogHandler::Describe(ClassBuilder<LogHandler>& c)
{
    c.Name("RovedEngine", "LogHandler")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&LogHandler::Invoke>("Invoke");
}

void Application::Describe(ClassBuilder<Application>& c)
{
    using Self = Application;
    // Registering the slots as static fields makes them part of the managed class, though private
    // to it.
    c.Name("RovedEngine", "Application")
        .Sealed()
        .Nested<LogHandler>()
        .RI2VAR_STATIC_FIELD(s_MainThreadLogHandler, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_AnyThreadLogHandler, kFieldPrivate)
        .RI2VAR_METHOD(Quit)
        .RI2VAR_METHOD(get_isPlaying)
        .RI2VAR_METHOD(get_isEditor)
        .RI2VAR_METHOD(get_isWebPlayer)
        .RI2VAR_METHOD(get_platform)
        .RI2VAR_METHOD(get_streamingAssetsPath)
        .RI2VAR_METHOD(get_persistentDataPath)
        .RI2VAR_METHOD(get_temporaryCachePath)
        .RI2VAR_METHOD(OpenURL)
        .RI2VAR_METHOD(get_systemLanguage)
        .RI2VAR_METHOD(get_internetReachability)
        .RI2VAR_METHOD(GetActiveSceneName)
        .RI2VAR_METHOD(LoadSceneByName)
        .RI2VAR_METHOD(CallLogCallback);
}
} // namespace RovedEngine
