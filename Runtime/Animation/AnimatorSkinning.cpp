/*
 * Links skinned meshes to the skeleton pose of an Animator. Binding turns bone path hashes into
 * node indices, and the matrix computation later uses such indices to pick nodes out of the global
 * pose. That pose is either borrowed from the Animator or built for the one call and destroyed
 * before it returns. Unless the job asks for global matrices, each result is made relative to a
 * root node and combined with the bone's bind pose. The job entry point does the same work and
 * then frees its record.
 */
#include "Runtime/Animation/AnimatorSkinning.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Runtime/Animation/vuzezuz/skeleton/Skeleton.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

#include <string>

using namespace vuzezuz;

// The caller provides room for count indices. On a failed match the entries before the failing
// bone have already been written, so the array means something only when the result is true.
bool BindAnimatorSkeletonBones(Animator& animator, const int32_t* boneIDs, int32_t count, uint16_t* nodeIndices)
{
    if (animator.GetHasTransformHierarchy())
        return false;
    const AvatarConstant* avatar = animator.GetAvatarConstant();
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return false;
    // Tested after the skeleton, so an empty bone list succeeds only on an Animator that could
    // bind bones at all.
    if (count == 0)
        return true;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t node = SkeletonFindNode(*skeleton, uint32_t(boneIDs[i]));
        if (node < 0)
        {
            // The asset can be null even though a skeleton was found, because an Animator without
            // an Avatar uses a default one. The message then says NULL and refers to no object.
            NamedObject* asset = animator.GetAvatar();
            const std::string name = asset != nullptr ? asset->GetName() : "NULL";
            ErrorString("The input bones do not match the skeleton of the Avatar(" + name +
                            ").\nPlease check if the Avatar is generated in optimized mode, or if the Avatar is valid "
                            "for the attached SkinnedMeshRenderer.",
                        asset != nullptr ? asset->GetInstanceID() : 0);
            return false;
        }
        nodeIndices[i] = uint16_t(node);
    }
    return true;
}

namespace animator_skinning
{
// Columns are stored one after another, four floats each, so the y of the translation (column 3,
// row 1) lands at index 13. The affine form has no fourth row; 0, 0, 0, 1 is filled in.
Matrix4x4f ToMatrix(const AffineMatrix& m)
{
    Matrix4x4f result;
    const float4* columns[4] = {&m.c0, &m.c1, &m.c2, &m.c3};
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
            result.m_Data[c * 4 + r] = (*columns[c])[r];
        result.m_Data[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
    return result;
}

// The Animator's global skeleton pose: the one its last write built, else the
// avatar's second pose (its rest pose when it has none) placed at the avatar's
// root, made in temporary; null without a skeleton or an avatar data set.
const SkeletonMatrixPose* ComputeGlobalPose(const Animator& animator, memory::Allocator& allocator,
                                            SkeletonMatrixPose*& temporary)
{
    // This pose belongs to the Animator. Because temporary stays null on this path, the caller's
    // cleanup never destroys it.
    if (const SkeletonMatrixPose* written = animator.GetWrittenSkeletonPose())
        return written;
    const AvatarConstant* avatar = animator.GetAvatarInUse();
    const AvatarMotionState* motion = animator.GetAvatarMotionState();
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr || skeleton->nodeCount == 0 || motion == nullptr)
        return nullptr;
    const SkeletonPose* source =
        !avatar->m_SecondSkeletonPose.IsNull() ? avatar->m_SecondSkeletonPose.Get() : avatar->m_AvatarSkeletonPose.Get();
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    if (source != nullptr)
        SkeletonPoseCopy(*source, *local);
    // Node 0 takes the avatar's root transform before the global pass, so that the placement
    // carries down to the nodes below it.
    local->values[0] = motion->m_AvatarX;
    temporary = CreateSkeletonMatrixPose(*skeleton, allocator);
    SkeletonPoseToMatrices(*local, *temporary);
    // Source and target are the same pose: the local matrices are replaced by global ones, and no
    // second buffer is needed.
    SkeletonMatrixPoseComputeGlobal(*skeleton, *temporary, *temporary);
    DestroySkeletonPose(local, allocator);
    return temporary;
}
} // namespace animator_skinning

void ComputeSkinningMatrices(const SkinningPoseJob& job)
{
    using namespace animator_skinning;
    memory::VuzezuzAllocator allocator(kMemTempAlloc);
    SkeletonMatrixPose* temporary = nullptr;
    const SkeletonMatrixPose* global =
        job.animator != nullptr ? ComputeGlobalPose(*static_cast<const Animator*>(job.animator), allocator, temporary)
                                : nullptr;
    // The cast lets one comparison reject both ends of the range: a root index of -1 becomes
    // 4294967295 and fails like one that is too large.
    if (global == nullptr || uint32_t(job.rootIndex) >= global->count)
    {
        ErrorString("no animated pose. thread failure.");
        for (int32_t i = 0; i < job.boneCount; ++i)
            job.output[i].SetIdentity();
        // A pose may have been built even on this path, when only the root index was out of range.
        DestroySkeletonMatrixPose(temporary, allocator);
        return;
    }
    // Relative to the root node's position and rotation; its scale stays in the bones.
    const Xform root = MatrixToXform(global->values[uint32_t(job.rootIndex)]);
    // With the root at x = 2 and scaled by 2, a bone at x = 5 comes out at 3, not 1.5, because the
    // scale is replaced by one before inverting.
    const AffineMatrix rootInverse = XformToMatrix(XformInverseRT(Xform{root.t, root.q, float4{1, 1, 1, 1}}));
    for (int32_t i = 0; i < job.boneCount; ++i)
    {
        const uint16_t node = job.boneIndices[i];
        // An index beyond the pose falls back to node 0, which exists because the root index check
        // above has ruled out an empty pose.
        const AffineMatrix& bone = node < global->count ? global->values[node] : global->values[0];
        Matrix4x4f m = ToMatrix(job.global ? bone : MatrixMul(rootInverse, bone));
        // The bind pose multiplies on the right, so it applies to a vertex first, before the
        // bone's matrix. Global matrices leave it out.
        if (!job.global && job.bindPoses != nullptr)
            m *= job.bindPoses[i];
        job.output[i] = m;
    }
    DestroySkeletonMatrixPose(temporary, allocator);
}

void ComputeSkinningMatricesJob(void* record)
{
    auto* job = static_cast<SkinningPoseJob*>(record);
    ComputeSkinningMatrices(*job);
    // The record must have been allocated under this same label, and whoever scheduled the job
    // must not touch it afterwards.
    DeleteWithLabel(job, kMemTempJobAlloc);
}
