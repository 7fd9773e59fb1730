#pragma once

#include <cstdint>

// Engine modules that live outside the core join the frame through these optional
// entry points. A module stores its functions while it starts (its static
// initialiser, its module creation or one of its class initialisers); the loop
// calls a member only when it is set and ignores the results. Nothing clears them.
struct PlayerLoopHooks
{
    using Hook = void (*)();
    using DisplayHook = void (*)(int32_t display);

    Hook cloudServicesUpdate = nullptr;
    Hook webRequestUpdate = nullptr;
    Hook canvasFrameUpdate = nullptr;
    Hook directorPrepareFrame = nullptr;
    Hook directorPrepareFixedStep = nullptr;
    Hook physicsFirstFixedStep = nullptr;
    Hook directorFixedStage0 = nullptr;
    Hook directorFixedStage1 = nullptr;
    Hook animationFixedUpdate = nullptr;
    Hook physicsSimulate = nullptr;
    Hook physics2DSimulate = nullptr;
    Hook physicsAfterFixedSteps = nullptr;
    Hook physics2DAfterFixedSteps = nullptr;
    Hook imguiBeginFrame = nullptr;
    Hook treeWindUpdate = nullptr;
    Hook directorStage2 = nullptr;
    Hook directorStage3 = nullptr;
    Hook directorStage4 = nullptr;
    Hook directorStage5 = nullptr;
    Hook directorStage6 = nullptr;
    Hook animationUpdate = nullptr;
    Hook canvasWillRender = nullptr;
    Hook canvasSendWillRender = nullptr;
    Hook skinAllRenderers = nullptr;
    Hook physicsBeforeRender = nullptr;
    Hook globalIlluminationUpdate = nullptr;
    Hook canvasBeginFrame = nullptr;
    Hook canvasEndFrame = nullptr;
    DisplayHook canvasRenderDisplay = nullptr;
    DisplayHook imguiRenderDisplay = nullptr;
    Hook textRenderingFrameUpdate = nullptr;
};

// The one table, all members null at start.
PlayerLoopHooks& GetPlayerLoopHooks();

// One frame of the player: time, input, finished loads, delayed calls, the
// fixed steps, the behaviours' updates, late updates, audio, rendering, present
// and the end-of-frame housekeeping, in that fixed order. With renderThisFrame
// false the frame is simulated without rendering or present. Without a graphics
// device the cameras are kept up to date and nothing draws. Main thread only; a
// call made while a frame runs is logged and does nothing.
void PlayerLoop(bool renderThisFrame);

// Renders every active display into the back buffer and leaves the frame pending
// present. A lost device that does not come back skips the frame (logged).
void RenderFrame();
// Every camera through the render manager, the texture cameras first, then each
// active display's cameras, canvases and immediate-mode GUI.
void RenderCamerasAndDisplays();
// The display's immediate-mode GUI, drawn without sRGB conversion on write.
void RenderDisplayOverlays(int32_t display);
// Presents the pending frame.
void PresentFrame();
// A device that presents after drawing (1) presents every frame at its end; one
// that does not (0) presents its first frame at once and every later frame at the
// start of the next PlayerLoop; any other value presents nothing.
void PresentAfterDraw(int32_t presentsAfterDraw);

// The frame rate the application asks for: -1 (no target); nothing changes it.
int32_t GetTargetFrameRate();

// Hook calls for the screenshot capture; each does nothing for a missing hook.
void CallCanvasRenderDisplay(int32_t display);
void CallCanvasWillRender();
void CallCanvasFrameHooks();
void CallImguiRenderDisplay(int32_t display);
