// The Animator: its stored form, update modes and phases, culling by renderers,
// binding and rebinding, the per-frame update and write of a controller's clips
// onto the hierarchy, and its scripting interface.

#include "Managed/Engine/Animation/Animator.h"
#include "Managed/Engine/Animation/StateMachineBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorScripting.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerParameters.h"
#include "Runtime/Animation/Controller/DescribedAnimatorController.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingBindingChecks.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Director/Playable.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tools/Animation/ControllerRun.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

namespace
{
// All frame counts below follow from this step: 15 frames are half a second, 30 are one second.
constexpr float kStep = 1.0f / 30.0f;

// "Bob": 2 s, up 0.3 at 0.5 s, down 0.3 at 1.5 s; "Spin": 1 s, one turn about z.
std::vector<ClipText> SampleClips()
{
    // Both slopes are set alike, so the curve has no kink at a key. Slope 0 makes Bob flat at each
    // key, with its extremes exactly at 0.5 s and 1.5 s.
    const auto key = [](float time, float value, float slope = 0.0f) {
        Keyframe k(time, value);
        k.inSlope = k.outSlope = slope;
        return k;
    };
    ClipText bob;
    bob.name = "Bob";
    bob.settings.cyclic = true;
    bob.settings.stopTime = 2.0f;
    AnimationCurve y;
    for (const Keyframe& k : {key(0, 0), key(0.5f, 0.3f), key(1, 0), key(1.5f, -0.3f), key(2, 0)})
        y.AddKey(k);
    bob.curveNames.push_back("Quad/localPosition.y");
    bob.curves.push_back(y);
    ClipText spin;
    spin.name = "Spin";
    spin.settings.cyclic = true;
    spin.settings.stopTime = 1.0f;
    AnimationCurve z;
    // A slope of 360 at both ends makes the curve a straight line: 90 degrees at 0.25 s and 180 at
    // 0.5 s.
    z.AddKey(key(0, 0, 360));
    z.AddKey(key(1, 360, 360));
    spin.curveNames.push_back("Quad/localEulerAngles.z");
    spin.curves.push_back(z);
    return {bob, spin};
}

constexpr const char* kSampleController = "parameter trigger Spin\n"
                                          "state Bob clip Bob default\n"
                                          "state Spin clip Spin\n"
                                          "transition Bob -> Spin duration 0.25 when Spin\n"
                                          "transition Spin -> Bob exit 2 duration 0.25\n";

// Each test gets its own clips and controller, and makes its rigs with MakeRig. Frame then plays
// the part of the player loop for them, so no time passes unless a test says so.
class AnimatorTest : public LegacyAnimationTest
{
protected:
    void SetUp() override
    {
        LegacyAnimationTest::SetUp();
        m_ClipObjects = std::make_unique<ClipObjects>(SampleClips());
        m_Controller = static_cast<DescribedAnimatorController*>(Object::CreateByClassID(
            ClassID::DescribedAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
        m_Controller->SetName("Rig Controller");
        // The controller's description names clips by name, so the clips it can choose from are
        // handed over before the description.
        m_Controller->SetAnimationClips(
            std::vector<PPtr<AnimationClip>>(m_ClipObjects->clips.begin(), m_ClipObjects->clips.end()));
        m_Controller->SetDescription(kSampleController);
    }
    void TearDown() override
    {
        // The objects go first, while the controller and clips their Animators refer to still
        // exist; then the controller, and last the clips it refers to.
        LegacyAnimationTest::TearDown();
        // Null when a test has already deleted the controller itself.
        if (m_Controller != nullptr)
            DeleteObject(m_Controller);
        m_ClipObjects.reset();
    }

    // "Rig" with an Animator over "Rig/Quad".
    Animator& MakeRig(int32_t culling = Animator::kCullAlwaysAnimate, bool withController = true)
    {
        GameObject& rig = MakeObject("Rig");
        // Replaced with each new rig, so QuadY and QuadAngle read the rig made last. A test with
        // several rigs keeps the earlier quads on its own.
        m_Quad = &MakeObject("Quad", &T(rig));
        auto* animator =
            static_cast<Animator*>(Object::CreateByClassID(ClassID::Animator, 0, kMemBaseObject, kCreateObjectDefault));
        animator->ResetToDefaults();
        animator->SetCullingMode(culling);
        if (withController)
            animator->SetController(m_Controller);
        // The Animator is added last, when its culling mode and controller are set, so that
        // activating it on the object already finds a graph to build. Tests rely on it being
        // initialized when MakeRig returns.
        rig.AddComponentInternal(animator);
        return *animator;
    }

    void Frame(Animator& animator, float dt = kStep)
    {
        ASSERT_NE(nullptr, animator.GetRunner());
        // The runner has to take the time step before the phases run. The update phase computes
        // the values from it and the write phase puts them onto the transforms.
        animator.GetRunner()->Advance(dt);
        // A phase belongs to the director and runs the runners of all playing Animators in it, not
        // just this one. That is why tests with several rigs stop one rig before they step the
        // next.
        GetDirectorManager().RunPhase(Animator::UpdatePhaseOf(animator.GetUpdateMode()));
        GetDirectorManager().RunPhase(Animator::WritePhaseOf(animator.GetUpdateMode()));
    }
    void Frames(Animator& animator, int count)
    {
        for (int i = 0; i < count; ++i)
            Frame(animator);
    }
    // The controller plays these clips instead of the sample's.
    void UseClips(const std::vector<ClipText>& clips, const std::string& description)
    {
        // The former clips are released here, so a reference to one of them must be fetched again
        // after this call. The controller gets the new clips before the description that names
        // them.
        m_ClipObjects = std::make_unique<ClipObjects>(clips);
        m_Controller->SetAnimationClips(
            std::vector<PPtr<AnimationClip>>(m_ClipObjects->clips.begin(), m_ClipObjects->clips.end()));
        m_Controller->SetDescription(description);
    }
    float QuadY() const { return m_Quad->GetTransform()->GetLocalPosition().y; }
    float QuadAngle() const
    {
        const Quaternionf q = m_Quad->GetTransform()->GetLocalRotation();
        // Twice the half angle, turned into degrees, which holds for a rotation about z alone: z =
        // w = 0.7071 gives 90. A quaternion and its negative differ by 360 here, which is why some
        // callers look at the absolute value.
        return 2.0f * std::atan2(q.z, q.w) * 57.29578f;
    }

    std::unique_ptr<ClipObjects> m_ClipObjects;
    DescribedAnimatorController* m_Controller = nullptr;
    GameObject* m_Quad = nullptr;
};

// Converting read of bytes described by the stored object's own walk.
template <class Stored, class Walked> void ConvertBytes(Stored& stored, Walked& target)
{
    // The stored object writes its bytes and then describes its own layout as a type tree. The
    // target is read through that tree, field by field, so Stored and Walked may be different
    // types with different versions.
    std::vector<uint8_t> bytes = WriteBytes(stored);
    TypeTree tree;
    TypeTreeTransfer describe(tree, 0, &stored, int32_t(sizeof(stored)));
    describe.BeginField("Base", "Animator", &stored, 0);
    stored.Transfer(describe);
    describe.EndField();
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).Init(source, 0, bytes.size());
    // The root field has to be opened before the target's own fields can be found by name. The
    // assertion stops the read if the tree does not match at the top.
    ASSERT_NE(ConvertingReadTransfer::kFieldAbsent, transfer.BeginField("Base", "Animator", nullptr, true));
    target.Transfer(transfer);
    transfer.EndField();
}

// The fields of an Animator as version 2 stored them.
struct StoredAnimatorVersion2
{
    uint8_t enabled = 1;
    bool animatePhysics = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version written into the tree is what tells the Animator's Transfer that it reads
        // the older layout, where a single flag stood in place of the update mode.
        transfer.SetVersion(2);
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        // Pads the two single bytes to the next boundary, so that the bytes and the tree describe
        // the same size.
        transfer.Align();
    }
};
} // namespace

// ---- Stored form and modes ----

TEST_F(AnimatorTest, TheStoredFieldsRoundTripInEveryTransferKindAndVersionTwoPhysicsMeansUpdateModeOne)
{
    Animator& stored = MakeRig(Animator::kCullUpdateTransforms);
    const auto newAvatar = [] {
        return static_cast<Avatar*>(Object::CreateByClassID(ClassID::Avatar, 0, kMemBaseObject, kCreateObjectDefault));
    };
    Avatar* avatar = newAvatar();
    Avatar* otherAvatar = newAvatar();
    // Each option gets a value of its own, so that a field that was skipped or swapped with its
    // neighbour shows in one of the reads below.
    stored.SetAvatar(avatar);
    stored.SetUpdateMode(Animator::kUpdateUnscaledTime);
    stored.SetApplyRootMotion(true);
    stored.SetLinearVelocityBlending(true);
    stored.SetHasTransformHierarchy(false);
    stored.SetAllowConstantClipSamplingOptimization(false);
    const auto expectSame = [&](Animator& read, const char* kind) {
        EXPECT_EQ(avatar, read.GetAvatar()) << kind;
        EXPECT_EQ(m_Controller, read.GetController()) << kind;
        EXPECT_EQ(Animator::kCullUpdateTransforms, read.GetCullingMode()) << kind;
        EXPECT_EQ(Animator::kUpdateUnscaledTime, read.GetUpdateMode()) << kind;
        EXPECT_TRUE(read.GetApplyRootMotion()) << kind;
        EXPECT_TRUE(read.GetLinearVelocityBlending()) << kind;
        EXPECT_FALSE(read.GetHasTransformHierarchy()) << kind;
        EXPECT_FALSE(read.GetAllowConstantClipSamplingOptimization()) << kind;
    };
    const auto newAnimator = [] {
        return static_cast<Animator*>(Object::CreateByClassID(ClassID::Animator, 0, kMemBaseObject, kCreateObjectDefault));
    };
    const std::vector<uint8_t> bytes = WriteBytes(stored);
    // 56 bytes in all: three references of 12 bytes (object, avatar, controller), the enabled byte
    // with 3 of padding, the two modes with 4 each, and two pairs of flags padded to 4 each.
    EXPECT_EQ(12u + 1u + 3u + 12u + 12u + 4u + 4u + 4u + 4u, bytes.size()) << "two bytes and two more, each pair aligned";
    Animator& binary = *newAnimator();
    ASSERT_TRUE(ReadBytes(bytes, binary));
    expectSame(binary, "binary");
    Animator& converted = *newAnimator();
    ConvertBytes(stored, converted);
    expectSame(converted, "converting");

    // The layout: version 3, the fields in order, an alignment after each pair of bytes.
    TypeTree tree;
    GenerateTypeTree(stored, tree, 0);
    EXPECT_EQ(3, tree.Root().GetNode().m_Version);
    std::string names;
    std::string assetTypes;
    // The names are joined in the order of the tree, so one comparison checks that the fields are
    // complete and in sequence. A field added to or moved in the stored form changes this string.
    for (TypeTreeIterator field = tree.Root().FirstChild(); field; field = field.NextSibling())
    {
        const std::string name = field.GetName();
        names += (names.empty() ? "" : " ") + name;
        if (name == "m_Avatar" || name == "m_Controller")
            assetTypes += (assetTypes.empty() ? "" : " ") + std::string(field.GetType());
        // Only the second flag of each pair carries the alignment; on the first it would push the
        // two apart and change the size counted above.
        const bool aligned = name == "m_LinearVelocityBlending" || name == "m_AllowConstantClipSamplingOptimization";
        if (name != "m_GameObject" && name != "m_Enabled")
        {
            EXPECT_EQ(aligned, (field.GetNode().m_MetaFlag & kFieldAlignAfterFlag) != 0) << name;
        }
    }
    EXPECT_EQ("m_GameObject m_Enabled m_Avatar m_Controller m_CullingMode m_UpdateMode m_ApplyRootMotion "
              "m_LinearVelocityBlending m_HasTransformHierarchy m_AllowConstantClipSamplingOptimization",
              names);
    EXPECT_EQ("PPtr<Avatar> PPtr<RuntimeAnimatorController>", assetTypes);
    std::vector<uint8_t> swapped = bytes;
    // Swaps the bytes by the tree, which knows the width of each field. A tree that is wrong about
    // a width would spoil the values read next.
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    Animator& swappedRead = *newAnimator();
    {
        MemoryCacheReader source(swapped.data(), swapped.size(), 64);
        SwappedBinaryReadTransfer transfer(0);
        transfer.GetCursor().Init(source, 0, swapped.size());
        swappedRead.TransferSwappedRead(transfer);
        // The cursor must stop exactly at the end: fewer bytes consumed would mean that the
        // swapped read skips a field or a padding.
        EXPECT_EQ(swapped.size(), transfer.GetCursor().End());
    }
    expectSame(swappedRead, "byte-swapped");

    // The remap visits the avatar and the controller and stores what it answers.
    struct Swap : GenerateIDFunctor
    {
        std::vector<int32_t> visited;
        int32_t from = 0, to = 0;
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            // Records each reference that the walk offers and answers a different ID only for the
            // avatar. The controller is visited too but keeps its ID.
            visited.push_back(id);
            return id == from ? to : id;
        }
    } remap;
    remap.from = avatar->GetInstanceID();
    remap.to = otherAvatar->GetInstanceID();
    PPtrRemapTransfer walk(0, true);
    walk.SetGenerateIDFunctor(&remap);
    stored.TransferRemapPPtrs(walk);
    EXPECT_NE(std::find(remap.visited.begin(), remap.visited.end(), m_Controller->GetInstanceID()), remap.visited.end());
    // The answer was stored in the Animator, not just asked for: its avatar is now the other one.
    EXPECT_EQ(otherAvatar, stored.GetAvatar());

    StoredAnimatorVersion2 old;
    Animator& upgraded = *newAnimator();
    ConvertBytes(old, upgraded);
    EXPECT_EQ(Animator::kUpdateAnimatePhysics, upgraded.GetUpdateMode());
    old.animatePhysics = false;
    // Starts from a mode the old data cannot name, so the normal mode found afterwards was set by
    // reading the false flag and is not a leftover.
    upgraded.SetUpdateMode(Animator::kUpdateUnscaledTime);
    ConvertBytes(old, upgraded);
    EXPECT_EQ(Animator::kUpdateNormal, upgraded.GetUpdateMode());
    // The Animator lives until TearDown, while the avatars are deleted here, so it drops its
    // reference first.
    stored.SetAvatar(nullptr);
    for (Animator* animator : {&binary, &converted, &swappedRead, &upgraded})
        DeleteObject(animator);
    for (Avatar* asset : {avatar, otherAvatar})
        DeleteObject(asset);
}

TEST(AnimatorModeTest, UpdateModesPickTheirPhasesAndGraphRunnerModes)
{
    struct Case
    {
        int32_t mode, update, write, runner;
    };
    // Modes 0 and 2 share the update phase 3 and the write phase 4 and differ only in their clock.
    // Mode 1 uses phases 0 and 1 instead, and its runner mode changes with it.
    for (const Case& c : {Case{0, 3, 4, 3}, Case{1, 0, 1, 0}, Case{2, 3, 4, 3}})
    {
        EXPECT_EQ(c.update, Animator::UpdatePhaseOf(c.mode)) << c.mode;
        EXPECT_EQ(c.write, Animator::WritePhaseOf(c.mode)) << c.mode;
        EXPECT_EQ(c.runner, Animator::RunnerModeOf(c.mode)) << c.mode;
    }
}

// ---- Update and write ----

TEST_F(AnimatorTest, TheControllerBobsTheQuadAndTheTriggerCrossFadesIntoASpin)
{
    Animator& animator = MakeRig();
    ASSERT_TRUE(animator.IsInitialized());
    ASSERT_NE(nullptr, animator.GetOwnedControllerPlayable());
    Frames(animator, 15); // 0.5 s
    EXPECT_NEAR(0.3f, QuadY(), 0.01f);
    // 45 frames in total put Bob at 1.5 s, the bottom of its curve.
    Frames(animator, 30); // 1.5 s
    EXPECT_NEAR(-0.3f, QuadY(), 0.01f);
    // The answer 1 means that the parameter was found and set. The frames that follow cover the
    // 0.25 s cross-fade and leave the quad turning.
    EXPECT_EQ(1u, animator.SetTrigger(uint32_t(AnimatorStringToHash("Spin"))));
    Frames(animator, 30);
    EXPECT_GT(std::fabs(QuadAngle()), 1.0f);
}

// The write job leaves the hierarchy's changes pending; the main thread sends
// them, so a renderer below the Animator draws the pose of every frame.
TEST_F(AnimatorTest, ARendererOnAnAnimatedTransformHearsOfEachFramesPose)
{
    Animator& animator = MakeRig();
    TestRenderer& renderer = AddRenderer(*m_Quad);
    Transform& quad = *m_Quad->GetTransform();
    const TransformAccess access = quad.GetTransformAccess();
    // Clears what creating the renderer left dirty, so the first frame of the loop is judged by
    // its own changes.
    renderer.RefreshTransformInfoIfDirty();
    for (int f = 0; f < 40; ++f)
    {
        SCOPED_TRACE(f);
        // Halfway through the run the spin begins, so rotations are covered as well as positions.
        if (f == 20)
            animator.SetTrigger(uint32_t(AnimatorStringToHash("Spin")));
        Frame(animator);
        // The write job marks changes for each transform index. A bit left over here would mean
        // that the main thread did not dispatch it, and the renderer would draw an old matrix.
        EXPECT_EQ(0, access.hierarchy->pendingChanges[access.index]) << "nothing is left unsent";
        renderer.RefreshTransformInfoIfDirty();
        const Matrix4x4f posed = quad.GetLocalToWorldMatrix();
        for (int e = 0; e < 16; ++e)
            EXPECT_NEAR(posed.m_Data[e], renderer.GetTransformInfo().worldMatrix.m_Data[e], 1e-6f) << "element " << e;
    }
}

