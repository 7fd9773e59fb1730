/*
 * Keeps one shared record of the screen's size, orientation and pending requests, which both the
 * screen manager class and the free functions read and write. Scripts put their wishes in through
 * the manager's Request and Set methods, while the shell reports the view through
 * UpdateScreenSizeAndOrientation, which merges the two into the size and orientation the getters
 * answer. The requested size is swapped whenever its shape contradicts the orientation in force.
 */
#include "Runtime/iPhone/ScreenManagerIPhone.h"

#include "Runtime/iPhone/ShellEntryPoints.h"

#include "Runtime/iPhone/DeviceInfo.h"

#include "External/UIKit/UIViewController.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iPhone/PlatformUtilities.h"

#include <utility>

namespace
{
struct ScreenState
{
    int32_t rawScreenWidth = 0;
    int32_t rawScreenHeight = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    // Zero or less means that no size was requested, and the view's own size is used.
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    int32_t currentOrientation = kOrientationUnknown;
    int32_t requestedOrientation = kOrientationUnknown;
};

ScreenState gScreen;

constexpr int32_t kIdleSleepTimeout = 15;

bool IsPortrait(int32_t orientation)
{
    return orientation == kPortrait || orientation == kPortraitUpsideDown;
}

bool IsLandscape(int32_t orientation)
{
    return orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

// A requested resolution always takes the shape of the orientation.
void MatchRequestedResolutionToOrientation(int32_t orientation)
{
    // Without a full request there is no shape to correct.
    if (gScreen.requestedWidth <= 0 || gScreen.requestedHeight <= 0)
        return;
    // A request of 960 x 640 becomes 640 x 960 in portrait and stays as it is in landscape. Square
    // requests and orientations that are neither portrait nor landscape change nothing.
    if ((IsPortrait(orientation) && gScreen.requestedHeight < gScreen.requestedWidth) ||
        (IsLandscape(orientation) && gScreen.requestedWidth < gScreen.requestedHeight))
        std::swap(gScreen.requestedWidth, gScreen.requestedHeight);
}

ScreenManager* MakeScreenManagerIPhone(MemoryLabel label)
{
    return NewWithLabel<ScreenManagerIPhone>(label);
}
} // namespace

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    gScreen.requestedWidth = width;
    gScreen.requestedHeight = height;
    // The global function resolves automatic rotation to the current orientation, so the request
    // is matched against a real orientation once one has been reported.
    MatchRequestedResolutionToOrientation(::GetRequestedOrientation());
}

bool ScreenManagerIPhone::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    return true;
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    // The refresh rate is a fixed 60, whatever rate was requested.
    return Resolution{gScreen.screenWidth, gScreen.screenHeight, 60};
}

int32_t ScreenManagerIPhone::GetSleepTimeout() const
{
    // The 15 only says that the timer runs: the timeout passed to SetSleepTimeout is not kept, so
    // setting 30 reads back as 15.
    return IsIdleTimerEnabled() ? kIdleSleepTimeout : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t timeout)
{
    SetIdleTimerEnabled(timeout != -1);
}

int32_t ScreenManagerIPhone::GetWidth() const
{
    return gScreen.screenWidth;
}

int32_t ScreenManagerIPhone::GetHeight() const
{
    return gScreen.screenHeight;
}

float ScreenManagerIPhone::GetDPI() const
{
    return GetScreenDPI();
}

void ScreenManagerIPhone::SetRequestedOrientation(int32_t orientation)
{
    ScreenManager::SetRequestedOrientation(orientation);
    gScreen.requestedOrientation = orientation;
    // Automatic rotation has no shape of its own, so the size is matched to the orientation last
    // reported.
    MatchRequestedResolutionToOrientation(orientation == kAutoRotation ? gScreen.currentOrientation : orientation);
}

