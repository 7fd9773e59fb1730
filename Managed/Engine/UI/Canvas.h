/*
 * Almost every member here is a thin forward to an InternalCall constant, which pairs a managed
 * signature string with a C++ function type. Object state such as alpha, sorting and materials is
 * therefore read and written through those calls, and the structs declare no instance fields for
 * it. The one data member is the static will-render delegate, shared by all canvases. Small values
 * such as colours and rectangles cross by pointer, and vertex lists cross as plain objects. Each
 * type also has a Describe function, which registers its members with the managed runtime.
 */
#pragma once

// The managed side of the engine's canvas: RovedEngine.Canvas (render settings and
// the once-per-frame will-render event the UI rebuilds on), RovedEngine.CanvasGroup
// (group alpha, interactivity, raycast blocking) and RovedEngine.CanvasRenderer
// (what each UI element hands the batcher, and the conversions between UI vertex
// records and per-attribute lists).

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/BaseClasses/Behaviour.h"
#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/UI/UIRecords.h"

namespace RovedEngine
{
// Pointers are all that is needed of these types at this point. Canvas, CanvasGroup and
// CanvasRenderer are defined further down, but the call constants placed before them already name
// them.
struct Canvas;
struct CanvasGroup;
struct CanvasRenderer;
struct Material;
struct Mesh;
struct Texture;

namespace CanvasCalls
{
using ri2var::InternalCall;
// For an instance call the string lists the managed parameters only, while the C++ type puts the
// object in front: get_renderMode() has empty brackets in the string and one Canvas* in the type.
// The two describe the same function, so a change to one has to be made in the other.
inline constexpr InternalCall<"RovedEngine.Canvas::get_renderMode()", int32_t(Canvas*)> get_renderMode;
inline constexpr InternalCall<"RovedEngine.Canvas::get_isRootCanvas()", bool(Canvas*)> get_isRootCanvas;
inline constexpr InternalCall<"RovedEngine.Canvas::get_worldCamera()", Camera*(Canvas*)> get_worldCamera;
inline constexpr InternalCall<"RovedEngine.Canvas::get_scaleFactor()", float(Canvas*)> get_scaleFactor;
// System.Single in a signature stands for float, just as System.Int32 stands for int32_t and
// System.Boolean for bool.
inline constexpr InternalCall<"RovedEngine.Canvas::set_scaleFactor(System.Single)", void(Canvas*, float)>
    set_scaleFactor;
inline constexpr InternalCall<"RovedEngine.Canvas::get_referencePixelsPerUnit()", float(Canvas*)>
    get_referencePixelsPerUnit;
inline constexpr InternalCall<"RovedEngine.Canvas::set_referencePixelsPerUnit(System.Single)", void(Canvas*, float)>
    set_referencePixelsPerUnit;
inline constexpr InternalCall<"RovedEngine.Canvas::get_pixelPerfect()", bool(Canvas*)> get_pixelPerfect;
inline constexpr InternalCall<"RovedEngine.Canvas::get_renderOrder()", int32_t(Canvas*)> get_renderOrder;
inline constexpr InternalCall<"RovedEngine.Canvas::get_overrideSorting()", bool(Canvas*)> get_overrideSorting;
inline constexpr InternalCall<"RovedEngine.Canvas::set_overrideSorting(System.Boolean)", void(Canvas*, bool)>
    set_overrideSorting;
inline constexpr InternalCall<"RovedEngine.Canvas::get_sortingOrder()", int32_t(Canvas*)> get_sortingOrder;
inline constexpr InternalCall<"RovedEngine.Canvas::set_sortingOrder(System.Int32)", void(Canvas*, int32_t)>
    set_sortingOrder;
inline constexpr InternalCall<"RovedEngine.Canvas::get_sortingLayerID()", int32_t(Canvas*)> get_sortingLayerID;
inline constexpr InternalCall<"RovedEngine.Canvas::set_sortingLayerID(System.Int32)", void(Canvas*, int32_t)>
    set_sortingLayerID;
inline constexpr InternalCall<"RovedEngine.Canvas::get_rootCanvas()", Canvas*(Canvas*)> get_rootCanvas;
// A static call: the C++ type has no Canvas* in front, so it can be made without any canvas at
// hand.
inline constexpr InternalCall<"RovedEngine.Canvas::GetDefaultCanvasMaterial()", Material*()> GetDefaultCanvasMaterial;
inline constexpr InternalCall<"RovedEngine.Canvas::GetETC1SupportedCanvasMaterial()", Material*()>
    GetETC1SupportedCanvasMaterial;
} // namespace CanvasCalls

// The will-render event's delegate type: no arguments, no result.
struct WillRenderCanvases : System::MulticastDelegate
{
    // Handlers run in the order they were added, and an exception thrown by one keeps the later
    // ones from running. It needs a delegate to run on, which is why SendWillRenderCanvases tests
    // the field before calling.
    void Invoke() { ri2var::InvokeDelegate<void>(this); }
    static void Describe(ri2var::ClassBuilder<WillRenderCanvases>& c);
};

// Getters ask the engine afresh on each call and setters pass their value straight on, with no
// caching, clamping or change check on this side. A caller that reads the same setting repeatedly
// pays for a call each time.
struct Canvas : Behaviour
{
    // An ordinary method that Describe registers as the managed constructor; creating the struct
    // in plain C++ does not run it. It has only the base to set up, because Canvas adds no
    // instance fields.
    void Ctor() { Behaviour::Ctor(); }

