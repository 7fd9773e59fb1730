/*
 * Turns a pointer position into a list of hit results, for canvas graphics as well as 3D and 2D
 * colliders. Enabling a raycaster enters it in one static list and disabling takes it out, so the
 * code that walks the list meets just the enabled ones. The Raycast overrides here append to the
 * caller's list and never clear it, which lets several raycasters fill the same list one after
 * another. They first ask for the event camera through a virtual call, then build a ray or
 * viewport point from it, filter the hits and store one result per remaining hit.
 */
#include "Managed/UI/EventSystems/Raycasters.h"

#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/Engine/Physics2D/Physics2D.h"
#include "Managed/Engine/Camera/Renderer.h"
#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/UI/Core/UIText.h"

#include <algorithm>
#include <cfloat>

namespace RovedEngine::UI
{
using namespace ri2var;

// ---- BaseRaycaster ----

void BaseRaycaster::Raycast(PointerEventData*, List<RaycastResult>*)
{
    // The class is declared abstract, and a call that reaches this body found no override in the
    // object's class.
    RaiseMissingImplementation(this, MethodOf<&BaseRaycaster::Raycast>());
}

Camera* BaseRaycaster::get_eventCamera()
{
    RaiseMissingImplementation(this, MethodOf<&BaseRaycaster::get_eventCamera>());
}

void BaseRaycaster::OnEnable()
{
    UIBehaviour::OnEnable();
    // Registration follows the base class's own enabling. An override of OnEnable must still call
    // this one, or the raycaster never enters the list.
    RaycasterManager::AddRaycaster(this);
}

void BaseRaycaster::OnDisable()
{
    // Mirrors OnEnable in reverse order: the raycaster leaves the list before the base class is
    // disabled.
    RaycasterManager::RemoveRaycaster(this);
    UIBehaviour::OnDisable();
}

System::String* BaseRaycaster::ToString()
{
    // The camera and both priorities are fetched by virtual call, so the text shows a subclass's
    // values and not the defaults of this class.
    return Str("Name: " + DescribeObject(get_gameObject()) + "\neventCamera: " + DescribeObject(CallEventCamera()) +
               "\nsortOrderPriority: " + std::to_string(CallSortOrderPriority()) +
               "\nrenderOrderPriority: " + std::to_string(CallRenderOrderPriority()));
}

void BaseRaycaster::CallRaycast(PointerEventData* eventData, List<RaycastResult>* results)
{
    // Raycast is not a C++ virtual method, so a plain call through a BaseRaycaster pointer would
    // run the base body. CallVirtual picks the override by the object's class; the three wrappers
    // below exist for the same reason.
    CallVirtual<&BaseRaycaster::Raycast>(this, eventData, results);
}
Camera* BaseRaycaster::CallEventCamera()
{
    return CallVirtual<&BaseRaycaster::get_eventCamera>(this);
}
int32_t BaseRaycaster::CallSortOrderPriority()
{
    return CallVirtual<&BaseRaycaster::get_sortOrderPriority>(this);
}
int32_t BaseRaycaster::CallRenderOrderPriority()
{
    return CallVirtual<&BaseRaycaster::get_renderOrderPriority>(this);
}

void BaseRaycaster::Describe(ClassBuilder<BaseRaycaster>& c)
{
    using Self = BaseRaycaster;
    // An Attribute call applies to the member declared just before it, so the obsolete mark
    // belongs to get_priority. Inserting a member between the two would move the mark.
    c.Name("RovedEngine.UI", "BaseRaycaster")
        .Parent<UIBehaviour>()
        .Abstract()
        .RI2VAR_VIRTUAL(Raycast)
        .RI2VAR_VIRTUAL(get_eventCamera)
        .RI2VAR_VIRTUAL(get_priority)
        .Attribute<System::ObsoleteAttribute>("Please use sortOrderPriority and renderOrderPriority")
        .RI2VAR_VIRTUAL(get_sortOrderPriority)
        .RI2VAR_VIRTUAL(get_renderOrderPriority)
        .RI2VAR_OVERRIDE(OnEnable, kMethodFamily)
        .RI2VAR_OVERRIDE(OnDisable, kMethodFamily)
        .RI2VAR_OVERRIDE(ToString);
}

// ---- RaycasterManager ----

List<BaseRaycaster*>* RaycasterManager::GetRaycasters()
{
    if (s_Raycasters == nullptr)
        s_Raycasters = New<List<BaseRaycaster*>>();
    // Hands out the list itself, not a copy, so later changes show through the returned pointer.
    return s_Raycasters;
}

void RaycasterManager::AddRaycaster(BaseRaycaster* raycaster)
{
    // GetRaycasters has to come first, since it creates the list that the next statement uses
    // directly. The Contains test keeps a raycaster from being listed twice.
    if (!GetRaycasters()->Contains(raycaster))
        s_Raycasters->Add(raycaster);
}

void RaycasterManager::RemoveRaycaster(BaseRaycaster* raycaster)
{
    // Removing a raycaster that is not in the list leaves the list as it is.
    GetRaycasters()->Remove(raycaster);
}

void RaycasterManager::Describe(ClassBuilder<RaycasterManager>& c)
{
    using Self = RaycasterManager;
    c.Name("RovedEngine.UI", "RaycasterManager")
        .Sealed()
        .RI2VAR_STATIC_FIELD(s_Raycasters, kFieldPrivate)
        .RI2VAR_METHOD(AddRaycaster)
        .RI2VAR_METHOD(RemoveRaycaster)
        .RI2VAR_METHOD(GetRaycasters);
}

// ---- GraphicRaycaster ----

namespace
{
constexpr int32_t kOverlay = 0;
constexpr int32_t kCameraSpace = 1;
const Vector3 kForward{0, 0, 1};

float Dot(Vector3 a, Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector3 Minus(Vector3 a, Vector3 b)
{
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}
} // namespace

void Describe(ClassBuilder<GraphicRaycaster::BlockingObjects>& c)
{
    c.Name("RovedEngine.UI", "GraphicRaycaster/BlockingObjects");
}

void GraphicRaycaster::Ctor()
{
    // Graphics turned away from the viewer are skipped by default, and the mask of -1 has every
    // bit set, so no layer is excluded from blocking.
    m_IgnoreReversedGraphics = true;
    m_BlockingMask = -1;
    m_RaycastResults = New<List<Graphic*>>();
    BaseRaycaster::Ctor();
}

int32_t GraphicRaycaster::get_sortOrderPriority()
{
    Canvas* canvas = get_canvas();
    // Outside overlay mode the result equals the base class's default, the lowest possible value,
    // so the canvas's sorting order counts here for overlay canvases alone.
    return canvas->get_renderMode() == kOverlay ? canvas->get_sortingOrder() : INT32_MIN;
}

int32_t GraphicRaycaster::get_renderOrderPriority()
{
    Canvas* canvas = get_canvas();
    return canvas->get_renderMode() == kOverlay ? canvas->get_renderOrder() : INT32_MIN;
}

Canvas* GraphicRaycaster::get_canvas()
{
    // The lookup runs again once the cached canvas is no longer alive, so a replaced Canvas
    // component is picked up on the next call.
    if (!Alive(m_Canvas))
        m_Canvas = GetComponent<Canvas>();
    return m_Canvas;
}

Camera* GraphicRaycaster::get_eventCamera()
{
    Canvas* canvas = get_canvas();
    const int32_t mode = canvas->get_renderMode();
    if (mode == kOverlay)
        return nullptr;
    Camera* camera = canvas->get_worldCamera();
    // A camera-space canvas without a camera of its own gets none here, as an overlay canvas does,
    // and Raycast then measures the pointer against the screen size.
    if (mode == kCameraSpace && camera == nullptr)
        return nullptr;
    // In the remaining modes a canvas with no camera assigned falls back to the main camera.
    return camera != nullptr ? camera : Camera::get_main();
}

// Collects hits in a shared static list, sorts them there and appends them to results, which it
// does not clear. The static list must be empty between calls.
void GraphicRaycaster::RaycastGraphics(Canvas* canvas, Camera* eventCamera, Vector2 pointerPosition,
                                       List<Graphic*>* results)
{
    if (s_SortedGraphics == nullptr)
        s_SortedGraphics = New<List<Graphic*>>();
    IndexedSet<Graphic*>* graphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
    for (int32_t i = 0; i < graphics->get_Count(); ++i)
    {
        Graphic* graphic = graphics->get_Item(i);
        // A depth of -1 marks a graphic that is not drawn. Graphics that opt out as raycast
        // targets are skipped too.
        if (graphic->get_depth() == -1 || !CallVirtual<&Graphic::get_raycastTarget>(graphic))
            continue;
        if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), pointerPosition,
                                                                eventCamera))
            continue;
        // The graphic's own test runs just for points inside its rectangle, so an override can
        // narrow the hit area but not widen it.
        if (CallVirtual<&Graphic::Raycast>(graphic, pointerPosition, eventCamera))
            s_SortedGraphics->Add(graphic);
    }
    if (s_CompareDepthDescending == nullptr)
    {
        ClassOf<GraphicRaycaster>();
        s_CompareDepthDescending =
            MakeDelegate<System::Comparison<Graphic*>, &GraphicRaycaster::CompareDepthDescending>();
    }
    // The comparison yields b's depth minus a's, and a negative value puts a first. For depths 7
    // and 3 it gives 3 - 7 = -4, so 7 comes first. Graphics of equal depth get no guaranteed
    // order, because std::sort is not stable.
    std::sort(s_SortedGraphics->begin(), s_SortedGraphics->end(),
              [](Graphic* a, Graphic* b) { return s_CompareDepthDescending->Invoke(a, b) < 0; });
    for (Graphic* graphic : *s_SortedGraphics)
        results->Add(graphic);
    // Keeps the allocated list for the next call while dropping its entries; without this, old
    // hits would appear in the next result.
    s_SortedGraphics->Clear();
}

