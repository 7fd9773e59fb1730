/*
 * Turns a mesh, its bones and its blend shape weights into a SkinJobRecord for the frame.
 * PrepareSkin picks GPU or CPU skinning, fills the bone matrices, either at once from bone
 * transforms or later through a pose job reading an Animator's skeleton, and readies the output
 * buffer. A skeleton binding lasts until the mesh changes, the animator reports its skeleton gone
 * or the renderer is cleaned up. Jobs borrow pointers into the renderer, so fences and geometry
 * jobs are finished before the memory behind them is cleared or released.
 */
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Jobs/JobBatchQueue.h"
#include "Runtime/Math/simd/VectorKernels.h"
#include "Runtime/Meshes/SkinJob.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(SkinnedMeshRenderer, "SkinnedMeshRenderer", false)

namespace skinnedmeshrenderer_detail
{
constexpr float kMinimumBlendShapeWeight = 0.0001f;
// The animator's object event after which its skeleton may no longer be read.
constexpr int32_t kAnimatorEventSkeletonGone = 3;
// Output buffer usages.
constexpr int32_t kOutputUsageStatic = 1;
constexpr int32_t kOutputUsageDynamic = 2;
constexpr int32_t kOutputUsageGPUSkinned = 3;
constexpr int32_t kBufferModeReallocate = 1;

SkinnedRendererList& MakeList()
{
    static SkinnedRendererList head;
    // The first call links the head into an empty ring; later calls must not, or they would drop
    // the renderers already linked.
    if (head.next == nullptr)
        head.MakeEmptyHead();
    return head;
}

Object* FindAnimatorInParents(GameObject& gameObject)
{
    // The search starts at the object itself, so its own Animator wins over one on a parent, and
    // the nearest parent wins over those above.
    for (Transform* t = gameObject.GetTransform(); t != nullptr; t = t->GetParent())
    {
        if (Roved::Component* animator = t->GetGameObject().QueryComponentDerivedFrom(ClassID::Animator))
            return animator;
    }
    return nullptr;
}

int32_t OutputUsageForDevice(const GfxDevice& device)
{
    switch (device.GetRenderer())
    {
    case 0:
        return kOutputUsageDynamic;
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES3x:
    case kGfxRendererOpenGLCore:
        // On the OpenGL renderers the dynamic usage is taken only when buffer ranges can be
        // mapped.
        return GetGraphicsCapabilities().gles.hasMapBufferRange ? kOutputUsageDynamic : kOutputUsageStatic;
    default:
        return kOutputUsageStatic;
    }
}

int32_t QualityBonesPerVertex()
{
    const QualitySettings* quality = GetQualitySettings();
    // Without quality settings each vertex follows a single bone.
    return quality != nullptr ? quality->GetCurrent().blendWeights : 1;
}
bool GPUSkinningEnabled()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->m_GPUSkinning && GetGraphicsCapabilities().hasTransformFeedback;
}
} // namespace skinnedmeshrenderer_detail

using namespace skinnedmeshrenderer_detail;

SkinnedRendererList& GetSkinnedRendererList()
{
    return MakeList();
}

// ---- Construction ----

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(kRendererTypeSkinnedMesh, label, mode)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // Runs again after CleanupBeforeDelete without harm, because each handle is cleared once it is
    // released.
    ReleaseDeviceState();
}

void SkinnedMeshRenderer::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    BoundsChanged();
    UpdateSkinnedListMembership();
}

void SkinnedMeshRenderer::CleanupBeforeDelete()
{
    // Leaving the list comes first so that the frame's pass no longer meets a renderer being torn
    // down. The cloth is told to forget this renderer before the own pointer to it is dropped.
    m_SkinnedListNode.RemoveFromList();
    UnbindSkeleton();
    if (m_Cloth != nullptr)
        m_Cloth->SetSkinnedRenderer(nullptr);
    m_Cloth = nullptr;
    ReleaseDeviceState();
    Super::CleanupBeforeDelete();
}

void SkinnedMeshRenderer::OnGameObjectDeactivated(int32_t deactivationMode)
{
    Super::OnGameObjectDeactivated(deactivationMode);
    UpdateSkinnedListMembership();
}

