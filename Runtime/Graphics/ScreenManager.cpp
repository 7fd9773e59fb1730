/*
 * Holds the one screen manager, created through an installed factory, and the platform-neutral
 * half of its behaviour. Resolution wishes are stored field by field, with kNoRequest for a field
 * nobody asked for, until ApplyRequestedResolution merges them with the current state and passes
 * them to the virtual SetResolutionImmediate. The factory has to be installed before
 * CreateScreenManager runs. The blit texture belongs to other code and is reached through a table
 * of functions, so the manager itself keeps just an instance ID.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/GraphicsBindings.h"
#include "Runtime/Mono/ScriptingRuntime.h"

// Joins the scripting layer's lists when the program starts (this file is linked
// wherever the screen is).
[[maybe_unused]] const bool gScreenInternalCallsAdded = (AddModuleInternalCalls(&RegisterScreenInternalCalls), true);

namespace
{
ScreenManagerFactory gScreenManagerFactory;
ScreenManager* gScreenManager;
LowerResBlitTextureFunctions gBlitTextureFunctions;

// Allowed-orientation bit of each player-settings autorotation permission, in its order.
constexpr int32_t kAutorotationPermissionBits[4] = {kAllowPortrait, kAllowPortraitUpsideDown, kAllowLandscapeRight,
                                                    kAllowLandscapeLeft};

// Zero counts as a real request here; only kNoRequest (-1) falls back to the current value.
int32_t RequestedOr(int32_t requested, int32_t current)
{
    return requested != ScreenManager::kNoRequest ? requested : current;
}
} // namespace

ScreenManager::~ScreenManager()
{
    // ID 0 means that no texture was made, so there is nothing to destroy.
    if (m_LowerResBlitTextureID != 0 && gBlitTextureFunctions.destroy != nullptr)
        gBlitTextureFunctions.destroy(m_LowerResBlitTextureID);
}

// Replaces all four pending fields at once, so the last call before the apply wins. A width,
// height or refresh rate of -1 equals kNoRequest and is later filled from the current state.
void ScreenManager::RequestResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen ? 1 : 0;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyRequestedResolution()
{
    if (m_RequestedWidth == kNoRequest && m_RequestedHeight == kNoRequest && m_RequestedFullscreen == kNoRequest &&
        m_RequestedRefreshRate == kNoRequest)
        return false;

    // With a current size of 800x600 and only fullscreen requested as 1, the platform receives
    // 800, 600, true and the current refresh rate.
    const int32_t width = RequestedOr(m_RequestedWidth, GetWidth());
    const int32_t height = RequestedOr(m_RequestedHeight, GetHeight());
    const bool fullscreen = m_RequestedFullscreen == kNoRequest ? IsFullscreen() : m_RequestedFullscreen == 1;
    const int32_t refreshRate = RequestedOr(m_RequestedRefreshRate, GetCurrentResolution().refreshRate);
    SetResolutionImmediate(width, height, fullscreen, refreshRate);

    // Cleared after the call, so a request made from inside SetResolutionImmediate is dropped as
    // well.
    m_RequestedWidth = kNoRequest;
    m_RequestedHeight = kNoRequest;
    m_RequestedFullscreen = kNoRequest;
    m_RequestedRefreshRate = kNoRequest;
    return true;
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    return false;
}

Resolution ScreenManager::GetCurrentResolution() const
{
    return Resolution{GetWidth(), GetHeight(), 0};
}

void ScreenManager::SetHasFocus(bool focus)
{
    m_HasFocus = focus;
    const bool savedCursorState = m_CursorState;
    if (Hook9())
        SetCursorLock(GetCursorLockState() != 1);
    else
        SetCursorLock(false);
    m_CursorState = savedCursorState;
}

// Turns a partial or empty request into a complete one, so that the next ApplyRequestedResolution
// surely calls SetResolutionImmediate even if nothing differs from the current mode.
void ScreenManager::RequestCurrentResolution()
{
    const bool fullscreen = m_RequestedFullscreen == kNoRequest ? IsFullscreen() : m_RequestedFullscreen == 1;
    RequestResolution(RequestedOr(m_RequestedWidth, GetWidth()), RequestedOr(m_RequestedHeight, GetHeight()),
                      fullscreen, RequestedOr(m_RequestedRefreshRate, GetCurrentResolution().refreshRate));
}

void ScreenManager::SetAllowedOrientation(int32_t bit, bool allowed)
{
    if (allowed)
        m_AllowedOrientations |= bit;
    else
        m_AllowedOrientations &= ~bit;
}

void ScreenManager::SetCursorFlag(bool value)
{
    m_CursorFlag = value;
    if (!value)
        SetShowCursor(false);
}

void ScreenManager::InitializeAllowedOrientations(const std::array<bool, 4>& autorotationAllowed)
{
    // Goes through the virtual setter, so a platform override sees each of the four permissions,
    // the denied ones too.
    for (size_t i = 0; i < autorotationAllowed.size(); ++i)
        SetAllowedOrientation(kAutorotationPermissionBits[i], autorotationAllowed[i]);
}

void ScreenManager::ApplyDefaultOrientation(int32_t defaultOrientation)
{
    // Player settings number the default orientation portrait, portrait upside
    // down, landscape right, landscape left.
    constexpr int32_t kOrientationOfDefault[4] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    if (defaultOrientation >= 0 && defaultOrientation < 4)
        SetRequestedOrientation(kOrientationOfDefault[defaultOrientation]);
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    if (gBlitTextureFunctions.create == nullptr)
        return nullptr;
    // The remembered ID can outlive its texture, because the object cleanup may delete it first. A
    // failed lookup therefore falls through to create, which receives the address of the ID to
    // fill in.
    if (m_LowerResBlitTextureID != 0)
        if (LowerResBlitTexture* texture = gBlitTextureFunctions.find(m_LowerResBlitTextureID))
            return texture;
    return gBlitTextureFunctions.create(&m_LowerResBlitTextureID);
}

void SetLowerResBlitTextureFunctions(const LowerResBlitTextureFunctions& functions)
{
    gBlitTextureFunctions = functions;
}

void SetScreenManagerFactory(ScreenManagerFactory factory)
{
    gScreenManagerFactory = factory;
}

ScreenManager* GetScreenManager()
{
    return gScreenManager;
}

void CreateScreenManager()
{
    if (gScreenManager != nullptr)
        return;
    ROVED_CHECK_VOID(gScreenManagerFactory != nullptr,
                     "No screen manager: the platform layer installed no screen manager factory.");
    gScreenManager = gScreenManagerFactory(kMemManager);
}

void ReleaseScreenManager()
{
    // The global is cleared only after the delete, so GetScreenManager still returns the manager
    // while its destructor runs.
    DeleteWithLabel(gScreenManager, kMemManager);
    gScreenManager = nullptr;
}
