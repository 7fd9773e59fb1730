#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/Hash/GUID.h"

#include <cstdint>

// A stored reference to a texture ("PPtr<Texture2D>"); textures live in another
// module, so the reference is kept as an instance ID.
struct Texture2DReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<Texture2D>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(instanceID);
    }
    Object* Dereference() const { return DereferenceInstanceID(instanceID); }
};

// The aspect ratios a standalone player offers, indexed as below; stored in the
// order "4:3", "5:4", "16:10", "16:9", "Others".
struct AspectRatios
{
    enum Index
    {
        kOthers = 0,
        k4by3 = 1,
        k5by4 = 2,
        k16by10 = 3,
        k16by9 = 4,
        kCount = 5,
    };
    bool ratios[kCount] = {true, true, true, true, true};

    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The player settings that ResetToDefaults puts back. The initialisers below are
// their one statement of the defaults: the reset assigns a default-constructed set.
struct PlayerSettingsDefaultedFields
{
    bool m_AndroidProfiler = false;
    int32_t m_DefaultScreenOrientation = 4; // 0..3 fixed, 4 automatic rotation
    int32_t m_TargetDevice = 2;
    bool m_UseOnDemandResources = false;
    int32_t m_AccelerometerFrequency = 60;
    Texture2DReference m_DefaultCursor;
    Vector2f m_CursorHotspot;
    Texture2DReference m_VirtualRealitySplashScreen;
    int32_t m_DefaultScreenWidth = 1024;
    int32_t m_DefaultScreenHeight = 768;
    int32_t m_DefaultScreenWidthWeb = 960;
    int32_t m_DefaultScreenHeightWeb = 600;
    int32_t m_RenderingPath = 1;
    int32_t m_MobileRenderingPath = 1;
    int32_t m_ActiveColorSpace = 0; // 0 gamma, 1 linear
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    // Written by RovedEngine.Handheld::SetActivityIndicatorStyleImpl; below 0 shows none.
    int32_t m_IOSShowActivityIndicatorOnLoading = -1;
    int32_t m_AndroidShowActivityIndicatorOnLoading = -1;
    int32_t m_IOSAppInBackgroundBehavior = 0;
    int32_t m_DisplayResolutionDialog = 1;
    bool m_IOSAllowHTTPDownload = true;
    bool m_AllowedAutorotateToPortrait = true;
    bool m_AllowedAutorotateToPortraitUpsideDown = true;
    bool m_AllowedAutorotateToLandscapeRight = true;
    bool m_AllowedAutorotateToLandscapeLeft = true;
    bool m_UseOSAutorotation = true;
    bool m_Use32BitDisplayBuffer = true;
    bool m_DisableDepthAndStencilBuffers = false;
    bool m_DefaultIsFullScreen = true;
    bool m_DefaultIsNativeResolution = true;
    bool m_RunInBackground = false;
    bool m_CaptureSingleScreen = false;
    bool m_OverrideIPodMusic = false;
    bool m_PrepareIOSForRecording = false;
    bool m_SubmitAnalytics = true;
    bool m_UsePlayerLog = true;
    bool m_BakeCollisionMeshes = false;
    bool m_ForceSingleInstance = false;
    bool m_ResizableWindow = false;
    bool m_UseMacAppStoreValidation = false;
    bool m_GPUSkinning = false;
    // Also set at graphics device creation when the command line holds "force-gfx-jobs".
    bool m_GraphicsJobs = false;
    bool m_XboxPIXTextureCapture = false;
    bool m_XboxEnableAvatar = false;
    bool m_XboxEnableKinect = false;
    bool m_XboxEnableKinectAutoTracking = false;
    bool m_XboxEnableFitness = false;
    bool m_VisibleInBackground = false;
    bool m_AllowFullscreenSwitch = true;
    int32_t m_MacFullscreenMode = 2; // 0 is read and kept as 1
    int32_t m_D3D9FullscreenMode = 1;
    int32_t m_D3D11FullscreenMode = 1;
    uint32_t m_XboxSpeechDB = 0;
    bool m_XboxEnableHeadOrientation = false;
    bool m_XboxEnableGuest = false;
    bool m_XboxEnablePIXSampling = false;
    bool m_N3DSDisableStereoscopicView = false;
    bool m_N3DSEnableSharedListOpt = true;
    bool m_N3DSEnableVSync = false;
    bool m_UIUse16BitDepthBuffer = false;
    bool m_IgnoreAlphaClear = false;
    int32_t m_XboxOneResolution = 0;
    int32_t m_XboxOneMonoLoggingLevel = 0;
    int32_t m_XboxOneLoggingLevel = 1;
    int32_t m_VideoMemoryForVertexBuffers = 0;
    int32_t m_PSP2PowerMode = 0;
    bool m_PSP2AcquireBGM = true;
    int32_t m_WiiUTVResolution = 0;
    int32_t m_WiiUGamePadMSAA = 1;
    bool m_WiiUSupportsNunchuk = false;
    bool m_WiiUSupportsClassicController = false;
    bool m_WiiUSupportsBalanceBoard = false;
    bool m_WiiUSupportsMotionPlus = false;
    bool m_WiiUSupportsProController = false;
    bool m_WiiUAllowScreenCapture = true;
    int32_t m_WiiUControllerCount = 0;
    EngineString m_BundleIdentifier{"com.Company.ProductName"};
    EngineString m_BundleVersion{"1.0"};
    bool m_MetroEnableIndependentInputSource = false;
    bool m_XboxOneDisableKinectGpuReservation = false;
    bool m_SinglePassStereoRendering = false;
    bool m_ProtectGraphicsMemory = false;
    bool m_CloudEnabled = false;
};

// The project-wide record of how the built player presents itself: identity
// texts, default screen set-up and orientation rules, rendering and colour-space
// choices, the log stack-trace policy and the cloud project identity, beside a
// long tail of other platforms' settings that the data carries and this player
// never reads. Manager slot 0; read from "globalgamemanagers" at start-up and
// not changed afterwards except by the two writers named below. The fields are
// public: other subsystems read them directly. Main thread only, no locks.
class PlayerSettings : public GlobalGameManager, public PlayerSettingsDefaultedFields
{
    ROVED_DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager, ClassID::PlayerSettings)
    ROVED_DECLARE_TRANSFER()
public:
    static constexpr int32_t kStackTraceLogTypeCount = 6;

