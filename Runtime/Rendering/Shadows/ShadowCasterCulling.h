#pragma once

#include "Runtime/Rendering/Shadows/ShadowCulling.h"

#include <cstdint>

struct AABB;
struct IndexList;
struct SceneNode;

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
void CullShadowCasters(const ShadowCasterCullInput& input, IndexList& out);

// The same test in one plain loop on this thread (the benchmark's baseline).
int32_t CullShadowCastersPlainLoop(const AABB* bounds, int32_t count, const ShadowCasterPlanes& planes,
                                   int32_t* visibleOut);

// ---- The camera's shadowed lights -------------------------------------------------------------
class Camera;
struct CullResults;
// The device can draw and sample shadow maps; with it, the quality level's shadows
// are on (and, when asked, reach somewhere).
bool DeviceSupportsShadows();
bool CameraShadowsEnabled(bool checkDistance);
// After the camera's lights were culled: its shadow-culling record and one
// shadowed light per active light that casts shadows in view (directional ones,
// and spot and point lights off the vertex-lit path), each with its casters.
void CullCameraShadowCasters(const Camera& camera, CullResults& results);
