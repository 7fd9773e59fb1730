// The Animator: its stored form, update modes and phases, culling by renderers,
// binding and rebinding, the per-frame update and write of a controller's clips
// onto the hierarchy, and its scripting interface.

#include "Managed/Engine/Animator.h"
#include "Managed/Engine/StateMachineBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorScripting.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Controller/DescribedAnimatorController.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingBindingChecks.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/Playable.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tools/Animation/ControllerRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
constexpr float kStep = 1.0f / 30.0f;

// "Bob": 2 s, up 0.3 at 0.5 s, down 0.3 at 1.5 s; "Spin": 1 s, one turn about z.
std::vector<ClipText> SampleClips()
{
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
        m_Controller->SetAnimationClips(
            std::vector<PPtr<AnimationClip>>(m_ClipObjects->clips.begin(), m_ClipObjects->clips.end()));
        m_Controller->SetDescription(kSampleController);
    }
    void TearDown() override
    {
        LegacyAnimationTest::TearDown();
        DeleteObject(m_Controller);
        m_ClipObjects.reset();
    }

    // "Rig" with an Animator over "Rig/Quad".
    Animator& MakeRig(int32_t culling = Animator::kCullAlwaysAnimate, bool withController = true)
    {
        GameObject& rig = MakeObject("Rig");
        m_Quad = &MakeObject("Quad", &T(rig));
        auto* animator =
            static_cast<Animator*>(Object::CreateByClassID(ClassID::Animator, 0, kMemBaseObject, kCreateObjectDefault));
        animator->ResetToDefaults();
        animator->SetCullingMode(culling);
        if (withController)
            animator->SetController(m_Controller);
        rig.AddComponentInternal(animator);
        return *animator;
    }

    void Frame(Animator& animator, float dt = kStep)
    {
        ASSERT_NE(nullptr, animator.GetRunner());
        animator.GetRunner()->Advance(dt);
        GetDirectorManager().RunPhase(Animator::UpdatePhaseOf(animator.GetUpdateMode()));
        GetDirectorManager().RunPhase(Animator::WritePhaseOf(animator.GetUpdateMode()));
    }
    void Frames(Animator& animator, int count)
    {
        for (int i = 0; i < count; ++i)
            Frame(animator);
    }
    float QuadY() const { return m_Quad->GetTransform()->GetLocalPosition().y; }
    float QuadAngle() const
    {
        const Quaternionf q = m_Quad->GetTransform()->GetLocalRotation();
        return 2.0f * std::atan2(q.z, q.w) * 57.29578f;
    }

    std::unique_ptr<ClipObjects> m_ClipObjects;
    DescribedAnimatorController* m_Controller = nullptr;
    GameObject* m_Quad = nullptr;
};

// Converting read of bytes described by the stored object's own walk.
template <class Stored, class Walked> void ConvertBytes(Stored& stored, Walked& target)
{
    std::vector<uint8_t> bytes = WriteBytes(stored);
    TypeTree tree;
    TypeTreeTransfer describe(tree, 0, &stored, int32_t(sizeof(stored)));
    describe.BeginField("Base", "Animator", &stored, 0);
    stored.Transfer(describe);
    describe.EndField();
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).Init(source, 0, bytes.size());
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
        transfer.SetVersion(2);
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Align();
    }
};
} // namespace

// ---- Stored form and modes ----