TEST_F(AnimatorTest, CullingModesDecideWhetherTheAnimatorIsUpdatedAndWritten)
{
    struct Case
    {
        int32_t culling;
        bool addRenderer;
        bool visible;
        size_t tracked;
    };
    // An Animator that always animates counts as visible and tracks no renderers. In the other
    // modes it is visible only through a renderer, and one that has not yet been seen is tracked
    // without making it visible.
    for (const Case& c : {Case{Animator::kCullAlwaysAnimate, true, true, 0}, Case{Animator::kCullUpdateTransforms, false, false, 0},
                          Case{Animator::kCullCompletely, false, false, 0}, Case{Animator::kCullUpdateTransforms, true, false, 1}})
    {
        Animator& animator = MakeRig(c.culling);
        if (c.addRenderer)
        {
            AddRenderer(*m_Quad);
            // The renderer was added after the Animator had looked for some, so it has to look
            // again.
            animator.RefreshVisibility();
        }
        EXPECT_EQ(c.visible, animator.IsVisible()) << c.culling;
        EXPECT_EQ(c.tracked, animator.GetTrackedRendererCount()) << c.culling;
    }

    // Not visible, mode 1: updated but not written.
    Animator& updated = MakeRig(Animator::kCullUpdateTransforms);
    Frames(updated, 15);
    // The values were computed, as 0.3 at half a second shows, but the transform still has its old
    // height.
    EXPECT_EQ(0.0f, QuadY());
    EXPECT_NEAR(0.3f, updated.GetValues()->m_PositionValues[0].y, 0.01f);
}

TEST_F(AnimatorTest, AnInvisibleAnimatorCulledCompletelyHasItsFirstEvaluationAndIsThenLeftAlone)
{
    // The first evaluation ends with the first frame in which time passes.
    std::vector<Animator*> rigs;
    // The phases run every rig made so far, so all runners are advanced together; the first rig is
    // still alive while the second is tested.
    const auto frame = [&](float dt) {
        for (Animator* rig : rigs)
            rig->GetRunner()->Advance(dt);
        GetDirectorManager().RunPhase(Animator::UpdatePhaseOf(Animator::kUpdateNormal));
        GetDirectorManager().RunPhase(Animator::WritePhaseOf(Animator::kUpdateNormal));
    };
    for (const float firstDelta : {kStep, 0.0f})
    {
        SCOPED_TRACE(testing::Message() << "first frame's delta " << firstDelta);
        Animator& culled = MakeRig(Animator::kCullCompletely);
        rigs.push_back(&culled);
        frame(firstDelta);
        // One of the two frames has a step and the other has none, in either order. Exactly one
        // step has passed in both cases, so the value is above 0 but still small.
        frame(firstDelta == 0.0f ? kStep : 0.0f);
        const float firstValue = culled.GetValues()->m_PositionValues[0].y;
        EXPECT_GT(firstValue, 0.0f) << "the first evaluation runs";
        for (int i = 0; i < 14; ++i)
            frame(kStep);
        // Fourteen more frames would lift the value to 0.3 if the graph still ran. An unchanged
        // value shows that the update itself is skipped, not just the write.
        EXPECT_EQ(firstValue, culled.GetValues()->m_PositionValues[0].y) << "then the Animator is culled";
        EXPECT_EQ(0.0f, QuadY());
    }
}

TEST_F(AnimatorTest, DestroyingTheLastVisibleRendererHidesTheAnimatorAndBecomingVisibleAtDeltaZeroKeepsThePlayState)
{
    Animator& animator = MakeRig(Animator::kCullCompletely);
    TestRenderer& renderer = AddRenderer(*m_Quad);
    animator.RefreshVisibility();
    renderer.BecameVisible(); // tells its listeners
    EXPECT_TRUE(animator.IsVisible());
    renderer.BecameInvisible();
    // BecameInvisible does not tell the listeners here, so the event is fired by hand; code 1
    // stands for becoming invisible. The Animator then pauses its graph, which is play state 0.
    Object::FireEventCallbacks(&renderer, 1);
    EXPECT_FALSE(animator.IsVisible());
    EXPECT_EQ(0, animator.GetBoundPlayable()->GetPlayState());

    // Becoming visible with no time passing leaves the graph paused.
    renderer.BecameVisible();
    EXPECT_TRUE(animator.IsVisible());
    EXPECT_EQ(0, animator.GetBoundPlayable()->GetPlayState());

    // Only the event is fired and the renderer itself survives. The Animator has to drop it from
    // its list on this message alone, and with the last renderer gone it is hidden.
    Object::FireEventCallbacks(&renderer, kObjectEventWillBeDestroyed);
    EXPECT_FALSE(animator.IsVisible());
    EXPECT_EQ(0u, animator.GetTrackedRendererCount());
}

TEST_F(AnimatorTest, ARendererAddedToTheAnimatorsOwnObjectIsTrackedFromItsAddedMessageOn)
{
    for (const int32_t culling : {Animator::kCullUpdateTransforms, Animator::kCullCompletely})
    {
        SCOPED_TRACE(culling);
        Animator& animator = MakeRig(culling);
        ASSERT_EQ(0u, animator.GetTrackedRendererCount());
        GameObject& rig = animator.GetGameObject();
        TestRenderer& renderer = AddRenderer(rig);
        // Adding the component in a test does not send the message, so it is sent here as the game
        // object would, with the renderer as its content.
        MessageData added = MessageData::ObjectOfClass(&renderer, ClassID::Component);
        rig.SendMessage(kOnDidAddComponent, added);
        EXPECT_EQ(1u, animator.GetTrackedRendererCount());
        // Tracking alone could be just an entry in a list. The visibility that follows shows that
        // the Animator also listens to the renderer's events.
        renderer.BecameVisible();
        EXPECT_TRUE(animator.IsVisible()) << "its events now reach the Animator";
    }
}

TEST_F(AnimatorTest, UnloadingTheScriptsDropsEveryAnimatorsBindingsAndItsNextUpdateBuildsThemAgain)
{
    Animator& first = MakeRig();
    GameObject* firstQuad = m_Quad;
    Animator& second = MakeRig();
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            // The second runner only gets its time here; Frame then advances the first and runs
            // both phases once for the two of them.
            second.GetRunner()->Advance(kStep);
            Frame(first);
        }
    };
    frames(15);
    ASSERT_NEAR(0.3f, T(*firstQuad).GetLocalPosition().y, 0.01f);
    ASSERT_TRUE(first.HasBindings() && second.HasBindings());

    // Property bindings through script classes die with the assemblies.
    RunScriptingClassCacheClearCallbacks();
    EXPECT_FALSE(first.HasBindings());
    EXPECT_FALSE(second.HasBindings());
    RunScriptingClassCacheRebuildCallbacks();

    frames(15);
    EXPECT_TRUE(first.HasBindings());
    EXPECT_TRUE(second.HasBindings());
    // The state starts over with the new bindings: 15 frames after the rebuild the height is 0.3
    // again. Had the play time been kept, it would stand at 1 s, where Bob's height is 0.
    EXPECT_NEAR(0.3f, T(*firstQuad).GetLocalPosition().y, 0.01f) << "the rebuilt graph animates the quad again";
    EXPECT_NEAR(0.3f, QuadY(), 0.01f);
}

TEST_F(AnimatorTest, AnInactiveAnimatorBindsAtItsFirstUpdateAfterActivationAndRebindingWritesTheDefaultPoseFirst)
{
    GameObject& rig = MakeInactiveObject("Rig");
    m_Quad = &MakeObject("Quad", &T(rig));
    T(*m_Quad).SetLocalPosition(Vector3f{0.0f, 5.0f, 0.0f});
    auto* animator =
        static_cast<Animator*>(Object::CreateByClassID(ClassID::Animator, 0, kMemBaseObject, kCreateObjectDefault));
    animator->ResetToDefaults();
    animator->SetController(m_Controller);
    // On an inactive object the Animator is added without building anything, so it is not
    // initialized yet.
    rig.AddComponentInternal(animator);
    EXPECT_FALSE(animator->IsInitialized());
    rig.SetActive(true);
    // Activation has not been followed by a frame, so the graph is prepared by hand. Frames needs
    // this: it asserts that there is a runner.
    ASSERT_TRUE(animator->PrepareForUpdate());
    EXPECT_TRUE(animator->IsInitialized());
    Frames(*animator, 15);
    EXPECT_NEAR(0.3f, QuadY(), 0.01f);

    // A rebind writes the values from before the animation back first, so that
    // they, not the animated ones, become the new defaults.
    animator->WriteDefaultPose();
    EXPECT_EQ(5.0f, QuadY());
    animator->InitializeGraph();
    EXPECT_EQ(5.0f, animator->GetBindings()->defaults->m_PositionValues[0].y);
}

TEST_F(AnimatorTest, OneClipBindingSetHoldsTheClipsValuesAndBindsOntoAnyHierarchy)
{
    // Bob drives the quad's position (y alone), Spin its rotation (Euler z alone);
    // a second Bob adds nothing; a missing clip keeps its record without curves.
    AnimationClip* bob = m_ClipObjects->clips[0];
    AnimationClip* spin = m_ClipObjects->clips[1];
    vuzezuz::memory::VuzezuzAllocator allocator(kMemAnimation);
    // The clip list has a gap and a duplicate on purpose. The records stay parallel to the list,
    // four of them, while the two values for the quad are shared by all clips that drive them.
    ClipBindingSet* set = CreateClipBindingSet({bob, nullptr, spin, bob}, allocator);
    EXPECT_TRUE(set->curves.empty());
    ASSERT_EQ(1u, set->transforms.size());
    EXPECT_EQ("Quad", set->transforms[0].path);
    // Each entry is an index into the values of its kind, so position and rotation can both be 0.
    // A channel that no clip drives, here the scale, is -1.
    EXPECT_EQ(0, set->transforms[0].values.position);
    EXPECT_EQ(0, set->transforms[0].values.quaternion);
    EXPECT_EQ(-1, set->transforms[0].values.scale);
    const vuzezuz::AnimationSetBindings& animationSet = *set->animationSet;
    ASSERT_EQ(4u, animationSet.clipCount);
    ASSERT_EQ(2u, animationSet.valueTable->entries.count);
    EXPECT_EQ(uint32_t(vuzezuz::kParameterPosition), animationSet.valueTable->entries[0].type);
    EXPECT_EQ(uint32_t(vuzezuz::kParameterQuaternion), animationSet.valueTable->entries[1].type);
    EXPECT_EQ(nullptr, animationSet.clips[1].curves);
    // The driven value's curves start at x: y is the second of three.
    const struct
    {
        uint32_t clip;
        AnimationClip* source;
        bool position; // else Euler angles
        int32_t component;
    } driven[] = {{0, bob, true, 1}, {2, spin, false, 2}, {3, bob, true, 1}};
    for (const auto& c : driven)
    {
        SCOPED_TRACE(c.clip);
        const vuzezuz::ClipCurveBindings* curves = animationSet.clips[c.clip].curves;
        ASSERT_NE(nullptr, curves);
        // The three component curves of a value lie next to each other, so the index of x is the
        // index of the driven curve minus its component: one less for Bob's y, two less for Spin's
        // z.
        const int32_t first = c.source->GetClipCurveIndices()[0] - c.component;
        EXPECT_EQ(c.position ? first : -1, curves->positionCurves[0]);
        EXPECT_EQ(c.position ? -1 : first, curves->eulerCurves[0]);
        EXPECT_EQ(-1, curves->quaternionCurves[0]);
        // One bit for each driven component: y gives 2 and z gives 4. The kind of value that the
        // clip does not drive has the mask 0.
        EXPECT_EQ(c.position ? 1u << c.component : 0u, curves->positionComponents[0]);
        EXPECT_EQ(c.position ? 0u : 1u << c.component, curves->eulerComponents[0]);
        if (!c.position)
            EXPECT_EQ(uint8_t(kRotationOrderZXY), curves->rotationOrders[0]);
    }
    EXPECT_FALSE(set->hasRootMotion);

    // Two hierarchies bind the one set, each with its own defaults.
    float heights[] = {2.0f, 7.0f};
    std::vector<AnimatorGenericBindings*> bound;
    for (float height : heights)
    {
        GameObject& rig = MakeObject("Rig");
        GameObject& quad = MakeObject("Quad", &T(rig));
        T(quad).SetLocalPosition(Vector3f{1.0f, height, 3.0f});
        // The set is built once and only read here. What differs between two hierarchies, the
        // transforms and the defaults, lives in the bindings.
        bound.push_back(CreateAnimatorGenericBindings(*set, T(rig), allocator));
    }
    for (size_t i = 0; i < bound.size(); ++i)
    {
        EXPECT_EQ(set, bound[i]->clipSet);
        const vuzezuz::float4& position = bound[i]->defaults->m_PositionValues[0];
        EXPECT_EQ(Vector3f(1.0f, heights[i], 3.0f), Vector3f(position.x, position.y, position.z));
        // The bindings point at the set, so all of them are destroyed before it.
        DestroyAnimatorGenericBindings(bound[i], allocator);
    }
    DestroyClipBindingSet(set, allocator);
}

TEST_F(AnimatorTest, AClipWithMoreCurvesThanItsBindingsReachDrivesNothingAndSaysSo)
{
    // x alone on 10,923 transforms compiles to three curves each: one past the
    // 32,768 a 16-bit curve index reaches.
    ClipText wide;
    wide.name = "Wide";
    // Each transform takes three curves though only x is keyed: 10,923 times 3 is 32,769, the
    // smallest count of whole positions that is over the limit.
    for (int i = 0; i < 10923; ++i)
    {
        wide.curveNames.push_back("n" + std::to_string(i) + "/localPosition.x");
        wide.curves.push_back(MakeCurve({{0, 1, 0, 0}}));
    }
    ClipObjects clips({wide});
    vuzezuz::memory::VuzezuzAllocator allocator(kMemAnimation);
    LogCapture log;
    ClipBindingSet* set = CreateClipBindingSet({clips.clips[0]}, allocator);
    // The clip's record stays but without curves, like that of a missing clip. It then drives
    // nothing, rather than reading wrong curves through an index that wrapped.
    EXPECT_EQ(nullptr, set->animationSet->clips[0].curves);
    EXPECT_TRUE(log.Contains("The animation clip \"Wide\" has 32769 curves, more than 32768 can be bound"));
    DestroyClipBindingSet(set, allocator);
}

TEST_F(AnimatorTest, AConstantCurveABindingLeavesUnsampledReadsZeroAfterOtherClipsSampledIt)
{
    // Both clips: "Body/a" animated, "Body/b" flat (a constant curve). The second
    // clip's record asks for its sampled curves alone, so its constant stays 0,
    // whatever an evaluation of the first clip on this thread left behind.
    const auto makeClip = [](const char* name, float constant)
    {
        ClipText clip;
        clip.name = name;
        clip.curveNames = {"Body/a", "Body/b"};
        clip.curves = {MakeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}), MakeCurve({{0, constant, 0, 0}})};
        return clip;
    };
    ClipObjects clips({makeClip("Full", 5.0f), makeClip("Sampled", 7.0f)});
    vuzezuz::memory::VuzezuzAllocator allocator(kMemAnimation);
    ClipBindingSet* set = CreateClipBindingSet(clips.clips, allocator);
    const vuzezuz::ClipCurveData& sampledData = *clips.clips[1]->GetClipConstant()->curveData;
    ASSERT_EQ(1u, sampledData.constants.values.count) << "the flat curve is a constant one";
    // A copy of the records, so that the second one can be changed without touching the set that
    // both clips share.
    std::vector<AnimationClipBinding> records(set->animationSet->clips, set->animationSet->clips + 2);
    // Counts the streamed and the sampled curves and leaves out the constants, which come after
    // them. The flat curve of the second clip is thus outside what its record asks for.
    records[1].curveCount = sampledData.keyStream.curveCount + sampledData.sampled.curveCount;
    vuzezuz::ParameterValueArray* defaults = vuzezuz::CreateParameterValueArray(set->animationSet->valueTable, allocator);
    AnimatorEvaluationContext context;
    context.valueTable = set->animationSet->valueTable;
    context.defaultValues = defaults;
    context.clips = records.data();
    context.clipCount = uint32_t(records.size());
    vuzezuz::PoseOutputSet* output = CreatePoseOutputFor(context, allocator);
    // The order of the two values depends on how the set sorted them, so the slot of Body/b is
    // found by its name.
    const uint32_t b = GetCurveBindingName(set->curves[0]).find("/b") != std::string::npos ? 0u : 1u;

    const auto evaluate = [&](AnimationClip* clip)
    {
        auto* playable = new AnimationClipPlayable();
        playable->SetClip(clip);
        playable->Bind(context);
        playable->SetTimes(0.5f, 0.5f);
        AnimationOutput out{output, false};
        // Resets the output between runs, since all three use the same one. Whatever leaks from
        // one clip to the next can then only come from the evaluation's own scratch memory.
        ClearPoseOutput(context, out);
        playable->Evaluate(context, AnimationFrameInput{}, out);
        const float value = output->values->m_FloatValues[b];
        playable->DestroyTree();
        return value;
    };
    // The order matters: the first clip leaves its constant 5 behind, and the second must still
    // read 0. A 5 there would be the leftover, a 7 would mean that the shortened record was
    // ignored. The third run shows that the full record still works.
    EXPECT_FLOAT_EQ(5.0f, evaluate(clips.clips[0]));
    EXPECT_FLOAT_EQ(0.0f, evaluate(clips.clips[1]));
    EXPECT_FLOAT_EQ(5.0f, evaluate(clips.clips[0]));

    DestroyPoseOutputSet(output, allocator);
    vuzezuz::DestroyParameterValueArray(defaults, allocator);
    DestroyClipBindingSet(set, allocator);
}

TEST_F(AnimatorTest, AClipDrivingSomeComponentsOfATransformKeepsTheBoundOnesInTheOthers)
{
    // Bob drives y alone and Spin the Euler z alone: the quad keeps its x and z
    // and its tilt about x and y, in the played clip and across the cross-fade.
    Animator& animator = MakeRig();
    Transform& quad = *m_Quad->GetTransform();
    const Vector3f tilt(20.0f, 30.0f, 0.0f);
    quad.SetLocalPosition(Vector3f(2.0f, 0.0f, -4.0f));
    quad.SetLocalRotation(QuaternionFromEulerRad(tilt * kDeg2Rad, kRotationOrderZXY));
    // MakeRig bound the quad in its original pose. Binding again after the quad was moved and
    // tilted makes this pose the source for the components no curve drives.
    animator.InitializeGraph(); // the quad's pose now is the bound one
    const auto expectKept = [&](const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_NEAR(2.0f, quad.GetLocalPosition().x, 1e-5f);
        EXPECT_NEAR(-4.0f, quad.GetLocalPosition().z, 1e-5f);
        // Taken apart in the same order in which the tilt was put together. In another order the
        // turn about z would spill into x and y, and the comparison would fail as the quad spins.
        const Vector3f degrees = QuaternionToEulerRad(quad.GetLocalRotation(), kRotationOrderZXY) * kRad2Deg;
        EXPECT_NEAR(tilt.x, degrees.x, 0.05f);
        EXPECT_NEAR(tilt.y, degrees.y, 0.05f);
        return degrees.z;
    };
    Frames(animator, 15); // Bob, 0.5 s
    EXPECT_NEAR(0.3f, QuadY(), 0.01f);
    expectKept("bobbing");
    animator.SetTrigger(uint32_t(AnimatorStringToHash("Spin")));
    // The comma operator runs four frames first and then takes the angle about z. The cross-fade
    // lasts 0.25 s, or 7.5 frames, so this is in its middle; the ten frames after it are past its
    // end.
    const float during = (Frames(animator, 4), expectKept("cross-fading"));
    Frames(animator, 10);
    const float after = expectKept("spinning");
    EXPECT_GT(std::fabs(after - during), 10.0f) << "the spin turns the quad about its own z";
}

