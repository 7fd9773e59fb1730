/*
 * Masks nested UI graphics with the stencil buffer by giving them adjusted copies of their
 * materials. A mask or graphic counts the active masks above it up to its sorting canvas, turns
 * that depth into stencil bits and asks a shared table for a copy with those settings. The table
 * counts the users of each copy, so a holder must release the copy it replaces or no longer needs.
 * When a mask is enabled or disabled, the targets below it are told, and they count their depth
 * again when their material is next requested.
 */
#include "Managed/UI/Graphics/Masking.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/UI/Graphics/RectClipping.h"

#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Managed/UI/Core/UIText.h"

#include <sstream>

namespace RovedEngine::UI
{
using namespace ri2var;

namespace
{
// The UI shaders' stencil properties, in the order a copy checks and sets them.
constexpr const char* kStencilProperties[] = {"_Stencil",         "_StencilOp",        "_StencilComp",
                                              "_StencilReadMask", "_StencilWriteMask", "_ColorMask"};
constexpr const char kAlphaClipProperty[] = "_UseAlphaClip";
// The UI shaders' variant that drops fragments below alpha 0.001.
constexpr const char kAlphaClipKeyword[] = "UI_ALPHA_CLIP";
// A mask takes the bit 1 << depth, so depths 0 to 7 use the values 1 to 128 and fill a mask of
// 255.
constexpr int32_t kMaxStencilDepth = 8;
} // namespace

void IStencilTarget::OnStencilParentsChanged()
{
    CallVirtual<&IStencilTarget::OnStencilParentsChanged>(this);
}
void IStencilTarget::Describe(ClassBuilder<IStencilTarget>& c)
{
    using Self = IStencilTarget;
    c.Name("RovedEngine.UI", "IStencilTarget").Interface().RI2VAR_METHOD(OnStencilParentsChanged);
}

// ---- Misc ----

void Misc::Destroy(RovedEngine::Object* object)
{
    if (!Alive(object))
        return;
    if (!Application::get_isPlaying())
    {
        RovedEngine::Object::DestroyImmediate(object);
        return;
    }
    if (auto* gameObject = As<GameObject>(object))
        gameObject->get_transform()->set_parent(nullptr);
    RovedEngine::Object::Destroy(object);
}

// The choice depends on the editor, not on play mode, so an object destroyed while playing in the
// editor also goes at once, and code after the call must not use it.
void Misc::DestroyImmediate(RovedEngine::Object* object)
{
    if (!Alive(object))
        return;
    if (Application::get_isEditor())
        RovedEngine::Object::DestroyImmediate(object);
    else
        RovedEngine::Object::Destroy(object);
}

void Misc::Describe(ClassBuilder<Misc>& c)
{
    using Self = Misc;
    c.Name("RovedEngine.UI", "Misc").Sealed().RI2VAR_METHOD(Destroy).RI2VAR_METHOD(DestroyImmediate);
}

// ---- StencilMaterial ----

void StencilMaterial::Entry::Describe(ClassBuilder<Entry>& c)
{
    using Self = Entry;
    c.Name("RovedEngine.UI", "StencilMaterial/Entry")
        .RI2VAR_FIELD(baseMaterial)
        .RI2VAR_FIELD(customMaterial)
        .RI2VAR_FIELD(refCount)
        .RI2VAR_FIELD(stencilRef)
        .RI2VAR_FIELD(operation)
        .RI2VAR_FIELD(comparison)
        .RI2VAR_FIELD(readMask)
        .RI2VAR_FIELD(writeMask)
        .RI2VAR_FIELD(alphaClip)
        .RI2VAR_FIELD(colorWriteMask);
}

List<StencilMaterial::Entry*>* StencilMaterial::Entries()
{
    if (s_Entries == nullptr)
        s_Entries = New<List<Entry*>>();
    return s_Entries;
}

// A copy is returned with the caller already counted and must be given back with Remove once. The
// result may also be the base itself, uncounted; Remove ignores a material that is not in the
// table, so callers store and release both kinds alike.
Material* StencilMaterial::Add(Material* baseMaterial, int32_t stencilRef, int32_t operation, int32_t comparison,
                               int32_t colorWriteMask, int32_t readMask, int32_t writeMask)
{
    // Reference 0 with all colour channels on counts as nothing to set, whatever the other
    // settings are.
    if ((stencilRef <= 0 && colorWriteMask == Stencil::kColorAll) || !Alive(baseMaterial))
        return baseMaterial;
    for (const char* property : kStencilProperties)
        if (!baseMaterial->HasProperty(Str(property)))
        {
            Debug::LogWarningWithContext(Str("Material " + Utf8(baseMaterial->get_name()) + " has no " + property +
                                             " property, so it cannot be used for masking."),
                                         baseMaterial);
            return baseMaterial;
        }
    // The whole request is the key. Only alphaClip is not compared, as it follows from the
    // operation and write mask.
    for (Entry* entry : *Entries())
        if (RovedEngine::Object::op_Equality(entry->baseMaterial, baseMaterial) && entry->stencilRef == stencilRef &&
            entry->operation == operation && entry->comparison == comparison && entry->readMask == readMask &&
            entry->writeMask == writeMask && entry->colorWriteMask == colorWriteMask)
        {
            ++entry->refCount;
            return entry->customMaterial;
        }

    auto* entry = New<Entry>();
    entry->baseMaterial = baseMaterial;
    entry->refCount = 1;
    entry->stencilRef = stencilRef;
    entry->operation = operation;
    entry->comparison = comparison;
    entry->readMask = readMask;
    entry->writeMask = writeMask;
    entry->colorWriteMask = colorWriteMask;
    // Copies that write the stencil drop clear pixels, so a sprite's transparent parts leave no
    // mask behind. Masked content, with operation keep and write mask 0, is not clipped.
    entry->alphaClip = writeMask > 0 && operation != Stencil::kKeep;
    entry->customMaterial = New<Material>(baseMaterial);
    std::ostringstream name;
    name << "Stencil ref " << stencilRef << " op " << operation << " comp " << comparison << " write " << writeMask
         << " read " << readMask << " colour " << colorWriteMask << " clip " << entry->alphaClip << " of "
         << Utf8(baseMaterial->get_name());
    entry->customMaterial->set_name(Str(name.str()));
    entry->customMaterial->set_hideFlags(HideFlags(61));
    // Must stand in the order of kStencilProperties, which is not the parameter order: the colour
    // mask comes last here but before the read and write masks in the signature.
    const int32_t values[] = {stencilRef, operation, comparison, readMask, writeMask, colorWriteMask};
    for (size_t i = 0; i < std::size(values); ++i)
        entry->customMaterial->SetInt(Str(kStencilProperties[i]), values[i]);
    if (entry->customMaterial->HasProperty(Str(kAlphaClipProperty)))
        entry->customMaterial->SetInt(Str(kAlphaClipProperty), entry->alphaClip ? 1 : 0);
    if (entry->alphaClip)
        entry->customMaterial->EnableKeyword(Str(kAlphaClipKeyword));
    else
        entry->customMaterial->DisableKeyword(Str(kAlphaClipKeyword));
    Entries()->Add(entry);
    return entry->customMaterial;
}

// Gives back one use; the last one destroys the copy and drops its entry. Null is ignored, so
// holders can release a field they never filled.
void StencilMaterial::Remove(Material* customMaterial)
{
    if (customMaterial == nullptr)
        return;
    List<Entry*>* entries = Entries();
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        Entry* entry = entries->get_Item(i);
        if (entry->customMaterial != customMaterial)
            continue;
        if (--entry->refCount == 0)
        {
            Misc::DestroyImmediate(entry->customMaterial);
            entry->baseMaterial = nullptr;
            entries->RemoveAt(i);
        }
        return;
    }
}

