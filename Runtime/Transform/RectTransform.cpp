/*
 * Derives a UI element's rectangle and local position from its anchors, pivot, anchored position
 * and size delta together with the parent's rectangle. The setters store a value and run
 * UpdateRectAndChildren, which recomputes this element and then walks down through child rect
 * transforms as long as rectangles change. Changes also arrive from the transform side:
 * OnTransformChanged lays the element out again under a new parent and turns a moved local
 * position back into an anchored position. Sprite data and the managed reapply event come through
 * two installed function pointers, which may be null.
 */
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/RectTransformPropertyBinding.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cmath>

namespace UI
{
ROVED_IMPLEMENT_OBJECT_CLASS(RectTransform, "RectTransform", false)
}

namespace
{
SpriteRectInfoFunction gSpriteRectInfo;
ReapplyDrivenPropertiesFunction gReapplyDrivenProperties;

bool ApproximatelyEqual(float a, float b)
{
    // The tolerance is a millionth of the larger magnitude but at least 8e-5; the two meet at 80.
    // So 0.5 and 0.50005 count as equal, while around 1000 the limit is 0.001.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8e-5f);
}

bool ApproximatelyEqual(const Vector2f& a, const Vector2f& b)
{
    return ApproximatelyEqual(a.x, b.x) && ApproximatelyEqual(a.y, b.y);
}

void SendDimensionsChange(Transform& transform)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessage(kOnRectTransformDimensionsChange, data);
    }
}

UI::RectTransform* AsRectTransform(Transform* transform)
{
    return transform != nullptr && transform->IsDerivedFrom(ClassID::RectTransform)
               ? static_cast<UI::RectTransform*>(transform)
               : nullptr;
}

void UpdateChildRects(Transform& parent, bool notify)
{
    for (size_t i = 0; i < parent.GetChildrenCount(); ++i)
    {
        UI::RectTransform* child = AsRectTransform(&parent.GetChild(i));
        // A plain transform ends the walk on its branch: rect transforms below it see an empty
        // parent rectangle, which does not depend on this one.
        if (child == nullptr)
            continue;
        // Grandchildren are placed from the child's rectangle alone, not from its position, so an
        // unchanged rectangle stops the descent even when the child itself moved.
        if ((child->UpdateRect(notify) & UI::RectTransform::kRectChanged) == 0)
            continue;
        // The subtree is laid out before the child's own message goes out, so a handler on the
        // child finds its descendants already updated.
        UpdateChildRects(*child, notify);
        if (notify)
            SendDimensionsChange(*child);
    }
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<UI::RectTransform*>(receiver)->OnTransformChanged(uint32_t(data.value));
}
} // namespace

void SetSpriteRectInfoFunction(SpriteRectInfoFunction function)
{
    gSpriteRectInfo = function;
}

void SetReapplyDrivenPropertiesFunction(ReapplyDrivenPropertiesFunction function)
{
    gReapplyDrivenProperties = function;
}

void InitializeRectTransformClass()
{
    // Older data stored the anchored position under its former name.
    RegisterFieldRename("RectTransform", "m_Position", "m_AnchoredPosition");
    // The handler reads the change bits from data.value, which is why the message is registered
    // with an integer payload.
    AddClassMessageHandler(ClassID::RectTransform, kOnTransformChanged, &HandleTransformChanged, MessageData::kInt);
    InitializeRectTransformAnimationBinding();
}

void CleanupRectTransformClass()
{
    CleanupRectTransformAnimationBinding();
}

namespace UI
{
RectTransform::RectTransform(MemoryLabel label, ObjectCreationMode mode) : Transform(label, mode) {}

// The layout values after the transform's; the cached rectangle is derived and
// is recomputed when the transform awakes.
template <class TransferFunction> void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}

ROVED_IMPLEMENT_TRANSFER(RectTransform)

RectTransform::~RectTransform() = default;

void RectTransform::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_AnchorMin = Vector2f{0.5f, 0.5f};
    m_AnchorMax = Vector2f{0.5f, 0.5f};
    m_AnchoredPosition = Vector2f{0.0f, 0.0f};
    m_SizeDelta = Vector2f{100.0f, 100.0f};
    m_Pivot = Vector2f{0.5f, 0.5f};
}