TEST_F(AnimatorTest, TheAnimatorsOfOneControllerShareItsSetUntilOneOfItsClipsChanges)
{
    Animator& first = MakeRig();
    Animator& second = MakeRig();
    Frames(first, 2);
    Frame(second);
    ASSERT_TRUE(first.HasBindings());
    ASSERT_TRUE(second.HasBindings());
    // The controller owns the set and both Animators point at the same one, so each clip is bound
    // once however many rigs play it.
    const ClipBindingSet* shared = m_Controller->GetAnimationSet();
    EXPECT_EQ(shared, first.GetBindings()->clipSet);
    EXPECT_EQ(shared, second.GetBindings()->clipSet);

    // A clip changed but bound alike keeps the set; a new curve reaches the
    // Animators through the controller, which rebuilds.
    AnimationClip& bob = *m_ClipObjects->clips[0];
    ASSERT_TRUE(bob.GetAnimatorUsers().IsLinked(*m_Controller));
    // This setting changes how the clip is played but not which curves it binds, so the set and
    // the bindings survive.
    bob.SetLoopPoseBlend(true);
    EXPECT_TRUE(first.HasBindings());
    EXPECT_EQ(shared, m_Controller->GetAnimationSet());
    AnimationCurve x;
    x.AddKey(Keyframe(0.0f, 1.0f));
    // The new x curve changes what the clip binds. The notice goes from the clip to the controller
    // and from there to both Animators.
    bob.AddFloatCurve("Quad", 0, "localPosition.x", x);
    EXPECT_FALSE(first.HasBindings());
    EXPECT_FALSE(second.HasBindings());
    // The link is made when the set is built and removed when it is dropped. Until the next build
    // the clip has no one to notify.
    EXPECT_FALSE(bob.GetAnimatorUsers().IsLinked(*m_Controller));
    Frame(first);
    Frame(second);
    ASSERT_TRUE(first.HasBindings());
    // The first Animator to update builds the new set and the second finds it ready, so they share
    // one again.
    EXPECT_EQ(first.GetBindings()->clipSet, second.GetBindings()->clipSet);
    EXPECT_TRUE(bob.GetAnimatorUsers().IsLinked(*m_Controller));

    // The controller going away takes the bindings on its set with it.
    DeleteObject(m_Controller);
    // TearDown deletes the controller only if this pointer is set, so clearing it prevents a
    // second deletion.
    m_Controller = nullptr;
    EXPECT_FALSE(first.HasBindings());
    EXPECT_FALSE(second.HasBindings());
}

TEST_F(AnimatorTest, AnAnimatorCurveNamedLikeAParameterDrivesItAndScriptsCannotSetIt)
{
    ClipText bob = SampleClips()[0];
    AnimationCurve speed;
    // Two keys of the same value keep the curve at 0.25 for the whole clip. That differs from the
    // parameter's initial 1, so the source of the value read below is clear.
    speed.AddKey(Keyframe(0.0f, 0.25f));
    speed.AddKey(Keyframe(2.0f, 0.25f));
    UseClips({bob}, "parameter float Speed 1\nparameter float Other 1\nstate Bob clip Bob default\n");
    // The empty path is the Animator's own object. Only there does a curve of the Animator's class
    // reach a parameter, by its name.
    m_ClipObjects->clips[0]->AddFloatCurve("", ClassID::Animator, "Speed", speed);
    // A curve of the name on another object drives nothing.
    m_ClipObjects->clips[0]->AddFloatCurve("Quad", ClassID::Animator, "Other", speed);
    Animator& animator = MakeRig();
    Frames(animator, 2);
    ASSERT_TRUE(animator.HasBindings());
    const vuzezuz::AnimationSetBindings& set = *m_Controller->GetAnimationSet()->animationSet;
    ASSERT_EQ(2u, set.parameterCount);
    // The map has one entry for each parameter: the curve that drives it, or -1. Speed has one,
    // and Other, whose curve sits on the quad, has none.
    EXPECT_NE(-1, set.parameterCurveMap[0]);
    EXPECT_EQ(-1, set.parameterCurveMap[1]);

    AnimatorControllerPlayable& playable = *animator.GetControllerPlayables().at(0);
    float value = 0.0f;
    EXPECT_EQ(uint32_t(vuzezuz::kParameterDone), playable.GetFloat(uint32_t(AnimatorStringToHash("Speed")), value));
    EXPECT_FLOAT_EQ(0.25f, value);
    // A driven parameter refuses the script's value and says why, as the curve would overwrite it
    // anyway. Other is free and takes its value.
    EXPECT_EQ(uint32_t(vuzezuz::kParameterDrivenByCurve), playable.SetFloat(uint32_t(AnimatorStringToHash("Speed")), 3));
    EXPECT_EQ(uint32_t(vuzezuz::kParameterDone), playable.SetFloat(uint32_t(AnimatorStringToHash("Other")), 3));
}

// A clip playable evaluated once at a time over a set of clips, as an Animator's graph would.
struct SetClipEvaluation
{
    // Declared first, so it is destroyed last; the destructor's body still needs it to free the
    // rest.
    vuzezuz::memory::VuzezuzAllocator allocator{kMemAnimation};
    ClipBindingSet* set;
    vuzezuz::ParameterValueArray* defaults;
    AnimatorEvaluationContext context;
    vuzezuz::PoseOutputSet* output = nullptr;

    explicit SetClipEvaluation(const std::vector<AnimationClip*>& clips)
    {
        set = CreateClipBindingSet(clips, allocator);
        defaults = vuzezuz::CreateParameterValueArray(set->animationSet->valueTable, allocator);
        // The context only borrows: its table, defaults and clip records belong to the set and to
        // this struct and must outlive each evaluation that uses them.
        context.valueTable = set->animationSet->valueTable;
        context.defaultValues = defaults;
        context.clips = set->animationSet->clips;
        context.clipCount = set->animationSet->clipCount;
    }
    ~SetClipEvaluation()
    {
        DestroyPoseOutputSet(output, allocator);
        vuzezuz::DestroyParameterValueArray(defaults, allocator);
        DestroyClipBindingSet(set, allocator);
    }
    // The returned values are part of the output, which the next call destroys. A caller reads
    // what it needs before it evaluates again.
    const vuzezuz::ParameterValueArray& Evaluate(AnimationClip& clip, double time, bool additive)
    {
        // A fresh output each time, because a test may change the context between calls, and that
        // decides what the output has room for. On the first call it is null.
        DestroyPoseOutputSet(output, allocator);
        output = CreatePoseOutputFor(context, allocator);
        AnimationClipPlayable playable;
        playable.SetClip(&clip);
        playable.Bind(context);
        playable.SetTime(time);
        AnimationOutput out{output, false};
        ClearPoseOutput(context, out);
        AnimationFrameInput input;
        input.additive = additive;
        playable.Evaluate(context, input, out);
        // The playable is a local and the context lives on, so the binding is undone before the
        // playable goes away.
        playable.Unbind();
        return *output->values;
    }
};

TEST_F(AnimatorTest, AnAdditiveClipAddsNothingToTheComponentsItDoesNotDrive)
{
    // Bob drives y alone over a quad standing at (3, 5, 4): played, x and z are
    // the bound ones; added, the difference from the reference pose (Bob's start)
    // is 0 there.
    AnimationClip& bob = *m_ClipObjects->clips[0];
    SetClipEvaluation evaluation({&bob});
    // The defaults are set by hand instead of being read from a quad. The 5 in y must not show up
    // anywhere, since Bob drives y.
    evaluation.defaults->m_PositionValues[0] = vuzezuz::float4{3.0f, 5.0f, 4.0f, 0.0f};
    for (const bool additive : {false, true})
    {
        SCOPED_TRACE(additive ? "additive" : "played");
        const vuzezuz::float4 p = evaluation.Evaluate(bob, 0.5, additive).m_PositionValues[0];
        EXPECT_NEAR(additive ? 0.0f : 3.0f, p.x, 1e-6f);
        // The same number in both modes: played, it is Bob's height at 0.5 s; added, it is the
        // difference from Bob's start, which is 0.
        EXPECT_NEAR(0.3f, p.y, 1e-5f);
        EXPECT_NEAR(additive ? 0.0f : 4.0f, p.z, 1e-6f);
    }
}

TEST_F(AnimatorTest, AGenericRootBoneIsPlayedRelativeToTheMotionTransform)
{
    // "Walk" carries the quad (the root bone) 2 along x over a second and moves the
    // root by its root curve the same way: relative to the moved root, the bone
    // stays where it stood. Without a root bone the values are the clip's own.
    ClipText walk;
    walk.name = "Walk";
    walk.settings.stopTime = 1.0f;
    walk.curveNames = {"Quad/localPosition.x", "RootT.x"};
    // Each key is time, value and the two slopes. Both curves run straight from 0 to 2, so at half
    // a second the bone and the root have each gone 1.
    walk.curves = {MakeCurve({{0, 0, 2, 2}, {1, 2, 2, 2}}), MakeCurve({{0, 0, 2, 2}, {1, 2, 2, 2}})};
    ClipObjects clips({walk});
    AnimationClip& clip = *clips.clips[0];
    CountingAllocator allocator;
    const uint32_t ids[] = {AnimationNameHash(""), AnimationNameHash("Quad")};
    // Two equal skeletons, the root and the quad below it: one is the avatar's own, the other goes
    // in with the root bone. Without a root bone the second is not passed.
    vuzezuz::Skeleton* skeletons[2];
    for (vuzezuz::Skeleton*& skeleton : skeletons)
    {
        skeleton = vuzezuz::CreateSkeleton(2, 0, allocator);
        for (uint32_t n = 0; n < 2; ++n)
        {
            skeleton->ids[n] = ids[n];
            skeleton->nodes[n].parentId = int32_t(n) - 1;
        }
    }
    vuzezuz::SkeletonPose* rest = vuzezuz::CreateSkeletonPose(*skeletons[0], allocator);
    for (const int32_t rootBone : {-1, 1})
    {
        SCOPED_TRACE(testing::Message() << "root bone " << rootBone);
        vuzezuz::AvatarConstant* avatar = vuzezuz::CreateAvatarConstant(
            skeletons[0], rest, nullptr, nullptr, rootBone != -1 ? skeletons[1] : nullptr, rootBone,
            vuzezuz::XformIdentity(), allocator);
        SetClipEvaluation evaluation({&clip});
        GameObject& rig = MakeObject("Walker");
        MakeObject("Quad", &T(rig));
        // A null pointer with a type and a name, so the call below says which argument is left
        // out.
        const AnimatorOptimizedHierarchy* notOptimized = nullptr;
        AnimatorGenericBindings* bindings =
            CreateAnimatorGenericBindings(*evaluation.set, T(rig), evaluation.allocator, notOptimized, avatar);
        ASSERT_EQ(2u, bindings->nodeValues.size());
        EXPECT_EQ(0, bindings->nodeValues[1].position);
        // The root bone is only known through the avatar, and its value only through the node
        // indices: node 1, the quad, uses position 0. With root motion switched on, the output
        // also has a motion part.
        evaluation.context.avatar = avatar;
        evaluation.context.avatarValueIndices = bindings->nodeValues.data();
        evaluation.context.rootMotion = true;
        const vuzezuz::float4 p = evaluation.Evaluate(clip, 0.5, false).m_PositionValues[0];
        ASSERT_NE(nullptr, evaluation.output->motion);
        EXPECT_NEAR(1.0f, evaluation.output->motion->currentX.t.x, 1e-4f);
        // The clip puts the bone at x = 1 while the root has moved by 1 as well. With a root bone
        // the difference, 0, is played; without one, the clip's 1.
        EXPECT_NEAR(rootBone != -1 ? 0.0f : 1.0f, p.x, 1e-4f);
        DestroyAnimatorGenericBindings(bindings, evaluation.allocator);
        vuzezuz::DestroyAvatarConstant(avatar, allocator);
    }
    vuzezuz::DestroySkeletonPose(rest, allocator);
    for (vuzezuz::Skeleton* skeleton : skeletons)
        vuzezuz::DestroySkeleton(skeleton, allocator);
}

TEST_F(AnimatorTest, AGenericClipsGravityWeightFollowsTheRootBoneAndAnAdditiveOneMovesNoRootBone)
{
    // Bob leaves the height to motion (not baked): a root bone does not fall by it.
    // Bob has no motion curves, so the motion a root bone keeps is what stood there.
    struct Case
    {
        int32_t rootBone;
        bool additive;
        float gravityWeight;
        float deltaTime;
    };
    // The gravity weight depends on the root bone alone: 1 without one and 0 with one. The
    // motion's time step is cleared only where an additive clip meets a root bone.
    const Case cases[] = {
        {-1, false, 1.0f, 3.0f}, {0, false, 0.0f, 3.0f}, {-1, true, 1.0f, 3.0f}, {0, true, 0.0f, 0.0f}};
    AnimationClip* bob = m_ClipObjects->clips[0];
    vuzezuz::memory::VuzezuzAllocator allocator(kMemAnimation);
    ClipBindingSet* set = CreateClipBindingSet({bob}, allocator);
    vuzezuz::ParameterValueArray* defaults =
        vuzezuz::CreateParameterValueArray(set->animationSet->valueTable, allocator);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "root bone " << c.rootBone << (c.additive ? ", additive" : ""));
        // An avatar without any skeleton: the root bone's index is all that the cases vary, so
        // everything else is null.
        vuzezuz::AvatarConstant* avatar = vuzezuz::CreateAvatarConstant(
            nullptr, nullptr, nullptr, nullptr, nullptr, c.rootBone, vuzezuz::XformIdentity(), allocator);
        AnimatorEvaluationContext context;
        context.valueTable = set->animationSet->valueTable;
        context.defaultValues = defaults;
        context.avatar = avatar;
        context.clips = set->animationSet->clips;
        context.clipCount = set->animationSet->clipCount;
        context.rootMotion = true;
        vuzezuz::PoseOutputSet* output = CreatePoseOutputFor(context, allocator);
        ASSERT_NE(nullptr, output->motion);
        AnimationClipPlayable clip;
        clip.SetClip(bob);
        clip.Bind(context);
        clip.SetTime(0.5);
        AnimationOutput out{output, false};
        ClearPoseOutput(context, out);
        // A mark no evaluation would write. It is set after the clearing, which would wipe it, and
        // still reads 3 wherever the clip leaves the motion alone.
        output->motion->deltaTime = 3.0f;
        AnimationFrameInput input;
        input.additive = c.additive;
        clip.Evaluate(context, input, out);
        EXPECT_EQ(c.gravityWeight, output->motion->gravityWeight);
        EXPECT_EQ(c.deltaTime, output->motion->deltaTime);
        clip.Unbind();
        DestroyPoseOutputSet(output, allocator);
        vuzezuz::DestroyAvatarConstant(avatar, allocator);
    }
    vuzezuz::DestroyParameterValueArray(defaults, allocator);
    DestroyClipBindingSet(set, allocator);
}

TEST_F(AnimatorTest, AClipChangedOrSwappedAfterTheFirstBindIsBoundOnTheNextWalk)
{
    AnimationClip* bob = m_ClipObjects->clips[0];
    AnimationClip* spin = m_ClipObjects->clips[1];
    vuzezuz::memory::VuzezuzAllocator allocator(kMemAnimation);
    ClipBindingSet* set = CreateClipBindingSet({bob, spin}, allocator);
    AnimatorEvaluationContext context;
    context.valueTable = set->animationSet->valueTable;
    context.clips = set->animationSet->clips;
    context.clipCount = set->animationSet->clipCount;
    // The generation tells a playable whether it was already bound with this context. It stays the
    // same through the test, so the later walks must notice the changed clip by other means.
    context.generation = NextEvaluationContextGeneration();
    auto* mixer = new AnimationMixerPlayable();
    auto* clip = new AnimationClipPlayable();
    clip->SetClip(bob);
    ConnectAnimationPlayable(clip, mixer, 0, -1);
    BindPlayableTree(*mixer, context);
    ASSERT_NE(nullptr, clip->GetBoundConstant());
    EXPECT_EQ(bob->GetClipConstant(), clip->GetBoundConstant());
    clip->SetClip(spin);
    // The same context again: the walk compares the playable's clip with what it had bound and
    // binds the new one.
    BindPlayableTree(*mixer, context);
    EXPECT_EQ(spin->GetClipConstant(), clip->GetBoundConstant()) << "the clip swapped";
    // A legacy clip has no constant: the changed clip leaves the playable unbound.
    spin->SetLegacy(true);
    // Changing the flag is announced by hand. The playable still holds the same clip, so the
    // notice is what makes the next walk look at it again.
    spin->NotifyChanged();
    BindPlayableTree(*mixer, context);
    EXPECT_EQ(nullptr, clip->GetBoundConstant()) << "the clip changed";
    // The clip belongs to the fixture, so it gets its former state back.
    spin->SetLegacy(false);
    spin->NotifyChanged();
    // The playables are bound to records of the set, so they are released and destroyed before it.
    ReleasePlayableTree(*mixer);
    mixer->DestroyTree();
    DestroyClipBindingSet(set, allocator);
}

TEST_F(AnimatorTest, PlayingAnotherGraphReplacesTheControllersOwnPlayable)
{
    Animator& animator = MakeRig();
    ASSERT_EQ(m_Controller, animator.GetController());
    AnimationMixerPlayable* mixer = new AnimationMixerPlayable();
    // A graph from outside takes the place of the controller: the Animator gives up the controller
    // and the playable it had made for it.
    animator.Play(mixer, nullptr);
    EXPECT_EQ(nullptr, animator.GetController());
    EXPECT_EQ(nullptr, animator.GetOwnedControllerPlayable());
    EXPECT_EQ(mixer, animator.GetBoundPlayable());
    // The mixer belongs to the test and not to the Animator. The Animator stops and lets go of it
    // before it is destroyed, or it would keep a pointer to freed memory.
    animator.Stop();
    animator.SetBoundPlayable(nullptr);
    mixer->DestroyTree();
}

