#pragma once

// Internal calls of RovedEngine.Material and RovedEngine.MaterialPropertyBlock,
// and what the last successful
// Material.SetPass left for Graphics.DrawMeshNow: the shader it applied a pass of
// and the vertex channels that pass reads.

#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <cstdint>

struct ChannelAssigns;
class ShaderPropertySheet;

struct SetPassState
{
    int32_t shaderInstanceID = 0;
    const ChannelAssigns* channels = nullptr;
};

// The channels of the last pass set, null when none was set or its shader is gone.
const ChannelAssigns* GetSetPassChannels();
void ClearSetPassState();
// Forgets the last pass set when it was the shader's: its channels live in the
// shader's runtime form, which is going.
void ClearSetPassStateOfShader(int32_t shaderInstanceID);

// The property sheet of a managed MaterialPropertyBlock; null for no block.
ShaderPropertySheet* GetMaterialPropertyBlockSheet(ScriptingObjectPtr block);

void RegisterMaterialInternalCalls();
void RegisterMaterialPropertyBlockInternalCalls();
// RovedEngine.Renderer's: its own materials and its sorting.
void RegisterRendererInternalCalls();
