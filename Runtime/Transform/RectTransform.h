#pragma once

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
class RectTransform;
}

// What a sprite renderer tells a rect transform that is reset beside it.
struct SpriteRectInfo
{
    bool hasSprite = false;
    Rectf rect;      // the sprite's rectangle in pixels
    Vector2f offset; // the sprite's pivot offset in pixels
    float pixelsToUnits = 100.0f;
};
// Filled by the sprite module; without it a reset beside a sprite renderer changes nothing.
using SpriteRectInfoFunction = bool (*)(Roved::Component& spriteRenderer, SpriteRectInfo& info);
void SetSpriteRectInfoFunction(SpriteRectInfoFunction function);

// Invokes managed code's reapply event for a rect transform; installed by the
// scripting layer.
using ReapplyDrivenPropertiesFunction = void (*)(UI::RectTransform& rectTransform);
void SetReapplyDrivenPropertiesFunction(ReapplyDrivenPropertiesFunction function);

namespace UI
{
// The transform of UI elements: a rectangle placed inside the parent's rectangle
// by anchors, a pivot, an anchored position and a size delta. The rectangle and
// the local position follow from these and the parent's rectangle; changes flow
// down to child rectangles and are announced with "OnRectTransformDimensionsChange".
class RectTransform : public Transform
{
    ROVED_DECLARE_OBJECT_CLASS(RectTransform, Transform, ClassID::RectTransform)
    ROVED_DECLARE_TRANSFER()
public:
    // UpdateRect result bits.
    enum UpdateResult : uint32_t
    {
        kLocalPositionChanged = 1,
        kRectChanged = 2,
    };

    RectTransform(MemoryLabel label, ObjectCreationMode mode);
    ~RectTransform() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void ResetToDefaults() override;
    // Next to a sprite renderer: sized (and pivoted) like its sprite.
    void ResetFromContext() override;
    void OnGameObjectDeactivated(int32_t deactivationMode) override;

    // The rectangle in the transform's own space, relative to the pivot; computed
    // on first use.
    const Rectf& GetRect();
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Values approximately equal to the stored ones change nothing; otherwise the
    // rectangles of this element and its children are updated.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
    // Store without any update (for objects written to data, never awake).
    void SetAnchoredPositionRaw(const Vector2f& value) { m_AnchoredPosition = value; }
    void SetAnchorsRaw(const Vector2f& min, const Vector2f& max)
    {
        m_AnchorMin = min;
        m_AnchorMax = max;
    }
    void SetSizeDeltaRaw(const Vector2f& value) { m_SizeDelta = value; }
    void SetPivotRaw(const Vector2f& value) { m_Pivot = value; }

    // The element's rectangle in the parent's space (a parent that is not a rect
    // transform counts as an empty rectangle at the origin).
    Rectf GetRectInParentSpace();
    Vector3f GetLocalPositionFromAnchors();
    uint32_t UpdateRect(bool notify);
    void UpdateRectAndChildren(bool notify);
    // After a change of parent that kept the world values: the size and anchored
    // position are adjusted so the element keeps its size and place.
    void AdjustAfterReparent(const Rectf& rememberedRect, const Vector3f& rememberedPosition);
    void OnTransformChanged(uint32_t bits);
    void SendReapplyDrivenProperties();

    // Driven properties are not tracked.
    Object* GetDrivenByObject() const { return nullptr; }

private:
    Rectf m_Rect;
    Vector2f m_AnchorMin{0.5f, 0.5f};
    Vector2f m_AnchorMax{0.5f, 0.5f};
    Vector2f m_AnchoredPosition{0.0f, 0.0f};
    Vector2f m_SizeDelta{100.0f, 100.0f};
    Vector2f m_Pivot{0.5f, 0.5f};
};
} // namespace UI

// Class initialiser of RectTransform: its "OnTransformChanged" handler.
void InitializeRectTransformClass();
void CleanupRectTransformClass();
