// The frame's skinning pass over the listed skinned renderers, the hand-off of a
// skin to the device, and the cloth renderers' part of the cloth frame.

#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Jobs/JobBatchQueue.h"
#include "Runtime/Meshes/SkinJob.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>
#include <iterator>

namespace skinnedmeshskinning_detail
{
// Skins the listed renderers in one of two modes. Renderers without cloth hand their records to
// the device, either as a GPU skin or as a command whose job writes the output buffer. Renderers
// with cloth have their jobs waited for at once and the vertices passed to physics. Both modes
// share SkinAllRenderers, which prepares the records, kicks the pose jobs and only then submits,
// keeping renderers[i] and records[i] paired. The hooks set at class set-up run the cloth mode,
// then upload the CPU output of the renderers it listed.
void RunSkinJob(void* record)
{
    SkinJob(static_cast<SkinJobRecord*>(record));
}

// What the skinning rewrites of stream 0 (position, normal, tangent).
uint32_t SkinnedStreamChannels(const Mesh& mesh)
{
    return mesh.GetVertexData().GetStream(0).channelMask & kSkinnedChannels;
}

// Up to 1,984 bytes of commands are built on the stack, more in a temporary block.
constexpr size_t kStackCommandBytes = 1984;

void SubmitAll(const dynamic_array<SkinnedMeshRenderer*>& renderers, const dynamic_array<SkinJobRecord*>& records,
               const SkinJobRecord* lastGPURecord)
{
    GfxDevice& device = GetGfxDevice();
    SkinCommand stackCommands[kStackCommandBytes / sizeof(SkinCommand)];
    dynamic_array<SkinCommand> heapCommands(kMemTempAlloc);
    SkinCommand* commands = stackCommands;
    // A renderer adds at most one command, so one slot per record is enough; SubmitSkin itself
    // checks no bound.
    if (records.size() > std::size(stackCommands))
    {
        heapCommands.resize(records.size());
        commands = heapCommands.data();
    }
    int32_t commandCount = 0;
    // A GPU record is destroyed inside this call, so records[i] must not be read afterwards.
    // lastGPURecord is only compared by address.
    for (size_t i = 0; i < records.size(); ++i)
        renderers[i]->SubmitSkin(records[i], lastGPURecord, device, commands, commandCount);
    if (commandCount > 0)
        device.ExecuteSkinCommands(&RunSkinJob, commands, commandCount);
}

// The cloth renderers' skins are needed at once: each job runs, then its
// vertices go to the cloth.
void SkinIntoCloths(const dynamic_array<SkinnedMeshRenderer*>& renderers,
                    const dynamic_array<SkinJobRecord*>& records)
{
    dynamic_array<JobGroupFence> fences(records.size(), kMemTempAlloc);
    // All jobs are queued before the first wait, so they can overlap; each starts only after its
    // record's own fence, the pose work it reads.
    for (size_t i = 0; i < records.size(); ++i)
        QueueJobAfter(fences[i], &RunSkinJob, records[i], records[i]->fence);
    for (size_t i = 0; i < records.size(); ++i)
    {
        WaitForJobGroupFence(fences[i]);
        renderers[i]->PassSkinToCloth(*records[i]);
        SkinJobRecord::Destroy(records[i]);
    }
}
} // namespace skinnedmeshskinning_detail

using namespace skinnedmeshskinning_detail;

// ---- The frame's pass ----