void RectTransform::ResetFromContext()
{
    Super::ResetFromContext();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gSpriteRectInfo == nullptr)
        return;
    Roved::Component* renderer = gameObject->QueryComponentExactClassID(ClassID::SpriteRenderer);
    SpriteRectInfo info;
    if (renderer == nullptr || !gSpriteRectInfo(*renderer, info))
        return;
    if (!info.hasSprite)
    {
        SetSizeDelta(Vector2f{1.0f, 1.0f});
        return;
    }
    // Pixels become units: a sprite 200 pixels wide at 100 pixels per unit gives a width of 2.
    const Vector2f size{info.rect.width / info.pixelsToUnits, info.rect.height / info.pixelsToUnits};
    SetSizeDelta(size);
    // The division below is by the pixel size, so an empty sprite rectangle keeps its pivot. An
    // offset of 50 on a 200 pixel width gives 0.5 + 0.25 = 0.75.
    if (size.x != 0.0f && size.y != 0.0f)
        SetPivot(Vector2f{0.5f + info.offset.x / info.rect.width, 0.5f + info.offset.y / info.rect.height});
}

void RectTransform::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // The cached rectangle is not serialized, so it has to be rebuilt here from the loaded layout
    // values before scripts are asked to reapply driven properties.
    UpdateRectAndChildren(true);
    SendReapplyDrivenProperties();
}

