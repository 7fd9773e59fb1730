// The internal calls of RovedEngine.Canvas, RovedEngine.CanvasGroup,
// RovedEngine.CanvasRenderer and RovedEngine.RectTransformUtility.

#include "Runtime/UI/UIBindings.h"

#include "Managed/Engine/Meshes/Mesh.h"
#include "Managed/Engine/Shaders/Material.h"
#include "Managed/Engine/Textures/Texture.h"
#include "Managed/Engine/UI/Canvas.h"
#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingLists.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransformUtility.h"

namespace UIBindings
{
using RovedEngine::UIVertex;
// The managed generic list seen from C++. The stream functions below read its _size and _items
// directly, so only the first _size elements count as content.
template <typename T> using List = System::Collections::Generic::List<T>;

// The receiver; NullReferenceException for a null or destroyed one.
template <typename T> T& Self(ScriptingObjectPtr self)
{
    // The cast is not checked, so T has to be the native class behind the managed type the call is
    // registered for. Callers use the reference without a test, because a missing object has
    // already raised.
    return *static_cast<T*>(ScriptingWrapperGetNativeSelf(self));
}

// An object argument; null for a null or destroyed one.
template <typename T> T* Argument(ScriptingObjectPtr wrapper)
{
    // The lookup goes by instance ID and not by a stored pointer, so a destroyed object comes back
    // as null. Nothing is raised here, which leaves the meaning of a null argument to the function
    // that receives it.
    return PPtr<T>::Dereference(ScriptingGetInstanceIDOrZero(wrapper));
}

ScriptingObjectPtr Wrap(Object* object)
{
    // Native null becomes managed null, so getters can hand over an optional object without a test
    // of their own.
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// ---- Canvas ----

int32_t Canvas_get_renderMode(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetRenderMode();
}
bool Canvas_get_isRootCanvas(ScriptingObjectPtr self)
{
    // Worked out from the missing parent on each call; the binding stores no flag of its own.
    return Self<UI::Canvas>(self).GetParentCanvas() == nullptr;
}
ScriptingObjectPtr Canvas_get_worldCamera(ScriptingObjectPtr self)
{
    // A canvas without a camera yields managed null and no exception.
    return Wrap(Self<UI::Canvas>(self).GetCamera());
}
float Canvas_get_scaleFactor(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetScaleFactor();
}
void Canvas_set_scaleFactor(ScriptingObjectPtr self, float value)
{
    Self<UI::Canvas>(self).SetScaleFactor(value);
}
float Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetReferencePixelsPerUnit();
}
void Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value)
{
    Self<UI::Canvas>(self).SetReferencePixelsPerUnit(value);
}
bool Canvas_get_pixelPerfect(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetPixelPerfect();
}
int32_t Canvas_get_renderOrder(ScriptingObjectPtr self)
{
    // The receiver is resolved before the manager is looked at, so a null or destroyed canvas
    // raises even when there is no manager.
    UI::Canvas& canvas = Self<UI::Canvas>(self);
    UI::CanvasManager* manager = UI::GetCanvasManagerPtr();
    // Without a manager the answer is 0, which a script cannot tell apart from a real order of 0.
    return manager != nullptr ? manager->GetRenderOrder(canvas) : 0;
}
bool Canvas_get_overrideSorting(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetOverrideSorting();
}
void Canvas_set_overrideSorting(ScriptingObjectPtr self, bool value)
{
    Self<UI::Canvas>(self).SetOverrideSorting(value);
}
int32_t Canvas_get_sortingOrder(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetSortingOrder();
}
// Only the low 16 bits are kept, as a signed value.
void Canvas_set_sortingOrder(ScriptingObjectPtr self, int32_t value)
{
    // 40000 is 0x9C40 and arrives as -25536, 65536 arrives as 0, and -1 stays -1. The step through
    // uint32_t makes the mask well defined for negative values.
    Self<UI::Canvas>(self).SetSortingOrder(int16_t(uint16_t(uint32_t(value) & 0xFFFFu)));
}
int32_t Canvas_get_sortingLayerID(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetSortingLayerID();
}
void Canvas_set_sortingLayerID(ScriptingObjectPtr self, int32_t value)
{
    // Unlike the sorting order, the layer ID is passed on with all its 32 bits.
    Self<UI::Canvas>(self).SetSortingLayerID(value);
}
ScriptingObjectPtr Canvas_get_rootCanvas(ScriptingObjectPtr self)
{
    // The root comes back as a reference, so its address is never null and the null branch of Wrap
    // is not taken.
    return Wrap(&Self<UI::Canvas>(self).GetRootCanvas());
}
ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial()
{
    // This call and the next belong to the class and not to one canvas: they take no receiver, so
    // no NullReferenceException for one can arise. A null material reaches the script as null.
    return Wrap(UI::GetDefaultCanvasMaterial());
}
ScriptingObjectPtr Canvas_GetETC1SupportedCanvasMaterial()
{
    return Wrap(UI::GetETC1SupportedCanvasMaterial());
}

