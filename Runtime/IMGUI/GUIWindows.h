#pragma once

// The windows of one display's GUI: each GUI.Window call keeps a record (its ID,
// rectangle, title, call-back, skin and style) in the display's window list, in
// focus order, the front window first. The dispatch runs the window passes: the
// layout pass lays out each window's contents, the input pass offers an event to
// the windows front to back (a press in a window focuses it and brings it to the
// front), and the repaint pass draws them back to front, each with its contents
// clipped to it. A window no GUI.Window call named between two repaints is closed.
// Main thread only.

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ControlIDList.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <memory>
#include <string>
#include <vector>

struct GUIWindow
{
    int32_t id = 0;
    Rectf rect;
    std::u16string title;
    ScriptingGCHandle callback = 0;
    ScriptingGCHandle skin = 0;
    ScriptingGCHandle style = 0; // the managed style, which owns the native one
    const GUIStyle* nativeStyle = nullptr;
    bool forceRect = false;
    // Named by a GUI.Window call since the last repaint's pre-pass.
    bool used = true;
    // Dragged since the last GUI.Window call: that call keeps the window's rectangle.
    bool moved = false;
    ControlIDList ids;
    // Where a drag started: the absolute mouse position and the window's corner.
    Vector2f dragStartMouse;
    Vector2f dragStartCorner;

    ~GUIWindow();
};

struct GUIWindowList
{
    std::vector<std::unique_ptr<GUIWindow>> windows; // front first
    int32_t focusedWindow = -1;
    GUIWindow* current = nullptr; // the window whose call-back runs

    GUIWindow* Find(int32_t id);
    void BringToFront(int32_t id);
};

// The display's list, made on first use.
GUIWindowList& GetOrCreateWindowList(GUIDisplayState& state);
GUIWindowList* GetWindowList(GUIDisplayState& state);
void DestroyWindowList(void* list);

// GUI.Window: records (or updates) the window and answers its rectangle, which a
// drag since the last call has moved.
Rectf DoWindow(GUIDisplayState& state, int32_t id, const Rectf& clientRect, ScriptingObjectPtr callback,
               const GUIContent& title, ScriptingObjectPtr style, const GUIStyle& nativeStyle, ScriptingObjectPtr skin,
               bool forceRect);
// GUI.DragWindow inside a window's call-back: a press in the area (window
// coordinates) starts a drag that moves the window with the mouse.
void DragWindow(GUIDisplayState& state, const Rectf& area);
// The window gets the keyboard and comes to the front.
void FocusWindow(GUIDisplayState& state, int32_t id);
void BringWindowToFront(GUIDisplayState& state, int32_t id);
// The rectangle of the window with the ID ((0, 0, 0, 0) without one), and its move
// by the layout of its contents.
Rectf GetWindowRect(GUIDisplayState& state, int32_t id);
void MoveWindow(GUIDisplayState& state, int32_t id, const Rectf& rect);

// The window passes of a dispatch (the event of the state is current).
void GUIWindowLayoutPass(GUIDisplayState& state);
// Front to back until a window uses the event; true when one did.
bool GUIWindowInputPass(GUIDisplayState& state);
// Closes the windows no call named since the last pre-pass, then marks the rest unnamed.
void GUIWindowPrePass(GUIDisplayState& state);
void GUIWindowRepaintPass(GUIDisplayState& state);

constexpr int32_t kDragWindowHint = 1476423547;
