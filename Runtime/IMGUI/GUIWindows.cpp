/*
 * Keeps the script windows of a display state and runs their call-backs for layout, input and
 * repaint. DoWindow records or refreshes a window, and the passes later call back into the script
 * with the stored data. The list is ordered front to back: input walks it from the front, repaint
 * from the back. GUIWindowPrePass drops windows that DoWindow has not refreshed since the previous
 * pre-pass, so a script closes a window by no longer declaring it. While a call-back runs, the
 * list's current window is set, which DragWindow depends on.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/GUIStyleValue.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"

#include <algorithm>

// ---- Records ----

GUIWindow::~GUIWindow()
{
    // The window owns these three handles; without freeing them the script objects would stay
    // reachable after it closes.
    for (ScriptingGCHandle handle : {callback, skin, style})
        if (handle != 0)
            ScriptingGCHandleFree(handle);
}

namespace
{
// Replaces what the handle holds (a null object frees it).
void Hold(ScriptingGCHandle& handle, ScriptingObjectPtr object)
{
    // DoWindow comes here on every call, so an unchanged object keeps its handle instead of having
    // it freed and allocated again.
    if (handle != 0 && ScriptingGCHandleGetTarget(handle) == object)
        return;
    if (handle != 0)
        ScriptingGCHandleFree(handle);
    handle = object != nullptr ? ScriptingGCHandleNew(object) : 0;
}

bool Contains(const Rectf& rect, const Vector2f& p)
{
    // The right and bottom edges are outside, so windows that touch never share a point: x 10 with
    // width 20 covers 10 up to, but not including, 30.
    return rect.x <= p.x && p.x < rect.x + rect.width && rect.y <= p.y && p.y < rect.y + rect.height;
}

// Event types not listed here are routed by focus in GUIWindowInputPass, not by position.
bool IsMouseEvent(int64_t type)
{
    return type == kGUIEventPointerDown || type == kGUIEventPointerUp || type == kGUIEventPointerDrag ||
           type == kGUIEventScrollWheel;
}
} // namespace

GUIWindow* GUIWindowList::Find(int32_t id)
{
    for (const std::unique_ptr<GUIWindow>& window : windows)
        if (window->id == id)
            return window.get();
    return nullptr;
}

void GUIWindowList::BringToFront(int32_t id)
{
    auto it = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w->id == id; });
    // Moves one entry and keeps the order of the rest: bringing C forward turns A, B, C, D into C,
    // A, B, D. The windows themselves stay where they are in memory, so pointers to them remain
    // valid.
    if (it != windows.end())
        std::rotate(windows.begin(), it, it + 1);
}

GUIWindowList& GetOrCreateWindowList(GUIDisplayState& state)
{
    if (state.windowList == nullptr)
        state.windowList = new GUIWindowList();
    return *state.windowList;
}

GUIWindowList* GetWindowList(GUIDisplayState& state)
{
    return state.windowList;
}

// Takes a list made by GetOrCreateWindowList, or null. The cast requires exactly that type.
void DestroyWindowList(void* list)
{
    delete static_cast<GUIWindowList*>(list);
}

// ---- Calls from scripts ----

Rectf DoWindow(GUIDisplayState& state, int32_t id, const Rectf& clientRect, ScriptingObjectPtr callback,
               const GUIContent& title, ScriptingObjectPtr style, const GUIStyle& nativeStyle, ScriptingObjectPtr skin,
               bool forceRect)
{
    GUIWindowList& list = GetOrCreateWindowList(state);
    GUIWindow* window = list.Find(id);
    if (window == nullptr)
    {
        // A new window opens behind the others and takes the rectangle given.
        list.windows.push_back(std::make_unique<GUIWindow>());
        window = list.windows.back().get();
        window->id = id;
        window->rect = clientRect;
    }
    else if (!window->moved)
        window->rect = clientRect;
    window->moved = false;
    window->used = true;
    // The characters are copied because the repaint pass draws the title later.
    window->title.assign(reinterpret_cast<const char16_t*>(title.text), size_t(title.textLength));
    Hold(window->callback, callback);
    Hold(window->skin, skin);
    Hold(window->style, style);
    // Just the address is kept: the style must still exist when GUIWindowRepaintPass draws with
    // it.
    window->nativeStyle = &nativeStyle;
    window->forceRect = forceRect;
    return window->rect;
}

void DragWindow(GUIDisplayState& state, const Rectf& area)
{
    GUIWindowList* list = GetWindowList(state);
    ROVED_CHECK_VOID(list != nullptr && list->current != nullptr,
                     "Dragging is only possible during the call-back of a window");
    GUIWindow& window = *list->current;
    SharedControlIDs& shared = GetSharedControlIDs();
    // Requested for every event type, so that the controls after it get the same IDs in each pass.
    const int32_t id = state.GetControlID(kDragWindowHint, 2);
    GUIEventRecord& event = state.Event();
    // The window's clip moves with the window, so a distance measured in local coordinates would
    // change as it is dragged. Unclipped positions give a fixed reference.
    const Vector2f absolute = state.clipStack.Unclip(event.position);
    switch (state.GetTypeForControl(id))
    {
    case kGUIEventPointerDown:
        if (Contains(area, event.position))
        {
            shared.hotControl = id;
            window.dragStartMouse = absolute;
            window.dragStartCorner = Vector2f{window.rect.x, window.rect.y};
            event.type = kGUIEventUsed;
        }
        break;
    case kGUIEventPointerDrag:
        if (shared.hotControl == id)
        {
            // Computed from the start of the drag, so errors don't add up: corner (100, 50),
            // pressed at (110, 60) and now at (135, 70), gives (125, 60).
            const Vector2f corner = window.dragStartCorner + (absolute - window.dragStartMouse);
            window.rect.x = corner.x;
            window.rect.y = corner.y;
            window.moved = true;
            event.type = kGUIEventUsed;
        }
        break;
    case kGUIEventPointerUp:
        if (shared.hotControl == id)
        {
            shared.hotControl = 0;
            event.type = kGUIEventUsed;
        }
        break;
    default: break;
    }
}

void FocusWindow(GUIDisplayState& state, int32_t id)
{
    GUIWindowList& list = GetOrCreateWindowList(state);
    list.focusedWindow = id;
    list.BringToFront(id);
    // Takes the keyboard from whichever control had it before the focus changed.
    state.keyboardControl = 0;
}

void BringWindowToFront(GUIDisplayState& state, int32_t id)
{
    GetOrCreateWindowList(state).BringToFront(id);
}

Rectf GetWindowRect(GUIDisplayState& state, int32_t id)
{
    GUIWindowList* list = GetWindowList(state);
    GUIWindow* window = list != nullptr ? list->Find(id) : nullptr;
    return window != nullptr ? window->rect : Rectf{0.0f, 0.0f, 0.0f, 0.0f};
}

// Leaves the moved flag alone, so the next DoWindow may replace this rectangle with the one it is
// given.
void MoveWindow(GUIDisplayState& state, int32_t id, const Rectf& rect)
{
    GUIWindowList* list = GetWindowList(state);
    if (GUIWindow* window = list != nullptr ? list->Find(id) : nullptr)
        window->rect = rect;
}

// ---- Passes ----

namespace
{
// The window's call-back through GUI.CallWindowDelegate, its contents clipped to
// the window (the layout event lays them out unclipped).
void RunWindowCallback(GUIDisplayState& state, GUIWindowList& list, GUIWindow& window)
{
    const ri2var::Method* call = GetIMGUICallWindowDelegate();
    ScriptingObjectPtr callback = window.callback != 0 ? ScriptingGCHandleGetTarget(window.callback) : nullptr;
    if (call == nullptr || callback == nullptr)
        return;
    GUIEventRecord& event = state.Event();
    // Decided once, before the call-back, because a control may change the event type to used;
    // testing again afterwards could unbalance Push and Pop.
    const bool clip = event.type != kGUIEventLayout;
    if (clip)
    {
        Vector2f scroll{0.0f, 0.0f};
        state.clipStack.Push(event, window.rect, scroll, Vector2f{0.0f, 0.0f}, false);
    }
    // The window has its own ID list, which GUIWindowInputPass searches to find who captured the
    // mouse. The state is given its address, so the window must not be erased, as GUIWindowPrePass
    // may do, during the call-back.
    state.BeginOnGUICall(&window.ids);
    list.current = &window;
    ScriptingInvocation invocation(call);
    // The arguments are positional and must follow the parameter order of the script method.
    invocation.arguments.AddObject(callback);
    invocation.arguments.AddInt(window.id);
    invocation.arguments.AddObject(window.skin != 0 ? ScriptingGCHandleGetTarget(window.skin) : nullptr);
    invocation.arguments.AddInt(window.forceRect ? 1 : 0);
    invocation.arguments.AddFloat(window.rect.width);
    invocation.arguments.AddFloat(window.rect.height);
    invocation.arguments.AddObject(window.style != 0 ? ScriptingGCHandleGetTarget(window.style) : nullptr);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    list.current = nullptr;
    state.EndOnGUICall();
    if (clip)
        state.clipStack.Pop(event);
}

// A snapshot of the window IDs: call-backs may open and close windows.
std::vector<int32_t> WindowIDs(const GUIWindowList& list)
{
    std::vector<int32_t> ids;
    ids.reserve(list.windows.size());
    for (const std::unique_ptr<GUIWindow>& window : list.windows)
        ids.push_back(window->id);
    return ids;
}
} // namespace

void GUIWindowLayoutPass(GUIDisplayState& state)
{
    GUIWindowList* list = GetWindowList(state);
    if (list == nullptr)
        return;
    state.clipStack.Begin(state.Event());
    for (int32_t id : WindowIDs(*list))
        if (GUIWindow* window = list->Find(id))
            RunWindowCallback(state, *list, *window);
    state.clipStack.End(state.Event());
}

bool GUIWindowInputPass(GUIDisplayState& state)
{
    GUIWindowList* list = GetWindowList(state);
    if (list == nullptr)
        return false;
    GUIEventRecord& event = state.Event();
    // Both values are read before any call-back can change them: a control may mark the event used
    // or release the hot control.
    const int64_t type = event.type;
    const int32_t hot = GetSharedControlIDs().hotControl;
    state.clipStack.Begin(event);
    bool used = false;
    for (int32_t id : WindowIDs(*list))
    {
        GUIWindow* window = list->Find(id);
        if (window == nullptr)
            continue;
        // The mouse goes to the window under it (or to the one that captured it),
        // the keyboard to the focused window.
        const bool captured = hot != 0 && std::any_of(window->ids.entries.begin(), window->ids.entries.end(),
                                                      [&](const ControlIDEntry& e) { return e.id == hot; });
        const bool under = Contains(window->rect, event.position);
        if (IsMouseEvent(type) ? !(captured || under) : list->focusedWindow != id)
            continue;
        // Focusing reorders the list in mid-loop, which is harmless because the loop walks the ID
        // snapshot and looks each window up again.
        if (type == kGUIEventPointerDown && under)
            FocusWindow(state, id);
        RunWindowCallback(state, *list, *window);
        // A press on a window is the window's, also where no control took it.
        if (type == kGUIEventPointerDown && under)
            event.type = kGUIEventUsed;
        // An event left unused, such as a scroll, goes on to the next matching window behind.
        // Leaving by break, not return, still reaches the End that matches Begin.
        if (event.type == kGUIEventUsed)
        {
            used = true;
            break;
        }
    }
    state.clipStack.End(event);
    return used;
}

void GUIWindowPrePass(GUIDisplayState& state)
{
    GUIWindowList* list = GetWindowList(state);
    if (list == nullptr)
        return;
    std::erase_if(list->windows, [](const std::unique_ptr<GUIWindow>& w) { return !w->used; });
    // The focused window may just have been erased. With -1, keyboard events match no window
    // unless one has that ID.
    if (list->Find(list->focusedWindow) == nullptr)
        list->focusedWindow = -1;
    // Cleared after the removal, so each window has until the next pre-pass to be declared again.
    for (const std::unique_ptr<GUIWindow>& window : list->windows)
        window->used = false;
}

void GUIWindowRepaintPass(GUIDisplayState& state)
{
    GUIWindowList* list = GetWindowList(state);
    if (list == nullptr)
        return;
    const std::vector<int32_t> ids = WindowIDs(*list);
    state.clipStack.Begin(state.Event());
    // Goes from back to front so that nearer windows cover the others: the order 3, 1, 2 is drawn
    // as 2, 1, 3.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    {
        GUIWindow* window = list->Find(*it);
        if (window == nullptr)
            continue;
        if (window->nativeStyle != nullptr)
        {
            GUIContent title;
            // Points into the window's own string, which has to stay unchanged during Draw. The
            // frame is drawn before the call-back so that the contents appear on top of it.
            title.text = reinterpret_cast<const uint16_t*>(window->title.data());
            title.textLength = int32_t(window->title.size());
            window->nativeStyle->Draw(state, window->rect, title, false, false, list->focusedWindow == window->id,
                                      false);
        }
        RunWindowCallback(state, *list, *window);
    }
    state.clipStack.End(state.Event());
}
