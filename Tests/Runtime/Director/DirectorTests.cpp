// Playables and the director: ports and their pooled growth, connecting and
// destroying graphs, handles, script callbacks, the graph runner of a player and
// the manager's clocks and phases.

#include "Managed/Engine/Director/Playable.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace
{
// Counts its frame calls and its deletion.
class CountingPlayable : public Playable
{
public:
    // Has neither a script class nor a script object. A counter passed here must outlive the
    // playable; TearDown destroys what Make created after the test's locals are gone, so a local
    // counter belongs with a playable the test destroys itself.
    explicit CountingPlayable(int* deleted = nullptr) : Playable(nullptr, nullptr, 0), m_Deleted(deleted) {}
    ~CountingPlayable() override
    {
        if (m_Deleted != nullptr)
            ++*m_Deleted;
    }
    // Engine-made playables have no script callbacks.
    bool HasNoScriptCallbacks() const override { return !scripted; }
    // A managed class the node also answers casts to.
    ScriptingClassPtr castable = nullptr;
    // Accepts one extra class, set by the test, besides those the base accepts. While castable is
    // null, a null class is accepted as well.
    bool IsManagedClassOf(ScriptingClassPtr klass) const override
    {
        return klass == castable || Playable::IsManagedClassOf(klass);
    }
    void PrepareFrame(const FrameData&) override { ++prepared; }
    void ProcessFrame(const FrameData&, ScriptingObjectPtr) override { ++processed; }

    int prepared = 0;
    int processed = 0;
    bool scripted = false;

private:
    int* m_Deleted;
};

// The concrete player of these tests.
class TestDirectorPlayer : public DirectorPlayer
{
    // The class ID under which SetUp registers the player and by which it can be created and added
    // to a game object.
    ROVED_DECLARE_OBJECT_CLASS(TestDirectorPlayer, DirectorPlayer, 263)
public:
    TestDirectorPlayer(MemoryLabel label, ObjectCreationMode mode) : DirectorPlayer(label, mode) {}
    int32_t GetTimeUpdateMode() const override { return timeMode; }
    // Counts the calls by which a runner reports that its graph has changed shape; the arguments
    // do not matter to these tests.
    void PrepareUpdate(const FrameData&, Playable*, int32_t) override { ++topologyChanges; }
    // A player that animates physics runs its graph in the fixed step.
    void CollectUpdateJobs(std::vector<DirectorUpdateJob>& jobs) override
    {
        // Names the phase in which the player's graphs are processed: 0 for the fixed step, 2 for
        // once a frame. It has to agree with the phase given to the runner in ApplyUpdateMode.
        jobs.push_back(DirectorUpdateJob{&DirectorPlayer::ProcessGraphs, inFixedStep ? 0 : 2});
    }
    // The base runs first, so the phase set here is the one that stays. There may be no runner
    // yet, hence the check.
    void ApplyUpdateMode() override
    {
        DirectorPlayer::ApplyUpdateMode();
        if (inFixedStep && GetRunner() != nullptr)
            GetRunner()->SetUpdatePhase(0);
    }

    // As the tests use it, 1 follows the scaled clock, 2 the unscaled one, and 3 is manual, which
    // keeps the runner out of the manager. Set it before Play.
    int32_t timeMode = 1;
    int topologyChanges = 0;
    // Read both when the update jobs are collected and when the update mode is applied, so a test
    // sets it before Play to have the two agree.
    bool inFixedStep = false;
};

// A script playable with only an OnDestroy.
struct DestroyOnlyPlayable : RovedEngine::Experimental::Director::ScriptPlayable
{
    // An empty body is enough: what counts is that the class has the method, not what it does.
    void OnDestroy() {}
    static void Describe(ri2var::ClassBuilder<DestroyOnlyPlayable>& c)
    {
        using Self = DestroyOnlyPlayable;
        c.Name("DirectorTests", "DestroyOnlyPlayable")
            .Parent<RovedEngine::Experimental::Director::ScriptPlayable>()
            .RI2VAR_METHOD(OnDestroy);
    }
};
// A script-driven animation playable that keeps what its frame and time
// callbacks were given.
struct FrameRecordingPlayable : RovedEngine::Experimental::Director::CustomAnimationPlayable
{
    // Static, because a test holds the native playable and not the managed object made for it. The
    // values outlast a test, so each test compares with numbers it has just sent.
    static inline RovedEngine::Experimental::Director::DirectorFrameData s_Frame;
    static inline float s_Time;
    void PrepareFrame(RovedEngine::Experimental::Director::DirectorFrameData frame) { s_Frame = frame; }
    void OnSetTime(float time) { s_Time = time; }
    static void Describe(ri2var::ClassBuilder<FrameRecordingPlayable>& c)
    {
        using Self = FrameRecordingPlayable;
        c.Name("DirectorTests", "FrameRecordingPlayable")
            .Parent<RovedEngine::Experimental::Director::CustomAnimationPlayable>()
            .RI2VAR_OVERRIDE(PrepareFrame)
            .RI2VAR_OVERRIDE(OnSetTime);
    }
};
// Declares no callback of its own, so the lookup finds nothing for it and answers -1.
struct SilentPlayable : RovedEngine::Experimental::Director::ScriptPlayable
{
    static void Describe(ri2var::ClassBuilder<SilentPlayable>& c)
    {
        c.Name("DirectorTests", "SilentPlayable").Parent<RovedEngine::Experimental::Director::ScriptPlayable>();
    }
};
void DescribeAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<DestroyOnlyPlayable>().Add<FrameRecordingPlayable>().Add<SilentPlayable>();
}
// Binds the file name to the function that adds the classes. The fixture asks for the assembly by
// this same name.
const ri2var::AssemblyDefinition kDirectorTestAssembly{"DirectorTests.dll", &DescribeAssembly};

