// Level-of-detail selection and culling groups.
#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Camera/Camera.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// ---- Level of detail ----

TEST(LODGroupManagerTest, CrossFadeValuesNeverHitTheHalvesOrTheEnds)
{
    // Mask 0b011 puts the group between levels 0 and 1. The checks below all ask for the group at
    // index 1.
    uint8_t masks[2] = {0, 0b011};
    float fades[2] = {0.0f, 0.0f};
    const LODDataArray data{masks, fades, 2};
    // The renderer in the lower level gets the fade itself and the one in the next level the rest:
    // 0.25 gives 0.25 and 1 - 0.25 = 0.75. Values at 0, 0.5 and 1 are nudged by 1e-4, so a
    // returned 0 can only mean that there is no fade.
    const struct
    {
        float fade;
        uint8_t rendererMask;
        float expected;
    } cases[] = {
        {0.5f, 0b001, 0.4999f}, {1.0f, 0b001, 0.9999f}, {0.0f, 0b001, 1e-4f},
        {0.25f, 0b001, 0.25f},  {0.25f, 0b010, 0.75f},  {0.3f, 0b011, 0.0f}, // in both levels: no fade
    };
    for (const auto& test : cases)
    {
        // The data struct refers to these arrays, so a value written here is what the next call
        // sees.
        fades[1] = test.fade;
        EXPECT_FLOAT_EQ(test.expected, GetLODFadeValue(data, 1, test.rendererMask)) << test.fade;
    }
    // A single selected level with a non-zero fade is the percentage case; the sign tells it apart
    // from a cross-fade between two levels.
    masks[1] = 0b010;
    fades[1] = 0.3f;
    EXPECT_FLOAT_EQ(-0.3f, GetLODFadeValue(data, 1, 0b010)) << "a percentage fade is passed negative";
    EXPECT_FLOAT_EQ(0.0f, GetLODFadeValue(data, 1, 0)) << "not in a group";
}

TEST(LODGroupManagerTest, SelectsLevelsByScaledDistanceAndDropsIdleCameras)
{
    // A manager of its own, so that the record counts below include only the cameras evaluated
    // here.
    LODGroupManager manager;
    LODGroupRecord group;
    group.cullDistance = 100.0f;
    group.levelCount = 3;
    group.limits[0] = 10.0f;
    group.limits[1] = 30.0f;
    group.limits[2] = 60.0f;
    // The settings are stored as raw 32-bit words, so the float goes in by its bits; a numeric
    // conversion would store the integer 4 instead.
    group.fadeSettings[0] = std::bit_cast<uint32_t>(4.0f); // cross-fade band of 4
    const int32_t index = manager.AddGroup(group);

    LODCameraParameters camera;
    camera.fieldOfView = 90.0f; // tan(45) = 1: scaled distance = 2 x distance
    // The limits apply to twice z. At z = 4 the scaled distance is 8, inside the band from 6 to 10
    // before the first limit, so both levels are on with a fade of (10 - 8) / 4 = 0.5. At z = 10
    // it is 20, level 1; at 25 it is 50, level 2; at 60 it is 120, past every limit, so the mask
    // is 0.
    const struct
    {
        float z;
        uint8_t mask;
        float fade;
    } cases[] = {{2.0f, 0b001, 0.0f}, {4.0f, 0b011, 0.5f}, {10.0f, 0b010, 0.0f}, {25.0f, 0b100, 0.0f}, {60.0f, 0, 0.0f}};
    double now = 1.0;
    for (const auto& test : cases)
    {
        camera.position = Vector3f{0.0f, 0.0f, test.z};
        // Steps of 10 ms keep the evaluations apart; closer than a millisecond, a case would get
        // the answer of the one before.
        now += 0.01;
        const LODDataArray data = manager.EvaluateForCamera(camera, 7, 0.016f, now);
        EXPECT_EQ(test.mask, data.masks[index]) << test.z;
        EXPECT_FLOAT_EQ(test.fade, data.fades[index]) << test.z;
    }
    // Within a millisecond the old answer stands.
    camera.position = Vector3f{0.0f, 0.0f, 2.0f};
    // The last case left mask 0. A fresh evaluation at z = 2 would give 0b001, so the 0 proves
    // that the earlier result was reused.
    EXPECT_EQ(0, manager.EvaluateForCamera(camera, 7, 0.016f, now + 0.0005).masks[index]);

    // By the cleanup at now + 0.6, camera 8 has been idle for 0.2 s and camera 7 for about 0.6 s,
    // so only camera 7 is dropped.
    manager.EvaluateForCamera(camera, 8, 0.016f, now + 0.4);
    manager.RemoveStaleCameras(now + 0.6);
    EXPECT_EQ(1, manager.GetCameraRecordCount()) << "idle for more than 0.5 s";

    // A camera dropped after one long frame and evaluated again is a new camera
    // to the manager, in the memory of its old record: no heap block in that frame.
    const uint64_t blocksBefore = MemoryManager::GetThreadAllocationCount();
    camera.position = Vector3f{0.0f, 0.0f, 25.0f};
    const LODDataArray again = manager.EvaluateForCamera(camera, 7, 0.016f, now + 0.61);
    // Compared right after the evaluation, before anything else in the test can allocate on this
    // thread.
    EXPECT_EQ(MemoryManager::GetThreadAllocationCount() - blocksBefore, 0u);
    EXPECT_EQ(0b100, again.masks[index]);
    EXPECT_EQ(2, manager.GetCameraRecordCount());
}

