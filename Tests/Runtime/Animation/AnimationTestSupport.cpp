/*
 * Builds the data animation tests run on: compiled clips, buffers to evaluate them, a small human
 * skeleton and an avatar around it. The records come from a CountingAllocator inside the clip or
 * body fixture, and the destructors hand them back to that same allocator. ClipEvaluation borrows
 * the allocator of its clip and BodyAvatar that of its body, so the owner has to outlive whatever
 * borrows from it. A clip must be compiled before an evaluation is made over it.
 */
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"

#include "Runtime/Animation/vuzezuz/math/Quaternion.h"

#include <algorithm>
#include <cmath>

// Returns the blocks a test left live. It calls m_Memory directly, because the class's own
// Deallocate would erase entries from m_Live during the loop over it.
CountingAllocator::~CountingAllocator()
{
    for (const auto& [pointer, size] : m_Live)
        m_Memory.Deallocate(pointer);
}

void* CountingAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    void* pointer = m_Memory.Allocate(size, alignment);
    m_Live[pointer] = size;
    // Counts allocations over the whole lifetime and does not go down on a free; LiveBlocks gives
    // the current number.
    ++m_Allocations;
    return pointer;
}

void CountingAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    // The erase is lookup and removal in one. A second free of the same pointer finds no entry, so
    // it is counted as foreign and not passed on to m_Memory, which would otherwise free the block
    // twice.
    if (m_Live.erase(pointer) == 0)
    {
        ++m_ForeignFrees;
        return;
    }
    m_Memory.Deallocate(pointer);
}

vuzezuz::float4 AxisAngle(float x, float y, float z, float angle)
{
    // A quaternion holds half the angle: a half turn about z gives (0, 0, 1, 0). The axis must
    // have unit length, or the result is not a unit quaternion.
    const float s = std::sin(angle / 2);
    return {x * s, y * s, z * s, std::cos(angle / 2)};
}

void ExpectNear4(const vuzezuz::float4& expected, const vuzezuz::float4& actual, float tolerance)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(expected[c], actual[c], tolerance) << "component " << c;
}

void ExpectSameRotation(const vuzezuz::float4& expected, const vuzezuz::float4& actual, float tolerance)
{
    // q and -q are the same rotation, so the actual value is first brought to the sign of the
    // expected one. Without this, (0, 0, 0, 1) and (0, 0, 0, -1) would differ.
    ExpectNear4(expected, vuzezuz::QuatAlign(expected, actual), tolerance);
}

AnimationCurve MakeCurve(const std::vector<std::vector<float>>& keys)
{
    std::vector<Keyframe> frames;
    for (const std::vector<float>& key : keys)
    {
        // A key needs at least a time and a value. Missing slopes become 0, so {1, 5, 2} has an in
        // slope of 2 and a flat out slope.
        Keyframe frame(key[0], key[1]);
        frame.inSlope = key.size() > 2 ? key[2] : 0.0f;
        frame.outSlope = key.size() > 3 ? key[3] : 0.0f;
        frames.push_back(frame);
    }
    AnimationCurve curve;
    curve.Assign(frames.data(), frames.data() + frames.size());
    return curve;
}

void CompiledClipFixture::Compile(const vuzezuz::ClipCompileSettings& settings)
{
    std::vector<vuzezuz::ClipCurveSource> sources;
    // The sources point into names and curves, so names needs an entry for each curve and neither
    // vector may change during the compile. Curves beyond the end of groupSizes form groups of 1.
    for (size_t i = 0; i < curves.size(); ++i)
        sources.push_back({names[i].c_str(), &curves[i], i < groupSizes.size() ? groupSizes[i] : 1u});
    // Filled with -1 beforehand, so an entry CompileClip does not write can be told from index 0.
    globalIndex.assign(curves.size(), -1);
    constant = vuzezuz::CompileClip("Test", sources.data(), uint32_t(sources.size()), settings, allocator, &size,
                                    globalIndex.data());
    ASSERT_NE(nullptr, constant);
}

CompiledClipFixture::~CompiledClipFixture()
{
    vuzezuz::DestroyClipConstant(constant, allocator);
}

// Data() reads through the constant, so Compile must have succeeded before this runs.
ClipEvaluation::ClipEvaluation(CompiledClipFixture& clip, uint32_t needed)
    : allocator(clip.allocator), cache(vuzezuz::CreateClipSampleCache(clip.Data(), needed, clip.allocator)),
      buffer(vuzezuz::CreateClipValueBuffer(clip.Data(), clip.allocator))
{
}