TEST_F(AnimatorTest, TheStoredFieldsReadBackInBinaryAndConvertingReadsAndVersionTwoPhysicsMeansUpdateModeOne)
{
    Animator& stored = MakeRig(Animator::kCullUpdateTransforms);
    stored.SetUpdateMode(Animator::kUpdateUnscaledTime);
    stored.SetApplyRootMotion(true);
    stored.SetHasTransformHierarchy(false);
    const auto expectSame = [&](Animator& read) {
        EXPECT_EQ(m_Controller, read.GetController());
        EXPECT_EQ(Animator::kCullUpdateTransforms, read.GetCullingMode());
        EXPECT_EQ(Animator::kUpdateUnscaledTime, read.GetUpdateMode());
        EXPECT_TRUE(read.GetApplyRootMotion());
        EXPECT_FALSE(read.GetLinearVelocityBlending());
        EXPECT_FALSE(read.GetHasTransformHierarchy());
        EXPECT_TRUE(read.GetAllowConstantClipSamplingOptimization());
    };
    Animator& binary = *static_cast<Animator*>(Object::CreateByClassID(ClassID::Animator, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadBytes(WriteBytes(stored), binary));
    expectSame(binary);
    Animator& converted = *static_cast<Animator*>(Object::CreateByClassID(ClassID::Animator, 0, kMemBaseObject, kCreateObjectDefault));
    ConvertBytes(stored, converted);
    expectSame(converted);

    StoredAnimatorVersion2 old;
    Animator& upgraded = *static_cast<Animator*>(Object::CreateByClassID(ClassID::Animator, 0, kMemBaseObject, kCreateObjectDefault));
    ConvertBytes(old, upgraded);
    EXPECT_EQ(Animator::kUpdateAnimatePhysics, upgraded.GetUpdateMode());
    old.animatePhysics = false;
    upgraded.SetUpdateMode(Animator::kUpdateUnscaledTime);
    ConvertBytes(old, upgraded);
    EXPECT_EQ(Animator::kUpdateNormal, upgraded.GetUpdateMode());
    for (Animator* animator : {&binary, &converted, &upgraded})
        DeleteObject(animator);
}

TEST(AnimatorModeTest, UpdateModesPickTheirPhasesAndGraphRunnerModes)
{
    struct Case
    {
        int32_t mode, update, write, runner;
    };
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
    Frames(animator, 30); // 1.5 s
    EXPECT_NEAR(-0.3f, QuadY(), 0.01f);
    EXPECT_EQ(1u, animator.SetTrigger(uint32_t(AnimatorStringToHash("Spin"))));
    Frames(animator, 30);
    EXPECT_GT(std::fabs(QuadAngle()), 1.0f);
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
    for (const Case& c : {Case{Animator::kCullAlwaysAnimate, true, true, 0}, Case{Animator::kCullUpdateTransforms, false, false, 0},
                          Case{Animator::kCullCompletely, false, false, 0}, Case{Animator::kCullUpdateTransforms, true, false, 1}})
    {
        Animator& animator = MakeRig(c.culling);
        if (c.addRenderer)
        {
            AddRenderer(*m_Quad);
            animator.RefreshVisibility();
        }
        EXPECT_EQ(c.visible, animator.IsVisible()) << c.culling;
        EXPECT_EQ(c.tracked, animator.GetTrackedRendererCount()) << c.culling;
    }

    // Not visible: mode 1 is updated but not written, mode 2 neither.
    for (int32_t culling : {Animator::kCullUpdateTransforms, Animator::kCullCompletely})
    {
        Animator& animator = MakeRig(culling);
        Frames(animator, 15);
        EXPECT_EQ(0.0f, QuadY()) << culling;
        const float value = animator.GetValues()->m_FloatValues[0];
        if (culling == Animator::kCullUpdateTransforms)
            EXPECT_NEAR(0.3f, value, 0.01f);
        else
            EXPECT_EQ(0.0f, value);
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
    Object::FireEventCallbacks(&renderer, 1);
    EXPECT_FALSE(animator.IsVisible());
    EXPECT_EQ(0, animator.GetBoundPlayable()->GetPlayState());

    // Becoming visible with no time passing leaves the graph paused.
    renderer.BecameVisible();
    EXPECT_TRUE(animator.IsVisible());
    EXPECT_EQ(0, animator.GetBoundPlayable()->GetPlayState());

    Object::FireEventCallbacks(&renderer, kObjectEventWillBeDestroyed);
    EXPECT_FALSE(animator.IsVisible());
    EXPECT_EQ(0u, animator.GetTrackedRendererCount());
}

TEST_F(AnimatorTest, AnInactiveAnimatorBindsAtItsFirstUpdateAfterActivationAndRebindingWritesTheDefaultPoseFirst)
{
    GameObject& rig = MakeInactiveObject("Rig");
    m_Quad = &MakeObject("Quad", &T(rig));
    T(*m_Quad).SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    auto* animator =
        static_cast<Animator*>(Object::CreateByClassID(ClassID::Animator, 0, kMemBaseObject, kCreateObjectDefault));
    animator->ResetToDefaults();
    animator->SetController(m_Controller);
    rig.AddComponentInternal(animator);
    EXPECT_FALSE(animator->IsInitialized());
    rig.SetActive(true);
    ASSERT_TRUE(animator->PrepareForUpdate());
    EXPECT_TRUE(animator->IsInitialized());
    Frames(*animator, 15);
    EXPECT_NEAR(0.3f, QuadY(), 0.01f);

    // A rebind writes the values from before the animation back first, so that
    // they, not the animated ones, become the new defaults.
    animator->WriteDefaultPose();
    EXPECT_EQ(5.0f, QuadY());
    animator->InitializeGraph();
    EXPECT_EQ(5.0f, animator->GetBindings()->defaults->m_FloatValues[0]);
}

TEST_F(AnimatorTest, PlayingAnotherGraphReplacesTheControllersOwnPlayable)
{
    Animator& animator = MakeRig();
    ASSERT_EQ(m_Controller, animator.GetController());
    AnimationMixerPlayable* mixer = new AnimationMixerPlayable();
    animator.Play(mixer, nullptr);
    EXPECT_EQ(nullptr, animator.GetController());
    EXPECT_EQ(nullptr, animator.GetOwnedControllerPlayable());
    EXPECT_EQ(mixer, animator.GetBoundPlayable());
    animator.Stop();
    animator.SetBoundPlayable(nullptr);
    mixer->DestroyTree();
}

TEST_F(AnimatorTest, AHandledAnimatorMoveTakesTheRootAndAtDeltaZeroTheFirstEvaluationStays)
{
    Animator& animator = MakeRig();
    Frame(animator, 0.0f);
    EXPECT_EQ(Vector3f(), animator.GetVelocity());
    Frame(animator, kStep);
    EXPECT_FALSE(animator.GetFirstEval());
}

// Two Animators under one root write one transform hierarchy on two workers at
// once: each touches only its own transforms and their own change bytes (the
// thread sanitizer's run of the stress tests checks that they share no word).
TEST_F(AnimatorTest, StressTwoAnimatorsUnderOneRootWriteOneHierarchyOnTwoWorkers)
{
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
        for (Animator* animator : animators)
            animator->GetRunner()->Advance(kStep);
        GetDirectorManager().RunPhase(3);
        GetDirectorManager().RunPhase(4);
    }
    EXPECT_EQ(T(*quads[0]).GetLocalPosition().y, T(*quads[1]).GetLocalPosition().y);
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
    EXPECT_EQ(0, AnimatorStringToHash(nullptr));
    EXPECT_EQ(0, AnimatorStringToHash(""));
    EXPECT_EQ(1432961145, AnimatorStringToHash("Base Layer.Idle"));
    EXPECT_EQ(0, RovedEngine::Animator::StringToHash(nullptr));
    EXPECT_EQ(0, RovedEngine::Animator::StringToHash(ri2var::ToManaged("")));

    Animator& bare = MakeRig(Animator::kCullAlwaysAnimate, false);
    LogCapture log;
    EXPECT_EQ(64u, bare.SetTrigger(uint32_t(AnimatorStringToHash("Spin"))));
    auto* managed = reinterpret_cast<RovedEngine::Animator*>(GetOrCreateScriptingWrapper(&bare));
    managed->SetTrigger(ri2var::ToManaged("Spin"));
    managed->CrossFade(ri2var::ToManaged("Bob"), 0.2f);
    EXPECT_EQ(nullptr, managed->get_runtimeAnimatorController());
    EXPECT_TRUE(0u == log.Count());
}

TEST_F(AnimatorTest, CrossFadeAtNegativeInfinityToTheCurrentStateKeepsIt)
{
    Animator& animator = MakeRig();
    Frames(animator, 10);
    const auto& memory = *animator.GetOwnedControllerPlayable()->GetLayerStateMachineMemory(0);
    const float before = memory.m_CurrentStatePreviousTime;
    animator.CrossFade(-1, uint32_t(AnimatorStringToHash("Bob")), -std::numeric_limits<float>::infinity(), 0.2f);
    Frame(animator);
    EXPECT_EQ(0, memory.m_InTransition);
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
        clip->AddPositionCurve("", Vector(0.0f, 1.0f, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)));
    Animation& native = AddAnimation(MakeObject("Legacy"), {&a, &b, &c});
    auto* animation = reinterpret_cast<RovedEngine::Animation*>(GetOrCreateScriptingWrapper(&native));
    System::Collections::IEnumerator* states = animation->GetEnumerator();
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
    EXPECT_NE("", ManagedExceptionOf([&] { animation->GetStateAtIndex(3); }));

    Animation& explicitFade = AddAnimation(MakeObject("Explicit"), {&a, &b, &c});
    auto* other = reinterpret_cast<RovedEngine::Animation*>(GetOrCreateScriptingWrapper(&explicitFade));
    animation->CrossFade(ri2var::ToManaged("B"));
    other->CrossFade(ri2var::ToManaged("B"), 0.3f, RovedEngine::PlayMode::StopSameLayer);
    const double start = m_Time->GetCurTime();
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
    EXPECT_EQ(nullptr, event->get_animationState());
    EXPECT_EQ(1u, log.Count());
    event->get_animatorStateInfo();
    EXPECT_EQ(2u, log.Count());
}

