#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/DeviceInfo.h"

#include "Runtime/iPhone/CloudPlatformFacts.h"

#include "External/AVFoundation/AVAsset.h"
#include "External/Platform/PlatformFolders.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/DisplayGlueGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/MetalShellFunctions.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/Graphics/GfxDeviceState.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/NullGraphicsDeviceCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchScreenKeyboardRecords.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Meshes/GenericDynamicVBO.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPlatform.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/iPhone/AssetCatalogFileSystem.h"
#include "Runtime/iPhone/CloudPlatformFacts.h"
#include "Runtime/iPhone/DeferredNotifications.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/GameCenter.h"
#include "Runtime/iPhone/HardwareInput.h"
#include "Runtime/iPhone/NativeMessageQueue.h"
#include "Runtime/iPhone/PlayerPrefs.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/Sensors.h"
#include "Runtime/iPhone/ShellEntryPoints.h"
#include "Runtime/iPhone/TouchInput.h"
#include "Runtime/iPhone/iPhonePlatformServices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
ScriptingRuntimeStarter gStartScriptingRuntime = &StartScriptingRuntime;
bool gEngineQuit = false;
bool gKeyboardShowRequested = false;

// A bring-up step failed: its line, then the process ends; nothing is cleaned up.
[[noreturn]] void FailBringUp(const char* what)
{
    PrintConsole("   %s\n", what);
    ExitProcess(1);
}

// The null device stands in for a graphics device: it draws nothing and its
// capabilities pass the GPU check.
bool InitializeNullGfxDevice()
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    FillNullGraphicsDeviceCaps(caps);
    GetGlobalCallbacks().afterGfxDeviceCreated.Invoke();
    caps.SharedCapsPostInit();
    SetGfxDeviceCreated(true);
    return true;
}

// Without a rendering API (no display brought up) the engine runs on the null
// device, which draws nothing, at the screen's size.
GfxDevice* CreateNullDevice()
{
    const ScreenManager* screen = GetScreenManager();
    return NewWithLabel<NullGfxDevice>(kMemGfxDevice, screen != nullptr ? screen->GetWidth() : 0,
                                       screen != nullptr ? screen->GetHeight() : 0);
}

// The OpenGL ES device over the display surfaces' GL table, drawing into the
// main display's framebuffer. Without a GL context (no display brought up) the
// null device stands in, and says so once.
GfxDevice* CreateShellGLESDevice()
{
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    GfxDeviceGLES* device = glue ? NewWithLabel<GfxDeviceGLES>(kMemGfxDevice) : nullptr;
    if (device && !device->InitOverTable(glue->GL(), glue->Caps(), glue->Level(), glue->Textures()))
    {
        DeleteWithLabel(device, kMemGfxDevice);
        device = nullptr;
    }
    if (!device)
    {
        PrintConsole("No OpenGL ES context: the player draws nothing (null device).\n");
        return CreateNullDevice();
    }
    if (const RenderSurfaceGLES* color = glue->BackBufferColor())
        device->SetBackBufferFramebuffer(glue->FramebufferOf(color, glue->BackBufferDepth()), color->width,
                                         color->height);
    device->InvalidateState();
    // The shell's displays start and end each frame with the device and show
    // what it presents.
    device->SetDisplayFrameHandlers({&StartDisplaysFrameRendering, &EndDisplaysFrameRendering, &GLESContextPresent});
    // Its context is the shell's: asked whether it is valid or lost, and handed
    // between threads through the shell.
    device->SetContextHandlers(
        {&GLESContextIsValid, &GLESContextHandleInvalid, &GLESContextMakeCurrent, &GLESContextClearCurrent});
    // What the engine asks of the graphics hardware is now the context's.
    GetGraphicsCapabilities() = device->Caps();
    return device;
}