// Destroys the copies whatever their counts are, so pointers still held are dead afterwards. A
// later Remove of one finds no entry and does nothing.
void StencilMaterial::ClearAll()
{
    for (Entry* entry : *Entries())
    {
        Misc::DestroyImmediate(entry->customMaterial);
        entry->baseMaterial = nullptr;
    }
    Entries()->Clear();
}

void StencilMaterial::Describe(ClassBuilder<StencilMaterial>& c)
{
    using Self = StencilMaterial;
    // The obsolete mark belongs to the two-argument Add only, the overload registered just before
    // it.
    c.Name("RovedEngine.UI", "StencilMaterial")
        .Sealed()
        .RI2VAR_STATIC_FIELD(s_Entries, kFieldPrivate)
        .RI2VAR_OVERLOAD(Add, Material * (Material*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t))
        .RI2VAR_OVERLOAD(Add, Material * (Material*, int32_t, int32_t, int32_t, int32_t))
        .RI2VAR_OVERLOAD(Add, Material * (Material*, int32_t))
        .Attribute<System::ObsoleteAttribute>("Use Material.Add instead.")
        .RI2VAR_METHOD(Remove)
        .RI2VAR_METHOD(ClearAll);
}

// ---- MaskUtilities ----

void MaskUtilities::NotifyStencilTargetsInChildren(Component* component)
{
    PooledList<Component*> components;
    // Takes active objects only; an inactive MaskableGraphic marks its depth stale in its own
    // OnEnable.
    component->get_gameObject()->GetComponentsInChildrenIntoList<Component>(false, components.get());
    GameObject* own = component->get_gameObject();
    for (Component* other : *components.get())
    {
        // The mask's own object is left out: a graphic beside a Mask does not use its stencil
        // depth.
        if (other == nullptr || other->get_gameObject().Get() == own)
            continue;
        if (auto* target = As<IStencilTarget>(other))
            target->OnStencilParentsChanged();
    }
}