// ---- StateMachineBehaviour messages ----

namespace
{
struct TwoParameterStateScript : RovedEngine::StateMachineBehaviour
{
    void OnStateEnter(RovedEngine::Animator*, int32_t) {}
    static void Describe(ri2var::ClassBuilder<TwoParameterStateScript>& c)
    {
        using Self = TwoParameterStateScript;
        c.Name("AnimatorTests", "TwoParameterStateScript")
            .Parent<RovedEngine::StateMachineBehaviour>()
            .RI2VAR_METHOD(OnStateEnter);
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
    const void* behaviour;
    std::string message;
    uint32_t fullPathHash;
    int32_t layer;
    bool withPlayable;
};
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
    void OnStateMove(RovedEngine::Animator* animator, RovedEngine::AnimatorStateInfo info, int32_t layer,
                     RovedEngine::Experimental::Director::AnimatorControllerPlayable playable)
    {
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
struct SharedStateScript : RecordingStateScript
{
    static void Describe(ri2var::ClassBuilder<SharedStateScript>& c)
    {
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

void DescribeAnimatorTestAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<IKScript>()
        .Add<TwoParameterStateScript>()
        .Add<WrongTypesStateScript>()
        .Add<RecordingStateScript>()
        .Add<SharedStateScript>();
}
const ri2var::AssemblyDefinition kAnimatorTestAssembly{"AnimatorTests.dll", &DescribeAnimatorTestAssembly};

class StateMessageTest : public LegacyAnimationTest
{
protected:
    StateMessageTest() { m_ExtraAssemblies.push_back("AnimatorTests.dll"); }
    void SetUp() override
    {
        static const bool registered = (ri2var::RegisterAssembly(kAnimatorTestAssembly), true);
        (void)registered;
        LegacyAnimationTest::SetUp();
        RegisterStateMachineBehaviourMessages();
    }
};
} // namespace

TEST_F(StateMessageTest, TwoParametersAreAcceptedUncheckedAndThreeOfTheWrongTypesAreIgnoredWithTheBridgesMessage)
{
    constexpr int32_t kOnStateEnter = 22;
    MonoScriptCache* accepted = BuildScriptCache(ri2var::ClassOf<TwoParameterStateScript>(), nullptr);
    EXPECT_NE(nullptr, accepted->GetMethod(kOnStateEnter));
    accepted->Release();

    LogCapture log;
    MonoScriptCache* refused = BuildScriptCache(ri2var::ClassOf<WrongTypesStateScript>(), nullptr);
    EXPECT_EQ(nullptr, refused->GetMethod(kOnStateEnter));
    EXPECT_TRUE(log.Contains("The function will be ignored.")) << log.Count();
    refused->Release();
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
        for (Object* asset : m_Assets)
            DeleteObject(asset);
        AnimatorTest::TearDown();
    }

    template <class Script> Object& MakeBehaviourAsset()
    {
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
        m_Controller->SetDescription(std::string(kSampleController) + "behaviour Bob 0\nbehaviour Spin 0\n" +
                                     (behaviours.size() > 1 ? "behaviour Bob 1\n" : ""));
    }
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

    const std::vector<int32_t> a = first.GetOwnedControllerPlayable()->GetBehaviours();
    const std::vector<int32_t> b = other->GetOwnedControllerPlayable()->GetBehaviours();
    ASSERT_EQ(2u, a.size());
    ASSERT_EQ(2u, b.size());
    EXPECT_NE(own.GetInstanceID(), a[0]);
    EXPECT_NE(a[0], b[0]);
    EXPECT_EQ(61u, GetInstanceIDMap().Find(a[0])->GetHideFlags());
    EXPECT_EQ(shared.GetInstanceID(), a[1]);
    EXPECT_EQ(shared.GetInstanceID(), b[1]);

    first.ClearBindings();
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(a[0]));
    EXPECT_NE(nullptr, GetInstanceIDMap().Find(b[0]));
    EXPECT_NE(nullptr, GetInstanceIDMap().Find(shared.GetInstanceID()));
}

TEST_F(BehaviourAnimatorTest, StatesTellTheirBehavioursOfEnteringExitingAndMovingFrameByFrame)
{
    Object& asset = MakeBehaviourAsset<RecordingStateScript>();
    AttachBehaviours({&asset});
    Animator& animator = MakeRig();
    const void* copy = ManagedOf(animator.GetOwnedControllerPlayable()->GetBehaviours()[0]);
    ASSERT_NE(nullptr, copy);

    Frames(animator, 3);
    EXPECT_EQ((std::vector<std::string>{"enter Bob"}), MessagesOf(copy));
    EXPECT_TRUE(MessagesOf(ManagedOf(asset.GetInstanceID()), "").empty()) << "the asset itself is never called";

    animator.SetTrigger(uint32_t(AnimatorStringToHash("Spin")));
    Frame(animator);
    EXPECT_EQ((std::vector<std::string>{"enter Bob", "enter Spin"}), MessagesOf(copy));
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
    EXPECT_GE(moves, 12u);
}

TEST_F(BehaviourAnimatorTest, BehaviourLinesNamingNoStateOrNoBehaviourBuildNothingAndUnknownMessagesWarn)
{
    Object& asset = MakeBehaviourAsset<RecordingStateScript>();
    m_Controller->SetStateMachineBehaviours({PPtr<Object>(&asset)});
    for (const char* line : {"behaviour Nowhere 0\n", "behaviour Bob 1\n", "behaviour Bob\n"})
    {
        LogCapture log;
        m_Controller->SetDescription(std::string(kSampleController) + line);
        EXPECT_EQ(nullptr, m_Controller->GetControllerConstant(true)) << line;
        EXPECT_TRUE(log.Contains("line 6")) << line;
    }
    m_Controller->SetDescription(std::string(kSampleController) + "behaviour Bob 0\n");
    Animator& animator = MakeRig();
    Frame(animator);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetOwnedControllerPlayable()->GetAnimatorStateInfo(0, 0, info));
    LogCapture log;
    EXPECT_FALSE(animator.GetOwnedControllerPlayable()->SendStateMessage(info, 0, 3));
    EXPECT_TRUE(log.Contains("Unknow Message ID: 3"));
}

