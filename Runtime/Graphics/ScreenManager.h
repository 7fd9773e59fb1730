#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <array>
#include <cstdint>
#include <vector>

class LowerResBlitTexture;

struct Resolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

// Device orientations; the player settings' default orientation and its four
// autorotation permissions are numbered differently (see ApplyDefaultOrientation
// and InitializeAllowedOrientations).
enum ScreenOrientation : int32_t
{
    kOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Bits of the allowed-orientation set.
enum AllowedOrientationBit : int32_t
{
    kAllowPortrait = 1,
    kAllowPortraitUpsideDown = 2,
    kAllowLandscapeLeft = 4,
    kAllowLandscapeRight = 8,
};

// The engine's view of the screen: size, resolution requests, focus, cursor,
// sleep timeout and orientation. This is the platform-neutral part; the platform
// layer derives its own class, supplies the size (GetWidth, GetHeight) and
// overrides what its platform does for real (resolution changes, current
// resolution, DPI, sleep timeout, orientation; SetAllowedOrientation, after the
// base's bit update, makes the platform's view controller re-read the allowed set).
//
// Resolution requests collect between frames; the player loop applies the last
// one at the end of the frame through ApplyRequestedResolution.
class ScreenManager
{
public:
    static constexpr int32_t kNoRequest = -1;

    ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;
    virtual ~ScreenManager();

    virtual void RequestResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate);
    // Applies a pending request with SetResolutionImmediate, filling the fields not
    // requested from the current state, and clears it. False when none was pending;
    // true otherwise, whatever the platform made of it.
    virtual bool ApplyRequestedResolution();
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate);
    // Slots 5, 14, 17, 18 and 32 are the platform class's to fill; the base does
    // nothing (17 answers true) and nothing in the engine calls them.
    virtual void Hook5() {}
    virtual std::vector<Resolution> GetResolutions() const { return {}; }
    virtual Resolution GetCurrentResolutionCopy() const { return GetCurrentResolution(); }
    virtual Resolution GetCurrentResolution() const;
    // Whether the platform lets the cursor be locked; focus changes re-apply the
    // lock state only then.
    virtual bool Hook9() const { return true; }
    virtual void SetCursorLock(bool /*locked*/) {}
    virtual int32_t GetCursorLockState() const { return 0; }
    virtual void SetShowCursor(bool /*show*/) {}
    virtual bool GetShowCursor() const { return true; }
    virtual void Hook14() {}
    virtual int32_t GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int32_t /*timeout*/) {}
    virtual bool Hook17() const { return true; }
    virtual void Hook18() {}
    virtual bool HasFocus() const { return m_HasFocus; }
    virtual void SetHasFocus(bool focus);
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Re-requests the current mode, keeping whatever is already pending.
    virtual void RequestCurrentResolution();
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullscreen() const { return m_IsFullscreen; }
    virtual bool QueryFalse26() const { return false; }
    virtual bool QueryFalse27() const { return false; }
    virtual void SetRequestedOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    virtual int32_t GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    virtual void SetAllowedOrientation(int32_t bit, bool allowed);
    virtual void Hook32() {}

    // Stores the flag; clearing it also hides the cursor.
    void SetCursorFlag(bool value);
    bool GetCursorFlag() const { return m_CursorFlag; }
    // 0 windowed, 1 fullscreen, kNoRequest none.
    void SetRequestedFullscreen(int32_t value) { m_RequestedFullscreen = value; }
    int32_t GetRequestedFullscreen() const { return m_RequestedFullscreen; }
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }
    int32_t GetAllowedOrientations() const { return m_AllowedOrientations; }

    // Allows each orientation that the player settings' autorotation permissions
    // allow, indexed portrait, portrait upside down, landscape right, landscape left.
    void InitializeAllowedOrientations(const std::array<bool, 4>& autorotationAllowed);
    // Requests the orientation of the player settings' default orientation 0 to 3
    // (portrait, portrait upside down, landscape right, landscape left); other
    // values request nothing (automatic rotation, 4, is the platform's to request).
    void ApplyDefaultOrientation(int32_t defaultOrientation);

    // The texture standing for the platform's reduced-resolution render surface,
    // created on first request; an engine object that the object cleanup deletes
    // (the screen manager destroys it when it goes first). Null while the texture
    // code has not installed its functions.
    LowerResBlitTexture* GetLowerResBlitTexture();

protected:
    // Whether the platform shows the cursor inside the window; kept across SetHasFocus.
    bool m_CursorState = true;

private:
    int32_t m_RequestedWidth = kNoRequest;
    int32_t m_RequestedHeight = kNoRequest;
    int32_t m_RequestedFullscreen = kNoRequest;
    int32_t m_RequestedRefreshRate = kNoRequest;
    bool m_CursorFlag = true;
    bool m_HasFocus = false;
    bool m_IsFullscreen = false;
    int32_t m_AllowedOrientations = 0;
    int32_t m_ScreenOrientation = kPortrait;
    int32_t m_RequestedOrientation = kOrientationUnknown;
    int32_t m_LowerResBlitTextureID = 0;
};

// How the screen manager makes, finds and destroys its blit texture, an object of
// the texture code, which installs them.
struct LowerResBlitTextureFunctions
{
    LowerResBlitTexture* (*create)(int32_t* instanceID) = nullptr;
    // The texture of that ID while it is alive, else null.
    LowerResBlitTexture* (*find)(int32_t instanceID) = nullptr;
    void (*destroy)(int32_t instanceID) = nullptr;
};
void SetLowerResBlitTextureFunctions(const LowerResBlitTextureFunctions& functions);

// The platform layer installs how its screen manager is made before the engine
// starts; the factory allocates with the given label.
using ScreenManagerFactory = ScreenManager* (*)(MemoryLabel label);
void SetScreenManagerFactory(ScreenManagerFactory factory);

// The one instance, or null outside CreateScreenManager .. ReleaseScreenManager.
ScreenManager* GetScreenManager();
// Makes the platform's screen manager; nothing when one exists. Without an
// installed factory it logs an error and none exists.
void CreateScreenManager();
void ReleaseScreenManager();