void RectTransform::OnGameObjectDeactivated(int32_t deactivationMode)
{
    Super::OnGameObjectDeactivated(deactivationMode);
    if (deactivationMode == 1)
    {
        MessageData data;
        BroadcastMessage(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (HasManagerInSlot(kMonoManagerSlot) && gReapplyDrivenProperties != nullptr)
        gReapplyDrivenProperties(*this);
}

const Rectf& RectTransform::GetRect()
{
    // An all-zero rectangle stands for "not computed yet". An element whose rectangle really is
    // all zero is therefore recomputed on every call.
    if (m_Rect.x == 0.0f && m_Rect.y == 0.0f && m_Rect.width == 0.0f && m_Rect.height == 0.0f)
        UpdateRect(true);
    return m_Rect;
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    if (ApproximatelyEqual(m_AnchorMin, value))
        return;
    m_AnchorMin = value;
    UpdateRectAndChildren(true);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    if (ApproximatelyEqual(m_AnchorMax, value))
        return;
    m_AnchorMax = value;
    UpdateRectAndChildren(true);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    if (ApproximatelyEqual(m_AnchoredPosition, value))
        return;
    // Moving the element shifts its local position but, rounding aside, not its pivot-relative
    // rectangle, so the update normally ends without visiting the children.
    m_AnchoredPosition = value;
    UpdateRectAndChildren(true);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    if (ApproximatelyEqual(m_SizeDelta, value))
        return;
    m_SizeDelta = value;
    UpdateRectAndChildren(true);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    if (ApproximatelyEqual(m_Pivot, value))
        return;
    m_Pivot = value;
    UpdateRectAndChildren(true);
}

Rectf RectTransform::GetRectInParentSpace()
{
    Rectf parentRect;
    // GetRect may compute the parent's rectangle on demand, which in turn can reach further up the
    // tree.
    if (RectTransform* parent = AsRectTransform(GetParent()))
        parentRect = parent->GetRect();
    // The anchors are fractions of the parent's rectangle. With a parent at (-100, -50) sized
    // 200x100 and both anchors at 0.5, a and b are (0, 0); anchored position (10, 0), size delta
    // (100, 100) and pivot 0.5 then give the rectangle (-40, -50, 100, 100). With the anchors
    // apart, the size is their distance plus the size delta.
    const Vector2f a{parentRect.x + parentRect.width * m_AnchorMin.x, parentRect.y + parentRect.height * m_AnchorMin.y};
    const Vector2f b{parentRect.x + parentRect.width * m_AnchorMax.x, parentRect.y + parentRect.height * m_AnchorMax.y};
    return Rectf{a.x + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
                 a.y + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y, b.x - a.x + m_SizeDelta.x,
                 b.y - a.y + m_SizeDelta.y};
}

Vector3f RectTransform::GetLocalPositionFromAnchors()
{
    const Rectf r = GetRectInParentSpace();
    return Vector3f{r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, GetLocalPosition().z};
}

uint32_t RectTransform::UpdateRect(bool notify)
{
    const Rectf inParent = GetRectInParentSpace();
    // The local position is the pivot point of the rectangle, (10, 0) in the example above. Layout
    // decides only x and y; z keeps its present value.
    const Vector3f local{inParent.x + inParent.width * m_Pivot.x, inParent.y + inParent.height * m_Pivot.y,
                         GetLocalPosition().z};
    uint32_t bits = 0;
    if (!(GetLocalPosition() == local))
    {
        // The position is stored silently so that the announcement stays under the caller's
        // control and carries the RectLayout flag.
        SetLocalPositionNoNotify(local);
        if (notify)
            NotifyTransformChanged(TransformChangeFlags::RectLayout);
        bits |= kLocalPositionChanged;
    }
    // Relative to the pivot the origin is minus size times pivot, so 100x100 with pivot 0.5 gives
    // (-50, -50, 100, 100).
    const Rectf rect{inParent.x - local.x, inParent.y - local.y, inParent.width, inParent.height};
    if (!(rect == m_Rect))
    {
        m_Rect = rect;
        bits |= kRectChanged;
    }
    return bits;
}

void RectTransform::UpdateRectAndChildren(bool notify)
{
    if ((UpdateRect(notify) & kRectChanged) == 0)
        return;
    UpdateChildRects(*this, notify);
    if (notify)
        SendDimensionsChange(*this);
    SendDimensionsChange(*this);
}

void RectTransform::AdjustAfterReparent(const Rectf& rememberedRect, const Vector3f& rememberedPosition)
{
    // Measures the element under its new parent first, because the size correction needs the
    // resulting rectangle. For example, anchors 0 to 1 with size delta -20 give 180 in a parent
    // 200 wide but 280 in one 300 wide; adding 180 - 280 makes the delta -120 and the width 180
    // again.
    UpdateRect(true);
    m_SizeDelta.x += rememberedRect.width - m_Rect.width;
    m_SizeDelta.y += rememberedRect.height - m_Rect.height;
    UpdateRect(true);
    const Vector3f d = rememberedPosition - GetPosition();
    const Transform& space = GetParent() != nullptr ? *GetParent() : *this;
    // The remaining offset is in world space while the anchored position is in the parent's space.
    // Only the matrix's 3x3 part is applied, since d is a difference between points and must not
    // pick up the translation.
    const Matrix4x4f worldToLocal = space.GetWorldToLocalMatrix();
    m_AnchoredPosition.x += worldToLocal.Get(0, 0) * d.x + worldToLocal.Get(0, 1) * d.y + worldToLocal.Get(0, 2) * d.z;
    m_AnchoredPosition.y += worldToLocal.Get(1, 0) * d.x + worldToLocal.Get(1, 1) * d.y + worldToLocal.Get(1, 2) * d.z;
    UpdateRectAndChildren(true);
}

void RectTransform::OnTransformChanged(uint32_t bits)
{
    if (bits & TransformChangeFlags::Parent)
    {
        UpdateRectAndChildren(true);
        return;
    }
    // Goes on only for a position change that carries neither the Internal nor the SiblingOrder
    // flag.
    if ((bits & (TransformChangeFlags::Internal | TransformChangeFlags::SiblingOrder |
                 TransformChangeFlags::Position)) != TransformChangeFlags::Position)
        return;
    const Rectf inParent = GetRectInParentSpace();
    const Vector3f local = GetLocalPosition();
    // The difference between the actual local position and the one the layout yields is what the
    // anchored position lacks. If the layout puts the pivot at x = 10 and the transform was moved
    // to 25, the anchored position grows by 15 and the next update arrives at 25.
    const Vector2f delta{local.x - (inParent.x + inParent.width * m_Pivot.x),
                         local.y - (inParent.y + inParent.height * m_Pivot.y)};
    SetAnchoredPosition(m_AnchoredPosition + delta);
}
} // namespace UI
