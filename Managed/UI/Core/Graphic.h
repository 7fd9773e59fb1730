#pragma once

// The drawable base of the UI: colour, material and raycast-target flag, two dirty
// flags turned into queued rebuilds, mesh generation through the shared vertex
// builder and the mesh modifiers on the object, and the per-graphic raycast
// filter walk. Beside it, the per-canvas registry of graphics that raycasters read.

#include "Managed/Engine/Shaders/Material.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/UI/Canvas.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Core/Tweens.h"
#include "Managed/UI/Core/VertexHelper.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace RovedEngine::UI
{
// Components of a graphic's object that rewrite its mesh before it is drawn.
struct IMeshModifier : System::Object
{
    // The older form, on the graphic's filled mesh; graphics that still build their
    // meshes the legacy way call it.
    void ModifyMesh(Mesh* mesh);
    void ModifyMesh(VertexHelper* vertexHelper);
    static void Describe(ri2var::ClassBuilder<IMeshModifier>& c);
};

// Components of a graphic's object that swap the material it draws with.
struct IMaterialModifier : System::Object
{
    Material* GetModifiedMaterial(Material* baseMaterial);
    static void Describe(ri2var::ClassBuilder<IMaterialModifier>& c);
};

struct Graphic : UIBehaviour
{
    Material* m_Material;
    Color m_Color;
    bool m_RaycastTarget;
    RectTransform* m_RectTransform;
    CanvasRenderer* m_CanvasRenderer;
    Canvas* m_Canvas;
    bool m_VerticesDirty;
    bool m_MaterialDirty;
    EventCallback* m_OnDirtyLayoutCallback;
    EventCallback* m_OnDirtyVerticesCallback;
    EventCallback* m_OnDirtyMaterialCallback;
    TweenRunner<ColorTween>* m_ColorTweenRunner;
    // True until a subclass's constructor turns it off: the mesh is then built
    // through a vertex helper instead of the obsolete mesh-filling override.
    bool useLegacyMeshGeneration;

    // Static storage: seen by the collector.
    static inline Material* s_DefaultUIMaterial;
    static inline Texture2D* s_WhiteTexture;
    static inline Mesh* s_SharedMesh;
    static inline VertexHelper* s_SharedVertexHelper;

    void Ctor();

    // ---- Virtual members ----
    Color get_color() { return m_Color; }
    void set_color(Color value);
    bool get_raycastTarget() { return m_RaycastTarget; }
    void set_raycastTarget(bool value) { m_RaycastTarget = value; }
    void SetAllDirty();
    void SetLayoutDirty();
    void SetVerticesDirty();
    void SetMaterialDirty();
    Material* get_defaultMaterial() { return get_defaultUIMaterial(); }
    Material* get_material();
    void set_material(Material* value);
    Material* get_materialForRendering();
    Texture* get_mainTexture() { return s_WhiteTexture; }
    void Rebuild(CanvasUpdatePhase phase);
    void OnLayoutRebuildDone() {}
    void OnGraphicRebuildDone() {}
    void UpdateMaterial();
    void UpdateGeometry();
    void OnFillVertexList(List<UIVertex>*) {}
    // The legacy form: fills the shared vertex helper and writes it into the mesh.
    void OnPopulateMesh(Mesh* mesh);
    void OnPopulateMesh(VertexHelper* vh);
    void SetNativeSize() {}
    bool Raycast(Vector2 screenPoint, Camera* eventCamera);
    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
    {
        CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
    }
    // Fades the canvas renderer's colour (never m_Color); the current colour again stops a running fade.
    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
    {
        CrossFadeColor(ColorFromAlpha(alpha), duration, ignoreTimeScale, true, false);
    }

    // ---- Lifecycle ----
    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange();
    void OnBeforeTransformParentChanged();
    void OnTransformParentChanged();
    void OnCanvasHierarchyChanged();
    void OnDidApplyAnimationProperties() { Virtual().SetAllDirty(); }

    // ---- Plain members ----
    int32_t get_depth() { return get_canvasRenderer()->get_absoluteDepth(); }
    bool get_useLegacyMeshGeneration() { return useLegacyMeshGeneration; }
    void set_useLegacyMeshGeneration(bool value) { useLegacyMeshGeneration = value; }
    // Missing on a damaged game object: a member call through them raises
    // NullReferenceException.
    ri2var::Ref<RectTransform> get_rectTransform();
    ri2var::Ref<CanvasRenderer> get_canvasRenderer();
    Canvas* get_canvas();
    Transform* get_transform() { return Component::get_transform(); }
    Vector2 PixelAdjustPoint(Vector2 point);
    Rect GetPixelAdjustedRect();
    void AddDirtyLayoutListener(EventCallback* action) { Combine(m_OnDirtyLayoutCallback, action); }
    void RemoveDirtyLayoutListener(EventCallback* action) { Uncombine(m_OnDirtyLayoutCallback, action); }
    void AddDirtyVerticesListener(EventCallback* action) { Combine(m_OnDirtyVerticesCallback, action); }
    void RemoveDirtyVerticesListener(EventCallback* action) { Uncombine(m_OnDirtyVerticesCallback, action); }
    void AddDirtyMaterialListener(EventCallback* action) { Combine(m_OnDirtyMaterialCallback, action); }
    void RemoveDirtyMaterialListener(EventCallback* action) { Uncombine(m_OnDirtyMaterialCallback, action); }
    static Material* get_defaultUIMaterial();
    static Mesh* get_sharedMesh();
    static Color ColorFromAlpha(float alpha) { return Color{0, 0, 0, alpha}; }

    static void Describe(ri2var::ClassBuilder<Graphic>& c);

protected:
    // The virtual members, dispatched to the object's class.
    struct Dispatch
    {
        Graphic* self;
        Color get_color();
        void SetAllDirty();
        void SetLayoutDirty();
        void SetVerticesDirty();
        void SetMaterialDirty();
        Material* get_material();
        Material* get_materialForRendering();
        Texture* get_mainTexture();
        void OnPopulateMesh(Mesh* mesh);
        void OnPopulateMesh(VertexHelper* vh);
        void UpdateGeometry();
        void UpdateMaterial();
        bool IsActive();
    };
    Dispatch Virtual() { return Dispatch{this}; }

private:
    void FindCanvas();
    void GenerateMesh();
    void GenerateMeshLegacy();
    static void Combine(EventCallback*& field, EventCallback* action);
    static void Uncombine(EventCallback*& field, EventCallback* action);
};

// The graphics of each canvas, in the order they were enabled.
struct GraphicRegistry : System::Object
{
    System::Collections::Generic::Dictionary<Canvas*, IndexedSet<Graphic*>*>* m_Graphics;

    static inline GraphicRegistry* s_Instance; // static storage: seen by the collector
    static inline IndexedSet<Graphic*>* s_EmptyList;

    void Ctor();
    static GraphicRegistry* get_instance();
    static void AddGraphic(Canvas* canvas, Graphic* graphic);
    static void RemoveGraphic(Canvas* canvas, Graphic* graphic);
    // The registry's own set (not a copy): callers only read it.
    static IndexedSet<Graphic*>* GetGraphicsForCanvas(Canvas* canvas);

    static void Describe(ri2var::ClassBuilder<GraphicRegistry>& c);
};
} // namespace RovedEngine::UI
