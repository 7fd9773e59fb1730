/*
 * Implements three layout components that differ in when they act. LayoutElement holds size values
 * and asks for a rebuild when they may have changed. ContentSizeFitter also just requests a
 * rebuild, then sets its own rect from the minimum or preferred size when the layout pass calls
 * it. AspectRatioFitter does not wait for a pass: its SetDirty resizes the rect right away. Both
 * fitters record the properties they control in m_Tracker and clear it when disabled.
 */
#include "Managed/UI/Layout/LayoutFitters.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/UI/Core/UIText.h"

#include <cmath>

namespace RovedEngine::UI
{
using namespace ri2var;

void Describe(ClassBuilder<ContentSizeFitter::FitMode>& c)
{
    c.Name("RovedEngine.UI", "ContentSizeFitter/FitMode");
}
void Describe(ClassBuilder<AspectRatioFitter::AspectMode>& c)
{
    c.Name("RovedEngine.UI", "AspectRatioFitter/AspectMode");
}

namespace
{
// Masks handed to the tracker to say which rect properties a fitter controls. kDrivenAll contains
// the width and height bits and is used by the modes that also write anchors and position.
constexpr int32_t kDrivenWidth = 0x1000;
constexpr int32_t kDrivenHeight = 0x2000;
constexpr int32_t kDrivenAll = 0x3F06;

// Looks the component up again once the cached pointer is no longer alive. The cache is passed by
// reference, so the caller's field is refreshed too.
RectTransform* OwnRect(Component* component, RectTransform*& cache)
{
    if (!Alive(cache))
        cache = component->GetComponent<RectTransform>();
    return cache;
}
} // namespace

// ---- LayoutElement ----

void LayoutElement::Ctor()
{
    // -1 stands for a size that is not set; 0 could not, as it is a size an element can really ask
    // for.
    m_MinWidth = m_MinHeight = -1;
    m_PreferredWidth = m_PreferredHeight = -1;
    m_FlexibleWidth = m_FlexibleHeight = -1;
    UIBehaviour::Ctor();
}

// An inactive element makes no request. The cast yields null for a transform that is not a
// RectTransform, and then there is nothing to mark.
void LayoutElement::SetDirty()
{
    if (!IsActive())
        return;
    if (auto* rect = As<RectTransform>(get_transform().Get()))
        LayoutRebuilder::MarkLayoutForRebuild(rect);
}

// No activity test: the parent layout must drop this element's sizes.
void LayoutElement::OnDisable()
{
    if (auto* rect = As<RectTransform>(get_transform().Get()))
        LayoutRebuilder::MarkLayoutForRebuild(rect);
}

void LayoutElement::Describe(ClassBuilder<LayoutElement>& c)
{
    using Self = LayoutElement;
    // The size accessors are registered as virtual because the layout system reads them through
    // the ILayoutElement and ILayoutIgnorer interfaces.
    c.Name("RovedEngine.UI", "LayoutElement")
        .ClassAttribute<ComponentMenuAttribute>("Layout/Layout Element")
        .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<RectTransform>(), nullptr, nullptr)
        .Parent<UIBehaviour>()
        .Implements<ILayoutElement>()
        .Implements<ILayoutIgnorer>()
        .RI2VAR_FIELD(m_IgnoreLayout, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_MinWidth, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_MinHeight, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_PreferredWidth, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_PreferredHeight, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_FlexibleWidth, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_FlexibleHeight, kFieldPrivate)
        .Attribute<SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_VIRTUAL(CalculateLayoutInputHorizontal)
        .RI2VAR_VIRTUAL(CalculateLayoutInputVertical)
        .RI2VAR_VIRTUAL(get_ignoreLayout)
        .RI2VAR_VIRTUAL(set_ignoreLayout)
        .RI2VAR_VIRTUAL(get_minWidth)
        .RI2VAR_VIRTUAL(set_minWidth)
        .RI2VAR_VIRTUAL(get_minHeight)
        .RI2VAR_VIRTUAL(set_minHeight)
        .RI2VAR_VIRTUAL(get_preferredWidth)
        .RI2VAR_VIRTUAL(set_preferredWidth)
        .RI2VAR_VIRTUAL(get_preferredHeight)
        .RI2VAR_VIRTUAL(set_preferredHeight)
        .RI2VAR_VIRTUAL(get_flexibleWidth)
        .RI2VAR_VIRTUAL(set_flexibleWidth)
        .RI2VAR_VIRTUAL(get_flexibleHeight)
        .RI2VAR_VIRTUAL(set_flexibleHeight)
        .RI2VAR_VIRTUAL(get_layoutPriority)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnTransformParentChanged, kMethodFamily)
        .RI2VAR_OVERRIDE(OnBeforeTransformParentChanged, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDidApplyAnimationProperties, kMethodFamily)
        .RI2VAR_METHOD(SetDirty, kMethodFamily);
}

