#pragma once

#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Runtime/Animation/vuzezuz/clip/ClipCompiler.h"
#include "Runtime/Animation/vuzezuz/human/HumanPose.h"
#include "Runtime/Animation/vuzezuz/memory/Allocator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// An allocator over the Animation label that knows every block it handed out, so
// a test sees that each record was freed once, by the allocator that made it.
class CountingAllocator : public vuzezuz::memory::Allocator
{
public:
    CountingAllocator() : m_Memory(kMemAnimation) {}
    ~CountingAllocator();

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;

    size_t LiveBlocks() const { return m_Live.size(); }
    size_t Allocations() const { return m_Allocations; }
    // Frees of blocks this allocator did not hand out (or handed out and freed).
    size_t ForeignFrees() const { return m_ForeignFrees; }

private:
    vuzezuz::memory::VuzezuzAllocator m_Memory;
    std::map<void*, uint64_t> m_Live;
    size_t m_Allocations = 0;
    size_t m_ForeignFrees = 0;
};

class Animator;
// Animates the Animator through an Avatar asset holding the constant (made on
// first use); null leaves the Avatar without one, so the default avatar is used.
void SetAvatarConstantOf(Animator& animator, const vuzezuz::AvatarConstant* constant);

// The rotation by angle radians about the unit axis (x, y, z).
vuzezuz::float4 AxisAngle(float x, float y, float z, float angle);
void ExpectNear4(const vuzezuz::float4& expected, const vuzezuz::float4& actual, float tolerance);
// The same rotation, of either sign.
void ExpectSameRotation(const vuzezuz::float4& expected, const vuzezuz::float4& actual, float tolerance);

// A curve with Hermite keys from (time, value, in slope, out slope).
AnimationCurve MakeCurve(const std::vector<std::vector<float>>& keys);

// A compiled clip and the curves it was compiled from; freed with the fixture.
struct CompiledClipFixture
{
    CountingAllocator allocator;
    std::vector<AnimationCurve> curves;
    std::vector<std::string> names;
    // Per curve, the size of the group it starts (none: every curve alone).
    std::vector<uint32_t> groupSizes;
    std::vector<int32_t> globalIndex;
    vuzezuz::ClipConstant* constant = nullptr;
    uint64_t size = 0;

    void Compile(const vuzezuz::ClipCompileSettings& settings);
    // The curve data of the compiled constant.
    const vuzezuz::ClipCurveData& Data() const { return *constant->curveData; }
    ~CompiledClipFixture();
};

// A sample cache and a value buffer over a compiled clip.
struct ClipEvaluation
{
    CountingAllocator& allocator;
    vuzezuz::ClipSampleCache* cache;
    vuzezuz::ClipValueBuffer* buffer;

    ClipEvaluation(CompiledClipFixture& clip, uint32_t needed);
    explicit ClipEvaluation(CompiledClipFixture& clip);
    ~ClipEvaluation();
    // Every value at the time.
    std::vector<float> At(const vuzezuz::ClipCurveData& data, float time);
};

// The smallest body the human steps accept: body root, hips, legs, feet, spine,
// head, arms and hands (no chest, neck, shoulders, toes, eyes or jaw), every bone
// of unit mass, joint frames with limits of +-1 radian on the limbs. Node IDs are
// 100 + node.
struct HumanBodyFixture
{
    enum Node : int32_t
    {
        kBody,
        kHips,
        kLeftUpperLeg,
        kLeftLowerLeg,
        kLeftFoot,
        kRightUpperLeg,
        kRightLowerLeg,
        kRightFoot,
        kSpine,
        kHead,
        kLeftUpperArm,
        kLeftLowerArm,
        kLeftHand,
        kRightUpperArm,
        kRightLowerArm,
        kRightHand,
        kNodeCount
    };

    CountingAllocator allocator;
    vuzezuz::Skeleton* skeleton;
    vuzezuz::SkeletonPose* defaultPose;
    vuzezuz::HumanBodyData* human;
    vuzezuz::SkeletonPose* local;
    vuzezuz::SkeletonPose* global;

    HumanBodyFixture();
    ~HumanBodyFixture();
    vuzezuz::BoneAxes& Axes(int32_t node) { return skeleton->axes[uint32_t(skeleton->nodes[uint32_t(node)].axesId)]; }
};

// The human body as an avatar over a hierarchy: node n is the transform at
// Path(n) below the root (node 0 the root itself), plus a node "Hips/Tail" that
// no bone uses. Node keys (for optimized hierarchies) hash each node's own name.
struct BodyAvatar
{
    static constexpr int32_t kTail = HumanBodyFixture::kNodeCount;
    static constexpr const char* kNames[] = {"",    "Hips", "LUL", "LLL", "LF",  "RUL", "RLL", "RF",  "Spine",
                                             "Head", "LUA", "LLA", "LH",  "RUA", "RLA", "RH",  "Tail"};
    HumanBodyFixture body;
    vuzezuz::Skeleton* skeleton;
    vuzezuz::SkeletonPose* rest;
    std::vector<uint32_t> keys;
    vuzezuz::AvatarConstant* constant;

    BodyAvatar();
    ~BodyAvatar();
    int32_t ParentOf(int32_t node) const;
    std::string Path(int32_t node) const;
};