class DirectorTest : public ScriptTest
{
protected:
    // The name is added in the constructor, so it is in the list before ScriptTest::SetUp runs.
    DirectorTest() { m_ExtraAssemblies.push_back("DirectorTests.dll"); }
    void SetUp() override
    {
        // The comma expression turns the registration into the initializer of a static, so it
        // happens once per process however many tests run. It stands before ScriptTest::SetUp so
        // that the assembly is known by the time the scripting side is set up.
        static const bool registered = (ri2var::RegisterAssembly(kDirectorTestAssembly), true);
        (void)registered;
        ScriptTest::SetUp();
        // Also once per process. The callbacks have to be in place before RunClassRegistrations
        // goes through them, or the player's class could not be created.
        static const bool ready = [] {
            RegisterRuntimeDirectorClasses();
            RegisterClassCallback(TestDirectorPlayer::kClassID, &TestDirectorPlayer::RegisterClass, nullptr, nullptr,
                                  nullptr);
            RunClassRegistrations();
            return true;
        }();
        (void)ready;
    }
    void TearDown() override
    {
        // The players go first, taking their runners out of the manager: a runner
        // still bound would walk the graph of a playable destroyed here.
        ScriptTest::TearDown();
        for (Playable* playable : m_Playables)
            DestroyPlayable(playable);
        // DestroyPlayable only queues the playables; running a phase is what deletes them, so none
        // is carried into the next test.
        GetDirectorManager().RunPhase(2);
    }

    // The fixture owns the result and destroys it in TearDown. A test that destroys a playable
    // itself creates it with new instead, or it would be destroyed twice.
    CountingPlayable& Make(int* deleted = nullptr)
    {
        auto* playable = new CountingPlayable(deleted);
        m_Playables.push_back(playable);
        return *playable;
    }
    TestDirectorPlayer& AddPlayer(GameObject& gameObject) { return AddComponent<TestDirectorPlayer>(gameObject); }

    std::vector<Playable*> m_Playables;
};

// Returns the message without the type's name, and an empty text when nothing was thrown.
// Comparing with "" thus tells that some exception came, provided that it has a message.
std::string ManagedExceptionOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        return ri2var::ExceptionGetMessage(wrapper.GetException());
    }
    return "";
}
} // namespace

ROVED_IMPLEMENT_OBJECT_CLASS(TestDirectorPlayer, "TestDirectorPlayer", false)

// ---- Ports ----

TEST_F(DirectorTest, ANewPlayableHasOneFreeOutputAndInputsGrowThroughThePooledSizes)
{
    CountingPlayable& mixer = Make();
    EXPECT_EQ(1, mixer.GetOutputCount());
    EXPECT_EQ(0, mixer.GetInputCount());
    // A port that does not exist answers -1, which no real port can hold because negative weights
    // are refused.
    EXPECT_EQ(-1.0f, mixer.GetInputWeight(0));
    // An input port of -1 means "append a new one"; the new input starts with weight 1.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ConnectPlayables(&Make(), &mixer, 0, -1));
    EXPECT_EQ(4, mixer.GetInputCapacity());
    // The fourth input already moves the capacity from 4 to 8, although four would have fitted:
    // the array grows while one place is still free.
    ASSERT_TRUE(ConnectPlayables(&Make(), &mixer, 0, -1));
    EXPECT_EQ(8, mixer.GetInputCapacity());
    EXPECT_EQ(4, mixer.GetInputCount());
    EXPECT_EQ(1.0f, mixer.GetInputWeight(3));
    // A negative weight is ignored and the old one stays.
    mixer.SetInputWeight(3, -0.5f);
    EXPECT_EQ(1.0f, mixer.GetInputWeight(3));
    mixer.SetInputWeight(3, 0.25f);
    EXPECT_EQ(0.25f, mixer.GetInputWeight(3));
}

TEST_F(DirectorTest, InputsPastTheLargestPooledSizeKeepEveryPortAndItsWeight)
{
    CountingPlayable& mixer = Make();
    std::vector<Playable*> sources;
    // Enough inputs to take the array through all its pooled sizes and past the largest, so the
    // ports are moved several times on the way.
    constexpr int kSources = 150;
    for (int i = 0; i < kSources; ++i)
    {
        sources.push_back(&Make());
        ASSERT_TRUE(ConnectPlayables(sources.back(), &mixer, 0, -1));
        // Each port gets a different weight, from 0 up to 149/150, so a port lost or swapped in a
        // move shows. The check below repeats the same division and can compare exactly.
        mixer.SetInputWeight(i, float(i) / kSources);
    }
    ASSERT_EQ(kSources, mixer.GetInputCount());
    // Strictly less: a free place remains here too.
    EXPECT_LT(kSources, mixer.GetInputCapacity());
    for (int i = 0; i < kSources; ++i)
    {
        EXPECT_EQ(sources[size_t(i)], mixer.GetInput(i)) << i;
        EXPECT_EQ(float(i) / kSources, mixer.GetInputWeight(i)) << i;
        // The link has to hold from both ends, as growing the mixer's array must not disturb the
        // outputs of its sources.
        EXPECT_EQ(&mixer, sources[size_t(i)]->GetOutput(0)) << i;
    }
}

TEST_F(DirectorTest, AFailedConnectionLeavesTheSourceFreeAndAUsedOutputIsRefused)
{
    CountingPlayable& source = Make();
    CountingPlayable& target = Make();
    CountingPlayable& other = Make();
    LogCapture capture;
    // Input port 5 does not exist. The output must not be marked as taken by the failed attempt,
    // or the connection after it would be refused.
    EXPECT_FALSE(ConnectPlayables(&source, &target, 0, 5));
    EXPECT_EQ(nullptr, source.GetOutput(0));
    ASSERT_TRUE(ConnectPlayables(&source, &target, 0, -1));
    EXPECT_FALSE(ConnectPlayables(&source, &other, 0, -1));
    EXPECT_TRUE(capture.Contains("Cannot connect output 0, it is already connected"));
    // The refusal comes before the target is touched: no empty input is left behind on it.
    EXPECT_EQ(0, other.GetInputCount());
    // A playable starts with the single output 0, so 3 names no port.
    EXPECT_FALSE(ConnectPlayables(&source, &other, 3, -1));
    EXPECT_TRUE(capture.Contains("attempting to explicitely set an output connection to a non-existing port"));
}

