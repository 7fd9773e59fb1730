#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class RenderNodeQueue;
struct ShaderPassContext;
class SharedMaterialData;
class Shader;

// ---- Depth and replacement passes ---------------------------------------------------------------
// The camera's depth texture draws every opaque object with its shadow-caster pass;
// its depth-normals texture draws every object with the subshader of one
// replacement shader that a shader tag ("RenderType") picks per object. Both make
// one record per (node, material) and sort the records by a 64-bit key.

// The replacement shader and the tag that picks its subshader; tag -1 (an empty
// tag name) takes subshader 0 for everything.
struct ReplacementDescriptor
{
    const Shader* shader = nullptr;
    int32_t tagID = -1;
};
ReplacementDescriptor MakeReplacementDescriptor(const Shader* shader, const char* tagName);

// The subshader an object draws with, or -1 when it is left out: the material
// shader's active one without a replacement shader; otherwise the first subshader
// of the replacement shader whose tag value equals the material's (its override,
// else its shader's active subshader's).
int32_t ChooseReplacementSubShader(const SharedMaterialData& material, const ReplacementDescriptor& replacement);

struct DepthPassRecord
{
    uint64_t key = 0;
    uint32_t nodeIndex = 0;
    uint32_t subshaderIndex = 0;
    const Shader* shader = nullptr;
    uint32_t materialIndex = 0;
    float lodFade = 0.0f;
};

// The same with the node's sorting-layer key and canvas order.
struct ReplacementPassRecord : DepthPassRecord
{
    uint32_t nodeSortKey = 0;
    uint16_t canvasOrder = 0;
};

struct DepthPassKeyFields
{
    uint32_t materialIndex = 0;
    int32_t geometryKey = 0;
    uint32_t materialKey = 0;
    float depth = 0.0f;
    int32_t lightmapIgnore = 0;
    uint32_t subshaderIndex = 0;
};
uint64_t MakeDepthPassKey(const DepthPassKeyFields& fields);

// Opaque objects (queue 2500 or less, the material's custom queue first) whose
// chosen subshader has a shadow-caster pass (or the shader a fallback one); nodes
// that only cast shadows are left out.
void BuildDepthPassRecords(const RenderNodeQueue& queue, const ReplacementDescriptor& replacement,
                           const Matrix4x4f& worldToCamera, dynamic_array<DepthPassRecord>& out);
// Every object with a usable replacement subshader, shadow-only nodes included.
void BuildReplacementPassRecords(const RenderNodeQueue& queue, const ReplacementDescriptor& replacement,
                                 const Matrix4x4f& worldToCamera, dynamic_array<ReplacementPassRecord>& out);

// The list variants: one record per entry, its sort distance as the depth.
struct RenderObjectEntry;
void BuildDepthPassRecordsForList(const RenderNodeQueue& queue, const RenderObjectEntry* entries, size_t count,
                                  const ReplacementDescriptor& replacement, dynamic_array<DepthPassRecord>& out);
void BuildReplacementPassRecordsForList(const RenderNodeQueue& queue, const RenderObjectEntry* entries, size_t count,
                                        const ReplacementDescriptor& replacement,
                                        dynamic_array<ReplacementPassRecord>& out);

bool DepthPassLess(const DepthPassRecord& a, const DepthPassRecord& b);
// Node sort key, then key, then canvas order descending.
bool ReplacementPassLess(const ReplacementPassRecord& a, const ReplacementPassRecord& b);

// Draws the depth records in key order with their shadow-caster passes, batched,
// as seen from worldToCamera (the shadow keywords of a hard directional light).
void RenderDepthPass(RenderNodeQueue& queue, const ReplacementDescriptor& replacement,
                     const Matrix4x4f& worldToCamera, int32_t shadowProjection, ShaderPassContext& context);
// Draws every replacement record singly with every pass of its chosen subshader.
void RenderReplacementPass(RenderNodeQueue& queue, const ReplacementDescriptor& replacement,
                           const Matrix4x4f& worldToCamera, ShaderPassContext& context);
// The same over the entries of a list (nothing for an empty one).
void RenderDepthPassForList(const dynamic_array<RenderObjectEntry>& list, RenderNodeQueue& queue,
                            const ReplacementDescriptor& replacement, const Matrix4x4f& worldToCamera,
                            int32_t shadowProjection, bool noDynamicBatching, ShaderPassContext& context);
void RenderReplacementPassForList(const dynamic_array<RenderObjectEntry>& list, RenderNodeQueue& queue,
                                  const ReplacementDescriptor& replacement, const Matrix4x4f& worldToCamera,
                                  ShaderPassContext& context);