// ---- CanvasGroup ----

float CanvasGroup_get_alpha(ScriptingObjectPtr self)
{
    return Self<UI::CanvasGroup>(self).GetAlpha();
}
void CanvasGroup_set_alpha(ScriptingObjectPtr self, float value)
{
    // The value is handed over as given; the binding does not clamp it to 0..1.
    Self<UI::CanvasGroup>(self).SetAlpha(value);
}
bool CanvasGroup_get_interactable(ScriptingObjectPtr self)
{
    return Self<UI::CanvasGroup>(self).GetInteractable();
}
void CanvasGroup_set_interactable(ScriptingObjectPtr self, bool value)
{
    Self<UI::CanvasGroup>(self).SetInteractable(value);
}
bool CanvasGroup_get_blocksRaycasts(ScriptingObjectPtr self)
{
    return Self<UI::CanvasGroup>(self).GetBlocksRaycasts();
}
void CanvasGroup_set_blocksRaycasts(ScriptingObjectPtr self, bool value)
{
    Self<UI::CanvasGroup>(self).SetBlocksRaycasts(value);
}
bool CanvasGroup_get_ignoreParentGroups(ScriptingObjectPtr self)
{
    // Scripts can only read this one: the registration below pairs the getter with no setter,
    // unlike the three other group properties.
    return Self<UI::CanvasGroup>(self).GetIgnoreParentGroups();
}

// ---- CanvasRenderer ----

void CanvasRenderer_SetColor(ScriptingObjectPtr self, RovedEngine::Color* color)
{
    // The colour arrives as a pointer to the caller's struct. It is copied field by field because
    // the managed and the native colour are separate types.
    Self<UI::CanvasRenderer>(self).SetColor(ColorRGBAf{color->r, color->g, color->b, color->a});
}
void CanvasRenderer_GetColor(ScriptingObjectPtr self, RovedEngine::Color* color)
{
    // The reference points to the renderer's colour, so its four values are copied into the
    // caller's struct before the call returns.
    const ColorRGBAf& value = Self<UI::CanvasRenderer>(self).GetColor();
    *color = RovedEngine::Color{value.r, value.g, value.b, value.a};
}
void CanvasRenderer_EnableRectClipping(ScriptingObjectPtr self, RovedEngine::Rect* rect)
{
    // The rectangle is passed as position and size, not as two corners: x = 10 with width = 30
    // spans 10 to 40.
    Self<UI::CanvasRenderer>(self).EnableRectClipping(Rectf{rect->x, rect->y, rect->width, rect->height});
}
void CanvasRenderer_DisableRectClipping(ScriptingObjectPtr self)
{
    Self<UI::CanvasRenderer>(self).DisableRectClipping();
}
void CanvasRenderer_set_hasPopInstruction(ScriptingObjectPtr self, bool value)
{
    Self<UI::CanvasRenderer>(self).SetHasPopInstruction(value);
}
int32_t CanvasRenderer_get_materialCount(ScriptingObjectPtr self)
{
    return Self<UI::CanvasRenderer>(self).GetMaterialCount();
}
void CanvasRenderer_set_materialCount(ScriptingObjectPtr self, int32_t count)
{
    // The count is not limited here. A count of 10 is passed on whole, although a render entry has
    // room for 8 materials and uses the smallest of submesh count, material count and 8.
    Self<UI::CanvasRenderer>(self).SetMaterialCount(count);
}
void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    // Resolving the receiver in its own statement fixes the order: a null renderer raises before
    // the material is looked up. The other setters that take an object do the same.
    UI::CanvasRenderer& renderer = Self<UI::CanvasRenderer>(self);
    // Neither the index nor a null material is checked here; both reach the renderer as they are.
    renderer.SetMaterial(Argument<Material>(material), index);
}
void CanvasRenderer_set_popMaterialCount(ScriptingObjectPtr self, int32_t count)
{
    Self<UI::CanvasRenderer>(self).SetPopMaterialCount(count);
}
void CanvasRenderer_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    UI::CanvasRenderer& renderer = Self<UI::CanvasRenderer>(self);
    // Takes the same path as SetMaterial but ends in the renderer's pop materials, which have
    // their own count call above.
    renderer.SetPopMaterial(Argument<Material>(material), index);
}
void CanvasRenderer_SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    UI::CanvasRenderer& renderer = Self<UI::CanvasRenderer>(self);
    // A null or destroyed texture arrives as null, so the call does not raise for it. The alpha
    // texture and the mesh below are treated the same way.
    renderer.SetTexture(Argument<Texture>(texture));
}
void CanvasRenderer_SetAlphaTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    UI::CanvasRenderer& renderer = Self<UI::CanvasRenderer>(self);
    renderer.SetAlphaTexture(Argument<Texture>(texture));
}
void CanvasRenderer_SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    UI::CanvasRenderer& renderer = Self<UI::CanvasRenderer>(self);
    renderer.SetMesh(Argument<Mesh>(mesh));
}
void CanvasRenderer_Clear(ScriptingObjectPtr self)
{
    Self<UI::CanvasRenderer>(self).Clear();
}
bool CanvasRenderer_get_cull(ScriptingObjectPtr self)
{
    return Self<UI::CanvasRenderer>(self).GetCull();
}
void CanvasRenderer_set_cull(ScriptingObjectPtr self, bool value)
{
    Self<UI::CanvasRenderer>(self).SetCull(value);
}
int32_t CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self)
{
    return Self<UI::CanvasRenderer>(self).GetAbsoluteDepth();
}
bool CanvasRenderer_get_hasMoved(ScriptingObjectPtr self)
{
    return Self<UI::CanvasRenderer>(self).GetHasMoved();
}

