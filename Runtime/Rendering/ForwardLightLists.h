#pragma once

#include "Runtime/Camera/ActiveLights.h"

#include <cstdint>

class RenderNodeQueue;

// Rendering paths of the culling results.
enum RenderingPath : int32_t
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrepassLighting = 2,
    kRenderPathDeferred = 3,
};

// What the lightmap settings report of light-probe lighting from baked data; this
// program has no baked probes, so both stay false.
struct BakedProbeLighting
{
    bool bakedProbes = false;    // light-probe users are lit from baked data
    bool otherProbeData = false; // so are renderers that skip probe sampling
};

// Queues the jobs that give every prepared node of the queue the active lights
// that can reach it, each with its importance, most important first. The deferred
// paths list only nodes the forward passes draw. Nothing is queued without nodes
// or lights; the lists then stay empty. The queue and lights must not change until
// the fence is done.
void StartForwardLightLists(int32_t renderingPath, const RenderNodeQueue& queue, const ActiveLights& lights,
                            ForwardLightLists& output, const BakedProbeLighting& probes = {});

void WaitForForwardLightLists(ForwardLightLists& lists);

// One node's range of the finished lists; empty for nodes beyond them.
struct ForwardNodeLights
{
    const ForwardLightEntry* entries = nullptr;
    int32_t count = 0;
    bool hasOffscreenLights = false;
};
ForwardNodeLights GetForwardNodeLights(const ForwardLightLists& lists, int32_t nodeIndex);
