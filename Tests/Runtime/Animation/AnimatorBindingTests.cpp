// Binding an animation set to a hierarchy: transforms by path ID, fields through
// the binding cache, the defaults, pruning of trailing constants that already
// hold, destroyed targets, and the write-back.

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/TransformPath.h"
#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace vuzezuz;

namespace
{
// The empty path, which names the root, keeps path ID 0 instead of being hashed. Attribute 1 makes
// a position binding, 2 a rotation and 3 a scale, as the targets read back in the tests show.
CurveBindingKey TransformKey(const char* path, uint32_t attribute)
{
    CurveBindingKey key;
    key.pathID = *path == '\0' ? 0 : AnimationNameHash(path);
    key.attributeID = attribute;
    key.classID = 4;
    return key;
}

// Holds one set and one binding object at a time. Neither MakeSet nor an assignment to m_Bindings
// frees what was there, so a test that replaces one destroys the old one first.
class AnimatorBindingTest : public LegacyAnimationTest
{
protected:
    // A set of one clip: the first `streamed` values animated, the rest constant.
    const AnimationSetBinding& MakeSet(const std::vector<CurveBindingKey>& keys, uint32_t streamed,
                                       const std::vector<float>& constants = {})
    {
        m_Keys = keys;
        m_Constants = constants;
        AnimationSetClipSource source;
        source.keys = m_Keys.data();
        source.keyCount = uint32_t(m_Keys.size());
        // Counted in single floats, not in keys: a position or a scale takes three, a rotation
        // four and a field one. A position and a scale make the 6 of the first test; two
        // positions, a rotation and two fields make 12.
        source.constantStart = streamed;
        source.constants = m_Constants.data();
        source.constantCount = uint32_t(m_Constants.size());
        m_Set = CreateAnimationSetBinding(&source, 1, nullptr, 0, m_Allocator);
        return *m_Set;
    }
    void TearDown() override
    {
        // The bindings go before the set they were made from, and both before the base class takes
        // down the objects. Tests that build neither get here with both pointers null.
        DestroyAnimatorBindings(m_Bindings);
        DestroyAnimationSetBinding(m_Set, m_Allocator);
        LegacyAnimationTest::TearDown();
    }

    CountingAllocator m_Allocator;
    std::vector<CurveBindingKey> m_Keys;
    std::vector<float> m_Constants;
    AnimationSetBinding* m_Set = nullptr;
    AnimatorBindingSet* m_Bindings = nullptr;
};
} // namespace

TEST_F(AnimatorBindingTest, PathsAreHashedBelowTheRootAndTheFirstOfTwoNamesakesIsBound)
{
    GameObject& root = MakeObject("Root");
    GameObject& arm = MakeObject("Arm", &T(root));
    GameObject& hand = MakeObject("Hand", &T(arm));
    GameObject& twin = MakeObject("Arm", &T(root));
    // The walk is depth first and leaves out the root: Arm, Arm/Hand, then the second Arm, whose
    // path hashes like the first one's.
    const std::vector<BoundTransform> collected = CollectBoundTransforms(T(root), nullptr, 0);
    ASSERT_EQ(3u, collected.size());
    EXPECT_EQ(AnimationNameHash("Arm"), collected[0].pathID);
    EXPECT_EQ(AnimationNameHash("Arm/Hand"), collected[1].pathID);
    EXPECT_EQ(&T(hand), collected[1].transform);
    EXPECT_EQ(&T(twin), collected[2].transform);
    // The skeleton index is the position of a transform's path ID in this array. Arm/Hand stands
    // second and gets 1; Arm is missing from it and gets -1.
    const uint32_t skeleton[] = {7, AnimationNameHash("Arm/Hand")};
    EXPECT_EQ(1, CollectBoundTransforms(T(root), skeleton, 2)[1].skeletonIndex);
    EXPECT_EQ(-1, CollectBoundTransforms(T(root), skeleton, 2)[0].skeletonIndex);

    const AnimationSetBinding& set = MakeSet({TransformKey("Arm", 1), TransformKey("", 3)}, 6);
    m_Bindings = CreateAnimatorBindings(set, T(root), false);
    ASSERT_EQ(2u, m_Bindings->transformTargets.size());
    EXPECT_EQ(&T(arm), m_Bindings->transformTargets[0].transform);
    // These are indices into the targets of one kind, not into all targets: the root's scale is
    // the only scale, hence 0, while the root has no position and gets -1.
    EXPECT_EQ(0, m_Bindings->rootScale);
    EXPECT_EQ(-1, m_Bindings->rootPosition);
    EXPECT_EQ(0xBu, m_Bindings->usageMask);
    EXPECT_TRUE(RootHasBoundChannels(*m_Bindings, true));
}

