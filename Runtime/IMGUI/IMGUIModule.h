#pragma once

// The immediate-mode GUI module: runs the OnGUI methods of script behaviours,
// offering every queued input event to them once (front to back) and giving
// every display one repaint pass (back to front) after its cameras. It owns the
// eight display states and the display stack that tells every GUI operation which
// display it works for.

#include <cstdint>

struct GUIDisplayState;
namespace ri2var
{
struct Method;
}
struct GUIEventRecord;

constexpr int32_t kGUIDisplayCount = 8;
constexpr int32_t kGUIDisplayStackSize = 128;

// The engine module registration: creation at engine start, destruction at shutdown.
void RegisterIMGUIModule();
// Whether the module exists (between creation and destruction).
bool IsIMGUIModuleCreated();
// Creation and destruction outside the engine-module lists (tests, tools).
void CreateIMGUIModule();
void DestroyIMGUIModule();

// The player-loop hooks: the event pump after the input step, and the repaint of
// a display after its cameras.
void IMGUIEventPumpHook();
void IMGUIRepaintHook(int32_t display);

// Dispatches one event to the GUI behaviours (front to back for input, back to
// front for a repaint); the event's type becomes 12 when it was used.
void DispatchGUIEvent(GUIEventRecord& event, bool frontToBack);

// The display on top of the display stack (0 when it is empty) and its state.
int32_t GetCurrentGUIDisplay();
GUIDisplayState& GetCurrentGUIState();
GUIDisplayState& GetGUIState(int32_t display);
// False (logged) when the stack is full: the caller then skips its work.
bool PushGUIDisplay(int32_t display);
void PopGUIDisplay();
// GUI.CallWindowDelegate, by which the window passes run a window's call-back;
// null when the engine assembly lacks it.
const ri2var::Method* GetIMGUICallWindowDelegate();
// Seconds (real time) of the last mouse-down, mouse-up or key-down of the display.
float GetLastGUIInputTime(int32_t display);