    // 0 screen-space overlay, 1 screen-space camera, 2 world space (the root canvas's).
    int32_t get_renderMode() { return CanvasCalls::get_renderMode(this); }
    bool get_isRootCanvas() { return CanvasCalls::get_isRootCanvas(this); }
    Camera* get_worldCamera() { return CanvasCalls::get_worldCamera(this); }
    float get_scaleFactor() { return CanvasCalls::get_scaleFactor(this); }
    void set_scaleFactor(float value) { CanvasCalls::set_scaleFactor(this, value); }
    float get_referencePixelsPerUnit() { return CanvasCalls::get_referencePixelsPerUnit(this); }
    void set_referencePixelsPerUnit(float value) { CanvasCalls::set_referencePixelsPerUnit(this, value); }
    bool get_pixelPerfect() { return CanvasCalls::get_pixelPerfect(this); }
    int32_t get_renderOrder() { return CanvasCalls::get_renderOrder(this); }
    bool get_overrideSorting() { return CanvasCalls::get_overrideSorting(this); }
    void set_overrideSorting(bool value) { CanvasCalls::set_overrideSorting(this, value); }
    // Kept as a signed 16-bit value.
    int32_t get_sortingOrder() { return CanvasCalls::get_sortingOrder(this); }
    // The parameter is a full int32_t and nothing here narrows or checks it, so callers should
    // stay within -32768 to 32767, the range of the 16-bit value that is kept.
    void set_sortingOrder(int32_t value) { CanvasCalls::set_sortingOrder(this, value); }
    int32_t get_sortingLayerID() { return CanvasCalls::get_sortingLayerID(this); }
    void set_sortingLayerID(int32_t value) { CanvasCalls::set_sortingLayerID(this, value); }
    Canvas* get_rootCanvas() { return CanvasCalls::get_rootCanvas(this); }
    static Material* GetDefaultCanvasMaterial() { return CanvasCalls::GetDefaultCanvasMaterial(); }
    static Material* GetETC1SupportedCanvasMaterial() { return CanvasCalls::GetETC1SupportedCanvasMaterial(); }