TEST_F(AnimatorBindingTest, ATrailingConstantThatAlreadyHoldsIsPrunedAndADifferingOneKeepsThoseBefore)
{
    GameObject& root = MakeObject("Root");
    MakeObject("A", &T(root));
    MakeObject("B", &T(root));
    // Constant transforms follow the varying ones by path ID: name them in that order.
    const bool aFirst = AnimationNameHash("A") < AnimationNameHash("B");
    // The path IDs are hashes, so which of A and B comes last is not known by their names. Looking
    // them up in hash order makes "last" the trailing constant in either case.
    Transform& middle = *FindRelativeTransformByPath(T(root), aFirst ? "A" : "B");
    Transform& last = *FindRelativeTransformByPath(T(root), aFirst ? "B" : "A");
    middle.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    last.SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
    // The constants' last components: off by more, or by less, than the tolerance.
    const struct
    {
        // Both z values are compared with the scene's 3 and 6. An offset of 0.00002 counts as
        // different and 0.000005 as equal, so pruning from the end stops after none, one or both
        // constants: 3, 2 or 1 targets are kept.
        float middleZ;
        float lastZ;
        size_t kept;
        bool prunedToVarying;
    } cases[] = {
        {3.0f, 6.0f + 0.00002f, 3u, false},
        {3.0f + 0.00002f, 6.0f + 0.000005f, 2u, false},
        {3.0f + 0.000005f, 6.0f, 1u, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kept);
        // Each pass builds its own set, so the previous pass's objects are destroyed here,
        // bindings first. In the first pass both pointers are still null.
        DestroyAnimatorBindings(m_Bindings);
        DestroyAnimationSetBinding(m_Set, m_Allocator);
        // Only the root's position is streamed (3 floats). The six constants belong to the other
        // two positions and must be listed in the same path-ID order as their keys.
        const AnimationSetBinding& set =
            MakeSet({TransformKey("", 1), TransformKey(aFirst ? "A" : "B", 1), TransformKey(aFirst ? "B" : "A", 1)}, 3,
                    {1.0f, 2.0f, c.middleZ, 4.0f, 5.0f, c.lastZ});
        ASSERT_EQ(1u, set.varyingTransformCount);
        m_Bindings = CreateAnimatorBindings(set, T(root), true);
        EXPECT_EQ(c.kept, m_Bindings->transformTargets.size());
        EXPECT_EQ(c.prunedToVarying, m_Bindings->prunedToVarying);
        EXPECT_EQ(c.kept, m_Bindings->defaults.positions.size());
    }
    // Without pruning every binding is kept.
    DestroyAnimatorBindings(m_Bindings);
    // This uses the set of the last case, whose two constants both hold. With pruning it kept one
    // target; without it all three stay.
    m_Bindings = CreateAnimatorBindings(*m_Set, T(root), false);
    EXPECT_EQ(3u, m_Bindings->transformTargets.size());
}