// Gives the nearest canvas that overrides sorting, or else the last in the list, which runs upward
// from start. With no canvas it returns null, and ComputeStencilDepth then walks to the top of the
// hierarchy.
Transform* MaskUtilities::FindSortingRootCanvas(Transform* start)
{
    PooledList<Canvas*> canvases;
    start->get_gameObject()->GetComponentsInParentIntoList<Canvas>(false, canvases.get());
    Canvas* outermost = nullptr;
    for (Canvas* canvas : *canvases.get())
    {
        if (canvas->get_overrideSorting())
            return canvas->get_transform();
        outermost = canvas;
    }
    return outermost != nullptr ? outermost->get_transform().Get() : nullptr;
}

bool MaskUtilities::IsSelfOrDescendant(Transform* ancestor, Transform* transform)
{
    if (ancestor == nullptr || transform == nullptr)
        return false;
    for (Transform* level = transform; level != nullptr; level = level->get_parent())
        if (level == ancestor)
            return true;
    return false;
}

// Counts the levels above transform that hold a working mask, up to and including stop. For a
// graphic under mask B under mask A the result is 2; for B itself it is 1 and for A it is 0, so
// for a mask the result is the index of its own bit.
int32_t MaskUtilities::ComputeStencilDepth(Transform* transform, Transform* stop)
{
    // The walk begins at the parent and would run past stop, so stop itself has to be handled
    // here.
    if (transform == stop)
        return 0;
    int32_t depth = 0;
    PooledList<Component*> components;
    for (Transform* level = transform->get_parent(); level != nullptr; level = level->get_parent())
    {
        level->get_gameObject()->GetComponentsIntoList<Component>(components.get());
        for (Component* component : *components.get())
        {
            auto* mask = As<Mask>(component);
            // The graphic must be active too: a disabled one writes no bit, and the graphics below
            // would test for a bit that is never set.
            if (mask != nullptr && mask->IsMaskActive() && CallVirtual<&UIBehaviour::IsActive>(mask->get_graphic()))
            {
                ++depth;
                break;
            }
        }
        // Tested after the components, so a mask on the stop object itself still counts.
        if (level == stop)
            break;
    }
    return depth;
}