int32_t ScreenManagerIPhone::GetScreenOrientation() const
{
    return gScreen.currentOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    PrintConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ScreenManagerIPhone::SetAllowedOrientation(int32_t bit, bool allowed)
{
    // The mask has to change before the rotation attempt, since IsOrientationAllowed answers from
    // it.
    ScreenManager::SetAllowedOrientation(bit, allowed);
    ::AttemptRotationToDeviceOrientation();
}

void InstallScreenManagerIPhone()
{
    SetScreenManagerFactory(&MakeScreenManagerIPhone);
}

// Takes the shell's report, corrects the orientation to the view's shape and derives the screen
// size from it. The steps depend on their order: the orientation is settled first, then the
// requested size is turned to match, and only then is the size copied.
int32_t UpdateScreenSizeAndOrientation(int32_t width, int32_t height, int32_t orientation)
{
    gScreen.rawScreenWidth = width;
    gScreen.rawScreenHeight = height;
    gScreen.currentOrientation = orientation;
    // While the orientation is unknown, the screen size and the requests keep their earlier
    // values; only the raw size and the unknown orientation are recorded.
    if (orientation == kOrientationUnknown)
        return kOrientationUnknown;

    // The view's shape wins over the reported orientation. A 1136 x 640 view reported as portrait
    // is kept as landscape left, and a 640 x 1136 view reported as landscape left as portrait
    // upside down. A square view keeps what was reported.
    if (height < width && IsPortrait(orientation))
        orientation = orientation == kPortrait ? kLandscapeLeft : kLandscapeRight;
    else if (width < height && IsLandscape(orientation))
        orientation = orientation == kLandscapeLeft ? kPortraitUpsideDown : kPortrait;
    gScreen.currentOrientation = orientation;

    MatchRequestedResolutionToOrientation(orientation);
    // A fixed request follows the orientation actually kept, whereas automatic rotation must
    // survive here or IsAutorotationRequested would turn false after the first report.
    if (gScreen.requestedOrientation != kAutoRotation)
        gScreen.requestedOrientation = gScreen.currentOrientation;
    // Each dimension falls back on its own to the view's.
    gScreen.screenWidth = gScreen.requestedWidth > 0 ? gScreen.requestedWidth : width;
    gScreen.screenHeight = gScreen.requestedHeight > 0 ? gScreen.requestedHeight : height;
    return gScreen.currentOrientation;
}

void GetRequestedRenderingSize(int32_t& width, int32_t& height)
{
    width = gScreen.requestedWidth > 0 ? gScreen.requestedWidth : gScreen.screenWidth;
    height = gScreen.requestedHeight > 0 ? gScreen.requestedHeight : gScreen.screenHeight;
}

bool IsOrientationAllowed(int32_t orientation)
{
    ScreenManager* screen = GetScreenManager();
    // The range check also protects the shift below, which an orientation of 0 would make
    // negative.
    if (screen == nullptr || orientation < kPortrait || orientation > kLandscapeRight)
        return false;
    // Orientation 1 is bit 0 of the mask, so orientation 3 tests the value 4.
    return (screen->GetAllowedOrientations() & (1 << (orientation - 1))) != 0;
}

int32_t GetRequestedOrientation()
{
    return gScreen.requestedOrientation == kAutoRotation ? gScreen.currentOrientation : gScreen.requestedOrientation;
}

bool IsAutorotationRequested()
{
    return gScreen.requestedOrientation == kAutoRotation;
}

void SetScreenSizeFromBackBuffer(int32_t width, int32_t height)
{
    // This size holds until the next report with a known orientation replaces it. It is stored
    // before the cameras update, so that they can work from the new shape.
    gScreen.screenWidth = width;
    gScreen.screenHeight = height;
    // Cameras of automatic aspect follow the new screen shape.
    GetRenderManager().UpdateAllCamerasAspect();
}

float GetScreenDPI()
{
    return ScreenDPIForGeneration(GetDeviceGeneration());
}

void ResetScreenStateIPhone()
{
    gScreen = ScreenState();
}
