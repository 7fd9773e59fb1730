/*
 * Holds the out-of-line half of the canvas types: changing and raising the static will-render
 * event, the renderer functions that take more than a single forward, and the Describe functions
 * that register each type with the managed runtime. Handlers enter and leave the event through add
 * and remove, which replace the stored delegate, and SendWillRenderCanvases invokes the delegate
 * it finds when it starts. The vertex-stream functions do no conversion themselves; they hand
 * their lists on as plain objects to internal calls.
 */
#include "Managed/Engine/UI/Canvas.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Meshes/Mesh.h"
#include "Managed/Engine/Shaders/Material.h"
#include "Managed/Engine/Textures/Texture.h"

#include <algorithm>

using namespace ri2var;

namespace RovedEngine
{
// ---- Canvas ----

void WillRenderCanvases::Describe(ClassBuilder<WillRenderCanvases>& c)
{
    c.Name("", "WillRenderCanvases").Parent<System::MulticastDelegate>().Sealed().Method<&WillRenderCanvases::Invoke>("Invoke");
}

void Canvas::add_willRenderCanvases(WillRenderCanvases* handler)
{
    // Combine returns a new delegate and leaves the old one untouched, so the result has to be
    // stored back. With nothing stored the result is the handler itself, and a null handler
    // changes nothing. Duplicates are kept: A, B plus A gives A, B, A, and A then runs twice per
    // event.
    willRenderCanvases = Cast<WillRenderCanvases>(System::Delegate::Combine(willRenderCanvases, handler));
}

void Canvas::remove_willRenderCanvases(WillRenderCanvases* handler)
{
    // Remove takes out the last match only, so A, B, A less A leaves A, B. An unknown handler
    // changes nothing, and removing the sole handler yields null, which SendWillRenderCanvases
    // allows for.
    willRenderCanvases = Cast<WillRenderCanvases>(System::Delegate::Remove(willRenderCanvases, handler));
}

void Canvas::SendWillRenderCanvases()
{
    // The field is read once into a local. Delegates are immutable, so a listener that adds or
    // removes handlers while it runs changes the field but not the list being run, and its change
    // counts from the next call.
    if (WillRenderCanvases* listeners = willRenderCanvases)
        listeners->Invoke();
}

void Canvas::Describe(ClassBuilder<Canvas>& c)
{
    using Self = Canvas;
    // SendWillRenderCanvases has to stay in this list under this name, because the engine finds it
    // by name. The event field is registered private, so managed code subscribes through the add
    // and remove entries.
    c.Name("RovedEngine", "Canvas")
        .Parent<Behaviour>()
        .Sealed()
        .Nested<WillRenderCanvases>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_STATIC_FIELD(willRenderCanvases, kFieldPrivate)
        .RI2VAR_METHOD(get_renderMode)
        .RI2VAR_METHOD(get_isRootCanvas)
        .RI2VAR_METHOD(get_worldCamera)
        .RI2VAR_METHOD(get_scaleFactor)
        .RI2VAR_METHOD(set_scaleFactor)
        .RI2VAR_METHOD(get_referencePixelsPerUnit)
        .RI2VAR_METHOD(set_referencePixelsPerUnit)
        .RI2VAR_METHOD(get_pixelPerfect)
        .RI2VAR_METHOD(get_renderOrder)
        .RI2VAR_METHOD(get_overrideSorting)
        .RI2VAR_METHOD(set_overrideSorting)
        .RI2VAR_METHOD(get_sortingOrder)
        .RI2VAR_METHOD(set_sortingOrder)
        .RI2VAR_METHOD(get_sortingLayerID)
        .RI2VAR_METHOD(set_sortingLayerID)
        .RI2VAR_METHOD(get_rootCanvas)
        .RI2VAR_METHOD(GetDefaultCanvasMaterial)
        .RI2VAR_METHOD(GetETC1SupportedCanvasMaterial)
        .RI2VAR_METHOD(add_willRenderCanvases)
        .RI2VAR_METHOD(remove_willRenderCanvases)
        .RI2VAR_METHOD(SendWillRenderCanvases)
        .RI2VAR_METHOD(ForceCanvasUpdate);
}

// ---- Raycast filter ----

bool IRaycastLocationFilter::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    // Dispatches through the runtime to the implementation of the object's own type; for a
    // CanvasGroup that is CanvasGroup::IsRaycastLocationValid.
    return CallVirtual<&IRaycastLocationFilter::IsRaycastLocationValid>(this, screenPoint, eventCamera);
}

void IRaycastLocationFilter::Describe(ClassBuilder<IRaycastLocationFilter>& c)
{
    using Self = IRaycastLocationFilter;
    c.Name("RovedEngine", "IRaycastLocationFilter").Interface().RI2VAR_METHOD(IsRaycastLocationValid);
}

// ---- CanvasGroup ----

