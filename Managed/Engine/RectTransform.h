#pragma once

// RovedEngine.RectTransform: the transform of UI elements, a rectangle placed in
// its parent's rectangle by anchors, a pivot, an anchored position and a size
// delta. The engine stores the five vectors and computes the rectangle.

#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/Rect.h"
#include "Managed/Engine/Transform.h"
#include "Managed/Engine/Vector2.h"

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
} // namespace RovedEngine