// ---- ContentSizeFitter ----

void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    // SetStruct reports whether the value changed, so assigning the same mode again causes no
    // rebuild.
    if (SetPropertyUtility::SetStruct(m_HorizontalFit, value))
        SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_VerticalFit, value))
        SetDirty();
}

RectTransform* ContentSizeFitter::get_rectTransform()
{
    return OwnRect(this, m_Rect);
}

void ContentSizeFitter::SetLayoutHorizontal()
{
    // Cleared here and not in HandleSelfFittingAlongAxis, because the tracker holds entries for
    // both axes: clearing there would drop the width entry when the height is handled.
    m_Tracker.Clear();
    HandleSelfFittingAlongAxis(0);
}

// Axis 0 is the width and axis 1 the height.
void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
{
    const FitMode mode = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    RectTransform* rect = get_rectTransform();
    if (mode == FitMode::Unconstrained)
    {
        // Registers the rect with no driven properties, so the size on this axis stays free to
        // edit and is not changed.
        m_Tracker.Add(this, rect, 0);
        return;
    }
    m_Tracker.Add(this, rect, axis == 0 ? kDrivenWidth : kDrivenHeight);
    // Any mode other than Unconstrained and MinSize takes the preferred size.
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                                : LayoutUtility::GetPreferredSize(rect, axis);
    // Sets the resulting size while leaving the anchors where they are.
    rect->SetSizeWithCurrentAnchors(axis, size);
}

// Changes no size itself; the new fit shows once the rebuild reaches SetLayoutHorizontal and its
// vertical counterpart.
void ContentSizeFitter::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ContentSizeFitter::OnDisable()
{
    // Gives the driven properties back first, then requests a rebuild without the activity test of
    // SetDirty, which could suppress it while the component is being disabled.
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ContentSizeFitter::Describe(ClassBuilder<ContentSizeFitter>& c)
{
    using Self = ContentSizeFitter;
    c.Name("RovedEngine.UI", "ContentSizeFitter")
        .ClassAttribute<ComponentMenuAttribute>("Layout/Content Size Fitter")
        .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<RectTransform>(), nullptr, nullptr)
        .Parent<UIBehaviour>()
        .Implements<ILayoutSelfController>()
        .RI2VAR_FIELD(m_HorizontalFit, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_VerticalFit, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Rect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Tracker, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_horizontalFit)
        .RI2VAR_METHOD(set_horizontalFit)
        .RI2VAR_METHOD(get_verticalFit)
        .RI2VAR_METHOD(set_verticalFit)
        .RI2VAR_METHOD(get_rectTransform, kMethodPrivate)
        .RI2VAR_VIRTUAL(SetLayoutHorizontal)
        .RI2VAR_VIRTUAL(SetLayoutVertical)
        .RI2VAR_METHOD(SetDirty, kMethodFamily)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnRectTransformDimensionsChange, kMethodFamily);
}

// ---- AspectRatioFitter ----

void AspectRatioFitter::Ctor()
{
    // A new fitter starts square. A ratio left at 0 would be refused by UpdateRect.
    m_AspectRatio = 1;
    UIBehaviour::Ctor();
}

void AspectRatioFitter::set_aspectMode(AspectMode value)
{
    if (SetPropertyUtility::SetStruct(m_AspectMode, value))
        SetDirty();
}

// Stores the ratio unchecked; UpdateRect decides whether it is usable.
void AspectRatioFitter::set_aspectRatio(float value)
{
    if (SetPropertyUtility::SetStruct(m_AspectRatio, value))
        SetDirty();
}

RectTransform* AspectRatioFitter::get_rectTransform()
{
    return OwnRect(this, m_Rect);
}

void AspectRatioFitter::SetDirty()
{
    if (IsActive())
        UpdateRect();
}