TEST_F(AnimatorTest, AChangedControllerAvatarOrPlayedClipDropsTheBindingsOfTheAnimatorsLinkedToIt)
{
    Animator& animator = MakeRig();
    Frames(animator, 2);
    ASSERT_TRUE(animator.HasBindings());
    EXPECT_TRUE(m_Controller->GetUsers().IsLinked(animator));
    // The text is the same as before, but setting it counts as a change all the same. The next
    // frame builds the bindings again.
    m_Controller->SetDescription(kSampleController);
    EXPECT_FALSE(animator.HasBindings()) << "a changed controller";
    Frame(animator);
    ASSERT_TRUE(animator.HasBindings());

    // Gives the Animator an avatar with no constant in it: an asset that exists and can notify,
    // but describes no skeleton.
    SetAvatarConstantOf(animator, nullptr);
    Frame(animator);
    ASSERT_TRUE(animator.IsInitialized());
    Avatar& avatar = *animator.GetAvatar();
    EXPECT_TRUE(avatar.GetUsers().IsLinked(animator));
    avatar.SetAvatarConstant(nullptr);
    EXPECT_FALSE(animator.IsInitialized()) << "a changed avatar";
    Frame(animator);

    // A clip of a graph played from outside: the Animator links the clip itself.
    AnimationClip& bob = *m_ClipObjects->clips[0];
    auto* clip = new AnimationClipPlayable();
    clip->SetClip(&bob);
    animator.Play(clip, nullptr);
    // Playing the clip directly ends the link to the controller, so later changes of the
    // controller no longer touch this Animator.
    EXPECT_FALSE(m_Controller->GetUsers().IsLinked(animator)) << "the controller is no longer played";
    Frame(animator);
    ASSERT_TRUE(animator.HasBindings());
    // With a controller the clip's users are controllers. Here none stands between, so the
    // Animator itself must be linked to hear of changes.
    EXPECT_TRUE(bob.GetAnimatorUsers().IsLinked(animator));
    bob.NotifyChanged();
    EXPECT_FALSE(animator.HasBindings()) << "a changed clip";

    animator.Stop();
    // Removing the playable must undo the links to the clip and the avatar too; a link left behind
    // would make them notify an Animator that no longer uses them.
    animator.SetBoundPlayable(nullptr);
    EXPECT_FALSE(bob.GetAnimatorUsers().IsLinked(animator));
    EXPECT_FALSE(avatar.GetUsers().IsLinked(animator));
    clip->DestroyTree();
}

TEST_F(AnimatorTest, AClipOverridePlaysItsClipWhereverTheControllerNamesTheOriginal)
{
    // Bob's state plays Spin: the quad turns and does not rise. The state keeps
    // the length of the clip it names (Bob's 2 s), so half a second is a quarter
    // of the state and a quarter turn.
    AnimationClip* bob = m_ClipObjects->clips[0];
    AnimationClip* spin = m_ClipObjects->clips[1];
    // The override is keyed by the instance ID of the original clip, so the description goes on
    // naming Bob.
    m_Controller->SetClipOverrides({AnimationClipOverride{bob->GetInstanceID(), PPtr<AnimationClip>(spin)}});
    Animator& animator = MakeRig();
    Frames(animator, 15); // 0.5 s
    EXPECT_NEAR(0.0f, QuadY(), 1e-4f);
    EXPECT_NEAR(90.0f, std::fabs(QuadAngle()), 1.0f);

    // An override that does not resolve leaves the original.
    m_Controller->SetClipOverrides({AnimationClipOverride{bob->GetInstanceID(), PPtr<AnimationClip>()}});
    // Setting the description drops the bindings, so the graph starts anew and the 15 frames count
    // from 0.
    m_Controller->SetDescription(kSampleController);
    Frames(animator, 15);
    EXPECT_NEAR(0.3f, QuadY(), 0.01f);
}

TEST_F(AnimatorTest, AnAdditiveLayerAddsItsClipsChangeFromItsReferencePose)
{
    // "Lift": y rises from 1 to 2 over its second.
    ClipText lift;
    lift.name = "Lift";
    lift.settings.cyclic = true;
    lift.settings.stopTime = 1.0f;
    AnimationCurve y;
    for (float t : {0.0f, 1.0f})
    {
        // Values 1 and 2 with a slope of 1: a straight rise. It starts at 1 and not at 0, so
        // adding the clip's value instead of its change would show.
        Keyframe key(t, 1.0f + t);
        key.inSlope = key.outSlope = 1.0f;
        y.AddKey(key);
    }
    lift.curveNames.push_back("Quad/localPosition.y");
    lift.curves.push_back(y);
    std::vector<ClipText> clips = SampleClips();
    clips.push_back(lift);
    UseClips(clips, "state Bob clip Bob default\n"
                    "layer Lift additive weight 1\n"
                    "state Lift clip Lift default\n");
    Animator& animator = MakeRig();
    Frames(animator, 15); // 0.5 s: Bob at 0.3, Lift half a unit above its start
    // Bob gives 0.3 and Lift stands at 1.5, which is 0.5 above its start of 1; the sum is 0.8.
    // Adding the value itself would give 1.8.
    EXPECT_NEAR(0.8f, QuadY(), 0.01f);
}

TEST_F(AnimatorTest, ALoopPoseClipBlendsItsStartToStopDifferenceInOverEachCycle)
{
    // "Rise": y climbs from 1 to 2 over its second. Blended, each cycle takes back
    // the fraction of the rise it has played, so the pose ends where it starts.
    ClipText rise;
    rise.name = "Rise";
    rise.settings.cyclic = true;
    rise.settings.stopTime = 1.0f;
    AnimationCurve y;
    for (float t : {0.0f, 1.0f})
    {
        Keyframe key(t, 1.0f + t);
        key.inSlope = key.outSlope = 1.0f;
        y.AddKey(key);
    }
    rise.curveNames.push_back("Quad/localPosition.y");
    rise.curves.push_back(y);
    UseClips({rise}, "state Rise clip Rise default\n");
    AnimationClip& clip = *m_ClipObjects->clips[0];
    Animator& animator = MakeRig();
    const struct
    {
        bool blend;
        int frames;
        float expectedY;
    } steps[] = {
        {false, 15, 1.5f}, // 0.5 s, plain
        {true, 3, 1.0f},   // 0.6 s: the setting reaches the bound clip, 1.6 - 0.6
        {true, 6, 1.0f},   // 0.8 s
        {false, 3, 1.9f},  // 0.9 s, plain again
    };
    for (const auto& step : steps)
    {
        // The switch happens while the clip plays and does not restart it. The frame counts
        // therefore add up: 15, 18, 24 and 27 frames.
        clip.SetLoopPoseBlend(step.blend);
        Frames(animator, step.frames);
        // Plain, the height is 1 plus the time. Blended, the fraction of the cycle played, times
        // the rise of 1, is taken away again: at 0.8 s that is 1.8 - 0.8 = 1.
        EXPECT_NEAR(step.expectedY, QuadY(), 0.01f) << (step.blend ? "blended" : "plain") << " after " << step.frames;
    }

    // The setting is part of the clip's stored form.
    clip.SetLoopPoseBlend(true);
    const std::vector<uint8_t> bytes = WriteBytes(clip);
    auto* read = static_cast<AnimationClip*>(
        Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadBytes(bytes, *read));
    EXPECT_TRUE(read->GetLoopPoseBlend());
    DeleteObject(read);
}

// The renderer's material-property binding as far as the Animator sees it: the
// values land in the renderer's own property sheet.
class TintPropertyBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const CurveTarget&) const override { return 0.0f; }
    void SetFloatValue(const CurveTarget& target, float) const override
    {
        // The value does not matter to the test. What counts is the side effect of any such write:
        // the renderer now has a property sheet of its own.
        static_cast<Renderer*>(target.targetObject)->GetOrCreatePropertySheet();
    }
    void SetObjectReference(const CurveTarget&, int32_t) const override {}
    int32_t GetObjectReference(const CurveTarget&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool isObjectReference, CurveBindingKey&) const override
    {
        // Fifteen is the length of the prefix, so any channel after the last dot is accepted.
        // Object references are refused.
        return !isObjectReference && std::strncmp(attribute, "material._Tint.", 15) == 0;
    }
    int32_t GetBindingType(Object&, const CurveBindingKey&, CurveTarget&) const override
    {
        return kAnimationBindingFloat;
    }
};

TEST_F(AnimatorTest, TheRenderersWhoseMaterialPropertiesItDrivesGetTheirMaterialsBackWhenItIsDeactivated)
{
    // Static, because the cache is handed its address and the test does not take it back; a local
    // would leave the cache with a dangling pointer.
    static TintPropertyBinding binding;
    GetAnimationBindingCache()->RegisterBinding(ClassID::Renderer, kRendererMaterialPropertyBindingIndex, &binding);
    UseClips(SampleClips(), kSampleController);
    AnimationCurve tint;
    tint.AddKey(Keyframe(0.0f, 0.5f));
    tint.AddKey(Keyframe(2.0f, 1.0f));
    // Two channels of one renderer, one of another.
    AnimationClip& bob = *m_ClipObjects->clips[0];
    bob.AddFloatCurve("Quad", ClassID::Renderer, "material._Tint.r", tint);
    bob.AddFloatCurve("Quad", ClassID::Renderer, "material._Tint.g", tint);
    bob.AddFloatCurve("Quad/Badge", ClassID::Renderer, "material._Tint.r", tint);
    Animator& animator = MakeRig();
    TestRenderer* renderers[] = {&AddRenderer(*m_Quad), &AddRenderer(MakeObject("Badge", &T(*m_Quad)))};
    // The renderers were added after MakeRig had bound the graph, so it is built again to find
    // them.
    animator.InitializeGraph();
    Frames(animator, 3);
    for (TestRenderer* renderer : renderers)
        ASSERT_NE(nullptr, renderer->GetCustomProperties()) << "the curves write the renderer's own sheet";

    // Deactivating must visit each renderer whose properties were driven, once for two channels of
    // the same one, and remove its sheet.
    animator.GetGameObjectPtr()->SetActive(false);
    for (TestRenderer* renderer : renderers)
        EXPECT_EQ(nullptr, renderer->GetCustomProperties()) << renderer->GetGameObjectPtr()->GetName();
}

TEST_F(AnimatorTest, TheFirstEvaluationLastsUntilAFrameWithTimePassingIsWritten)
{
    Animator& animator = MakeRig();
    EXPECT_TRUE(animator.GetFirstEval()) << "nothing to compare with yet";
    // A frame without a time step is written but does not end the first evaluation: velocities
    // need two poses with time between them.
    Frame(animator, 0.0f);
    EXPECT_TRUE(animator.GetFirstEval()) << "no time passed";
    EXPECT_EQ(Vector3f(), animator.GetVelocity());
    Frame(animator);
    EXPECT_FALSE(animator.GetFirstEval());

    // Updated but not written while unseen; written at once on becoming visible.
    Animator& culled = MakeRig(Animator::kCullUpdateTransforms);
    TestRenderer& renderer = AddRenderer(*m_Quad);
    culled.RefreshVisibility();
    // The phases would go on running the first rig as well. Stopping it leaves the second rig
    // alone with its own time step.
    animator.Stop();
    Frames(culled, 3);
    EXPECT_TRUE(culled.GetFirstEval());
    EXPECT_EQ(0.0f, QuadY());
    // No phase runs between this line and the checks, so the write and the end of the first
    // evaluation both happen inside the notification.
    renderer.BecameVisible();
    EXPECT_FALSE(culled.GetFirstEval());
    EXPECT_NE(0.0f, QuadY());
}

// Two Animators under one root write one transform hierarchy on two workers at
// once: each touches only its own transforms and their own change bytes (the
// thread sanitizer's run of the stress tests checks that they share no word).
TEST_F(AnimatorTest, StressTwoAnimatorsUnderOneRootWriteOneHierarchyOnTwoWorkers)
{
    // The workers are created only if no job system exists yet, and destroyed at the end only in
    // that case, so a shared one is left alone.
    const bool ownJobSystem = GetJobSystemQueue() == nullptr;
    if (ownJobSystem)
        CreateJobSystem(2);
    GameObject& root = MakeObject("Stage");
    std::vector<Animator*> animators;
    std::vector<GameObject*> quads;
    for (const char* name : {"RigA", "RigB"})
    {
        GameObject& rig = MakeObject(name, &T(root));
        quads.push_back(&MakeObject("Quad", &T(rig)));
        // Made by hand, because MakeRig puts its rig at the top, while these two must share one
        // parent and thus one transform hierarchy.
        auto* animator =
            static_cast<Animator*>(Object::CreateByClassID(ClassID::Animator, 0, kMemBaseObject, kCreateObjectDefault));
        animator->ResetToDefaults();
        animator->SetController(m_Controller);
        rig.AddComponentInternal(animator);
        animators.push_back(animator);
    }
    // Both in one update and one write: the second runner's entries join the first's phase lists.
    for (int frame = 0; frame < 200; ++frame)
    {
        // Both runners get the same step before the phases run once for the two, so that their
        // jobs can overlap.
        for (Animator* animator : animators)
            animator->GetRunner()->Advance(kStep);
        GetDirectorManager().RunPhase(3);
        GetDirectorManager().RunPhase(4);
    }
    // The comparison is exact: the same steps through the same clip must give the same bits,
    // whichever worker computed them.
    EXPECT_EQ(T(*quads[0]).GetLocalPosition().y, T(*quads[1]).GetLocalPosition().y);
    // 200 frames are 6.67 s, 0.67 s into Bob's 2 s loop, where the height is about 0.22. A count
    // that ended on a whole second would give 0 and prove nothing.
    EXPECT_NE(0.0f, T(*quads[0]).GetLocalPosition().y);
    for (Animator* animator : animators)
        animator->Stop();
    GetDirectorManager().RunPhase(3);
    if (ownJobSystem)
        DestroyJobSystem();
}

// ---- Scripting ----

TEST_F(AnimatorTest, NamesHashAsStandardCrcAndTriggersWithoutAControllerReturnQuietly)
{
    // Null and the empty name both hash to 0, natively and from managed code.
    EXPECT_EQ(0, AnimatorStringToHash(nullptr));
    EXPECT_EQ(0, AnimatorStringToHash(""));
    EXPECT_EQ(1432961145, AnimatorStringToHash("Base Layer.Idle"));
    EXPECT_EQ(0, RovedEngine::Animator::StringToHash(nullptr));
    EXPECT_EQ(0, RovedEngine::Animator::StringToHash(ri2var::ToManaged("")));

    Animator& bare = MakeRig(Animator::kCullAlwaysAnimate, false);
    LogCapture log;
    // 64 is the answer when there is no controller to ask. Natively the caller sees it; the
    // managed calls below drop it and must log nothing.
    EXPECT_EQ(64u, bare.SetTrigger(uint32_t(AnimatorStringToHash("Spin"))));
    auto* managed = reinterpret_cast<RovedEngine::Animator*>(GetOrCreateScriptingWrapper(&bare));
    managed->SetTrigger(ri2var::ToManaged("Spin"));
    managed->CrossFade(ri2var::ToManaged("Bob"), 0.2f);
    EXPECT_EQ(nullptr, managed->get_runtimeAnimatorController());

    // A bound graph without a controller playable.
    AnimationMixerPlayable* mixer = new AnimationMixerPlayable();
    // The second way to have no controller: a graph is bound and playing, but none of its
    // playables is a controller's.
    bare.Play(mixer, nullptr);
    ASSERT_EQ(mixer, bare.GetBoundPlayable());
    managed->SetTrigger(ri2var::ToManaged("Spin"));
    EXPECT_EQ(64u, bare.ResetTrigger(uint32_t(AnimatorStringToHash("Spin"))));
    EXPECT_TRUE(0u == log.Count());
    bare.Stop();
    bare.SetBoundPlayable(nullptr);
    mixer->DestroyTree();
}

TEST_F(AnimatorTest, ATriggerAScriptNamesWrongIsReportedWithTheParametersName)
{
    UseClips(SampleClips(), std::string(kSampleController) + "parameter float Speed\n");
    Animator& animator = MakeRig();
    auto* managed = reinterpret_cast<RovedEngine::Animator*>(GetOrCreateScriptingWrapper(&animator));
    const struct
    {
        const char* name;
        const char* message; // null: nothing is logged
    } cases[] = {
        {"Spin", nullptr},
        {"Nope", "Parameter 'Nope' does not exist."},
        {"Speed", "Parameter type 'Speed' does not match."},
    };
    for (const auto& c : cases)
    {
        for (bool set : {true, false})
        {
            // A new capture for each call, so that setting and resetting must each report the
            // wrong name once.
            LogCapture log;
            if (set)
                managed->SetTrigger(ri2var::ToManaged(c.name));
            else
                managed->ResetTrigger(ri2var::ToManaged(c.name));
            if (c.message == nullptr)
                EXPECT_EQ(0u, log.Count()) << c.name;
            else
                EXPECT_EQ(1u, log.CountContaining(c.message)) << c.name << (set ? " set" : " reset");
        }
    }
}

TEST_F(AnimatorTest, CrossFadeAtNegativeInfinityToTheCurrentStateKeepsIt)
{
    Animator& animator = MakeRig();
    Frames(animator, 10);
    // A reference into the running state machine: it shows the state after the frame below without
    // asking again.
    const auto& memory = *animator.GetOwnedControllerPlayable()->GetLayerStateMachineMemory(0);
    const float before = memory.m_CurrentStatePreviousTime;
    // The state asked for is the one playing, and minus infinity stands for no start time of the
    // caller's own. Such a request must neither restart the state nor begin a transition to
    // itself.
    animator.CrossFade(-1, uint32_t(AnimatorStringToHash("Bob")), -std::numeric_limits<float>::infinity(), 0.2f);
    Frame(animator);
    EXPECT_EQ(0, memory.m_InTransition);
    // The time has to go on growing: a restart would also leave no transition behind but would set
    // the time back.
    EXPECT_GT(memory.m_CurrentStatePreviousTime, before);
    auto* managed = reinterpret_cast<RovedEngine::Animator*>(GetOrCreateScriptingWrapper(&animator));
    EXPECT_NE(nullptr, managed->get_runtimeAnimatorController());
}

// ---- Legacy animation on the managed side ----

