#pragma once

// The sample scene's script, Sample.SampleBehaviour: one of the app's script
// classes (Game/App lists them in the app's assembly).

#include "Managed/Engine/MonoBehaviour.h"

namespace RovedEngine
{
struct TouchScreenKeyboard;
}

namespace Sample
{
// Logs when it starts, at every 60th fixed step, update and late update, when
// the app pauses and resumes, when a finger touches down, and what is typed on
// the keyboard a touch opens.
struct SampleBehaviour : RovedEngine::MonoBehaviour
{
    int32_t m_FixedUpdates;
    int32_t m_Updates;
    int32_t m_LateUpdates;
    RovedEngine::TouchScreenKeyboard* m_Keyboard;

    void Start();
    void FixedUpdate();
    void Update();
    void LateUpdate();
    void OnApplicationPause(bool paused);
    void ReportTouchesAndTyping();

    static void Describe(ri2var::ClassBuilder<SampleBehaviour>& c);
};

constexpr const char kSampleNamespace[] = "Sample";
constexpr const char kSampleBehaviourClassName[] = "SampleBehaviour";
} // namespace Sample
