// The render manager's camera order and what cameras do around their frame.
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using RenderManagerTest = RenderingTest;

// The names of the game objects whose cameras got the message, in order.
std::vector<std::string> Receivers(const char* message)
{
    // Recorders on different objects write to one common log, so the names come out in the order
    // in which the cameras were called, across all recorders. A camera that gets the message twice
    // is listed twice, and a message nobody got gives an empty list.
    std::vector<std::string> names;
    for (const MessageRecorder::Event& event : MessageRecorder::Log())
        if (event.what == message)
            names.push_back(event.receiver);
    return names;
}

// Counts its calls and can run a callback from inside one, which lets a test change the listener
// list while the manager is still walking it.
class RecordingListener : public RenderObjectListener
{
public:
    void OnRenderObject() override
    {
        ++calls;
        if (onCall)
            onCall();
    }
    int calls = 0;
    std::function<void()> onCall;
};
} // namespace

// Offscreen comes first in spite of its depth of 5, because cameras with a target texture go
// before the on-screen ones. Then depth decides: Zero at 0, and First and Second, tied at 1, in
// the order they were registered. SecondDisplay has the lowest depth but gets no message.
TEST_F(RenderManagerTest, CamerasRenderOffScreenFirstThenByDepthInRegistrationOrder)
{
    Camera& first = MakeCamera("First", 1.0f);
    Camera& zero = MakeCamera("Zero", 0.0f);
    Camera& second = MakeCamera("Second", 1.0f);
    Camera& offscreen = MakeCamera("Offscreen", 5.0f);
    Camera& secondDisplay = MakeCamera("SecondDisplay", -1.0f);
    secondDisplay.SetTargetDisplay(1); // display 1 is never active here
    for (Camera* camera : {&first, &zero, &second, &offscreen, &secondDisplay})
        AddRecorder(*camera->GetGameObjectPtr());
    // The target is set after the camera was made, so the camera must have left the on-screen
    // order by the time the frame starts.
    offscreen.SetTargetTexture(MakeRenderTexture(64, 64).GetInstanceID());

    RenderFrame();
    EXPECT_EQ((std::vector<std::string>{"Offscreen", "Zero", "First", "Second"}), Receivers("OnPreCull"));
    EXPECT_EQ(Receivers("OnPreCull"), Receivers("OnPreRender"));
    EXPECT_EQ(Receivers("OnPreCull"), Receivers("OnPostRender"));
    // The count covers enabled cameras, not rendered ones: SecondDisplay is the fifth.
    EXPECT_EQ(5, GetRenderManager().GetAllCamerasCount());

    // A re-added camera goes behind the cameras of its depth.
    first.SetEnabled(false);
    // Disabling and enabling registers First anew, so it now follows Second, which has the same
    // depth of 1.
    first.SetEnabled(true);
    // The log keeps growing from frame to frame; without this the four names of the first frame
    // would precede the new ones.
    MessageRecorder::Log().clear();
    RenderFrame();
    EXPECT_EQ((std::vector<std::string>{"Offscreen", "Zero", "Second", "First"}), Receivers("OnPreCull"));
}

// A pass walks the camera lists while scripts run, so enabling or disabling a camera must not
// alter them until the walk is over. A camera disabled in mid-pass is still skipped for the rest
// of its own rendering.
TEST_F(RenderManagerTest, ListChangesDuringAPassWaitForItsEnd)
{
    Camera& main = MakeCamera("Main", 0.0f);
    Camera& other = MakeCamera("Other", 1.0f);
    MessageRecorder& recorder = AddRecorder(*main.GetGameObjectPtr());
    AddRecorder(*other.GetGameObjectPtr());
    Camera& late = MakeCamera("Late", 2.0f);
    AddRecorder(*late.GetGameObjectPtr());
    // Late is registered and taken out again before the frame, so the pass starts with Main and
    // Other.
    late.SetEnabled(false);

    // Main disables itself in its own OnPreCull and enables Late.
    recorder.onMessage = [&](MessageRecorder&, const MessageIdentifier& message, MessageData&)
    {
        // The recorder reports other messages too; the change must happen once, at the first step
        // of Main's rendering.
        if (std::string(message.messageName) != "OnPreCull")
            return;
        main.SetEnabled(false);
        late.SetEnabled(true);
        // The two are Main, disabled but still listed, and Other; Late is enabled but not listed
        // yet.
        EXPECT_EQ(2u, GetRenderManager().GetOnscreenCameras().size()) << "the lists wait for the pass";
    };
    RenderFrame();
    EXPECT_EQ((std::vector<std::string>{"Main", "Other"}), Receivers("OnPreCull"));
    EXPECT_EQ((std::vector<std::string>{"Other"}), Receivers("OnPreRender")) << "Main was skipped";
    // The lists hold instance IDs. After the pass Main is gone and Late, at depth 2, stands behind
    // Other at depth 1.
    const RenderManager::CameraList expected{other.GetInstanceID(), late.GetInstanceID()};
    EXPECT_EQ(expected, GetRenderManager().GetOnscreenCameras());
    // The callback refers to locals of this test, so it is dropped before they go out of scope.
    recorder.onMessage = nullptr;
}