TEST_F(AnimatorTest, ManagedAnimationsEnumerateTheirStatesAndCrossFadeByNameOverAThirdOfASecond)
{
    AnimationClip& a = MakeClip("A", kWrapLoop);
    AnimationClip& b = MakeClip("B", kWrapLoop);
    AnimationClip& c = MakeClip("C", kWrapLoop);
    for (AnimationClip* clip : {&a, &b, &c})
        clip->AddPositionCurve("", Vector(0.0f, 1.0f, Vector3f{0.0f, 0.0f, 0.0f}, Vector3f{1.0f, 0.0f, 0.0f}));
    Animation& native = AddAnimation(MakeObject("Legacy"), {&a, &b, &c});
    auto* animation = reinterpret_cast<RovedEngine::Animation*>(GetOrCreateScriptingWrapper(&native));
    System::Collections::IEnumerator* states = animation->GetEnumerator();
    // The second pass runs on the same enumerator and finds all three states only if Reset takes
    // it back to before the first.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<std::string> names;
        while (states->MoveNext())
        {
            auto* state = reinterpret_cast<RovedEngine::AnimationState*>(states->get_Current());
            names.push_back(ri2var::StringToUTF8(state->get_name()));
        }
        EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), names) << pass;
        states->Reset();
    }
    // There are three states, so 3 is the first index past the end; -1 is below the range. Each
    // raises the exception and none answers null.
    for (int32_t index : {3, 5, -1})
        EXPECT_EQ("RovedEngine.RovedException: Animation State out of bounds!",
                  ManagedExceptionOf([&] { animation->GetStateAtIndex(index); }));

    Animation& explicitFade = AddAnimation(MakeObject("Explicit"), {&a, &b, &c});
    auto* other = reinterpret_cast<RovedEngine::Animation*>(GetOrCreateScriptingWrapper(&explicitFade));
    animation->CrossFade(ri2var::ToManaged("B"));
    // The short call leaves out the length and the mode. This one spells them out, 0.3 s and
    // stopping the same layer, and the equal weights show that these are the defaults.
    other->CrossFade(ri2var::ToManaged("B"), 0.3f, RovedEngine::PlayMode::StopSameLayer);
    const double start = m_Time->GetCurTime();
    // A tenth of a second into a fade of 0.3 s the weight lies strictly between 0 and 1, so the
    // comparison takes place during the fade and not after it.
    native.UpdateAnimation(start + 0.1);
    explicitFade.UpdateAnimation(start + 0.1);
    EXPECT_EQ(explicitFade.GetState("B")->GetWeight(), native.GetState("B")->GetWeight());
    EXPECT_GT(native.GetState("B")->GetWeight(), 0.0f);
    EXPECT_LT(native.GetState("B")->GetWeight(), 1.0f);
}

TEST_F(AnimatorTest, ANewAnimationEventHasEmptyStringsAndItsSenderGetterLogsAnError)
{
    auto* event = ri2var::New<RovedEngine::AnimationEvent>();
    EXPECT_EQ("", ri2var::StringToUTF8(event->get_functionName()));
    EXPECT_EQ("", ri2var::StringToUTF8(event->get_stringParameter()));
    LogCapture log;
    // The event was made by a script and not sent by an animation, so there is no sender to
    // return: the getter answers null and logs one error.
    EXPECT_EQ(nullptr, event->get_animationState());
    EXPECT_EQ(1u, log.Count());
    // Only the logging matters here. The second getter adds a message of its own, hence the count
    // of 2.
    event->get_animatorStateInfo();
    EXPECT_EQ(2u, log.Count());
}

// The hash mixes the name's string hash with the time's bits, so events differing
// in either differ; a null name raises.
TEST_F(AnimatorTest, AnAnimationEventsHashMixesItsFunctionNameAndTime)
{
    auto* event = ri2var::New<RovedEngine::AnimationEvent>();
    System::String* name = ri2var::StringNew("OnStep");
    event->set_functionName(name);
    event->set_time(0.5f); // bits 0x3F000000
    // Computed in unsigned arithmetic, where wrapping around is defined, and only then turned into
    // the signed result.
    EXPECT_EQ(event->GetEventHash(), int32_t(uint32_t(name->GetHashCode()) * 33u + 0x3F000000u));
    event->set_time(0.0f);
    // The bits of 0.0f are all zero, so the time adds nothing and 33 times the name's hash is
    // left.
    EXPECT_EQ(event->GetEventHash(), int32_t(uint32_t(name->GetHashCode()) * 33u));
    event->set_functionName(nullptr);
    EXPECT_THROW(event->GetEventHash(), ri2var::Ri2VarExceptionWrapper);
}

// ---- StateMachineBehaviour messages ----

namespace
{
struct TwoParameterStateScript : RovedEngine::StateMachineBehaviour
{
    // Takes the animator and the layer but no state record. That matches neither of the base
    // class's two forms, which is the case the script cache test is about.
    void OnStateEnter(RovedEngine::Animator*, int32_t) {}
    static void Describe(ri2var::ClassBuilder<TwoParameterStateScript>& c)
    {
        using Self = TwoParameterStateScript;
        c.Name("AnimatorTests", "TwoParameterStateScript")
            .Parent<RovedEngine::StateMachineBehaviour>()
            .RI2VAR_METHOD(OnStateEnter);
    }
};
struct PlainStateScript : RovedEngine::StateMachineBehaviour
{
    static void Describe(ri2var::ClassBuilder<PlainStateScript>& c)
    {
        c.Name("AnimatorTests", "PlainStateScript").Parent<RovedEngine::StateMachineBehaviour>();
    }
};
struct WrongTypesStateScript : RovedEngine::StateMachineBehaviour
{
    void OnStateEnter(float, float, float) {}
    static void Describe(ri2var::ClassBuilder<WrongTypesStateScript>& c)
    {
        using Self = WrongTypesStateScript;
        c.Name("AnimatorTests", "WrongTypesStateScript")
            .Parent<RovedEngine::StateMachineBehaviour>()
            .RI2VAR_METHOD(OnStateEnter);
    }
};
// Every call a recording behaviour receives: which copy, the message, the state.
struct StateCall
{
    // The address of the managed object that was called. Copies made for different Animators are
    // told apart by it, and so is the asset they were copied from.
    const void* behaviour;
    std::string message;
    uint32_t fullPathHash;
    int32_t layer;
    bool withPlayable;
};
// Kept outside the scripts, since the objects that record here are copies the tests do not hold.
// The list outlives each test, so the fixture clears it in SetUp.
std::vector<StateCall>& StateCalls()
{
    static std::vector<StateCall> calls;
    return calls;
}

struct RecordingStateScript : RovedEngine::StateMachineBehaviour
{
    void Record(const char* message, const RovedEngine::AnimatorStateInfo& info, int32_t layer, bool playable)
    {
        StateCalls().push_back(StateCall{this, message, uint32_t(info.m_FullPath), layer, playable});
    }
    void OnStateEnter(RovedEngine::Animator*, RovedEngine::AnimatorStateInfo info, int32_t layer)
    {
        Record("enter", info, layer, false);
    }
    void OnStateExit(RovedEngine::Animator*, RovedEngine::AnimatorStateInfo info, int32_t layer)
    {
        Record("exit", info, layer, false);
    }
    // The form with four parameters, unlike enter and exit above, so both forms are covered by one
    // script.
    void OnStateMove(RovedEngine::Animator* animator, RovedEngine::AnimatorStateInfo info, int32_t layer,
                     RovedEngine::Experimental::Director::AnimatorControllerPlayable playable)
    {
        // A missing animator or an invalid playable changes the recorded message instead of
        // failing here; the test then looks for that text.
        Record(animator != nullptr && playable.IsValid() ? "move" : "move without animator", info, layer, true);
    }
    static void Describe(ri2var::ClassBuilder<RecordingStateScript>& c)
    {
        using Self = RecordingStateScript;
        c.Name("AnimatorTests", "RecordingStateScript")
            .Parent<RovedEngine::StateMachineBehaviour>()
            .RI2VAR_METHOD(OnStateEnter)
            .RI2VAR_METHOD(OnStateExit)
            .RI2VAR_METHOD(OnStateMove);
    }
};
// Destroys the controller's playable it is handed, on entering a state.
struct PlayableDestroyingStateScript : RovedEngine::StateMachineBehaviour
{
    void OnStateEnter(RovedEngine::Animator*, RovedEngine::AnimatorStateInfo, int32_t,
                      RovedEngine::Experimental::Director::AnimatorControllerPlayable playable)
    {
        // Happens in the middle of the controller's own evaluation, while the playable that is
        // being destroyed is still sending the message.
        playable.get_playable().Destroy();
    }
    static void Describe(ri2var::ClassBuilder<PlayableDestroyingStateScript>& c)
    {
        using Self = PlayableDestroyingStateScript;
        c.Name("AnimatorTests", "PlayableDestroyingStateScript")
            .Parent<RovedEngine::StateMachineBehaviour>()
            .RI2VAR_METHOD(OnStateEnter);
    }
};
struct SharedStateScript : RecordingStateScript
{
    static void Describe(ri2var::ClassBuilder<SharedStateScript>& c)
    {
        // The attribute is the only difference from the parent class. It is what makes Animators
        // use the asset itself instead of copies of it.
        c.Name("AnimatorTests", "SharedStateScript")
            .Parent<RecordingStateScript>()
            .ClassAttribute<RovedEngine::SharedBetweenAnimatorsAttribute>();
    }
};

// Which layers' IK passes a script on the rig was told of.
std::vector<int32_t>& IKLayers()
{
    static std::vector<int32_t> layers;
    return layers;
}
struct IKScript : RovedEngine::MonoBehaviour
{
    void OnAnimatorIK(int32_t layer) { IKLayers().push_back(layer); }
    static void Describe(ri2var::ClassBuilder<IKScript>& c)
    {
        using Self = IKScript;
        c.Name("AnimatorTests", "IKScript").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(OnAnimatorIK);
    }
};

// How often a script on the rig took the root's move.
int32_t& MovesTaken()
{
    static int32_t moves = 0;
    return moves;
}
struct MoveScript : RovedEngine::MonoBehaviour
{
    void OnAnimatorMove() { ++MovesTaken(); }
    static void Describe(ri2var::ClassBuilder<MoveScript>& c)
    {
        using Self = MoveScript;
        c.Name("AnimatorTests", "MoveScript").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(OnAnimatorMove);
    }
};

// The rotation an IK pass found on a watched transform.
Transform*& WatchedTransform()
{
    static Transform* watched = nullptr;
    return watched;
}
Quaternionf& SeenInIKPass()
{
    static Quaternionf seen;
    return seen;
}
struct PoseReadingIKScript : RovedEngine::MonoBehaviour
{
    // Reads the watched transform without a check, so a test sets it before the first frame that
    // runs an IK pass.
    void OnAnimatorIK(int32_t) { SeenInIKPass() = WatchedTransform()->GetLocalRotation(); }
    static void Describe(ri2var::ClassBuilder<PoseReadingIKScript>& c)
    {
        using Self = PoseReadingIKScript;
        c.Name("AnimatorTests", "PoseReadingIKScript").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(OnAnimatorIK);
    }
};

// An animation event's handler that tries to destroy an object at once.
struct DestroyingEvent
{
    GameObject* doomed = nullptr;
    std::thread::id mainThread;
    int32_t calls = 0;
    bool onMainThread = true;
    bool destructionDisallowed = false;
};
DestroyingEvent& DestroyingEventSeen()
{
    static DestroyingEvent seen;
    return seen;
}
struct DestroyingEventScript : RovedEngine::MonoBehaviour
{
    // The name is what the clip event calls. The method records the circumstances first and then
    // makes the attempt that is expected to be refused.
    void DestroyNow()
    {
        DestroyingEvent& seen = DestroyingEventSeen();
        ++seen.calls;
        // Combined with the earlier calls, so a single call from another thread leaves the flag
        // false for good.
        seen.onMainThread = seen.onMainThread && std::this_thread::get_id() == seen.mainThread;
        seen.destructionDisallowed = GetDisallowImmediateDestroy();
        RovedEngine::Object::DestroyImmediate(
            reinterpret_cast<RovedEngine::Object*>(GetOrCreateScriptingWrapper(seen.doomed)));
    }
    static void Describe(ri2var::ClassBuilder<DestroyingEventScript>& c)
    {
        using Self = DestroyingEventScript;
        c.Name("AnimatorTests", "DestroyingEventScript").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(DestroyNow);
    }
};

void DescribeAnimatorTestAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<IKScript>()
        .Add<DestroyingEventScript>()
        .Add<PoseReadingIKScript>()
        .Add<MoveScript>()
        .Add<TwoParameterStateScript>()
        .Add<PlainStateScript>()
        .Add<WrongTypesStateScript>()
        .Add<RecordingStateScript>()
        .Add<PlayableDestroyingStateScript>()
        .Add<SharedStateScript>();
}
// The file name is what the fixtures list among their extra assemblies; the two must match for the
// classes to be found.
const ri2var::AssemblyDefinition kAnimatorTestAssembly{"AnimatorTests.dll", &DescribeAnimatorTestAssembly};

class StateMessageTest : public LegacyAnimationTest
{
protected:
    // Done in the constructor, because the base class's SetUp runs later and must already find the
    // name in its list.
    StateMessageTest() { m_ExtraAssemblies.push_back("AnimatorTests.dll"); }
    void SetUp() override
    {
        // The static makes the registration happen once in the process, however many tests use the
        // fixture. It comes before the base SetUp, which needs the assembly to be known.
        static const bool registered = (ri2var::RegisterAssembly(kAnimatorTestAssembly), true);
        (void)registered;
        LegacyAnimationTest::SetUp();
        RegisterStateMachineBehaviourMessages();
    }
};
} // namespace

TEST_F(StateMessageTest, TwoParametersAreAcceptedUncheckedAndThreeOfTheWrongTypesAreIgnoredWithTheBridgesMessage)
{
    // The index of the first state message in the script's method table; the six others follow it
    // directly.
    constexpr int32_t kOnStateEnter = 22;
    // The two-parameter form is entered into the cache without a check of its types, so the method
    // is present.
    MonoScriptCache* accepted = BuildScriptCache(ri2var::ClassOf<TwoParameterStateScript>(), nullptr);
    EXPECT_NE(nullptr, accepted->GetMethod(kOnStateEnter));
    accepted->Release();

    LogCapture log;
    // Three parameters are the right number but of the wrong types. The method is then treated as
    // absent, and the log says so.
    MonoScriptCache* refused = BuildScriptCache(ri2var::ClassOf<WrongTypesStateScript>(), nullptr);
    EXPECT_EQ(nullptr, refused->GetMethod(kOnStateEnter));
    EXPECT_TRUE(log.Contains("The function will be ignored.")) << log.Count();
    refused->Release();
}

// The base class declares the seven messages in both forms with empty bodies; a
// script defining none of them has none in its cache, so it answers nothing and
// leaves the root motion to the Animator.
TEST_F(StateMessageTest, TheBaseDeclaresEveryMessageInBothFormsAndAScriptDefiningNoneHasNoneToCall)
{
    std::vector<ScriptingMethodPtr> methods;
    ScriptingClassGetMethods(ri2var::ClassOf<RovedEngine::StateMachineBehaviour>(), methods);
    for (const char* name : {"OnStateEnter", "OnStateUpdate", "OnStateExit", "OnStateMove", "OnStateIK",
                             "OnStateMachineEnter", "OnStateMachineExit"})
    {
        std::vector<int32_t> counts;
        for (ScriptingMethodPtr method : methods)
            if (std::strcmp(ScriptingMethodGetName(method), name) == 0)
                counts.push_back(ScriptingMethodGetParameterCount(method));
        // The state machine messages carry no state record and therefore have one parameter less:
        // 2 and 3, where the others have 3 and 4. Comparing whole lists also fixes the order and
        // rules out a third form.
        const int32_t shortForm = std::strncmp(name, "OnStateMachine", 14) == 0 ? 2 : 3;
        EXPECT_EQ((std::vector<int32_t>{shortForm, shortForm + 1}), counts) << name;
    }

    constexpr int32_t kOnStateEnter = 22;
    MonoScriptCache* plain = BuildScriptCache(ri2var::ClassOf<PlainStateScript>(), nullptr);
    // The base class's empty bodies must not count as methods of the script. If they did, the
    // empty move handler would take the root motion away from the Animator.
    for (int32_t entry = kOnStateEnter; entry < kOnStateEnter + 7; ++entry)
        EXPECT_EQ(nullptr, plain->GetMethod(entry)) << entry;
    plain->Release();
}

// ---- StateMachineBehaviours on a running Animator ----

namespace
{
class BehaviourAnimatorTest : public AnimatorTest
{
protected:
    BehaviourAnimatorTest() { m_ExtraAssemblies.push_back("AnimatorTests.dll"); }
    void SetUp() override
    {
        static const bool registered = (ri2var::RegisterAssembly(kAnimatorTestAssembly), true);
        (void)registered;
        AnimatorTest::SetUp();
        RegisterStateMachineBehaviourMessages();
        StateCalls().clear();
    }
    void TearDown() override
    {
        // The assets go while the fixture is still up, before the base class removes the rigs and
        // the controller that refer to them.
        for (Object* asset : m_Assets)
            DeleteObject(asset);
        AnimatorTest::TearDown();
    }

    template <class Script> Object& MakeBehaviourAsset()
    {
        // The asset is created from the managed type; the native object behind the result is what
        // the controller refers to and what TearDown deletes.
        ScriptingObjectPtr managed =
            CreateScriptableObjectFromType(ScriptingClassGetSystemType(ri2var::ClassOf<Script>()), true);
        auto* native = static_cast<Object*>(ScriptingWrapperGetNativeSelf(managed));
        m_Assets.push_back(native);
        return *native;
    }
    // Bob and Spin each carry behaviour 0; Bob also behaviour 1.
    void AttachBehaviours(const std::vector<Object*>& behaviours)
    {
        std::vector<PPtr<Object>> references(behaviours.begin(), behaviours.end());
        m_Controller->SetStateMachineBehaviours(references);
        // The numbers are positions in the list of behaviours. The line for behaviour 1 is added
        // only if there is one, since an index past the end makes the whole description fail.
        m_Controller->SetDescription(std::string(kSampleController) + "behaviour Bob 0\nbehaviour Spin 0\n" +
                                     (behaviours.size() > 1 ? "behaviour Bob 1\n" : ""));
    }
    // Moves come in every frame and would hide the rest, so they are left out by default; an empty
    // skip text keeps all messages.
    static std::vector<std::string> MessagesOf(const void* behaviour, const char* skip = "move")
    {
        std::vector<std::string> messages;
        for (const StateCall& call : StateCalls())
            if (call.behaviour == behaviour && call.message != skip)
                messages.push_back(call.message + (call.fullPathHash == HashControllerName("Base.Bob") ? " Bob"
                                                   : call.fullPathHash == HashControllerName("Base.Spin") ? " Spin"
                                                                                                         : " ?"));
        return messages;
    }