TEST_F(DirectorTest, DestroyingARootDestroysEveryReachablePlayableOnceAtTheNextPhase)
{
    int deleted = 0;
    // Created with new and kept out of the fixture's list, because the director deletes all four
    // during the test.
    auto* root = new CountingPlayable(&deleted);
    auto* left = new CountingPlayable(&deleted);
    auto* right = new CountingPlayable(&deleted);
    auto* shared = new CountingPlayable(&deleted);
    ConnectPlayables(left, root, 0, -1);
    ConnectPlayables(right, root, 0, -1);
    ConnectPlayables(shared, left, 0, -1);
    // A second consumer of the shared node: its output is taken, so link the input directly.
    right->ConnectInput(shared, -1);
    // Taken while the root is valid, to see later that an old handle notices the end of its
    // playable.
    const PlayableHandle handle = root->GetHandle();
    DestroyPlayable(root);
    // Still a valid call: the root is queued but not yet deleted, as the next check shows.
    root->InvalidateHandle();
    EXPECT_EQ(0, deleted);
    EXPECT_EQ("This playable is invalid. It may have been deleted.",
              ManagedExceptionOf([&] { ValidatePlayableHandle(handle); }));
    GetDirectorManager().RunPhase(0);
    // The shared node is reached through both left and right and still deleted once; following
    // both paths blindly would count 5.
    EXPECT_EQ(4, deleted);
    EXPECT_EQ("This playable is invalid. To create a valid playable, please use the Create method for your playable "
              "type",
              ManagedExceptionOf([] { ValidatePlayableHandle(PlayableHandle{}); }));
}

TEST_F(DirectorTest, ScriptClassesWithAnyCallbackAreNotJobSafe)
{
    // Entries are numbered from 1, but other classes may have been looked up earlier in the
    // process, so the exact number is open. A class without callbacks gets -1 and no entry.
    EXPECT_GE(LookUpScriptCallbacks(ri2var::ClassOf<DestroyOnlyPlayable>()), 1);
    EXPECT_EQ(-1, LookUpScriptCallbacks(ri2var::ClassOf<SilentPlayable>()));
    Playable scripted(ri2var::ClassOf<DestroyOnlyPlayable>(), nullptr, 0);
    Playable silent(ri2var::ClassOf<SilentPlayable>(), nullptr, 0);
    EXPECT_FALSE(scripted.HasNoScriptCallbacks());
    EXPECT_TRUE(silent.HasNoScriptCallbacks());
    // These playables live on the stack, and the test lets go of their script objects by hand
    // before they are destroyed.
    scripted.ReleaseScriptObject();
    silent.ReleaseScriptObject();
}

TEST_F(DirectorTest, TimeAndPlayStateReachEveryInputBelowButNotEmptyOrPlayerPorts)
{
    CountingPlayable root;
    CountingPlayable child;
    CountingPlayable grandchild;
    ConnectPlayables(&child, &root, 0, -1);
    // A null source still makes a port, one with nothing in it. The walk has to step over it and
    // go on.
    ConnectPlayables(nullptr, &root, 0, -1);
    // The marker fills a port without being a playable, so following it like a pointer to one
    // would read invalid memory.
    root.ConnectInput(kPlayerMarker, -1);
    ConnectPlayables(&grandchild, &child, 0, -1);
    // Set on the root alone; the child and the grandchild show that it is handed down through each
    // level.
    root.SetPlayState(0);
    EXPECT_EQ(0, root.GetPlayState());
    EXPECT_EQ(0, child.GetPlayState());
    EXPECT_EQ(0, grandchild.GetPlayState());

    Playable scripted(ri2var::ClassOf<FrameRecordingPlayable>(), nullptr, 0);
    CountingPlayable holder;
    ConnectPlayables(&scripted, &holder, 0, -1);
    // The time goes to the holder and reaches the script playable below it. It is a double here
    // and a float in the callback; 4.5 is exact in both, so the comparison can be exact.
    holder.SetTime(4.5);
    EXPECT_EQ(FrameRecordingPlayable::s_Time, 4.5f);
    scripted.ReleaseScriptObject();
}

TEST_F(DirectorTest, LeavingPlayForgetsTheScriptCallbacksOfEveryClass)
{
    // Two lookups, one without and one with callbacks, so the cache has something to lose.
    LookUpScriptCallbacks(ri2var::ClassOf<SilentPlayable>());
    LookUpScriptCallbacks(ri2var::ClassOf<FrameRecordingPlayable>());
    GetDirectorManager().ExitCleanup();
    EXPECT_TRUE(GetDirectorManager().GetScriptCallbackCache().empty());
    // The table starts again: the first class found afterwards is entry 1.
    EXPECT_EQ(1, LookUpScriptCallbacks(ri2var::ClassOf<DestroyOnlyPlayable>()));
}

// The frame callbacks of a script playable receive the director's frame
// information widened field by field, in order.
TEST_F(DirectorTest, AScriptPlayableReceivesTheFrameInformationWidened)
{
    Playable scripted(ri2var::ClassOf<FrameRecordingPlayable>(), nullptr, 0);
    FrameData frame;
    // The two times differ, so a mix-up of the neighbouring fields would show. The time scale goes
    // from float to double, and 2.0 survives that unchanged.
    frame.frameID = 7;
    frame.time = 1.5;
    frame.previousTime = 1.25;
    frame.timeScale = 2.0f;
    scripted.PrepareFrame(frame);
    EXPECT_EQ(FrameRecordingPlayable::s_Frame.frameID, 7);
    EXPECT_EQ(FrameRecordingPlayable::s_Frame.time, 1.5);
    EXPECT_EQ(FrameRecordingPlayable::s_Frame.previousTime, 1.25);
    EXPECT_EQ(FrameRecordingPlayable::s_Frame.timeScale, 2.0);
    scripted.SetTime(3.0);
    EXPECT_EQ(FrameRecordingPlayable::s_Time, 3.0f);
    scripted.ReleaseScriptObject();
}

