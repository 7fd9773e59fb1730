#pragma once

// Raycasters find the objects under a pointer: the common base, the registry of
// enabled raycasters the event system walks, the graphic raycaster of a canvas and
// the raycasters over 3D and 2D physics colliders.

#include "Managed/Engine/UI/Canvas.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/EventSystems/EventData.h"

namespace RovedEngine::UI
{
struct BaseRaycaster : UIBehaviour
{
    void Ctor() { UIBehaviour::Ctor(); }

    void Raycast(PointerEventData* eventData, List<RaycastResult>* resultAppendList);
    Camera* get_eventCamera();
    int32_t get_priority() { return 0; }
    int32_t get_sortOrderPriority() { return INT32_MIN; }
    int32_t get_renderOrderPriority() { return INT32_MIN; }
    void OnEnable();
    void OnDisable();
    System::String* ToString();

    // Virtual calls from C++.
    void CallRaycast(PointerEventData* eventData, List<RaycastResult>* results);
    Camera* CallEventCamera();
    int32_t CallSortOrderPriority();
    int32_t CallRenderOrderPriority();

    static void Describe(ri2var::ClassBuilder<BaseRaycaster>& c);
};

// The enabled raycasters, in the order they were enabled.
struct RaycasterManager : System::Object
{
    static inline List<BaseRaycaster*>* s_Raycasters; // static storage: seen by the collector

    static void AddRaycaster(BaseRaycaster* raycaster);
    static void RemoveRaycaster(BaseRaycaster* raycaster);
    static List<BaseRaycaster*>* GetRaycasters();
    static void Describe(ri2var::ClassBuilder<RaycasterManager>& c);
};

struct GraphicRaycaster : BaseRaycaster
{
    enum class BlockingObjects : int32_t
    {
        None = 0,
        Objects2D = 1,
        Objects3D = 2,
        All = 3,
    };

    bool m_IgnoreReversedGraphics;
    BlockingObjects m_BlockingObjects;
    int32_t m_BlockingMask;
    Canvas* m_Canvas;
    List<Graphic*>* m_RaycastResults;

    // Static storage: seen by the collector.
    static inline List<Graphic*>* s_SortedGraphics;
    // Deepest graphic first; made on first use.
    static inline System::Comparison<Graphic*>* s_CompareDepthDescending;
    static int32_t CompareDepthDescending(Graphic* a, Graphic* b) { return b->get_depth() - a->get_depth(); }

    void Ctor();
    int32_t get_sortOrderPriority();
    int32_t get_renderOrderPriority();
    bool get_ignoreReversedGraphics() { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    BlockingObjects get_blockingObjects() { return m_BlockingObjects; }
    void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }
    Canvas* get_canvas();
    Camera* get_eventCamera();
    void Raycast(PointerEventData* eventData, List<RaycastResult>* resultAppendList);
    // The canvas's drawn graphics under the point, front-most (highest depth) first.
    static void RaycastGraphics(Canvas* canvas, Camera* eventCamera, Vector2 pointerPosition, List<Graphic*>* results);

    static void Describe(ri2var::ClassBuilder<GraphicRaycaster>& c);
};
void Describe(ri2var::ClassBuilder<GraphicRaycaster::BlockingObjects>& c);

struct PhysicsRaycaster : BaseRaycaster
{
    // The event camera when nothing else gives a depth.
    static constexpr int32_t kNoEventCameraDepth = 0xFFFFFF;

    Camera* m_EventCamera;
    int32_t m_EventMask;

    void Ctor();
    Camera* get_eventCamera();
    int32_t get_depth();
    int32_t get_finalEventMask();
    int32_t get_eventMask() { return m_EventMask; }
    void set_eventMask(int32_t value) { m_EventMask = value; }
    // The colliders along the camera's ray through the pointer, nearest first.
    void Raycast(PointerEventData* eventData, List<RaycastResult>* resultAppendList);

    static void Describe(ri2var::ClassBuilder<PhysicsRaycaster>& c);
};

struct Physics2DRaycaster : PhysicsRaycaster
{
    void Ctor() { PhysicsRaycaster::Ctor(); }
    // The 2D colliders the camera's ray through the pointer meets, in the order the
    // engine returns them; sorting comes from each hit's renderer.
    void Raycast(PointerEventData* eventData, List<RaycastResult>* resultAppendList);

    static void Describe(ri2var::ClassBuilder<Physics2DRaycaster>& c);
};

} // namespace RovedEngine::UI