    std::vector<Object*> m_Assets;
};

const void* ManagedOf(int32_t instanceID)
{
    // Answers null for an ID that is no longer alive, so the caller can check that a behaviour
    // exists in one step.
    auto* behaviour = static_cast<MonoBehaviour*>(GetInstanceIDMap().Find(instanceID));
    return behaviour != nullptr ? static_cast<const void*>(behaviour->GetInstance()) : nullptr;
}
} // namespace

TEST_F(BehaviourAnimatorTest, EachAnimatorGetsItsOwnCopiesExceptOfSharedClassesAndReleasingDestroysOnlyTheCopies)
{
    Object& own = MakeBehaviourAsset<RecordingStateScript>();
    Object& shared = MakeBehaviourAsset<SharedStateScript>();
    AttachBehaviours({&own, &shared});
    Animator& first = MakeRig();
    GameObject& second = MakeObject("Second");
    auto* other =
        static_cast<Animator*>(Object::CreateByClassID(ClassID::Animator, 0, kMemBaseObject, kCreateObjectDefault));
    other->ResetToDefaults();
    other->SetController(m_Controller);
    second.AddComponentInternal(other);

    // The list runs parallel to the controller's behaviours: position 0 is the recording script,
    // position 1 the shared one.
    const std::vector<int32_t> a = first.ForwardToController();
    const std::vector<int32_t> b = other->ForwardToController();
    ASSERT_EQ(2u, a.size());
    ASSERT_EQ(2u, b.size());
    // The Animator got a copy with an ID of its own, and the second Animator got another. The
    // shared class keeps the asset's ID for both.
    EXPECT_NE(own.GetInstanceID(), a[0]);
    EXPECT_NE(a[0], b[0]);
    EXPECT_EQ(61u, GetInstanceIDMap().Find(a[0])->GetHideFlags());
    EXPECT_EQ(shared.GetInstanceID(), a[1]);
    EXPECT_EQ(shared.GetInstanceID(), b[1]);

    // Only the first Animator's copy goes. The second Animator's copy and the shared asset must
    // survive, as others still use them.
    first.ClearBindings();
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(a[0]));
    EXPECT_NE(nullptr, GetInstanceIDMap().Find(b[0]));
    EXPECT_NE(nullptr, GetInstanceIDMap().Find(shared.GetInstanceID()));
    EXPECT_TRUE(first.ForwardToController().empty()) << "released with the bindings";
    other->SetController(nullptr);
    EXPECT_TRUE(other->ForwardToController().empty()) << "no controller";
}

TEST_F(BehaviourAnimatorTest, StatesTellTheirBehavioursOfEnteringExitingAndMovingFrameByFrame)
{
    Object& asset = MakeBehaviourAsset<RecordingStateScript>();
    AttachBehaviours({&asset});
    Animator& animator = MakeRig();
    // Both states use behaviour 0, so one copy receives the messages of Bob and of Spin.
    const void* copy = ManagedOf(animator.GetOwnedControllerPlayable()->GetBehaviours()[0]);
    ASSERT_NE(nullptr, copy);

    Frames(animator, 3);
    EXPECT_EQ((std::vector<std::string>{"enter Bob"}), MessagesOf(copy));
    EXPECT_TRUE(MessagesOf(ManagedOf(asset.GetInstanceID()), "").empty()) << "the asset itself is never called";

    animator.SetTrigger(uint32_t(AnimatorStringToHash("Spin")));
    // In the first frame of the cross-fade the new state is entered while the old one goes on. Its
    // exit comes only when the fade is over.
    Frame(animator);
    EXPECT_EQ((std::vector<std::string>{"enter Bob", "enter Spin"}), MessagesOf(copy));
    // 0.25 s are 7.5 frames, so the fade ends within these eight.
    Frames(animator, 8); // the 0.25 s cross-fade ends
    EXPECT_EQ((std::vector<std::string>{"enter Bob", "enter Spin", "exit Bob"}), MessagesOf(copy));

    // Every frame moved the playing states, through the four-parameter form.
    size_t moves = 0;
    for (const StateCall& call : StateCalls())
    {
        moves += call.message == "move" ? 1 : 0;
        EXPECT_NE("move without animator", call.message);
        EXPECT_EQ(0, call.layer);
        EXPECT_EQ(call.message == "move", call.withPlayable);
    }
    // Twelve frames have run: three, one and eight. Each brings at least one move, and during the
    // fade there may be two.
    EXPECT_GE(moves, 12u);
}

// A script may destroy the controller's playable its state behaviour is handed.
// The director frees it at its next phase; the Animator lets go of it then and
// stops, or, deleted before that phase, leaves the freeing to the director.
TEST_F(BehaviourAnimatorTest, AControllerPlayableItsBehaviourDestroysIsFreedOnceAndTheAnimatorStops)
{
    Object& asset = MakeBehaviourAsset<PlayableDestroyingStateScript>();
    AttachBehaviours({&asset});
    for (const bool animatorDeletedFirst : {false, true})
    {
        SCOPED_TRACE(animatorDeletedFirst ? "the Animator deleted before the director's next phase" : "");
        // The number of runners before the rig exists. The test ends at the same number if nothing
        // was left behind in the director.
        const size_t runnersBefore = GetDirectorManager().GetFrameRunnerCount();
        Animator& animator = MakeRig();
        const int32_t updatePhase = Animator::UpdatePhaseOf(animator.GetUpdateMode());
        const int32_t writePhase = Animator::WritePhaseOf(animator.GetUpdateMode());
        ASSERT_NE(nullptr, animator.GetOwnedControllerPlayable());
        animator.GetRunner()->Advance(kStep);
        GetDirectorManager().RunPhase(updatePhase); // enters Bob: the behaviour destroys the playable
        // The playable is already marked for destruction but not yet freed. The Animator, which
        // made it, must not free it a second time.
        if (animatorDeletedFirst)
            DestroyNow(animator);
        // This phase frees the playable. The Animator, if still there, finds out now and gives up
        // its playable and its runner.
        GetDirectorManager().RunPhase(writePhase);
        if (!animatorDeletedFirst)
        {
            EXPECT_EQ(nullptr, animator.GetOwnedControllerPlayable());
            EXPECT_EQ(nullptr, animator.GetBoundPlayable());
            EXPECT_EQ(nullptr, animator.GetRunner());
        }
        // Two more phases after the freeing: a stale entry for the playable or the runner would be
        // used here.
        GetDirectorManager().RunPhase(updatePhase);
        GetDirectorManager().RunPhase(writePhase);
        EXPECT_EQ(runnersBefore, GetDirectorManager().GetFrameRunnerCount());
    }
}

TEST_F(BehaviourAnimatorTest, BehaviourLinesNamingNoStateOrNoBehaviourBuildNothingAndUnknownMessagesWarn)
{
    Object& asset = MakeBehaviourAsset<RecordingStateScript>();
    m_Controller->SetStateMachineBehaviours({PPtr<Object>(&asset)});
    // Three ways to be wrong: a state that does not exist, an index past the single behaviour, and
    // no index at all. Each is the sixth line of the description.
    for (const char* line : {"behaviour Nowhere 0\n", "behaviour Bob 1\n", "behaviour Bob\n"})
    {
        LogCapture log;
        m_Controller->SetDescription(std::string(kSampleController) + line);
        // One bad line leaves no controller constant at all, not one with the line skipped.
        EXPECT_EQ(nullptr, m_Controller->GetControllerConstant(true)) << line;
        EXPECT_TRUE(log.Contains("line 6")) << line;
    }
    m_Controller->SetDescription(std::string(kSampleController) + "behaviour Bob 0\n");
    Animator& animator = MakeRig();
    Frame(animator);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetOwnedControllerPlayable()->GetAnimatorStateInfo(0, 0, info));
    LogCapture log;
    // No state message has the ID 3, so nothing is sent: the call answers false and a warning
    // names the ID.
    EXPECT_FALSE(animator.GetOwnedControllerPlayable()->SendStateMessage(info, 0, 3));
    EXPECT_TRUE(log.Contains("Unknow Message ID: 3"));
}

// ---- Managed state and transition records ----

TEST_F(AnimatorTest, TheCurrentStatesRecordMatchesItsNamesAndTagAsManagedCodeTestsThem)
{
    // The second layer plays the same clip under another state name, with a tag. Both layers run
    // at once, so each check is made against one record that must match and one that must not.
    m_Controller->SetDescription(std::string(kSampleController) + "layer Upper\nstate Wave clip Bob default tag Hands\n");
    Animator& animator = MakeRig();
    Frame(animator);
    // The native record is copied into the managed one byte by byte, which works only while both
    // have the same size and layout.
    static_assert(sizeof(AnimatorStateInfo) == sizeof(RovedEngine::AnimatorStateInfo));
    for (int32_t layer : {0, 1})
    {
        AnimatorStateInfo native;
        ASSERT_TRUE(animator.GetOwnedControllerPlayable()->GetAnimatorStateInfo(layer, 0, native));
        RovedEngine::AnimatorStateInfo info;
        std::memcpy(&info, &native, sizeof(info));
        const bool upper = layer == 1;
        // A state answers to its short name and to its path with the layer. The second layer's
        // state must not answer to Bob, though it plays the clip of that name.
        EXPECT_EQ(!upper, info.MatchesName(ri2var::StringNew("Bob")));
        EXPECT_EQ(!upper, info.MatchesName(ri2var::StringNew("Base.Bob")));
        EXPECT_EQ(upper, info.MatchesName(ri2var::StringNew("Upper.Wave")));
        EXPECT_FALSE(info.MatchesName(ri2var::StringNew("Spin")));
        EXPECT_EQ(upper, info.MatchesTag(ri2var::StringNew("Hands")));
        EXPECT_EQ(!upper, info.MatchesTag(ri2var::StringNew(""))) << "no tag hashes as the empty name";
        EXPECT_TRUE(info.get_loop());
        EXPECT_EQ(AnimatorStringToHash(upper ? "Wave" : "Bob"), info.get_nameHash());
    }
}

TEST_F(AnimatorTest, ATransitionsRecordTestsItsNameThenFullPathAndItsUserNameAlone)
{
    // The record takes the hash of the full path, of the user's name and of the short name, in
    // that order, then the time and the two flags. The last one, 2, reads as an entry transition
    // and not as an exit.
    RovedEngine::AnimatorTransitionInfo info{AnimatorStringToHash("Base.Bob -> Base.Spin"),
                                             AnimatorStringToHash("quick spin"), AnimatorStringToHash("Bob -> Spin"),
                                             0.5f, false, 2};
    EXPECT_TRUE(info.MatchesName(ri2var::StringNew("Bob -> Spin")));
    EXPECT_TRUE(info.MatchesName(ri2var::StringNew("Base.Bob -> Base.Spin")));
    EXPECT_FALSE(info.MatchesName(ri2var::StringNew("quick spin")));
    EXPECT_TRUE(info.MatchesUserName(ri2var::StringNew("quick spin")));
    EXPECT_FALSE(info.MatchesUserName(ri2var::StringNew("Bob -> Spin")));
    EXPECT_TRUE(info.get_entry());
    EXPECT_FALSE(info.get_exit());
}

TEST_F(AnimatorTest, TheAnimationClassTableFindsAllFourteenClassesAndClipRecordsForgetDeletedClips)
{
    LogCapture log;
    const AnimationScriptingClasses& c = GetAnimationScriptingClasses();
    for (ScriptingClassPtr klass :
         {c.animationEvent, c.animationState, c.animator, c.animatorClipInfo, c.animatorStateInfo,
          c.animatorTransitionInfo, c.animationClipPlayable, c.animationLayerMixerPlayable, c.animationMixerPlayable,
          c.animationPlayable, c.animatorControllerPlayable, c.customAnimationPlayable, c.humanBone, c.skeletonBone})
        EXPECT_NE(nullptr, klass);
    // A class that is not found is logged, so the missing message confirms the lookup beyond the
    // 14 pointers.
    EXPECT_FALSE(log.Contains("Unable to find"));

    // Each kind of animation playable answers its own managed class, and is an AnimationPlayable.
    AnimationClipPlayable clipPlayable;
    AnimationMixerPlayable mixer;
    AnimationLayerMixerPlayable layers;
    AnimationPosePlayable pose;
    AnimatorControllerPlayable controller;
    const struct
    {
        const AnimationPlayable& playable;
        ScriptingClassPtr own;
    } kinds[] = {{clipPlayable, c.animationClipPlayable},
                 {mixer, c.animationMixerPlayable},
                 {layers, c.animationLayerMixerPlayable},
                 {pose, c.animationPlayable},
                 {controller, c.animatorControllerPlayable}};
    for (const auto& kind : kinds)
    {
        EXPECT_EQ(kind.own, kind.playable.GetManagedClass());
        EXPECT_TRUE(kind.playable.IsManagedClassOf(kind.own));
        EXPECT_TRUE(kind.playable.IsManagedClassOf(c.animationPlayable));
        // Only the plain mixer counts as a mixer: the layer mixer has a separate class that does
        // not derive from it.
        EXPECT_EQ(kind.own == c.animationMixerPlayable, kind.playable.IsManagedClassOf(c.animationMixerPlayable));
        EXPECT_FALSE(kind.playable.IsManagedClassOf(c.customAnimationPlayable));
    }

    AnimationClip* clip = m_ClipObjects->clips[0];
    AnimatorClipInfo copy;
    CopyAnimatorClipInfo(AnimatorClipInfo{clip->GetInstanceID(), 0.25f}, copy);
    EXPECT_EQ(clip->GetInstanceID(), copy.clipInstanceID);
    EXPECT_EQ(0.25f, copy.weight);
    // An ID that belongs to no object. The copy gets 0 in its place and keeps the weight, so
    // managed code sees an empty clip and not a wrong one.
    CopyAnimatorClipInfo(AnimatorClipInfo{clip->GetInstanceID() + 1000000, 0.5f}, copy);
    EXPECT_EQ(0, copy.clipInstanceID);
    EXPECT_EQ(0.5f, copy.weight);
}

// ---- Animation events from the Animator ----

TEST_F(AnimatorTest, ClipEventsReachTheRigsScriptsOncePerPassWithTheAnimatorsRecords)
{
    AnimationEvent event;
    event.time = 1.0f;
    event.functionName = "TakeEvent";
    m_ClipObjects->clips[0]->AddEvent(event); // Bob, 2 s loop
    Animator& animator = MakeRig();
    AddScript<LegacyAnimationTests::EventScript>(animator.GetGameObject());
    LegacyAnimationTests::Received().clear();
    // 29 frames are 0.97 s, just short of the event. The next two pass it at 1.03 s.
    Frames(animator, 29);
    EXPECT_TRUE(LegacyAnimationTests::Received().empty());
    Frames(animator, 2); // past 1 s
    EXPECT_EQ((std::vector<std::string>{"TakeEvent:TakeEvent/2/none"}), LegacyAnimationTests::Received());
    Frames(animator, 45); // 2.5 s: the loop has not come round to 1 s again
    EXPECT_EQ(1u, LegacyAnimationTests::Received().size());
    // 96 frames in total are 3.2 s. The second loop passes its event at 3 s, so there are now two
    // calls.
    Frames(animator, 20); // 3.2 s
    EXPECT_EQ(2u, LegacyAnimationTests::Received().size());

    animator.SetFireEvents(false);
    // Goes on to 5.2 s and thus past the event at 5 s. With events switched off the count stays at
    // 2.
    Frames(animator, 60);
    EXPECT_EQ(2u, LegacyAnimationTests::Received().size());
}

// ---- Recorder ----

TEST_F(AnimatorTest, ANegativeSpeedRunsBackThroughTheRecordingAndForwardAgainFromTheFrameShown)
{
    Animator& animator = MakeRig();
    // Capacity 0 keeps every frame, so the run back can reach the very first one.
    animator.GetRecorder().SetFrameCapacity(0);
    animator.SetRecorderMode(2);
    animator.SetSpeed(-1.0f);
    Frame(animator);
    EXPECT_EQ(-1, animator.GetRecorder().GetEndIndex()) << "running back records nothing";
    // Nothing has been recorded yet. A negative speed must cope with that and stay at time 0.
    EXPECT_EQ(0.0f, animator.GetPlaybackTime()) << "an empty recording has nothing to show";

    animator.SetSpeed(1.0f);
    std::vector<float> heights; // after forward frame k + 1, recorded at time k steps
    for (int i = 0; i < 30; ++i)
    {
        Frame(animator);
        heights.push_back(QuadY());
    }
    // Thirty frames have the indices 0 to 29, and the last one was recorded at 29 steps.
    ASSERT_EQ(29, animator.GetRecorder().GetEndIndex());
    animator.SetSpeed(-1.0f);
    for (int back = 1; back <= 20; ++back)
    {
        Frame(animator);
        // Each frame back shows the recording one step earlier: after the first it is heights[28],
        // after the twentieth heights[9]. That is time 9 steps, or 0.3 s.
        ASSERT_NEAR(heights[size_t(29 - back)], QuadY(), 1e-4f) << back;
    }
    EXPECT_NEAR(9 * kStep, animator.GetPlaybackTime(), 1e-4f);
    // Only nine frames are left, so the last six of these ask for times before the start and get
    // the first frame each time.
    Frames(animator, 15); // past the first frame, which stays
    EXPECT_NEAR(heights[0], QuadY(), 1e-4f);
    EXPECT_EQ(0.0f, animator.GetPlaybackTime());

    // Forward again from the first frame's state (1 step): 15 frames later it is at 0.5 s.
    animator.SetSpeed(1.0f);
    Frames(animator, 15);
    EXPECT_NEAR(0.3f, QuadY(), 0.01f);
}

