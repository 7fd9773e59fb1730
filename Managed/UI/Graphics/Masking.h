#pragma once

// Stencil masking: each active mask owns one stencil bit (its depth among the masks
// above it, at most 7). The mask's graphic writes its bit, every maskable graphic
// below tests the bits of all masks above it, and after the mask's children the
// mask's mesh is drawn again to clear its bit. The stencil-configured materials are
// shared copies of the graphics' own materials, counted by their users.

#include "Managed/UI/Core/Graphic.h"

namespace RovedEngine::UI
{
// Told when the masks above a graphic changed.
struct IStencilTarget : System::Object
{
    void OnStencilParentsChanged();
    static void Describe(ri2var::ClassBuilder<IStencilTarget>& c);
};

struct RectMask2D;

// A graphic a rect mask clips: it takes the clip rectangle and is culled by it.
struct IClipTarget : System::Object
{
    GameObject* get_gameObject();
    void OnClipParentsChanged();
    RectTransform* get_rectTransform();
    void CullAgainst(Rect clipRect, bool validRect);
    void ApplyClipRect(Rect clipRect, bool validRect);
    static void Describe(ri2var::ClassBuilder<IClipTarget>& c);
};

// Stencil codes of the graphics device.
namespace Stencil
{
constexpr int32_t kKeep = 0;
constexpr int32_t kZero = 1;
constexpr int32_t kReplace = 2;
constexpr int32_t kEqual = 3;
constexpr int32_t kAlways = 8;
constexpr int32_t kColorAll = 15;
} // namespace Stencil

// The UI's destruction of objects it made. A destroyed game object first leaves its
// parent, so the rest of the frame no longer finds it there; outside the editor
// DestroyImmediate waits for the frame's end as Destroy does.
struct Misc : System::Object
{
    static void Destroy(RovedEngine::Object* object);
    static void DestroyImmediate(RovedEngine::Object* object);
    static void Describe(ri2var::ClassBuilder<Misc>& c);
};

struct StencilMaterial : System::Object
{
    struct Entry : System::Object
    {
        Material* baseMaterial;
        Material* customMaterial;
        int32_t refCount;
        int32_t stencilRef;
        int32_t operation;
        int32_t comparison;
        int32_t readMask;
        int32_t writeMask;
        bool alphaClip;
        int32_t colorWriteMask;
        static void Describe(ri2var::ClassBuilder<Entry>& c);
    };

    static inline List<Entry*>* s_Entries; // static storage: seen by the collector

    // The shared copy of the base with the settings (the base itself when nothing
    // is to be set, or when it lacks a stencil property).
    static Material* Add(Material* baseMaterial, int32_t stencilRef, int32_t operation, int32_t comparison,
                         int32_t colorWriteMask, int32_t readMask, int32_t writeMask);
    static Material* Add(Material* baseMaterial, int32_t stencilRef, int32_t operation, int32_t comparison,
                         int32_t colorWriteMask)
    {
        return Add(baseMaterial, stencilRef, operation, comparison, colorWriteMask, 255, 255);
    }
    // The older form: makes nothing.
    static Material* Add(Material*, int32_t) { return nullptr; }
    static void Remove(Material* customMaterial);
    static void ClearAll();

    static void Describe(ri2var::ClassBuilder<StencilMaterial>& c);

private:
    static List<Entry*>* Entries();
};

struct MaskUtilities : System::Object
{
    static void NotifyStencilTargetsInChildren(Component* component);
    static Transform* FindSortingRootCanvas(Transform* start);
    static int32_t ComputeStencilDepth(Transform* transform, Transform* stop);
    static bool IsSelfOrDescendant(Transform* ancestor, Transform* transform);
    // Rect clipping: defined beside the rect masks.
    static void NotifyClipTargetsInChildren(Component* component);
    static RectMask2D* FindClipParent(IClipTarget* target);
    static void CollectEnclosingRectMasks(RectMask2D* rectMask, List<RectMask2D*>* masks);
    static void Describe(ri2var::ClassBuilder<MaskUtilities>& c);
};

struct Mask : UIBehaviour
{
    RectTransform* m_RectTransform;
    bool m_DrawMaskGraphic;
    Graphic* m_Graphic;
    Material* m_WriteMaterial;
    Material* m_ClearMaterial;

    void Ctor();
    RectTransform* get_rectTransform();
    bool get_drawMaskGraphic() { return m_DrawMaskGraphic; }
    void set_drawMaskGraphic(bool value);
    Graphic* get_graphic();
    bool IsMaskActive();
    void OnEnable();
    void OnDisable();
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera);
    Material* GetModifiedMaterial(Material* baseMaterial);
    // Kept for older code; nothing calls it.
    void OnSiblingGraphicEnabledDisabled() {}

    static void Describe(ri2var::ClassBuilder<Mask>& c);
};

struct MaskableGraphic : Graphic
{
    // Raised with the new cull state when a rect mask culls or uncovers the graphic.
    struct CullChangedEvent : PersistentEvent1<bool>
    {
        void Ctor() { PersistentEvent1<bool>::Ctor(); }
        static void Describe(ri2var::ClassBuilder<CullChangedEvent>& c);
    };

    bool m_StencilDirty;
    Material* m_MaskedMaterial;
    RectMask2D* m_ClipParent;
    bool m_Maskable;
    int32_t m_StencilDepth;
    CullChangedEvent* m_OnCullChanged;

    ri2var::Array<Vector3>* m_CornerBuffer; // scratch for the rect transform's corners

    void Ctor();
    bool get_maskable() { return m_Maskable; }
    void set_maskable(bool value);
    Material* GetModifiedMaterial(Material* baseMaterial);
    void OnEnable();
    void OnDisable();
    void OnTransformParentChanged();
    void OnCanvasHierarchyChanged();
    void OnStencilParentsChanged();
    // Kept for older code; nothing calls it.
    void ParentMaskStateChanged() {}

    // ---- Clip target ----
    CullChangedEvent* get_onCullChanged() { return m_OnCullChanged; }
    void set_onCullChanged(CullChangedEvent* value) { m_OnCullChanged = value; }
    void CullAgainst(Rect clipRect, bool validRect);
    void SetCulled(bool culled);
    void ApplyClipRect(Rect clipRect, bool validRect);
    Rect GetRectInRootCanvas();
    void RefreshClipParent();
    void OnClipParentsChanged() { RefreshClipParent(); }

    static void Describe(ri2var::ClassBuilder<MaskableGraphic>& c);

private:
    void NotifyChildrenWhenMask();
};
} // namespace RovedEngine::UI