void SkinAllRenderers(bool withoutCloth, std::vector<SkinnedMeshRenderer*>* out)
{
    // The list is circular and its head holds no renderer: an empty list points back at itself and
    // gives a count of 0.
    SkinnedRendererList& list = GetSkinnedRendererList();
    size_t count = 0;
    for (SkinnedRendererList* node = list.next; node != &list; node = node->next)
        ++count;
    // The frame's lists come from the temporary allocator: a skinning frame takes
    // no heap block.
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    dynamic_array<SkinJobRecord*> records(kMemTempAlloc);
    renderers.reserve(count);
    records.reserve(count);

    // One batch for the frame's pose jobs: the workers get them all in one step
    // once every renderer is prepared.
    JobBatchQueue poseJobs(0, JobBatchQueue::kNeverKick);

    const SkinJobRecord* lastGPURecord = nullptr;
    // Cloth needs its vertices in CPU memory, so only the pass without cloth allows GPU skinning.
    const uint32_t flags = withoutCloth ? kSkinAllowGPU : kSkinToCPUOutput;
    for (SkinnedRendererList* node = list.next; node != &list; node = node->next)
    {
        SkinnedMeshRenderer& renderer = *node->owner;
        const bool hasCloth = renderer.GetCloth() != nullptr;
        // Equal flags mean the wrong pass: with withoutCloth true a cloth renderer is skipped,
        // with false one that has no cloth.
        if (hasCloth == withoutCloth || !renderer.ShouldBeInScene())
            continue;
        SkinJobRecord* record = renderer.PrepareSkinWithGPUBuffer(flags, &poseJobs);
        if (record == nullptr)
            continue;
        // A cloth record is read after its job, then destroyed here.
        record->freeWhenDone = hasCloth ? 0 : 1;
        // Overwritten by each GPU record, so it ends as the last one in submission order.
        if (record->gpuSkinning)
            lastGPURecord = record;
        renderers.push_back(&renderer);
        records.push_back(record);
    }
    // Must come before the submission below, which waits on fences of these jobs, and before the
    // early return, so that queued jobs are started even when no record was kept.
    poseJobs.Kick();
    if (records.empty())
        return;

    if (withoutCloth)
        SubmitAll(renderers, records, lastGPURecord);
    else
        SkinIntoCloths(renderers, records);
    // Appends, so entries already in the caller's list stay. Renderers that gave no record are not
    // added.
    if (out != nullptr)
        out->insert(out->end(), renderers.begin(), renderers.end());
}

void UpdateClothSkinnedOutput(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* renderer : renderers)
        renderer->UploadClothOutput();
}

// ---- One renderer ----

void SkinnedMeshRenderer::SubmitSkin(SkinJobRecord* record, const SkinJobRecord* lastGPURecord, GfxDevice& device,
                                     SkinCommand* commands, int32_t& commandCount)
{
    // The previous skin's job is ended before its handle is dropped. Zero means no job is pending,
    // which is also how the GPU path leaves it.
    if (m_SkinHandle != 0)
        device.EndGeometryJob(m_SkinHandle);
    m_SkinHandle = 0;
    Mesh& mesh = *m_Mesh;
    if (record->gpuSkinning)
    {
        // The matrices are read on this thread just below, so the pose job must have finished
        // writing them.
        if (!record->fence.IsEmpty())
            WaitForJobGroupFence(record->fence);
        device.UpdateSkinPoseBuffer(m_PoseBuffer, record->boneMatrices, int32_t(record->boneCount));
        const uint32_t channels = SkinnedStreamChannels(mesh);
        MeshBufferSet buffers;
        // Without device buffers the GPU skin is skipped, but the record is still destroyed below.
        if (mesh.GetDeviceBuffers(buffers, channels) && buffers.streamCount > 0)
        {
            device.SkinOnGPU(buffers.streams[0], record->gpuSkinData, m_PoseBuffer, m_Output->GetBuffer(),
                             record->vertexCount, int32_t(record->bonesPerVertex), channels, record == lastGPURecord);
            GfxDeviceStats& stats = device.GetFrameStats();
            stats.draws.further[GfxDeviceStats::kGPUSkinnedMeshes] += 1;
            stats.draws.further[GfxDeviceStats::kGPUSkinnedVertices] += int32_t(record->vertexCount);
        }
        SkinJobRecord::Destroy(record);
        return;
    }
    m_SkinHandle = device.AllocateGeometryJobHandle();
    SkinCommand command;
    command.handle = m_SkinHandle;
    command.record = record;
    // Points into the record, which therefore has to outlive the command.
    command.mappedOutput = &record->outputOverride;
    // The skin job reads the bone matrices a pose job may still be writing.
    command.fence = record->fence;
    command.outputBuffer = m_Output->GetBuffer();
    // Size in bytes: a stride of 40 and 1,000 vertices give 40,000.
    command.outputSize = uint32_t(record->outputStride) * uint32_t(record->vertexCount);
    commands[commandCount++] = command;
}