void SkinnedMeshRenderer::UpdateSkinnedListMembership()
{
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy())
    {
        // Repeated awakenings must not link the node a second time.
        if (!m_SkinnedListNode.IsInList())
            GetSkinnedRendererList().InsertBefore(m_SkinnedListNode);
    }
    else
        m_SkinnedListNode.RemoveFromList();
}

void SkinnedMeshRenderer::ReleaseDeviceState()
{
    GfxDevice* device = FindGfxDevice();
    // The skin command may still write into the output buffer, so it is ended before the buffer is
    // released below. Without a device the handles are only forgotten.
    if (m_SkinHandle != 0 && device != nullptr)
        device->EndGeometryJob(m_SkinHandle);
    m_SkinHandle = 0;
    if (m_PoseBuffer != nullptr && device != nullptr)
        device->DeleteGPUSkinningPoseBuffer(m_PoseBuffer);
    m_PoseBuffer = nullptr;
    if (m_Output != nullptr)
        m_Output->Release();
    m_Output = nullptr;
    // No real usage equals -1, so the next SetupOutputBuffer is sure to allocate.
    m_OutputUsage = -1;
}

// ---- Stored settings ----

void SkinnedMeshRenderer::SetSharedMesh(Mesh* mesh)
{
    if (m_Mesh.Get() == mesh)
        return;
    // The skeleton indices follow the old mesh's bone name hashes. PrepareSkin binds again when it
    // next needs a skeleton.
    UnbindSkeleton();
    m_Mesh = PPtr<Mesh>(mesh);
    BoundsChanged();
}

void SkinnedMeshRenderer::SetBones(const std::vector<PPtr<Transform>>& bones)
{
    m_Bones = bones;
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& bounds)
{
    m_AABB = bounds;
    // From here on UpdateLocalBounds keeps the given box instead of taking the mesh's.
    m_DirtyAABB = false;
    BoundsChanged();
}

void SkinnedMeshRenderer::UpdateLocalBounds()
{
    const Mesh* mesh = m_Mesh.Get();
    // The flag stays set, so the box follows the mesh at each update until SetLocalAABB is called.
    if (m_DirtyAABB && mesh != nullptr)
        m_AABB = mesh->GetLocalAABB();
    m_TransformInfo.localBounds = m_AABB;
}

template <class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The base class goes first and the order of the fields is part of the stored layout. Align
    // follows because the last field is a bool.
    Super::Transfer(transfer);
    transfer.Transfer(m_Quality, "m_Quality");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones");
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB");
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(SkinnedMeshRenderer)

// ---- Root and bones ----

Transform& SkinnedMeshRenderer::GetRootBoneTransform() const
{
    if (Transform* root = m_RootBone.Get())
        return *root;
    return *GetGameObject().GetTransform();
}

ClothTransform SkinnedMeshRenderer::GetRootBone()
{
    const Transform& root = GetRootBoneTransform();
    return ClothTransform{root.GetPosition(), root.GetRotation(), root.GetLossyScale()};
}

bool SkinnedMeshRenderer::CalculateBoneMatrices(Matrix4x4f* out, uint32_t n) const
{
    // Nothing is written to out in this case.
    if (n == 0 || n > m_Bones.size())
        return false;
    bool anyBone = false;
    for (uint32_t i = 0; i < n; ++i)
    {
        const Transform* bone = m_Bones[i].Get();
        // A missing bone keeps its slot, so later bones stay in step with their bind poses. With
        // bones {A, gone, B} and n = 3, slot 1 is the identity and the result is true.
        out[i] = bone != nullptr ? bone->GetLocalToWorldMatrix() : Matrix4x4f();
        anyBone = anyBone || bone != nullptr;
    }
    return anyBone;
}

bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& rootWorldToLocal, Matrix4x4f* out, uint32_t n) const
{
    if (!CalculateBoneMatrices(out, n))
        return false;
    const Mesh* mesh = m_Mesh.Get();
    // Bind poses are used only if there are at least n; otherwise the result is root x bone alone.
    const Matrix4x4f* bindPoses =
        mesh != nullptr && mesh->GetBindPose().size() >= n ? mesh->GetBindPose().data() : nullptr;
    // Works in place: out holds the bone matrices on entry and the finished skin matrices
    // afterwards.
    if (bindPoses != nullptr)
        MultiplyMatrixArrayWithBase4x4(&rootWorldToLocal, out, bindPoses, out, int(n));
    else
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            // A fresh copy for each bone, since the multiplication below changes it.
            Matrix4x4f m = rootWorldToLocal;
            out[i] = m *= out[i];
        }
    }
    return true;
}

