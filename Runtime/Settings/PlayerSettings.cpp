/*
 * Serializes the player settings, repairs them after loading and passes some of them on to other
 * engine systems. Transfer walks the stored fields, CheckConsistency brings values into range, and
 * AwakeAfterLoad pushes the cursor and the stack-trace types out. InitializeClass registers the
 * old field names and gives the colour-space code two callbacks, which look up the settings
 * through the manager slot when called. Several helpers therefore have to cope with settings that
 * do not exist yet.
 */
#include "Runtime/Settings/PlayerSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Graphics/GfxDeviceState.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(PlayerSettings, "PlayerSettings", false)

namespace
{
// Transfer has no branch for older versions; fields stored under older names are handled by
// RegisterFieldRenames instead.
constexpr int32_t kPlayerSettingsVersion = 8;

// Returns false and leaves colorSpace untouched while no settings object exists. The value is the
// stored one, not lowered to gamma for devices without sRGB; that capability is reported by the
// separate callback below.
bool PlayerSettingsColorSpace(int32_t& colorSpace)
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return false;
    colorSpace = settings->m_ActiveColorSpace;
    return true;
}

bool GraphicsRendersSRGB()
{
    return GetGraphicsCapabilities().hasSRGB;
}

void SetDefaultCursorFromSettings(const PlayerSettings& settings)
{
    SetDefaultCursor(settings.m_DefaultCursor.Dereference(), settings.m_CursorHotspot.x, settings.m_CursorHotspot.y);
}

// The list keeps its first six entries; missing ones become 1.
void ResizeStackTraceTypes(dynamic_array<int32_t>& types)
{
    // A list of four gains two entries of 1 at the end, and a list of eight loses its last two.
    types.resize(PlayerSettings::kStackTraceLogTypeCount, 1);
}
} // namespace

// The array is stored as five separately named fields, so the names identify the data and the enum
// values only choose the slot in memory. Renaming a string here would cut the link to data already
// stored under it.
template <class TransferFunction> void AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(ratios[k4by3], "4:3");
    transfer.Transfer(ratios[k5by4], "5:4");
    transfer.Transfer(ratios[k16by10], "16:10");
    transfer.Transfer(ratios[k16by9], "16:9");
    transfer.Transfer(ratios[kOthers], "Others");
    transfer.Align();
}
// The template body is visible only in this source file, so its instantiations have to be made
// here.
ROVED_INSTANTIATE_TRANSFER(AspectRatios)

PlayerSettings* GetPlayerSettings()
{
    // The cast is unchecked, so the slot must hold a PlayerSettings or null. Null passes through,
    // and callers have to test for it.
    return static_cast<PlayerSettings*>(GetManagerPtrBySlot(kPlayerSettingsSlot));
}

PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // Gives a new object its full list of six even if no data is ever loaded into it.
    ResizeStackTraceTypes(m_StackTraceTypes);
}

PlayerSettings::~PlayerSettings() = default;