// ---- Traversal ----

TEST_F(DirectorTest, AWeightlessPausedInputIsHashedButNeverVisited)
{
    CountingPlayable& root = Make();
    CountingPlayable& input = Make();
    // The hash of the root without inputs, to compare with the one after connecting.
    const uint64_t alone = PrepareGraph(&root, FrameData{}).hash;
    ConnectPlayables(&input, &root, 0, -1);
    root.SetInputWeight(0, 0.0f);
    // Weight 0 and paused together: the input changes the hash, yet is called by neither pass.
    input.SetPlayState(0);
    const GraphVisit visit = PrepareGraph(&root, FrameData{});
    EXPECT_NE(alone, visit.hash);
    ProcessGraph(&root, FrameData{}, nullptr);
    EXPECT_EQ(0, input.prepared);
    EXPECT_EQ(0, input.processed);
    // The root itself is processed although its input is skipped.
    EXPECT_EQ(1, root.processed);
    // Playing, the preparation walks through it to its own inputs, but a weight of
    // 0 calls it for neither pass.
    CountingPlayable& below = Make();
    ConnectPlayables(&below, &input, 0, -1);
    input.SetPlayState(1);
    // The only change since the paused hash below is the play state, but it decides whether the
    // walk goes on to the input's own input, so the two hashes differ.
    const uint64_t playing = PrepareGraph(&root, FrameData{}).hash;
    input.SetPlayState(0);
    EXPECT_NE(playing, PrepareGraph(&root, FrameData{}).hash);
    ProcessGraph(&root, FrameData{}, nullptr);
    EXPECT_EQ(0, input.prepared);
    EXPECT_EQ(0, below.prepared);
    EXPECT_EQ(0, input.processed);
    EXPECT_TRUE(visit.jobSafe);
    // A playable with script callbacks reached by the walk takes the graph off the jobs.
    input.scripted = true;
    EXPECT_TRUE(PrepareGraph(&root, FrameData{}).jobSafe);
    input.SetPlayState(1);
    // The same scripted input counts as soon as it plays. Paused, the walk had stopped short of it
    // and the graph could still go to a worker.
    EXPECT_FALSE(PrepareGraph(&root, FrameData{}).jobSafe);
}

// ---- Players and runners ----

TEST_F(DirectorTest, ANullRootIsReportedAndTheRunnerStillStartsWithItsOwnClock)
{
    GameObject& object = MakeObject("Player");
    TestDirectorPlayer& player = AddPlayer(object);
    // Without a runner there is no clock to set, so the value is dropped rather than kept for
    // later.
    player.SetTime(4.0);
    EXPECT_EQ(0.0, player.GetTime()) << "no runner yet";
    LogCapture capture;
    player.Play(nullptr, nullptr);
    EXPECT_EQ(1u, capture.CountContaining("The playable you are trying to bind is null."));
    ASSERT_NE(player.GetRunner(), nullptr);
    // The null root is not bound, so the runner has no graph, but it is registered and its clock
    // can be set.
    EXPECT_TRUE(player.GetRunner()->players.empty());
    EXPECT_TRUE(GetDirectorManager().IsRegistered(player.GetRunner()));
    player.SetTime(2.5);
    EXPECT_EQ(2.5, player.GetTime());
    // Stopping takes the runner away and the time with it, which is why it reads 0 and not 2.5.
    player.Stop();
    EXPECT_EQ(0.0, player.GetTime());
    // Lets the stopped runner leave the manager within this test.
    GetDirectorManager().RunPhase(2);
}

TEST_F(DirectorTest, ADestroyedPlayerTakesItsRunnerOutOfTheManagerAtOnce)
{
    GameObject& object = MakeObject("Player");
    TestDirectorPlayer& player = AddPlayer(object);
    CountingPlayable& root = Make();
    player.Play(&root, nullptr);
    ASSERT_TRUE(GetDirectorManager().IsRegistered(player.GetRunner()));
    DestroyObjectWithChecks(&player, true);
    EXPECT_EQ(0u, GetDirectorManager().GetFrameRunnerCount()) << "before any phase runs";
    GetDirectorManager().RunPhase(2);
    // The phase runs after the player is gone and must not reach the graph, though the root itself
    // is still alive.
    EXPECT_EQ(0, root.processed);
}

// A script may destroy the root of a graph a player plays: the graph leaves the
// manager before the root is freed (no phase walks it), the player lets go of it
// and stops, and the other graphs play on.
TEST_F(DirectorTest, DestroyingThePlayedRootStopsItsPlayerBeforeTheRootIsFreed)
{
    // The survivor shares the game object with the players that lose their root, so taking out the
    // wrong runner would show in its count or its frames.
    GameObject& object = MakeObject("Players");
    TestDirectorPlayer& survivor = AddPlayer(object);
    CountingPlayable& kept = Make();
    survivor.Play(&kept, nullptr);
    // Each pass puts the player on another of the manager's two runner lists, since the graph has
    // to be found and removed in both.
    for (const bool inFixedStep : {false, true})
    {
        SCOPED_TRACE(inFixedStep ? "in the fixed step" : "once a frame");
        TestDirectorPlayer& player = AddPlayer(object);
        player.inFixedStep = inFixedStep;
        // A local counter works here because the root and its input are deleted by the phase
        // within the same pass of the loop.
        int deleted = 0;
        auto* root = new CountingPlayable(&deleted);
        ConnectPlayables(new CountingPlayable(&deleted), root, 0, -1);
        player.Play(root, nullptr);
        ASSERT_TRUE(GetDirectorManager().IsRegistered(player.GetRunner()));
        DestroyPlayable(root);
        const int keptBefore = kept.processed;
        // The very phase in which the player's graph would have run: it deletes the two playables
        // and must not walk them.
        GetDirectorManager().RunPhase(inFixedStep ? 0 : 2);
        EXPECT_EQ(2, deleted);
        EXPECT_EQ(nullptr, player.GetRunner());
        // Both phases run once more with the root's memory already freed, so a runner still
        // holding it would touch a deleted object.
        GetDirectorManager().RunPhase(0);
        GetDirectorManager().RunPhase(2);
        EXPECT_EQ(0u, GetDirectorManager().GetFixedRunnerCount());
        // Only the survivor's runner is left, and it has been processed since the root was
        // destroyed.
        EXPECT_EQ(1u, GetDirectorManager().GetFrameRunnerCount());
        EXPECT_TRUE(GetDirectorManager().IsRegistered(survivor.GetRunner()));
        EXPECT_GT(kept.processed, keptBefore);
    }
}

