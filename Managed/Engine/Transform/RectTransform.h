#pragma once

// RovedEngine.RectTransform: the transform of UI elements, a rectangle placed in
// its parent's rectangle by anchors, a pivot, an anchored position and a size
// delta. The engine stores the five vectors and computes the rectangle.

#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Transform/Transform.h"

namespace RovedEngine
{
struct RectTransform;
namespace RectTransformCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.RectTransform::INTERNAL_get_rect(RovedEngine.Rect&)",
                              void(RectTransform*, Rect*)>
    INTERNAL_get_rect;
inline constexpr InternalCall<"RovedEngine.RectTransform::INTERNAL_get_anchorMin(RovedEngine.Vector2&)",
                              void(RectTransform*, Vector2*)>
    INTERNAL_get_anchorMin;
inline constexpr InternalCall<"RovedEngine.RectTransform::INTERNAL_set_anchorMin(RovedEngine.Vector2&)",
                              void(RectTransform*, Vector2*)>
    INTERNAL_set_anchorMin;
inline constexpr InternalCall<"RovedEngine.RectTransform::INTERNAL_get_anchorMax(RovedEngine.Vector2&)",
                              void(RectTransform*, Vector2*)>
    INTERNAL_get_anchorMax;
inline constexpr InternalCall<"RovedEngine.RectTransform::INTERNAL_set_anchorMax(RovedEngine.Vector2&)",
                              void(RectTransform*, Vector2*)>
    INTERNAL_set_anchorMax;
inline constexpr InternalCall<"RovedEngine.RectTransform::INTERNAL_get_anchoredPosition(RovedEngine.Vector2&)",
                              void(RectTransform*, Vector2*)>
    INTERNAL_get_anchoredPosition;
inline constexpr InternalCall<"RovedEngine.RectTransform::INTERNAL_set_anchoredPosition(RovedEngine.Vector2&)",
                              void(RectTransform*, Vector2*)>
    INTERNAL_set_anchoredPosition;
inline constexpr InternalCall<"RovedEngine.RectTransform::INTERNAL_get_sizeDelta(RovedEngine.Vector2&)",
                              void(RectTransform*, Vector2*)>
    INTERNAL_get_sizeDelta;
inline constexpr InternalCall<"RovedEngine.RectTransform::INTERNAL_set_sizeDelta(RovedEngine.Vector2&)",
                              void(RectTransform*, Vector2*)>
    INTERNAL_set_sizeDelta;
inline constexpr InternalCall<"RovedEngine.RectTransform::INTERNAL_get_pivot(RovedEngine.Vector2&)",
                              void(RectTransform*, Vector2*)>
    INTERNAL_get_pivot;
inline constexpr InternalCall<"RovedEngine.RectTransform::INTERNAL_set_pivot(RovedEngine.Vector2&)",
                              void(RectTransform*, Vector2*)>
    INTERNAL_set_pivot;
} // namespace RectTransformCalls

struct RectTransform : Transform
{
    // Asked for by the engine when the properties a layout drives must be applied again.
    struct ReapplyDrivenPropertiesHandler : System::MulticastDelegate
    {
        void Invoke(RectTransform* driven) { ri2var::InvokeDelegate<void, RectTransform*>(this, driven); }
        static void Describe(ri2var::ClassBuilder<ReapplyDrivenPropertiesHandler>& c);
    };

    // ---- Stored vectors and the computed rectangle ----
    Rect get_rect()
    {
        Rect value;
        RectTransformCalls::INTERNAL_get_rect(this, &value);
        return value;
    }
    Vector2 get_anchorMin() { return Read<RectTransformCalls::INTERNAL_get_anchorMin>(); }
    void set_anchorMin(Vector2 value) { RectTransformCalls::INTERNAL_set_anchorMin(this, &value); }
    Vector2 get_anchorMax() { return Read<RectTransformCalls::INTERNAL_get_anchorMax>(); }
    void set_anchorMax(Vector2 value) { RectTransformCalls::INTERNAL_set_anchorMax(this, &value); }
    Vector2 get_anchoredPosition() { return Read<RectTransformCalls::INTERNAL_get_anchoredPosition>(); }
    void set_anchoredPosition(Vector2 value) { RectTransformCalls::INTERNAL_set_anchoredPosition(this, &value); }
    Vector2 get_sizeDelta() { return Read<RectTransformCalls::INTERNAL_get_sizeDelta>(); }
    void set_sizeDelta(Vector2 value) { RectTransformCalls::INTERNAL_set_sizeDelta(this, &value); }
    Vector2 get_pivot() { return Read<RectTransformCalls::INTERNAL_get_pivot>(); }
    void set_pivot(Vector2 value) { RectTransformCalls::INTERNAL_set_pivot(this, &value); }

    // ---- Derived members ----
    // The anchored position with the local depth as z.
    Vector3 get_anchoredPositionWithDepth();
    void set_anchoredPositionWithDepth(Vector3 value);
    // Sizes one axis (0 horizontal, 1 vertical) to the given size whatever the
    // anchors stretch over: only the size delta changes.
    void SetSizeWithCurrentAnchors(int32_t axis, float size);
    // Moves the lower-left (min) or upper-right (max) corner to the offset from its
    // anchor; the other corner stays where it is.
    void set_minCornerOffset(Vector2 value);
    void set_maxCornerOffset(Vector2 value);
    // The rectangle's corners clockwise from the minimum: (x, y), (x, y + h),
    // (x + w, y + h), (x + w, y), in local or in world space. An array of fewer than
    // four logs an error and stays as it is.
    void FillLocalCorners(ri2var::Array<Vector3>* corners);
    void FillWorldCorners(ri2var::Array<Vector3>* corners);
    // Anchors one axis to an edge of the parent (0 left, 1 right, 2 top, 3 bottom)
    // at the inset from it, with the size; the other axis stays as it is.
    void AttachToParentEdge(int32_t edge, float inset, float size);

    // ---- Driven properties ----
    // Static storage: seen by the collector.
    static inline ReapplyDrivenPropertiesHandler* reapplyDrivenPropertiesRequested;
    static void add_reapplyDrivenPropertiesRequested(ReapplyDrivenPropertiesHandler* handler);
    static void remove_reapplyDrivenPropertiesRequested(ReapplyDrivenPropertiesHandler* handler);
    // Called by the engine by name.
    static void SendReapplyDrivenProperties(RectTransform* driven);

    static void Describe(ri2var::ClassBuilder<RectTransform>& c);

private:
    // The parent's rectangle size; zero without a live rect-transform parent.
    Vector2 GetParentRectSize();
    template <auto Call> Vector2 Read()
    {
        Vector2 value;
        Call(this, &value);
        return value;
    }
};

// What a layout component or control drives on rect transforms (each keeps one).
// Nothing records it in a player: only the editor shows driven properties.
struct RectTransformDriveTracker
{
    static void Add(Object*, RectTransform*, int32_t) {}
    static void Clear() {}

    static void Describe(ri2var::ClassBuilder<RectTransformDriveTracker>& c);
};
} // namespace RovedEngine