// One walk serves every transfer kind, so the order of the calls and the places of the Align calls
// are part of the stored layout. Reading and writing stay in step because both run this same
// sequence; a field added, moved or dropped changes the layout for both.
template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first in the layout, ahead of the version and everything below.
    Super::Transfer(transfer);
    transfer.SetVersion(kPlayerSettingsVersion);
    TransferAnyStoredType(transfer, m_ProductGUID, "productGUID");
    transfer.Transfer(m_AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(m_DefaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(m_TargetDevice, "targetDevice");
    transfer.Transfer(m_UseOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(m_AccelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(m_CompanyName, "companyName");
    transfer.Transfer(m_ProductName, "productName");
    TransferAnyStoredType(transfer, m_DefaultCursor, "defaultCursor");
    TransferAnyStoredType(transfer, m_CursorHotspot, "cursorHotspot");
    TransferAnyStoredType(transfer, m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
    transfer.Transfer(m_DefaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(m_DefaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(m_DefaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(m_DefaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Align();
    // The list can arrive with any length; AwakeAfterLoad tolerates a short one and
    // CheckConsistency restores it to six entries.
    TransferAnyStoredType(transfer, m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Transfer(m_IOSShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(m_AndroidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(m_IOSAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(m_DisplayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(m_IOSAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(m_AllowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(m_AllowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(m_AllowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(m_AllowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(m_UseOSAutorotation, "useOSAutorotation");
    transfer.Transfer(m_Use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(m_DisableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(m_DefaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(m_DefaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(m_RunInBackground, "runInBackground");
    transfer.Transfer(m_CaptureSingleScreen, "captureSingleScreen");
    // These strings are stored keys, spaces and capitals included. Changing one also needs an
    // entry in RegisterFieldRenames, or data under the old name no longer finds its field.
    transfer.Transfer(m_OverrideIPodMusic, "Override IPod Music");
    transfer.Transfer(m_PrepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(m_SubmitAnalytics, "submitAnalytics");
    transfer.Transfer(m_UsePlayerLog, "usePlayerLog");
    transfer.Transfer(m_BakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(m_ForceSingleInstance, "forceSingleInstance");
    transfer.Transfer(m_ResizableWindow, "resizableWindow");
    transfer.Transfer(m_UseMacAppStoreValidation, "useMacAppStoreValidation");
    transfer.Transfer(m_GPUSkinning, "gpuSkinning");
    transfer.Transfer(m_GraphicsJobs, "graphicsJobs");
    transfer.Transfer(m_XboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(m_XboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(m_XboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(m_XboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(m_XboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(m_VisibleInBackground, "visibleInBackground");
    transfer.Transfer(m_AllowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(m_MacFullscreenMode, "macFullscreenMode");
    // Every kind of the walk, writing included, leaves 1 where it found 0.
    if (m_MacFullscreenMode == 0)
        m_MacFullscreenMode = 1;
    transfer.Transfer(m_D3D9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(m_D3D11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(m_XboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(m_XboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(m_XboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(m_XboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(m_N3DSDisableStereoscopicView, "n3dsDisableStereoscopicView");
    transfer.Transfer(m_N3DSEnableSharedListOpt, "n3dsEnableSharedListOpt");
    transfer.Transfer(m_N3DSEnableVSync, "n3dsEnableVSync");
    transfer.Transfer(m_UIUse16BitDepthBuffer, "uiUse16BitDepthBuffer");
    transfer.Transfer(m_IgnoreAlphaClear, "ignoreAlphaClear");
    transfer.Align();
    transfer.Transfer(m_XboxOneResolution, "xboxOneResolution");
    transfer.Transfer(m_XboxOneMonoLoggingLevel, "xboxOneMonoLoggingLevel");
    transfer.Transfer(m_XboxOneLoggingLevel, "xboxOneLoggingLevel");
    TransferAnyStoredType(transfer, m_PS3SplashScreen, "ps3SplashScreen");
    transfer.Transfer(m_VideoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(m_PSP2PowerMode, "psp2PowerMode");
    transfer.Transfer(m_PSP2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(m_WiiUTVResolution, "wiiUTVResolution");
    transfer.Transfer(m_WiiUGamePadMSAA, "wiiUGamePadMSAA");
    transfer.Transfer(m_WiiUSupportsNunchuk, "wiiUSupportsNunchuk");
    transfer.Transfer(m_WiiUSupportsClassicController, "wiiUSupportsClassicController");
    transfer.Transfer(m_WiiUSupportsBalanceBoard, "wiiUSupportsBalanceBoard");
    transfer.Transfer(m_WiiUSupportsMotionPlus, "wiiUSupportsMotionPlus");
    transfer.Transfer(m_WiiUSupportsProController, "wiiUSupportsProController");
    transfer.Transfer(m_WiiUAllowScreenCapture, "wiiUAllowScreenCapture");
    transfer.Align();
    transfer.Transfer(m_WiiUControllerCount, "wiiUControllerCount");
    TransferAnyStoredType(transfer, m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(m_BundleIdentifier, "bundleIdentifier");
    transfer.Transfer(m_BundleVersion, "bundleVersion");
    TransferAnyStoredType(transfer, m_PreloadedAssets, "preloadedAssets");
    transfer.Transfer(m_MetroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(m_XboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Align();
    transfer.Transfer(m_SinglePassStereoRendering, "singlePassStereoRendering");
    transfer.Transfer(m_ProtectGraphicsMemory, "protectGraphicsMemory");
    transfer.Align();
    transfer.Align();
    transfer.Transfer(m_CloudProjectId, "cloudProjectId");
    transfer.Transfer(m_ProjectName, "projectName");
    transfer.Transfer(m_OrganizationId, "organizationId");
    transfer.Transfer(m_CloudEnabled, "cloudEnabled");
}

ROVED_IMPLEMENT_TRANSFER(PlayerSettings)

void PlayerSettings::ResetToDefaults()
{
    Super::ResetToDefaults();
    // Assigns a freshly built base part over this object's own, which resets every field declared
    // in PlayerSettingsDefaultedFields at once. A field declared elsewhere is not touched by this
    // line.
    static_cast<PlayerSettingsDefaultedFields&>(*this) = PlayerSettingsDefaultedFields();
    // Has to follow the assignment, so that the list ends with six entries whatever the defaults
    // put in it.
    ResizeStackTraceTypes(m_StackTraceTypes);
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Out-of-range values move to the nearest end: a stored 5 becomes 3 and a stored -1 becomes 0.
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 3);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
    if (m_StackTraceTypes.size() != size_t(kStackTraceLogTypeCount))
        ResizeStackTraceTypes(m_StackTraceTypes);
}

void PlayerSettings::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // The cursor is set only for these two awake modes and only once a graphics device exists.
    // ApplyDefaultCursor sets the same cursor without either condition, for a caller that needs it
    // at another time.
    if ((awakeMode == 1 || awakeMode == 2) && IsGfxDeviceCreated())
        SetDefaultCursorFromSettings(*this);
    // Read before the consistency check, the list may still be short.
    for (int32_t logType = 0; logType < kStackTraceLogTypeCount; ++logType)
    {
        // With a list of four, log types 4 and 5 get 1, the same filler ResizeStackTraceTypes
        // uses. The list itself is not changed here.
        const int32_t value = size_t(logType) < m_StackTraceTypes.size() ? m_StackTraceTypes[size_t(logType)] : 1;
        SetStackTraceTypeForLogType(uint32_t(logType), value);
    }
}

// Index 2 is landscape right and 3 is landscape left, so callers must number the orientations in
// this order.
bool PlayerSettings::GetAutorotationAllowed(int32_t index) const
{
    switch (index)
    {
    case 0:
        return m_AllowedAutorotateToPortrait;
    case 1:
        return m_AllowedAutorotateToPortraitUpsideDown;
    case 2:
        return m_AllowedAutorotateToLandscapeRight;
    case 3:
        return m_AllowedAutorotateToLandscapeLeft;
    default:
        // The false returned after the log entry looks the same to the caller as an orientation
        // that is switched off.
        ErrorString("orientation out of range");
        return false;
    }
}

int32_t PlayerSettings::GetEffectiveColorSpace() const
{
    // Without sRGB support the result is gamma whatever is stored; m_ActiveColorSpace keeps its
    // value, so the project's choice is not lost.
    return GraphicsRendersSRGB() ? m_ActiveColorSpace : int32_t(kGammaColorSpace);
}

void PlayerSettings::InitializeClass()
{
    // Renames have to be registered before any settings stored under the old names are read.
    RegisterFieldRenames();
    // Functions are handed over instead of values, so nothing is read at this point and the
    // settings object may be created later.
    ActiveColorSpaceSources sources;
    sources.playerSettingsColorSpace = &PlayerSettingsColorSpace;
    sources.hasSRGB = &GraphicsRendersSRGB;
    SetActiveColorSpaceSources(sources);
}

void PlayerSettings::RegisterFieldRenames()
{
    // The second argument is the old stored name and the third must equal the string that Transfer
    // passes. Data holding "enableHWStatistics", for example, ends up in m_SubmitAnalytics through
    // "submitAnalytics".
    RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterFieldRename("PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier");
    RegisterFieldRename("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterFieldRename("PlayerSettings", "enableHWStatistics", "submitAnalytics");
}

void PlayerSettings::ApplyDefaultCursor()
{
    // Does nothing while no settings object exists. The graphics device is not tested here, unlike
    // in AwakeAfterLoad, so the caller has to pick a moment when a cursor can be set.
    if (const PlayerSettings* settings = GetPlayerSettings())
        SetDefaultCursorFromSettings(*settings);
}