void SkinnedMeshRenderer::PassSkinToCloth(const SkinJobRecord& record)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_Cloth == nullptr || record.output == nullptr)
        return;
    auto* positions = reinterpret_cast<Vector3f*>(record.output);
    // Normals are interleaved with positions and share their stride: with offset 12 and stride 40,
    // vertex 2 has its normal at byte 92. Null tells physics there are none.
    auto* normals = record.hasNormals ? reinterpret_cast<Vector3f*>(record.output + record.normalOffset) : nullptr;
    physics->UpdateClothFromSkinning(*m_Cloth, positions, normals, record.outputStride, false);
}

void SkinnedMeshRenderer::UploadClothOutput()
{
    GfxDevice* device = FindGfxDevice();
    if (m_CPUOutput.empty() || device == nullptr)
        return;
    m_Output = m_Output != nullptr ? SharedGfxBuffer::Unshare(m_Output)
                                   : SharedGfxBuffer::Create(*device, kGfxBufferKindVertex);
    GfxBuffer* buffer = m_Output->GetBuffer();
    const size_t size = m_CPUOutput.size();
    // A newly created buffer or a changed vertex count or layout needs set-up first; at an equal
    // size the buffer is reused.
    if (buffer->GetSize() != size)
        SetupOutputBuffer(*device, false, uint32_t(size));
    // If mapping fails the copy is skipped, yet the bounds below are still updated.
    if (void* mapped = device->BeginBufferWrite(buffer, 0, size))
    {
        std::memcpy(mapped, m_CPUOutput.data(), size);
        device->EndBufferWrite(buffer, size);
    }
    if (m_Cloth != nullptr)
    {
        // The cloth reports world-space bounds, while m_AABB is kept in the root bone's space.
        // Clearing the dirty flag marks this box as current.
        const AABB world{m_Cloth->GetBoundsCenter(), m_Cloth->GetBoundsExtents()};
        m_AABB = TransformAABBByMatrix(world, GetRootBoneTransform().GetWorldToLocalMatrix());
        m_DirtyAABB = false;
        BoundsChanged();
    }
}

// ---- Class set-up ----

namespace skinnedmeshskinning_detail
{
void PrepareSkinnedCloth(SkinnedClothRendererList& renderers)
{
    // The list filled here is the one FinishSkinnedCloth later uploads, so prepare has to run
    // first.
    SkinAllRenderers(false, &renderers);
}

void FinishSkinnedCloth(const SkinnedClothRendererList& renderers)
{
    UpdateClothSkinnedOutput(renderers);
}
} // namespace skinnedmeshskinning_detail

void SkinAllRenderersHook()
{
    SkinAllRenderers(true, nullptr);
}

void SkinnedMeshRenderer::InitializeClass()
{
    SkinnedClothHooks hooks;
    hooks.prepareSkinnedCloth = &PrepareSkinnedCloth;
    hooks.finishSkinnedCloth = &FinishSkinnedCloth;
    SetSkinnedClothHooks(hooks);
}

void SkinnedMeshRenderer::CleanupClass()
{
    // Empty hooks replace the two function pointers, so the cloth frame no longer holds them after
    // cleanup.
    SetSkinnedClothHooks(SkinnedClothHooks{});
}
