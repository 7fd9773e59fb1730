// Renderers in the scene, their culling and their visibility notifications.
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MemoryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using RendererSceneTest = RenderingTest;

// The names of the renderers' game objects that a camera sees this frame.
std::vector<std::string> VisibleNames(Camera& camera)
{
    // The visible list holds scene slots, not renderers, so each slot is looked up in the scene
    // straight after the cull. Adding or removing a renderer in between could give a slot to
    // another one.
    CullResults results;
    camera.Cull(results);
    std::vector<std::string> names;
    const IndexList& list = results.visible[kRendererGroupDynamic];
    for (int32_t i = 0; i < list.size; ++i)
    {
        auto* renderer = static_cast<Renderer*>(GetRendererScene().GetNode(list.indices[i]).renderer);
        names.push_back(renderer->GetGameObject().GetName());
    }
    // Sorting by name frees the expectations from slot order, which changes whenever a removal
    // moves the last renderer.
    std::sort(names.begin(), names.end());
    return names;
}

// Counts are running totals for a message and a receiver, so a test that expects a second
// notification compares with 2, not 1.
int Count(const char* message, const char* receiver)
{
    return MessageRecorder::Count(message, receiver);
}
} // namespace

// ---- Membership ----

TEST_F(RendererSceneTest, RemovingASlotMovesTheLastOneIntoIt)
{
    // The names follow the slots: R0 to R5 take slots 0 to 5, and each x position equals its
    // number, which lets the bounds show whose slot is being read.
    std::vector<TestRenderer*> renderers;
    for (int i = 0; i < 6; ++i)
        renderers.push_back(&MakeRenderer(("R" + std::to_string(i)).c_str(), Vector3f{float(i), 0.0f, 0.0f}));
    RendererScene& scene = GetRendererScene();
    ASSERT_EQ(6, scene.GetRendererCount());

    // Taking out slot 2 leaves a hole that R5 fills from slot 5. Its node, its bounds and the
    // handle it keeps must all move together, or a later removal through a stale handle would hit
    // the wrong renderer.
    renderers[2]->GetGameObject().SetActive(false);
    EXPECT_EQ(5, scene.GetRendererCount());
    EXPECT_EQ(2, renderers[5]->GetSceneHandle()) << "the moved renderer learns its handle";
    EXPECT_EQ(renderers[5], scene.GetNode(2).renderer);
    EXPECT_FLOAT_EQ(5.0f, scene.GetBoundsOf(2).m_Center.x);

    renderers[4]->GetGameObject().SetActive(false); // the last slot: only shrinks
    EXPECT_EQ(4, scene.GetRendererCount());
    EXPECT_EQ(3, renderers[3]->GetSceneHandle());

    LogCapture log;
    // Both ends of the range are tried: -1, and the count itself, which is 4 and so one past the
    // last slot. Each is refused with nullptr and one log entry, and the count stays as it was.
    EXPECT_EQ(nullptr, scene.RemoveRenderer(-1));
    EXPECT_EQ(nullptr, scene.RemoveRenderer(scene.GetRendererCount()));
    EXPECT_EQ(2u, log.CountContaining("Invalid SceneHandle"));
    EXPECT_EQ(4, scene.GetRendererCount());
}

TEST_F(RendererSceneTest, RemovalsAskedDuringWillRenderObjectHappenAfterTheCamera)
{
    Camera& camera = MakeCamera("Main");
    T(*camera.GetGameObjectPtr()).SetPosition(Vector3f{0.0f, 0.0f, -10.0f});
    TestRenderer& first = MakeRenderer("First", Vector3f{0.0f, 0.0f, 0.0f});
    TestRenderer& second = MakeRenderer("Second", Vector3f{1.0f, 0.0f, 0.0f});
    TestRenderer& third = MakeRenderer("Third", Vector3f{2.0f, 0.0f, 0.0f});
    (void)second;
    // Only the first asks for OnWillRenderObject; it takes itself and the third out.
    MessageRecorder& recorder = AddRecorder(first.GetGameObject());
    RendererScene& scene = GetRendererScene();
    // The flag is set by hand on the scene node, so the node must be looked up through the
    // renderer's current handle.
    scene.GetNode(first.GetSceneHandle()).needsWillRenderObject = 1;
    // Starts at a value no count can have, so the test fails if the message never arrives.
    int countDuring = -1;
    recorder.onMessage = [&](MessageRecorder&, const MessageIdentifier& message, MessageData&)
    {
        if (std::string(message.messageName) != "OnWillRenderObject")
            return;
        // Both removals are asked for while the camera is still working, and the count read right
        // after must still be 3. Once they are carried out, the second renderer is the only one
        // left and has moved from slot 1 to slot 0.
        third.GetGameObject().SetActive(false);
        first.GetGameObject().SetActive(false);
        countDuring = scene.GetRendererCount();
    };
    RenderFrame();
    EXPECT_EQ(3, countDuring) << "the arrays culling reads stay";
    EXPECT_EQ(1, scene.GetRendererCount());
    EXPECT_EQ(0, second.GetSceneHandle());
    // The callback refers to locals of this test and would outlive them on the recorder, so it is
    // taken off before they go.
    recorder.onMessage = nullptr;
}

