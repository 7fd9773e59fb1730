#pragma once

// The sample scene's script, Sample.SampleBehaviour: one of the app's script
// classes (Game/App lists them in the app's assembly).

#include "Managed/Engine/MonoBehaviour.h"

namespace Sample
{
// Logs when it starts, at every 60th fixed step, update and late update, and when
// the app pauses and resumes.
struct SampleBehaviour : RovedEngine::MonoBehaviour
{
    int32_t m_FixedUpdates;
    int32_t m_Updates;
    int32_t m_LateUpdates;

    void Start();
    void FixedUpdate();
    void Update();
    void LateUpdate();
    void OnApplicationPause(bool paused);

    static void Describe(ri2var::ClassBuilder<SampleBehaviour>& c);
};

constexpr const char kSampleNamespace[] = "Sample";
constexpr const char kSampleBehaviourClassName[] = "SampleBehaviour";
} // namespace Sample
