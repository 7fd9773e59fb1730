/*
 * Plays the shell for the display code: two free functions defined here answer which screens are
 * usable and how large their surfaces are, from globals the tests fill in.
 * UpdateDisplayListInEngine rewrites the managed display list at once, while listeners hear of it
 * only when DispatchPendingShellEvents runs. Later tests follow screens and surfaces into cameras,
 * which take their pixel size from a display's record, and into the graphics device. Screens,
 * delegates and devices are process-wide, so fixtures and tests undo what they set.
 */
#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/UIKit/UIScreen.h"
#include "Managed/Engine/iPhone/Display.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/iPhone/DeferredNotifications.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/DisplayList.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/ShellEntryPoints.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

using RovedEngine::Display;
using RovedEngine::DisplaysUpdatedCallback;

namespace
{
// The screens the shell answers for; the others have no connection.
std::vector<UIScreen*> gAvailable;
// The listed display count each time the listeners ran.
std::vector<size_t> gUpdates;

// Heard stores the list length at the moment it is called, which shows whether the list was
// already complete by then. Throwing stands for a script that fails.
struct DisplaysListener : System::Object
{
    static void Heard() { gUpdates.push_back(Display::displays->Length()); }
    static void Throwing() { ri2var::RaiseNullReference(); }
    static void Describe(ri2var::ClassBuilder<DisplaysListener>& c)
    {
        using Self = DisplaysListener;
        c.Name("DisplayListTests", "DisplaysListener").RI2VAR_METHOD(Heard).RI2VAR_METHOD(Throwing);
    }
};

class DisplayListTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MonoTests::EnsureRuntime();
        GetCoreScriptingClasses();
    }
    void SetUp() override
    {
        // Just the main screen is usable until a test adds more. Pending events are sent out
        // before the listener is set, so it does not hear those of an earlier test.
        gAvailable = {&UIScreen::MainScreen()};
        gUpdates.clear();
        DispatchPendingShellEvents();
        Display::displaysUpdated = ri2var::MakeDelegate<DisplaysUpdatedCallback, &DisplaysListener::Heard>();
    }
    void TearDown() override
    {
        // The listener goes first, so a notice still pending at the final dispatch reaches nobody.
        // Each round then removes the last external screen until none is left.
        Display::displaysUpdated = nullptr;
        while (UIScreen* screen = UIScreen::LastExternalScreen())
            UIScreen::Disconnect(screen);
        DispatchPendingShellEvents();
        gAvailable.clear();
    }

    // Native handles are the UIScreen addresses, so the result can be compared with screens
    // directly, order included.
    static std::vector<void*> Listed()
    {
        std::vector<void*> handles;
        for (Display* display : *Display::displays)
            handles.push_back(display->nativeDisplay);
        return handles;
    }
};
} // namespace

// This binary has no shell: the test is the shell answering for its screens.
bool IsDisplayAvailable(UIScreen* screen)
{
    return std::find(gAvailable.begin(), gAvailable.end(), screen) != gAvailable.end();
}

namespace
{
// The sizes the shell's surfaces render at, by screen (others 0 x 0).
std::map<UIScreen*, std::pair<int32_t, int32_t>> gRenderingSizes;
} // namespace

void GetDisplayRenderingSize(UIScreen* screen, int32_t* width, int32_t* height)
{
    // Using find leaves the map unchanged for an unknown screen.
    const auto found = gRenderingSizes.find(screen);
    *width = found != gRenderingSizes.end() ? found->second.first : 0;
    *height = found != gRenderingSizes.end() ? found->second.second : 0;
}

TEST_F(DisplayListTest, UsableScreensAreListedAtOnceInScreenOrderAndListenersHearOnceInTheNextFrame)
{
    UIScreenConfiguration size;
    UIScreen* first = UIScreen::Connect(size);
    UIScreen* second = UIScreen::Connect(size);
    gAvailable.push_back(second); // the first has no connection in the shell

    UpdateDisplayListInEngine();
    EXPECT_EQ(Listed(), (std::vector<void*>{&UIScreen::MainScreen(), second}));
    EXPECT_EQ(Display::mainDisplay->nativeDisplay, &UIScreen::MainScreen());
    EXPECT_TRUE(gUpdates.empty()); // not from inside the platform's callback

    // Added to gAvailable after the second screen, the first one still comes before it in the
    // list: the order is that of the screens.
    gAvailable.push_back(first);
    UpdateDisplayListInEngine();
    DispatchPendingShellEvents();
    EXPECT_EQ(gUpdates, (std::vector<size_t>{3})); // two changes, one notice, the list already whole
    EXPECT_EQ(Listed(), (std::vector<void*>{&UIScreen::MainScreen(), first, second}));

    DispatchPendingShellEvents();
    EXPECT_EQ(gUpdates.size(), 1u);
}

TEST_F(DisplayListTest, AListenerThatThrowsIsLoggedAndTheFrameGoesOn)
{
    // Combined delegates run in order, so Throwing comes first and Heard would follow. Combine
    // returns the base delegate type, hence the cast.
    Display::displaysUpdated = reinterpret_cast<DisplaysUpdatedCallback*>(
        System::Delegate::Combine(ri2var::MakeDelegate<DisplaysUpdatedCallback, &DisplaysListener::Throwing>(),
                                  ri2var::MakeDelegate<DisplaysUpdatedCallback, &DisplaysListener::Heard>()));
    LogCapture capture;
    UpdateDisplayListInEngine();
    DispatchPendingShellEvents();
    EXPECT_TRUE(capture.Contains("NullReferenceException"));
    EXPECT_TRUE(gUpdates.empty()); // the exception ended that invocation
}