// Runs an action at its first frame call, inside the phase.
class ActingPlayable : public CountingPlayable
{
public:
    std::function<void()> action;
    void ProcessFrame(const FrameData& frame, ScriptingObjectPtr data) override
    {
        CountingPlayable::ProcessFrame(frame, data);
        // The action is moved out and the member emptied before the call. It therefore runs once,
        // and the function being executed stays alive in the local even if the member is assigned
        // meanwhile.
        if (std::function<void()> once = std::exchange(action, nullptr))
            once();
    }
};

// A player that plays during a phase waits for the next one to join; destroyed
// (or stopped) before that, its runner never joins and is freed once, even when
// it was also queued for leaving by a switch to the manual clock.
TEST_F(DirectorTest, ARunnerReleasedWhileItWaitsToJoinNeverJoins)
{
    GameObject& object = MakeObject("Player");
    TestDirectorPlayer& player = AddPlayer(object);
    auto* acting = new ActingPlayable();
    // Created by hand because Make builds the plain counting class; adding it to the list still
    // leaves its destruction to TearDown.
    m_Playables.push_back(acting);
    player.Play(acting, nullptr);

    GameObject& late = MakeObject("Late");
    TestDirectorPlayer* latePlayer = &AddPlayer(late);
    CountingPlayable& lateRoot = Make();
    // Play and destruction both happen while phase 2 is running, so the new runner can only be
    // waiting when its player goes.
    acting->action = [&] {
        latePlayer->Play(&lateRoot, nullptr);
        DestroyObjectWithChecks(latePlayer, true);
    };
    GetDirectorManager().RunPhase(2);
    // The first phase runs the action and the second is where the waiting runner would have
    // joined. The count of 1 is the acting player's own runner.
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(1u, GetDirectorManager().GetFrameRunnerCount());
    EXPECT_EQ(0, lateRoot.processed);

    // Played and stopped within a phase: the same.
    TestDirectorPlayer& again = AddPlayer(late);
    acting->action = [&] {
        again.Play(&lateRoot, nullptr);
        again.Stop();
    };
    GetDirectorManager().RunPhase(2);
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(1u, GetDirectorManager().GetFrameRunnerCount());
    EXPECT_EQ(0, lateRoot.processed);

    // Queued to leave twice before a phase drains the requests.
    again.Play(&lateRoot, nullptr);
    // Changing to the manual clock queues the runner for leaving, and Stop queues it again. The
    // one phase after that has to take it out and free it once.
    again.GetRunner()->SetTimeMode(3);
    again.Stop();
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(1u, GetDirectorManager().GetFrameRunnerCount());
}

TEST_F(DirectorTest, PlayingAgainReplacesTheRunnerWhichLeavesAtTheNextPhase)
{
    GameObject& object = MakeObject("Player");
    TestDirectorPlayer& player = AddPlayer(object);
    CountingPlayable& first = Make();
    CountingPlayable& second = Make();
    player.Play(&first, nullptr);
    PlayableGraphRunner* firstRunner = player.GetRunner();
    EXPECT_TRUE(GetDirectorManager().IsRegistered(firstRunner));
    player.Play(&second, nullptr);
    // The replaced runner is still allocated until the next phase, so the two addresses cannot be
    // the same.
    EXPECT_NE(firstRunner, player.GetRunner());
    // Both runners are counted for now. The next phase removes the old one before processing,
    // which is why the first root stays at 0 calls.
    EXPECT_EQ(2u, GetDirectorManager().GetFrameRunnerCount());
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(1u, GetDirectorManager().GetFrameRunnerCount());
    EXPECT_EQ(1, second.processed);
    EXPECT_EQ(0, first.processed);

    // A manual runner never joins the manager.
    player.timeMode = 3;
    player.Play(&first, nullptr);
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(0u, GetDirectorManager().GetFrameRunnerCount());
    player.Stop();
    GetDirectorManager().RunPhase(2);
}

TEST_F(DirectorTest, UnscaledRunnersAdvanceWhileTimeStandsStill)
{
    GameObject& object = MakeObject("Player");
    TestDirectorPlayer& scaled = AddPlayer(object);
    TestDirectorPlayer& unscaled = AddPlayer(object);
    // Set before Play, so the two players differ in nothing but their clock.
    unscaled.timeMode = 2;
    scaled.Play(&Make(), nullptr);
    unscaled.Play(&Make(), nullptr);
    RunFrame(0.1);
    // From here on, scaled time stands still while the clock behind it goes on with the next
    // frame.
    m_Time->SetTimeScale(0.0f);
    RunFrame(0.1);
    // The director's clock is advanced once, by hand, hence the frame ID of 1. The scaled player
    // gets a step of 0, the unscaled one a real step, and the frame carries the scale of 0 to the
    // playables.
    GetDirectorManager().FrameTimeUpdate();
    EXPECT_EQ(0.0, scaled.GetTime());
    EXPECT_GT(unscaled.GetTime(), 0.0);
    EXPECT_EQ(1, unscaled.GetRunner()->frame.frameID);
    EXPECT_EQ(0.0f, unscaled.GetRunner()->frame.timeScale);
    m_Time->SetTimeScale(1.0f);
    scaled.Stop();
    unscaled.Stop();
    GetDirectorManager().RunPhase(2);
}

