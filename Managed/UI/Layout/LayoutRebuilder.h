#pragma once

// Layout in two steps: components report sizes (the element role), controllers
// write sizes and positions (the controller roles). A rebuild request climbs from a
// changed rect to the outermost layout group above it and runs, once per frame in
// the registry's layout phase, four passes over that subtree: horizontal sizes,
// horizontal control, vertical sizes, vertical control.

#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"

namespace RovedEngine::UI
{
struct ILayoutElement : System::Object
{
    void CalculateLayoutInputHorizontal();
    void CalculateLayoutInputVertical();
    float get_minWidth();
    float get_preferredWidth();
    float get_flexibleWidth();
    float get_minHeight();
    float get_preferredHeight();
    float get_flexibleHeight();
    int32_t get_layoutPriority();
    static void Describe(ri2var::ClassBuilder<ILayoutElement>& c);
};

struct ILayoutController : System::Object
{
    void SetLayoutHorizontal();
    void SetLayoutVertical();
    static void Describe(ri2var::ClassBuilder<ILayoutController>& c);
};

// A controller that arranges its children; requests climb through parents carrying one.
struct ILayoutGroup : ILayoutController
{
    static void Describe(ri2var::ClassBuilder<ILayoutGroup>& c);
};

// A controller that sizes its own rect; it runs before the other controllers of its object.
struct ILayoutSelfController : ILayoutController
{
    static void Describe(ri2var::ClassBuilder<ILayoutSelfController>& c);
};

struct ILayoutIgnorer : System::Object
{
    bool get_ignoreLayout();
    static void Describe(ri2var::ClassBuilder<ILayoutIgnorer>& c);
};

struct LayoutRebuilder : System::Object
{
    RectTransform* m_LayoutRoot;
    int32_t m_CachedHash;

    static inline ObjectPool<LayoutRebuilder>* s_RebuilderPool; // static storage: seen by the collector

    static void MarkLayoutForRebuild(RectTransform* rect);
    static void RebuildLayoutImmediately(RectTransform* layoutRoot);
    static void OnReapplyDrivenProperties(RectTransform* driven) { MarkLayoutForRebuild(driven); }

    void Initialize(RectTransform* controller);
    void Clear();
    void Rebuild(CanvasUpdatePhase phase);
    Transform* get_transform() { return m_LayoutRoot; }
    void OnLayoutRebuildDone() { Pool()->Release(this); }
    void OnGraphicRebuildDone() {}
    bool IsDestroyed() { return RovedEngine::Object::op_Equality(m_LayoutRoot, nullptr); }
    // One request per root: rebuilders of the same root are equal.
    int32_t GetHashCode() { return m_CachedHash; }
    bool Equals(System::Object* other);
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<LayoutRebuilder>& c);

    // Drops the listed behaviours that are not active and enabled; other components stay.
    static void RemoveInactiveBehaviours(List<Component*>* components);

private:
    static ObjectPool<LayoutRebuilder>* Pool();
    static void ClearOnRelease(LayoutRebuilder* rebuilder) { rebuilder->Clear(); }
    static void MarkLayoutRootForRebuild(RectTransform* controller);
    // Whether the rect has an active layout group (controller); the scratch list
    // ends up holding them.
    static bool ValidLayoutGroup(RectTransform* parent, List<Component*>* components);
    static bool ValidController(RectTransform* layoutRoot, List<Component*>* components);
};

// The effective sizes of a rect, read from all its size-reporting components.
struct LayoutUtility : System::Object
{
    using Selector = float (*)(ILayoutElement*);

    static float GetMinSize(RectTransform* rect, int32_t axis);
    static float GetPreferredSize(RectTransform* rect, int32_t axis);
    static float GetFlexibleSize(RectTransform* rect, int32_t axis);
    static float GetMinWidth(RectTransform* rect);
    static float GetPreferredWidth(RectTransform* rect);
    static float GetFlexibleWidth(RectTransform* rect);
    static float GetMinHeight(RectTransform* rect);
    static float GetPreferredHeight(RectTransform* rect);
    static float GetFlexibleHeight(RectTransform* rect);
    // The highest priority wins, ties go to the larger value; negative values are not set.
    static float GetLayoutProperty(RectTransform* rect, Selector property, float defaultValue,
                                   ILayoutElement** source = nullptr);

    static void Describe(ri2var::ClassBuilder<LayoutUtility>& c);
};
} // namespace RovedEngine::UI