// The Metal device over the shell's Metal surfaces; without a Metal device the
// null device stands in.
GfxDevice* CreateShellMetalDevice()
{
    InstallMetalShellFunctions();
    if (GfxDevice* device = CreateGfxDeviceMetal())
        return device;
    PrintConsole("No Metal device: the player draws nothing (null device).\n");
    return CreateNullDevice();
}

// The real device of the shell's renderer. Under the threaded client this runs
// on the render thread.
GfxDevice* CreateShellRealDevice(int32_t renderer, uint32_t)
{
    GfxDevice* device = renderer == kGfxRendererMetal ? CreateShellMetalDevice() : CreateShellGLESDevice();
    SetRealGfxDevice(device);
    return device;
}

// The API the shell chose picks the renderer. Without a display (no API chosen)
// the OpenGL ES path runs, which stands the null device in.
void InstallShellDeviceFactories()
{
    const int32_t api = GetSelectedRenderingAPI();
    SetGfxRenderingAPI(api == kRenderingAPIMetal || api == kRenderingAPIOpenGLES3 ? api : kRenderingAPIOpenGLES2);
    SetRealGfxDeviceFactory(&CreateShellRealDevice);
    SetClientGfxDeviceFactory(&CreateGfxDeviceClient);
}

void DestroyShellDevice()
{
    GfxDevice* current = FindGfxDevice();
    if (current == nullptr)
        return;
    SetGfxDevice(nullptr);
    // A client stops its worker, which destroys the real device behind it.
    if (GetGfxThreadingMode() != kGfxThreadingModeDirect)
        DeleteWithLabel(static_cast<GfxDeviceClient*>(current), kMemGfxDevice);
    else
        DestroyRealGfxDevice();
    DestroyTextureIdMap();
}

// The allowed orientations and the requested one, from the player settings.
void ApplyScreenSettings()
{
    ScreenManager* screen = GetScreenManager();
    PlayerSettings* settings = GetPlayerSettings();
    if (screen == nullptr || settings == nullptr)
        return;
    screen->InitializeAllowedOrientations(
        {settings->m_AllowedAutorotateToPortrait, settings->m_AllowedAutorotateToPortraitUpsideDown,
         settings->m_AllowedAutorotateToLandscapeRight, settings->m_AllowedAutorotateToLandscapeLeft});
    constexpr int32_t kDefaultOrientationAutoRotation = 4;
    if (settings->m_DefaultScreenOrientation == kDefaultOrientationAutoRotation)
        screen->SetRequestedOrientation(kAutoRotation);
    else
        screen->ApplyDefaultOrientation(settings->m_DefaultScreenOrientation);
}

// A device keeps each app's documents (its saves and settings) in a container of
// its own: two novels run on one account must not read each other's slots. The
// folder is named for the bundle's identifier, unless the shell chose one.
void UseTheBundlesOwnDocuments()
{
    if (DocumentsDirectoryWasSet())
        return;
    if (const PlayerSettings* settings = GetPlayerSettings())
        if (const std::string folder = BundleDocumentsDirectory(settings->m_BundleIdentifier.c_str()); !folder.empty())
            SetDocumentsDirectory(folder);
}

void InstallPlatformFunctions()
{
    PlayerPlatformFunctions functions;
    functions.deliverPlatformNotifications = &DispatchPendingShellEvents;
    functions.deliverSendMessageQueue = [] { DeliverQueuedMessages(GetNativeMessageQueue()); };
    functions.deliverQueuedManagedCall = &DrainGameCenterCallbacks;
    functions.synchronizeUserDefaults = &PlayerPrefs::Sync;
    functions.captureScreenshot = &CaptureDeviceScreenshot;
    SetPlayerPlatformFunctions(functions);
    SetDisplayRenderingRecordSource(&GetDisplayRenderingRecord);
    RenderManager::SetDisplayRenderQuery(&ShouldRenderDisplay);
}
} // namespace