// A frame as the player loop runs the director's hooks: the frame's clock and
// phase 2 once, and every fixed step the frame holds its fixed clock and phase 0.
TEST_F(DirectorTest, AFixedStepRunnerRunsInPhaseZeroOncePerFixedStep)
{
    GameObject& object = MakeObject("Player");
    TestDirectorPlayer& player = AddPlayer(object);
    // Set before Play so that the runner joins the fixed list; the two counts below confirm it is
    // in that list alone.
    player.inFixedStep = true;
    CountingPlayable& root = Make();
    player.Play(&root, nullptr);
    EXPECT_EQ(1u, GetDirectorManager().GetFixedRunnerCount());
    EXPECT_EQ(0u, GetDirectorManager().GetFrameRunnerCount());
    RunFrame(0.0);
    const float fixedDelta = m_Time->GetFixedDeltaTime();
    // Moves the test clock, updates the time manager, then runs the hooks in the loop's order:
    // frame clock, the fixed steps due, and phase 2 last. Returns how many fixed steps the frame
    // held.
    auto frame = [&](double seconds) {
        s_Clock += seconds;
        m_Time->Update();
        GetDirectorManager().FrameTimeUpdate();
        int steps = 0;
        while (m_Time->StepFixedTime())
        {
            GetDirectorManager().FixedTimeUpdate();
            GetDirectorManager().RunPhase(0);
            ++steps;
        }
        GetDirectorManager().RunPhase(2);
        return steps;
    };
    // Several steps in a long frame, none in a frame shorter than one step.
    for (double seconds : {double(fixedDelta) * 3.5, double(fixedDelta) * 0.25, double(fixedDelta) * 0.25})
    {
        const int before = root.processed;
        const double timeBefore = player.GetTime();
        const int steps = frame(seconds);
        EXPECT_EQ(steps, root.processed - before) << seconds;
        // The player's time has to advance by the fixed delta per step and not by the frame's
        // length. The small tolerance covers the rounding of adding the deltas one by one.
        EXPECT_NEAR(timeBefore + steps * double(fixedDelta), player.GetTime(), 1e-6) << seconds;
    }
    // Guards against passing with no step at all in any frame, when all the comparisons above
    // would hold as 0 = 0.
    EXPECT_GT(root.processed, 0);
    player.Stop();
    GetDirectorManager().RunPhase(2);
}

TEST_F(DirectorTest, AChangedTopologyIsReportedToThePlayerOnce)
{
    GameObject& object = MakeObject("Player");
    TestDirectorPlayer& player = AddPlayer(object);
    CountingPlayable& root = Make();
    player.Play(&root, nullptr);
    GetDirectorManager().RunPhase(2);
    // Binding has already recorded the graph's shape, so the first phase finds nothing new to
    // report.
    EXPECT_EQ(0, player.topologyChanges);
    // A new input changes the hash of the graph. The first phase after it reports and remembers
    // the new hash, and the second compares equal and stays silent.
    ConnectPlayables(&Make(), &root, 0, -1);
    GetDirectorManager().RunPhase(2);
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(1, player.topologyChanges);
    player.Stop();
    GetDirectorManager().RunPhase(2);
}

// ---- Job fan-out ----

TEST_F(DirectorTest, StressJobSafeGraphsAdvanceAndPrepareOnWorkersEveryFrame)
{
    // Uses a job system that is already running; it creates one, and destroys it at the end, only
    // when there is none.
    const bool ownJobSystem = GetJobSystemQueue() == nullptr;
    if (ownJobSystem)
        CreateJobSystem(3);
    // 64 graphs of one root and 4 leaves make 320 playables and 256 leaves. No playable is in two
    // graphs, so the plain int counters are not shared between the jobs of different graphs.
    constexpr int kPlayers = 64;
    constexpr int kFrames = 200;
    GameObject& object = MakeObject("Players");
    std::vector<TestDirectorPlayer*> players;
    std::vector<CountingPlayable*> leaves;
    for (int p = 0; p < kPlayers; ++p)
    {
        TestDirectorPlayer& player = AddPlayer(object);
        CountingPlayable& root = Make();
        for (int i = 0; i < 4; ++i)
        {
            CountingPlayable& leaf = Make();
            ConnectPlayables(&leaf, &root, 0, -1);
            leaves.push_back(&leaf);
        }
        player.Play(&root, nullptr);
        players.push_back(&player);
    }
    for (int frame = 0; frame < kFrames; ++frame)
    {
        // Each pass moves the clock by 0.02 seconds, then lets the director take its time from it
        // and run the phase, in that order.
        RunFrame(0.02);
        GetDirectorManager().FrameTimeUpdate();
        GetDirectorManager().RunPhase(2);
    }
    for (TestDirectorPlayer* player : players)
    {
        // The frame ID grows by one for each clock update, so a runner skipped or advanced twice
        // would miss 200.
        EXPECT_EQ(kFrames, player->GetRunner()->frame.frameID);
        // The graphs do not change after Play; any report here would mean that a hash came out
        // differently on a worker.
        EXPECT_EQ(0, player->topologyChanges);
        player->Stop();
    }
    for (CountingPlayable* leaf : leaves)
    {
        // Prepared once by the binding and once a frame; processed once a frame.
        EXPECT_EQ(kFrames + 1, leaf->prepared);
        EXPECT_EQ(kFrames, leaf->processed);
    }
    // The stopped runners leave before the job system goes, so no work is left that could need it.
    GetDirectorManager().RunPhase(2);
    if (ownJobSystem)
        DestroyJobSystem();
}

// ---- Managed playables ----

namespace
{
namespace Managed = RovedEngine::Experimental::Director;

// Builds the value a script would hold: the node's address as an integer and the version that
// tells whether the handle is still current.
Managed::Playable HandleOf(Playable& playable)
{
    const PlayableHandle handle = playable.GetHandle();
    return Managed::Playable{intptr_t(handle.node), handle.version};
}

constexpr const char kNeverCreated[] =
    "This playable is invalid. To create a valid playable, please use the Create method for your playable type";
constexpr const char kDeleted[] = "This playable is invalid. It may have been deleted.";
} // namespace

