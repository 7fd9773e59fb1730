#pragma once

// The GUI state of one display: the colours and flags an OnGUI call starts from,
// the event being dispatched, the clip stack, keyboard focus and tooltips; the
// control IDs controls get from the running behaviour's list; event filtering for
// controls; keyboard navigation; and the two controls made natively, label and button.

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/ControlIDList.h"

#include <cstdint>
#include <string>
#include <vector>

struct GUIStyle;
struct GUIWindowList;

// The native form of a managed GUIContent: the strings are borrowed for one call.
struct GUIContent
{
    const uint16_t* text = nullptr;
    int32_t textLength = 0;
    const uint16_t* tooltip = nullptr;
    int32_t tooltipLength = 0;
    int32_t image = 0; // instance ID of a Texture, 0 = none

    bool HasText() const { return textLength > 0; }
    bool HasTooltip() const { return tooltipLength > 0; }
};

// One record for all displays: new control IDs, the control that captured the
// mouse, and whether styles may show their hover look.
struct SharedControlIDs
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    int32_t hoverAllowed = 1;
};
SharedControlIDs& GetSharedControlIDs();

struct GUIDisplayState
{
    explicit GUIDisplayState(int32_t display);
    ~GUIDisplayState();
    GUIDisplayState(const GUIDisplayState&) = delete;
    GUIDisplayState& operator=(const GUIDisplayState&) = delete;

    int32_t keyboardControl = 0;
    void* namedControls = nullptr; // carried between dispatches; never filled here
    GUIWindowList* windowList = nullptr; // the windows GUI.Window opened, made on first use
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t depth = 0;
    int32_t focusFlag = 1;
    std::u16string mouseTooltip;
    std::u16string keyboardTooltip;
    ControlIDList* currentIDList = nullptr;
    float pixelsPerPoint = 1.0f;
    GUIClipStack clipStack{&pixelsPerPoint};
    int32_t mouseOverGUI = 0;
    GUIEventRecord* currentEvent = nullptr;
    bool ownsEvent = true;
    int32_t displayIndex = 0;
    int32_t nestingDepth = 0;

    GUIEventRecord& Event() { return *currentEvent; }
    // Makes the record the current event without owning it.
    void SetCurrentEvent(GUIEventRecord* record);

    void BeginOnGUICall(ControlIDList* ids);
    void EndOnGUICall();

    // -1 while the event is used; plain increasing numbers outside an OnGUI call.
    int32_t GetControlID(int32_t hint, int32_t focusType, const Rectf* rect = nullptr);
    // The event type a control sees (the managed Event.type).
    int32_t GetTypeForState() const;
    int32_t GetTypeForControl(int32_t id) const;
    // The mouse of the current event inside the rect (x <= px < x + w, ...).
    bool MouseInside(const Rectf& rect) const;
};

// The focus control after (forward) or before the keyboard control across the
// lists, wrapping around; 0 when no list has a focusable control.
int32_t NextFocusControl(const std::vector<ControlIDList*>& lists, bool forward);

void DoLabel(GUIDisplayState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
bool DoButton(GUIDisplayState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
// Draws the style with the hover, active and focus flags of the control.
void DrawWithControlID(GUIDisplayState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                       int32_t id, bool on);

constexpr int32_t kButtonHint = 2001146706;