void InstallMetalShellFunctions()
{
    MetalShellFunctions shell;
    shell.initMainDisplayRendering = &InitMainDisplayRendering;
    shell.device = &MetalDevice;
    shell.metalBundle = &MetalBundle;
    shell.mainCommandQueue = &GetMainMetalCommandQueue;
    // The Metal device takes its own records, not a threaded client's handles.
    shell.mainColorBuffer = []() -> RenderSurfaceBase* { return MetalRecordOf(GetMainDisplayColorBuffer()); };
    shell.mainDepthBuffer = []() -> RenderSurfaceBase* { return MetalRecordOf(GetMainDisplayDepthBuffer()); };
    shell.startFrameRendering = &StartDisplaysFrameRendering;
    shell.endFrameRendering = &EndDisplaysFrameRendering;
    shell.present = &NotifyPresentWithFrameStats;
    shell.bindMainDisplayRenderTarget = &BindMainDisplayRenderTarget;
    shell.systemAtLeast81 = []
    {
        int major = 0, minor = 0;
        std::sscanf(GetSystemVersion(), "%d.%d", &major, &minor);
        return major > 8 || (major == 8 && minor >= 1);
    };
    SetMetalShellFunctions(shell);
}

void SetScriptingRuntimeStarter(ScriptingRuntimeStarter starter)
{
    gStartScriptingRuntime = starter != nullptr ? starter : &StartScriptingRuntime;
}