// The realtime probes render after the off-screen cameras, still inside the pass:
// a camera their scripts enable joins the lists only once the pass has ended.
TEST_F(RenderManagerTest, CamerasTheProbeStepEnablesJoinAfterTheOffscreenPass)
{
    // The hook below is a lambda without captures, so it can reach the test's data only through
    // statics.
    static Camera* enabledByProbes = nullptr;
    static bool renderingDuringProbes = false;
    static size_t offscreenDuringProbes = 0;
    Camera& offscreen = MakeCamera("Offscreen", 0.0f);
    offscreen.SetTargetTexture(MakeRenderTexture(32, 32).GetInstanceID());
    Camera& late = MakeCamera("Late", 1.0f);
    late.SetTargetTexture(MakeRenderTexture(32, 32).GetInstanceID());
    late.SetEnabled(false);
    enabledByProbes = &late;
    RenderManager::SetAfterOffscreenCamerasHook([] {
        renderingDuringProbes = GetRenderManager().IsRendering();
        enabledByProbes->SetEnabled(true);
        // Read right after Late was enabled and still inside the hook, so a list changed at once
        // would show 2 here.
        offscreenDuringProbes = GetRenderManager().GetOffscreenCameras().size();
    });
    GetRenderManager().RenderOffscreenCameras();
    // The hook is set on the class, not on one test's object, and would otherwise run in later
    // tests as well.
    RenderManager::SetAfterOffscreenCamerasHook(nullptr);
    EXPECT_TRUE(renderingDuringProbes);
    EXPECT_EQ(1u, offscreenDuringProbes) << "the enabled camera waits for the pass's end";
    const RenderManager::CameraList expected{offscreen.GetInstanceID(), late.GetInstanceID()};
    EXPECT_EQ(expected, GetRenderManager().GetOffscreenCameras());
}

// The current camera must not stay on a camera that has left the lists. Low takes over when High
// goes, being the first on-screen camera, and when Low goes too there is none left, so the result
// is null.
TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnScreenCameraCurrent)
{
    Camera& low = MakeCamera("Low", -1.0f);
    Camera& high = MakeCamera("High", 4.0f);
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(&high);
    high.SetEnabled(false);
    EXPECT_EQ(&low, manager.GetCurrentCamera());
    low.SetEnabled(false);
    EXPECT_EQ(nullptr, manager.GetCurrentCamera());
}

// The nested request is refused with a log message, and the frame already under way still runs to
// its end, so OnPostRender arrives exactly once.
TEST_F(RenderManagerTest, RenderingFromOwnPreRenderIsRefused)
{
    Camera& camera = MakeCamera("Main");
    MessageRecorder& recorder = AddRecorder(*camera.GetGameObjectPtr());
    int attempts = 0;
    recorder.onMessage = [&](MessageRecorder&, const MessageIdentifier& message, MessageData&)
    {
        // The counter lets just the first OnPreRender make the attempt. If the nested render were
        // ever carried out, its own OnPreRender would otherwise ask again without end.
        if (std::string(message.messageName) == "OnPreRender" && attempts++ == 0)
            camera.RenderFromScript(0);
    };
    LogCapture log;
    RenderFrame();
    EXPECT_EQ(1u, log.CountContaining("Attempting to render from a camera that is currently rendering. Create a copy "
                                      "of the camera (Camera.CopyFrom) if you wish to do this."));
    EXPECT_EQ(1u, Receivers("OnPostRender").size());
    recorder.onMessage = nullptr;
}

TEST_F(RenderManagerTest, ScriptsRenderDisabledCamerasAndOnRenderObjectListenersSurviveRemovals)
{
    Camera& camera = MakeCamera("Main");
    AddRecorder(*camera.GetGameObjectPtr());
    camera.SetEnabled(false);
    RenderFrame();
    EXPECT_TRUE(Receivers("OnPreRender").empty());
    // Rendering from a script does not depend on the camera being enabled; the frame above left
    // the same camera out.
    camera.RenderFromScript(0);
    EXPECT_EQ(1u, Receivers("OnPreRender").size());

    RenderManager& manager = GetRenderManager();
    RecordingListener a, b, added;
    // Each joins at the front, and only once.
    manager.AddOnRenderObject(b);
    // With b added first and a put in front of it, the walk goes a, then b. The repeated add of a
    // must change nothing, or a would be called twice in one walk.
    manager.AddOnRenderObject(a);
    manager.AddOnRenderObject(a);
    // The first listener removes the second and adds a third during the walk.
    a.onCall = [&]
    {
        manager.RemoveOnRenderObject(b);
        // The walk is at a by now. The new listener joins in front of it and is not reached this
        // time, while b is removed before its turn, so both counts stay at 0.
        manager.AddOnRenderObject(added);
    };
    manager.InvokeOnRenderObject();
    EXPECT_EQ(1, a.calls);
    EXPECT_EQ(0, b.calls);
    EXPECT_EQ(0, added.calls);
    a.onCall = nullptr;
    // The second walk meets added first and then a, which brings them to 1 and 2 calls.
    manager.InvokeOnRenderObject();
    EXPECT_EQ(2, a.calls);
    EXPECT_EQ(1, added.calls);
    // The listeners are locals, so those still registered must leave the manager before the test
    // returns; b was removed during the first walk.
    manager.RemoveOnRenderObject(a);
    manager.RemoveOnRenderObject(added);
}