TEST_F(BehaviourAnimatorTest, ClipEventsFireOnTheMainThreadWhileImmediateDestructionIsRefused)
{
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "DestroyNow";
    m_ClipObjects->clips[0]->AddEvent(event);
    const bool ownJobSystem = GetJobSystemQueue() == nullptr;
    if (ownJobSystem)
        CreateJobSystem(2); // the evaluation that collects the events runs on workers
    Animator& animator = MakeRig();
    AddScript<DestroyingEventScript>(animator.GetGameObject());
    // The quad is what the event tries to destroy. The thread is noted here, on the main thread,
    // for the handler to compare with.
    DestroyingEventSeen() = DestroyingEvent{m_Quad, std::this_thread::get_id()};
    const int32_t quad = m_Quad->GetInstanceID();
    LogCapture log;
    // 20 frames are 0.67 s and pass the event at 0.5 s once.
    Frames(animator, 20);
    EXPECT_EQ(1, DestroyingEventSeen().calls);
    EXPECT_TRUE(DestroyingEventSeen().onMainThread);
    EXPECT_TRUE(DestroyingEventSeen().destructionDisallowed);
    EXPECT_TRUE(log.Contains("Destroying GameObjects immediately is not permitted")) << log.Count();
    // The refusal is more than a message: the object can still be found by its ID.
    EXPECT_NE(nullptr, GetInstanceIDMap().Find(quad));
    EXPECT_FALSE(GetDisallowImmediateDestroy()) << "allowed again after the pass";
    animator.Stop();
    if (ownJobSystem)
        DestroyJobSystem();
}

TEST_F(BehaviourAnimatorTest, OnlyAHumanAvatarsIKLayersTellScriptsOfTheirPassOncePerFrame)
{
    // The sample's own layer is layer 0 and has no IK mark; the added one is layer 1.
    m_Controller->SetDescription(std::string(kSampleController) + "layer Upper ik\nstate Wave clip Bob default\n");
    Animator& animator = MakeRig();
    AddScript<IKScript>(animator.GetGameObject());
    IKLayers().clear();
    Frames(animator, 3);
    EXPECT_FALSE(animator.IsHuman());
    EXPECT_TRUE(IKLayers().empty()) << "a non-human avatar has no IK pass";

    HumanBodyFixture body;
    vuzezuz::AvatarConstant* human = vuzezuz::CreateAvatarConstant(
        body.skeleton, body.defaultPose, nullptr, body.human, nullptr, -1, vuzezuz::XformIdentity(), body.allocator);
    SetAvatarConstantOf(animator, human);
    animator.InitializeGraph();
    ASSERT_TRUE(animator.IsHuman());
    Frames(animator, 3);
    // One entry for each of the three frames, all from layer 1. The unmarked layer 0 is evaluated
    // too but sends nothing.
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1}), IKLayers()) << "only the layer marked ik";

    // The constant belongs to this test. The Animator gives up its avatar and bindings first, so
    // that nothing points into the constant when it is destroyed.
    SetAvatarConstantOf(animator, nullptr);
    animator.ClearBindings();
    vuzezuz::DestroyAvatarConstant(human, body.allocator);
}

// ---- Root motion ----

namespace
{
// "Walk": a 1 s loop whose root goes 1 forward (z) per loop.
std::vector<ClipText> WalkClips()
{
    ClipText walk;
    walk.name = "Walk";
    walk.settings.cyclic = true;
    AnimationCurve z;
    for (float t : {0.0f, 1.0f})
    {
        // The value equals the time and the slope is 1, so the root moves at a steady speed of one
        // unit a second.
        Keyframe k(t, t);
        k.inSlope = k.outSlope = 1.0f;
        z.AddKey(k);
    }
    walk.curveNames.push_back("RootT.z");
    walk.curves.push_back(z);
    return {walk};
}

Vector3f Rotated(const Quaternionf& q, const Vector3f& v)
{
    // Turns the vector as q v q⁻¹, with the vector in the imaginary part. It gives the tests an
    // expectation that does not use the Animator's own math.
    const Quaternionf p = q * Quaternionf{v.x, v.y, v.z, 0.0f} * Inverse(q);
    return Vector3f{p.x, p.y, p.z};
}

// A quarter turn about y, which takes the walk's forward direction from z to x.
const Quaternionf kQuarterTurn = QuaternionFromEulerRad(Vector3f{0.0f, 1.5707964f, 0.0f}, kRotationOrderZXY);

// Walking, and a trigger that cross-fades into standing.
constexpr const char* kWalkController = "parameter trigger Stop\n"
                                        "state Walk clip Walk default\n"
                                        "state Stand clip Walk speed 0\n"
                                        "transition Walk -> Stand duration 0.25 when Stop\n";
} // namespace

TEST_F(BehaviourAnimatorTest, AClipsRootMotionMovesTheRigInItsOwnFrameUnlessAScriptTakesTheMove)
{
    UseClips(WalkClips(), "state Walk clip Walk default\n");
    struct Case
    {
        const char* name;
        bool apply;
        Quaternionf rotation;
        float scale;
        bool script;
    };
    for (const Case& c : {Case{"applied", true, Quaternionf(), 1.0f, false},
                          Case{"turned and scaled", true, kQuarterTurn, 2.0f, false},
                          Case{"not applied", false, Quaternionf(), 1.0f, false},
                          Case{"taken by a script", true, Quaternionf(), 1.0f, true}})
    {
        Animator& animator = MakeRig();
        Transform& rig = *animator.GetGameObject().GetTransform();
        rig.SetLocalRotation(c.rotation);
        rig.SetLocalScale(Vector3f{c.scale, c.scale, c.scale});
        animator.SetApplyRootMotion(c.apply);
        if (c.script)
            AddScript<MoveScript>(animator.GetGameObject());
        MovesTaken() = 0;
        // 45 frames cross the loop's end at 1 s. The position must go on to 1.5 and not jump back
        // to the clip's start.
        Frames(animator, 45); // 1.5 s, across the loop's end

        // The motion is read in the rig's frame whoever moves it.
        const Vector3f velocity = Rotated(c.rotation, Vector3f{0.0f, 0.0f, c.scale});
        EXPECT_NEAR(0.0f, Magnitude(velocity - animator.GetVelocity()), 1e-3f) << c.name;
        EXPECT_NEAR(0.0f, Magnitude(velocity * kStep - animator.GetDeltaPosition()), 1e-4f) << c.name;
        // The rig moves only if root motion is applied and no script handles the move. Velocity
        // and step are reported in all four cases, so a script can use them.
        const bool moves = c.apply && !c.script;
        EXPECT_NEAR(0.0f, Magnitude((moves ? velocity * 1.5f : Vector3f()) - rig.GetPosition()), 0.01f) << c.name;
        EXPECT_NEAR(1.0f, std::fabs(Dot(c.rotation, rig.GetRotation())), 1e-5f) << c.name;
        // The handler is called once in each frame, in place of the Animator's own move.
        EXPECT_EQ(c.script ? 45 : 0, MovesTaken()) << c.name;

        Frame(animator, 0.0f);
        // With a time step of 0 the velocity is 0 and not the quotient of the step and nothing.
        EXPECT_EQ(Vector3f(), animator.GetVelocity()) << c.name << ": no time, no velocity";
        animator.Stop(); // a phase's time step is its first runner's
    }
}

// ---- Target matching ----

TEST_F(AnimatorTest, AMatchBringsTheRootOntoTheTargetByItsEndOrAtOnceWhenTheStateIsLeft)
{
    UseClips(WalkClips(), kWalkController);
    struct Case
    {
        const char* name;
        Vector3f target;
        Quaternionf rotation;
        Vector3f weights;
        float rotationWeight;
        float start;
        float end;
        int stopAfter; // frames before the trigger leaves the state (0: never)
        Vector3f reached;
        Quaternionf turned;
        int lastFrame; // the frame the match ends in (give or take one: the end time is reached by steps)
    };
    const Vector3f all{1.0f, 1.0f, 1.0f};
    for (const Case& c : {
             // Start and end are fractions of the 1 s state, so an end of 0.5 is reached after
             // about 15 frames. The turned rig arrives at (1, 0, 2) facing along x.
             Case{"by the end", {1, 0, 2}, kQuarterTurn, all, 1.0f, 0.0f, 0.5f, 0, {1, 0, 2}, kQuarterTurn, 14},
             Case{"weighted axes", {1, 5, 2}, kQuarterTurn, {1, 0, 1}, 0.0f, 0.0f, 0.5f, 0, {1, 0, 2}, {}, 14},
             Case{"from a later start", {0, 0, 3}, {}, all, 0.0f, 0.5f, 0.8f, 0, {0, 0, 3}, {}, 23},
             Case{"leaving the state", {1, 0, 2}, {}, all, 0.0f, 0.0f, 0.9f, 3, {1, 0, 2}, {}, 4},
         })
    {
        Animator& animator = MakeRig();
        animator.SetApplyRootMotion(true);
        Transform& rig = *animator.GetGameObject().GetTransform();
        // Body part 0 is the root itself, which needs no human avatar.
        animator.MatchTarget(c.target, c.rotation, 0, c.weights, c.rotationWeight, c.start, c.end);
        ASSERT_TRUE(animator.IsMatchingTarget()) << c.name;
        int frame = 0;
        // The match ends by itself. The limit of 40 frames keeps a match that does not end from
        // hanging the test.
        while (animator.IsMatchingTarget() && frame < 40)
        {
            // The trigger comes before the fourth frame. In that frame the state is left, so the
            // rest of the distance is covered at once instead of by 0.9 s.
            if (frame == c.stopAfter && c.stopAfter > 0)
                animator.SetTrigger(uint32_t(AnimatorStringToHash("Stop")));
            Frame(animator);
            ++frame;
            // Before the start the walk alone moves it.
            if (float(frame) * kStep < c.start - kStep)
            {
                ASSERT_NEAR(0.0f, Magnitude(Vector3f{0.0f, 0.0f, float(frame) * kStep} - rig.GetPosition()), 1e-4f)
                    << c.name << " " << frame;
            }
        }
        EXPECT_NEAR(float(c.lastFrame), float(frame), 1.0f) << c.name;
        EXPECT_NEAR(0.0f, Magnitude(c.reached - rig.GetPosition()), 1e-3f) << c.name;
        EXPECT_NEAR(1.0f, std::fabs(Dot(c.turned, rig.GetRotation())), 1e-5f) << c.name;

        // The walk goes on from there, in the rig's new frame.
        if (c.stopAfter == 0)
        {
            Frame(animator);
            // The next step is read in the rig's new frame: after the quarter turn the walk adds
            // 1/30 to x, not to z.
            const Vector3f step = Rotated(c.turned, Vector3f{0.0f, 0.0f, kStep});
            EXPECT_NEAR(0.0f, Magnitude(c.reached + step - rig.GetPosition()), 1e-3f) << c.name;
        }
        animator.Stop();
    }
}

TEST_F(AnimatorTest, AMatchOfAnUnknownBodyPartOrOfABodyWithoutAHumanAvatarIsRefused)
{
    UseClips(WalkClips(), kWalkController);
    Animator& animator = MakeRig();
    // -1 and 6 lie outside the body parts. 1 and 5 are valid limbs, but this rig has no human
    // avatar to find them with.
    for (int32_t bodyPart : {-1, 6, 1, 5})
    {
        LogCapture log;
        animator.MatchTarget(Vector3f(), Quaternionf(), bodyPart, Vector3f{1, 1, 1}, 1.0f, 0.0f, 1.0f);
        EXPECT_FALSE(animator.IsMatchingTarget()) << bodyPart;
        // Each refusal logs exactly one message and starts no match.
        EXPECT_EQ(1, log.Count()) << bodyPart;
    }
    animator.Stop();
}

namespace
{
// A human walk over 2 s: the body goes 2 forward (z) at a height of 1, the feet
// and hands held at their own places beside it.
std::vector<ClipText> HumanWalkClips()
{
    ClipText walk;
    walk.name = "HumanWalk";
    walk.settings.stopTime = 2.0f;
    const struct
    {
        const char* name;
        // Each key is time, value and the two slopes. A single key holds its value for the whole
        // clip, so only the body's z moves.
        std::vector<std::vector<float>> keys;
    } curves[] = {
        {"RootT.y", {{0, 1, 0, 0}}},
        {"RootT.z", {{0, 0, 1, 1}, {2, 2, 1, 1}}},
        {"RootQ.w", {{0, 1, 0, 0}}},
        {"LeftFootT.x", {{0, -0.2f, 0, 0}}},
        {"LeftFootT.y", {{0, -0.9f, 0, 0}}},
        {"RightFootT.x", {{0, 0.2f, 0, 0}}},
        {"RightFootT.y", {{0, -0.9f, 0, 0}}},
        {"LeftHandT.x", {{0, -0.5f, 0, 0}}},
        {"LeftHandT.y", {{0, 0.3f, 0, 0}}},
        {"RightHandT.x", {{0, 0.5f, 0, 0}}},
        {"RightHandT.y", {{0, 0.3f, 0, 0}}},
    };
    for (const auto& curve : curves)
    {
        walk.curveNames.push_back(curve.name);
        walk.curves.push_back(MakeCurve(curve.keys));
    }
    // A w of 1 with the other three components left out is the identity: feet and hands do not
    // turn.
    for (const char* goal : {"LeftFootQ.w", "RightFootQ.w", "LeftHandQ.w", "RightHandQ.w"})
    {
        walk.curveNames.push_back(goal);
        walk.curves.push_back(MakeCurve({{0, 1, 0, 0}}));
    }
    return {walk};
}
} // namespace

TEST_F(AnimatorTest, AHumanRigWalksByItsClipAndAMatchBringsTheBodyPartTheClipPredictsOntoTheTarget)
{
    UseClips(HumanWalkClips(), "state HumanWalk clip HumanWalk default\n");
    BodyAvatar avatar;
    const auto makeHumanRig = [&]() -> Animator& {
        Animator& animator = MakeRig();
        // Builds the transforms below "Model" in the order of the avatar's nodes, so that a node
        // index is also an index here.
        std::vector<GameObject*> nodes{&MakeObject("Model", animator.GetGameObject().GetTransform())};
        for (int32_t n = 1; n <= BodyAvatar::kTail; ++n)
            nodes.push_back(&MakeObject(BodyAvatar::kNames[n], &T(*nodes[size_t(avatar.ParentOf(n))])));
        SetAvatarConstantOf(animator, avatar.constant);
        animator.SetApplyRootMotion(true);
        animator.InitializeGraph();
        return animator;
    };
    const auto release = [](Animator& animator) {
        // The avatar is a local of the test while the rigs live until TearDown. Each rig therefore
        // gives it up here, before the constant goes away.
        animator.Stop();
        SetAvatarConstantOf(animator, nullptr);
        animator.ClearBindings();
    };

    // Unmatched, the feet pivot holds still and the rig walks one forward a second.
    Animator& walker = makeHumanRig();
    ASSERT_TRUE(walker.IsHuman());
    Frames(walker, 15);
    EXPECT_NEAR(0.0f, Magnitude(Vector3f(0.0f, 0.0f, 0.5f) - walker.GetGameObject().GetTransform()->GetPosition()),
                1e-4f);
    release(walker);

    const Vector3f target(1.0f, 0.5f, 2.0f);
    std::vector<Vector3f> predicted;
    // Parts 1 to 5 are those beside the root: the body, the feet and the hands.
    for (int32_t bodyPart = 1; bodyPart <= 5; ++bodyPart)
    {
        Animator& animator = makeHumanRig();
        animator.MatchTarget(target, Quaternionf(), bodyPart, Vector3f(1, 1, 1), 0.0f, 0.0f, 0.5f);
        Frame(animator);
        // Taken after one frame, when the prediction has hardly been corrected yet. It shows where
        // the clip alone would bring the part.
        predicted.push_back(animator.GetTargetPosition());
        int frame = 1;
        float lastDistance = Magnitude(target - animator.GetTargetPosition());
        while (animator.IsMatchingTarget() && frame < 60)
        {
            Frame(animator);
            ++frame;
            // Each frame takes its share of what is left: steadily closer, never past.
            const float distance = Magnitude(target - animator.GetTargetPosition());
            EXPECT_LE(distance, lastDistance + 1e-4f) << bodyPart << " " << frame;
            lastDistance = distance;
        }
        // The end of 0.5 is half of the 2 s state, so 1 s or 30 frames.
        EXPECT_NEAR(30.0f, float(frame), 1.0f) << bodyPart << ": half of the 2 s state";
        EXPECT_NEAR(0.0f, lastDistance, 1e-3f) << bodyPart;
        release(animator);
    }
    // Each part is predicted at its own place.
    for (size_t a = 0; a < predicted.size(); ++a)
        for (size_t b = a + 1; b < predicted.size(); ++b)
            EXPECT_GT(Magnitude(predicted[a] - predicted[b]), 0.1f) << a + 1 << " and " << b + 1;
}

TEST_F(AnimatorTest, OnlyAStateAskingForFootIKMovesTheFeetOntoTheirGoals)
{
    // The feet's goals sit beside the clip's feet by the body's side offset: foot IK pulls the
    // feet there, a state without it leaves them where the clip put them.
    const auto leftFootX = [&](const char* description)
    {
        UseClips(HumanWalkClips(), description);
        BodyAvatar avatar;
        // Set before the Animator sees the avatar. Without an offset the goals would lie on the
        // clip's own feet, and foot IK would have nothing to correct.
        avatar.body.human->footSideOffset = 0.2f;
        Animator& animator = MakeRig();
        std::vector<GameObject*> nodes{&MakeObject("Model", animator.GetGameObject().GetTransform())};
        for (int32_t n = 1; n <= BodyAvatar::kTail; ++n)
            nodes.push_back(&MakeObject(BodyAvatar::kNames[n], &T(*nodes[size_t(avatar.ParentOf(n))])));
        SetAvatarConstantOf(animator, avatar.constant);
        animator.InitializeGraph();
        Frames(animator, 3);
        // The distance between the feet, left minus right. A shift of the whole body moves both
        // and cancels out.
        const float x = T(*nodes[HumanBodyFixture::kLeftFoot]).GetPosition().x -
                        T(*nodes[HumanBodyFixture::kRightFoot]).GetPosition().x;
        animator.Stop();
        SetAvatarConstantOf(animator, nullptr);
        animator.ClearBindings();
        return x;
    };
    // Both layers have the IK mark, so the only difference between the two runs is ik-feet on the
    // state.
    const float plain = leftFootX("layer Base ik\nstate HumanWalk clip HumanWalk default\n");
    const float corrected = leftFootX("layer Base ik\nstate HumanWalk clip HumanWalk default ik-feet\n");
    EXPECT_GT(std::fabs(corrected - plain), 0.05f) << plain << " " << corrected;
}

// ---- A human avatar's skeleton ----