TEST_F(DirectorTest, ManagedHandlesTellNeverCreatedDeletedAndNullPlayablesApart)
{
    // All fields zero, as in a struct a script has declared but not filled.
    Managed::Playable never{};
    EXPECT_FALSE(never.IsValid());
    EXPECT_EQ(kNeverCreated, ManagedExceptionOf([&] { never.get_time(); }));
    EXPECT_EQ(kNeverCreated, ManagedExceptionOf([&] { never.get_inputCount(); }));

    Managed::GenericMixerPlayable mixer = Managed::GenericMixerPlayable::Create();
    // A copy carries the same node and version, so destroying the playable through the mixer makes
    // this value invalid too, although the copy itself was not touched.
    Managed::Playable copy = mixer.m_Playable;
    ASSERT_TRUE(copy.IsValid());
    EXPECT_TRUE(Managed::AnimationPlayable{copy}.Equals(copy));
    mixer.Destroy();
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(kDeleted, ManagedExceptionOf([&] { copy.get_inputCount(); }));

    CountingPlayable& root = Make();
    Managed::Playable handle = HandleOf(root);
    // The root has no inputs, so index 0 is already past the end. The answer is a value with no
    // node but with version 10, and that version is what makes its message say "null" instead of
    // "never created".
    const Managed::Playable beyond = handle.GetInput(handle.get_inputCount());
    EXPECT_EQ(0, beyond.m_Handle);
    EXPECT_EQ(10, beyond.m_Version);
    EXPECT_FALSE(Managed::Playable(beyond).IsValid());
    // The bounds check throws for the very index that GetInput answers with a null playable.
    EXPECT_NE("", ManagedExceptionOf([&] { handle.CheckInputBounds(handle.get_inputCount()); }));
    EXPECT_NE(std::string::npos,
              ManagedExceptionOf([&] { Managed::Playable(beyond).get_time(); }).find("This playable is null."));
}

TEST_F(DirectorTest, ManagedSetInputsWeighsExtraInputsZeroAddsMissingOnesAndRefusesNoSequenceUntouched)
{
    CountingPlayable& root = Make();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ConnectPlayables(&Make(), &root, 0, -1));
    Managed::AnimationPlayable target{HandleOf(root)};
    struct Case
    {
        int sources;
        int inputs;
        std::vector<float> weights;
    };
    // The cases run one after the other on the same root. Two sources for three inputs leave the
    // third port in place, empty and with weight 0; four sources then refill the three ports, add
    // one, and bring all weights back to 1.
    for (const Case& c : {Case{2, 3, {1, 1, 0}}, Case{4, 4, {1, 1, 1, 1}}})
    {
        auto* sources = ri2var::NewArray<Managed::Playable>(uintptr_t(c.sources));
        for (int i = 0; i < c.sources; ++i)
            (*sources)[i] = HandleOf(Make());
        EXPECT_TRUE(target.SetInputs(sources));
        ASSERT_EQ(c.inputs, root.GetInputCount()) << c.sources;
        for (int i = 0; i < c.inputs; ++i)
            EXPECT_EQ(c.weights[size_t(i)], root.GetInputWeight(i)) << c.sources << " " << i;
        // Says something only in the first case, where the last port has to be empty; in the
        // second it compares null with null.
        EXPECT_EQ(nullptr, c.sources < c.inputs ? root.GetInput(c.inputs - 1) : nullptr);
    }

    // No sequence: the exception comes before any input is emptied.
    Playable* first = root.GetInput(0);
    // Any managed exception is enough here, whatever its message; what matters is the input
    // checked after it.
    bool threw = false;
    try
    {
        target.SetInputs(nullptr);
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        threw = true;
    }
    EXPECT_TRUE(threw);
    // Had the inputs been emptied before the argument was checked, port 0 would now be null.
    EXPECT_EQ(first, root.GetInput(0));
}

// Scripts reach every handle query and setter through the statics of Playables
// as well, the weight setter checking the index first.
TEST_F(DirectorTest, ManagedPlayablesStaticsForwardToTheHandle)
{
    CountingPlayable& root = Make();
    ASSERT_TRUE(ConnectPlayables(&Make(), &root, 0, -1));
    const Managed::Playable handle = HandleOf(root);
    EXPECT_TRUE(Managed::Playables::IsValid(handle));
    EXPECT_EQ(1, Managed::Playables::GetInputCount(handle));
    EXPECT_TRUE(Managed::Playables::SetInputWeight(handle, 0, 0.25f));
    EXPECT_EQ(0.25f, Managed::Playables::GetInputWeight(handle, 0));
    // The root has one input, so index 1 is the first one refused. The static throws for it
    // instead of returning false.
    EXPECT_NE("", ManagedExceptionOf([&] { Managed::Playables::SetInputWeight(handle, 1, 1.0f); }));
    Managed::Playables::SetDuration(handle, 2.0);
    EXPECT_EQ(2.0, Managed::Playables::GetDuration(handle));
    EXPECT_TRUE(Managed::Playables::GetInput(handle, 0).IsValid());
    EXPECT_NE("", ManagedExceptionOf([&] { Managed::Playables::CheckInputBounds(handle, 1); }));

    const ri2var::Class* playables = ri2var::ClassOf<Managed::Playables>();
    const ri2var::Class* playable = ri2var::ClassOf<Managed::Playable>();
    // The parameter types in order, handle then index. The lookup goes by types, so an overload
    // with other parameters does not satisfy it.
    const ri2var::Class* withIndex[] = {playable, ri2var::ClassOf<int32_t>()};
    // Both flags are passed, so a method is looked for as a public static one.
    const int32_t statics = ri2var::kBindingStatic | ri2var::kBindingPublic;
    // A single class pointer serves as an array of one element, matching the count of 1.
    for (const char* name : {"IsValid", "GetInputCount", "GetOutputCount", "GetPlayState", "GetTime", "GetDuration"})
        EXPECT_NE(nullptr, ri2var::ClassGetMethodByParameters(playables, name, statics, &playable, 1)) << name;
    for (const char* name : {"GetInput", "GetOutput", "GetInputWeight", "CheckInputBounds"})
        EXPECT_NE(nullptr, ri2var::ClassGetMethodByParameters(playables, name, statics, withIndex, 2)) << name;
}