// ---- Skeleton binding ----

bool SkinnedMeshRenderer::BindSkeleton()
{
    UnbindSkeleton();
    Mesh* mesh = m_Mesh.Get();
    if (mesh == nullptr)
        return false;
    // The pose job takes its bone count from the bind poses but reads the indices made from the
    // hashes, so both arrays need the same length.
    ROVED_CHECK_OBJECT(mesh->GetBoneNameHashes().size() == mesh->GetBindPose().size(), mesh->GetInstanceID(), false,
                       "Bones do not match bindpose.");
    Object* animator = FindAnimatorInParents(GetGameObject());
    IAnimation* animation = GetIAnimation();
    if (animator == nullptr || animation == nullptr)
        return false;

    const auto& animatorComponent = static_cast<const Roved::Component&>(*animator);
    // With the Animator on the renderer's own object, the root is skeleton index 0 and needs no
    // look-up.
    if (animatorComponent.GetGameObjectPtr() == GetGameObjectPtr())
        m_RootSkeletonIndex = 0;
    else
    {
        uint32_t rootHash = mesh->GetRootBoneNameHash();
        // A hash of 0 means the mesh names no root bone; the CRC of the root's path below the
        // animator then takes its place. If that is 0 too, the binding fails.
        if (rootHash == 0)
        {
            const std::string path = GetRootBoneTransform().BuildPath(animatorComponent.GetGameObject().GetTransform());
            rootHash = CRCDone(CRCFeed(CRCBegin(), path.data(), path.size()));
        }
        if (rootHash == 0)
            return false;
        const int32_t rootID = int32_t(rootHash);
        uint16_t rootIndex = 0;
        if (!animation->BindSkeletonBones(*animator, &rootID, 1, &rootIndex))
            return false;
        m_RootSkeletonIndex = rootIndex;
    }

    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    m_SkeletonIndices.resize_uninitialized(hashes.size());
    if (!animation->BindSkeletonBones(*animator, reinterpret_cast<const int32_t*>(hashes.data()),
                                      int32_t(hashes.size()), m_SkeletonIndices.data()))
    {
        // IsSkeletonBound goes by this array being non-empty, so a failed look-up must not leave
        // its uninitialized entries behind.
        m_SkeletonIndices.clear();
        return false;
    }
    // Set only after both look-ups succeeded, so every failure above leaves the renderer unbound.
    // The callback then unbinds it when the skeleton goes.
    m_Animator = animator;
    Object::AttachEventCallback(animator, &SkinnedMeshRenderer::OnAnimatorEvent, this);
    return true;
}

void SkinnedMeshRenderer::UnbindSkeleton()
{
    if (m_Animator != nullptr)
        Object::DetachEventCallback(m_Animator, &SkinnedMeshRenderer::OnAnimatorEvent, this);
    // A pose job in flight reads m_SkeletonIndices through a raw pointer, so it has to finish
    // before the array is cleared.
    if (!m_PoseFence.IsEmpty())
        WaitForJobGroupFence(m_PoseFence);
    m_SkeletonIndices.clear();
    m_Animator = nullptr;
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int32_t eventCode)
{
    if (eventCode == kAnimatorEventSkeletonGone)
        static_cast<SkinnedMeshRenderer*>(userData)->UnbindSkeleton();
}

// ---- Preparing a frame's skin ----

bool SkinnedMeshRenderer::CanSkinOnGPU() const
{
    // A cloth needs the skinned vertices on the CPU, so it rules out the GPU.
    return m_Cloth == nullptr && m_PoseBuffer != nullptr && GPUSkinningEnabled();
}

// The device makes pose buffers only where it can skin on the GPU.
void SkinnedMeshRenderer::EnsurePoseBuffer()
{
    GfxDevice* device = FindGfxDevice();
    // Made once and kept. If the device returns null, CanSkinOnGPU says no and the CPU path is
    // taken.
    if (m_PoseBuffer == nullptr && m_Cloth == nullptr && device != nullptr && GPUSkinningEnabled())
        m_PoseBuffer = device->CreateGPUSkinningPoseBuffer();
}

