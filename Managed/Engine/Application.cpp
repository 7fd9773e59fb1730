#include "Managed/Engine/Application.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/SceneManager.h"

using namespace ri2var;

namespace RovedEngine
{
using System::String;

String* Application::GetActiveSceneName()
{
    SceneManagement::Scene scene{};
    SceneManagement::SceneManagerCalls::INTERNAL_CALL_GetActiveScene(&scene);
    return SceneManagement::SceneCalls::GetNameInternal(scene.handle);
}

void Application::LoadSceneByName(String* name)
{
    constexpr int32_t kNoBuildIndex = -1;
    constexpr bool kAdditive = false;
    constexpr bool kMustCompleteNextFrame = true;
    SceneManagement::SceneManagerCalls::LoadSceneAsyncNameIndexInternal(name, kNoBuildIndex, kAdditive,
                                                                        kMustCompleteNextFrame);
}

void Application::CallLogCallback(String* logString, String* stackTrace, LogType type, bool invokedOnMainThread)
{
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