// ---- Culling groups ----

namespace
{
// What the managed groups' listener heard, in order: {index, previous, current}.
std::vector<CullingGroupEvent> gHeardEvents;

// A managed class whose static method serves as the listener. Being static it has no instance to
// store into, so what it hears goes to a global list.
struct CullingEventRecorder : System::Object
{
    static void Heard(RovedEngine::CullingStateEvent sphere)
    {
        // Copies the managed event into the native event type, so the tests can compare states
        // with the native constants.
        gHeardEvents.push_back(CullingGroupEvent{sphere.index, sphere.previousState, sphere.currentState, {0, 0}});
    }
    // Describes the class and its method to the scripting runtime, which MakeGroup needs in order
    // to make a delegate from Heard.
    static void Describe(ri2var::ClassBuilder<CullingEventRecorder>& c)
    {
        using Self = CullingEventRecorder;
        c.Name("CameraTests", "CullingEventRecorder").RI2VAR_METHOD(Heard);
    }
};

// Groups made by managed code, whose listener records what the engine sends.
class CullingGroupTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        // The scripting runtime comes first, as the groups made later are managed objects.
        StartScriptingRuntimeForTests();
        RenderingTest::SetUp();
        // The list outlives a single test, so events from the previous one have to go.
        gHeardEvents.clear();
    }
    void TearDown() override
    {
        for (ScriptingGCHandle handle : m_Groups)
        {
            // Disposed while the handle still keeps the managed object alive; once the handle is
            // freed the collector may take it. All groups are gone before the base class removes
            // the cameras they refer to.
            reinterpret_cast<RovedEngine::CullingGroup*>(ScriptingGCHandleGetTarget(handle))->Dispose();
            ScriptingGCHandleFree(handle);
        }
        RenderingTest::TearDown();
    }
    CullingGroup& MakeGroup(const Vector4f* spheres, int32_t count, int32_t camera)
    {
        auto* managed = ri2var::New<RovedEngine::CullingGroup>();
        // The handle keeps the group reachable. Without it nothing the collector is sure to see
        // would hold the object once this function returns.
        m_Groups.push_back(ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(managed)));
        managed->set_onStateChanged(
            ri2var::MakeDelegate<RovedEngine::CullingStateCallback, &CullingEventRecorder::Heard>());
        auto& group = *reinterpret_cast<CullingGroup*>(managed->nativeGroup);
        // The group reads the caller's array in place, so the array must stay alive and unmoved
        // for every later cull. One test relies on this by moving its spheres without calling
        // SetBoundingSpheres again.
        group.SetBoundingSpheres(spheres, count);
        group.SetTargetCamera(camera);
        return group;
    }
    // Runs one cull, which updates the groups and sends their events. The results are dropped, as
    // these tests look only at the groups.
    void CullCamera(Camera& camera)
    {
        CullResults results;
        camera.Cull(results);
    }
    std::vector<ScriptingGCHandle> m_Groups;
};
} // namespace

