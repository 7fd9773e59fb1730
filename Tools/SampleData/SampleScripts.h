#pragma once

// The sample scene's script, compiled into the player like any app's scripts: the
// managed assembly "Assembly-CSharp.dll" with the class Sample.SampleBehaviour.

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

constexpr const char kSampleAssemblyName[] = "Assembly-CSharp.dll";
constexpr const char kSampleNamespace[] = "Sample";
constexpr const char kSampleBehaviourClassName[] = "SampleBehaviour";

extern const ri2var::AssemblyDefinition kSampleAssembly;
} // namespace Sample
