#pragma once

// The sample scene's script, Sample.SampleBehaviour: one of the app's script
// classes (Game/App lists them in the app's assembly).

#include "External/ManagedRuntime/Collections.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/PersistentEvent.h"

namespace RovedEngine
{
struct TouchScreenKeyboard;
}

namespace Sample
{
// Logs when it starts, at every 60th fixed step, update and late update, when
// the app pauses and resumes, when a finger touches down, what is typed on the
// keyboard a touch opens, and the screens listed when one is plugged in or out.
struct SampleBehaviour : RovedEngine::MonoBehaviour
{
    int32_t m_FixedUpdates;
    int32_t m_Updates;
    int32_t m_LateUpdates;
    RovedEngine::TouchScreenKeyboard* m_Keyboard;
    // Stored with the scene; logged at Start.
    int32_t m_Count;
    System::String* m_Greeting;
    RovedEngine::Vector3 m_Offset;
    System::Collections::Generic::List<System::String*>* m_Words;
    RovedEngine::GameObject* m_Self;
    // Invoked at Start; its stored listener logs.
    RovedEngine::PersistentEvent* m_OnStarted;

    void Start();
    void LogStoredFields();
    void OnStartedListener();
    void FixedUpdate();
    void Update();
    void LateUpdate();
    void OnApplicationPause(bool paused);
    void ReportTouchesAndTyping();
    static void OnDisplaysUpdated();

    static void Describe(ri2var::ClassBuilder<SampleBehaviour>& c);
};

constexpr const char kSampleNamespace[] = "Sample";
constexpr const char kSampleBehaviourClassName[] = "SampleBehaviour";
} // namespace Sample
