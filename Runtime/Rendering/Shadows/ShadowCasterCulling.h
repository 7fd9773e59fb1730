#pragma once

#include "Runtime/Rendering/Shadows/ShadowCulling.h"

#include <cstdint>

struct AABB;
struct IndexList;
struct SceneNode;
struct ShadowCullData;

// ---- Shadow caster culling jobs -------------------------------------------------------------
// Which renderers of one renderer list can throw a shadow into the view: those in
// the light's culling mask that cast shadows and whose bounds the caster planes
// keep. Ranges of at least 4,096 renderers run as jobs (at most 16); the survivors
// end up contiguous at the front of the output list.
struct ShadowCasterCullInput
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int32_t count = 0;
    const ShadowCasterPlanes* planes = nullptr;
    uint32_t cullingMask = 0xFFFFFFFFu;
};

// out.indices must hold count entries; waits for the jobs.
void CullShadowCasterList(const ShadowCasterCullInput& input, IndexList& out);

// A caster on a layer with a camera cull distance d (0: no limit) is kept only
// within it: spherical, its bounds centre at most d from the camera; planar, its
// bounds not wholly beyond the plane at depth d in front of the camera.
bool PassesLayerShadowDistance(const ShadowCullData& cull, int32_t layer, const AABB& bounds);

// The same test in one plain loop on this thread (the benchmark's baseline).
int32_t CullShadowCastersPlainLoop(const AABB* bounds, int32_t count, const ShadowCasterPlanes& planes,
                                   int32_t* visibleOut);

// ---- The camera's shadowed lights -------------------------------------------------------------
class Camera;
class SharedLightData;
struct CullResults;
struct ShadowCullData;
// The light's culling parameters: the planes its casters are culled against (the
// camera's shadow-range frustum planes facing away from the light and the
// silhouette planes toward it), the camera's culling mask, position and LOD values.
struct CullingParameters;
void SetupLightShadowCulling(const ShadowCullData& cull, const SharedLightData& light, CullingParameters& out);
// A spot light's own frustum (near 0.0001, far at its reach), inward normals.
void CalculateSpotLightFrustumPlanes(const SharedLightData& light, Plane planes[6]);
// Queues the caster culling of the first lightCount shadowed lights, each on its
// light's fence: every renderer list of the scene into the light's caster lists.
// The shadowed-light list must not grow until the fences were waited for.
void CullShadowCasters(int32_t lightCount, CullResults& results);
// The same for shadowed lights [first, end) appended later (spot and point
// lights), which also keep only casters inside their frustum or range sphere.
void CullShadowCastersOfExtraLights(int32_t first, int32_t end, CullResults& results);
// The device can draw and sample shadow maps; with it, the quality level's shadows
// are on (and, when asked, reach somewhere).
bool DeviceSupportsShadows();
bool CameraShadowsEnabled(bool checkDistance);
// After the camera's lights were culled: its shadow-culling record and one
// shadowed light per active light that casts shadows in view (directional ones,
// and spot and point lights off the vertex-lit path), each with its casters.
void CullCameraShadowCasters(const Camera& camera, CullResults& results);