    // ---- The will-render event ----
    // Static storage: seen by the collector.
    static inline WillRenderCanvases* willRenderCanvases;
    // A delegate of another type raises InvalidCastException.
    static void add_willRenderCanvases(WillRenderCanvases* handler);
    // Matching goes by target and method, so a newly made delegate for the same pair takes out the
    // one added earlier. A handler that is not removed stays reachable from the static field,
    // which keeps it and its target alive.
    static void remove_willRenderCanvases(WillRenderCanvases* handler);
    // Called by the engine by name once per frame; the listeners read at the start run.
    static void SendWillRenderCanvases();
    // Runs the listeners now (the batcher's own update does not run).
    static void ForceCanvasUpdate() { SendWillRenderCanvases(); }

    // A method added to this struct becomes visible to managed code only once it is also listed in
    // the body of Describe.
    static void Describe(ri2var::ClassBuilder<Canvas>& c);
};

// Asked by the UI's raycasting whether a hit at a screen point counts.
struct IRaycastLocationFilter : System::Object
{
    // Not a C++ virtual function: the body asks the runtime for the implementation. An
    // implementing type registers the interface in its Describe and supplies a method with this
    // name and these parameters.
    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera);
    static void Describe(ri2var::ClassBuilder<IRaycastLocationFilter>& c);
};

namespace CanvasGroupCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.CanvasGroup::get_alpha()", float(CanvasGroup*)> get_alpha;
inline constexpr InternalCall<"RovedEngine.CanvasGroup::set_alpha(System.Single)", void(CanvasGroup*, float)> set_alpha;
inline constexpr InternalCall<"RovedEngine.CanvasGroup::get_interactable()", bool(CanvasGroup*)> get_interactable;
inline constexpr InternalCall<"RovedEngine.CanvasGroup::set_interactable(System.Boolean)", void(CanvasGroup*, bool)>
    set_interactable;
inline constexpr InternalCall<"RovedEngine.CanvasGroup::get_blocksRaycasts()", bool(CanvasGroup*)> get_blocksRaycasts;
inline constexpr InternalCall<"RovedEngine.CanvasGroup::set_blocksRaycasts(System.Boolean)", void(CanvasGroup*, bool)>
    set_blocksRaycasts;
// Read-only on this side: there is a getter constant but no setter, so the flag can be queried
// through CanvasGroup and not changed.
inline constexpr InternalCall<"RovedEngine.CanvasGroup::get_ignoreParentGroups()", bool(CanvasGroup*)>
    get_ignoreParentGroups;
} // namespace CanvasGroupCalls

// In C++ this derives from Behaviour alone, and the filter interface is attached at registration.
// A CanvasGroup* therefore does not convert implicitly to IRaycastLocationFilter*; code that wants
// the group as a filter has to cast.
struct CanvasGroup : Behaviour
{
    void Ctor() { Behaviour::Ctor(); }

    float get_alpha() { return CanvasGroupCalls::get_alpha(this); }
    // The value goes on as given, with no clamping to 0 .. 1 here.
    void set_alpha(float value) { CanvasGroupCalls::set_alpha(this, value); }
    bool get_interactable() { return CanvasGroupCalls::get_interactable(this); }
    void set_interactable(bool value) { CanvasGroupCalls::set_interactable(this, value); }
    bool get_blocksRaycasts() { return CanvasGroupCalls::get_blocksRaycasts(this); }
    // Also decides the answer of IsRaycastLocationValid, which reads this setting back on each
    // call, so a change affects the next hit test.
    void set_blocksRaycasts(bool value) { CanvasGroupCalls::set_blocksRaycasts(this, value); }
    bool get_ignoreParentGroups() { return CanvasGroupCalls::get_ignoreParentGroups(this); }
    // The raycast filter: the group's blocksRaycasts, whatever the point and camera.
    bool IsRaycastLocationValid(Vector2, Camera*) { return get_blocksRaycasts(); }

    static void Describe(ri2var::ClassBuilder<CanvasGroup>& c);
};

