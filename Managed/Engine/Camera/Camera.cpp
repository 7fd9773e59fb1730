/*
 * Carries camera and culling-group events from the engine to script delegates, and registers the
 * types involved. The three Fire methods each hand a camera to one static delegate, if it is set.
 * SendEvents unpacks raw records into CullingStateEvent values and invokes the group's listener
 * once per record, in buffer order. The delegates are looked up at the time of each event, so a
 * script may set or replace them between events.
 */
#include "Managed/Engine/Camera/Camera.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Mono/HandleHolder.h"

#include <cstring>

using namespace ri2var;

namespace RovedEngine
{
void Describe(ClassBuilder<QueryTriggerInteraction>& c)
{
    c.Name("RovedEngine", "QueryTriggerInteraction");
}

void CameraEventCallback::Describe(ClassBuilder<CameraEventCallback>& c)
{
    // Sealed under MulticastDelegate, with Invoke registered by name as the entry point for
    // calling the delegate.
    c.Name("RovedEngine", "CameraEventCallback")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&CameraEventCallback::Invoke>("Invoke");
}

void Camera::FireOnPreCull(Camera* camera)
{
    // The local copy makes the tested pointer the one that is invoked, even if the field changes
    // in between. With no delegate set the event is dropped.
    if (CameraEventCallback* callbacks = preCullCallback)
        callbacks->Invoke(camera);
}

void Camera::FireOnPreRender(Camera* camera)
{
    if (CameraEventCallback* callbacks = preRenderCallback)
        callbacks->Invoke(camera);
}

void Camera::FireOnPostRender(Camera* camera)
{
    if (CameraEventCallback* callbacks = postRenderCallback)
        callbacks->Invoke(camera);
}

void Camera::Describe(ClassBuilder<Camera>& c)
{
    using Self = Camera;
    // The callbacks are public static fields, so scripts assign them directly, with no setter to
    // observe the change. The Fire methods are registered because the engine finds them by name;
    // renaming one means changing the engine's side as well.
    c.Name("RovedEngine", "Camera")
        .Parent<Behaviour>()
        .Sealed()
        .Constructor<&Self::Ctor>()
        .RI2VAR_STATIC_FIELD(preCullCallback, kFieldPublic)
        .RI2VAR_STATIC_FIELD(preRenderCallback, kFieldPublic)
        .RI2VAR_STATIC_FIELD(postRenderCallback, kFieldPublic)
        .RI2VAR_METHOD(get_nearClipPlane)
        .RI2VAR_METHOD(get_farClipPlane)
        .RI2VAR_METHOD(get_orthographicSize)
        .RI2VAR_METHOD(set_orthographicSize)
        .RI2VAR_METHOD(get_depth)
        .RI2VAR_METHOD(get_cullingMask)
        .RI2VAR_METHOD(get_eventMask)
        .RI2VAR_METHOD(get_clearFlags)
        .RI2VAR_METHOD(set_rect)
        .RI2VAR_METHOD(get_pixelRect)
        .RI2VAR_METHOD(ScreenToViewportPoint)
        .RI2VAR_METHOD(ScreenPointToRay)
        .RI2VAR_METHOD(get_main)
        .RI2VAR_METHOD(get_allCamerasCount)
        .RI2VAR_METHOD(GetAllCameras)
        .RI2VAR_METHOD(RaycastTry)
        .RI2VAR_METHOD(RaycastTry2D)
        .RI2VAR_METHOD(FireOnPreCull)
        .RI2VAR_METHOD(FireOnPreRender)
        .RI2VAR_METHOD(FireOnPostRender);
}

void CullingStateEvent::Describe(ClassBuilder<CullingStateEvent>& c)
{
    using Self = CullingStateEvent;
    // The three fields stay private to managed code, which reads them through the getters.
    c.Name("RovedEngine", "CullingStateEvent")
        .RI2VAR_FIELD(index, kFieldPrivate)
        .RI2VAR_FIELD(previousState, kFieldPrivate)
        .RI2VAR_FIELD(currentState, kFieldPrivate)
        .RI2VAR_METHOD(get_index)
        .RI2VAR_METHOD(get_isVisible)
        .RI2VAR_METHOD(get_wasVisible)
        .RI2VAR_METHOD(get_hasBecomeVisible)
        .RI2VAR_METHOD(get_hasBecomeInvisible)
        .RI2VAR_METHOD(get_currentDistance)
        .RI2VAR_METHOD(get_previousDistance);
}

void CullingStateCallback::Describe(ClassBuilder<CullingStateCallback>& c)
{
    c.Name("RovedEngine", "CullingStateCallback")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&CullingStateCallback::Invoke>("Invoke");
}

// A null group raises, while a missing listener, a count below 1 or a zero buffer address ends the
// call quietly. The buffer is only read, and each record is copied into a local before the
// listener sees it.
void CullingGroup::SendEvents(CullingGroup* group, intptr_t events, int32_t count)
{
    if (group == nullptr)
        RaiseNullReference();
    if (group->stateChanged == nullptr || count < 1 || events == 0)
        return;
    const auto* records = reinterpret_cast<const uint8_t*>(events);
    for (int32_t i = 0; i < count; ++i)
    {
        CullingStateEvent sphere;
        // Records are 8 bytes apart: record 2 starts at byte 16, with its index in bytes 16-19,
        // the previous state at 20 and the current state at 21; bytes 22 and 23 are not read.
        // Copying the index with memcpy puts no alignment demand on the buffer.
        std::memcpy(&sphere.index, records + i * 8, sizeof(int32_t));
        sphere.previousState = records[i * 8 + 4];
        sphere.currentState = records[i * 8 + 5];
        // Read again for each record because the previous Invoke may have changed it. A
        // replacement receives the remaining records; clearing it in mid-batch raises, and the
        // rest are not delivered.
        CullingStateCallback* listener = group->stateChanged;
        if (listener == nullptr)
            RaiseNullReference();
        listener->Invoke(sphere);
    }
}

void CullingGroup::Finalize()
{
    FinalizeAfterRelease(this,
                         [this]
                         {
                             // A nonzero nativeGroup at this point means the group still holds its
                             // native side, which is handed to FinalizerFailure; zero needs no
                             // further work. The lambda captures this, so it tests the field's
                             // value at the time it runs.
                             if (nativeGroup != 0)
                                 FinalizerFailure();
                         });
}

void CullingGroup::Describe(ClassBuilder<CullingGroup>& c)
{
    using Self = CullingGroup;
    // Finalize is registered as an override with family access, and FinalizerFailure as private,
    // so outside managed code releases a group through Dispose.
    c.Name("RovedEngine", "CullingGroup")
        .Sealed()
        .RI2VAR_FIELD(nativeGroup, kFieldPrivate)
        .RI2VAR_FIELD(stateChanged, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_onStateChanged)
        .RI2VAR_METHOD(set_onStateChanged)
        .RI2VAR_METHOD(get_targetCamera)
        .RI2VAR_METHOD(set_targetCamera)
        .RI2VAR_METHOD(SetBoundingSpheres)
        .RI2VAR_METHOD(SetBoundingSphereCount)
        .RI2VAR_METHOD(SetBoundingDistances)
        .RI2VAR_METHOD(SetDistanceReferencePoint)
        .RI2VAR_METHOD(SendEvents)
        .RI2VAR_METHOD(Dispose)
        .RI2VAR_METHOD(FinalizerFailure, kMethodPrivate)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily);
}
} // namespace RovedEngine