ClipEvaluation::ClipEvaluation(CompiledClipFixture& clip) : ClipEvaluation(clip, GetClipCurveCount(*clip.constant)) {}

ClipEvaluation::~ClipEvaluation()
{
    vuzezuz::DestroyClipValueBuffer(buffer, allocator);
    vuzezuz::DestroyClipSampleCache(cache, allocator);
}

std::vector<float> ClipEvaluation::At(const vuzezuz::ClipCurveData& data, float time)
{
    vuzezuz::EvaluateClip(data, time, *cache, *buffer);
    // Returns a copy, as the next call writes its values into the same buffer.
    return std::vector<float>(buffer->values, buffer->values + buffer->count);
}

// ---- A human body ----

namespace
{
constexpr float kHalfTurn = 3.14159265f;
}

HumanBodyFixture::HumanBodyFixture()
{
    using namespace vuzezuz;
    struct NodeShape
    {
        int32_t parent;
        float4 t;
        int32_t bone;
        bool axes;
    };
    // Row n describes node n, so the rows must keep the order of the Node enum. Parents stand
    // before their children.
    const NodeShape shapes[kNodeCount] = {
        {-1, {0, 0, 0, 0}, -1, false},
        {kBody, {0, 1, 0, 0}, kHumanHips, false},
        {kHips, {-0.1f, 0, 0, 0}, kHumanLeftUpperLeg, true},
        {kLeftUpperLeg, {0, -0.45f, 0, 0}, kHumanLeftLowerLeg, true},
        {kLeftLowerLeg, {0, -0.45f, 0, 0}, kHumanLeftFoot, true},
        {kHips, {0.1f, 0, 0, 0}, kHumanRightUpperLeg, true},
        {kRightUpperLeg, {0, -0.45f, 0, 0}, kHumanRightLowerLeg, true},
        {kRightLowerLeg, {0, -0.45f, 0, 0}, kHumanRightFoot, true},
        {kHips, {0, 0.2f, 0, 0}, kHumanSpine, false},
        {kSpine, {0, 0.4f, 0, 0}, kHumanHead, false},
        {kSpine, {-0.2f, 0.3f, 0, 0}, kHumanLeftUpperArm, true},
        {kLeftUpperArm, {-0.3f, 0, 0, 0}, kHumanLeftLowerArm, true},
        {kLeftLowerArm, {-0.25f, 0, 0, 0}, kHumanLeftHand, true},
        {kSpine, {0.2f, 0.3f, 0, 0}, kHumanRightUpperArm, true},
        {kRightUpperArm, {0.3f, 0, 0, 0}, kHumanRightLowerArm, true},
        {kRightLowerArm, {0.25f, 0, 0, 0}, kHumanRightHand, true},
    };
    skeleton = CreateSkeleton(kNodeCount, kNodeCount, allocator);
    defaultPose = CreateSkeletonPose(*skeleton, allocator);
    human = memory::NewRecord<HumanBodyData>(allocator);
    // Bones without a node, such as the chest or the toes, stay at -1; the loop below fills in the
    // others.
    std::fill(std::begin(human->boneNodes), std::end(human->boneNodes), -1);
    for (int32_t n = 0; n < kNodeCount; ++n)
    {
        const NodeShape& shape = shapes[n];
        skeleton->nodes[uint32_t(n)].parentId = shape.parent;
        skeleton->ids[uint32_t(n)] = uint32_t(100 + n);
        defaultPose->values[uint32_t(n)].t = shape.t;
        if (shape.axes)
        {
            skeleton->nodes[uint32_t(n)].axesId = n;
            skeleton->axes[uint32_t(n)].limitMin = float4{-1, -1, -1, 0};
            skeleton->axes[uint32_t(n)].limitMax = float4{1, 1, 1, 0};
            // The length is the distance from the parent, for example 0.45 for a lower leg.
            skeleton->axes[uint32_t(n)].length = Length3(shape.t);
            // The joint frame's x axis runs along the bone; at rest the joint is unturned.
            const float4 frame = n >= kLeftUpperArm ? AxisAngle(0, n < kRightUpperArm ? 1 : 0, n < kRightUpperArm ? 0 : 1,
                                                                 n < kRightUpperArm ? kHalfTurn : 0.0f)
                                                    : AxisAngle(0, 0, 1, -0.5f * kHalfTurn);
            // Left arm joints get a half turn about y, which takes x to -x; right arm joints are
            // not turned; leg joints get a quarter turn about z, which takes x to -y. Each matches
            // the direction of the offsets along its limb.
            skeleton->axes[uint32_t(n)].preQ = frame;
            skeleton->axes[uint32_t(n)].postQ = frame;
        }
        if (shape.bone >= 0)
        {
            human->boneNodes[shape.bone] = n;
            human->boneMasses[shape.bone] = 1.0f;
        }
    }
    // The human record only points to the skeleton and the default pose. The destructor frees all
    // three separately, so each goes back once.
    human->humanSkeleton = skeleton;
    human->defaultLocalPose = defaultPose;
    human->bodyScale = 1.0f;
    human->upperArmTwistShare = human->forearmTwistShare = 0.5f;
    human->upperLegTwistShare = human->lowerLegTwistShare = 0.5f;
    local = CreateSkeletonPose(*skeleton, allocator);
    global = CreateSkeletonPose(*skeleton, allocator);
    // local starts at the rest pose; global is not filled here, so a test has to compute it before
    // reading it.
    SkeletonPoseCopy(*defaultPose, *local);
}