TEST_F(CullingGroupTest, DistanceBandsCountThresholdsBelowTheSquaredDistance)
{
    Camera& camera = MakeCamera("Main");
    Vector4f spheres[3] = {{0.0f, 0.0f, 6.0f, 1.0f}, {0.0f, 0.0f, 11.0f, 1.0f}, {0.0f, 0.0f, 2.0f, 1.0f}};
    CullingGroup& group = MakeGroup(spheres, 3, camera.GetInstanceID());
    // Thresholds are squared distances: 25 and 100 stand for 5 and 10 units. The spheres at 6, 11
    // and 2 units therefore fall in bands 1, 2 and 0.
    const float thresholds[2] = {25.0f, 100.0f};
    group.SetDistanceThresholds(thresholds, 2);
    CullCamera(camera);
    EXPECT_EQ(1, group.GetDistanceBand(0));
    EXPECT_TRUE(group.IsVisible(0));
    EXPECT_EQ(2, group.GetDistanceBand(1));
    EXPECT_FALSE(group.IsVisible(1)) << "beyond the last band";
    EXPECT_EQ(0, group.GetDistanceBand(2));

    // Sphere 1 lies in front of the camera and was hidden only for its distance, so the flag alone
    // makes it visible at the next cull.
    group.SetKeepVisibleBeyondLastBand(true);
    CullCamera(camera);
    EXPECT_TRUE(group.IsVisible(1));
}

// Every sphere lands in exactly one range, in order; no range crosses a group's
// end; no more than 16 jobs.
TEST(CullingGroupRanges, JobsSplitAllSpheresEvenlyWithoutMixingGroups)
{
    // In the third case 5310 spheres over 4 jobs give 1328 each. The first job takes 300, 10 and
    // 1018 from the three groups, and the other three stay in the last group, which makes 6
    // ranges. For {0, 7, 0, 9} each of the 2 jobs takes 8: first 7 + 1, then 8, so 3 ranges.
    const struct
    {
        std::vector<int32_t> counts;
        int32_t jobs;
        int32_t expectedJobs;
        size_t expectedRanges;
    } cases[] = {
        {{3}, 1, 1, 1},
        {{300, 10, 5000}, 1, 1, 3},
        {{300, 10, 5000}, 4, 4, 6}, // 1328 each: the first job cut at 300 and 310
        {{100000}, 40, 16, 16},     // at most 16 jobs
        {{0, 7, 0, 9}, 2, 2, 3},    // empty groups take no range
        {{}, 4, 0, 0},
    };
    for (const auto& c : cases)
    {
        dynamic_array<CullingGroupRange> ranges(kMemTempAlloc);
        dynamic_array<int32_t> first(kMemTempAlloc);
        const int32_t jobs = SplitCullingGroupRanges(c.counts.data(), int32_t(c.counts.size()), c.jobs, ranges, first);
        const std::string label = "groups " + std::to_string(c.counts.size()) + ", jobs " + std::to_string(c.jobs);
        EXPECT_EQ(jobs, c.expectedJobs) << label;
        EXPECT_EQ(ranges.size(), c.expectedRanges) << label;
        // One entry more than there are jobs: job j owns the ranges from first[j] up to, but not
        // including, first[j + 1]. With no spheres there are no jobs, and the single entry 0 is
        // both start and end. An ASSERT, because the checks below index the last entry.
        ASSERT_EQ(first.size(), size_t(jobs + 1)) << label;
        EXPECT_EQ(first[0], 0) << label;
        EXPECT_EQ(size_t(first[size_t(jobs)]), ranges.size()) << label;
        // For each group, how many spheres the ranges have covered so far. A range must start
        // exactly there, which rules out both gaps and overlaps.
        std::vector<int32_t> next(c.counts.size(), 0);
        int32_t lastGroup = 0;
        for (const CullingGroupRange& r : ranges)
        {
            // Groups never go backwards, so the ranges of one group lie next to each other.
            ASSERT_GE(r.group, lastGroup) << label;
            lastGroup = r.group;
            EXPECT_GT(r.count, 0) << label;
            EXPECT_EQ(r.start, next[size_t(r.group)]) << label << ": contiguous within group " << r.group;
            next[size_t(r.group)] = r.start + r.count;
        }
        EXPECT_EQ(next, c.counts) << label << ": every sphere once, none past its group";
    }
}

