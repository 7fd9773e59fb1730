#pragma once

// RovedEngine.DynamicGI and RovedEngine.LightProbes: what scripts read of the
// realtime GI runtime and of the light probes it lights.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Vector3.h"

#include <cstdint>

namespace RovedEngine
{
namespace GlobalIlluminationCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.DynamicGI::get_outputUploadCount()", int32_t()> get_outputUploadCount;
inline constexpr InternalCall<"RovedEngine.LightProbes::INTERNAL_CALL_GetInterpolatedAmbient(RovedEngine.Vector3&,"
                              "RovedEngine.Vector3&,RovedEngine.Color&)",
                              void(Vector3*, Vector3*, Color*)>
    INTERNAL_CALL_GetInterpolatedAmbient;
} // namespace GlobalIlluminationCalls

// The realtime GI runtime as scripts see it.
struct DynamicGI : System::Object
{
    // How many times the solver's output has been copied into the GI textures
    // since the runtime started (0 without realtime GI).
    static int32_t get_outputUploadCount() { return GlobalIlluminationCalls::get_outputUploadCount(); }

    static void Describe(ri2var::ClassBuilder<DynamicGI>& c);
};

// The scene's light probes.
struct LightProbes : System::Object
{
    // The ambient light the probes give a surface at the position facing the
    // normal, as the lit shaders work it out (black without probes).
    static Color GetInterpolatedAmbient(Vector3 position, Vector3 normal)
    {
        Color ambient{};
        GlobalIlluminationCalls::INTERNAL_CALL_GetInterpolatedAmbient(&position, &normal, &ambient);
        return ambient;
    }

    static void Describe(ri2var::ClassBuilder<LightProbes>& c);
};
} // namespace RovedEngine
