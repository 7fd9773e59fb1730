/*
 * Strips are themselves cells, so rows and columns nest through the children list, and a scroll
 * strip is a strip with extra sizes and bar settings. The structs declare no C++ virtual
 * functions: a method that a strip declares again hides the cell's version, and the Do methods and
 * Margin are the entry points for code that holds a plain GUILayoutCell pointer. GUILayoutUtility
 * keeps the stored states, the current state and the spacer style in statics, so its callers share
 * them.
 */
#pragma once

// The automatic layout of the immediate-mode GUI: cells with size limits and
// stretch weights, strips (rows and columns of cells) that measure their children
// bottom-up and place them top-down, scroll strips that make room for scroll
// bars, the size constraints callers attach, and the per-owner layout state that
// keeps the strips of a layout event for the later events of the frame.

#include "Managed/Engine/IMGUI/GUIStyle.h"
#include "Managed/Engine/IMGUI/ObjectStack.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/RectOffset.h"

#include "External/ManagedRuntime/Collections.h"

namespace RovedEngine
{
// One size constraint: a float value for kinds 0-5, an int32 for 6, 7 and 13.
struct GUILayoutConstraint : System::Object
{
    // The values 8 to 12 have no enumerator, so a range test does not tell whether a number is a
    // known kind.
    enum Kind : int32_t
    {
        FixedWidth = 0,
        FixedHeight = 1,
        MinWidth = 2,
        MaxWidth = 3,
        MinHeight = 4,
        MaxHeight = 5,
        StretchWidth = 6,
        StretchHeight = 7,
        Spacing = 13,
    };

    int32_t kind;
    // Nothing ties the box to kind when the pair is stored: a reader must choose the type to unbox
    // from kind, so MinHeight goes with a boxed float such as 20.0 and StretchWidth with a boxed
    // int32 such as 1.
    System::Object* value;

    void Ctor(int32_t constraintKind, System::Object* boxedValue)
    {
        kind = constraintKind;
        value = boxedValue;
    }
    static GUILayoutConstraint* Width(float width);
    static GUILayoutConstraint* Height(float height);
    static void Describe(ri2var::ClassBuilder<GUILayoutConstraint>& c);
};

struct GUILayoutCell : System::Object
{
    float minWidth;
    float maxWidth;
    float minHeight;
    float maxHeight;
    Rect rect;
    int32_t stretchWidth;
    int32_t stretchHeight;
    GUIStyle* m_Style;

    static inline Rect unitRect{0.0f, 0.0f, 1.0f, 1.0f};
    static inline int32_t describeIndent;

    void Ctor(float minW, float maxW, float minH, float maxH, GUIStyle* style);
    GUIStyle* get_style() { return m_Style; }
    void set_style(GUIStyle* value);

    // Virtual operations (called through the dispatchers below).
    RectOffset* get_Margin();
    // A plain cell has no children to add up, so measuring leaves the limits in its fields as they
    // are; strips declare their own version.
    void MeasureWidth() {}
    void MeasureHeight() {}
    void PlaceHorizontally(float x, float width);
    void PlaceVertically(float y, float height);
    void TakeStyleSettings(GUIStyle* style);
    void TakeConstraints(ri2var::Array<GUILayoutConstraint*>* constraints);
    System::String* ToString();

    // Dispatchers of the virtual operations.
    RectOffset* Margin();
    // Call this rather than MeasureWidth when the pointer is a GUILayoutCell: the direct call
    // would bind to the empty body above even if the object is a strip.
    void DoMeasureWidth();
    void DoMeasureHeight();
    void DoPlaceHorizontally(float x, float width);
    void DoPlaceVertically(float y, float height);
    void DoTakeConstraints(ri2var::Array<GUILayoutConstraint*>* constraints);