TEST_F(CullingGroupTest, ManySpheresOverSeveralGroupsAreAllUpdated)
{
    Camera& camera = MakeCamera("Main");
    // More spheres than 16 jobs of 256: in view ahead, out of view behind.
    std::vector<Vector4f> ahead(5000, Vector4f{0.0f, 0.0f, 5.0f, 0.5f});
    // Together 5700 spheres, above the 4096 that 16 jobs of 256 could take, so each job has to
    // take more than 256.
    std::vector<Vector4f> behind(700, Vector4f{0.0f, 0.0f, -50.0f, 0.5f});
    CullingGroup& first = MakeGroup(ahead.data(), int32_t(ahead.size()), camera.GetInstanceID());
    CullingGroup& second = MakeGroup(behind.data(), int32_t(behind.size()), camera.GetInstanceID());
    CullCamera(camera);
    int32_t visibleAhead = 0, visibleBehind = 0;
    // Counts sphere by sphere: one missed by the jobs would stay invisible and lower the total.
    // The second group, which must stay at 0, shows results written into the wrong group.
    for (int32_t i = 0; i < int32_t(ahead.size()); ++i)
        visibleAhead += first.IsVisible(i) ? 1 : 0;
    for (int32_t i = 0; i < int32_t(behind.size()); ++i)
        visibleBehind += second.IsVisible(i) ? 1 : 0;
    EXPECT_EQ(visibleAhead, 5000);
    EXPECT_EQ(visibleBehind, 0);
}

TEST_F(CullingGroupTest, SpheresTurningVisibleAreReportedBeforeThoseTurningInvisible)
{
    Camera& camera = MakeCamera("Main");
    Vector4f spheres[2] = {{0.0f, 0.0f, 20.0f, 1.0f}, {0.0f, 0.0f, -20.0f, 1.0f}};
    // The returned group is not needed; the test follows it through the events alone.
    MakeGroup(spheres, 2, camera.GetInstanceID());
    CullCamera(camera);
    // Both spheres start in state 0. Sphere 0 becomes visible and is reported, while sphere 1,
    // behind the camera, stays at 0 and causes no event.
    ASSERT_EQ(1u, gHeardEvents.size());
    EXPECT_EQ(0, gHeardEvents[0].index);
    EXPECT_EQ(CullingGroup::kVisibleBit, gHeardEvents[0].currentState);
    gHeardEvents.clear();
    CullCamera(camera);
    EXPECT_TRUE(gHeardEvents.empty()) << "nothing changed";

    // Swap: sphere 1 comes into view and is heard first, though sphere 0 leaves it.
    spheres[0].z = -20.0f;
    // Changing the array is enough, since the group reads it again at each cull.
    spheres[1].z = 20.0f;
    CullCamera(camera);
    ASSERT_EQ(2u, gHeardEvents.size());
    EXPECT_EQ(1, gHeardEvents[0].index);
    EXPECT_EQ(0, gHeardEvents[0].previousState);
    EXPECT_EQ(CullingGroup::kVisibleBit, gHeardEvents[0].currentState);
    EXPECT_EQ(0, gHeardEvents[1].index);
    EXPECT_EQ(CullingGroup::kVisibleBit, gHeardEvents[1].previousState);
    EXPECT_EQ(0, gHeardEvents[1].currentState);
}

