#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Material;
class Shader;
class SharedMaterialData;
namespace Shading
{
class Pass;
}

// ---- Motion vectors ------------------------------------------------------------------------------
// After the skybox of a camera asking for depth and motion vectors (depth-texture
// mode bits 0 and 2), the camera's own motion fills "_CameraMotionVectorsTexture"
// (slot 15, two half floats), then every opaque object that moved, or that draws
// its own motion-vector pass, draws its motion over it.

namespace motion_vectors
{
// The "m_MotionVectors" entry's material (3 passes), kept by instance ID.
Material* MotionVectorMaterial();
} // namespace motion_vectors

// A node whose previous positions the renderer keeps draws them through its alternate callback.
inline constexpr uint32_t kRendererHasLastPositionData = 1u << 9;

struct MotionRecord
{
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    Shading::Pass* pass = nullptr;
    int32_t passIndex = 0;
    int32_t objectIndex = 0;
    Matrix4x4f previousVP;
    Matrix4x4f previousM;
    Matrix4x4f nonJitteredVP;
};

// The built-in shader of the graphics settings exists and is supported, and the
// device renders two-channel half floats.
bool MotionVectorsSupported();
// Every element of the world matrix within 1e-5 of the previous one.
bool NodeDidNotMove(const RenderNode& node);
// The first MotionVectors pass of the shader's active subshader, or null.
Shading::Pass* FindMotionVectorPass(const Shader* shader, int32_t& passIndex);

struct MotionRecordSource
{
    const SharedMaterialData* material = nullptr; // the built-in material's
    const Shader* shader = nullptr;
    Shading::Pass* pass = nullptr;
    int32_t passIndex = 0;
    Matrix4x4f previousVP;
    Matrix4x4f nonJitteredVP;
};
// One record per opaque object with the motion-vector flag that moved, keeps its
// last positions or has a motion-vector pass of its own (which it then draws with).
void BuildMotionRecords(const RenderNodeQueue& queue, const RenderObjectEntry* objects, size_t count,
                        const MotionRecordSource& source, dynamic_array<MotionRecord>& out);
// By node sort key, queue, coarse distance, geometry key (descending), distance
// (descending), canvas order (descending), then list order.
struct MotionVectorLess
{
    const RenderObjectEntry* objects = nullptr;
    const RenderNode* nodes = nullptr;
    bool operator()(const MotionRecord& a, const MotionRecord& b) const;
};

// The objects' share of one camera's motion vectors: the loop context (counted),
// a copy of its opaque list, the sorted records with their sort's fence and the
// built-in material's shared data (counted). The device holds it while its jobs run.
class MotionVectorRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    // Takes over the reference the caller acquired on the material's data.
    MotionVectorRenderLoop(RenderLoopContext& context, SharedMaterialData* acquiredMaterial);
    ~MotionVectorRenderLoop() override;
    RenderLoopContext* context = nullptr;
    dynamic_array<RenderObjectEntry> objects{kMemTempJobAlloc};
    dynamic_array<MotionRecord> records{kMemTempJobAlloc};
    JobGroupFence sortFence;
    SharedMaterialData* material = nullptr;
};

// One drawing job's records [first, end), drawn with its copy of the pass context.
struct MotionVectorRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
    MotionVectorRenderLoopScratch(const ShaderPassContext& passContext, RenderLoopContext& loopContext);
    RenderLoopContext* context = nullptr; // counted
    int32_t first = 0;
    int32_t end = 0;
    void ReleaseScratch() override;
};

// Draws the scratch's records one at a time with their motion passes.
void MotionVectorRenderJob(MotionVectorRenderLoopScratch& scratch, const MotionVectorRenderLoop& loop);

// The whole step; nothing without the mode bits, the shader, its three passes,
// the format or its motion pass.
void RenderMotionVectors(RenderLoopContext& context);
// The motion texture's pass for the camera's motion: 1 when it shares the camera
// target's depth (a target without multisampling), 2 with a depth of its own.
int32_t CameraMotionPass(bool hasTarget, int32_t targetAntiAliasing);
// Depth-texture mode bits 0 (depth) and 2 (motion vectors) both set.
inline bool CameraWantsMotionVectors(uint32_t depthTextureMode)
{
    return (depthTextureMode & 5u) == 5u;
}