uint32_t SkinnedMeshRenderer::CountActiveBlendShapes() const
{
    const Mesh* mesh = m_Mesh.Get();
    const size_t channels = mesh != nullptr ? mesh->GetBlendShapes().channels.size() : 0;
    const size_t count = std::min(m_BlendShapeWeights.size(), channels);
    uint32_t active = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Counts up to the last active weight, not the number of active ones: weights {0.5, 0, 30,
        // 0} on four channels give 3, and on two channels 1. Negative weights do not count as
        // active.
        if (m_BlendShapeWeights[i] > kMinimumBlendShapeWeight)
            active = uint32_t(i + 1);
    }
    return active;
}

SkinningPoseJob* SkinnedMeshRenderer::CreatePoseJobData(const SkinJobRecord& record) const
{
    auto* job = NewWithLabel<SkinningPoseJob>(kMemTempJobAlloc);
    job->animator = m_Animator;
    // Borrowed, not copied: UnbindSkeleton waits for the pose fence before it touches this array.
    // The output below likewise points into the record.
    job->boneIndices = m_SkeletonIndices.data();
    job->rootIndex = m_RootSkeletonIndex;
    job->boneCount = int32_t(record.boneCount);
    // The record holds the mesh data the bind poses belong to until its skin job is done.
    job->bindPoses = record.meshDataRef->bindPose.data();
    job->output = record.boneMatrices;
    return job;
}

void SkinnedMeshRenderer::QueuePoseJob(SkinJobRecord& record, JobBatchQueue* batch)
{
    IAnimation* animation = GetIAnimation();
    SkinningPoseJobFunction poseJob = GetSkinningPoseJob();
    if (animation == nullptr || poseJob == nullptr || m_Animator == nullptr)
        return; // the matrices stay the identity
    auto& animatorFence = *static_cast<JobGroupFence*>(animation->GetJobFence(*m_Animator));
    SkinningPoseJob* data = CreatePoseJobData(record);
    if (batch != nullptr)
        batch->QueueJobAfter(m_PoseFence, poseJob, data, animatorFence);
    else
        QueueJobAfter(m_PoseFence, poseJob, data, animatorFence);
    // The pose job becomes the animator's newest fence, so whatever waits for the animator next
    // also waits for this read. Two renderers under one animator thus chain: the second pose job
    // follows the first.
    animatorFence = m_PoseFence;
    // The matrices are complete only once this fence is done.
    record.fence = m_PoseFence;
}

bool SkinnedMeshRenderer::FillBoneMatrices(SkinJobRecord& record, JobBatchQueue* batch)
{
    // Stored bone transforms take precedence over a skeleton. They are read right here and fail
    // when no bone is left, while the skeleton path returns before its matrices are written.
    if (!m_Bones.empty())
    {
        const Matrix4x4f root = GetRootBoneTransform().GetWorldToLocalRigidMatrix();
        return CalculateSkinMatrices(root, record.boneMatrices, record.boneCount);
    }
    QueuePoseJob(record, batch);
    return true;
}

bool SkinnedMeshRenderer::SetupOutputBuffer(GfxDevice& device, bool gpu, uint32_t size)
{
    m_Output = m_Output != nullptr ? SharedGfxBuffer::Unshare(m_Output)
                                   : SharedGfxBuffer::Create(device, kGfxBufferKindVertex);
    if (m_Output == nullptr)
        return false;
    const int32_t usage = gpu ? kOutputUsageGPUSkinned : OutputUsageForDevice(device);
    GfxBuffer* buffer = m_Output->GetBuffer();
    // Storage is made anew only when usage or size changes. No contents are passed in, since
    // skinning writes them afterwards.
    if (usage != m_OutputUsage || buffer->GetSize() != size)
    {
        device.UpdateBuffer(buffer, usage, kBufferModeReallocate, size, nullptr, 0);
        m_OutputUsage = usage;
    }
    return true;
}