void GraphicRaycaster::Raycast(PointerEventData* eventData, List<RaycastResult>* resultAppendList)
{
    Canvas* canvas = get_canvas();
    if (!Alive(canvas))
        return;
    Camera* camera = CallEventCamera();
    const Vector2 position = eventData->position;
    Vector2 viewport;
    // Without a camera the pixel position is divided by the screen size: (960, 540) on a 1920 by
    // 1080 screen becomes (0.5, 0.5).
    if (camera == nullptr)
        viewport = Vector2{position.x / float(Screen::get_width()), position.y / float(Screen::get_height())};
    else
    {
        const Vector3 point = camera->ScreenToViewportPoint(Vector3{position.x, position.y, 0});
        viewport = Vector2{point.x, point.y};
    }
    // The edges 0 and 1 still count as inside. A pointer beyond them ends the call before any
    // physics query or graphic test.
    if (viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1)
        return;

    // A 3D collider in front of the canvas hides what lies behind it.
    float blocking = FLT_MAX;
    const Ray ray = camera != nullptr ? camera->ScreenPointToRay(Vector3{position.x, position.y, 0}) : Ray{};
    // An overlay canvas skips both collider tests, so blocking stays at FLT_MAX and no collider
    // can hide its graphics.
    const bool overlay = canvas->get_renderMode() == kOverlay;
    if (!overlay && (m_BlockingObjects == BlockingObjects::Objects3D || m_BlockingObjects == BlockingObjects::All))
    {
        // The cast covers the depth between the clip planes: near 0.3 and far 1000 give 999.7.
        const float limit = camera != nullptr ? camera->get_farClipPlane() - camera->get_nearClipPlane() : 100.0f;
        RaycastHit hit{};
        if (Physics::Raycast(ray, hit, limit, m_BlockingMask))
            blocking = hit.distance;
    }
    // A 2D collider along the ray's x and y hides what lies behind it (over a 3D one).
    if (!overlay && (m_BlockingObjects == BlockingObjects::Objects2D || m_BlockingObjects == BlockingObjects::All))
    {
        const float limit = camera != nullptr ? camera->get_farClipPlane() - camera->get_nearClipPlane() : 100.0f;
        const RaycastHit2D hit = Physics2D::Raycast(Vector2{ray.origin.x, ray.origin.y},
                                                    Vector2{ray.direction.x, ray.direction.y}, limit, m_BlockingMask);
        // The hit reports a fraction of the cast length, so it is scaled back to a distance: 0.25
        // of a limit of 1000 gives 250.
        if (hit.m_Collider != nullptr)
            blocking = hit.fraction * limit;
    }

    // RaycastGraphics appends, so hits of the previous call have to go first.
    m_RaycastResults->Clear();
    RaycastGraphics(canvas, camera, position, m_RaycastResults);
    for (Graphic* graphic : *m_RaycastResults)
    {
        Transform* transform = graphic->get_transform();
        // Rotating the forward axis gives the direction the graphic faces in world space. It
        // serves both the reversal test and the plane distance below.
        const Vector3 facing = Quaternion::op_Multiply(transform->get_rotation(), kForward);
        if (m_IgnoreReversedGraphics)
        {
            const Vector3 viewing =
                camera == nullptr ? kForward
                                  : Quaternion::op_Multiply(camera->get_transform()->get_rotation(), kForward);
            // Drops graphics seen from behind or exactly edge-on. A graphic turned by 60 degrees
            // from the view direction gives 0.5 and stays; one turned by 180 gives -1 and goes.
            if (Dot(viewing, facing) <= 0)
                continue;
        }
        float distance = 0;
        if (camera != nullptr && !overlay)
        {
            // Distance along the ray to the graphic's plane. With the ray starting at z 0 along
            // (0, 0, 1) and the graphic at z 10, it is 10 / 1 = 10. A reversed facing flips the
            // sign of both products, so the quotient stays the same. A negative value means the
            // plane lies behind the ray's origin.
            distance = Dot(facing, Minus(transform->get_position(), ray.origin)) / Dot(facing, ray.direction);
            if (distance < 0)
                continue;
        }
        // A graphic at exactly the collider's distance counts as hidden. Where no distance was
        // computed it is 0.
        if (distance >= blocking)
            continue;
        RaycastResult result{};
        result.m_GameObject = graphic->get_gameObject();
        result.module = this;
        result.distance = distance;
        // Taken before the Add, so it equals the result's position in the shared list. If another
        // raycaster already added three results, this one's first index is 3.
        result.index = float(resultAppendList->get_Count());
        result.depth = graphic->get_depth();
        result.sortingLayer = canvas->get_sortingLayerID();
        result.sortingOrder = canvas->get_sortingOrder();
        result.screenPosition = position;
        resultAppendList->Add(result);
    }
}

