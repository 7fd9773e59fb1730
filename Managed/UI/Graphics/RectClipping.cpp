/*
 * Clips and culls UI graphics against nested rectangles. When the registry runs, each registered
 * mask rebuilds its chain of enclosing masks if that is marked dirty, intersects their rectangles
 * in canvas space, pushes the result to its targets when it changed or a push is forced, and then
 * lets each target work out whether it is culled. Graphics join and leave a mask through
 * RefreshClipParent, which looks for the nearest active mask above them. Enabling or disabling a
 * mask notifies the clip targets below it, while a change in its own parents only sets a flag for
 * the next pass.
 */
#include "Managed/UI/Graphics/RectClipping.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/UI/RectTransformUtility.h"

namespace RovedEngine::UI
{
using namespace ri2var;

// ---- Interfaces ----

void IClipper::ApplyClipping()
{
    CallVirtual<&IClipper::ApplyClipping>(this);
}
void IClipper::Describe(ClassBuilder<IClipper>& c)
{
    using Self = IClipper;
    c.Name("RovedEngine.UI", "IClipper").Interface().RI2VAR_METHOD(ApplyClipping);
}

GameObject* IClipTarget::get_gameObject()
{
    return CallVirtual<&IClipTarget::get_gameObject>(this);
}
void IClipTarget::OnClipParentsChanged()
{
    CallVirtual<&IClipTarget::OnClipParentsChanged>(this);
}
RectTransform* IClipTarget::get_rectTransform()
{
    return CallVirtual<&IClipTarget::get_rectTransform>(this);
}
void IClipTarget::CullAgainst(Rect clipRect, bool validRect)
{
    CallVirtual<&IClipTarget::CullAgainst>(this, clipRect, validRect);
}
void IClipTarget::ApplyClipRect(Rect clipRect, bool validRect)
{
    CallVirtual<&IClipTarget::ApplyClipRect>(this, clipRect, validRect);
}
void IClipTarget::Describe(ClassBuilder<IClipTarget>& c)
{
    using Self = IClipTarget;
    c.Name("RovedEngine.UI", "IClipTarget")
        .Interface()
        .RI2VAR_METHOD(get_gameObject)
        .RI2VAR_METHOD(OnClipParentsChanged)
        .RI2VAR_METHOD(get_rectTransform)
        .RI2VAR_METHOD(CullAgainst)
        .RI2VAR_METHOD(ApplyClipRect);
}

// ---- ClipperRegistry ----

void ClipperRegistry::Ctor()
{
    m_Clippers = New<IndexedSet<IClipper*>>();
}

ClipperRegistry* ClipperRegistry::get_instance()
{
    if (s_Instance == nullptr)
        s_Instance = New<ClipperRegistry>();
    return s_Instance;
}

// The count is read again before each call: a clipper may leave while others run.
void ClipperRegistry::ApplyAllClippers()
{
    for (int32_t i = 0; i < m_Clippers->get_Count(); ++i)
        m_Clippers->get_Item(i)->ApplyClipping();
}

void ClipperRegistry::Register(IClipper* clipper)
{
    // A null clipper is dropped here, because ApplyAllClippers calls through every entry without a
    // check.
    if (clipper != nullptr)
        get_instance()->m_Clippers->AddUnique(clipper);
}

void ClipperRegistry::Unregister(IClipper* clipper)
{
    get_instance()->m_Clippers->Remove(clipper);
}

void ClipperRegistry::Describe(ClassBuilder<ClipperRegistry>& c)
{
    using Self = ClipperRegistry;
    c.Name("RovedEngine.UI", "ClipperRegistry")
        .RI2VAR_FIELD(m_Clippers, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Instance, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_instance)
        .RI2VAR_METHOD(ApplyAllClippers)
        .RI2VAR_METHOD(Register)
        .RI2VAR_METHOD(Unregister);
}

// ---- Clipping ----

Rect Clipping::ComputeClipRect(List<RectMask2D*>* rectMasks, bool& valid)
{
    valid = false;
    if (rectMasks->get_Count() == 0)
        return Rect{};
    // Starting from a zero Rect would leave nothing to intersect, so the first mask is the seed.
    // The loop meets it again, which leaves a rectangle of positive size as it is, apart from
    // float rounding.
    Rect r = rectMasks->get_Item(0)->get_rectInCanvas();
    for (RectMask2D* mask : *rectMasks)
        r = Intersect(r, mask->get_rectInCanvas());
    // Rectangles that only touch give a zero width or height, which Intersect lets through, so
    // they become an invalid result here.
    if (r.width <= 0 || r.height <= 0)
        return Rect{};
    valid = true;
    return Rect{r.x, r.y, (r.x + r.width) - r.x, (r.y + r.height) - r.y};
}

Rect Clipping::Intersect(Rect a, Rect b)
{
    // Works on edges, not sizes: {0, 0, 100, 100} and {60, -20, 100, 50} share x from 60 to 100
    // and y from 0 to 30, giving {60, 0, 40, 30}. With no overlap a maximum falls below its
    // minimum and the zero Rect comes back.
    const float xMin = Mathf::Max(a.x, b.x), xMax = Mathf::Min(a.x + a.width, b.x + b.width);
    const float yMin = Mathf::Max(a.y, b.y), yMax = Mathf::Min(a.y + a.height, b.y + b.height);
    if (xMax >= xMin && yMax >= yMin)
        return Rect{xMin, yMin, xMax - xMin, yMax - yMin};
    return Rect{};
}

void Clipping::Describe(ClassBuilder<Clipping>& c)
{
    using Self = Clipping;
    c.Name("RovedEngine.UI", "Clipping").RI2VAR_METHOD(ComputeClipRect).RI2VAR_METHOD(Intersect);
}

// ---- RectangularVertexClipper ----

void RectangularVertexClipper::Ctor()
{
    m_WorldCornerBuffer = NewArray<Vector3>(4);
    m_CanvasCornerBuffer = NewArray<Vector3>(4);
}

Rect RectangularVertexClipper::GetRectInCanvas(RectTransform* rectTransform, Canvas* canvas)
{
    // Without a live canvas the rectangle is zero, which ComputeClipRect then reports as invalid.
    if (!Alive(canvas))
        return Rect{};
    rectTransform->FillWorldCorners(m_WorldCornerBuffer);
    Transform* canvasTransform = canvas->get_transform();
    for (int32_t i = 0; i < 4; ++i)
        m_CanvasCornerBuffer->Data()[i] = canvasTransform->InverseTransformPoint(m_WorldCornerBuffer->Data()[i]);
    const Vector3* corners = m_CanvasCornerBuffer->Data();
    // Corners 0 and 2 are taken as the ends of the diagonal: (10, 20) and (110, 70) give {10, 20,
    // 100, 50}. The result is always upright in canvas space, whatever the rotation of the mask.
    return Rect{corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}

void RectangularVertexClipper::Describe(ClassBuilder<RectangularVertexClipper>& c)
{
    using Self = RectangularVertexClipper;
    c.Name("RovedEngine.UI", "RectangularVertexClipper")
        .RI2VAR_FIELD(m_WorldCornerBuffer, kFieldPrivate)
        .RI2VAR_FIELD(m_CanvasCornerBuffer, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(GetRectInCanvas);
}

// ---- RectMask2D ----

void RectMask2D::Ctor()
{
    m_Clipper = New<RectangularVertexClipper>();
    m_Targets = New<IndexedSet<IClipTarget*>>();
    m_ClipChain = New<List<RectMask2D*>>();
    UIBehaviour::Ctor();
}

RectTransform* RectMask2D::get_rectTransform()
{
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

// In the space of the outermost canvas above.
Rect RectMask2D::get_rectInCanvas()
{
    PooledList<Canvas*> canvases;
    get_gameObject()->GetComponentsInParentIntoList<Canvas>(false, canvases.get());
    // The parent search lists the nearest canvas first, so the last entry is the outermost. All
    // masks in a chain have to be measured in this one space, or their rectangles could not be
    // intersected.
    Canvas* outermost = canvases->get_Count() > 0 ? canvases->get_Item(canvases->get_Count() - 1) : nullptr;
    return m_Clipper->GetRectInCanvas(get_rectTransform(), outermost);
}

void RectMask2D::OnEnable()
{
    UIBehaviour::OnEnable();
    m_ClipChainDirty = true;
    ClipperRegistry::Register(reinterpret_cast<IClipper*>(this));
    MaskUtilities::NotifyClipTargetsInChildren(this);
}

void RectMask2D::OnDisable()
{
    UIBehaviour::OnDisable();
    // Emptied directly, without ApplyClipRect on each target. The clip is lifted when a graphic
    // runs RefreshClipParent, whose RemoveTarget call resets it whether or not the target is still
    // in the set.
    m_Targets->Clear();
    m_ClipChain->Clear();
    ClipperRegistry::Unregister(reinterpret_cast<IClipper*>(this));
    MaskUtilities::NotifyClipTargetsInChildren(this);
}

bool RectMask2D::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    // A disabled mask must not block input, so it lets every point through.
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), screenPoint, eventCamera);
}

void RectMask2D::ApplyClipping()
{
    if (m_ClipChainDirty)
    {
        MaskUtilities::CollectEnclosingRectMasks(this, m_ClipChain);
        m_ClipChainDirty = false;
    }
    bool valid = false;
    const Rect rect = Clipping::ComputeClipRect(m_ClipChain, valid);
    const bool changed = rect.x != m_LastClipRect.x || rect.y != m_LastClipRect.y ||
                         rect.width != m_LastClipRect.width || rect.height != m_LastClipRect.height;
    if (changed || m_ForceApply)
    {
        for (int32_t i = 0; i < m_Targets->get_Count(); ++i)
            m_Targets->get_Item(i)->ApplyClipRect(rect, valid);
        m_LastClipRect = rect;
        m_LastClipRectValid = valid;
    }
    // Runs even when the rectangle stayed the same, because a target may have moved into or out of
    // it.
    for (int32_t i = 0; i < m_Targets->get_Count(); ++i)
        m_Targets->get_Item(i)->CullAgainst(m_LastClipRect, m_LastClipRectValid);
}

void RectMask2D::AddTarget(IClipTarget* target)
{
    if (target == nullptr)
        return;
    m_ClipChainDirty = true;
    // Duplicates have to be kept out, because RefreshClipParent adds a graphic again even when its
    // mask has not changed.
    m_Targets->AddUnique(target);
    // A new target has not received the rectangle yet, so the next pass must push it even if it
    // equals the last one.
    m_ForceApply = true;
}

void RectMask2D::RemoveTarget(IClipTarget* target)
{
    if (target == nullptr)
        return;
    m_ClipChainDirty = true;
    // Lifts the clip as the target leaves, since ApplyClipping no longer reaches it afterwards.
    target->ApplyClipRect(Rect{}, false);
    m_Targets->Remove(target);
    m_ForceApply = true;
}

void RectMask2D::OnTransformParentChanged()
{
    UIBehaviour::OnTransformParentChanged();
    // A new parent can bring other enclosing masks. The chain is rebuilt in the next
    // ApplyClipping, so several moves between two passes cost one rebuild.
    m_ClipChainDirty = true;
}

void RectMask2D::OnCanvasHierarchyChanged()
{
    UIBehaviour::OnCanvasHierarchyChanged();
    m_ClipChainDirty = true;
}

void RectMask2D::Describe(ClassBuilder<RectMask2D>& c)
{
    using Self = RectMask2D;
    c.Name("RovedEngine.UI", "RectMask2D")
        .ClassAttribute<ComponentMenuAttribute>("UI/Rect Mask 2D")
        .Parent<UIBehaviour>()
        .Implements<IClipper>()
        .Implements<IRaycastLocationFilter>()
        .RI2VAR_FIELD(m_Clipper, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_RectTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Targets, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ClipChainDirty, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ClipChain, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_LastClipRect, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_LastClipRectValid, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ForceApply, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_rectInCanvas)
        .RI2VAR_METHOD(get_rectTransform)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_VIRTUAL(IsRaycastLocationValid)
        .RI2VAR_VIRTUAL(ApplyClipping)
        .RI2VAR_METHOD(AddTarget)
        .RI2VAR_METHOD(RemoveTarget)
        .RI2VAR_OVERRIDE(OnTransformParentChanged, kMethodFamily)
        .RI2VAR_OVERRIDE(OnCanvasHierarchyChanged, kMethodFamily);
}

// ---- Clipping utilities ----

void MaskUtilities::NotifyClipTargetsInChildren(Component* component)
{
    PooledList<Component*> components;
    GameObject* own = component->get_gameObject();
    own->GetComponentsInChildrenIntoList<Component>(false, components.get());
    for (Component* other : *components.get())
    {
        // The search also returns components on the mask's own object. They are left out, in line
        // with FindClipParent, which never picks a mask on the target's own object.
        if (other == nullptr || other->get_gameObject().Get() == own)
            continue;
        if (auto* target = As<IClipTarget>(other))
            target->OnClipParentsChanged();
    }
}

namespace
{
// Whether a canvas that sorts on its own lies between the mask and the top.
bool SortingCanvasBelow(List<Canvas*>* canvases, RectMask2D* mask)
{
    for (int32_t i = canvases->get_Count() - 1; i >= 0; --i)
    {
        Canvas* canvas = canvases->get_Item(i);
        if (!MaskUtilities::IsSelfOrDescendant(canvas->get_transform(), mask->get_transform()) &&
            canvas->get_overrideSorting())
            return true;
    }
    return false;
}
} // namespace

RectMask2D* MaskUtilities::FindClipParent(IClipTarget* target)
{
    // A target without its rect transform raises NullReferenceException here.
    const ri2var::Ref<RectTransform> rect = target->get_rectTransform();
    GameObject* own = rect->get_gameObject();
    PooledList<RectMask2D*> masks;
    own->GetComponentsInParentIntoList<RectMask2D>(false, masks.get());
    for (RectMask2D* mask : *masks.get())
    {
        // The list runs from the target outwards, so the first mask that passes is the nearest
        // active one.
        if (mask->get_gameObject().Get() == own || !mask->get_isActiveAndEnabled())
            continue;
        PooledList<Canvas*> canvases;
        own->GetComponentsInParentIntoList<Canvas>(false, canvases.get());
        // That nearest mask settles the answer: if a sorting canvas cuts it off, the target gets
        // no mask, and those further out are not tried.
        return SortingCanvasBelow(canvases.get(), mask) ? nullptr : mask;
    }
    return nullptr;
}

void MaskUtilities::CollectEnclosingRectMasks(RectMask2D* rectMask, List<RectMask2D*>* masks)
{
    masks->Clear();
    PooledList<RectMask2D*> enclosing;
    // The search starts on the mask's own object, so rectMask itself joins the chain when active.
    // If no mask qualifies, the list stays empty and ComputeClipRect reports an invalid result.
    rectMask->get_gameObject()->GetComponentsInParentIntoList<RectMask2D>(false, enclosing.get());
    if (enclosing->get_Count() == 0)
        return;
    PooledList<Canvas*> canvases;
    rectMask->get_gameObject()->GetComponentsInParentIntoList<Canvas>(false, canvases.get());
    for (int32_t i = enclosing->get_Count() - 1; i >= 0; --i)
    {
        RectMask2D* mask = enclosing->get_Item(i);
        if (!mask->IsActive())
            continue;
        if (!SortingCanvasBelow(canvases.get(), mask))
            masks->Add(mask);
    }
}

// ---- MaskableGraphic as a clip target ----

void MaskableGraphic::RefreshClipParent()
{
    // A graphic that is not maskable or not active gets no clip parent, which makes the block
    // below detach it from its previous mask.
    RectMask2D* parent =
        m_Maskable && IsActive() ? MaskUtilities::FindClipParent(reinterpret_cast<IClipTarget*>(this)) : nullptr;
    const bool parentActive = parent != nullptr && parent->IsActive();
    if (m_ClipParent != nullptr && (m_ClipParent != parent || !parentActive))
    {
        m_ClipParent->RemoveTarget(reinterpret_cast<IClipTarget*>(this));
        // Clears a cull set under the old mask; otherwise the graphic could stay hidden with no
        // mask left to update it.
        SetCulled(false);
    }
    if (parentActive)
        parent->AddTarget(reinterpret_cast<IClipTarget*>(this));
    m_ClipParent = parent;
}

void MaskableGraphic::CullAgainst(Rect clipRect, bool validRect)
{
    if (!get_canvasRenderer()->get_hasMoved())
        return;
    // A mirrored element yields a negative width or height. {10, 0, -4, 5} becomes {6, 0, 4, 5},
    // the same area with positive sizes, before the overlap test sees it.
    const auto normalised = [](Rect r)
    {
        if (r.width < 0)
        {
            r.x += r.width;
            r.width = -r.width;
        }
        if (r.height < 0)
        {
            r.y += r.height;
            r.height = -r.height;
        }
        return r;
    };
    const bool culled = !validRect || !normalised(clipRect).Overlaps(normalised(GetRectInRootCanvas()));
    SetCulled(culled);
}

void MaskableGraphic::SetCulled(bool culled)
{
    ri2var::Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // The event and the vertex rebuild are kept to real changes of state, as clipping passes come
    // here repeatedly.
    if (renderer->get_cull() == culled)
    {
        renderer->set_cull(culled);
        return;
    }
    renderer->set_cull(culled);
    m_OnCullChanged->Invoke(culled);
    Virtual().SetVerticesDirty();
}

void MaskableGraphic::ApplyClipRect(Rect clipRect, bool validRect)
{
    // An invalid rectangle switches clipping off instead of clipping to nothing; hiding graphics
    // under an empty intersection is left to CullAgainst. RemoveTarget uses the same path to
    // release a target.
    if (validRect)
        get_canvasRenderer()->EnableRectClipping(clipRect);
    else
        get_canvasRenderer()->DisableRectClipping();
}

Rect MaskableGraphic::GetRectInRootCanvas()
{
    // The corners are converted in place in the graphic's own buffer. Root canvas space is used so
    // that CullAgainst can compare the result with the masks' rectangle; with no live canvas the
    // corners stay in world space.
    Array<Vector3>* corners = m_CornerBuffer;
    get_rectTransform()->FillWorldCorners(corners);
    Canvas* canvas = get_canvas();
    if (Alive(canvas))
    {
        Transform* root = canvas->get_rootCanvas()->get_transform();
        for (int32_t i = 0; i < 4; ++i)
            corners->Data()[i] = root->InverseTransformPoint(corners->Data()[i]);
    }
    const Vector3* c = corners->Data();
    return Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}
} // namespace RovedEngine::UI
