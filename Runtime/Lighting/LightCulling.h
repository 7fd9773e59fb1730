#pragma once

#include "Runtime/Camera/ActiveLights.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/Plane.h"

#include <cstdint>

class Camera;
class Light;
struct SceneCullingParameters;

// ---- Light list queries ----------------------------------------------------------------

// Point lights need a range, spot lights a range and a cone.
bool IsLightRangeValid(const SharedLightData& light);
// Whether the light is lit at run time for a camera with this culling mask.
bool IsLightRealtimeForCamera(const SharedLightData& light, uint32_t cameraCullingMask);
// The brightest light (shadow casters count 16 times), skipping lights that are
// never important; the first of equals wins. -1 when none qualifies.
int32_t FindBrightestLight(const SharedLightData* const* lights, int32_t count);
// The brightest directional light of the light list, optionally only among those
// lit at run time; null when there is none.
Light* FindMainLight(bool onlyRealtime);

// ---- Per-camera culling --------------------------------------------------------------------

// What light culling reads of a camera.
struct LightCullingCamera
{
    // The view's culling half-spaces (kept side: signed distance >= 0).
    const Plane* cullingPlanes = nullptr;
    int32_t planeCount = 0;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f forward{0.0f, 0.0f, 1.0f};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Matrix4x4f viewProjection[2];
    bool stereo = false;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float shadowDistance = 0.0f;
    // Shadow casters near the view: a sphere (x, y, z, radius) and the box test.
    bool hasShadowCullingSphere = false;
    Vector4f shadowCullingSphere;
    bool (*isShadowCasterBoxVisible)(const AABB& bounds, const void* userData) = nullptr;
    const void* shadowTestUserData = nullptr;
};

struct LightScreenRect
{
    Rectf rect;
    bool valid = false;
};

// The lists the camera's local lights are culled into: visible indices, fading
// indices with their fades, and each light's rectangles (two per light).
struct LightCullingLists
{
    JobGroupFence fence;
    dynamic_array<int32_t> visible{kMemTempJobAlloc};
    dynamic_array<int32_t> fading{kMemTempJobAlloc};
    dynamic_array<float> fades{kMemTempJobAlloc};
    dynamic_array<LightScreenRect> rects{kMemTempJobAlloc};
};

// The listed lights lit at run time for the camera: directional ones, and spot
// and point lights with their bounding spheres and shadow flags.
void GatherCameraLights(dynamic_array<const SharedLightData*>& directional,
                        dynamic_array<const SharedLightData*>& local, dynamic_array<Vector4f>& spheres,
                        dynamic_array<uint32_t>& shadowFlags, uint32_t cameraCullingMask);
// The brightest directional light first (the main light), the others in order.
void AddDirectionalActiveLights(const SharedLightData* const* lights, int32_t count, ActiveLights& out);
// Culls the local lights' spheres against the camera in ranges of at least 16
// lights (at most 16 ranges); a range count above 0 forces that many. Wait on the
// lists' fence before BuildLocalActiveLights.
void ScheduleLightCullingJobs(LightCullingLists& lists, const JobGroupFence& dependency,
                              const LightCullingCamera& camera, const SharedLightData* const* lights,
                              const Vector4f* spheres, int32_t count, int32_t forcedRangeCount = 0);
// Visible spot, then point lights with their rectangles, then the fading ones.
void BuildLocalActiveLights(const LightCullingCamera& camera, const SharedLightData* const* lights,
                            const Vector4f* spheres, LightCullingLists& lists, ActiveLights& out);
// The whole culling of one camera, waiting for its jobs.
void CullCameraLights(const LightCullingCamera& camera, ActiveLights& out, int32_t forcedRangeCount = 0);
// What light culling reads of a camera being culled with these parameters.
void MakeLightCullingCamera(const Camera& camera, const SceneCullingParameters& parameters,
                            LightCullingCamera& out);
// The camera culling's light step (installed with SetCameraLightCuller).
void CullLightsForCamera(const Camera& camera, const SceneCullingParameters& parameters, ActiveLights& out);
// The light's rectangle per eye on the camera's screen (spot and point lights).
void ComputeLightScreenRects(const LightCullingCamera& camera, const SharedLightData& light, int32_t eyeCount,
                             LightScreenRect rects[2]);