// ---- Vertex streams ----

// A list argument of exactly the expected element type.
template <typename T> List<T>& ListArgument(ScriptingObjectPtr object, const char* name)
{
    // Viewed as a plain managed object first, because its list type is not known until the
    // instance test has passed.
    auto* managed = reinterpret_cast<System::Object*>(object);
    // Null is tested on its own so that the script gets ArgumentNullException with the parameter's
    // name, and so that the type test has an object to look at.
    if (managed == nullptr)
        RaiseArgumentNullException(name);
    // A wrong element type would make the loops below step through the array with the wrong
    // element size: a list of Vector4 passed for normals has 16-byte elements where 12 are
    // expected.
    if (!ri2var::IsInstance<List<T>>(managed))
        RaiseArgumentException("%s is not a list of the expected element type.", name);
    return *reinterpret_cast<List<T>*>(managed);
}

// Splits one list of whole vertices into six parallel lists, one per attribute, so that element i
// of each output belongs to vertex i. CreateUIVertexStreamInternal is the way back.
void SplitUIVertexStreamsInternal(ScriptingObjectPtr vertexList, ScriptingObjectPtr positionList,
                                  ScriptingObjectPtr colorList, ScriptingObjectPtr uv0List, ScriptingObjectPtr uv1List,
                                  ScriptingObjectPtr normalList, ScriptingObjectPtr tangentList)
{
    // All seven lists are checked before the first one is resized, so a wrong argument raises
    // while every output still has its old content.
    List<UIVertex>& vertices = ListArgument<UIVertex>(vertexList, "verts");
    List<RovedEngine::Vector3>& positions = ListArgument<RovedEngine::Vector3>(positionList, "positions");
    List<RovedEngine::Color32>& colors = ListArgument<RovedEngine::Color32>(colorList, "colors");
    List<RovedEngine::Vector2>& uv0 = ListArgument<RovedEngine::Vector2>(uv0List, "uv0S");
    List<RovedEngine::Vector2>& uv1 = ListArgument<RovedEngine::Vector2>(uv1List, "uv1S");
    List<RovedEngine::Vector3>& normals = ListArgument<RovedEngine::Vector3>(normalList, "normals");
    List<RovedEngine::Vector4>& tangents = ListArgument<RovedEngine::Vector4>(tangentList, "tangents");
    const size_t count = size_t(vertices._size);
    // An empty list's array is not touched. The null pointer is harmless, because the loop below
    // then runs zero times.
    const UIVertex* source = count > 0 ? vertices._items->Data() : nullptr;
    // Each output gets exactly the vertex count, whatever it held before, so with 4 vertices all
    // six lists end with 4 elements. The vertex list itself is not resized, which keeps source on
    // the array being read.
    RovedEngine::Vector3* position = ResizeScriptingList(positions, count);
    RovedEngine::Color32* color = ResizeScriptingList(colors, count);
    RovedEngine::Vector2* first = ResizeScriptingList(uv0, count);
    RovedEngine::Vector2* second = ResizeScriptingList(uv1, count);
    RovedEngine::Vector3* normal = ResizeScriptingList(normals, count);
    RovedEngine::Vector4* tangent = ResizeScriptingList(tangents, count);
    for (size_t i = 0; i < count; ++i)
    {
        position[i] = source[i].position;
        color[i] = source[i].color;
        first[i] = source[i].texCoord0;
        second[i] = source[i].texCoord1;
        normal[i] = source[i].normal;
        tangent[i] = source[i].tangent;
    }
}