void CanvasGroup::Describe(ClassBuilder<CanvasGroup>& c)
{
    using Self = CanvasGroup;
    // Implements names the interface and the IsRaycastLocationValid entry supplies its method, so
    // the two belong together when this list is edited.
    c.Name("RovedEngine", "CanvasGroup")
        .Parent<Behaviour>()
        .Sealed()
        .Implements<IRaycastLocationFilter>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_alpha)
        .RI2VAR_METHOD(set_alpha)
        .RI2VAR_METHOD(get_interactable)
        .RI2VAR_METHOD(set_interactable)
        .RI2VAR_METHOD(get_blocksRaycasts)
        .RI2VAR_METHOD(set_blocksRaycasts)
        .RI2VAR_METHOD(get_ignoreParentGroups)
        .RI2VAR_METHOD(IsRaycastLocationValid);
}

// ---- CanvasRenderer ----

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    // Raises an empty count to 1 but never lowers a larger one: 0 becomes 1, while 3 stays 3. It
    // comes first so that slot 0 exists when the material is put there.
    set_materialCount(std::max(1, get_materialCount()));
    // The literal 0 is an int, so overload resolution picks the index form. A nullptr here would
    // pick the texture form, which is this very function, and recurse without end.
    SetMaterial(material, 0);
    SetTexture(texture);
}

void CanvasRenderer::SplitUIVertexStreams(List<UIVertex>* vertices, List<Vector3>* positions, List<Color32>* colors,
                                          List<Vector2>* uv0, List<Vector2>* uv1, List<Vector3>* normals,
                                          List<Vector4>* tangents, List<int32_t>* indices)
{
    SplitUIVertexStreamsNoIndices(vertices, positions, colors, uv0, uv1, normals, tangents);
    CanvasRendererCalls::SplitIndiciesStreamsInternal(reinterpret_cast<System::Object*>(vertices),
                                                      reinterpret_cast<System::Object*>(indices));
}

void CanvasRenderer::SplitUIVertexStreamsNoIndices(List<UIVertex>* vertices, List<Vector3>* positions,
                                                   List<Color32>* colors, List<Vector2>* uv0, List<Vector2>* uv1,
                                                   List<Vector3>* normals, List<Vector4>* tangents)
{
    // The cast erases the list types, so from here on only the position tells the arguments apart.
    // Two lists passed in the wrong order would still compile.
    auto object = [](auto* list) { return reinterpret_cast<System::Object*>(list); };
    CanvasRendererCalls::SplitUIVertexStreamsInternal(object(vertices), object(positions), object(colors),
                                                      object(uv0), object(uv1), object(normals), object(tangents));
}

void CanvasRenderer::CreateUIVertexStream(List<UIVertex>* vertices, List<Vector3>* positions, List<Color32>* colors,
                                          List<Vector2>* uv0, List<Vector2>* uv1, List<Vector3>* normals,
                                          List<Vector4>* tangents, List<int32_t>* indices)
{
    auto object = [](auto* list) { return reinterpret_cast<System::Object*>(list); };
    // Same argument order as the split, but the data flows the other way: vertices is filled, and
    // the attribute and index lists are read.
    CanvasRendererCalls::CreateUIVertexStreamInternal(object(vertices), object(positions), object(colors),
                                                      object(uv0), object(uv1), object(normals), object(tangents),
                                                      object(indices));
}

void CanvasRenderer::Describe(ClassBuilder<CanvasRenderer>& c)
{
    using Self = CanvasRenderer;
    // SetMaterial is registered once per overload with its signature spelled out, since the name
    // alone does not say which function is meant.
    c.Name("RovedEngine", "CanvasRenderer")
        .Parent<Component>()
        .Sealed()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(SetColor)
        .RI2VAR_METHOD(GetColor)
        .RI2VAR_METHOD(EnableRectClipping)
        .RI2VAR_METHOD(DisableRectClipping)
        .RI2VAR_METHOD(set_hasPopInstruction)
        .RI2VAR_METHOD(get_materialCount)
        .RI2VAR_METHOD(set_materialCount)
        .RI2VAR_OVERLOAD(SetMaterial, void(Material*, int32_t))
        .RI2VAR_OVERLOAD(SetMaterial, void(Material*, Texture*))
        .RI2VAR_METHOD(set_popMaterialCount)
        .RI2VAR_METHOD(SetPopMaterial)
        .RI2VAR_METHOD(SetTexture)
        .RI2VAR_METHOD(SetAlphaTexture)
        .RI2VAR_METHOD(SetMesh)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(get_cull)
        .RI2VAR_METHOD(set_cull)
        .RI2VAR_METHOD(get_absoluteDepth)
        .RI2VAR_METHOD(get_hasMoved)
        .RI2VAR_METHOD(SplitUIVertexStreams)
        .RI2VAR_METHOD(SplitUIVertexStreamsNoIndices)
        .RI2VAR_METHOD(CreateUIVertexStream);
}
} // namespace RovedEngine