HumanBodyFixture::~HumanBodyFixture()
{
    vuzezuz::DestroySkeletonPose(global, allocator);
    vuzezuz::DestroySkeletonPose(local, allocator);
    allocator.Deallocate(human);
    vuzezuz::DestroySkeletonPose(defaultPose, allocator);
    vuzezuz::DestroySkeleton(skeleton, allocator);
}

// ---- Body avatar ----

BodyAvatar::BodyAvatar()
{
    using namespace vuzezuz;
    const uint32_t count = kTail + 1;
    // Created with no joint axes; those stay on the body's own skeleton.
    skeleton = CreateSkeleton(count, 0, body.allocator);
    for (int32_t n = 0; n < kTail; ++n)
        skeleton->nodes[uint32_t(n)].parentId = body.skeleton->nodes[uint32_t(n)].parentId;
    // Parents have to be complete before the next loop, because Path climbs through them.
    skeleton->nodes[kTail].parentId = HumanBodyFixture::kHips;
    for (int32_t n = 0; n < int32_t(count); ++n)
    {
        const uint32_t id = n == 0 ? 0 : AnimationNameHash(Path(n).c_str());
        skeleton->ids[uint32_t(n)] = id;
        // Replaces the body's IDs of 100 + n, so that both skeletons know a node by the same ID.
        if (n < kTail)
            body.skeleton->ids[uint32_t(n)] = id;
        keys.push_back(AnimationNameHash(kNames[n]));
    }
    rest = CreateSkeletonPose(*skeleton, body.allocator);
    for (uint32_t n = 0; n < uint32_t(kTail); ++n)
        rest->values[n] = body.defaultPose->values[n];
    rest->values[kTail].t = float4{0, -0.3f, 0.2f, 0};
    constant = CreateAvatarConstant(skeleton, rest, nullptr, body.human, nullptr, -1, XformIdentity(), body.allocator);
    constant->m_NodeKeyArray.count = count;
    // The constant points into the keys vector, which must not grow or be reassigned while the
    // constant is in use.
    constant->m_NodeKeyArray.data = keys.data();
}

BodyAvatar::~BodyAvatar()
{
    // The constant goes first, since it was built over the pose and skeleton freed next. The body
    // and its allocator are members, so they are destroyed after this.
    vuzezuz::DestroyAvatarConstant(constant, body.allocator);
    vuzezuz::DestroySkeletonPose(rest, body.allocator);
    vuzezuz::DestroySkeleton(skeleton, body.allocator);
}

int32_t BodyAvatar::ParentOf(int32_t node) const
{
    return skeleton->nodes[uint32_t(node)].parentId;
}

std::string BodyAvatar::Path(int32_t node) const
{
    const int32_t parent = ParentOf(node);
    // The climb stops below the root, whose name is left out: node LF gives "Hips/LUL/LLL/LF" and
    // the hips just "Hips".
    return parent <= 0 ? kNames[node] : Path(parent) + "/" + kNames[node];
}

void SetAvatarConstantOf(Animator& animator, const vuzezuz::AvatarConstant* constant)
{
    // An Avatar already on the Animator is kept and only its constant is replaced, which also
    // affects any other Animator using that Avatar.
    Avatar* avatar = animator.GetAvatar();
    if (avatar == nullptr)
    {
        avatar = static_cast<Avatar*>(
            Object::CreateByClassID(ClassID::Avatar, 0, kMemBaseObject, kCreateObjectDefault));
        avatar->SetName("TestAvatar");
        animator.SetAvatar(avatar);
    }
    avatar->SetAvatarConstant(constant);
}