// Writes the plain sequence 0, 1, 2 and so on, one index per vertex. Equal vertices are not
// merged: 6 vertices give the indices 0 to 5, and feeding these with the split streams to
// CreateUIVertexStreamInternal restores the vertices in their order.
void SplitIndiciesStreamsInternal(ScriptingObjectPtr vertexList, ScriptingObjectPtr indexList)
{
    const List<UIVertex>& vertices = ListArgument<UIVertex>(vertexList, "verts");
    List<int32_t>& indices = ListArgument<int32_t>(indexList, "indices");
    const size_t count = size_t(vertices._size);
    // The old indices are replaced, not extended; an empty vertex list leaves an empty index list.
    int32_t* index = ResizeScriptingList(indices, count);
    for (size_t i = 0; i < count; ++i)
        index[i] = int32_t(i);
}

// Every index must lie below every stream's count; otherwise the vertex list stays
// as it was and ArgumentOutOfRangeException is raised.
void CreateUIVertexStreamInternal(ScriptingObjectPtr vertexList, ScriptingObjectPtr positionList,
                                  ScriptingObjectPtr colorList, ScriptingObjectPtr uv0List, ScriptingObjectPtr uv1List,
                                  ScriptingObjectPtr normalList, ScriptingObjectPtr tangentList,
                                  ScriptingObjectPtr indexList)
{
    // The vertex list is the output here and the other seven are inputs. All eight are checked
    // before anything is written.
    List<UIVertex>& vertices = ListArgument<UIVertex>(vertexList, "verts");
    const List<RovedEngine::Vector3>& positions = ListArgument<RovedEngine::Vector3>(positionList, "positions");
    const List<RovedEngine::Color32>& colors = ListArgument<RovedEngine::Color32>(colorList, "colors");
    const List<RovedEngine::Vector2>& uv0 = ListArgument<RovedEngine::Vector2>(uv0List, "uv0S");
    const List<RovedEngine::Vector2>& uv1 = ListArgument<RovedEngine::Vector2>(uv1List, "uv1S");
    const List<RovedEngine::Vector3>& normals = ListArgument<RovedEngine::Vector3>(normalList, "normals");
    const List<RovedEngine::Vector4>& tangents = ListArgument<RovedEngine::Vector4>(tangentList, "tangents");
    const List<int32_t>& indices = ListArgument<int32_t>(indexList, "indices");
    // The shortest stream sets the limit, since one index reads all six. With five streams of 4
    // and one of 3 the limit is 3, so index 3 is refused; one empty stream makes every index fail.
    const int32_t limit = std::min({positions._size, colors._size, uv0._size, uv1._size, normals._size, tangents._size});
    const int32_t* index = indices._size > 0 ? indices._items->Data() : nullptr;
    // The indices get a pass of their own ahead of the resize. Testing them inside the copy loop
    // would leave a half-written list when a late index fails.
    for (int32_t i = 0; i < indices._size; ++i)
        if (index[i] < 0 || index[i] >= limit)
            RaiseSystemException("System", "ArgumentOutOfRangeException",
                                 "Index %d (at %d) is not below the %d elements of every vertex stream.", index[i], i,
                                 limit);
    // The result has one vertex per index, not per stream element: the indices 0, 1, 2, 2, 3, 0
    // turn 4 stream elements into 6 vertices, with 0 and 2 copied twice. No indices give an empty
    // list.
    UIVertex* vertex = ResizeScriptingList(vertices, size_t(indices._size));
    for (int32_t i = 0; i < indices._size; ++i)
    {
        const int32_t k = index[i];
        // The values follow the member order of UIVertex, with the normal second. The parameters
        // have it after uv1, so the two orders must not be mixed up when either changes.
        vertex[i] = UIVertex{positions._items->Data()[k], normals._items->Data()[k], colors._items->Data()[k],
                             uv0._items->Data()[k],       uv1._items->Data()[k],     tangents._items->Data()[k]};
    }
}