// The caller receives the record; failures after its creation destroy it here and return null. The
// bone count, shape count and GPU choice are settled first because the record is created and
// filled according to them.
SkinJobRecord* SkinnedMeshRenderer::PrepareSkin(uint32_t flags, JobBatchQueue* batch)
{
    Mesh* mesh = m_Mesh.Get();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    const uint32_t activeShapes = CountActiveBlendShapes();
    uint32_t boneCount = uint32_t(mesh->GetBindPose().size());
    if (boneCount > 0)
    {
        ROVED_CHECK_OBJECT(mesh->SkinBonesFitIn(int32_t(boneCount)), GetInstanceID(), nullptr,
                           "Bone influences do not match bones.");
        // Tried from left to right: stored bones, an existing binding, then a new one. A binding
        // that fails is therefore tried again at the next call.
        const bool hasBones = !m_Bones.empty() || IsSkeletonBound() || BindSkeleton();
        // Without influences or a source of bones the mesh goes on unskinned by bones, so blend
        // shapes and output still work.
        if (mesh->GetSkin().empty() || !hasBones)
            boneCount = 0;
    }
    // Active blend shapes keep the mesh on the CPU, as does a mesh without usable bones.
    const bool gpuWanted = (flags & kSkinAllowGPU) != 0 && boneCount > 0 && activeShapes == 0;
    if (gpuWanted)
        EnsurePoseBuffer();
    const bool gpu = gpuWanted && CanSkinOnGPU();

    // The condition groups as (no shapes or a cloth) ? 1 : 0, so two active shapes pass 0 without
    // a cloth and 1 with one.
    SkinJobRecord* record =
        SkinJobRecord::Create(boneCount, activeShapes, activeShapes == 0 || m_Cloth != nullptr ? 1 : 0);
    if (record == nullptr)
        return nullptr;
    record->gpuSkinning = gpu ? 1 : 0;
    const int32_t bonesPerVertex = m_Quality != 0 ? m_Quality : QualityBonesPerVertex();
    // The vertex fields and the mesh data reference; a mesh whose stream 0 the
    // kernels cannot read is not skinned.
    if (!PrepareSkinJobRecord(*record, *mesh, bonesPerVertex))
    {
        SkinJobRecord::Destroy(record);
        return nullptr;
    }
    // Must follow PrepareSkinJobRecord, which fills in the mesh fields: with no bone matrices the
    // influences may not be used.
    if (boneCount == 0)
        record->boneInfluences = nullptr;

    if (boneCount > 0)
    {
        if (!FillBoneMatrices(*record, batch))
        {
            SkinJobRecord::Destroy(record);
            return nullptr;
        }
    }
    else if (m_Cloth != nullptr)
        record->boneMatrices[0] = GetRootBoneTransform().GetLocalToWorldMatrix();

    // Copies the inactive weights in between too, so that weight i still belongs to channel i.
    if (activeShapes > 0)
        std::copy_n(m_BlendShapeWeights.data(), activeShapes, record->blendShapeWeights);
    else
        record->blendShapes = nullptr;

    if ((flags & kSkinNoOutputBuffer) == 0)
    {
        GfxDevice* device = FindGfxDevice();
        // Last frame's skin command may still be writing into the buffer that is
        // resized here: it is finished first.
        if (m_SkinHandle != 0 && device != nullptr)
            device->EndGeometryJob(m_SkinHandle);
        m_SkinHandle = 0;
        // A stride of 40 bytes and 1000 vertices make 40000 bytes.
        const uint32_t size = uint32_t(record->outputStride) * uint32_t(record->vertexCount);
        if (device == nullptr || !SetupOutputBuffer(*device, gpu, size))
        {
            SkinJobRecord::Destroy(record);
            return nullptr;
        }
    }
    if (!gpu && (flags & kSkinToCPUOutput) != 0)
    {
        // The array is reused from frame to frame, and the record only points into it, so a later
        // call with this flag may move the bytes an earlier record refers to.
        m_CPUOutput.resize_uninitialized(size_t(record->vertexCount) * size_t(record->outputStride));
        record->output = m_CPUOutput.data();
    }
    return record;
}

SkinJobRecord* SkinnedMeshRenderer::PrepareSkinWithGPUBuffer(uint32_t flags, JobBatchQueue* batch)
{
    SkinJobRecord* record = PrepareSkin(flags, batch);
    // A record exists only if the mesh did, so m_Mesh can be followed here. The influence count
    // comes from the record, where the quality default is already resolved.
    if (record != nullptr && record->gpuSkinning)
        record->gpuSkinData = m_Mesh->GetSkinDataBuffer(int(record->bonesPerVertex));
    return record;
}
