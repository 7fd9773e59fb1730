#pragma once

// The renderer of a mesh deformed each frame by bones and blend shapes. Once a
// frame the skinning pass (SkinAllRenderers) walks every listed renderer: it
// checks that mesh, bones and bind poses agree, takes its bone matrices from its
// bone transforms or from the skeleton of an Animator above it, and either has
// the device skin it on the GPU or queues the CPU skinning job whose output lands
// in the renderer's own shared vertex buffer. A renderer carrying a cloth is
// skinned by the cloth's frame instead, into CPU bytes the cloth simulates.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Utilities/Containers/ListNode.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <vector>

class GfxDevice;
class GPUSkinPoseBuffer;
class SharedGfxBuffer;
class Transform;
class JobBatchQueue;
struct SkinCommand;
struct SkinJobRecord;
struct SkinningPoseJob;

inline constexpr int32_t kRendererTypeSkinnedMesh = 2;

// PrepareSkin flags.
enum SkinPrepareFlags : uint32_t
{
    kSkinNoOutputBuffer = 1,
    kSkinToCPUOutput = 2,
    kSkinAllowGPU = 8,
};

class SkinnedMeshRenderer : public Renderer, public ClothSkinnedRenderer
{
    ROVED_DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer, ClassID::SkinnedMeshRenderer)
    ROVED_DECLARE_TRANSFER()
public:
    SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    // ---- Object and renderer ----
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CleanupBeforeDelete() override;
    void OnGameObjectDeactivated(int32_t deactivationMode) override;
    void UpdateLocalBounds() override;

    // ---- Stored settings ----
    void SetSharedMesh(Mesh* mesh);
    void SetBones(const std::vector<PPtr<Transform>>& bones);
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetRootBone(Transform* root) { m_RootBone = PPtr<Transform>(root); }
    void SetBlendShapeWeights(const float* weights, uint32_t count)
    {
        m_BlendShapeWeights.assign(weights, weights + count);
    }
    // Bones per vertex (1, 2 or 4); 0 takes the quality level's.
    void SetQuality(int32_t bonesPerVertex) { m_Quality = bonesPerVertex; }
    int32_t GetQuality() const { return m_Quality; }
    void SetLocalAABB(const AABB& bounds);
    const AABB& GetLocalAABB() const { return m_AABB; }

    // ---- What the cloth sees ----
    Mesh* GetSharedMesh() override { return m_Mesh.Get(); }
    ClothTransform GetRootBone() override;
    void SetCloth(Cloth* cloth) override { m_Cloth = cloth; }
    Cloth* GetCloth() const { return m_Cloth; }
    const dynamic_array<uint8_t>& GetCPUOutput() const { return m_CPUOutput; }

    // ---- Skinning ----
    // The transform whose instance ID is the root bone when it exists, else the
    // renderer's own.
    Transform& GetRootBoneTransform() const;
    bool BindSkeleton();
    void UnbindSkeleton();
    bool IsSkeletonBound() const { return !m_SkeletonIndices.empty(); }
    bool CanSkinOnGPU() const;
    // The blend shapes in use: up to and including the last weight above 0.0001,
    // over the weights the mesh has channels for.
    uint32_t CountActiveBlendShapes() const;
    // Bone i's local-to-world matrix (identity when the transform is gone) for the
    // first n bones; false when n is 0, exceeds the bones or none exists.
    bool CalculateBoneMatrices(Matrix4x4f* out, uint32_t n) const;
    // root x bone x bind pose for every bone.
    bool CalculateSkinMatrices(const Matrix4x4f& rootWorldToLocal, Matrix4x4f* out, uint32_t n) const;
    // This frame's record (null when the renderer is not skinned), flags from
    // SkinPrepareFlags. A pose job goes into batch when one is given (the frame's
    // pass hands all of them to the workers at once), else it is queued at once.
    SkinJobRecord* PrepareSkin(uint32_t flags, JobBatchQueue* batch = nullptr);
    // PrepareSkin, and for a GPU record the mesh's influences on the device.
    SkinJobRecord* PrepareSkinWithGPUBuffer(uint32_t flags, JobBatchQueue* batch = nullptr);
    // Hands one record to the device: a GPU record is skinned at once, a CPU one
    // becomes a skin command at commands[commandCount++] (room for one is there).
    void SubmitSkin(SkinJobRecord* record, const SkinJobRecord* lastGPURecord, GfxDevice& device, SkinCommand* commands,
                    int32_t& commandCount);
    // The skinned vertices of the record (its CPU output) to the cloth.
    void PassSkinToCloth(const SkinJobRecord& record);
    // The cloth's simulated vertices into the output buffer; the bounds follow the cloth.
    void UploadClothOutput();
    SharedGfxBuffer* GetOutputBuffer() const { return m_Output; }
    uint32_t GetSkinHandle() const { return m_SkinHandle; }

    static void InitializeClass();
    static void CleanupClass();

private:
    void UpdateSkinnedListMembership();
    bool SetupOutputBuffer(GfxDevice& device, bool gpu, uint32_t size);
    void EnsurePoseBuffer();
    bool FillBoneMatrices(SkinJobRecord& record, JobBatchQueue* batch);
    // The animation module's pose job for the record's bones (label TempJobAlloc,
    // freed by the job).
    SkinningPoseJob* CreatePoseJobData(const SkinJobRecord& record) const;
    void QueuePoseJob(SkinJobRecord& record, JobBatchQueue* batch);
    void ReleaseDeviceState();
    static void OnAnimatorEvent(void* userData, Object* sender, int32_t eventCode);

    // Stored.
    PPtr<Mesh> m_Mesh;
    std::vector<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    dynamic_array<float> m_BlendShapeWeights{kMemRenderer};
    int32_t m_Quality = 0;
    AABB m_AABB;
    bool m_DirtyAABB = true;

    // Skeleton binding.
    Object* m_Animator = nullptr;
    dynamic_array<uint16_t> m_SkeletonIndices{kMemRenderer};
    int32_t m_RootSkeletonIndex = 0;
    JobGroupFence m_PoseFence;

    // Output.
    SharedGfxBuffer* m_Output = nullptr;
    int32_t m_OutputUsage = -1;
    dynamic_array<uint8_t> m_CPUOutput{kMemRenderer};
    uint32_t m_SkinHandle = 0;
    Cloth* m_Cloth = nullptr;
    GPUSkinPoseBuffer* m_PoseBuffer = nullptr;

    ListNode<SkinnedMeshRenderer> m_SkinnedListNode{this};
};

// The renderers the frame's pass walks: every skinned renderer from its awakening
// until its game object is deactivated or it is deleted.
using SkinnedRendererList = ListNode<SkinnedMeshRenderer>;
SkinnedRendererList& GetSkinnedRendererList();

// The frame's pass: withoutCloth skins the renderers without cloth (GPU allowed),
// otherwise those with cloth, whose vertices go to their cloths. The renderers
// that got a record join out when it is given.
void SkinAllRenderers(bool withoutCloth, std::vector<SkinnedMeshRenderer*>* out);
// After the cloth step: each renderer's simulated vertices into its buffer.
void UpdateClothSkinnedOutput(const std::vector<SkinnedMeshRenderer*>& renderers);
// The player loop's once-a-frame pass over the renderers without cloth.
void SkinAllRenderersHook();