TEST_F(AnimatorBindingTest, FieldsBindWithTheirDefaultsAndADestroyedTargetIsSkippedByTheWriteBack)
{
    GameObject& root = MakeObject("Root");
    GameObject& arm = MakeObject("Arm", &T(root));
    GameObject& leg = MakeObject("Leg", &T(root));
    AnimatedFieldsComponent& fields = AddFields(arm);
    fields.speed = 2.5f;
    T(leg).SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    AnimationBindingCache& cache = *GetAnimationBindingCache();
    const CurveBindingKey speed = cache.CreateBindingKey("Arm", AnimatedFieldsComponent::kClassID, 0, "m_Speed", false);
    // No object has this path. The key is still made, and its binding keeps a slot in floatTargets
    // with the kind kBindNone, so the value indices of the other fields do not shift.
    const CurveBindingKey missing =
        cache.CreateBindingKey("Nowhere", AnimatedFieldsComponent::kClassID, 0, "m_Speed", false);
    const AnimationSetBinding& set =
        MakeSet({TransformKey("Arm", 1), TransformKey("Leg", 1), TransformKey("", 2), speed, missing}, 12);
    m_Bindings = CreateAnimatorBindings(set, T(root), false);
    ASSERT_EQ(3u, m_Bindings->transformTargets.size());
    ASSERT_EQ(2u, m_Bindings->floatTargets.size());
    // The order of the two fields follows from their keys, so the bound one is found by its kind
    // and the other is whichever index is left.
    const size_t speedIndex = m_Bindings->floatTargets[0].kind != kBindNone ? 0 : 1;
    EXPECT_EQ(kBindNone, m_Bindings->floatTargets[1 - speedIndex].kind);
    EXPECT_EQ(2.5f, m_Bindings->defaults.floats[speedIndex]);
    // The two positions come first, in path-ID order.
    const size_t legIndex = m_Bindings->transformTargets[0].transform == &T(leg) ? 0 : 1;
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), m_Bindings->defaults.positions[legIndex]);

    // Destroying the arm also takes its fields component, so both the transform target and the
    // field target must let go of it. The entries themselves stay in place.
    DestroyNow(arm);
    EXPECT_EQ(nullptr, m_Bindings->transformTargets[1 - legIndex].transform);
    for (const CurveTarget& target : m_Bindings->floatTargets)
        EXPECT_EQ(kBindNone, target.kind);
    // The arm's slot keeps the 9s: writing them would mean going through the destroyed target. The
    // leg gets a value of its own that can be told from its default.
    Vector3f positions[2] = {Vector3f(9.0f, 9.0f, 9.0f), Vector3f(9.0f, 9.0f, 9.0f)};
    positions[legIndex] = Vector3f(0.0f, 3.0f, 0.0f);
    const Quaternionf rotations[] = {Quaternionf{0.0f, 0.0f, 0.70710677f, 0.70710677f}};
    const AnimatorValueArrays values{positions, rotations, nullptr};
    // The root is passed as the transform to leave out, so its rotation is still the identity
    // afterwards. WriteRootTransform then writes it: z 0.7071 is a quarter turn about z.
    WriteTransformTargets(*m_Bindings, values, &T(root));
    EXPECT_EQ(Vector3f(0.0f, 3.0f, 0.0f), T(leg).GetLocalPosition());
    EXPECT_EQ(0.0f, T(root).GetLocalRotation().z);
    WriteRootTransform(*m_Bindings, values, T(root), false);
    EXPECT_NEAR(0.70710677f, T(root).GetLocalRotation().z, 1e-6f);
    // Only the root's rotation is bound here. It counts when the flag is false and not when it is
    // true; the first test's root scale counts with true as well.
    EXPECT_TRUE(RootHasBoundChannels(*m_Bindings, false));
    EXPECT_FALSE(RootHasBoundChannels(*m_Bindings, true));
}

TEST_F(AnimatorBindingTest, HumanBonesAreLeftToTheHumanPoseAndTheAvatarPartIndexesTheOthers)
{
    BodyAvatar avatar;
    GameObject& root = MakeObject("Root");
    GameObject& hips = MakeObject("Hips", &T(root));
    MakeObject("Tail", &T(hips));
    const AnimationSetBinding& set = MakeSet({TransformKey("Hips/Tail", 1), TransformKey("Hips", 2), TransformKey("", 3)}, 10);
    // Path ID 0 stands for the root. A mask without elements includes it, as does a weight of 1; a
    // weight of 0, or a mask that lists only the tail, does not. That gives 1, 1, 0, 0 below.
    const SkeletonMaskElement rootOn{0, 1.0f}, rootOff{0, 0.0f}, tailOnly{AnimationNameHash("Hips/Tail"), 1.0f};
    const SkeletonMaskView masks[] = {{nullptr, 0}, {&rootOn, 1}, {&rootOff, 1}, {&tailOnly, 1}};
    m_Bindings = CreateAnimatorBindings(set, T(root), false, {avatar.constant, masks, 4});
    const AnimatorAvatarBindings& part = m_Bindings->avatar;
    for (const AnimatorTransformTarget& target : m_Bindings->transformTargets)
    {
        SCOPED_TRACE(target.kind);
        // The hips' rotation is the only rotation in the set. Its target keeps its slot but has no
        // transform, so a write skips it and the human pose can set that bone.
        if (target.kind == kAnimatorRotation)
            EXPECT_EQ(nullptr, target.transform) << "the hips are a human bone";
        else
            EXPECT_NE(nullptr, target.transform);
    }
    EXPECT_EQ(0, part.positionTargets[BodyAvatar::kTail]);
    EXPECT_EQ(-1, part.rotationTargets[HumanBodyFixture::kHips]);
    EXPECT_EQ(0, part.scaleTargets[HumanBodyFixture::kBody]) << "the root is no bone";
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 0, 0}), part.maskHasRoot);

    // Without an avatar the hips bind like any transform.
    DestroyAnimatorBindings(m_Bindings);
    m_Bindings = CreateAnimatorBindings(set, T(root), false);
    for (const AnimatorTransformTarget& target : m_Bindings->transformTargets)
        EXPECT_NE(nullptr, target.transform);
}