void AspectRatioFitter::UpdateRect()
{
    if (!IsActive())
        return;
    // Comes before the test for None, so switching the fitter off by mode also releases what it
    // drove before.
    m_Tracker.Clear();
    if (m_AspectMode == AspectMode::None)
        return;
    // A ratio of 0 or NaN has no size to give: the rect stays as it is.
    if (!(m_AspectRatio > 0) || std::isinf(m_AspectRatio))
    {
        // The test above is written as a negated comparison because NaN fails every comparison;
        // infinity passes it and needs a test of its own. The flag keeps repeated updates from
        // filling the log with the same warning.
        if (!m_BadRatioLogged)
        {
            m_BadRatioLogged = true;
            Debug::LogWarningWithContext(Str("An aspect ratio fitter needs a positive ratio; the rect is left alone."),
                                         this);
        }
        return;
    }
    RectTransform* rect = get_rectTransform();
    // A copy taken before any change, so the size used below is the one the rect had on entry.
    const Rect own = rect->get_rect();
    switch (m_AspectMode)
    {
    case AspectMode::WidthControlsHeight:
        m_Tracker.Add(this, rect, kDrivenHeight);
        // A width of 320 with ratio 1.6 gives a height of 200.
        rect->SetSizeWithCurrentAnchors(1, own.width / m_AspectRatio);
        break;
    case AspectMode::HeightControlsWidth:
        m_Tracker.Add(this, rect, kDrivenWidth);
        // The reverse: a height of 200 with ratio 1.6 gives a width of 320.
        rect->SetSizeWithCurrentAnchors(0, own.height * m_AspectRatio);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent:
    {
        m_Tracker.Add(this, rect, kDrivenAll);
        // The anchors have to be set before the size is computed, because
        // GetSizeDeltaToProduceSize reads them back. Stretched over the whole parent, a size delta
        // of 0 on an axis means exactly the parent's size.
        rect->set_anchorMin(Vector2{0, 0});
        rect->set_anchorMax(Vector2{1, 1});
        rect->set_anchoredPosition(Vector2{0, 0});
        Vector2 sizeDelta{0, 0};
        // One axis keeps the parent's size and the other is derived from it. For a 400x200 parent
        // and ratio 1, 200 < 400 holds: FitInParent sets x to 200 - 400 = -200, giving 200x200,
        // while EnvelopeParent sets y to 400 - 200 = 200, giving 400x400.
        const Vector2 parent = GetParentSize();
        if ((parent.y * m_AspectRatio < parent.x) != (m_AspectMode == AspectMode::FitInParent))
            sizeDelta.y = GetSizeDeltaToProduceSize(parent.x / m_AspectRatio, 1);
        else
            sizeDelta.x = GetSizeDeltaToProduceSize(parent.y * m_AspectRatio, 0);
        rect->set_sizeDelta(sizeDelta);
        break;
    }
    default: break;
    }
}

// A rect's size is the parent's size times the anchor span, plus the size delta, and this solves
// for the delta. With a span of 0 the delta is the size itself.
float AspectRatioFitter::GetSizeDeltaToProduceSize(float size, int32_t axis)
{
    const Vector2 parent = GetParentSize();
    RectTransform* rect = get_rectTransform();
    const float anchorSpan = axis == 0 ? rect->get_anchorMax().x - rect->get_anchorMin().x
                                       : rect->get_anchorMax().y - rect->get_anchorMin().y;
    return size - (axis == 0 ? parent.x : parent.y) * anchorSpan;
}

// Without a RectTransform parent the size is 0 by 0, and both parent modes then end with a size
// delta of 0.
Vector2 AspectRatioFitter::GetParentSize()
{
    auto* parent = As<RectTransform>(get_rectTransform()->get_parent());
    if (!Alive(parent))
        return Vector2{0, 0};
    return parent->get_rect().get_size();
}

// The rect keeps its last size and anchors; they merely stop being driven.
void AspectRatioFitter::OnDisable()
{
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void AspectRatioFitter::Describe(ClassBuilder<AspectRatioFitter>& c)
{
    using Self = AspectRatioFitter;
    // m_BadRatioLogged is not serialized, so whether the warning was already given is not saved
    // with the component.
    c.Name("RovedEngine.UI", "AspectRatioFitter")
        .ClassAttribute<ComponentMenuAttribute>("Layout/Aspect Ratio Fitter")
        .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<RectTransform>(), nullptr, nullptr)
        .Parent<UIBehaviour>()
        .Implements<ILayoutSelfController>()
        .RI2VAR_FIELD(m_AspectMode, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_AspectRatio, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Rect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Tracker, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_BadRatioLogged, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_aspectMode)
        .RI2VAR_METHOD(set_aspectMode)
        .RI2VAR_METHOD(get_aspectRatio)
        .RI2VAR_METHOD(set_aspectRatio)
        .RI2VAR_METHOD(get_rectTransform, kMethodPrivate)
        .RI2VAR_VIRTUAL(SetLayoutHorizontal)
        .RI2VAR_VIRTUAL(SetLayoutVertical)
        .RI2VAR_METHOD(SetDirty, kMethodFamily)
        .RI2VAR_METHOD(UpdateRect, kMethodPrivate)
        .RI2VAR_METHOD(GetSizeDeltaToProduceSize, kMethodPrivate)
        .RI2VAR_METHOD(GetParentSize, kMethodPrivate)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnRectTransformDimensionsChange, kMethodFamily);
}
} // namespace RovedEngine::UI
