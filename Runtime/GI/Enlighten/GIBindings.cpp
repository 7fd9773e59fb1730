// Internal calls of RovedEngine.DynamicGI and RovedEngine.LightProbes.
#include "Managed/Engine/GlobalIllumination.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

#include <algorithm>

namespace
{
int32_t GetOutputUploadCount()
{
    const EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    return manager != nullptr ? manager->GetOutputTextureUpdateCount() : 0;
}

void GetInterpolatedAmbient(RovedEngine::Vector3* position, RovedEngine::Vector3* normal, RovedEngine::Color* ambient)
{
    *ambient = RovedEngine::Color{0.0f, 0.0f, 0.0f, 1.0f};
    LightProbeContext context;
    context.Init(GetLightmapSettingsPtr(), GetRenderSettings());
    LightProbeCoordinates coordinates;
    if (!context.LocateProbe(Vector3f{position->x, position->y, position->z}, -1, coordinates))
        return;
    SphericalHarmonicsL2 sh;
    context.InterpolateSH(coordinates, sh);
    // The lit shaders' sum: dot(a, (n, 1)) + dot(b, (xy, yz, z², xz)) + c · (x² − y²).
    const SHShaderConstants packed = PackSHShaderConstants(sh);
    const float x = normal->x, y = normal->y, z = normal->z;
    float rgb[3];
    for (int c = 0; c < 3; ++c)
    {
        const Vector4f& a = packed.a[c];
        const Vector4f& b = packed.b[c];
        rgb[c] = a.x * x + a.y * y + a.z * z + a.w + b.x * x * y + b.y * y * z + b.z * z * z + b.w * x * z +
                 (&packed.c.x)[c] * (x * x - y * y);
        rgb[c] = std::max(rgb[c], 0.0f);
    }
    *ambient = RovedEngine::Color{rgb[0], rgb[1], rgb[2], 1.0f};
}
} // namespace

void RegisterGIInternalCalls()
{
    namespace Calls = RovedEngine::GlobalIlluminationCalls;
    RegisterInternalCall(Calls::get_outputUploadCount, &GetOutputUploadCount);
    RegisterInternalCall(Calls::INTERNAL_CALL_GetInterpolatedAmbient, &GetInterpolatedAmbient);
}