void MaskUtilities::Describe(ClassBuilder<MaskUtilities>& c)
{
    using Self = MaskUtilities;
    c.Name("RovedEngine.UI", "MaskUtilities")
        .Sealed()
        .RI2VAR_METHOD(NotifyStencilTargetsInChildren)
        .RI2VAR_METHOD(FindSortingRootCanvas)
        .RI2VAR_METHOD(ComputeStencilDepth)
        .RI2VAR_METHOD(IsSelfOrDescendant)
        .RI2VAR_METHOD(NotifyClipTargetsInChildren)
        .RI2VAR_METHOD(FindClipParent)
        .RI2VAR_METHOD(CollectEnclosingRectMasks);
}

// ---- Mask ----

void Mask::Ctor()
{
    m_DrawMaskGraphic = true;
    UIBehaviour::Ctor();
}

RectTransform* Mask::get_rectTransform()
{
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

Graphic* Mask::get_graphic()
{
    if (m_Graphic == nullptr)
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

bool Mask::IsMaskActive()
{
    return CallVirtual<&UIBehaviour::IsActive>(this) && Alive(get_graphic());
}

void Mask::set_drawMaskGraphic(bool value)
{
    if (m_DrawMaskGraphic == value)
        return;
    m_DrawMaskGraphic = value;
    // The colour mask is part of the write material, so the material has to be requested again.
    if (Alive(get_graphic()))
        CallVirtual<&Graphic::SetMaterialDirty>(get_graphic());
}

void Mask::OnEnable()
{
    UIBehaviour::OnEnable();
    if (Graphic* graphic = get_graphic(); Alive(graphic))
    {
        // GetModifiedMaterial supplies the material for this second drawing of the mesh.
        graphic->get_canvasRenderer()->set_hasPopInstruction(true);
        CallVirtual<&Graphic::SetMaterialDirty>(graphic);
    }
    MaskUtilities::NotifyStencilTargetsInChildren(this);
}

void Mask::OnDisable()
{
    UIBehaviour::OnDisable();
    if (Graphic* graphic = get_graphic(); Alive(graphic))
    {
        CallVirtual<&Graphic::SetMaterialDirty>(graphic);
        graphic->get_canvasRenderer()->set_hasPopInstruction(false);
        graphic->get_canvasRenderer()->set_popMaterialCount(0);
    }
    // Both uses are given back and the fields set to null; otherwise the next GetModifiedMaterial
    // would release the same copies again, possibly while another mask still shares them.
    StencilMaterial::Remove(m_WriteMaterial);
    m_WriteMaterial = nullptr;
    StencilMaterial::Remove(m_ClearMaterial);
    m_ClearMaterial = nullptr;
    MaskUtilities::NotifyStencilTargetsInChildren(this);
}

// A disabled mask blocks nothing. An enabled one accepts hits anywhere in its rectangle, even on
// transparent parts of its graphic.
bool Mask::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), screenPoint, eventCamera);
}

// Returns the material that writes the mask's bit and hands the one that clears it to the
// renderer. The depth is counted on each call, not cached as in MaskableGraphic.
Material* Mask::GetModifiedMaterial(Material* baseMaterial)
{
    if (!IsMaskActive())
        return baseMaterial;
    Transform* own = get_transform();
    const int32_t depth = MaskUtilities::ComputeStencilDepth(own, MaskUtilities::FindSortingRootCanvas(own));
    if (depth >= kMaxStencilDepth)
    {
        Debug::LogErrorWithContext(
            Str("A mask lies deeper than the stencil's limit of 8 nested masks; it masks nothing."), get_gameObject());
        return baseMaterial;
    }
    // With no colour channels the graphic still marks the stencil but stays invisible.
    const int32_t colorMask = m_DrawMaskGraphic ? Stencil::kColorAll : 0;
    Material* write;
    Material* clear;
    if (depth == 0)
    {
        // The outermost mask has no outer bits to test: it writes 1 wherever it draws, and the
        // clearing pass later sets all eight bits to 0 there.
        write = StencilMaterial::Add(baseMaterial, 1, Stencil::kReplace, Stencil::kAlways, colorMask);
        clear = StencilMaterial::Add(baseMaterial, 1, Stencil::kZero, Stencil::kAlways, 0);
    }
    else
    {
        const int32_t bit = 1 << depth;
        // At depth 2, bit is 4: the reference is 7 and the read mask 3, so drawing passes only
        // where both outer masks have set their bits, and 7 is written through write mask 7.
        write = StencilMaterial::Add(baseMaterial, bit | (bit - 1), Stencil::kReplace, Stencil::kEqual, colorMask,
                                     bit - 1, bit | (bit - 1));
        get_graphic()->get_canvasRenderer()->set_hasPopInstruction(true);
        // At depth 2 this writes 3 through write mask 7 where the low two bits are set: the bit
        // worth 4 is cleared, and the outer masks' bits stay for the rest of their children.
        clear = StencilMaterial::Add(baseMaterial, bit - 1, Stencil::kReplace, Stencil::kEqual, 0, bit - 1,
                                     bit | (bit - 1));
    }
    // Each new copy is counted before the one it replaces is let go.
    StencilMaterial::Remove(m_WriteMaterial);
    m_WriteMaterial = write;
    StencilMaterial::Remove(m_ClearMaterial);
    m_ClearMaterial = clear;
    CanvasRenderer* renderer = get_graphic()->get_canvasRenderer();
    renderer->set_popMaterialCount(1);
    renderer->SetPopMaterial(m_ClearMaterial, 0);
    return m_WriteMaterial;
}