// ---- RectTransformUtility ----

bool RectangleContainsScreenPoint(ScriptingObjectPtr rect, RovedEngine::Vector2* point, ScriptingObjectPtr camera)
{
    // The UI:: prefix is needed, as the plain name would find this binding itself. A null
    // rectangle answers false, and a null or destroyed camera selects the test without a camera.
    return UI::RectangleContainsScreenPoint(Vector2f{point->x, point->y}, Argument<UI::RectTransform>(rect),
                                            Argument<Camera>(camera));
}

void PixelAdjustPoint(RovedEngine::Vector2* point, ScriptingObjectPtr element, ScriptingObjectPtr canvas,
                      RovedEngine::Vector2* output)
{
    // With a null element or canvas the point comes back unchanged. The input is read in full
    // before output is written, so both pointers may name the same struct.
    const Vector2f adjusted =
        UI::PixelAdjustPoint(Vector2f{point->x, point->y}, Argument<Transform>(element), Argument<UI::Canvas>(canvas));
    *output = RovedEngine::Vector2{adjusted.x, adjusted.y};
}

void PixelAdjustRect(ScriptingObjectPtr rect, ScriptingObjectPtr canvas, RovedEngine::Rect* output)
{
    // A null rectangle gives a default Rectf, while a null canvas gives the element's own
    // rectangle without snapping.
    const Rectf adjusted = UI::PixelAdjustRect(Argument<UI::RectTransform>(rect), Argument<UI::Canvas>(canvas));
    *output = RovedEngine::Rect{adjusted.x, adjusted.y, adjusted.width, adjusted.height};
}
} // namespace UIBindings