    static void Describe(ri2var::ClassBuilder<GUILayoutCell>& c);
};

struct GUILayoutStrip : GUILayoutCell
{
    // Holds cell pointers, so an entry may be a plain cell, a strip or a scroll strip.
    System::Collections::Generic::List<GUILayoutCell*>* children;
    bool vertical;
    bool startAtZero;
    float spacing;
    bool windowStrip;
    int32_t windowId;
    int32_t stretchCountX;
    int32_t stretchCountY;
    bool heightOptionGiven;
    bool widthOptionGiven;
    // Kept apart from the inherited limits, so the strip's own minimum and maximum can differ from
    // those of its children.
    float childrenMinWidth;
    float childrenMaxWidth;
    float childrenMinHeight;
    float childrenMaxHeight;
    RectOffset* outerMargin;

    void Ctor();
    // Hides the cell's get_Margin, so a strip answers with its own field.
    RectOffset* get_Margin() { return outerMargin; }
    void TakeStyleSettings(GUIStyle* style);
    void TakeConstraints(ri2var::Array<GUILayoutConstraint*>* constraints);
    void MeasureWidth();
    void MeasureHeight();
    void PlaceHorizontally(float x, float width);
    void PlaceVertically(float y, float height);
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<GUILayoutStrip>& c);
};

struct GUIScrollStrip : GUILayoutStrip
{
    float contentMinWidth;
    float contentMaxWidth;
    float contentMinHeight;
    float contentMaxHeight;
    float clientWidth;
    float clientHeight;
    bool allowHorizontalScroll;
    bool allowVerticalScroll;
    bool needsHorizontalBar;
    bool needsVerticalBar;
    GUIStyle* horizontalBarStyle;
    GUIStyle* verticalBarStyle;

    void Ctor();
    void MeasureWidth();
    void MeasureHeight();
    void PlaceHorizontally(float x, float width);
    void PlaceVertically(float y, float height);

    static void Describe(ri2var::ClassBuilder<GUIScrollStrip>& c);
};

struct GUILayoutState : System::Object
{
    GUILayoutStrip* topLevel;
    ObjectStack* openStrips;
    GUILayoutStrip* windows;

    void Ctor();
    static void Describe(ri2var::ClassBuilder<GUILayoutState>& c);
};

namespace GUILayoutUtilityCalls
{
using ri2var::InternalCall;
// The text and the function type describe the same call twice, System.Int32 beside int32_t and
// Rect& beside Rect*, so a change to one needs the same change in the other.
inline constexpr InternalCall<"RovedEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect(System.Int32,"
                              "RovedEngine.Rect&)",
                              void(int32_t, Rect*)>
    INTERNAL_CALL_Internal_GetWindowRect;
inline constexpr InternalCall<"RovedEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,"
                              "RovedEngine.Rect&)",
                              void(int32_t, Rect*)>
    INTERNAL_CALL_Internal_MoveWindow;
} // namespace GUILayoutUtilityCalls

struct GUILayoutUtility : System::Object
{
    using StateTable = System::Collections::Generic::Dictionary<int32_t, GUILayoutState*>;
    // Two tables with the same key type let owner 5 and window 5 keep different states.
    static inline StateTable* storedStates;
    static inline StateTable* storedWindowStates;
    static inline GUILayoutState* current;
    static inline GUIStyle* spacerStyle;

    static GUILayoutState* SelectState(int32_t ownerId, bool forWindow);
    static void BeginPass(int32_t ownerId);
    static void BeginWindowPass(int32_t windowId, GUIStyle* style, ri2var::Array<GUILayoutConstraint*>* constraints);
    static void PerformLayout();
    static void PerformFullScreenLayout();
    static void LayoutFreeStrips(GUILayoutStrip* parent);
    static void LayoutSingleStrip(GUILayoutStrip* strip);
    static Rect Internal_GetWindowRect(int32_t windowId);
    static void Internal_MoveWindow(int32_t windowId, Rect rect);
    static GUIStyle* get_spacerStyle();
    static GUILayoutState* get_current();

    static void Describe(ri2var::ClassBuilder<GUILayoutUtility>& c);

private:
    static void EnsureStatics();
};
} // namespace RovedEngine