void Mask::Describe(ClassBuilder<Mask>& c)
{
    using Self = Mask;
    // The materials and cached lookups are not saved, so a loaded mask finds or makes its own. A
    // setting saved under m_ShowGraphic still loads into m_DrawMaskGraphic.
    c.Name("RovedEngine.UI", "Mask")
        .ClassAttribute<ComponentMenuAttribute>("UI/Mask")
        .Parent<UIBehaviour>()
        .Implements<IMaterialModifier>()
        .Implements<IRaycastLocationFilter>()
        .RI2VAR_FIELD(m_RectTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_DrawMaskGraphic, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_ShowGraphic")
        .RI2VAR_FIELD(m_Graphic, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_WriteMaterial, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ClearMaterial, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_rectTransform)
        .RI2VAR_METHOD(get_drawMaskGraphic)
        .RI2VAR_METHOD(set_drawMaskGraphic)
        .RI2VAR_METHOD(get_graphic)
        .RI2VAR_VIRTUAL(IsMaskActive)
        .RI2VAR_METHOD(OnSiblingGraphicEnabledDisabled)
        .Attribute<System::ObsoleteAttribute>("Not used anymore.")
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_VIRTUAL(IsRaycastLocationValid)
        .RI2VAR_VIRTUAL(GetModifiedMaterial);
}

// ---- MaskableGraphic ----

void MaskableGraphic::CullChangedEvent::Describe(ClassBuilder<CullChangedEvent>& c)
{
    c.Name("RovedEngine.UI", "MaskableGraphic/CullChangedEvent").Parent<PersistentEvent1<bool>>().Serializable();
}

void MaskableGraphic::Ctor()
{
    m_StencilDirty = true;
    m_Maskable = true;
    m_OnCullChanged = New<CullChangedEvent>();
    m_CornerBuffer = NewArray<Vector3>(4);
    Graphic::Ctor();
}

void MaskableGraphic::set_maskable(bool value)
{
    if (value == m_Maskable)
        return;
    m_Maskable = value;
    m_StencilDirty = true;
    Virtual().SetMaterialDirty();
}

Material* MaskableGraphic::GetModifiedMaterial(Material* baseMaterial)
{
    // Counting walks the hierarchy, so the depth is kept until something marks it stale.
    if (m_StencilDirty)
    {
        Transform* own = get_transform();
        m_StencilDepth =
            m_Maskable ? MaskUtilities::ComputeStencilDepth(own, MaskUtilities::FindSortingRootCanvas(own)) : 0;
        m_StencilDirty = false;
    }
    // A graphic beside a Mask leaves the base as it is, because the Mask modifies the material
    // itself.
    if (m_StencilDepth <= 0 || GetComponent<Mask>().Get() != nullptr)
        return baseMaterial;
    // Depth 2 gives 3 and depth 3 gives 7: the graphic shows only where the masks above have all
    // set their bits. With write mask 0 it leaves the stencil as it was.
    const int32_t bits = (1 << m_StencilDepth) - 1;
    Material* masked =
        StencilMaterial::Add(baseMaterial, bits, Stencil::kKeep, Stencil::kEqual, Stencil::kColorAll, bits, 0);
    // Add has already counted the new use. If it returned the copy held before, the count goes
    // from 1 to 2 and back to 1; releasing first would reach 0 and destroy a copy that is still
    // wanted.
    StencilMaterial::Remove(m_MaskedMaterial);
    m_MaskedMaterial = masked;
    return m_MaskedMaterial;
}

// A mask counts only while its graphic is active, so enabling or disabling the graphic changes the
// depth of everything below, even when the Mask itself did not change.
void MaskableGraphic::NotifyChildrenWhenMask()
{
    if (GetComponent<Mask>().Get() != nullptr)
        MaskUtilities::NotifyStencilTargetsInChildren(this);
}

void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    m_StencilDirty = true;
    RefreshClipParent();
    Virtual().SetMaterialDirty();
    NotifyChildrenWhenMask();
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    m_StencilDirty = true;
    Virtual().SetMaterialDirty();
    RefreshClipParent();
    StencilMaterial::Remove(m_MaskedMaterial);
    m_MaskedMaterial = nullptr;
    NotifyChildrenWhenMask();
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    // An inactive graphic can skip this, since OnEnable marks the same state stale and refreshes
    // the clip parent.
    if (!get_isActiveAndEnabled())
        return;
    m_StencilDirty = true;
    RefreshClipParent();
    Virtual().SetMaterialDirty();
}

void MaskableGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    if (!get_isActiveAndEnabled())
        return;
    // A canvas change can move the point where the depth count stops, even when no mask changed.
    m_StencilDirty = true;
    RefreshClipParent();
    Virtual().SetMaterialDirty();
}

// Only marks the work, so several notices before the next material request cost one count.
void MaskableGraphic::OnStencilParentsChanged()
{
    m_StencilDirty = true;
    Virtual().SetMaterialDirty();
}

void MaskableGraphic::Describe(ClassBuilder<MaskableGraphic>& c)
{
    using Self = MaskableGraphic;
    // Listing IStencilTarget lets NotifyStencilTargetsInChildren find these graphics by interface.
    // Only m_Maskable and m_OnCullChanged are saved; the stencil state is worked out again after
    // loading.
    c.Name("RovedEngine.UI", "MaskableGraphic")
        .Parent<Graphic>()
        .Abstract()
        .Implements<IMaterialModifier>()
        .Implements<IStencilTarget>()
        .Implements<IClipTarget>()
        .RI2VAR_FIELD(m_StencilDirty, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_MaskedMaterial, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ClipParent, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Maskable, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_StencilDepth, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_OnCullChanged, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_CornerBuffer, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_maskable)
        .RI2VAR_METHOD(set_maskable)
        .RI2VAR_VIRTUAL(GetModifiedMaterial)
        .RI2VAR_METHOD(ParentMaskStateChanged)
        .Attribute<System::ObsoleteAttribute>("Not used anymore")
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnTransformParentChanged, kMethodFamily)
        .RI2VAR_OVERRIDE(OnCanvasHierarchyChanged, kMethodFamily)
        .RI2VAR_VIRTUAL(OnStencilParentsChanged)
        .RI2VAR_METHOD(get_onCullChanged)
        .RI2VAR_METHOD(set_onCullChanged)
        .RI2VAR_VIRTUAL(CullAgainst)
        .RI2VAR_VIRTUAL(SetCulled)
        .RI2VAR_VIRTUAL(ApplyClipRect)
        .RI2VAR_METHOD(GetRectInRootCanvas, kMethodPrivate)
        .RI2VAR_VIRTUAL(RefreshClipParent)
        .RI2VAR_VIRTUAL(OnClipParentsChanged);
}
} // namespace RovedEngine::UI