namespace CanvasRendererCalls
{
using ri2var::InternalCall;
using System::Object;
// The INTERNAL_CALL_ signatures are written in static form: the renderer appears in the string as
// an explicit first parameter. The value that follows is passed by reference, shown as & in the
// string and as a pointer in the C++ type.
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::INTERNAL_CALL_SetColor(RovedEngine.CanvasRenderer,"
                              "RovedEngine.Color&)",
                              void(CanvasRenderer*, Color*)>
    INTERNAL_CALL_SetColor;
// Same shape as the setter, but here the Color pointer is the output.
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::INTERNAL_CALL_GetColor(RovedEngine.CanvasRenderer,"
                              "RovedEngine.Color&)",
                              void(CanvasRenderer*, Color*)>
    INTERNAL_CALL_GetColor;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping(RovedEngine.CanvasRenderer,"
                              "RovedEngine.Rect&)",
                              void(CanvasRenderer*, Rect*)>
    INTERNAL_CALL_EnableRectClipping;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::DisableRectClipping()", void(CanvasRenderer*)>
    DisableRectClipping;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)",
                              void(CanvasRenderer*, bool)>
    set_hasPopInstruction;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::get_materialCount()", int32_t(CanvasRenderer*)>
    get_materialCount;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::set_materialCount(System.Int32)",
                              void(CanvasRenderer*, int32_t)>
    set_materialCount;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::SetMaterial(RovedEngine.Material,System.Int32)",
                              void(CanvasRenderer*, Material*, int32_t)>
    SetMaterial;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::set_popMaterialCount(System.Int32)",
                              void(CanvasRenderer*, int32_t)>
    set_popMaterialCount;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::SetPopMaterial(RovedEngine.Material,System.Int32)",
                              void(CanvasRenderer*, Material*, int32_t)>
    SetPopMaterial;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::SetTexture(RovedEngine.Texture)",
                              void(CanvasRenderer*, Texture*)>
    SetTexture;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::SetAlphaTexture(RovedEngine.Texture)",
                              void(CanvasRenderer*, Texture*)>
    SetAlphaTexture;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::SetMesh(RovedEngine.Mesh)", void(CanvasRenderer*, Mesh*)>
    SetMesh;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::Clear()", void(CanvasRenderer*)> Clear;
// The order is vertices, positions, colours, uv0, uv1, normals, tangents. All seven have the same
// type, so the order is the only thing that tells them apart.
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,"
                              "System.Object,System.Object,System.Object,System.Object,System.Object)",
                              void(Object*, Object*, Object*, Object*, Object*, Object*, Object*)>
    SplitUIVertexStreamsInternal;
// Kept apart from the attribute split and given only the vertices and the index list, which lets
// SplitUIVertexStreamsNoIndices leave this step out.
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)",
                              void(Object*, Object*)>
    SplitIndiciesStreamsInternal;
// The split's order with the index list added as an eighth argument. With four positions P0 to P3
// and indices 0, 1, 2, 2, 3, 0, the vertex list receives six records, at P0, P1, P2, P2, P3, P0.
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,"
                              "System.Object,System.Object,System.Object,System.Object,System.Object,System.Object)",
                              void(Object*, Object*, Object*, Object*, Object*, Object*, Object*, Object*)>
    CreateUIVertexStreamInternal;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::get_cull()", bool(CanvasRenderer*)> get_cull;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::set_cull(System.Boolean)", void(CanvasRenderer*, bool)>
    set_cull;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::get_absoluteDepth()", int32_t(CanvasRenderer*)>
    get_absoluteDepth;
inline constexpr InternalCall<"RovedEngine.CanvasRenderer::get_hasMoved()", bool(CanvasRenderer*)> get_hasMoved;
} // namespace CanvasRendererCalls

// The instance methods set or read what one renderer draws with, while the vertex-stream functions
// are static and touch no renderer: they only convert between one list of whole vertices and one
// list per attribute.
struct CanvasRenderer : Component
{
    // Declared inside the class so that the parameter lists of the member definitions in
    // Canvas.cpp can use the short name too, as they are looked up in class scope.
    template <typename T> using List = System::Collections::Generic::List<T>;

    void Ctor() { Component::Ctor(); }

