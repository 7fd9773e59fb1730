// Internal calls of RovedEngine.DynamicGI and RovedEngine.LightProbes.
#include "Runtime/GI/Enlighten/GIBindings.h"

#include "Managed/Engine/GI/GlobalIllumination.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

#include <algorithm>

// Finds where the position falls among the probes, blends their coefficients there, packs them as
// for the shaders and evaluates the result on the CPU. The normal is used as given, so a longer or
// shorter one skews the linear and quadratic terms differently.
ColorRGBAf GetProbeAmbientAt(const Vector3f& position, const Vector3f& normal)
{
    LightProbeContext context;
    context.Init(GetLightmapSettingsPtr(), GetRenderSettings());
    LightProbeCoordinates coordinates;
    // A failed lookup returns before sh is filled, so interpolation runs only on valid
    // coordinates.
    if (!context.LocateProbe(position, -1, coordinates))
        return ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f};
    SphericalHarmonicsL2 sh;
    context.InterpolateSH(coordinates, sh);
    // The lit shaders' sum: dot(a, (n, 1)) + dot(b, (xy, yz, z², xz)) + c · (x² − y²).
    const SHShaderConstants packed = PackSHShaderConstants(sh);
    const float x = normal.x, y = normal.y, z = normal.z;
    float rgb[3];
    for (int c = 0; c < 3; ++c)
    {
        const Vector4f& a = packed.a[c];
        const Vector4f& b = packed.b[c];
        // For the normal (0, 1, 0) the products with x or z drop out, leaving a.y + a.w - c for
        // the channel. The last term picks its coefficient by channel, counting from c.x.
        rgb[c] = a.x * x + a.y * y + a.z * z + a.w + b.x * x * y + b.y * y * z + b.z * z * z + b.w * x * z +
                 (&packed.c.x)[c] * (x * x - y * y);
    }
    // The polynomial can dip below zero on the side facing away from strong light, hence the
    // clamp.
    return ColorRGBAf{std::max(rgb[0], 0.0f), std::max(rgb[1], 0.0f), std::max(rgb[2], 0.0f), 1.0f};
}

namespace
{
int32_t GetOutputUploadCount()
{
    const EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    // Without a runtime the count reads as 0, so scripts may ask at any time.
    return manager != nullptr ? manager->GetOutputTextureUpdateCount() : 0;
}

void GetInterpolatedAmbient(RovedEngine::Vector3* position, RovedEngine::Vector3* normal, RovedEngine::Color* ambient)
{
    const ColorRGBAf light = GetProbeAmbientAt(Vector3f{position->x, position->y, position->z},
                                               Vector3f{normal->x, normal->y, normal->z});
    *ambient = RovedEngine::Color{light.r, light.g, light.b, 1.0f};
}
} // namespace

void RegisterGIInternalCalls()
{
    namespace Calls = RovedEngine::GlobalIlluminationCalls;
    RegisterInternalCall(Calls::get_outputUploadCount, &GetOutputUploadCount);
    RegisterInternalCall(Calls::INTERNAL_CALL_GetInterpolatedAmbient, &GetInterpolatedAmbient);
}