// ---- A display's buffers released ----
namespace
{
class DisplayRenderBuffersTest : public PlayerTest
{
protected:
    void TearDown() override
    {
        for (Camera* camera : m_Cameras)
            DeleteObject(camera);
        PlayerTest::TearDown();
    }
    // A camera on no game object (so in no manager's list) drawing into the buffers.
    Camera& CameraDrawingInto(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        auto* camera =
            static_cast<Camera*>(Object::CreateByClassID(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
        camera->ResetToDefaults();
        camera->SetTargetBuffers(0, &color, 1, depth, nullptr);
        m_Cameras.push_back(camera);
        return *camera;
    }

    // Deleted in TearDown before the player goes: with no game object, nothing else here owns
    // these cameras.
    std::vector<Camera*> m_Cameras;
};
} // namespace

TEST_F(DisplayRenderBuffersTest, CamerasDrawingIntoReleasedBuffersDrawToTheScreenAndOthersKeepTheirTargets)
{
    RenderSurfaceGLES color, depth, otherColor, otherDepth;
    // One camera shares only the colour buffer, one only the depth buffer, and one neither. A
    // single match is enough, and both targets are then dropped: intoColor also loses otherDepth,
    // which was not released.
    Camera& intoColor = CameraDrawingInto(&color, &otherDepth);
    Camera& intoDepth = CameraDrawingInto(&otherColor, &depth);
    Camera& elsewhere = CameraDrawingInto(&otherColor, &otherDepth);
    LogCapture log;
    ReleaseDisplayRenderBuffers(&color, &depth);
    for (Camera* camera : {&intoColor, &intoDepth})
    {
        EXPECT_EQ(camera->GetTargetColorBuffer(0), nullptr);
        EXPECT_EQ(camera->GetTargetDepthBuffer(), nullptr);
    }
    EXPECT_EQ(elsewhere.GetTargetColorBuffer(0), &otherColor);
    EXPECT_EQ(elsewhere.GetTargetDepthBuffer(), &otherDepth);
    EXPECT_EQ(log.Count(), 0u); // a display going away is no misuse
}

TEST_F(DisplayRenderBuffersTest, ACameraOfASecondDisplayRendersAtTheSizeOfThatDisplaysSurface)
{
    UIScreenConfiguration configuration;
    UIScreen* second = UIScreen::Connect(configuration);
    gRenderingSizes[second] = {640, 360};
    // Index 1 is the external screen just connected, and its record carries the size set above.
    const DisplayRenderingRecord* record = GetDisplayRenderingRecord(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->renderingWidth, 640);
    EXPECT_EQ(record->renderingHeight, 360);
    // Eight records at most, and none past the screens there are.
    for (int32_t display : {-1, 2, 8})
        EXPECT_EQ(GetDisplayRenderingRecord(display), nullptr) << display;

    // Cameras get display sizes through this function pointer. It outlives the test, so it is set
    // back to null below.
    SetDisplayRenderingRecordSource(&GetDisplayRenderingRecord);
    Camera& camera = CameraDrawingInto(nullptr, nullptr);
    camera.SetTargetDisplay(1);
    camera.SetNormalizedViewportRect(Rectf{0.0f, 0.0f, 0.5f, 1.0f});
    // Half of 640 gives a width of 320, and the full height stays 360.
    const Rectf pixels = camera.GetPixelRect();
    EXPECT_EQ(pixels.width, 320.0f);
    EXPECT_EQ(pixels.height, 360.0f);
    // The size follows the surface's.
    gRenderingSizes[second] = {100, 50};
    // Nothing was set on the camera in between, so the new height shows that the size is not kept
    // from the earlier call.
    EXPECT_EQ(camera.GetPixelRect().height, 50.0f);
    SetDisplayRenderingRecordSource(nullptr);
    gRenderingSizes.clear();
    UIScreen::Disconnect(second);
}

// ---- The main display's buffers as render target ----
namespace
{
// Counts the times a thread borrowed the device.
class BorrowedDevice final : public NullGfxDevice
{
public:
    BorrowedDevice() : NullGfxDevice(320, 180) {}
    // Both overrides only count and do not call the base class. Plain integers are enough because
    // the test reads them after joining the other thread.
    void AcquireThreadOwnership() override { ++acquired; }
    void ReleaseThreadOwnership() override { ++released; }
    int acquired = 0;
    int released = 0;
};
} // namespace

TEST_F(DisplayRenderBuffersTest, ARebuiltMainSurfaceIsDrawnIntoAndAnotherThreadBorrowsTheDeviceToSayIt)
{
    BorrowedDevice device;
    // The device lives on this stack, so both registrations must be cleared before the test
    // returns.
    SetRealGfxDevice(&device);
    SetGfxDevice(&device);
    RenderSurfaceGLES color, depth, nextColor, nextDepth;
    for (RenderSurfaceGLES* surface : {&color, &nextColor})
    {
        surface->width = 320;
        surface->height = 180;
    }
    SetMainDisplayBackBuffers(&color, &depth);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), &color);
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), &depth);
    EXPECT_EQ(device.acquired, 0) << "the device's own thread";

    // The join makes the other thread's writes visible before the checks. One acquire and one
    // release show that the device was given back.
    std::thread([&] { SetMainDisplayBackBuffers(&nextColor, &nextDepth); }).join();
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), &nextColor);
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), &nextDepth);
    EXPECT_EQ(device.acquired, 1);
    EXPECT_EQ(device.released, 1);
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
}
