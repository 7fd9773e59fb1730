#include "Classes/Shell/RovedAppController.h"

#include "Classes/Shell/PluginListeners.h"
#include "Classes/Shell/Roved/DisplayManager.h"
#include "Classes/Shell/Roved/DisplaySurfaceGLES.h"
#include "Classes/Shell/Roved/DisplaySurfaceMTL.h"
#include "Classes/Shell/Roved/GLESContextGlue.h"
#include "Classes/Shell/Roved/MetalStandInDisplay.h"
#include "Classes/Shell/ShellRuntime.h"
#include "Classes/Shell/ShellTimings.h"
#include "Classes/Shell/UI/RovedView.h"
#include "External/OpenGLES/EAGLContext.h"
#include "External/Platform/SystemInfo.h"
#include "External/UIKit/CADisplayLink.h"
#include "External/UIKit/UIApplication.h"
#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"

#include <algorithm>
#include <filesystem>

namespace
{
bool gPumpInputEachFrame = false;
uint64_t gPresentedFrames = 0;
std::string gScreenshotPath;
std::vector<uint64_t> gScreenshotFrames;
int32_t gScreenshotFactor = 1;
} // namespace

void SetScreenshotFrames(const std::string& path, std::vector<uint64_t> frames, int32_t factor)
{
    gScreenshotFactor = factor;
    gScreenshotPath = path;
    gScreenshotFrames = std::move(frames);
}

std::string ScreenshotFileForFrame(const std::string& path, uint64_t frame, bool severalFrames)
{
    if (!severalFrames)
        return path;
    const std::filesystem::path file(path);
    std::filesystem::path named = file;
    named.replace_filename(file.stem().string() + "-" + std::to_string(frame) + file.extension().string());
    return named.string();
}

// A supersampled screenshot draws its frame again after presenting it, so the
// frame's draw requests (Graphics.DrawMesh and the like) must still be there.
bool SupersampledScreenshotAhead()
{
    return gScreenshotFactor >= 2 &&
           std::any_of(gScreenshotFrames.begin(), gScreenshotFrames.end(),
                       [](uint64_t frame) { return frame > gPresentedFrames; });
}

bool IsPumpingInputEachFrame()
{
    return gPumpInputEachFrame;
}

// ---- What the graphics device calls ----

void NotifyPresent(const RovedFrameStats* stats)
{
    if (RovedAppController* controller = GetAppController())
        controller->CallbackPresent(stats);
}

void InitMainDisplayRendering()
{
    if (DisplayConnection* main = DisplayManager::Instance().MainDisplay())
        main->InitRendering();
}

RenderSurfaceBase* GetMainDisplayColorBuffer()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    return main != nullptr && main->Surface() != nullptr ? main->Surface()->engineColorBuffer : nullptr;
}

RenderSurfaceBase* GetMainDisplayDepthBuffer()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    return main != nullptr && main->Surface() != nullptr ? main->Surface()->engineDepthBuffer : nullptr;
}

void RemakeDisplayDeviceBuffers()
{
    DisplayManager::Instance().EnumerateDisplays([](DisplayConnection& display) {
        if (display.Surface()->api != kRenderingAPIMetal)
            return;
        RovedDisplaySurfaceMTL* surface = display.SurfaceMTL();
        WrapEngineBuffersMTL(*surface);
        if (&display == DisplayManager::Instance().MainDisplay() && surface->engineColorBuffer)
            SetMainDisplayBackBuffers(surface->engineColorBuffer, surface->engineDepthBuffer);
    });
}

void FreeDisplayDeviceBuffers()
{
    DisplayManager::Instance().EnumerateDisplays([](DisplayConnection& display) {
        if (display.Surface()->api == kRenderingAPIMetal)
            FreeEngineBuffersMTL(*display.SurfaceMTL());
    });
}

void EndDisplaysFrameRendering()
{
    DisplayManager::Instance().EndFrameRendering();
}

