/*
 * Every update moves the lamp along a cosine path derived from the update count m_Updates, and
 * every 30th also logs the GI upload count and the probes' ambient light. Motion and logging
 * depend on updates, not on elapsed time.
 */
#include "Game/Sample/GILamp.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Runtime.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/GI/GlobalIllumination.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Transform/Transform.h"

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace ri2var;

namespace Sample
{
void GILamp::Update()
{
    ++m_Updates;
    // One crossing is half a cosine period: at update 90 the phase is pi/2 and x is 0, at 180 it
    // is pi and x is -2.7, at 360 the lamp is back at +2.7.
    const float phase = std::numbers::pi_v<float> * float(m_Updates) / float(kGILampCrossingUpdates);
    get_transform()->set_position(RovedEngine::Vector3{kGILampReach * std::cos(phase), kGILampHeight, kGILampDepth});
    if (m_Updates % 30 != 0)
        return;
    // The quad stands at the origin facing the camera.
    const RovedEngine::Color ambient = RovedEngine::LightProbes::GetInterpolatedAmbient(
        RovedEngine::Vector3{0.0f, 0.0f, 0.0f}, RovedEngine::Vector3{0.0f, 0.0f, -1.0f});
    char line[128];
    std::snprintf(line, sizeof(line), "gi: uploads %d, quad ambient %.3f %.3f %.3f",
                  RovedEngine::DynamicGI::get_outputUploadCount(), double(ambient.r), double(ambient.g),
                  double(ambient.b));
    RovedEngine::Debug::Log(StringNew(line));
}

void GILamp::Describe(ClassBuilder<GILamp>& c)
{
    using Self = GILamp;
    c.Name("Sample", kGILampClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Updates, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}
} // namespace Sample
