/*
 * Drives the engine's frames from a display link on the main run loop. Unless the app is inactive,
 * a tick goes through Repaint, which serves orientation and keyboard requests and, unless the
 * player is paused, runs one engine frame. The target frame rate becomes a tick interval, which
 * also decides whether input is pumped after a frame.
 */
#include "Classes/RovedAppController.h"

#include "Classes/PluginListeners.h"
#include "Classes/ShellRuntime.h"
#include "Classes/ShellTimings.h"
#include "External/Platform/SystemInfo.h"
#include "External/UIKit/CADisplayLink.h"
#include "External/UIKit/NSRunLoop.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

namespace
{
bool gPumpInputEachFrame = false;
} // namespace

bool IsPumpingInputEachFrame()
{
    return gPumpInputEachFrame;
}

void RovedAppController::CreateDisplayLink()
{
    m_DisplayLink = CADisplayLink::DisplayLinkWithTarget([this](CADisplayLink&) { RepaintDisplayLink(); });
    CallbackFramerateChange(GetTargetFrameRateForDisplayLink());
    m_DisplayLink->AddToRunLoop(NSRunLoop::Main());
}

int32_t DisplayLinkFrameInterval(int32_t framesPerSecond)
{
    // The division truncates: 25 frames a second give 2.4, so 2. A rate of 120 gives 0, raised to
    // 1 below, and a rate under 1 means every tick.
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
    // Both are served while the player is paused too; only the engine frame is skipped.
    CheckOrientationRequest();
    ShowPendingKeyboard();
    if (!IsPlayerPaused())
        RunShellFrame();
}

void RovedAppController::CallbackGfxInited()
{
    renderingReady = true;
    ShouldAttachRenderDelegate();
    // There is no display surface object here: the delegate gets null.
    if (m_RenderDelegate)
        m_RenderDelegate->MainDisplayInited(nullptr);
}

void RunShellFrame()
{
    UpdateInputForFrame();
    RunEngineFrame();
    // Touches that arrived during the frame are delivered before the next tick.
    if (gPumpInputEachFrame)
        NSRunLoop::Main().AcceptInput();
}