    // The address is that of the by-value parameter, so it is good only for the length of the
    // call.
    void SetColor(Color color) { CanvasRendererCalls::INTERNAL_CALL_SetColor(this, &color); }
    Color GetColor()
    {
        // Value-initialised so that the local is defined before the call writes the result through
        // the pointer.
        Color color{};
        CanvasRendererCalls::INTERNAL_CALL_GetColor(this, &color);
        return color;
    }
    // Undone by DisableRectClipping. Neither the rectangle nor the on/off state can be read back
    // through this struct, so a caller that needs them has to remember them.
    void EnableRectClipping(Rect rect) { CanvasRendererCalls::INTERNAL_CALL_EnableRectClipping(this, &rect); }
    void DisableRectClipping() { CanvasRendererCalls::DisableRectClipping(this); }
    void set_hasPopInstruction(bool value) { CanvasRendererCalls::set_hasPopInstruction(this, value); }
    int32_t get_materialCount() { return CanvasRendererCalls::get_materialCount(this); }
    void set_materialCount(int32_t value) { CanvasRendererCalls::set_materialCount(this, value); }
    // The index should name an existing slot, so set the material count first, as the texture
    // overload does. With a count of 2 the valid indices are 0 and 1.
    void SetMaterial(Material* material, int32_t index) { CanvasRendererCalls::SetMaterial(this, material, index); }
    // The graphics' form: at least one material slot, the material at 0, then the texture.
    void SetMaterial(Material* material, Texture* texture);
    void set_popMaterialCount(int32_t value) { CanvasRendererCalls::set_popMaterialCount(this, value); }
    // Pop materials have a count of their own, set by set_popMaterialCount and separate from the
    // ordinary material count. That count has no getter here, so the caller has to keep track of
    // which indices exist.
    void SetPopMaterial(Material* material, int32_t index)
    {
        CanvasRendererCalls::SetPopMaterial(this, material, index);
    }
    void SetTexture(Texture* texture) { CanvasRendererCalls::SetTexture(this, texture); }
    void SetAlphaTexture(Texture* texture) { CanvasRendererCalls::SetAlphaTexture(this, texture); }
    void SetMesh(Mesh* mesh) { CanvasRendererCalls::SetMesh(this, mesh); }
    void Clear() { CanvasRendererCalls::Clear(this); }
    bool get_cull() { return CanvasRendererCalls::get_cull(this); }
    void set_cull(bool value) { CanvasRendererCalls::set_cull(this, value); }
    // -1 while the element is not drawn.
    int32_t get_absoluteDepth() { return CanvasRendererCalls::get_absoluteDepth(this); }
    bool get_hasMoved() { return CanvasRendererCalls::get_hasMoved(this); }

    // ---- Vertex streams ----
    // Each attribute list gets exactly the vertices' values; the index list 0 .. n - 1.
    static void SplitUIVertexStreams(List<UIVertex>* vertices, List<Vector3>* positions, List<Color32>* colors,
                                     List<Vector2>* uv0, List<Vector2>* uv1, List<Vector3>* normals,
                                     List<Vector4>* tangents, List<int32_t>* indices);
    // For callers that already have indices or need none. A round trip does not restore shared
    // vertices: six records built from four positions split into six positions, and the full split
    // then numbers them 0 to 5.
    static void SplitUIVertexStreamsNoIndices(List<UIVertex>* vertices, List<Vector3>* positions,
                                              List<Color32>* colors, List<Vector2>* uv0, List<Vector2>* uv1,
                                              List<Vector3>* normals, List<Vector4>* tangents);
    // One vertex per index, assembled from the attribute lists at that index.
    static void CreateUIVertexStream(List<UIVertex>* vertices, List<Vector3>* positions, List<Color32>* colors,
                                     List<Vector2>* uv0, List<Vector2>* uv1, List<Vector3>* normals,
                                     List<Vector4>* tangents, List<int32_t>* indices);

    static void Describe(ri2var::ClassBuilder<CanvasRenderer>& c);
};
} // namespace RovedEngine
