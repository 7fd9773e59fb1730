#pragma once

// The UI library's own layout components beside the UI system's groups. They all
// answer the layout system's two calls and ask for a layout pass when their rect
// or a direct child moved or resized since their last pass.
//   - Horizontal and vertical align groups line their children up at each
//     child's own size and scale, a fixed space apart, and may take the total
//     length as their own.
//   - The scale effects scale each child by where it sits in a window along the
//     line (a carousel look).
//   - The size fitter copies another rect's size.

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Delegates.h"

namespace Zurad
{
using GameObjectList = System::Collections::Generic::List<RovedEngine::GameObject*>;
using ItemCallback = System::Action<RovedEngine::GameObject*, int32_t>;

struct UiLayoutBase : RovedEngine::MonoBehaviour
{
    RovedEngine::RectTransform* rectTransform;
    // Records the properties this component drives on its rect and its children.
    RovedEngine::RectTransformDriveTracker tracker;
    // What the rect and its direct children looked like after the last layout
    // pass: a frame whose state differs asks for a pass.
    uint64_t lastLayoutState;

    RovedEngine::RectTransform* get_RectTransform();
    // Asks the layout system to rebuild this rect's layout (active objects only).
    void SetDirty();
    void OnEnable() { SetDirty(); }
    void OnDisable() { tracker.Clear(); }
    void Update();
    void SetLayoutHorizontal() {}
    void SetLayoutVertical() {}
    // Notes the state the pass left, so that an unchanged rect asks for nothing.
    void RememberLayoutState() { lastLayoutState = LayoutState(); }
    uint64_t LayoutState();

    static void Describe(ri2var::ClassBuilder<UiLayoutBase>& c);
};

struct AlignGroup : UiLayoutBase
{
    bool isAutoResize;
    float space;

    bool get_IsAutoResize() { return isAutoResize; }
    void set_IsAutoResize(bool value) { isAutoResize = value; }
    float get_Space() { return space; }
    void set_Space(float value) { space = value; }

    // ---- Virtual steps ----
    void Reposition() {}
    // Places the child at the running position (advanced past it); its length.
    float AlignChild(RovedEngine::RectTransform*, float&) { return 0.0f; }
    void Resize(float) {}
    void OnAlignChild(RovedEngine::RectTransform*, float) {}
    void OnResized() {}

    void SetLayoutHorizontal();
    void SetLayoutVertical();
    GameObjectList* AddChildrenFromPrefab(int32_t count, RovedEngine::GameObject* prefab, ItemCallback* callback);
    void DestroyAllChildren();

    static void Describe(ri2var::ClassBuilder<AlignGroup>& c);

protected:
    void RunReposition();
};

struct HorizontalAlignGroup : AlignGroup
{
    float leftMargin;
    float rightMargin;
    int32_t direction; // 0 left to right, anything else right to left

    float get_LeftMargin() { return leftMargin; }
    void set_LeftMargin(float value) { leftMargin = value; }
    float get_RightMargin() { return rightMargin; }
    void set_RightMargin(float value) { rightMargin = value; }
    int32_t get_Direction() { return direction; }
    void set_Direction(int32_t value) { direction = value; }
    bool IsForward() { return direction == 0; }

    void Reposition();
    float AlignChild(RovedEngine::RectTransform* child, float& position);
    void Resize(float length);
    static void Describe(ri2var::ClassBuilder<HorizontalAlignGroup>& c);
};

struct VerticalAlignGroup : AlignGroup
{
    float topMargin;
    float bottomMargin;
    int32_t direction; // 1 bottom to top, anything else top to bottom

    float get_TopMargin() { return topMargin; }
    void set_TopMargin(float value) { topMargin = value; }
    float get_BottomMargin() { return bottomMargin; }
    void set_BottomMargin(float value) { bottomMargin = value; }
    int32_t get_Direction() { return direction; }
    void set_Direction(int32_t value) { direction = value; }
    bool IsForward() { return direction == 1; }

    void Reposition();
    float AlignChild(RovedEngine::RectTransform* child, float& position);
    void Resize(float length);
    static void Describe(ri2var::ClassBuilder<VerticalAlignGroup>& c);
};

// The window along the line and the scales inside and outside it.
struct AlignGroupScaleWindow
{
    float start;
    float length;
    bool useParentSpace;
    float minScale;
    float maxScale;
};

struct HorizontalAlignGroupScaleEffect : HorizontalAlignGroup
{
    float start;
    float length;
    bool useParentSpace;
    float minScale;
    float maxScale;

    void Ctor();
    void set_Start(float value) { start = value; }
    void set_Length(float value) { length = value; }
    void set_UseParentSpace(bool value) { useParentSpace = value; }
    void OnAlignChild(RovedEngine::RectTransform* child, float position);
    void OnResized();
    static void Describe(ri2var::ClassBuilder<HorizontalAlignGroupScaleEffect>& c);
};

struct VerticalAlignGroupScaleEffect : VerticalAlignGroup
{
    float start;
    float length;
    bool useParentSpace;
    float minScale;
    float maxScale;

    void Ctor();
    void set_Start(float value) { start = value; }
    void set_Length(float value) { length = value; }
    void set_UseParentSpace(bool value) { useParentSpace = value; }
    void OnAlignChild(RovedEngine::RectTransform* child, float position);
    void OnResized();
    static void Describe(ri2var::ClassBuilder<VerticalAlignGroupScaleEffect>& c);
};

struct SizeFitter : UiLayoutBase
{
    RovedEngine::RectTransform* target;

    RovedEngine::RectTransform* get_Target() { return target; }
    void set_Target(RovedEngine::RectTransform* value) { target = value; }
    void Update();
    void SetLayoutHorizontal();
    void SetLayoutVertical() {}
    static void Describe(ri2var::ClassBuilder<SizeFitter>& c);
};
} // namespace Zurad