// The managed Equals of a handle-carrying value compares the hashes, so a wrapper
// and the Playable it holds are equal both ways, boxed as scripts see them.
TEST_F(DirectorTest, ManagedWrappersAndTheirPlayableAreEqualBothWays)
{
    const Managed::Playable handle = HandleOf(Make());
    const Managed::AnimationPlayable wrapper{handle};
    const Managed::Playable other = HandleOf(Make());
    // Boxing makes a managed object holding a copy of the struct, the form in which scripts pass a
    // value as an object.
    System::Object* boxedHandle = ri2var::ValueBox(ri2var::ClassOf<Managed::Playable>(), &handle);
    System::Object* boxedWrapper = ri2var::ValueBox(ri2var::ClassOf<Managed::AnimationPlayable>(), &wrapper);
    System::Object* boxedOther = ri2var::ValueBox(ri2var::ClassOf<Managed::Playable>(), &other);
    // Calls Equals through the object's own class, so the wrapper's override is used when the
    // wrapper is on the left and the handle's when the handle is.
    const auto equals = [](System::Object* a, System::Object* b) {
        return ri2var::CallVirtual<&System::Object::Equals>(a, b);
    };
    EXPECT_TRUE(equals(boxedWrapper, boxedHandle));
    EXPECT_TRUE(equals(boxedHandle, boxedWrapper));
    EXPECT_FALSE(equals(boxedHandle, boxedOther));
    // Comparing with null answers false and does not throw.
    EXPECT_FALSE(equals(boxedWrapper, nullptr));
    EXPECT_TRUE(Managed::Playables::Equals(handle, boxedWrapper));
}

TEST_F(DirectorTest, LockedPlayablesLogTheirRefusalsAndStayUnchanged)
{
    CountingPlayable& root = Make();
    CountingPlayable& child = Make();
    ASSERT_TRUE(ConnectPlayables(&child, &root, 0, -1));
    // The connection above is made first, as with the inputs locked it would be refused.
    root.SetLocks(Playable::kLockInputs | Playable::kLockInputWeights | Playable::kLockDestroy);
    Managed::Playable handle = HandleOf(root);
    Managed::Playable source = HandleOf(Make());
    LogCapture log;
    handle.SetInputWeight(0, 0.5f);
    EXPECT_FALSE(Managed::Playable::Connect(source, handle, -1, -1));
    Managed::Playable::Disconnect(handle, 0);
    handle.Destroy();
    EXPECT_TRUE(log.Contains("Cannot change weights on playables where canSetWeights is false."));
    // Two messages, one from Connect and one from Disconnect; the weight setter and Destroy each
    // have their own text.
    EXPECT_EQ(2u, log.CountContaining("Cannot change inputs on playables where canChangeInputs is false."));
    EXPECT_TRUE(log.Contains("Cannot destroy playables where canDestroy is false."));
    // The weight from connecting is still there instead of 0.5, and the child is still in port 0.
    EXPECT_EQ(1.0f, root.GetInputWeight(0));
    EXPECT_EQ(&child, root.GetInput(0));
    EXPECT_TRUE(handle.IsValid());
    // The locks are taken off so that TearDown meets an ordinary playable.
    root.SetLocks(0);
}

TEST_F(DirectorTest, ACustomAnimationPlayableMadeByNewThrowsAndTheEnginesBindingWorks)
{
    ScriptingClassPtr klass = ri2var::ClassOf<Managed::CustomAnimationPlayable>();
    // Plain creation runs the constructor, which throws. Only part of the message is searched for,
    // and the whole is printed when it is missing.
    const std::string message = ManagedExceptionOf([] { ri2var::New<Managed::CustomAnimationPlayable>(); });
    EXPECT_NE(std::string::npos, message.find("CustomAnimationPlayable must be instantiated")) << message;

    CountingPlayable& node = Make();
    // The node has no script class of its own, so the test makes it answer for this one before
    // asking for the object.
    node.castable = klass;
    ScriptingObjectPtr bound = node.CreateScriptPlayableObject(klass);
    ASSERT_NE(nullptr, bound);
    auto* custom = reinterpret_cast<Managed::CustomAnimationPlayable*>(bound);
    // The object made this way is bound to the node: its handle is valid and its input count, 0,
    // is read from the playable.
    EXPECT_TRUE(custom->get_handle().IsValid());
    EXPECT_EQ(0, custom->get_inputCount());
}

// A value-type class (the handle struct itself) takes the handle into its fields:
// the node first, the version second.
TEST_F(DirectorTest, CastingToAHandleStructWritesTheNodeAndVersionIntoItsFields)
{
    CountingPlayable& node = Make();
    ScriptingClassPtr klass = ri2var::ClassOf<Managed::Playable>();
    node.castable = klass;
    // For a value type the result is a boxed struct, so the handle has to be written into the
    // struct's own fields.
    ScriptingObjectPtr boxed = node.CreateScriptPlayableObject(klass);
    ASSERT_NE(nullptr, boxed);
    const PlayableHandle handle = node.GetHandle();
    // A boxed struct's fields begin right after the object header, so the pointer is moved past
    // it. Without that step the header's own words would be read as node and version.
    const auto* value = reinterpret_cast<const Managed::Playable*>(reinterpret_cast<const uint8_t*>(boxed) +
                                                                    ri2var::kObjectHeaderSize);
    EXPECT_EQ(intptr_t(handle.node), value->m_Handle);
    EXPECT_EQ(handle.version, value->m_Version);
    Managed::Playable copy = *value;
    EXPECT_TRUE(copy.IsValid());
}