TEST_F(CullingGroupTest, GroupsOfOtherCamerasOnlyKeepTheirDistancesUpToDate)
{
    Camera& camera = MakeCamera("Main");
    Camera& other = MakeCamera("Other");
    Vector4f spheres[1] = {{0.0f, 0.0f, 5.0f, 1.0f}};
    // Both groups belong to the other camera and share one sphere; they differ only in the
    // distance settings.
    CullingGroup& plain = MakeGroup(spheres, 1, other.GetInstanceID());
    CullingGroup& banded = MakeGroup(spheres, 1, other.GetInstanceID());
    const float thresholds[1] = {4.0f};
    banded.SetDistanceThresholds(thresholds, 1);
    banded.SetKeepVisibleBeyondLastBand(true);
    // Culled through its own camera first, so that the plain group has a visible state to lose.
    CullCamera(other);
    EXPECT_TRUE(plain.IsVisible(0));
    gHeardEvents.clear();
    // Now a camera that neither group targets. The plain group loses its visibility, while the
    // banded one keeps it, as it is set to stay visible beyond its last band. Its band is still
    // worked out: a sphere 5 units away is past the squared threshold of 4.
    CullCamera(camera);
    EXPECT_TRUE(gHeardEvents.empty()) << "no events for another camera's groups";
    EXPECT_FALSE(plain.IsVisible(0));
    EXPECT_TRUE(banded.IsVisible(0));
    EXPECT_EQ(1, banded.GetDistanceBand(0));
}

TEST_F(CullingGroupTest, AGroupTheFinalizerGaveUpOnIsDestroyedOnTheMainThread)
{
    Camera& camera = MakeCamera("Main");
    Vector4f spheres[1] = {{0.0f, 0.0f, 5.0f, 1.0f}};
    // Made natively, with no managed owner, and registered by hand, because the test plays the
    // part of the finalizer itself.
    auto* group = NewWithLabel<CullingGroup>(kMemCulling);
    group->SetBoundingSpheres(spheres, 1);
    CullingGroupManager& manager = CullingGroupManager::Get();
    manager.Add(*group);
    const int32_t before = manager.GetGroupCount();
    LogCapture log;
    std::thread finalizer([group] { CullingGroupFinalizerFailure(group); });
    // Joined before the count is read, so the finalizer's call has ended and the count shows only
    // what it did.
    finalizer.join();
    EXPECT_EQ(1u, log.CountContaining("Culling group was not disposed."));
    EXPECT_EQ(before, manager.GetGroupCount()) << "still registered until the main thread runs";
    // The cull on the main thread carries out the waiting destruction. The group pointer is dead
    // after this, and the group must not be deleted again.
    CullCamera(camera);
    EXPECT_EQ(before - 1, manager.GetGroupCount());
}

namespace
{
class LODGroupRenderersTest : public RenderingTest
{
protected:
    // Renders one frame that is sure to evaluate the levels of detail anew, not to reuse the last
    // answer.
    void Frame()
    {
        // A camera is evaluated at most once a millisecond.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        RenderFrame();
    }
};
} // namespace

// A camera that no longer renders loses its evaluation records once they are
// older than the cross-fade duration (0.5 s); one that renders keeps its own.
TEST_F(LODGroupRenderersTest, ACameraThatStoppedRenderingLosesItsRecordsAfterTheCrossFade)
{
    LODGroupManager& manager = GetLODGroupManager();
    Camera& kept = MakeCamera("Kept");
    Camera& stopped = MakeCamera("Stopped");
    // The global manager may hold records from earlier tests, so the checks count relative to this
    // number.
    const int32_t before = manager.GetCameraRecordCount();
    Frame();
    EXPECT_EQ(before + 2, manager.GetCameraRecordCount());
    stopped.SetEnabled(false);
    Frame();
    EXPECT_EQ(before + 2, manager.GetCameraRecordCount()) << "within the cross-fade";
    // Longer than the 0.5 s after which a record is stale. The kept camera pauses just as long,
    // but the next frame evaluates it again, so it still has a record at the end.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Frame();
    EXPECT_EQ(before + 1, manager.GetCameraRecordCount());
    (void)kept;
}

