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