TEST_F(AnimatorBindingTest, TheSkeletonBindsTheBonesTransformsReadsTheirPoseAndForgetsADestroyedOne)
{
    BodyAvatar avatar;
    GameObject& root = MakeObject("Root");
    GameObject& hips = MakeObject("Hips", &T(root));
    GameObject& spine = MakeObject("Spine", &T(hips));
    GameObject& head = MakeObject("Head", &T(spine));
    MakeObject("Tail", &T(hips));
    T(hips).SetLocalPosition(Vector3f(0.0f, 2.0f, 0.0f));
    // A node found in the hierarchy takes its default from the transform, as the hips do with y =
    // 2; one that is not found takes the avatar's rest pose, as the left foot does.
    SkeletonTransformBinding* binding = BindSkeletonTransforms(T(root), avatar.constant);
    ASSERT_EQ(uint32_t(BodyAvatar::kTail + 1), binding->nodeCount);
    EXPECT_EQ(3u, binding->mask);
    EXPECT_EQ(&T(hips), binding->transforms[HumanBodyFixture::kHips]);
    EXPECT_EQ(&T(head), binding->transforms[HumanBodyFixture::kHead]);
    EXPECT_EQ(nullptr, binding->transforms[BodyAvatar::kTail]) << "no bone needs the tail";
    EXPECT_EQ(nullptr, binding->transforms[HumanBodyFixture::kLeftFoot]) << "not in the hierarchy";
    ExpectNear4(float4{0, 2, 0, 0}, binding->defaultPose[HumanBodyFixture::kHips].t, 0.0f);
    ExpectNear4(avatar.rest->values[HumanBodyFixture::kLeftFoot].t, binding->defaultPose[HumanBodyFixture::kLeftFoot].t,
                0.0f);

    // From the spine on: the hips keep their place.
    SkeletonPose* pose = CreateSkeletonPose(*avatar.skeleton, avatar.body.allocator);
    // Node n gets x = n, so a written position shows which node it came from.
    for (uint32_t n = 0; n < pose->count; ++n)
        pose->values[n].t = float4{float(n), 0, 0, 0};
    DestroyNow(head);
    EXPECT_EQ(nullptr, binding->transforms[HumanBodyFixture::kHead]);
    // Writing starts at the spine. The hips lie before it and keep their place, and the head's
    // entry, emptied by the destruction, is passed over.
    WriteSkeletonPose(*binding, *pose, HumanBodyFixture::kSpine);
    EXPECT_EQ(Vector3f(float(HumanBodyFixture::kSpine), 0.0f, 0.0f), T(spine).GetLocalPosition());
    EXPECT_EQ(Vector3f(0.0f, 2.0f, 0.0f), T(hips).GetLocalPosition());
    DestroySkeletonPose(pose, avatar.body.allocator);
    DestroySkeletonTransformBinding(binding);
}

TEST_F(AnimatorBindingTest, TheAvatarRootIsTheTransformHoldingMostOfTheSkeletonElseTheAnimatorsOwn)
{
    BodyAvatar avatar;
    GameObject& rig = MakeObject("Rig");
    GameObject& stand = MakeObject("Stand", &T(rig));
    // A partial body under "Decoy", the whole one under "Model".
    GameObject& decoy = MakeObject("Decoy", &T(stand));
    MakeObject("Spine", &T(MakeObject("Hips", &T(decoy))));
    GameObject& model = MakeObject("Model", &T(stand));
    std::vector<GameObject*> nodes{&model};
    // Each node is created under nodes[ParentOf(n)], so a parent must have a lower index than its
    // children. The vector's positions then equal the skeleton's node indices.
    for (int32_t n = 1; n <= BodyAvatar::kTail; ++n)
        nodes.push_back(&MakeObject(BodyAvatar::kNames[n], &T(*nodes[size_t(avatar.ParentOf(n))])));
    // Decoy holds two matching paths, Hips and Hips/Spine, while Model holds the whole body and
    // wins. Started from Decoy itself, the search sees only what is below it.
    EXPECT_EQ(&T(model), &FindAvatarRootTransform(T(rig), avatar.constant, true));
    EXPECT_EQ(&T(decoy), &FindAvatarRootTransform(T(decoy), avatar.constant, true));
    // Optimized: the direct children named by node keys.
    EXPECT_EQ(&T(*nodes[HumanBodyFixture::kHips]), &FindAvatarRootTransform(T(rig), avatar.constant, false))
        << "the hips hold the most nodes by name";

    GameObject& elsewhere = MakeObject("Elsewhere");
    MakeObject("Tail", &T(MakeObject("Nothing", &T(elsewhere))));
    EXPECT_EQ(&T(elsewhere), &FindAvatarRootTransform(T(elsewhere), avatar.constant, true)) << "no node matches";
    EXPECT_EQ(&T(rig), &FindAvatarRootTransform(T(rig), nullptr, true)) << "no skeleton";
}

