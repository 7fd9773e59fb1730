#include "Game/Sample/SampleScripts.h"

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

void LogEverySixtieth(const char* phase, int32_t& count)
{
    if (++count % 60 == 0)
        Log(std::string("SampleBehaviour: ") + phase + " " + std::to_string(count));
}
} // namespace

void SampleBehaviour::Start()
{
    Log("SampleBehaviour: Start");
}

void SampleBehaviour::FixedUpdate()
{
    LogEverySixtieth("FixedUpdate", m_FixedUpdates);
}

void SampleBehaviour::Update()
{
    LogEverySixtieth("Update", m_Updates);
}

void SampleBehaviour::LateUpdate()
{
    LogEverySixtieth("LateUpdate", m_LateUpdates);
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
        .RI2VAR_FIELD(m_FixedUpdates, kFieldPrivate)
        .RI2VAR_FIELD(m_Updates, kFieldPrivate)
        .RI2VAR_FIELD(m_LateUpdates, kFieldPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(FixedUpdate, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(OnApplicationPause, kMethodPrivate);
}
} // namespace Sample
