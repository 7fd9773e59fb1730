#include "Managed/Engine/SendMouseEvents.h"

#include "Managed/Engine/GUIElement.h"
#include "Managed/Engine/Input.h"
#include "Managed/Engine/Mathf.h"
#include "Managed/Engine/RenderTexture.h"

#include <limits>

using namespace ri2var;

namespace RovedEngine
{
namespace
{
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
    target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}

bool HitInfo::op_Implicit(HitInfo hit)
{
    return RovedEngine::Object::op_Implicit(hit.target) && RovedEngine::Object::op_Implicit(hit.camera);
}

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
    if (m_CurrentHit != nullptr)
        return;
    m_LastHit = NewArray<HitInfo>(kLayerCount);
    m_MouseDownHit = NewArray<HitInfo>(kLayerCount);
    m_CurrentHit = NewArray<HitInfo>(kLayerCount);
}

void SendMouseEvents::FindHits(const Vector3& mouse, bool skipRenderTextureCameras)
{
    HitInfo* current = m_CurrentHit->Data();
    for (Camera* camera : *m_Cameras)
    {
        if (!RovedEngine::Object::op_Implicit(camera))
            continue;
        if (skipRenderTextureCameras && RovedEngine::Object::op_Inequality(CameraCalls::get_targetTexture(camera), nullptr))
            continue;
        if (!Inside(camera->get_pixelRect(), mouse))
            continue;
        Ref<GUILayer> layer = camera->GetComponent<GUILayer>();
        if (RovedEngine::Object::op_Implicit(layer.Get()))
        {
            GUIElement* element = layer->HitTest(mouse);
            current[kGuiLayer] = element != nullptr ? HitInfo{element->get_gameObject().Get(), camera} : HitInfo{};
        }
        if (camera->get_eventMask() == 0)
            continue;
        const Ray ray = camera->ScreenPointToRay(mouse);
        const float z = ray.direction.z;
        const float distance = Mathf::Approximately(0.0f, z)
                                   ? std::numeric_limits<float>::infinity()
                                   : Mathf::Abs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / z);
        const int32_t mask = camera->get_cullingMask() & camera->get_eventMask();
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
    if (m_Cameras == nullptr || int32_t(m_Cameras->Length()) != count)
        m_Cameras = NewArray<Camera*>(count);
    Camera::GetAllCameras(m_Cameras);
    for (HitInfo& hit : *m_CurrentHit)
        hit = HitInfo{};
    if (!s_MouseUsedByGui)
        FindHits(mouse, skipRenderTextureCameras != 0);
    for (int32_t layer = 0; layer < int32_t(m_CurrentHit->Length()); ++layer)
        SendEvents(layer, m_CurrentHit->Data()[layer]);
    s_MouseUsedByGui = false;
}

void SendMouseEvents::SendEvents(int32_t layer, HitInfo hit)
{
    HitInfo& down = m_MouseDownHit->Data()[layer];
    HitInfo& last = m_LastHit->Data()[layer];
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
    last = hit;
}

void SendMouseEvents::Describe(ClassBuilder<SendMouseEvents>& c)
{
    using Self = SendMouseEvents;
    c.Name("RovedEngine", "SendMouseEvents")
        .Abstract()
        .Sealed()
        .RI2VAR_STATIC_FIELD(s_MouseUsedByGui, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(m_LastHit, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(m_MouseDownHit, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(m_CurrentHit, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(m_Cameras, kFieldPrivate)
        .RI2VAR_METHOD(SetMouseMoved)
        .RI2VAR_METHOD(DoSendMouseEvents);
}
} // namespace RovedEngine
