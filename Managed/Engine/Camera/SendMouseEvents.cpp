/*
 * Works out what lies under the mouse in each layer and turns the change since the last dispatch
 * into named messages. DoSendMouseEvents refreshes the camera list, empties the current hits, lets
 * FindHits fill them and then runs SendEvents for each layer. Two static arrays carry state
 * between dispatches: the last hit of a layer and the hit its press began on. The hits must be
 * complete before a message goes out, since a later camera can replace what an earlier one found.
 */
#include "Managed/Engine/Camera/SendMouseEvents.h"

#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Textures/RenderTexture.h"

#include <limits>

using namespace ri2var;

namespace RovedEngine
{
namespace
{
// These values index the three hit arrays, so a new layer also needs a larger kLayerCount.
enum Layer : int32_t
{
    kGuiLayer = 0,
    kPhysicsLayer = 1,
    kPhysics2DLayer = 2,
};

// Clear flags 1 (sky) and 2 (solid colour) hide what earlier cameras found.
bool ClearsOpaque(Camera* camera)
{
    const int32_t flags = camera->get_clearFlags();
    return flags == 1 || flags == 2;
}

// Half-open test: a rect with x 0 and width 100 takes 0 but not 100, so two viewports side by side
// never both claim the shared edge.
bool Inside(const Rect& rect, const Vector3& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

void Send(HitInfo hit, const char* message)
{
    hit.SendMessage(StringNew(message));
}
} // namespace

// ---- HitInfo ----

void HitInfo::SendMessage(System::String* name)
{
    // DontRequireReceiver, because most objects under the mouse need not handle a given message.
    target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}

bool HitInfo::op_Implicit(HitInfo hit)
{
    return RovedEngine::Object::op_Implicit(hit.target) && RovedEngine::Object::op_Implicit(hit.camera);
}

// The camera counts too: the same object found through another camera is a different hit and gets
// an exit and an enter. Two empty hits are equal.
bool HitInfo::Compare(HitInfo a, HitInfo b)
{
    return RovedEngine::Object::op_Equality(a.target, b.target) && RovedEngine::Object::op_Equality(a.camera, b.camera);
}

void HitInfo::Describe(ClassBuilder<HitInfo>& c)
{
    using Self = HitInfo;
    c.Name("RovedEngine", "SendMouseEvents/HitInfo")
        .RI2VAR_FIELD(target, kFieldPublic)
        .RI2VAR_FIELD(camera, kFieldPublic)
        .RI2VAR_METHOD(SendMessage)
        .RI2VAR_METHOD(op_Implicit)
        .RI2VAR_METHOD(Compare);
}

// ---- SendMouseEvents ----

void SendMouseEvents::EnsureState()
{
    // currentHits is allocated last and so marks all three arrays as ready.
    if (currentHits != nullptr)
        return;
    lastHits = NewArray<HitInfo>(kLayerCount);
    mouseDownHits = NewArray<HitInfo>(kLayerCount);
    currentHits = NewArray<HitInfo>(kLayerCount);
}

void SendMouseEvents::FindHits(const Vector3& mouse, bool skipRenderTextureCameras)
{
    HitInfo* current = currentHits->Data();
    for (Camera* camera : *cameras)
    {
        // Passes over empty slots and cameras that are no longer live.
        if (!RovedEngine::Object::op_Implicit(camera))
            continue;
        if (skipRenderTextureCameras && RovedEngine::Object::op_Inequality(CameraCalls::get_targetTexture(camera), nullptr))
            continue;
        if (!Inside(camera->get_pixelRect(), mouse))
            continue;
        Ref<GUILayer> layer = camera->GetComponent<GUILayer>();
        if (RovedEngine::Object::op_Implicit(layer.Get()))
        {
            // This slot is overwritten even on a miss: a later camera with a GUI layer erases an
            // earlier camera's GUI hit whatever its clear flags.
            GUIElement* element = layer->HitTest(mouse);
            current[kGuiLayer] = element != nullptr ? HitInfo{element->get_gameObject().Get(), camera} : HitInfo{};
        }
        if (camera->get_eventMask() == 0)
            continue;
        const Ray ray = camera->ScreenPointToRay(mouse);
        const float z = ray.direction.z;
        // Stretches the clip depth along a slanted ray: planes at 1 and 101 with z 0.5 give 200. A
        // z near 0 would divide by zero, so the ray is unbounded instead.
        const float distance = Mathf::Approximately(0.0f, z)
                                   ? std::numeric_limits<float>::infinity()
                                   : Mathf::Abs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / z);
        const int32_t mask = camera->get_cullingMask() & camera->get_eventMask();
        // On a miss the earlier camera's hit stays, unless this camera paints over the picture.
        if (GameObject* hit = camera->RaycastTry(ray, distance, mask))
            current[kPhysicsLayer] = HitInfo{hit, camera};
        else if (ClearsOpaque(camera))
            current[kPhysicsLayer] = HitInfo{};
        if (GameObject* hit = camera->RaycastTry2D(ray, distance, mask))
            current[kPhysics2DLayer] = HitInfo{hit, camera};
        else if (ClearsOpaque(camera))
            current[kPhysics2DLayer] = HitInfo{};
    }
}

void SendMouseEvents::DoSendMouseEvents(int32_t skipRenderTextureCameras)
{
    EnsureState();
    const Vector3 mouse = Input::get_mousePosition();
    const int32_t count = Camera::get_allCamerasCount();
    // Reallocated when the count changes in either direction: a short array makes GetAllCameras
    // throw, a long one would carry null slots.
    if (cameras == nullptr || int32_t(cameras->Length()) != count)
        cameras = NewArray<Camera*>(count);
    Camera::GetAllCameras(cameras);
    // FindHits writes a slot only in some cases, so hits of the previous dispatch would otherwise
    // linger.
    for (HitInfo& hit : *currentHits)
        hit = HitInfo{};
    if (!mouseUsedByGui)
        FindHits(mouse, skipRenderTextureCameras != 0);
    // Runs even when the GUI took the mouse: the empty hits then send OnMouseExit to the object
    // last hovered, while a drag or release still reaches the pressed one.
    for (int32_t layer = 0; layer < int32_t(currentHits->Length()); ++layer)
        SendEvents(layer, currentHits->Data()[layer]);
    mouseUsedByGui = false;
}

void SendMouseEvents::SendEvents(int32_t layer, HitInfo hit)
{
    HitInfo& down = mouseDownHits->Data()[layer];
    HitInfo& last = lastHits->Data()[layer];
    if (Input::GetMouseButtonDown(0))
    {
        if (HitInfo::op_Implicit(hit))
        {
            down = hit;
            Send(down, "OnMouseDown");
        }
    }
    else if (!Input::GetMouseButton(0))
    {
        if (HitInfo::op_Implicit(down))
        {
            // Press on A and release on A sends OnMouseUpAsButton, then OnMouseUp; release on B
            // sends A only OnMouseUp.
            if (HitInfo::Compare(hit, down))
                Send(down, "OnMouseUpAsButton");
            Send(down, "OnMouseUp");
            down = HitInfo{};
        }
    }
    else if (HitInfo::op_Implicit(down))
        Send(down, "OnMouseDrag");

    if (HitInfo::Compare(hit, last))
    {
        if (HitInfo::op_Implicit(hit))
            Send(hit, "OnMouseOver");
    }
    else
    {
        if (HitInfo::op_Implicit(last))
            Send(last, "OnMouseExit");
        if (HitInfo::op_Implicit(hit))
        {
            Send(hit, "OnMouseEnter");
            Send(hit, "OnMouseOver");
        }
    }
    // Stored even when empty, so that coming back to the object counts as entering it again.
    last = hit;
}

void SendMouseEvents::Describe(ClassBuilder<SendMouseEvents>& c)
{
    using Self = SendMouseEvents;
    // Abstract and sealed together are how the runtime's metadata marks a static class.
    c.Name("RovedEngine", "SendMouseEvents")
        .Abstract()
        .Sealed()
        .RI2VAR_STATIC_FIELD(mouseUsedByGui, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(lastHits, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(mouseDownHits, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(currentHits, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(cameras, kFieldPrivate)
        .RI2VAR_METHOD(SetMouseMoved)
        .RI2VAR_METHOD(DoSendMouseEvents);
}
} // namespace RovedEngine