// Two renderers of one group at the origin: the near one in level 0, the far one
// in level 1 (and, for the mask, level 2). Each draws only while the camera's
// distance picks a level it is listed in; one that left the group always draws.
TEST_F(LODGroupRenderersTest, RenderersDrawOnlyAtTheLevelsTheirGroupListsThemIn)
{
    LODGroupManager manager;
    LODGroupRecord record;
    record.cullDistance = 100.0f;
    record.levelCount = 3;
    record.limits[0] = 5.0f; // scaled distance 2 x tan(30 degrees) x the distance
    record.limits[1] = 50.0f;
    record.limits[2] = 90.0f;
    LODGroupRenderers group;
    // The group names its manager by index, not by pointer, so the local manager must live as long
    // as renderers use this group.
    group.managerIndex = manager.GetManagerIndex();
    group.groupIndex = manager.AddGroup(record);
    Camera& camera = MakeCamera("Main");
    T(*camera.GetGameObjectPtr()).SetPosition(Vector3f{0.0f, 0.0f, -10.0f});
    TestRenderer& near = MakeRenderer("Near", Vector3f{0.0f, 0.0f, 0.0f});
    TestRenderer& far = MakeRenderer("Far", Vector3f{0.0f, 0.0f, 0.0f});
    TestRenderer& other = MakeRenderer("Other", Vector3f{0.0f, 0.0f, 0.0f});
    // Levels list renderers by instance ID. A renderer may be listed in several levels, or in
    // none, as the third one is.
    group.levelRenderers[0] = {near.GetInstanceID()};
    group.levelRenderers[1] = {far.GetInstanceID()};
    group.levelRenderers[2] = {far.GetInstanceID()};
    for (TestRenderer* renderer : {&near, &far, &other})
        renderer->SetLODGroup(&group);
    // The far renderer is listed in levels 1 and 2, which sets bits 1 and 2 of the mask.
    EXPECT_EQ(GetLODGroupMembership(group, far).levelMask, 0b110);
    EXPECT_EQ(GetLODGroupMembership(group, other).levelMask, 0) << "in the group's renderers, at no level";
    EXPECT_EQ(GetLODGroupMembership(group, near).groupIndex, group.groupIndex);

    // The camera is 10 units away: 2 x tan(30 degrees) x 10 = 11.5, between the limits 5 and 50.
    // Moved to 2 units it gives 2.3, below the first limit.
    Frame();
    EXPECT_FALSE(near.IsVisible()) << "11.5 picks level 1";
    EXPECT_TRUE(far.IsVisible());
    T(*camera.GetGameObjectPtr()).SetPosition(Vector3f{0.0f, 0.0f, -2.0f});
    Frame();
    Frame();
    EXPECT_TRUE(near.IsVisible()) << "2.3 picks level 0";
    EXPECT_FALSE(far.IsVisible());

    // Removal fills the gap with the last entry: {near, far, other} becomes {near, other}. The
    // order of the list is therefore not kept in general.
    far.SetLODGroup(nullptr);
    Frame();
    EXPECT_TRUE(far.IsVisible()) << "out of the group it is never left out";
    EXPECT_EQ(group.renderers, (std::vector<Renderer*>{&near, &other})) << "the last took its place";
    // The renderer goes with its game object, so the reference to it must not be used after this.
    DestroyObject(near.GetGameObject());
    EXPECT_EQ(group.renderers, std::vector<Renderer*>{&other}) << "a deleted renderer leaves its group";
    // The group is a local and is destroyed at the end of this function, while this renderer lives
    // until the fixture is taken down. Leaving the group first keeps it from pointing to a dead
    // object.
    other.SetLODGroup(nullptr);
}

TEST(LODGroupManagerTest, ManagersAreCollectedByTheirIndexTheGlobalOneFirst)
{
    LODGroupManager& global = GetLODGroupManager();
    EXPECT_EQ(global.GetManagerIndex(), 0);
    dynamic_array<LODGroupManager*> managers(kMemTempAlloc);
    {
        // The inner scope ends the second manager's life before the managers are collected again.
        LODGroupManager extra;
        EXPECT_GT(extra.GetManagerIndex(), 0);
        CollectLODManagers(managers);
        // An ASSERT, because the index is used on the array just below.
        ASSERT_GT(managers.size(), size_t(extra.GetManagerIndex()));
        EXPECT_EQ(managers[0], &global);
        EXPECT_EQ(managers[size_t(extra.GetManagerIndex())], &extra);
    }
    // A manager gone leaves its slot empty.
    const size_t slots = managers.size();
    CollectLODManagers(managers);
    EXPECT_EQ(managers[0], &global);
    // Every slot but the first must be empty, which also requires that no other test has left a
    // manager alive.
    for (size_t i = 1; i < managers.size(); ++i)
        EXPECT_EQ(managers[i], nullptr) << i;
    // Collecting again may return fewer slots once the last ones are empty, but it must not add
    // any.
    EXPECT_LE(managers.size(), slots);
}