// ---- Bounds ----

// Frames that no camera culls still bring the scene's bounds up to date, and the
// list of slots to refresh does not grow with their number, whatever marks a
// renderer's bounds dirty each frame.
TEST_F(RendererSceneTest, DirtyBoundsStayBoundedOverFramesNoCameraCulls)
{
    // Each case changes a renderer so that its world centre ends at x. The lambdas capture
    // nothing, which is what lets them convert to plain function pointers.
    struct Case
    {
        const char* name;
        void (*change)(TestRenderer& renderer, float x);
    };
    const Case cases[] = {
        {"moved",
         [](TestRenderer& renderer, float x) {
             T(renderer.GetGameObject()).SetPosition(Vector3f{x, 0.0f, 0.0f});
             renderer.TransformChanged();
         }},
        {"new bounds and awoken again, as a sampled sprite is",
         [](TestRenderer& renderer, float x) {
             // Here the transform stays at the origin and the local box moves instead, so the
             // world centre is again x.
             renderer.SetLocalBounds(AABB{Vector3f{x, 0.0f, 0.0f}, Vector3f{0.5f, 0.5f, 0.5f}});
             renderer.AwakeAfterLoad(0);
         }},
        {"taken out of the scene and put back",
         [](TestRenderer& renderer, float x) {
             renderer.GetGameObject().SetActive(false);
             T(renderer.GetGameObject()).SetPosition(Vector3f{x, 0.0f, 0.0f});
             renderer.GetGameObject().SetActive(true);
             renderer.TransformChanged();
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TestRenderer& still = MakeRenderer("Still", Vector3f{-5.0f, 0.0f, 0.0f});
        TestRenderer& changing = MakeRenderer("Changing", Vector3f{0.0f, 0.0f, 0.0f});
        // Ten frames let the containers reach their working size first, so that the byte count
        // taken next is a steady baseline.
        for (int frame = 0; frame < 10; ++frame)
        {
            test.change(changing, float(frame));
            RenderFrame();
        }
        const uint64_t bytesAfterWarmUp = LiveBytes(kMemRenderer);
        // One leftover entry a frame would add 390 entries by the end and force the list to
        // allocate again, which the comparison of live bytes would show.
        for (int frame = 10; frame < 400; ++frame)
        {
            test.change(changing, float(frame));
            RenderFrame();
        }
        EXPECT_EQ(bytesAfterWarmUp, LiveBytes(kMemRenderer)) << "390 frames without a camera";

        // No camera exists in this test, so the bounds can only be current if the frame itself
        // refreshed them. The last change used x = 399.
        RendererScene& scene = GetRendererScene();
        const AABB& bounds = scene.GetBoundsOf(changing.GetSceneHandle());
        EXPECT_FLOAT_EQ(399.0f, bounds.m_Center.x) << "the last frame's bounds, with no camera culling";
        EXPECT_FLOAT_EQ(-5.0f, scene.GetBoundsOf(still.GetSceneHandle()).m_Center.x);
        // Both are destroyed at the end of each case, so the next one starts without their slots.
        DestroyObject(still.GetGameObject());
        DestroyObject(changing.GetGameObject());
    }
}

// ---- Visibility ----

TEST_F(RendererSceneTest, VisibleOnceAFrameAndInvisibleAfterAFrameNoCameraSawIt)
{
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    for (Camera* camera : {&a, &b})
        T(*camera->GetGameObjectPtr()).SetPosition(Vector3f{0.0f, 0.0f, -10.0f});
    TestRenderer& renderer = MakeRenderer("Box", Vector3f{0.0f, 0.0f, 0.0f});
    AddRecorder(renderer.GetGameObject());

    RenderFrame();
    EXPECT_EQ(1, Count("OnBecameVisible", "Box")) << "two cameras, one notification";
    EXPECT_TRUE(renderer.IsVisible());
    RenderFrame();
    EXPECT_EQ(1, Count("OnBecameVisible", "Box"));
    EXPECT_EQ(0, Count("OnBecameInvisible", "Box"));

    // Going invisible takes two frames: the first one without a sighting still counts the renderer
    // as seen in the frame before, and only the second sends the message.
    T(renderer.GetGameObject()).SetPosition(Vector3f{0.0f, 0.0f, -50.0f}); // behind both
    renderer.TransformChanged();
    RenderFrame();
    EXPECT_EQ(0, Count("OnBecameInvisible", "Box")) << "seen in the frame before";
    RenderFrame();
    EXPECT_EQ(1, Count("OnBecameInvisible", "Box"));
    EXPECT_FALSE(renderer.IsVisible());

    // Leaving the scene while visible sends it once too.
    T(renderer.GetGameObject()).SetPosition(Vector3f{0.0f, 0.0f, 0.0f});
    renderer.TransformChanged();
    RenderFrame();
    EXPECT_EQ(2, Count("OnBecameVisible", "Box"));
    // Deactivation sends the message at once, with no further frame rendered. It is the second in
    // total, after the one from moving behind the cameras.
    renderer.GetGameObject().SetActive(false);
    EXPECT_EQ(2, Count("OnBecameInvisible", "Box"));
}

// ---- Culling ----

TEST_F(RendererSceneTest, CullingTestsLayersFrustumAndLayerDistances)
{
    Camera& camera = MakeCamera("Main");
    MakeRenderer("Ahead", Vector3f{0.0f, 0.0f, 5.0f});
    MakeRenderer("Behind", Vector3f{0.0f, 0.0f, -5.0f});
    MakeRenderer("Layer31", Vector3f{0.0f, 0.0f, 5.0f}, 31);
    TestRenderer& far = MakeRenderer("Far", Vector3f{0.0f, 0.0f, 10.5f}, 4);
    // The box runs from z = -9.5 to 30.5 and so encloses the camera. The frustum cannot reject it,
    // and a limit measured to its nearest point would not either; only the distance to its centre
    // can.
    far.SetLocalBounds(AABB{Vector3f{0.0f, 0.0f, 0.0f}, Vector3f{20.0f, 20.0f, 20.0f}}); // reaches the camera
    RenderManager::CameraList none;

    EXPECT_EQ((std::vector<std::string>{"Ahead", "Far", "Layer31"}), VisibleNames(camera));
    // This mask clears bit 31 alone, so the highest layer disappears and the others stay.
    camera.SetCullingMask(0x7FFFFFFFu);
    EXPECT_EQ((std::vector<std::string>{"Ahead", "Far"}), VisibleNames(camera));

    // The other 31 entries stay 0, which is why a limit of 10 on layer 4 leaves Ahead visible.
    float distances[32] = {};
    distances[4] = 10.0f;
    camera.SetLayerCullDistances(distances);
    camera.SetLayerCullSpherical(true);
    EXPECT_EQ((std::vector<std::string>{"Ahead"}), VisibleNames(camera)) << "centre 10.5 from the camera";
    distances[4] = 0.0f;
    camera.SetLayerCullDistances(distances);
    EXPECT_EQ((std::vector<std::string>{"Ahead", "Far"}), VisibleNames(camera)) << "0 means no limit";
}

TEST_F(RendererSceneTest, RecursiveCullingOfOneCameraIsRefused)
{
    Camera& camera = MakeCamera("Main");
    TestRenderer& renderer = MakeRenderer("Box", Vector3f{0.0f, 0.0f, 5.0f});
    MessageRecorder& recorder = AddRecorder(renderer.GetGameObject());
    // Starts as true, so the test also fails if the callback never runs. The message is sent from
    // inside the outer Cull, which makes the inner call a nested one on the same camera. The inner
    // one must report not culled while the outer one still finishes.
    bool innerCulled = true;
    recorder.onMessage = [&](MessageRecorder&, const MessageIdentifier& message, MessageData&)
    {
        if (std::string(message.messageName) != "OnBecameVisible")
            return;
        CullResults inner;
        camera.Cull(inner);
        innerCulled = inner.culled;
    };
    LogCapture log;
    CullResults results;
    camera.Cull(results);
    EXPECT_TRUE(results.culled);
    EXPECT_FALSE(innerCulled);
    EXPECT_EQ(1u, log.CountContaining("Recursive culling with the same camera is not possible."));
    recorder.onMessage = nullptr;
}

TEST_F(RendererSceneTest, WorkerCountsGiveTheSameVisibleLists)
{
    Camera& camera = MakeCamera("Main");
    // A grid wider than the view: some in, some out, spread over several ranges.
    for (int i = 0; i < 1500; ++i)
        MakeRenderer(("R" + std::to_string(i)).c_str(), Vector3f{float(i % 50) - 25.0f, float(i / 50) - 15.0f, 20.0f});
    std::vector<std::vector<int32_t>> lists;
    // Zero means that no job system is created and the cull has to do without workers. Each system
    // is destroyed before the next pass creates its own.
    for (int workers : {0, 1, 4})
    {
        if (workers > 0)
            CreateJobSystem(workers);
        CullResults results;
        camera.Cull(results);
        const IndexList& list = results.visible[kRendererGroupDynamic];
        // The indices are copied out because the results end with this pass. They are left
        // unsorted, so the comparison below demands the same order as well as the same members.
        lists.emplace_back(list.indices, list.indices + list.size);
        if (workers > 0)
            DestroyJobSystem();
    }
    // The grid spans x from -25 to 24 and y from -15 to 14. These two limits make sure the view
    // cuts through it, since lists that are empty or complete would match too easily.
    EXPECT_GT(lists[0].size(), 100u);
    EXPECT_LT(lists[0].size(), 1500u);
    EXPECT_EQ(lists[0], lists[1]);
    EXPECT_EQ(lists[0], lists[2]);
}