// Pairs each managed call name with its function above, one table per managed class. A new binding
// can be called from scripts only once it has its line here, and its parameters have to match the
// managed declaration.
void RegisterUIInternalCalls()
{
    using namespace UIBindings;
    namespace C = RovedEngine::CanvasCalls;
    RegisterInternalCall(C::get_renderMode, &Canvas_get_renderMode);
    RegisterInternalCall(C::get_isRootCanvas, &Canvas_get_isRootCanvas);
    RegisterInternalCall(C::get_worldCamera, &Canvas_get_worldCamera);
    RegisterInternalCall(C::get_scaleFactor, &Canvas_get_scaleFactor);
    RegisterInternalCall(C::set_scaleFactor, &Canvas_set_scaleFactor);
    RegisterInternalCall(C::get_referencePixelsPerUnit, &Canvas_get_referencePixelsPerUnit);
    RegisterInternalCall(C::set_referencePixelsPerUnit, &Canvas_set_referencePixelsPerUnit);
    RegisterInternalCall(C::get_pixelPerfect, &Canvas_get_pixelPerfect);
    RegisterInternalCall(C::get_renderOrder, &Canvas_get_renderOrder);
    RegisterInternalCall(C::get_overrideSorting, &Canvas_get_overrideSorting);
    RegisterInternalCall(C::set_overrideSorting, &Canvas_set_overrideSorting);
    RegisterInternalCall(C::get_sortingOrder, &Canvas_get_sortingOrder);
    RegisterInternalCall(C::set_sortingOrder, &Canvas_set_sortingOrder);
    RegisterInternalCall(C::get_sortingLayerID, &Canvas_get_sortingLayerID);
    RegisterInternalCall(C::set_sortingLayerID, &Canvas_set_sortingLayerID);
    RegisterInternalCall(C::get_rootCanvas, &Canvas_get_rootCanvas);
    RegisterInternalCall(C::GetDefaultCanvasMaterial, &Canvas_GetDefaultCanvasMaterial);
    RegisterInternalCall(C::GetETC1SupportedCanvasMaterial, &Canvas_GetETC1SupportedCanvasMaterial);

    namespace G = RovedEngine::CanvasGroupCalls;
    RegisterInternalCall(G::get_alpha, &CanvasGroup_get_alpha);
    RegisterInternalCall(G::set_alpha, &CanvasGroup_set_alpha);
    RegisterInternalCall(G::get_interactable, &CanvasGroup_get_interactable);
    RegisterInternalCall(G::set_interactable, &CanvasGroup_set_interactable);
    RegisterInternalCall(G::get_blocksRaycasts, &CanvasGroup_get_blocksRaycasts);
    RegisterInternalCall(G::set_blocksRaycasts, &CanvasGroup_set_blocksRaycasts);
    RegisterInternalCall(G::get_ignoreParentGroups, &CanvasGroup_get_ignoreParentGroups);

    namespace R = RovedEngine::CanvasRendererCalls;
    // The INTERNAL_CALL_ entries are the ones whose functions take structs by pointer, here the
    // colour and the clip rectangle. The remaining entries of this table pass plain values and
    // object references.
    RegisterInternalCall(R::INTERNAL_CALL_SetColor, &CanvasRenderer_SetColor);
    RegisterInternalCall(R::INTERNAL_CALL_GetColor, &CanvasRenderer_GetColor);
    RegisterInternalCall(R::INTERNAL_CALL_EnableRectClipping, &CanvasRenderer_EnableRectClipping);
    RegisterInternalCall(R::DisableRectClipping, &CanvasRenderer_DisableRectClipping);
    RegisterInternalCall(R::set_hasPopInstruction, &CanvasRenderer_set_hasPopInstruction);
    RegisterInternalCall(R::get_materialCount, &CanvasRenderer_get_materialCount);
    RegisterInternalCall(R::set_materialCount, &CanvasRenderer_set_materialCount);
    RegisterInternalCall(R::SetMaterial, &CanvasRenderer_SetMaterial);
    RegisterInternalCall(R::set_popMaterialCount, &CanvasRenderer_set_popMaterialCount);
    RegisterInternalCall(R::SetPopMaterial, &CanvasRenderer_SetPopMaterial);
    RegisterInternalCall(R::SetTexture, &CanvasRenderer_SetTexture);
    RegisterInternalCall(R::SetAlphaTexture, &CanvasRenderer_SetAlphaTexture);
    RegisterInternalCall(R::SetMesh, &CanvasRenderer_SetMesh);
    RegisterInternalCall(R::Clear, &CanvasRenderer_Clear);
    // The three stream functions are registered with the renderer's calls although they take no
    // renderer, only lists.
    RegisterInternalCall(R::SplitUIVertexStreamsInternal, &SplitUIVertexStreamsInternal);
    RegisterInternalCall(R::SplitIndiciesStreamsInternal, &SplitIndiciesStreamsInternal);
    RegisterInternalCall(R::CreateUIVertexStreamInternal, &CreateUIVertexStreamInternal);
    RegisterInternalCall(R::get_cull, &CanvasRenderer_get_cull);
    RegisterInternalCall(R::set_cull, &CanvasRenderer_set_cull);
    RegisterInternalCall(R::get_absoluteDepth, &CanvasRenderer_get_absoluteDepth);
    RegisterInternalCall(R::get_hasMoved, &CanvasRenderer_get_hasMoved);

    namespace U = RovedEngine::RectTransformUtilityCalls;
    // All three calls carry a Vector2 or a Rect, so they follow the pointer form too, and the two
    // adjusting ones return their result through the last parameter.
    RegisterInternalCall(U::INTERNAL_CALL_RectangleContainsScreenPoint, &RectangleContainsScreenPoint);
    RegisterInternalCall(U::INTERNAL_CALL_PixelAdjustPoint, &PixelAdjustPoint);
    RegisterInternalCall(U::INTERNAL_CALL_PixelAdjustRect, &PixelAdjustRect);
}
