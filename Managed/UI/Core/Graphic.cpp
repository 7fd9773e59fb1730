/*
 * Turns changes to a UI element into queued rebuilds, and rebuilds into a mesh, a material and a
 * texture on its canvas renderer. The dirty setters mark a flag and queue the graphic; Rebuild
 * later checks the flags, and geometry passes through mesh population, the mesh modifiers on the
 * object and then the renderer. One static mesh and one static vertex helper serve every graphic,
 * so each build has to fill them and hand over the result before the next one starts. The
 * lifecycle callbacks keep m_Canvas and the per-canvas registry in step: a graphic is removed
 * under its old canvas before it is added under the new one.
 */
#include "Managed/UI/Core/Graphic.h"

#include "Managed/Engine/BaseClasses/ComponentAttributes.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/UI/Canvas.h"
#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

namespace RovedEngine::UI
{
using namespace ri2var;

// ---- Hook interfaces ----

void IMeshModifier::ModifyMesh(Mesh* mesh)
{
    // The interface method has no behaviour of its own: it looks up the implementing class's
    // override, so callers can hold a plain IMeshModifier pointer. The overload is spelled out by
    // signature because the name alone would be ambiguous.
    CallVirtual<Overload<IMeshModifier, void(Mesh*)>(&IMeshModifier::ModifyMesh)>(this, mesh);
}
void IMeshModifier::ModifyMesh(VertexHelper* vertexHelper)
{
    CallVirtual<Overload<IMeshModifier, void(VertexHelper*)>(&IMeshModifier::ModifyMesh)>(this, vertexHelper);
}
void IMeshModifier::Describe(ClassBuilder<IMeshModifier>& c)
{
    using Self = IMeshModifier;
    // Attribute applies to the member registered just before it, so the obsolete mark lands on the
    // Mesh overload and not on the VertexHelper one. Inserting a member between the two lines
    // would move the mark.
    c.Name("RovedEngine.UI", "IMeshModifier")
        .Interface()
        .RI2VAR_OVERLOAD(ModifyMesh, void(Mesh*))
        .Attribute<System::ObsoleteAttribute>("use IMeshModifier.ModifyMesh (VertexHelper verts) instead", false)
        .RI2VAR_OVERLOAD(ModifyMesh, void(VertexHelper*));
}

Material* IMaterialModifier::GetModifiedMaterial(Material* baseMaterial)
{
    return CallVirtual<&IMaterialModifier::GetModifiedMaterial>(this, baseMaterial);
}
void IMaterialModifier::Describe(ClassBuilder<IMaterialModifier>& c)
{
    using Self = IMaterialModifier;
    c.Name("RovedEngine.UI", "IMaterialModifier").Interface().RI2VAR_METHOD(GetModifiedMaterial);
}

// ---- Virtual dispatch ----

void Graphic::Dispatch::SetAllDirty()
{
    // Each forwarder in this group looks the method up on the object's actual class. Calling the
    // Graphic method directly from inside Graphic would run the base body and skip a subclass's
    // override, which is why the code below goes through Virtual().
    CallVirtual<&Graphic::SetAllDirty>(self);
}
void Graphic::Dispatch::SetLayoutDirty()
{
    CallVirtual<&Graphic::SetLayoutDirty>(self);
}
void Graphic::Dispatch::SetVerticesDirty()
{
    CallVirtual<&Graphic::SetVerticesDirty>(self);
}
void Graphic::Dispatch::SetMaterialDirty()
{
    CallVirtual<&Graphic::SetMaterialDirty>(self);
}
Material* Graphic::Dispatch::get_material()
{
    return CallVirtual<&Graphic::get_material>(self);
}
Material* Graphic::Dispatch::get_materialForRendering()
{
    return CallVirtual<&Graphic::get_materialForRendering>(self);
}
Color Graphic::Dispatch::get_color()
{
    return CallVirtual<&Graphic::get_color>(self);
}
Texture* Graphic::Dispatch::get_mainTexture()
{
    return CallVirtual<&Graphic::get_mainTexture>(self);
}
void Graphic::Dispatch::OnPopulateMesh(Mesh* mesh)
{
    CallVirtual<Overload<Graphic, void(Mesh*)>(&Graphic::OnPopulateMesh)>(self, mesh);
}
void Graphic::Dispatch::OnPopulateMesh(VertexHelper* vh)
{
    CallVirtual<Overload<Graphic, void(VertexHelper*)>(&Graphic::OnPopulateMesh)>(self, vh);
}
void Graphic::Dispatch::UpdateGeometry()
{
    CallVirtual<&Graphic::UpdateGeometry>(self);
}
void Graphic::Dispatch::UpdateMaterial()
{
    CallVirtual<&Graphic::UpdateMaterial>(self);
}
bool Graphic::Dispatch::IsActive()
{
    // The slot is named through UIBehaviour, where IsActive is declared; Graphic does not register
    // an override of it.
    return CallVirtual<&UIBehaviour::IsActive>(self);
}

// ---- Graphic ----

namespace
{
// The components of the object that implement the interface, in component order,
// into a pooled list. The engine tests each component's class itself: only those
// that match are wrapped and handed over (every graphic asks this at every rebuild).
template <typename Interface> void FetchComponentsImplementing(Component* owner, List<Component*>* components)
{
    // The list is passed as an untyped object, so its element type is not checked here; callers
    // still cast each entry with As before using it.
    owner->get_gameObject()->GetComponentsInternal(TypeOf<Interface>(), false, false, true, false,
                                                   reinterpret_cast<System::Object*>(components));
}

// Graphic does not derive from ICanvasRebuildTarget in C++; the relation exists through Implements
// in Describe. A static_cast would not compile, so the pointer is reinterpreted and later calls
// depend on that registration.
ICanvasRebuildTarget* AsTarget(Graphic* graphic)
{
    return reinterpret_cast<ICanvasRebuildTarget*>(graphic);
}
} // namespace

void Graphic::Ctor()
{
    m_Color = Color{1, 1, 1, 1};
    m_RaycastTarget = true;
    UIBehaviour::Ctor();
    if (m_ColorTweenRunner == nullptr)
    {
        m_ColorTweenRunner = New<TweenRunner<ColorTween>>();
        m_ColorTweenRunner->Init(this);
    }
    // A subclass that wants the vertex-helper path has to clear this after calling this
    // constructor, since running it sets the flag back to true.
    useLegacyMeshGeneration = true;
    // The helper is shared by all graphics and is created by whichever one is constructed first;
    // both mesh paths use it without a null check.
    if (s_SharedVertexHelper == nullptr)
        s_SharedVertexHelper = New<VertexHelper>();
}

void Graphic::set_color(Color value)
{
    // The colour is written into the vertices by OnPopulateMesh, so a change needs new geometry
    // and not a new material. Setting the same colour again queues nothing.
    if (SetPropertyUtility::SetColor(m_Color, value))
        Virtual().SetVerticesDirty();
}

// Goes through the virtual setters one by one, so an override of any of them takes part. Each
// setter tests IsActive itself, which makes this a no-op on an inactive graphic.
void Graphic::SetAllDirty()
{
    Virtual().SetLayoutDirty();
    Virtual().SetVerticesDirty();
    Virtual().SetMaterialDirty();
}

// Layout has no flag here: the request goes straight to LayoutRebuilder, unlike vertices and
// material, which are remembered until Rebuild.
void Graphic::SetLayoutDirty()
{
    if (!Virtual().IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    if (m_OnDirtyLayoutCallback != nullptr)
        m_OnDirtyLayoutCallback->Invoke();
}

void Graphic::SetVerticesDirty()
{
    if (!Virtual().IsActive())
        return;
    // The flag tells Rebuild which part to redo; queueing without it would lead to a Rebuild that
    // does nothing. Listeners are called last, when the flag and the queue entry are already in
    // place.
    m_VerticesDirty = true;
    CanvasUpdateRegistry::QueueGraphicRebuild(AsTarget(this));
    if (m_OnDirtyVerticesCallback != nullptr)
        m_OnDirtyVerticesCallback->Invoke();
}

// Shares the queue with SetVerticesDirty but sets its own flag, so a material change alone leaves
// the mesh untouched, and when both flags are set one Rebuild call handles both.
void Graphic::SetMaterialDirty()
{
    if (!Virtual().IsActive())
        return;
    m_MaterialDirty = true;
    CanvasUpdateRegistry::QueueGraphicRebuild(AsTarget(this));
    if (m_OnDirtyMaterialCallback != nullptr)
        m_OnDirtyMaterialCallback->Invoke();
}

Material* Graphic::get_material()
{
    // A material that was never assigned or has been destroyed falls back to the default. The
    // default is fetched virtually so that a subclass can supply its own.
    return Alive(m_Material) ? m_Material : CallVirtual<&Graphic::get_defaultMaterial>(this);
}

// Passing null is how a custom material is dropped: m_Material becomes null and get_material then
// returns the default again.
void Graphic::set_material(Material* value)
{
    if (Object::op_Equality(m_Material, value))
        return;
    m_Material = value;
    Virtual().SetMaterialDirty();
}

Material* Graphic::get_materialForRendering()
{
    Material* current = Virtual().get_material();
    PooledList<Component*> components;
    FetchComponentsImplementing<IMaterialModifier>(this, components.get());
    // The modifiers form a chain in component order: each receives the previous one's result. With
    // modifiers A then B, the renderer gets B(A(base)), so reordering components can change the
    // outcome. m_Material itself is not altered.
    for (Component* component : *components.get())
        if (auto* modifier = As<IMaterialModifier>(component))
            current = modifier->GetModifiedMaterial(current);
    return current;
}

void Graphic::Rebuild(CanvasUpdatePhase phase)
{
    // A culled renderer leaves before the flags are read, so both stay set and the pending work is
    // still known when the graphic is next rebuilt. The same holds for phases other than
    // BeforeRender.
    if (get_canvasRenderer()->get_cull())
        return;
    if (phase != CanvasUpdatePhase::BeforeRender)
        return;
    // Geometry before material; a failing geometry keeps its flag for the next queueing.
    if (m_VerticesDirty)
    {
        Virtual().UpdateGeometry();
        m_VerticesDirty = false;
    }
    if (m_MaterialDirty)
    {
        Virtual().UpdateMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::UpdateMaterial()
{
    if (!Virtual().IsActive())
        return;
    ri2var::Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // The slot count is set first because the next line writes to slot 0. The material is the one
    // that has passed through the modifiers, while the texture comes from get_mainTexture, which
    // in this class is the white texture fetched in OnEnable.
    renderer->set_materialCount(1);
    renderer->SetMaterial(Virtual().get_materialForRendering(), 0);
    renderer->SetTexture(Virtual().get_mainTexture());
}

// Both paths end with the shared mesh on the renderer. They differ in what the modifiers receive:
// the finished Mesh on the legacy path, the vertex helper on the other.
void Graphic::UpdateGeometry()
{
    if (useLegacyMeshGeneration)
        GenerateMeshLegacy();
    else
        GenerateMesh();
}

namespace
{
// A negative (or NaN) size draws nothing instead of a flipped quad.
bool HasDrawableRect(RectTransform* rectTransform)
{
    if (rectTransform == nullptr)
        return false;
    // Zero passes the test, so an empty rectangle still goes through OnPopulateMesh. NaN fails
    // because every ordered comparison with it is false.
    const Rect rect = rectTransform->get_rect();
    return rect.width >= 0 && rect.height >= 0;
}
} // namespace

// Populates the shared mesh first and then lets each modifier edit that mesh in place. For a
// BaseMeshEffect this means loading the mesh into a helper and writing it back once per effect,
// work that GenerateMesh does once at the end.
void Graphic::GenerateMeshLegacy()
{
    Mesh* mesh = get_sharedMesh();
    // Clearing is needed in the other branch because the shared mesh may still hold the previous
    // graphic's vertices, which would otherwise be drawn for this one.
    if (HasDrawableRect(get_rectTransform().Get()))
        Virtual().OnPopulateMesh(mesh);
    else
        mesh->Clear();

    {
        PooledList<Component*> components;
        FetchComponentsImplementing<IMeshModifier>(this, components.get());
        for (Component* component : *components.get())
            if (auto* modifier = As<IMeshModifier>(component))
                modifier->ModifyMesh(mesh);
    }
    get_canvasRenderer()->SetMesh(mesh);
}

void Graphic::OnPopulateMesh(Mesh* mesh)
{
    // Bridges the two forms: a subclass that overrides just the VertexHelper overload still works
    // on the legacy path, since the virtual call reaches it and the result is then copied into the
    // mesh.
    Virtual().OnPopulateMesh(s_SharedVertexHelper);
    s_SharedVertexHelper->FillMesh(mesh);
}

// Keeps the geometry in the shared helper while population and all modifiers run, and writes the
// mesh once afterwards. An override of OnPopulateMesh has to clear the helper itself, as the base
// one does, because it arrives with whatever the last graphic left in it.
void Graphic::GenerateMesh()
{
    if (HasDrawableRect(get_rectTransform().Get()))
        Virtual().OnPopulateMesh(s_SharedVertexHelper);
    else
        s_SharedVertexHelper->Clear();

    {
        // The inner block ends the pooled list's lifetime before the mesh is filled and handed to
        // the renderer.
        PooledList<Component*> components;
        FetchComponentsImplementing<IMeshModifier>(this, components.get());
        for (Component* component : *components.get())
            if (auto* modifier = As<IMeshModifier>(component))
                modifier->ModifyMesh(s_SharedVertexHelper);
    }
    s_SharedVertexHelper->FillMesh(get_sharedMesh());
    get_canvasRenderer()->SetMesh(get_sharedMesh());
}

void Graphic::OnPopulateMesh(VertexHelper* vh)
{
    // Builds one quad over the rectangle. For x = -50, y = -20, width 100 and height 40 the
    // corners are (-50,-20), (-50,20), (50,20) and (50,-20), with UVs running from (0,0) at the
    // lower left to (1,1) at the upper right.
    const Rect r = GetPixelAdjustedRect();
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const Color32 color = Color32::op_ImplicitFromColor(Virtual().get_color());
    vh->Clear();
    vh->AddVert(Vector3{x0, y0, 0}, color, Vector2{0, 0});
    vh->AddVert(Vector3{x0, y1, 0}, color, Vector2{0, 1});
    vh->AddVert(Vector3{x1, y1, 0}, color, Vector2{1, 1});
    vh->AddVert(Vector3{x1, y0, 0}, color, Vector2{1, 0});
    // Both triangles share the diagonal between vertices 0 and 2 and wind the same way, so the
    // quad faces one side.
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
}

// Walks from this object up through its parents and asks every location filter on the way; the
// first refusal ends the walk with false. Reaching the top, or a canvas that overrides sorting,
// without a refusal gives true.
bool Graphic::Raycast(Vector2 screenPoint, Camera* eventCamera)
{
    if (!get_isActiveAndEnabled())
        return false;
    PooledList<Component*> components;
    bool ignoreParentGroups = false;
    for (Transform* level = get_transform(); level != nullptr;)
    {
        bool continueUpward = true;
        level->get_gameObject()->GetComponentsIntoList<Component>(components.get());
        for (Component* component : *components.get())
        {
            // Such a canvas ends the climb, but the rest of the components on its own object are
            // still examined, because the flag is read after the loop.
            if (auto* canvas = As<Canvas>(component); canvas != nullptr && canvas->get_overrideSorting())
                continueUpward = false;
            auto* filter = As<IRaycastLocationFilter>(component);
            if (filter == nullptr)
                continue;
            if (auto* group = As<CanvasGroup>(component))
            {
                // Once a group has asked to ignore its parents, later groups are skipped while
                // other kinds of filter keep their say. The group that sets the flag is itself
                // still tested below. Example: with groups on child, parent and root, and the flag
                // set on parent, child and parent are asked and root is not.
                if (ignoreParentGroups)
                    continue;
                if (group->get_ignoreParentGroups())
                    ignoreParentGroups = true;
            }
            if (!filter->IsRaycastLocationValid(screenPoint, eventCamera))
                return false;
        }
        level = continueUpward ? level->get_parent() : nullptr;
    }
    return true;
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    ri2var::Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!Alive(renderer) || (!useRGB && !useAlpha))
        return;
    // The fade starts from the colour the renderer shows now, so a fade begun in the middle of
    // another continues from the intermediate colour and does not jump.
    const Color current = renderer->GetColor();
    if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b &&
        current.a == targetColor.a)
    {
        m_ColorTweenRunner->StopTween();
        return;
    }
    ColorTween tween{};
    tween.m_StartColor = current;
    tween.m_TargetColor = targetColor;
    tween.m_Duration = duration;
    tween.m_IgnoreTimeScale = ignoreTimeScale;
    // The case with neither channel has already returned, so the last branch means alpha alone.
    // CrossFadeAlpha lands there: it passes useAlpha true and useRGB false, with a target whose
    // RGB is merely a black filler.
    tween.m_TweenMode = useRGB && useAlpha ? ColorTween::ColorTweenMode::All
                        : useRGB          ? ColorTween::ColorTweenMode::RGB
                                          : ColorTween::ColorTweenMode::Alpha;
    // The delegate is bound to the renderer, so each tween step writes there; m_Color and the
    // vertex colours stay as they are and no rebuild is queued by the fade.
    tween.AddOnChangedCallback(MakeDelegate<EventCallbackN<Color>, &CanvasRenderer::SetColor>(renderer));
    m_ColorTweenRunner->StartTween(tween);
}

// ---- Lifecycle ----

void Graphic::FindCanvas()
{
    PooledList<Canvas*> canvases;
    get_gameObject()->GetComponentsInParentIntoList<Canvas>(false, canvases.get());
    if (canvases->get_Count() == 0)
    {
        m_Canvas = nullptr;
        return;
    }
    // Takes the first canvas in the returned list that is active and enabled, passing over
    // disabled ones.
    for (Canvas* canvas : *canvases.get())
        if (canvas->get_isActiveAndEnabled())
        {
            m_Canvas = canvas;
            return;
        }
}

void Graphic::OnEnable()
{
    // The canvas has to be found first, since the registry files the graphic under it. The white
    // texture is also in place before the dirty calls, as the rebuild they lead to reads it
    // through get_mainTexture.
    FindCanvas();
    GraphicRegistry::AddGraphic(m_Canvas, this);
    if (!Alive(s_WhiteTexture))
        s_WhiteTexture = Texture2D::get_whiteTexture();
    Virtual().SetAllDirty();
}

// Undoes OnEnable: the graphic leaves the registry and the rebuild queue, and the renderer is
// cleared so that the old mesh stops being drawn. The renderer field is used directly, so none is
// looked up here if it was not cached. The layout is marked without SetLayoutDirty, which would
// return early on an inactive graphic.
void Graphic::OnDisable()
{
    GraphicRegistry::RemoveGraphic(m_Canvas, this);
    CanvasUpdateRegistry::UnqueueRebuild(AsTarget(this));
    if (Alive(m_CanvasRenderer))
        m_CanvasRenderer->Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    Virtual().SetVerticesDirty();
    // During a layout pass the size change usually comes from the layout itself, and asking for
    // another layout then would feed back into the running pass. The mesh still has to follow the
    // new size, so the vertices are marked in either case.
    if (!CanvasUpdateRegistry::IsRunningLayoutPass())
        Virtual().SetLayoutDirty();
}

void Graphic::OnBeforeTransformParentChanged()
{
    // Runs while m_Canvas still names the old canvas, which is the key needed to unregister.
    // OnTransformParentChanged clears the field and registers again under the new parent.
    GraphicRegistry::RemoveGraphic(m_Canvas, this);
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    m_Canvas = nullptr;
    if (!Virtual().IsActive())
        return;
    FindCanvas();
    GraphicRegistry::AddGraphic(m_Canvas, this);
    Virtual().SetAllDirty();
}

void Graphic::OnCanvasHierarchyChanged()
{
    // The old canvas is saved because FindCanvas overwrites the field and the removal needs the
    // old key. If the search finds the same canvas, the registry is left alone and the graphic
    // keeps its place in the set.
    Canvas* previous = m_Canvas;
    m_Canvas = nullptr;
    if (!Virtual().IsActive())
        return;
    FindCanvas();
    if (!Object::op_Equality(previous, m_Canvas))
    {
        GraphicRegistry::RemoveGraphic(previous, this);
        GraphicRegistry::AddGraphic(m_Canvas, this);
    }
}

// ---- Plain members ----

ri2var::Ref<RectTransform> Graphic::get_rectTransform()
{
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

ri2var::Ref<CanvasRenderer> Graphic::get_canvasRenderer()
{
    if (!Alive(m_CanvasRenderer))
        m_CanvasRenderer = GetComponent<CanvasRenderer>();
    return m_CanvasRenderer;
}

// Looks the canvas up again when the cached one is missing or destroyed. The result can still be
// null for a graphic with no canvas above it, so callers check it.
Canvas* Graphic::get_canvas()
{
    if (!Alive(m_Canvas))
        FindCanvas();
    return m_Canvas;
}

Vector2 Graphic::PixelAdjustPoint(Vector2 point)
{
    Canvas* canvas = get_canvas();
    if (!Alive(canvas) || !canvas->get_pixelPerfect())
        return point;
    return RectTransformUtility::PixelAdjustPoint(point, get_transform(), canvas);
}

// The rectangle is snapped only for a live canvas with pixelPerfect on; otherwise the plain local
// rectangle is returned. The base OnPopulateMesh builds its quad from this.
Rect Graphic::GetPixelAdjustedRect()
{
    Canvas* canvas = get_canvas();
    if (!Alive(canvas) || !canvas->get_pixelPerfect())
        return get_rectTransform()->get_rect();
    return RectTransformUtility::PixelAdjustRect(get_rectTransform(), canvas);
}

Material* Graphic::get_defaultUIMaterial()
{
    if (!Alive(s_DefaultUIMaterial))
        s_DefaultUIMaterial = Canvas::GetDefaultCanvasMaterial();
    return s_DefaultUIMaterial;
}

// Created on first use, and again if the mesh has been destroyed. Since all graphics write to this
// one object, its contents are valid for the graphic being built and no longer.
Mesh* Graphic::get_sharedMesh()
{
    if (!Alive(s_SharedMesh))
    {
        s_SharedMesh = New<Mesh>();
        s_SharedMesh->set_name(StringNew("Shared UI Mesh"));
        s_SharedMesh->set_hideFlags(HideFlags(61));
    }
    return s_SharedMesh;
}

void Graphic::Combine(EventCallback*& field, EventCallback* action)
{
    // Delegates are immutable: Combine and Remove return a new one, so the result must be stored
    // back in the field. Removing the last listener yields null, which the dirty setters test for
    // before invoking.
    field = reinterpret_cast<EventCallback*>(System::Delegate::Combine(field, action));
}

void Graphic::Uncombine(EventCallback*& field, EventCallback* action)
{
    field = reinterpret_cast<EventCallback*>(System::Delegate::Remove(field, action));
}

void Graphic::Describe(ClassBuilder<Graphic>& c)
{
    using Self = Graphic;
    // Registers the class with the runtime. CallVirtual relies on the virtual entries, and fields
    // marked kFieldNotSerialized are caches or transient state that is rebuilt at run time. The
    // FormerlySerializedAs entry lets data saved under the old field name load into m_Material, so
    // it has to remain as long as such data exists.
    c.Name("RovedEngine.UI", "Graphic")
        .Parent<UIBehaviour>()
        .Abstract()
        .ClassAttribute<SingleInstanceComponentAttribute>()
        .ClassAttribute<RunsInEditModeAttribute>()
        .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<RectTransform>(), TypeArgument<CanvasRenderer>(),
                                                     nullptr)
        .Implements<ICanvasRebuildTarget>()
        .RI2VAR_FIELD(m_Material, kFieldFamily)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_Mat")
        .RI2VAR_FIELD(m_Color, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_RaycastTarget, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_RectTransform, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_CanvasRenderer, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Canvas, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_VerticesDirty, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_MaterialDirty, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_OnDirtyLayoutCallback, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_OnDirtyVerticesCallback, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_OnDirtyMaterialCallback, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_ColorTweenRunner, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(useLegacyMeshGeneration, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(s_DefaultUIMaterial, kFieldFamily)
        .RI2VAR_STATIC_FIELD(s_WhiteTexture, kFieldFamily)
        .RI2VAR_STATIC_FIELD(s_SharedMesh, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_SharedVertexHelper, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_VIRTUAL(get_color)
        .RI2VAR_VIRTUAL(set_color)
        .RI2VAR_VIRTUAL(get_raycastTarget)
        .RI2VAR_VIRTUAL(set_raycastTarget)
        .RI2VAR_VIRTUAL(SetAllDirty)
        .RI2VAR_VIRTUAL(SetLayoutDirty)
        .RI2VAR_VIRTUAL(SetVerticesDirty)
        .RI2VAR_VIRTUAL(SetMaterialDirty)
        .RI2VAR_VIRTUAL(get_defaultMaterial)
        .RI2VAR_VIRTUAL(get_material)
        .RI2VAR_VIRTUAL(set_material)
        .RI2VAR_VIRTUAL(get_materialForRendering)
        .RI2VAR_VIRTUAL(get_mainTexture)
        .RI2VAR_VIRTUAL(Rebuild)
        .RI2VAR_VIRTUAL(OnLayoutRebuildDone)
        .RI2VAR_VIRTUAL(OnGraphicRebuildDone)
        .RI2VAR_VIRTUAL(UpdateMaterial, kMethodFamily)
        .RI2VAR_VIRTUAL(UpdateGeometry, kMethodFamily)
        .RI2VAR_VIRTUAL(OnFillVertexList, kMethodFamily)
        .Attribute<System::ObsoleteAttribute>("Use OnPopulateMesh instead.", true)
        .Virtual<Overload<Self, void(Mesh*)>(&Self::OnPopulateMesh)>("OnPopulateMesh", kMethodFamily)
        .Attribute<System::ObsoleteAttribute>("Use OnPopulateMesh(VertexHelper vh) instead.", false)
        .Virtual<Overload<Self, void(VertexHelper*)>(&Self::OnPopulateMesh)>("OnPopulateMesh", kMethodFamily)
        .RI2VAR_VIRTUAL(SetNativeSize)
        .RI2VAR_VIRTUAL(Raycast)
        .Virtual<Overload<Self, void(Color, float, bool, bool)>(&Self::CrossFadeColor)>("CrossFadeColor")
        .Virtual<Overload<Self, void(Color, float, bool, bool, bool)>(&Self::CrossFadeColor)>("CrossFadeColor")
        .RI2VAR_VIRTUAL(CrossFadeAlpha)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnRectTransformDimensionsChange, kMethodFamily)
        .RI2VAR_OVERRIDE(OnBeforeTransformParentChanged, kMethodFamily)
        .RI2VAR_OVERRIDE(OnTransformParentChanged, kMethodFamily)
        .RI2VAR_OVERRIDE(OnCanvasHierarchyChanged, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDidApplyAnimationProperties, kMethodFamily)
        .RI2VAR_METHOD(get_depth)
        .RI2VAR_METHOD(get_useLegacyMeshGeneration, kMethodFamily)
        .RI2VAR_METHOD(set_useLegacyMeshGeneration, kMethodFamily)
        .RI2VAR_METHOD(GenerateMeshLegacy, kMethodPrivate)
        .RI2VAR_METHOD(GenerateMesh, kMethodPrivate)
        .RI2VAR_METHOD(get_rectTransform)
        .RI2VAR_METHOD(get_canvasRenderer)
        .RI2VAR_METHOD(get_canvas)
        .RI2VAR_METHOD(get_transform)
        .RI2VAR_METHOD(PixelAdjustPoint)
        .RI2VAR_METHOD(GetPixelAdjustedRect)
        .RI2VAR_METHOD(AddDirtyLayoutListener)
        .RI2VAR_METHOD(RemoveDirtyLayoutListener)
        .RI2VAR_METHOD(AddDirtyVerticesListener)
        .RI2VAR_METHOD(RemoveDirtyVerticesListener)
        .RI2VAR_METHOD(AddDirtyMaterialListener)
        .RI2VAR_METHOD(RemoveDirtyMaterialListener)
        .RI2VAR_METHOD(get_defaultUIMaterial)
        .RI2VAR_METHOD(get_sharedMesh)
        .RI2VAR_METHOD(ColorFromAlpha);
}

// ---- GraphicRegistry ----

void GraphicRegistry::Ctor()
{
    m_Graphics = New<System::Collections::Generic::Dictionary<Canvas*, IndexedSet<Graphic*>*>>();
}

GraphicRegistry* GraphicRegistry::get_instance()
{
    if (s_Instance == nullptr)
    {
        // Both statics are created together, so s_EmptyList exists once get_instance has been
        // called.
        s_Instance = New<GraphicRegistry>();
        s_EmptyList = New<IndexedSet<Graphic*>>();
    }
    return s_Instance;
}

void GraphicRegistry::AddGraphic(Canvas* canvas, Graphic* graphic)
{
    if (!Alive(canvas))
        return;
    GraphicRegistry* registry = get_instance();
    IndexedSet<Graphic*>* graphics = nullptr;
    if (registry->m_Graphics->TryGetValue(canvas, graphics))
    {
        // Adding the same graphic twice leaves one entry. A new set below needs no such check
        // because it starts empty.
        graphics->AddUnique(graphic);
        return;
    }
    graphics = New<IndexedSet<Graphic*>>();
    graphics->Add(graphic);
    registry->m_Graphics->Add(canvas, graphics);
}

// Removing a graphic that is not registered does nothing. The set stays in the dictionary even
// when it becomes empty and is reused by the next AddGraphic for that canvas.
void GraphicRegistry::RemoveGraphic(Canvas* canvas, Graphic* graphic)
{
    if (!Alive(canvas))
        return;
    IndexedSet<Graphic*>* graphics = nullptr;
    if (get_instance()->m_Graphics->TryGetValue(canvas, graphics))
        graphics->Remove(graphic);
}

IndexedSet<Graphic*>* GraphicRegistry::GetGraphicsForCanvas(Canvas* canvas)
{
    IndexedSet<Graphic*>* graphics = nullptr;
    if (get_instance()->m_Graphics->TryGetValue(canvas, graphics))
        return graphics;
    // An unknown canvas gives the shared empty set and not null, so callers can iterate without a
    // check. Adding to it would show up for every other unknown canvas.
    return s_EmptyList;
}

void GraphicRegistry::Describe(ClassBuilder<GraphicRegistry>& c)
{
    using Self = GraphicRegistry;
    c.Name("RovedEngine.UI", "GraphicRegistry")
        .RI2VAR_FIELD(m_Graphics, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Instance, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_EmptyList, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_instance)
        .RI2VAR_METHOD(AddGraphic)
        .RI2VAR_METHOD(RemoveGraphic)
        .RI2VAR_METHOD(GetGraphicsForCanvas);
}
} // namespace RovedEngine::UI
