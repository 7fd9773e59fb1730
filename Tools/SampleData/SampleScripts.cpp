/*
 * Implements the sample's managed script and describes it to the scripting runtime.
 * kSampleAssembly carries the function that adds the class to an assembly, and Describe lists the
 * class's parent, field and methods by name. Update counts its calls in m_Updates, and the pause
 * messages report that same count.
 */
#include "Tools/SampleData/SampleScripts.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Debug.h"

#include <string>

using namespace ri2var;

namespace Sample
{
namespace
{
void Log(const std::string& text)
{
    RovedEngine::Debug::Log(StringNew(text.c_str()));
}

void DescribeSampleAssembly(AssemblyBuilder& assembly)
{
    assembly.Add<SampleBehaviour>();
}
} // namespace

void SampleBehaviour::Start()
{
    Log("SampleBehaviour: Start");
}

void SampleBehaviour::Update()
{
    ++m_Updates;
    // The count goes up first, so updates 60, 120 and so on are logged and the very first is not.
    if (m_Updates % 60 == 0)
        Log("SampleBehaviour: Update " + std::to_string(m_Updates));
}

void SampleBehaviour::OnApplicationPause(bool paused)
{
    Log(paused ? "SampleBehaviour: paused after " + std::to_string(m_Updates) + " updates"
               : "SampleBehaviour: resumed after " + std::to_string(m_Updates) + " updates");
}

void SampleBehaviour::Describe(ClassBuilder<SampleBehaviour>& c)
{
    using Self = SampleBehaviour;
    c.Name(kSampleNamespace, kSampleBehaviourClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .Field<&Self::m_Updates>("m_Updates", kFieldPrivate)
        .Method<&Self::Start>("Start", kMethodPrivate)
        .Method<&Self::Update>("Update", kMethodPrivate)
        .Method<&Self::OnApplicationPause>("OnApplicationPause", kMethodPrivate);
}

const AssemblyDefinition kSampleAssembly{kSampleAssemblyName, &DescribeSampleAssembly};
} // namespace Sample
