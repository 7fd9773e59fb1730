#pragma once

// Clipping to rectangles without the stencil: a rect mask intersects its rectangle
// with those of the rect masks around it (in the outermost canvas's space), hands
// the result to the maskable graphics it clips and culls those wholly outside it.
// The registry runs every active rect mask between layout and graphic rebuilds.

#include "Managed/UI/Graphics/Masking.h"

namespace RovedEngine::UI
{
struct IClipper : System::Object
{
    void ApplyClipping();
    static void Describe(ri2var::ClassBuilder<IClipper>& c);
};

struct ClipperRegistry : System::Object
{
    IndexedSet<IClipper*>* m_Clippers;

    static inline ClipperRegistry* s_Instance; // static storage: seen by the collector

    void Ctor();
    static ClipperRegistry* get_instance();
    void ApplyAllClippers();
    static void Register(IClipper* clipper);
    static void Unregister(IClipper* clipper);

    static void Describe(ri2var::ClassBuilder<ClipperRegistry>& c);
};

struct Clipping : System::Object
{
    // The intersection of the masks' rectangles; invalid (and zero) when empty.
    static Rect ComputeClipRect(List<RectMask2D*>* rectMasks, bool& valid);
    static Rect Intersect(Rect a, Rect b);
    static void Describe(ri2var::ClassBuilder<Clipping>& c);
};

struct RectangularVertexClipper : System::Object
{
    ri2var::Array<Vector3>* m_WorldCornerBuffer;
    ri2var::Array<Vector3>* m_CanvasCornerBuffer;

    void Ctor();
    Rect GetRectInCanvas(RectTransform* rectTransform, Canvas* canvas);
    static void Describe(ri2var::ClassBuilder<RectangularVertexClipper>& c);
};

struct RectMask2D : UIBehaviour
{
    RectangularVertexClipper* m_Clipper;
    RectTransform* m_RectTransform;
    IndexedSet<IClipTarget*>* m_Targets;
    bool m_ClipChainDirty;
    List<RectMask2D*>* m_ClipChain;
    Rect m_LastClipRect;
    bool m_LastClipRectValid;
    bool m_ForceApply;

    void Ctor();
    Rect get_rectInCanvas();
    RectTransform* get_rectTransform();
    void OnEnable();
    void OnDisable();
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera);
    void ApplyClipping();
    void AddTarget(IClipTarget* target);
    void RemoveTarget(IClipTarget* target);
    void OnTransformParentChanged();
    void OnCanvasHierarchyChanged();

    static void Describe(ri2var::ClassBuilder<RectMask2D>& c);
};
} // namespace RovedEngine::UI