void ExitProcess(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

void InitEngineRuntime(int argc, const char* const* argv)
{
    RuntimeInitialize(argc, argv);
    SetCommandLine(argc, argv);
    ParseGfxThreadingOptions();
    InstallScreenManagerIPhone();
    InstallPlayerPrefsStore();
    InstallPlatformFunctions();
    InstallIPhonePlatformServices();
    InstallCloudDeviceFacts();
    InitTouchInput();
    ResetHardwareInput();
    StartSensors();
}

void InitEngineWithoutGraphics(const char* bundlePath)
{
    const std::string dataFolder = JoinPath(bundlePath, "Data");
    const std::string managedFolder = JoinPath(dataFolder, "Managed");
    // The runtime takes the program's name alone, from what the shell handed over.
    const char* const runtimeArguments[] = {GetProgramName()};
    if (!gStartScriptingRuntime(managedFolder.c_str(), managedFolder.c_str(), 1, runtimeArguments))
        FailBringUp("RI2VAR intialization failed");
    MountAssetCatalog(bundlePath);

    if (!PlayerInitEngineNoGraphics(dataFolder, bundlePath))
        FailBringUp("engine intialization failed");
    UseTheBundlesOwnDocuments();
    ApplyScreenSettings();
}

void InitEngineGraphics()
{
    SetDynamicVBOFactory(&CreateGenericDynamicVBO);
    // The null device's capabilities stand until the real device exists: the
    // Metal device fills in only the capabilities it knows over them.
    if (!InitializeNullGfxDevice())
        FailBringUp("gfx device intialization failed");
    InstallAsyncUploadManagerForLoading();
    // The displays' surfaces, GL context and Metal queue come up here: the real
    // device is made over them.
    NotifyGfxInited();
    FreeDisplayDeviceBuffers();
    InstallShellDeviceFactories();
    // The switch asks for graphics jobs as the project setting does.
    if (HasCommandLineArgument("force-gfx-jobs"))
    {
        if (PlayerSettings* settings = GetPlayerSettings())
            settings->m_GraphicsJobs = true;
    }
    if (InitializeGfxDevice(0) == nullptr)
        FailBringUp("gfx device intialization failed");
    RemakeDisplayDeviceBuffers();
    if (ScreenManager* screen = GetScreenManager())
        screen->GetLowerResBlitTexture();
    if (!PlayerInitEngineGraphics())
        FailBringUp("gfx intialization failed");
}

bool LoadFirstLevel()
{
    const bool loaded = PlayerLoadFirstLevel();
    // What the bring-up and the load counted is not the first frame's.
    if (GfxDevice* device = FindGfxDevice())
        device->ResetFrameStats();
    return loaded;
}

void RunEngineFrame()
{
    PlayerLoop(true);
    InputManager* input = GetInputManager();
    if (input == nullptr || !input->GetQuitRequested())
        return;
    QuitEngine();
    NotifyShellQuit();
}

void QuitEngine()
{
    if (gEngineQuit)
        return;
    gEngineQuit = true;
    ShutdownInput();
    StopSensors();
    // The screenshot writer logs from its own thread: it must finish before the
    // player's clean-up takes the logging hooks and the scripting runtime away.
    WaitForScreenshotWriter();
    // A movie's asset loads on a queue thread whose last release still goes
    // through the engine's allocators, which the clean-up takes down.
    AVURLAsset::WaitForAsynchronousLoads();
    StopShellWorkers();
    PlayerCleanup(true);
    FreeDisplayDeviceBuffers();
    DestroyShellDevice();
    UnmountAssetCatalog();
    RuntimeCleanup();
}

bool IsEngineQuit()
{
    return gEngineQuit;
}

void SetApplicationFocus(bool focus)
{
    SetPlayerFocus(focus);
}

void SetPlayerPaused(bool paused)
{
    if (!IsPauseNotificationDeferred())
        BroadcastApplicationPause(paused);
    ClearPauseNotificationDeferral();
    SetPlayerPause(paused ? kPlayerPausedByApplication : kPlayerRunning, true);
    PlayerPrefs::Sync();
}

bool IsPlayerPaused()
{
    return GetPlayerPauseState() == kPlayerPausedByApplication;
}

// Motion sensors and location are not available on this platform: the touches
// (with the game controllers read at their end) feed the input step, and an
// external keyboard and mouse where the device has them.
void UpdateInputForFrame()
{
    // A frame run while paused (a rotation or a surface rebuild draws one) leaves the input
    // of the frames around it alone: what arrived waits for the first running frame.
    if (GetPlayerPauseState() != kPlayerRunning)
        return;
    UpdateMotionSensors();
    UpdateTouchesForFrame();
    UpdateHardwareInputForFrame();
    FreeOrphanedKeyboardRecords();
}

void RequestKeyboardShow()
{
    KeyboardMarkOpening();
    gKeyboardShowRequested = true;
}

void ShowPendingKeyboard()
{
    if (!gKeyboardShowRequested)
        return;
    gKeyboardShowRequested = false;
    KeyboardShow();
}

int32_t GetTargetFrameRateForDisplayLink()
{
    return DisplayLinkFramesPerSecond(GetTargetFrameRate());
}

int32_t DisplayLinkFramesPerSecond(int32_t targetFrameRate)
{
    if (targetFrameRate <= 0)
        return 30;
    return targetFrameRate > 60 ? 60 : targetFrameRate;
}

int32_t GetAppInBackgroundBehavior()
{
    PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->m_IOSAppInBackgroundBehavior : 0;
}

int32_t GetDisableDepthAndStencilSetting()
{
    PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->m_DisableDepthAndStencilBuffers ? 1 : 0;
}

int32_t GetActivityIndicatorStyleSetting()
{
    PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->m_IOSShowActivityIndicatorOnLoading : -1;
}

int32_t GetQualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettings();
    if (quality == nullptr || quality->GetLevelCount() == 0)
        return 0;
    return std::clamp(quality->GetCurrent().antiAliasing, 0, 4);
}

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

bool ShouldRenderDisplay(int32_t displayIndex)
{
    return displayIndex == 0;
}

void InstallLogOutputHook(bool (*hook)(int level, const char* format, va_list args))
{
    SetConsoleOutputHook(hook);
}

void FinishRenderingForReorientation()
{
    if (GfxDevice* device = FindRealGfxDevice())
        device->FinishRendering();
}