TEST_F(AnimatorBindingTest, OnAnOptimizedHierarchyBindingsNameNodesAndFieldsBindOnTheExposedTransforms)
{
    BodyAvatar avatar;
    GameObject& root = MakeObject("Root");
    GameObject& tail = MakeObject("Tail", &T(root));
    GameObject& head = MakeObject("Head", &T(root));
    MakeObject("Junk", &T(root));
    // Exposed transforms are direct children matched by a node's own name, so Tail finds the node
    // whose path is Hips/Tail. Junk matches none.
    ExposedTransformList* exposed = BindExposedTransforms(T(root), avatar.constant);
    ASSERT_EQ(2u, exposed->entries.size()) << "a child no node names is dropped";
    EXPECT_EQ(&T(tail), exposed->entries[0].transform);
    EXPECT_EQ(BodyAvatar::kTail, exposed->entries[0].usedIndex);
    EXPECT_EQ(int32_t(HumanBodyFixture::kHead), exposed->entries[1].usedIndex);

    AnimationBindingCache& cache = *GetAnimationBindingCache();
    // The key names the node's path in the skeleton, although the object hangs directly below the
    // root. The binding has to go through the exposed list to find it.
    const CurveBindingKey active = cache.CreateBindingKey("Hips/Tail", 1, 0, "m_IsActive", false);
    // The tail's position is constant at its rest value: pruned. Its scale, and the
    // head's (a human bone), vary.
    const float4 tailRest = avatar.rest->values[BodyAvatar::kTail].t;
    // Two scales and one field make the 7 streamed floats. The tail's position is the only
    // constant, so pruning it leaves just the varying bindings.
    const AnimationSetBinding& set = MakeSet({TransformKey("Hips/Tail", 3), TransformKey("Hips/Spine/Head", 3), active,
                                              TransformKey("Hips/Tail", 1)},
                                             7, {tailRest.x, tailRest.y, tailRest.z});
    m_Bindings = CreateOptimizedAnimatorBindings(set, T(root), true, {avatar.constant}, *exposed);
    EXPECT_TRUE(m_Bindings->prunedToVarying);
    ASSERT_EQ(2u, m_Bindings->transformTargets.size());
    for (const AnimatorTransformTarget& target : m_Bindings->transformTargets)
        EXPECT_EQ(nullptr, target.transform) << "no transform targets on an optimized hierarchy";
    // Scale targets in path-ID order, the unbound head's counted too.
    const bool tailFirst = AnimationNameHash("Hips/Tail") < AnimationNameHash("Hips/Spine/Head");
    // The index counts both scale targets. If the head's hash is the lower one, the tail gets 1,
    // even though the head, a human bone, has no scale index of its own.
    EXPECT_EQ(tailFirst ? 0 : 1, m_Bindings->avatar.scaleTargets[BodyAvatar::kTail]);
    EXPECT_EQ(-1, m_Bindings->avatar.scaleTargets[HumanBodyFixture::kHead]);
    // One flag for each exposed entry, in the list's order: the tail's scale is driven, the head's
    // is not.
    EXPECT_EQ((std::vector<uint8_t>{1, 0}), m_Bindings->exposedScale);
    ASSERT_EQ(1u, m_Bindings->floatTargets.size());
    EXPECT_EQ(&tail, m_Bindings->floatTargets[0].targetObject);
    EXPECT_EQ(1.0f, m_Bindings->defaults.floats[0]);

    DestroyNow(head);
    EXPECT_EQ(nullptr, exposed->entries[1].transform);
    DestroyExposedTransformList(exposed);
}