TEST_F(BehaviourAnimatorTest, AHumanPoseIsWrittenToTheSkeletonBelowTheRootTheAvatarFindsAndRebindingPutsItBack)
{
    ClipText kick;
    kick.name = "Kick";
    kick.settings.cyclic = true;
    kick.curveNames.push_back("Left Upper Leg Front-Back");
    // The curve is flat at 0.5 over the whole clip, so the leg's angle is the same in each frame
    // and the number of frames does not matter.
    kick.curves.push_back(MakeCurve({{0, 0.5f, 0, 0}, {1, 0.5f, 0, 0}}));
    UseClips({kick}, "layer Base ik\nstate Kick clip Kick default\n");
    Animator& animator = MakeRig();
    BodyAvatar avatar;
    // The body below "Rig/Model": the avatar binds there, not at the rig.
    std::vector<GameObject*> nodes{&MakeObject("Model", animator.GetGameObject().GetTransform())};
    for (int32_t n = 1; n <= BodyAvatar::kTail; ++n)
        nodes.push_back(&MakeObject(BodyAvatar::kNames[n], &T(*nodes[size_t(avatar.ParentOf(n))])));
    Transform& model = T(*nodes[0]);
    Transform& spine = T(*nodes[HumanBodyFixture::kSpine]);
    Transform& leftLeg = T(*nodes[HumanBodyFixture::kLeftUpperLeg]);
    Transform& rightLeg = T(*nodes[HumanBodyFixture::kRightUpperLeg]);
    // Positions that differ from the avatar's pose. The model's must stay as it is; the spine's is
    // replaced while playing and must come back later.
    model.SetLocalPosition(Vector3f{0.0f, 0.0f, 3.0f});
    spine.SetLocalPosition(Vector3f{0.0f, 5.0f, 0.0f});
    SetAvatarConstantOf(animator, avatar.constant);
    animator.InitializeGraph();
    ASSERT_TRUE(animator.IsHuman());
    AddScript<PoseReadingIKScript>(animator.GetGameObject());
    // Set before the first frame, since the script reads through it without a check.
    WatchedTransform() = &leftLeg;
    Frame(animator);
    // A w of 1 would be the unturned leg. The pose must already be on the transforms when the
    // scripts are called, not only after the write.
    EXPECT_NE(1.0f, std::fabs(SeenInIKPass().w)) << "the IK pass sees the frame's pose";
    Frames(animator, 2);
    EXPECT_EQ((Vector3f{0.0f, 0.0f, 3.0f}), model.GetLocalPosition()) << "the avatar's root node is not written";
    EXPECT_NEAR(0.0f, Magnitude(Vector3f{0.0f, 0.2f, 0.0f} - spine.GetLocalPosition()), 1e-5f) << "the body's own";
    // Half the muscle's range of one radian.
    EXPECT_NEAR(0.5f, 2.0f * std::acos(std::min(1.0f, std::fabs(leftLeg.GetLocalRotation().w))), 1e-3f);
    EXPECT_NEAR(1.0f, std::fabs(rightLeg.GetLocalRotation().w), 1e-6f);

    animator.WriteDefaultPose();
    // The 5 from before the animation is back. The height the avatar gives the spine, 0.2, is only
    // what playing wrote.
    EXPECT_EQ((Vector3f{0.0f, 5.0f, 0.0f}), spine.GetLocalPosition());
    EXPECT_NEAR(1.0f, std::fabs(leftLeg.GetLocalRotation().w), 1e-6f);
    SetAvatarConstantOf(animator, nullptr);
    animator.ClearBindings();
}


// ---- Property curves ----

TEST_F(AnimatorTest, APropertyCurveDrivesTheObjectAtItsPathNotTheAnimatedRoot)
{
    AnimationCurve off;
    off.AddKey(Keyframe(0.0f, 0.0f));
    // The quad's own path, so the curve must switch off the quad and leave the rig active. An
    // object that switched itself off would also stop the Animator.
    m_ClipObjects->clips[0]->AddFloatCurve("Quad", ClassID::GameObject, "m_IsActive", off);
    Animator& animator = MakeRig();
    Frame(animator);
    EXPECT_FALSE(m_Quad->IsSelfActive());
    EXPECT_TRUE(animator.GetGameObject().IsSelfActive());
    animator.Stop();
}

// ---- An optimized hierarchy ----

namespace
{
// A generic avatar of an arm on a rig without its transforms: the root, "Arm" one
// up, "Arm/Hand" half further, "Arm/Hand/Tip" a quarter further; the second pose
// holds the arm three up. Node keys hash each node's own name.
struct ArmAvatar
{
    static constexpr const char* kNames[] = {"", "Arm", "Hand", "Tip"};
    static constexpr uint32_t kNodes = 4;
    CountingAllocator allocator;
    vuzezuz::Skeleton* skeleton;
    vuzezuz::SkeletonPose* rest;
    vuzezuz::SkeletonPose* second;
    std::vector<uint32_t> keys;
    vuzezuz::AvatarConstant* constant;

    ArmAvatar()
    {
        using namespace vuzezuz;
        skeleton = CreateSkeleton(kNodes, 0, allocator);
        rest = CreateSkeletonPose(*skeleton, allocator);
        second = CreateSkeletonPose(*skeleton, allocator);
        // The heights are relative to the parent, so in the rest pose the hand is 1.5 above the
        // root and the tip 1.75.
        const float up[kNodes] = {0.0f, 1.0f, 0.5f, 0.25f};
        std::string path;
        for (uint32_t n = 0; n < kNodes; ++n)
        {
            // Grows the path node by node: "", "Arm", "Arm/Hand", "Arm/Hand/Tip". No slash comes
            // before the first name, since the root's is empty.
            path += n > 1 ? std::string("/") + kNames[n] : std::string(kNames[n]);
            skeleton->nodes[n].parentId = int32_t(n) - 1;
            // The ID hashes the whole path, as the clips name it. The key below hashes the name
            // alone, which is how an exposed child directly below the rig finds its node.
            skeleton->ids[n] = AnimationNameHash(path.c_str());
            keys.push_back(AnimationNameHash(kNames[n]));
            rest->values[n].t = second->values[n].t = float4{0.0f, up[n], 0.0f, 0.0f};
        }
        // Raises the arm by 2 against the rest pose, so the hand comes to 3.5. A result shows from
        // its height which of the two poses it was made from.
        second->values[1].t.y = 3.0f;
        constant = CreateAvatarConstant(skeleton, rest, second, nullptr, nullptr, -1, XformIdentity(), allocator);
        constant->m_NodeKeyArray.count = kNodes;
        // The constant borrows the vector's memory, so the vector must not grow after this and has
        // to live as long as the constant.
        constant->m_NodeKeyArray.data = keys.data();
    }
    ~ArmAvatar()
    {
        vuzezuz::DestroyAvatarConstant(constant, allocator);
        vuzezuz::DestroySkeletonPose(second, allocator);
        vuzezuz::DestroySkeletonPose(rest, allocator);
        vuzezuz::DestroySkeleton(skeleton, allocator);
    }
};

// "Swing": the arm turns 90 degrees about z over its 1 s loop and is twice as wide;
// the tip's game object is switched off.
std::vector<ClipText> SwingClips()
{
    ClipText swing;
    swing.name = "Swing";
    swing.settings.cyclic = true;
    swing.settings.stopTime = 1.0f;
    swing.curveNames = {"Arm/localEulerAngles.z", "Arm/localScale.x"};
    // The angle runs straight from 0 to 90 degrees over the second, 3 degrees a frame. The scale
    // is 2 throughout.
    swing.curves = {MakeCurve({{0, 0, 90, 90}, {1, 90, 90, 90}}), MakeCurve({{0, 2, 0, 0}, {1, 2, 0, 0}})};
    return {swing};
}

class OptimizedAnimatorTest : public AnimatorTest
{
protected:
    // "Rig" (at (5, 0, 0), turned a quarter about y) with its exposed "Hand" and "Tip".
    Animator& MakeOptimizedRig(int32_t culling = Animator::kCullAlwaysAnimate)
    {
        UseClips(SwingClips(), "state Swing clip Swing default\n");
        AnimationCurve off;
        off.AddKey(Keyframe(0.0f, 0.0f));
        // The curve names the tip by its path in the skeleton. On the rig the tip is a direct
        // child, so this path does not exist among the transforms.
        m_ClipObjects->clips[0]->AddFloatCurve("Arm/Hand/Tip", ClassID::GameObject, "m_IsActive", off);
        Animator& animator = MakeRig(culling);
        Transform& rig = *animator.GetGameObject().GetTransform();
        // Both hang directly below the rig, and there is no Arm at all: what the arm does can
        // reach them only through the skeleton pose.
        m_Hand = &T(MakeObject("Hand", &rig));
        m_Tip = &T(MakeObject("Tip", &rig));
        rig.SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
        rig.SetRotation(kQuarterTurnY);
        // The order matters: the graph that MakeRig built is for a hierarchy with transforms, so
        // the flag and the avatar are set first and the graph is built again.
        animator.SetHasTransformHierarchy(false);
        SetAvatarConstantOf(animator, m_Avatar.constant);
        animator.InitializeGraph();
        return animator;
    }
    // Where the swing puts a node's origin relative to the root at the angle.
    static Vector3f SwungOffset(float degrees, float along)
    {
        // The arm's origin is 1 up and the node lies further along the arm, which turns about z.
        // At 45 degrees a hand 0.5 along it is at (-0.354, 1.354, 0).
        const float radians = degrees * 0.017453292f;
        return Vector3f(-along * std::sin(radians), 1.0f + along * std::cos(radians), 0.0f);
    }

    const Quaternionf kQuarterTurnY = QuaternionFromEulerRad(Vector3f(0.0f, 1.5707964f, 0.0f), kRotationOrderZXY);
    ArmAvatar m_Avatar;
    Transform* m_Hand = nullptr;
    Transform* m_Tip = nullptr;
};

Vector3f Translation(const Matrix4x4f& m)
{
    return Vector3f(m.m_Data[12], m.m_Data[13], m.m_Data[14]);
}
} // namespace

TEST_F(OptimizedAnimatorTest, ExposedTransformsFollowTheSkeletonPoseRelativeToItsRootAndRebindingRestoresTheRestPose)
{
    Animator& animator = MakeOptimizedRig();
    ASSERT_NE(nullptr, animator.GetExposedTransforms());
    ASSERT_EQ(2u, animator.GetExposedTransforms()->entries.size());
    const Vector3f quadBefore = m_Quad->GetTransform()->GetLocalPosition();
    Frames(animator, 15); // 0.5 s: the arm turned 45 degrees

    struct Case
    {
        Transform* transform;
        float along;
    };
    // The distances from the arm's origin add up: 0.5 for the hand, and 0.25 more for the tip.
    for (const Case& c : {Case{m_Hand, 0.5f}, Case{m_Tip, 0.75f}})
    {
        const std::string name = c.transform->GetGameObject().GetName();
        // Compared in local space, so the rig's own place and turn must not enter. The pose is
        // relative to the skeleton's root.
        EXPECT_NEAR(0.0f, Magnitude(SwungOffset(45.0f, c.along) - c.transform->GetLocalPosition()), 1e-3f) << name;
        const Quaternionf q = c.transform->GetLocalRotation();
        EXPECT_NEAR(45.0f, 2.0f * std::atan2(q.z, q.w) * 57.29578f, 0.1f) << name;
        EXPECT_NEAR(0.0f, Magnitude(Vector3f(2.0f, 1.0f, 1.0f) - c.transform->GetLocalScale()), 1e-4f)
            << name << ": the arm's scale reaches the transforms below it";
    }
    EXPECT_TRUE(animator.IsSkeletonPoseReady());
    EXPECT_EQ(quadBefore, m_Quad->GetTransform()->GetLocalPosition()) << "no node is named after it";
    EXPECT_FALSE(m_Tip->GetGameObject().IsSelfActive()) << "a field curve binds on the exposed transform";
    EXPECT_TRUE(animator.GetGameObject().IsSelfActive());

    // The default pose of an optimized rig is its avatar's rest pose.
    animator.WriteDefaultPose();
    // 1 + 0.5 from the rest pose. The second pose, with the arm at 3, would give 3.5 and must not
    // be used here.
    EXPECT_NEAR(0.0f, Magnitude(Vector3f(0.0f, 1.5f, 0.0f) - m_Hand->GetLocalPosition()), 1e-5f);
    EXPECT_NEAR(1.0f, std::fabs(m_Hand->GetLocalRotation().w), 1e-6f);
    EXPECT_NEAR(0.0f, Magnitude(Vector3f(1.0f, 1.0f, 1.0f) - m_Hand->GetLocalScale()), 1e-5f);
    EXPECT_NEAR(0.0f, Magnitude(Vector3f(0.0f, 1.75f, 0.0f) - m_Tip->GetLocalPosition()), 1e-5f);
    animator.InitializeGraph();
    EXPECT_NE(nullptr, animator.GetExposedTransforms());
    animator.Stop();
    SetAvatarConstantOf(animator, nullptr);
    animator.ClearBindings();
}

// The animation module created alone, and a job system for the skinning jobs;
// both gone at the end.
struct AnimationModuleScope
{
    EngineModuleCallbacks block;
    // Initialized before the constructor's body runs, so it tells whether a job system existed
    // before this scope made one.
    bool ownJobSystem = GetJobSystemQueue() == nullptr;
    AnimationModuleScope()
    {
        RegisterAnimationModule();
        // Registering only makes the module known. Its callbacks are collected into the block, and
        // the create callback is what brings it into being.
        GetEngineModuleRegistration(EngineModule::Animation)(block);
        block.moduleCreate.Invoke();
        if (ownJobSystem)
            CreateJobSystem(1);
    }
    ~AnimationModuleScope()
    {
        // The workers go before the module, so no job can still run in the module's code while it
        // shuts down.
        if (ownJobSystem)
            DestroyJobSystem();
        block.moduleShutdown.Invoke();
    }
};

TEST_F(OptimizedAnimatorTest, TheSkinningJobReadsTheWrittenPoseThroughTheModuleAndTheSecondPoseWhileCulled)
{
    AnimationModuleScope scope;
    IAnimation* module = GetIAnimation();
    const SkinningPoseJobFunction skinning = GetSkinningPoseJob();
    ASSERT_NE(nullptr, module);
    ASSERT_NE(nullptr, skinning);
    // The hand and the tip are named by their node IDs. The hand's index is 2, as the root and the
    // arm come before it.
    const int32_t ids[] = {int32_t(AnimationNameHash("Arm/Hand")), int32_t(AnimationNameHash("Arm/Hand/Tip"))};
    Matrix4x4f output[2];
    uint16_t bones[2] = {};
    // Queues the installed job after the Animator's fence, as a skinned mesh does.
    const auto queueSkinning = [&](Animator& animator, bool global) {
        auto* record = NewWithLabel<SkinningPoseJob>(kMemTempJobAlloc);
        record->animator = &animator;
        record->boneIndices = bones;
        record->boneCount = 2;
        record->global = global;
        record->output = output;
        auto& fence = *static_cast<JobGroupFence*>(module->GetJobFence(animator));
        JobGroupFence next;
        // The job starts after whatever the Animator has running. Its own fence is then stored as
        // the Animator's, so that the next update waits until the skinning has read the pose.
        QueueJobAfter(next, skinning, record, fence);
        fence = next;
    };

    Animator& animator = MakeOptimizedRig();
    ASSERT_TRUE(module->BindSkeletonBones(animator, ids, 2, bones));
    EXPECT_EQ(2, bones[0]);
    Frames(animator, 15);
    // Relative to the root node, then in the world; the next update waits for the job.
    queueSkinning(animator, false);
    Frame(animator);
    // The frame above has moved the arm on to 48 degrees, but the output still shows 45: the job
    // read the pose before the update changed it.
    EXPECT_NEAR(0.0f, Magnitude(SwungOffset(45.0f, 0.5f) - Translation(output[0])), 1e-3f);
    EXPECT_NEAR(0.0f, Magnitude(SwungOffset(45.0f, 0.75f) - Translation(output[1])), 1e-3f);
    // The length of the first column is the scale along x, which is the arm's 2 passed down to the
    // hand.
    EXPECT_NEAR(2.0f, Magnitude(Vector3f(output[0].m_Data[0], output[0].m_Data[1], output[0].m_Data[2])), 1e-3f);
    queueSkinning(animator, true);
    WaitForJobGroupFence(animator.GetJobFence());
    // 16 frames at 3 degrees each.
    const float degrees = 48.0f; // one frame further
    // Global matrices include the rig: the offset is turned by its quarter turn and moved by its x
    // = 5.
    const Vector3f world = Vector3f(5.0f, 0.0f, 0.0f) + Rotated(kQuarterTurnY, SwungOffset(degrees, 0.5f));
    EXPECT_NEAR(0.0f, Magnitude(world - Translation(output[0])), 1e-3f);
    // A changed avatar drops the Animator's bindings, which tells whatever mapped
    // bones onto the avatar.
    const ObjectEventCallback countClears = [](void* count, Object*, int32_t code) {
        *static_cast<int*>(count) += code == kObjectEventAnimatorBindingsCleared ? 1 : 0;
    };
    int clears = 0;
    Object::AttachEventCallback(&animator, countClears, &clears);
    animator.Stop();
    SetAvatarConstantOf(animator, nullptr);
    // One notice for one change: stopping the Animator sends none of this kind, or the count would
    // be 2.
    EXPECT_EQ(1, clears);
    EXPECT_FALSE(animator.IsInitialized());
    // The callback holds the address of a local, so it is detached before that local goes out of
    // scope.
    Object::DetachEventCallback(&animator, countClears, &clears);

    // Updated but not written while unseen: the second pose at the avatar's root.
    Animator& culled = MakeOptimizedRig(Animator::kCullUpdateTransforms);
    ASSERT_FALSE(culled.IsVisible());
    ASSERT_TRUE(module->BindSkeletonBones(culled, ids, 2, bones));
    Frames(culled, 15);
    EXPECT_FALSE(culled.IsSkeletonPoseReady());
    queueSkinning(culled, false);
    WaitForJobGroupFence(culled.GetJobFence());
    // The arm of the second pose at 3 and the hand 0.5 above it. The swing was evaluated but not
    // written, so none of its turn shows.
    EXPECT_NEAR(0.0f, Magnitude(Vector3f(0.0f, 3.5f, 0.0f) - Translation(output[0])), 1e-5f);
    queueSkinning(culled, true);
    WaitForJobGroupFence(culled.GetJobFence());
    // The offset lies on the axis the rig is turned about, so the turn does not change it and only
    // x = 5 is added.
    EXPECT_NEAR(0.0f, Magnitude(Vector3f(5.0f, 3.5f, 0.0f) - Translation(output[0])), 1e-4f);
    EXPECT_EQ(Vector3f(), m_Hand->GetLocalPosition()) << "nothing written";
    culled.Stop();
    SetAvatarConstantOf(culled, nullptr);
    culled.ClearBindings();
}