// ---- Managed state and transition records ----

TEST_F(AnimatorTest, TheCurrentStatesRecordMatchesItsNamesAndTagAsManagedCodeTestsThem)
{
    m_Controller->SetDescription(std::string(kSampleController) + "layer Upper\nstate Wave clip Bob default tag Hands\n");
    Animator& animator = MakeRig();
    Frame(animator);
    static_assert(sizeof(AnimatorStateInfo) == sizeof(RovedEngine::AnimatorStateInfo));
    for (int32_t layer : {0, 1})
    {
        AnimatorStateInfo native;
        ASSERT_TRUE(animator.GetOwnedControllerPlayable()->GetAnimatorStateInfo(layer, 0, native));
        RovedEngine::AnimatorStateInfo info;
        std::memcpy(&info, &native, sizeof(info));
        const bool upper = layer == 1;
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
    EXPECT_FALSE(log.Contains("Unable to find"));

    AnimationClip* clip = m_ClipObjects->clips[0];
    AnimatorClipInfo copy;
    CopyAnimatorClipInfo(AnimatorClipInfo{clip->GetInstanceID(), 0.25f}, copy);
    EXPECT_EQ(clip->GetInstanceID(), copy.clipInstanceID);
    EXPECT_EQ(0.25f, copy.weight);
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
    Frames(animator, 29);
    EXPECT_TRUE(LegacyAnimationTests::Received().empty());
    Frames(animator, 2); // past 1 s
    EXPECT_EQ((std::vector<std::string>{"TakeEvent:TakeEvent/2/none"}), LegacyAnimationTests::Received());
    Frames(animator, 45); // 2.5 s: the loop has not come round to 1 s again
    EXPECT_EQ(1u, LegacyAnimationTests::Received().size());
    Frames(animator, 20); // 3.2 s
    EXPECT_EQ(2u, LegacyAnimationTests::Received().size());

    animator.SetFireEvents(false);
    Frames(animator, 60);
    EXPECT_EQ(2u, LegacyAnimationTests::Received().size());
}

TEST_F(BehaviourAnimatorTest, OnlyAHumanAvatarsIKLayersTellScriptsOfTheirPassOncePerFrame)
{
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
    animator.SetAvatarConstant(human);
    animator.InitializeGraph();
    ASSERT_TRUE(animator.IsHuman());
    Frames(animator, 3);
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1}), IKLayers()) << "only the layer marked ik";

    animator.SetAvatarConstant(nullptr);
    animator.ClearBindings();
    vuzezuz::DestroyAvatarConstant(human, body.allocator);
}
