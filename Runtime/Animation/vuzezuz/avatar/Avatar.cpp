/*
 * Creates, copies and destroys the avatar constant, the per-animator records and the pose output
 * sets, with memory from the caller's allocator; a record goes back to the allocator it was
 * created with. The constant comes first, because the frame output and the scratch read its
 * skeleton and human data to decide which poses to allocate. Parts an avatar has no use for are
 * not allocated, so code using these records tests the pointers. The constant merely points at the
 * skeletons, poses and human data it is given, while its index arrays are its own.
 */
#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"

#include "Runtime/Animation/vuzezuz/human/HumanPoseBlend.h"
#include "Runtime/Animation/vuzezuz/human/HumanSkeleton.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"

#include <algorithm>

namespace vuzezuz
{
namespace
{
// Sets up storage and count only; CreateAvatarConstant has the elements filled right after, with
// node indices or -1.
void AllocateIndexArray(BlobArray<int32_t>& array, uint32_t count, memory::Allocator& allocator)
{
    array.count = count;
    array.data = memory::NewArray<int32_t>(allocator, count, 4);
}

// DestroyAvatarConstant passes all three index arrays although a constant allocates at most two,
// so this also runs on arrays that were never allocated. Clearing data and count leaves the array
// empty instead of dangling.
void FreeIndexArray(BlobArray<int32_t>& array, memory::Allocator& allocator)
{
    allocator.Deallocate(array.data.Get());
    array.data = nullptr;
    array.count = 0;
}

// The human steps read the bones they need without testing for them: a
// description lacking one makes the avatar non-human instead.
const HumanBodyData* UsableHuman(const HumanBodyData* human)
{
    if (human == nullptr)
        return nullptr;
    const char* missing = HumanMissingBoneUsed(*human);
    ROVED_CHECK(missing == nullptr, nullptr, "The avatar's human description lacks %s: the avatar is not human",
                missing);
    return human;
}

template <class T> T* NewAlignedRecord(memory::Allocator& allocator)
{
    return memory::NewRecord<T>(allocator);
}
} // namespace

// Lets serialized data that calls these fields m_Skeleton and m_SkeletonPose load into the members
// named here, so it has to run before such data is read.
void RegisterAvatarConstantRenames()
{
    RegisterFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

// ---- Avatar constant ----

AvatarConstant* CreateAvatarConstant(const Skeleton* skeleton, const SkeletonPose* restPose,
                                     const SkeletonPose* secondPose, const HumanBodyData* human,
                                     const Skeleton* rootChainSkeleton, int32_t rootBoneIndex, const Xform& rootBoneX,
                                     memory::Allocator& allocator)
{
    // Has to come before any use of human: a rejected description becomes null here, so the
    // constant stores no human data and the root chain branch below can apply instead.
    human = UsableHuman(human);
    AvatarConstant* constant = NewAlignedRecord<AvatarConstant>(allocator);
    // The casts only fit the member types. These objects stay owned by the caller and must outlive
    // the constant, since DestroyAvatarConstant does not free them.
    constant->m_AvatarSkeleton = const_cast<Skeleton*>(skeleton);
    constant->m_AvatarSkeletonPose = const_cast<SkeletonPose*>(restPose);
    constant->m_SecondSkeletonPose = const_cast<SkeletonPose*>(secondPose);
    constant->m_HumanData = const_cast<HumanBodyData*>(human);
    constant->m_RootChainSkeleton = const_cast<Skeleton*>(rootChainSkeleton);
    constant->m_RootBoneIndex = rootBoneIndex;
    constant->m_RootBoneX = rootBoneX;

    const uint32_t avatarNodes = skeleton != nullptr ? skeleton->nodeCount : 0;
    if (human != nullptr)
    {
        const Skeleton* humanSkeleton = human->humanSkeleton.Get();
        const uint32_t humanNodes = humanSkeleton != nullptr ? humanSkeleton->nodeCount : 0;
        AllocateIndexArray(constant->m_HumanToAvatarIndices, humanNodes, allocator);
        AllocateIndexArray(constant->m_AvatarToHumanIndices, avatarNodes, allocator);
        int32_t* toAvatar = constant->m_HumanToAvatarIndices.begin();
        int32_t* toHuman = constant->m_AvatarToHumanIndices.begin();
        // One entry per human node, giving its avatar node. Without an avatar skeleton no human
        // node has a counterpart, so every entry becomes -1; with an empty human skeleton the fill
        // covers zero elements.
        if (humanNodes != 0 && skeleton != nullptr)
            SkeletonBuildIndexMap(toAvatar, *humanSkeleton, *skeleton);
        else
            std::fill(toAvatar, toAvatar + humanNodes, -1);
        if (avatarNodes != 0)
        {
            // The reverse map is derived from toAvatar, so that one must be complete by now.
            // Dereferencing skeleton is fine here because avatarNodes is nonzero only when there
            // is one.
            if (humanNodes != 0)
                SkeletonBuildReverseIndexMap(toHuman, toAvatar, *humanSkeleton, *skeleton);
            else
                std::fill(toHuman, toHuman + avatarNodes, -1);
        }
    }
    else if (rootBoneIndex != -1 && rootChainSkeleton != nullptr)
    {
        // Reached only without usable human data, so a constant holds either the two human maps or
        // this one. It is sized by the root chain, not the avatar: a chain of 5 nodes gives 5
        // entries even for an avatar of 60.
        AllocateIndexArray(constant->m_RootChainIndices, rootChainSkeleton->nodeCount, allocator);
        int32_t* chain = constant->m_RootChainIndices.begin();
        if (skeleton != nullptr)
            SkeletonBuildIndexMap(chain, *rootChainSkeleton, *skeleton);
        else
            std::fill(chain, chain + rootChainSkeleton->nodeCount, -1);
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    FreeIndexArray(constant->m_HumanToAvatarIndices, allocator);
    FreeIndexArray(constant->m_AvatarToHumanIndices, allocator);
    FreeIndexArray(constant->m_RootChainIndices, allocator);
    allocator.Deallocate(constant);
}

// Stricter than testing m_HumanData alone: human data whose skeleton is missing or has no nodes
// does not count as human.
bool AvatarIsHuman(const AvatarConstant& constant)
{
    const HumanBodyData* human = constant.m_HumanData.Get();
    return human != nullptr && !human->humanSkeleton.IsNull() && human->humanSkeleton->nodeCount > 0;
}

// ---- Per-animator records ----

AvatarFrameInput* CreateAvatarFrameInput(memory::Allocator& allocator)
{
    return NewAlignedRecord<AvatarFrameInput>(allocator);
}

void DestroyAvatarFrameInput(AvatarFrameInput* input, memory::Allocator& allocator)
{
    allocator.Deallocate(input);
}

// The constant is ignored: the record has the same size for every avatar.
AvatarMotionState* CreateAvatarMotionState(const AvatarConstant*, memory::Allocator& allocator)
{
    return NewAlignedRecord<AvatarMotionState>(allocator);
}

void DestroyAvatarMotionState(AvatarMotionState* state, memory::Allocator& allocator)
{
    allocator.Deallocate(state);
}

AvatarFrameOutput* CreateAvatarFrameOutput(const AvatarConstant& constant, memory::Allocator& allocator)
{
    AvatarFrameOutput* output = NewAlignedRecord<AvatarFrameOutput>(allocator);
    // The three poses are sized by the human skeleton, not by the avatar's. Any other avatar gets
    // the bare record.
    if (!constant.m_AvatarSkeleton.IsNull() && AvatarIsHuman(constant))
    {
        const Skeleton& humanSkeleton = *constant.m_HumanData->humanSkeleton;
        output->humanPoseA = CreateSkeletonPose(humanSkeleton, allocator);
        output->humanPoseB = CreateSkeletonPose(humanSkeleton, allocator);
        output->humanPoseC = CreateSkeletonPose(humanSkeleton, allocator);
    }
    return output;
}

void DestroyAvatarFrameOutput(AvatarFrameOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroySkeletonPose(output->humanPoseC, allocator);
    DestroySkeletonPose(output->humanPoseB, allocator);
    DestroySkeletonPose(output->humanPoseA, allocator);
    allocator.Deallocate(output);
}

AvatarScratch* CreateAvatarScratch(const AvatarConstant& constant, bool hierarchyFlag, memory::Allocator& allocator)
{
    AvatarScratch* scratch = NewAlignedRecord<AvatarScratch>(allocator);
    const Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    const bool hasHumanData = !constant.m_HumanData.IsNull();
    // For an avatar of 60 nodes, a clear hierarchyFlag gives both a skeleton pose and a matrix
    // pose of 60 nodes. A set flag gives only the skeleton pose, and only with human data; without
    // it, neither is created.
    if (!hierarchyFlag && skeleton != nullptr && skeleton->nodeCount > 0)
    {
        scratch->skeletonPose = CreateSkeletonPose(*skeleton, allocator);
        scratch->matrixPose = CreateSkeletonMatrixPose(*skeleton, allocator);
    }
    else if (hierarchyFlag && hasHumanData && skeleton != nullptr)
    {
        scratch->skeletonPose = CreateSkeletonPose(*skeleton, allocator);
    }
    // Depends on the human data pointer alone, not on hierarchyFlag or the node counts.
    if (hasHumanData)
    {
        scratch->humanPoseA = NewAlignedRecord<HumanPose>(allocator);
        scratch->humanPoseB = NewAlignedRecord<HumanPose>(allocator);
        HumanPoseInit(*scratch->humanPoseA);
        HumanPoseInit(*scratch->humanPoseB);
    }
    return scratch;
}

// Second stage of building a scratch, for what depends on the value table. It overwrites the
// pointers without freeing what they held, so call it at most once per scratch.
void AttachAvatarScratchValues(AvatarScratch& scratch, bool motion, const ParameterTable* table,
                               memory::Allocator& allocator)
{
    if (motion)
    {
        scratch.motion = NewAlignedRecord<MotionState>(allocator);
        InitMotionState(*scratch.motion);
    }
    scratch.values = CreateParameterValueArray(table, allocator);
    scratch.mask = CreateValueMask(table, allocator);
}

// Releases what both CreateAvatarScratch and AttachAvatarScratchValues allocated; null is
// accepted.
void DestroyAvatarScratch(AvatarScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    DestroyParameterValueArray(scratch->values, allocator);
    DestroyValueMask(scratch->mask, allocator);
    DestroySkeletonPose(scratch->skeletonPose, allocator);
    DestroySkeletonMatrixPose(scratch->matrixPose, allocator);
    allocator.Deallocate(scratch->motion);
    allocator.Deallocate(scratch->humanPoseB);
    allocator.Deallocate(scratch->humanPoseA);
    allocator.Deallocate(scratch);
}

// ---- Pose output sets ----

PoseOutputSet* CreatePoseOutputSet(const ParameterTable* table, uint32_t motionFlag, bool human,
                                   uint32_t noSecondPoseFlag, memory::Allocator& allocator)
{
    PoseOutputSet* set = NewAlignedRecord<PoseOutputSet>(allocator);
    set->values = CreateParameterValueArray(table, allocator);
    set->mask = CreateValueMask(table, allocator);
    // Only bit 0 of motionFlag counts, so 3 asks for a motion state and 2 does not. A human set
    // gets one whatever the flag says.
    if ((motionFlag & 1u) != 0 || human)
    {
        set->motion = NewAlignedRecord<MotionState>(allocator);
        InitMotionState(*set->motion);
    }
    if (human)
    {
        set->humanPoseA = NewAlignedRecord<HumanPose>(allocator);
        HumanPoseInit(*set->humanPoseA);
        // The flag works in reverse: with bit 0 set, a human set has humanPoseA only.
        if ((noSecondPoseFlag & 1u) == 0)
        {
            set->humanPoseB = NewAlignedRecord<HumanPose>(allocator);
            HumanPoseInit(*set->humanPoseB);
        }
    }
    return set;
}

void DestroyPoseOutputSet(PoseOutputSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    DestroyParameterValueArray(set->values, allocator);
    DestroyValueMask(set->mask, allocator);
    allocator.Deallocate(set->motion);
    allocator.Deallocate(set->humanPoseA);
    allocator.Deallocate(set->humanPoseB);
    allocator.Deallocate(set);
}

// Values and masks are dereferenced untested, so both sets must have them. Motion and human poses
// are copied only where both sets hold them; otherwise the destination keeps its previous content.
void CopyPoseOutputSet(const PoseOutputSet& source, PoseOutputSet& destination, bool motion, bool human,
                       const HumanPoseMask& options)
{
    CopyParameterValues(*source.values, *destination.values);
    // Mind the argument order: the mask, motion and human pose copies take the destination first,
    // whereas CopyParameterValues above takes the source first.
    CopyValueMask(*destination.mask, *source.mask);
    if (motion && source.motion != nullptr && destination.motion != nullptr)
        CopyMotionState(*destination.motion, *source.motion, MotionBlendScope{true, human, options});
    if (human && source.humanPoseA != nullptr && destination.humanPoseA != nullptr)
    {
        HumanPoseCopyMasked(*destination.humanPoseA, *source.humanPoseA, options);
        // The second pose is considered only once the first was copied, and a set created without
        // it is simply passed over.
        if (destination.humanPoseB != nullptr && source.humanPoseB != nullptr)
            HumanPoseCopyMasked(*destination.humanPoseB, *source.humanPoseB, options);
    }
}

void InitMotionState(MotionState& state)
{
    // The assignment has to precede the reset, or it would wipe out the values ResetMotionState
    // sets.
    state = MotionState{};
    ResetMotionState(state);
}

// ---- Size walk ----

int64_t SizeXformBlob(int64_t size)
{
    // Aligns the running size to 16, then adds 48 bytes for one transform: 0 becomes 48, and 50
    // becomes 64 + 48 = 112.
    return RoundUpToAlignment(size, 16) + 48;
}

// The size is fixed, so the state itself is not read. The three transforms bring it to 48, 96 and
// 144, the 16-byte block to 160, and the last 4 + 1 + 1 bytes to 166. The result is not rounded up
// at the end.
int64_t SizeAvatarMotionState(const AvatarMotionState&)
{
    int64_t size = 0;
    for (int i = 0; i < 3; ++i)
        size = SizeXformBlob(size);
    size = RoundUpToAlignment(size, 16) + 16;
    return RoundUpToAlignment(size, 4) + 4 + 1 + 1;
}

void WriteAvatarMotionStateBlob(const AvatarMotionState& state, dynamic_array<uint8_t>& output)
{
    WriteBlob(state, output, [](BlobWriter& writer, const AvatarMotionState& s) { WriteAvatarMotionState(writer, s); });
}
} // namespace vuzezuz