    PlayerSettings(MemoryLabel label, ObjectCreationMode mode);
    ~PlayerSettings() override;

    // Modes 1 and 2 with a graphics device: the default cursor. Always: the
    // stack-trace policy of the six log types.
    void AwakeAfterLoad(int32_t awakeMode) override;
    // Rendering path clamped to 0..3, colour space to 0..1, exactly six stack-trace entries.
    void CheckConsistency() override;
    // The defaulted fields back to their defaults; the fields below are kept, and the
    // stack-trace list only regains its six entries.
    void ResetToDefaults() override;

    // Index 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape
    // left; others log "orientation out of range" and give false.
    bool GetAutorotationAllowed(int32_t index) const;
    // The colour space when the graphics capabilities render sRGB, else gamma (0).
    int32_t GetEffectiveColorSpace() const;
    int32_t GetRuntimeRenderingPath() const { return m_MobileRenderingPath; }
    bool GetSubmitAnalytics() const { return m_SubmitAnalytics; }

    // The class hooks: renames of old fields (and the colour-space queries) at
    // engine start-up, and the default cursor once graphics exist; at shutdown
    // there is nothing to undo.
    static void InitializeClass();
    static void RegisterFieldRenames();
    static void ApplyDefaultCursor();
    static void CleanupClass() {}

    // Identity and content: ResetToDefaults keeps these.
    GUID m_ProductGUID;
    EngineString m_CompanyName;
    EngineString m_ProductName;
    // Per log type 0..5: 0 no stack trace, 1 script only, 2 full.
    dynamic_array<int32_t> m_StackTraceTypes; // six 1s from the constructor
    Texture2DReference m_PS3SplashScreen;
    AspectRatios m_SupportedAspectRatios;
    dynamic_array<PPtr<Object>> m_PreloadedAssets;
    EngineString m_CloudProjectId;
    EngineString m_ProjectName;
    EngineString m_OrganizationId;
};

// The player settings in manager slot 0, or null when none are loaded.
PlayerSettings* GetPlayerSettings();