metal::CommandQueue* GetMainMetalCommandQueue()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    RovedDisplaySurfaceMTL* surface = main != nullptr ? main->SurfaceMTL() : nullptr;
    return surface != nullptr ? surface->commandQueue.Get() : nullptr;
}

void RovedAppController::CreateDisplayLink()
{
    m_DisplayLink = CADisplayLink::DisplayLinkWithTarget([this](CADisplayLink&) { RepaintDisplayLink(); });
    CallbackFramerateChange(GetTargetFrameRateForDisplayLink());
    m_DisplayLink->AddToRunLoop(NSRunLoop::Main());
}

int32_t DisplayLinkFrameInterval(int32_t framesPerSecond)
{
    const int32_t interval = framesPerSecond >= 1 ? int32_t(60.0f / float(framesPerSecond)) : 1;
    return interval < 1 ? 1 : interval;
}

void RovedAppController::CallbackFramerateChange(int32_t framesPerSecond)
{
    const int32_t interval = DisplayLinkFrameInterval(framesPerSecond);
    gPumpInputEachFrame = interval == 1 && GetCPUCount() > 1;
    if (m_DisplayLink)
        m_DisplayLink->SetFrameInterval(interval);
}

void RovedAppController::RepaintDisplayLink()
{
    ShellTimings::FrameTick();
    // Paused for the whole frame, so that no tick re-enters it.
    m_DisplayLink->SetPaused(true);
    if (!appInactive)
        Repaint();
    m_DisplayLink->SetPaused(false);
}

void RovedAppController::Repaint()
{
    CheckOrientationRequest();
    if (auto* view = dynamic_cast<::RovedView*>(m_RovedView.get()))
        view->RecreateGLESSurfaceIfNeeded();
    ShowPendingKeyboard();
    if (!IsPlayerPaused())
        RunShellFrame();
}

// ---- Rendering API ----
namespace
{
// Chosen once at launch, then only read (from any thread).
int32_t gRovedSelectedRenderingAPI = kRenderingAPINone;
} // namespace

extern "C" int32_t RovedSelectedRenderingAPI()
{
    return gRovedSelectedRenderingAPI;
}

void SetRovedSelectedRenderingAPI(int32_t api)
{
    gRovedSelectedRenderingAPI = api;
}

void RovedAppController::SelectRenderingAPI()
{
    ROVED_CHECK_VOID(RovedSelectedRenderingAPI() == kRenderingAPINone,
                     "[RovedAppController selectRenderingApi] called twice");
    // The recording stand-in is asked for by the host: it is taken whatever the build lists.
    if (IsMetalStandInEnabled() && CreateStandInMetalDevice())
    {
        SetRovedSelectedRenderingAPI(kRenderingAPIMetal);
        return;
    }
    int32_t allowed[3];
    const int32_t count = GetAllowedRenderingAPIs(3, allowed);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t api = allowed[i];
        if (api == kRenderingAPIMetal && TryCreateMetal())
        {
            SetRovedSelectedRenderingAPI(api);
            return;
        }
        if (api == kRenderingAPIOpenGLES3 || api == kRenderingAPIOpenGLES2)
        {
            std::shared_ptr<EAGLContext> context = EAGLContext::InitWithAPI(
                api == kRenderingAPIOpenGLES3 ? kEAGLRenderingAPIOpenGLES3 : kEAGLRenderingAPIOpenGLES2);
            if (context)
            {
                SetMainEAGLContext(std::move(context));
                SetRovedSelectedRenderingAPI(api);
                return;
            }
        }
    }
}

int32_t RovedAppController::RenderingAPI() const
{
    const int32_t api = RovedSelectedRenderingAPI();
    ROVED_CHECK(api != kRenderingAPINone, api,
                "[RovedAppController renderingAPI] called before [RovedAppController selectRenderingApi]");
    return api;
}

