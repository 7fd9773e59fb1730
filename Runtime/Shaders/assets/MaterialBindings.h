#pragma once

// Internal calls of RovedEngine.Material, and what the last successful
// Material.SetPass left for Graphics.DrawMeshNow: the shader it applied a pass of
// and the vertex channels that pass reads.

#include <cstdint>

struct ChannelAssigns;

struct SetPassState
{
    int32_t shaderInstanceID = 0;
    const ChannelAssigns* channels = nullptr;
};

// The channels of the last pass set, null when none was set or its shader is gone.
const ChannelAssigns* GetSetPassChannels();
void ClearSetPassState();

void RegisterMaterialInternalCalls();
