#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class RenderNodeQueue;
class SharedRendererScene;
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

// ---- Drawing -------------------------------------------------------------------------------------

// One depth pass being drawn: the scene its nodes live in (counted), the records
// and the fence of their sort, the camera's view and the quality level's shadow
// projection. Made with a count of 1; the device holds it while its jobs run.
class DepthPass : public GfxDeviceAsyncCommand::Arg
{
public:
    explicit DepthPass(SharedRendererScene& scene);
    ~DepthPass() override;
    SharedRendererScene* scene = nullptr;
    dynamic_array<DepthPassRecord> records{kMemTempJobAlloc};
    JobGroupFence sortFence;
    Matrix4x4f worldToCamera;
    int32_t shadowProjection = 0;
    uint8_t dynamicBatching = 0;
};

// The same for the replacement pass (no shadow projection: it draws singly).
class ReplacementPass : public GfxDeviceAsyncCommand::Arg
{
public:
    explicit ReplacementPass(SharedRendererScene& scene);
    ~ReplacementPass() override;
    SharedRendererScene* scene = nullptr;
    dynamic_array<ReplacementPassRecord> records{kMemTempJobAlloc};
    JobGroupFence sortFence;
    Matrix4x4f worldToCamera;
    uint8_t dynamicBatching = 0;
};

// One drawing job's stretch of the sorted records, drawn with its copy of the pass context.
struct DepthOrReplacementPassScratch : public GfxDeviceAsyncCommand::ArgScratch
{
    explicit DepthOrReplacementPassScratch(const ShaderPassContext& context) : ArgScratch(context) {}
    int32_t first = 0;
    int32_t count = 0;
    void ReleaseScratch() override { device = nullptr; }
};

// Jobs for a pass of recordCount records: min(workers, recordCount / 256 + 1), workers
// being 1 unless the render loops run jobs. Each job but the last takes
// recordCount / jobs records, the last the rest.
int32_t DepthPassJobCount(int32_t recordCount, int32_t workers);

// The job bodies, on the scratch's device.
void DepthPassJob(DepthOrReplacementPassScratch& scratch, const DepthPass& pass);
void ReplacementPassJob(DepthOrReplacementPassScratch& scratch, const ReplacementPass& pass);

// Draws the depth records in key order with their shadow-caster passes, batched,
// as seen from worldToCamera (the shadow keywords of a hard directional light).
void RenderDepthPass(SharedRendererScene& scene, const ReplacementDescriptor& replacement,
                     const Matrix4x4f& worldToCamera, int32_t shadowProjection, bool noDynamicBatching,
                     ShaderPassContext& context);
// Draws every replacement record singly with every pass of its chosen subshader.
void RenderReplacementPass(SharedRendererScene& scene, const ReplacementDescriptor& replacement,
                           const Matrix4x4f& worldToCamera, ShaderPassContext& context);
// The same over the entries of a list (nothing for an empty one).
void RenderDepthPassForList(const dynamic_array<RenderObjectEntry>& list, SharedRendererScene& scene,
                            const ReplacementDescriptor& replacement, const Matrix4x4f& worldToCamera,
                            int32_t shadowProjection, bool noDynamicBatching, ShaderPassContext& context);
void RenderReplacementPassForList(const dynamic_array<RenderObjectEntry>& list, SharedRendererScene& scene,
                                  const ReplacementDescriptor& replacement, const Matrix4x4f& worldToCamera,
                                  ShaderPassContext& context);