// ---- PhysicsRaycaster ----

void PhysicsRaycaster::Ctor()
{
    // All bits set, so by default the camera's culling mask alone decides which layers can be hit.
    m_EventMask = -1;
    BaseRaycaster::Ctor();
}

Camera* PhysicsRaycaster::get_eventCamera()
{
    if (!Alive(m_EventCamera))
        m_EventCamera = GetComponent<Camera>();
    // The main camera is returned but not cached, so a later change of main camera, or a Camera
    // added to this object, takes effect on the next call.
    return Alive(m_EventCamera) ? m_EventCamera : Camera::get_main();
}

int32_t PhysicsRaycaster::get_depth()
{
    Camera* camera = CallEventCamera();
    // The cast drops the fraction: a camera depth of 1.5 is reported as 1.
    return camera != nullptr ? int32_t(camera->get_depth()) : kNoEventCameraDepth;
}

int32_t PhysicsRaycaster::get_finalEventMask()
{
    Camera* camera = CallEventCamera();
    // A layer must be in both masks: 0x5 and 0x6 leave 0x4. Layers the camera does not render
    // therefore receive no events, whatever the event mask says.
    return camera != nullptr ? camera->get_cullingMask() & m_EventMask : -1;
}

void PhysicsRaycaster::Raycast(PointerEventData* eventData, List<RaycastResult>* resultAppendList)
{
    Camera* camera = CallEventCamera();
    // With neither a camera on the object nor a main camera there is no ray to cast, and the list
    // stays untouched.
    if (camera == nullptr)
        return;
    const Ray ray = camera->ScreenPointToRay(Vector3{eventData->position.x, eventData->position.y, 0});
    const float distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
    Array<RaycastHit>* hits = Physics::RaycastAll(ray, distance, get_finalEventMask());
    if (hits == nullptr)
        return;
    RaycastHit* begin = hits->Data();
    RaycastHit* end = begin + hits->get_Length();
    // RaycastAll promises no order. Sorting has to precede the loop, because index is taken from
    // the list's count and should rise with distance.
    std::sort(begin, end, [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    for (RaycastHit* hit = begin; hit != end; ++hit)
    {
        RaycastResult result{};
        result.m_GameObject = hit->m_Collider->get_gameObject();
        result.module = this;
        result.distance = hit->distance;
        result.worldPosition = hit->point;
        result.worldNormal = hit->normal;
        result.screenPosition = eventData->position;
        result.index = float(resultAppendList->get_Count());
        resultAppendList->Add(result);
    }
}

// ---- Physics2DRaycaster ----

void Physics2DRaycaster::Raycast(PointerEventData* eventData, List<RaycastResult>* resultAppendList)
{
    Camera* camera = CallEventCamera();
    if (camera == nullptr)
        return;
    const Ray ray = camera->ScreenPointToRay(Vector3{eventData->position.x, eventData->position.y, 0});
    const float distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
    Array<RaycastHit2D>* hits = Physics2D::GetRayIntersectionAll(ray, distance, get_finalEventMask());
    if (hits == nullptr)
        return;
    // Read once before the loop, since every hit's distance is measured from this same point.
    const Vector3 cameraPosition = camera->get_transform()->get_position();
    for (RaycastHit2D& hit : *hits)
    {
        // The collider's object may have no renderer; its result then gets 0 for both the sorting
        // layer and the sorting order.
        Ref<Renderer> renderer = hit.m_Collider->GetComponent<Renderer>();
        const bool hasRenderer = Alive(renderer.Get());
        RaycastResult result{};
        result.m_GameObject = hit.m_Collider->get_gameObject();
        result.module = this;
        // Measured to the hit transform's position, not to the point that was hit. With the camera
        // at (0, 0, -10) and the transform at the origin it is 10, wherever on the collider the
        // pointer lands. The 3D raycaster stores the distance along the ray instead.
        result.distance = Vector3::Distance(cameraPosition, hit.get_transform()->get_position());
        // 2D hits carry just x and y, so z is filled with 0 here and in the normal.
        result.worldPosition = Vector3{hit.point.x, hit.point.y, 0};
        result.worldNormal = Vector3{hit.normal.x, hit.normal.y, 0};
        result.screenPosition = eventData->position;
        result.index = float(resultAppendList->get_Count());
        result.sortingLayer = hasRenderer ? renderer->get_sortingLayerID() : 0;
        result.sortingOrder = hasRenderer ? renderer->get_sortingOrder() : 0;
        resultAppendList->Add(result);
    }
}

void Physics2DRaycaster::Describe(ClassBuilder<Physics2DRaycaster>& c)
{
    using Self = Physics2DRaycaster;
    // Overrides Raycast alone; the event camera, the depth and the combined mask come from
    // PhysicsRaycaster.
    c.Name("RovedEngine.UI", "Physics2DRaycaster")
        .Parent<PhysicsRaycaster>()
        .ClassAttribute<ComponentMenuAttribute>("Event/Physics 2D Raycaster")
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(Raycast);
}

void PhysicsRaycaster::Describe(ClassBuilder<PhysicsRaycaster>& c)
{
    using Self = PhysicsRaycaster;
    // The mask is saved with the component, while the camera is a runtime cache and is looked up
    // again after loading.
    c.Name("RovedEngine.UI", "PhysicsRaycaster")
        .ClassAttribute<ComponentMenuAttribute>("Event/Physics Raycaster")
        .Parent<BaseRaycaster>()
        .RI2VAR_FIELD(m_EventCamera, kFieldFamily | kFieldNotSerialized)
        .RI2VAR_FIELD(m_EventMask, kFieldFamily)
        .Attribute<SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(get_eventCamera)
        .RI2VAR_VIRTUAL(get_depth)
        .RI2VAR_VIRTUAL(get_finalEventMask)
        .RI2VAR_METHOD(get_eventMask)
        .RI2VAR_METHOD(set_eventMask)
        .RI2VAR_OVERRIDE(Raycast);
}

void GraphicRaycaster::Describe(ClassBuilder<GraphicRaycaster>& c)
{
    using Self = GraphicRaycaster;
    // The required Canvas is what get_canvas looks for on the same object. The former names let
    // data saved under them still load into the renamed fields, so removing them would lose those
    // settings. The canvas and the result list are runtime state and are not saved.
    c.Name("RovedEngine.UI", "GraphicRaycaster")
        .ClassAttribute<ComponentMenuAttribute>("Event/Graphic Raycaster")
        .ClassAttribute<RequiresComponentsAttribute>(TypeArgument<Canvas>(), nullptr, nullptr)
        .Parent<BaseRaycaster>()
        .RI2VAR_FIELD(m_IgnoreReversedGraphics, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("ignoreReversedGraphics")
        .RI2VAR_FIELD(m_BlockingObjects, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("blockingObjects")
        .RI2VAR_FIELD(m_BlockingMask, kFieldFamily)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_Canvas, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_RaycastResults, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(s_SortedGraphics, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_CompareDepthDescending, kFieldPrivate)
        .RI2VAR_METHOD(CompareDepthDescending, kMethodPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(get_sortOrderPriority)
        .RI2VAR_OVERRIDE(get_renderOrderPriority)
        .RI2VAR_METHOD(get_ignoreReversedGraphics)
        .RI2VAR_METHOD(set_ignoreReversedGraphics)
        .RI2VAR_METHOD(get_blockingObjects)
        .RI2VAR_METHOD(set_blockingObjects)
        .RI2VAR_METHOD(get_canvas)
        .RI2VAR_OVERRIDE(get_eventCamera)
        .RI2VAR_OVERRIDE(Raycast)
        .RI2VAR_METHOD(RaycastGraphics);
}
} // namespace RovedEngine::UI
