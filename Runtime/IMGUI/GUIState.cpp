/*
 * Gives controls their IDs, decides which event type each control sees, and builds labels and
 * buttons on top of both. BeginOnGUICall installs a control list and EndOnGUICall removes it; in
 * between, GetControlID matches each control to a list entry and, on key-down events, also notes
 * the focusable neighbours of the keyboard control. NextFocusControl reads those notes across
 * lists to move the focus. The hot control and the ID counter sit in one shared record, so a mouse
 * capture is seen by every display state.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/GUIStyleValue.h"

SharedControlIDs& GetSharedControlIDs()
{
    static SharedControlIDs shared;
    return shared;
}

GUIDisplayState::GUIDisplayState(int32_t display)
    : currentEvent(new GUIEventRecord(display)), ownsEvent(true), displayIndex(display)
{
}

GUIDisplayState::~GUIDisplayState()
{
    DestroyWindowList(windowList);
    if (ownsEvent)
        delete currentEvent;
}

void GUIDisplayState::SetCurrentEvent(GUIEventRecord* record)
{
    // Only the record made by the constructor is freed here. A record passed in stays the caller's
    // and must outlive its use as the current event.
    if (ownsEvent)
        delete currentEvent;
    currentEvent = record;
    ownsEvent = false;
}

void GUIDisplayState::BeginOnGUICall(ControlIDList* ids)
{
    currentIDList = ids;
    // White is neutral in the colour products the styles compute, so tints set during one call do
    // not reach the next.
    color = backgroundColor = contentColor = ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f};
    enabled = 1;
    changed = 0;
    depth = 1;
    // A null list is allowed; GetControlID then takes numbers straight from the shared counter.
    if (ids != nullptr)
        ids->Reset();
    ++nestingDepth;
}

void GUIDisplayState::EndOnGUICall()
{
    // Tooltips last for one call, so they have to be read before this point.
    mouseTooltip.clear();
    keyboardTooltip.clear();
    currentIDList = nullptr;
    --nestingDepth;
}

bool GUIDisplayState::MouseInside(const Rectf& r) const
{
    const Vector2f& p = currentEvent->position;
    // The right and bottom edges are outside: with x 10 and width 20, 10 is a hit and 30 is not,
    // so neighbours never share a point.
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// ---- Control IDs ----

int32_t GUIDisplayState::GetControlID(int32_t hint, int32_t focusType, const Rectf* rect)
{
    SharedControlIDs& shared = GetSharedControlIDs();
    if (currentIDList == nullptr)
        return shared.nextControlID++;
    const int64_t type = currentEvent->type;
    // Returns before the list is touched, so a used event neither moves the cursor nor adds
    // entries.
    if (type == kGUIEventUsed)
        return -1;
    // 0 and 2 are not focusable; 1, 3 and larger values are.
    const bool focusable = (focusType & 1) != 0 || focusType > 2;
    ControlIDList& list = *currentIDList;

    ControlIDEntry* entry = nullptr;
    // Searching from the cursor gives controls with equal hints separate entries in call order.
    // With hints 7, 9, 7, the first request for 7 takes index 0 and the second takes index 2.
    for (size_t i = list.cursor; i < list.entries.size(); ++i)
        if (list.entries[i].hint == hint)
        {
            list.cursor = i + 1;
            entry = &list.entries[i];
            break;
        }
    if (entry == nullptr)
    {
        ControlIDEntry added;
        added.hint = hint;
        added.id = shared.nextControlID++;
        added.keyboardFocusable = focusable;
        list.entries.push_back(added);
        list.cursor = list.entries.size();
        // The pointer is taken after push_back because growing the vector may move its entries.
        entry = &list.entries.back();
    }
    const int32_t id = entry->id;

    // Tab search: state 1 looks for the keyboard control, 2 waits for the next focusable one, 3 is
    // done. From state 1 with IDs 4, 5, 6 and focus on 5: first 4, previous 4, next 6, last 6.
    if (type == kGUIEventKeyDown && enabled != 0 && focusable)
    {
        if (list.tabSearchState == 1)
        {
            if (list.firstFocusableID == -1)
                list.firstFocusableID = id;
            if (id == keyboardControl)
            {
                list.tabSearchState = 2;
                list.containsKeyboardControl = true;
            }
            else
                list.previousID = id;
        }
        else if (list.tabSearchState == 2)
        {
            list.nextID = id;
            list.tabSearchState = 3;
        }
        list.lastFocusableID = id;
    }
    if (rect != nullptr && type != kGUIEventLayout && type != kGUIEventUsed && focusable)
        entry->rect = *rect;
    return id;
}

int32_t NextFocusControl(const std::vector<ControlIDList*>& lists, bool forward)
{
    const int32_t count = int32_t(lists.size());
    int32_t owner = -1;
    for (int32_t i = 0; i < count; ++i)
        if (lists[size_t(i)]->containsKeyboardControl)
        {
            owner = i;
            break;
        }
    if (owner >= 0)
    {
        // -1 means the owner sits at that end of its list, so the search moves on to the other
        // lists.
        const int32_t next = forward ? lists[size_t(owner)]->nextID : lists[size_t(owner)]->previousID;
        if (next != -1)
            return next;
    }
    if (count == 0)
        return 0;
    // Cyclic walk from the list after (before) the owner; the owner comes last.
    const int32_t step = forward ? 1 : -1;
    int32_t start = owner >= 0 ? owner + step : (forward ? 0 : count - 1);
    for (int32_t n = 0; n < count; ++n)
    {
        // The double modulo keeps the index non-negative: with three lists, owner 0 and a backward
        // step, -1 becomes 2, then come 1 and 0.
        const ControlIDList& list = *lists[size_t(((start + step * n) % count + count) % count)];
        const int32_t candidate = forward ? list.firstFocusableID : list.lastFocusableID;
        if (candidate != -1)
            return candidate;
    }
    return 0;
}

// ---- Event filtering ----

int32_t GUIDisplayState::GetTypeForState() const
{
    const int32_t type = int32_t(currentEvent->type);
    if (enabled != 0)
    {
        // Outside the topmost clip only the types listed below are withheld; the rest still reach
        // the control.
        if (clipStack.IsMouseInsideTopmostClip())
            return type;
        const bool pointer = type == 0 || type == 1 || type == 9 || type == 10 || type == 16;
        return pointer ? int32_t(kGUIEventIgnore) : type;
    }
    // A disabled GUI still takes part in repaint and layout, so it is drawn and keeps its place.
    return type == kGUIEventRepaint || type == kGUIEventLayout || type == kGUIEventUsed ? type
                                                                                       : int32_t(kGUIEventIgnore);
}

int32_t GUIDisplayState::GetTypeForControl(int32_t id) const
{
    const SharedControlIDs& shared = GetSharedControlIDs();
    if (shared.hotControl == 0)
        return GetTypeForState();
    const int32_t type = int32_t(currentEvent->type);
    const bool inside = clipStack.IsMouseInsideTopmostClip();
    if (type >= kGUIEventKeyDown && type <= kGUIEventScrollWheel)
    {
        if (enabled == 0)
            return kGUIEventIgnore;
        // The hot control and the keyboard control get these events even when the mouse is outside
        // the clip.
        if (inside || id == shared.hotControl || id == keyboardControl)
            return type;
        return kGUIEventIgnore;
    }
    if (type >= kGUIEventPointerDown && type <= kGUIEventPointerDrag)
    {
        if (enabled == 0)
            return kGUIEventIgnore;
        // The hot control keeps getting drags and the release outside the clip; DoButton needs
        // this to end its capture.
        return inside || id == shared.hotControl ? type : int32_t(kGUIEventIgnore);
    }
    return type;
}

// ---- Label and button ----

namespace
{
bool InsideRect(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

std::u16string Tooltip(const GUIContent& content)
{
    // Copied because the content's strings are borrowed, while the tooltip stays in the state
    // after the call.
    return std::u16string(reinterpret_cast<const char16_t*>(content.tooltip), size_t(content.tooltipLength));
}
} // namespace

void DoLabel(GUIDisplayState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    if (state.Event().type != kGUIEventRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    if (content.HasTooltip() && state.MouseInside(rect) &&
        InsideRect(state.clipStack.GetVisibleRect(), state.Event().position))
        state.mouseTooltip = Tooltip(content);
}

void DrawWithControlID(GUIDisplayState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                       int32_t id, bool on)
{
    const SharedControlIDs& shared = GetSharedControlIDs();
    const bool mouseInRect = state.MouseInside(rect);
    bool hover = false;
    if (mouseInRect && state.clipStack.IsMouseInsideTopmostClip())
    {
        state.mouseOverGUI = 1;
        // While another control holds the mouse, this one shows no hover, though mouseOverGUI is
        // still set.
        hover = id == shared.hotControl || shared.hotControl == 0;
    }
    const bool focus = id == state.keyboardControl && state.enabled != 0 && state.focusFlag != 0;
    // Dragging off a pressed control drops its active look but not its capture.
    const bool active = id == shared.hotControl && mouseInRect && state.enabled != 0;
    style.Draw(state, rect, content, hover, active, on, focus);
    if (content.HasTooltip())
    {
        if (id == shared.hotControl || (mouseInRect && state.clipStack.IsMouseInsideTopmostClip()))
            state.mouseTooltip = Tooltip(content);
        if (focus)
            state.keyboardTooltip = Tooltip(content);
    }
}

bool DoButton(GUIDisplayState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    SharedControlIDs& shared = GetSharedControlIDs();
    // The ID is requested on every event, before any return, so that controls meet their list
    // entries in the same order each time.
    const int32_t id = state.GetControlID(kButtonHint, 0, &rect);
    GUIEventRecord& event = state.Event();
    switch (state.GetTypeForControl(id))
    {
    case kGUIEventPointerDown:
        if (state.MouseInside(rect))
        {
            shared.hotControl = id;
            // Marking the event used makes GetControlID return -1 for the controls that follow in
            // the call.
            event.type = kGUIEventUsed;
        }
        return false;
    case kGUIEventPointerUp:
        if (shared.hotControl == id)
        {
            // The capture ends wherever the release happens, but only a release inside the
            // rectangle counts as a click.
            shared.hotControl = 0;
            event.type = kGUIEventUsed;
            if (state.MouseInside(rect))
            {
                state.changed = 1;
                return true;
            }
        }
        return false;
    case kGUIEventPointerDrag:
        if (shared.hotControl == id)
            event.type = kGUIEventUsed;
        return false;
    case kGUIEventKeyDown:
        // The space character presses the button that has keyboard focus.
        if (event.character == 32 && state.keyboardControl == id)
        {
            event.type = kGUIEventUsed;
            state.changed = 1;
            return true;
        }
        return false;
    case kGUIEventRepaint:
        DrawWithControlID(state, style, rect, content, id, false);
        return false;
    default:
        return false;
    }
}