void RovedAppController::StartDisplayRendering()
{
    DisplayManager::Initialize();
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (!main || !m_RovedView)
        return;
    main->CreateWithWindowAndView(m_Window, m_RovedView);
    if (RovedSelectedRenderingAPI() == kRenderingAPIMetal)
    {
        MetalRenderingInit();
        InitMainDisplayRendering();
        return;
    }
    if (GLESContextInit())
        InitRenderingGLES();
}

// The graphics device exists: the main display's rendering starts, the render
// delegate hears of its surface, and the first real surface is built.
void RovedAppController::CallbackGfxInited()
{
    StartDisplayRendering();
    renderingReady = true;
    ShouldAttachRenderDelegate();
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (m_RenderDelegate)
        m_RenderDelegate->MainDisplayInited(main ? main->Surface() : nullptr);
    // Scripts read the screen's size from the first scene's Start on: it is known
    // once the surface is, before the view first lays out.
    if (auto* view = dynamic_cast<::RovedView*>(m_RovedView.get()))
        view->RecreateGLESSurface();
    if (RovedDisplaySurfaceBase* surface = main ? main->Surface() : nullptr)
        surface->screenshotEnabled = 1;
}

namespace
{
void CountPresentedFrame()
{
    // A frame the engine quits in shows nothing new: it is not counted.
    const InputManager* input = GetInputManager();
    const bool quitting = IsEngineQuit() || (input != nullptr && input->GetQuitRequested());
    if (!quitting && ++gPresentedFrames &&
        std::find(gScreenshotFrames.begin(), gScreenshotFrames.end(), gPresentedFrames) != gScreenshotFrames.end())
        RequestScreenshotFile(ScreenshotFileForFrame(gScreenshotPath, gPresentedFrames, gScreenshotFrames.size() > 1),
                              gScreenshotFactor);
}
} // namespace

// The extra frames run after start-up and after a surface rebuild only redraw
// the surface; the display shows the next regular frame. An inactive app shows
// nothing new either.
void RovedAppController::CallbackPresent(const RovedFrameStats*)
{
    const bool shown = !suppressPresent && !appInactive;
    if (CurrentThreadIsMainThread())
    {
        if (shown)
            PresentAndCapture();
        // Drawn and captured: the frame's held draw requests go.
        GetRenderManager().ReleaseIntermediateRenderers();
        return;
    }
    // A threaded device presents on its render thread, while the main thread
    // already runs the next frame: the render thread shows the drawables on the
    // frame's command buffer; counting the frame, its screenshot, its draw
    // requests and a requested resolution are the main thread's, at its next turn.
    if (shown)
        DisplayManager::Instance().PresentSurfaces();
    NSRunLoop::Main().PerformBlock([shown] {
        // A frame presented as the engine quit leaves nothing for a turn after the quit.
        if (IsEngineQuit())
            return;
        if (shown)
        {
            CountPresentedFrame();
            DisplayManager::Instance().ApplyRequestedResolutions();
        }
        GetRenderManager().ReleaseIntermediateRenderers();
    });
}

void RovedAppController::PresentAndCapture()
{
    CountPresentedFrame();
    DisplayManager::Instance().Present();
}

void RunShellFrame()
{
    // The frame renders with the main surface's context current, whatever a
    // plug-in or an earlier stage left current; the previous one comes back after.
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    ScopedCurrentContext current(main != nullptr ? main->Surface() : nullptr);
    UpdateInputForFrame();
    if (SupersampledScreenshotAhead())
        GetRenderManager().HoldIntermediateRenderers();
    // The graphics device presents the frame through NotifyPresent.
    RunEngineFrame();
    // Touches that arrived during the frame are delivered before the next tick.
    const UIApplication* application = UIApplication::SharedApplication();
    if (gPumpInputEachFrame && (application == nullptr || !application->IsIgnoringInteractionEvents()))
        NSRunLoop::Main().AcceptInput();
}
