#include "Runtime/Animation/AnimatorSkinning.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Runtime/Animation/vuzezuz/skeleton/Skeleton.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

#include <string>

using namespace vuzezuz;

bool BindAnimatorSkeletonBones(Animator& animator, const int32_t* boneIDs, int32_t count, uint16_t* nodeIndices)
{
    if (animator.GetHasTransformHierarchy())
        return false;
    const AvatarConstant* avatar = animator.GetAvatarConstant();
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return false;
    if (count == 0)
        return true;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t node = SkeletonFindNode(*skeleton, uint32_t(boneIDs[i]));
        if (node < 0)
        {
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

// The rest pose placed at the Animator's transform, as global matrices.
bool ComputeGlobalPose(Animator& animator, memory::Allocator& allocator, SkeletonMatrixPose*& global)
{
    const AvatarConstant* avatar = animator.GetAvatarConstant();
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const SkeletonPose* rest = avatar != nullptr ? avatar->m_SecondSkeletonPose.Get() : nullptr;
    if (skeleton == nullptr || rest == nullptr || skeleton->nodeCount == 0)
        return false;
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPoseCopy(*rest, *local);
    if (const Transform* transform = animator.GetGameObject().GetTransform())
    {
        const Vector3f p = transform->GetPosition();
        const Quaternionf q = transform->GetRotation();
        const Vector3f s = transform->GetLossyScale();
        local->values[0] = Xform{float4{p.x, p.y, p.z, 0.0f}, float4{q.x, q.y, q.z, q.w}, float4{s.x, s.y, s.z, 1.0f}};
    }
    SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(*skeleton, allocator);
    SkeletonPoseToMatrices(*local, *matrices);
    global = CreateSkeletonMatrixPose(*skeleton, allocator);
    SkeletonMatrixPoseComputeGlobal(*skeleton, *matrices, *global);
    DestroySkeletonMatrixPose(matrices, allocator);
    DestroySkeletonPose(local, allocator);
    return true;
}
} // namespace animator_skinning

void ComputeSkinningMatricesJob(SkinningPoseJob& job)
{
    using namespace animator_skinning;
    memory::VuzezuzAllocator allocator(kMemTempAlloc);
    SkeletonMatrixPose* global = nullptr;
    if (job.animator == nullptr || !ComputeGlobalPose(*job.animator, allocator, global))
    {
        ErrorString("no animated pose. thread failure.");
        for (int32_t i = 0; i < job.boneCount; ++i)
            job.output[i].SetIdentity();
        return;
    }
    // Relative to the root node, its scale ignored.
    Matrix4x4f rootInverse;
    const Matrix4x4f root = ToMatrix(global->values[uint32_t(job.rootIndex)]);
    InvertAffineMatrix(root, rootInverse);
    for (int32_t i = 0; i < job.boneCount; ++i)
    {
        Matrix4x4f m = ToMatrix(global->values[job.boneIndices[i]]);
        if (!job.global)
        {
            Matrix4x4f relative = rootInverse;
            relative *= m;
            m = relative;
            if (job.bindPoses != nullptr)
                m *= job.bindPoses[i];
        }
        job.output[i] = m;
    }
    DestroySkeletonMatrixPose(global, allocator);
}
