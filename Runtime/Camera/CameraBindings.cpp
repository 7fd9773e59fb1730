// Internal calls of RovedEngine.Camera and RovedEngine.CullingGroup.
#include "Runtime/Camera/CameraBindings.h"

#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Camera/SendMouseEvents.h"
#include "Managed/Engine/Textures/RenderTexture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Geometry/RaycastHit2D.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHandleRecords.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Textures/Texture.h"

#include <cstddef>

// A managed ray is the camera's ray field for field.
static_assert(sizeof(RovedEngine::Ray) == sizeof(CameraRay) && offsetof(RovedEngine::Ray, direction) == offsetof(CameraRay, direction));
template <> inline constexpr bool kSameLayout<RovedEngine::Ray, CameraRay> = true;

namespace CameraBindings
{
Camera& SelfCamera(ScriptingObjectPtr self)
{
    return *static_cast<Camera*>(ScriptingWrapperGetNativeSelf(self));
}

float GetNearClipPlane(ScriptingObjectPtr self)
{
    return SelfCamera(self).GetNear();
}

float GetFarClipPlane(ScriptingObjectPtr self)
{
    return SelfCamera(self).GetFar();
}

float GetOrthographicSize(ScriptingObjectPtr self)
{
    return SelfCamera(self).GetOrthographicSize();
}

void SetOrthographicSize(ScriptingObjectPtr self, float value)
{
    SelfCamera(self).SetOrthographicSize(value);
}

float GetDepth(ScriptingObjectPtr self)
{
    return SelfCamera(self).GetDepth();
}

int32_t GetCullingMask(ScriptingObjectPtr self)
{
    return int32_t(SelfCamera(self).GetCullingMask());
}

int32_t GetEventMask(ScriptingObjectPtr self)
{
    return int32_t(SelfCamera(self).GetEventMask());
}

int32_t GetClearFlags(ScriptingObjectPtr self)
{
    return int32_t(SelfCamera(self).GetClearFlags());
}

void SetRect(ScriptingObjectPtr self, const Rectf* rect)
{
    SelfCamera(self).SetNormalizedViewportRect(*rect);
}

void GetPixelRect(ScriptingObjectPtr self, Rectf* rect)
{
    *rect = SelfCamera(self).GetPixelRect();
}

void ScreenToViewportPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
{
    *result = SelfCamera(self).ScreenToViewportPoint(*position);
}

void ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* position, CameraRay* result)
{
    *result = SelfCamera(self).ScreenPointToRay(position->x, position->y);
}

ScriptingObjectPtr GetMain()
{
    return GetOrCreateScriptingWrapper(static_cast<Camera*>(FindMainCamera()));
}

int32_t GetAllCamerasCount()
{
    return GetRenderManager().GetAllCamerasCount();
}

// On-screen cameras in list order, then off-screen ones, from the array's start
// (a camera that no longer resolves leaves its slot null); the slots after them
// are nulled. Too short an array is refused before anything is written.
int32_t GetAllCameras(ScriptingArrayPtr cameras)
{
    if (cameras == nullptr)
        RaiseNullReferenceException("(null)");
    const RenderManager& manager = GetRenderManager();
    const uintptr_t capacity = ScriptingArrayLength(cameras);
    if (capacity < uintptr_t(manager.GetAllCamerasCount()))
        RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                               "Camera.allCamerasCount to get the needed size.");
    uintptr_t written = 0;
    for (const RenderManager::CameraList* list : {&manager.GetOnscreenCameras(), &manager.GetOffscreenCameras()})
        for (int32_t id : *list)
            *ScriptingArrayRefAddress(cameras, written++) = GetOrCreateScriptingWrapper(PPtr<Camera>::Dereference(id));
    for (uintptr_t slot = written; slot < capacity; ++slot)
        *ScriptingArrayRefAddress(cameras, slot) = nullptr;
    return int32_t(written);
}
// Casts go through the physics module's raycast interface (every cast misses
// without it) against the layers the camera both draws and sends events to, less
// layer 2; the hit's body (or collider) game object answers. A destroyed camera
// still raises.
// The ray's unit direction for a cast of the distance: none for a distance
// below the float epsilon or a direction too short to have one.
bool UnitCastDirection(const CameraRay& ray, float distance, Vector3f& direction)
{
    constexpr float kFloatEpsilon = 1.1920929e-7f;
    constexpr float kShortestDirection = 0.00001f;
    if (!(distance >= kFloatEpsilon))
        return false;
    const float length = Magnitude(ray.direction);
    if (!(length > kShortestDirection))
        return false;
    direction = ray.direction / length;
    return true;
}

// What a camera's event rays hit: its culled layers that take events, never layer 2
// (the layer that ignores rays). The caller's layer mask does not narrow it.
uint32_t CameraEventMask(Camera& camera)
{
    return camera.GetCullingMask() & camera.GetEventMask() & ~4u;
}

ScriptingObjectPtr RaycastTry(ScriptingObjectPtr self, CameraRay* ray, float distance, int32_t /*layerMask*/,
                              RovedEngine::QueryTriggerInteraction rule)
{
    Camera& camera = SelfCamera(self);
    IRaycast* raycast = GetIRaycast();
    Vector3f direction;
    if (raycast == nullptr || !UnitCastDirection(*ray, distance, direction))
        return nullptr;
    const uint32_t mask = CameraEventMask(camera);
    RaycastHit hit;
    if (!raycast->Raycast(ray->origin, direction, hit, mask, int32_t(rule), distance))
        return nullptr;
    return GetOrCreateScriptingWrapper(raycast->GetHitGameObject(hit));
}

ScriptingObjectPtr GetTargetTexture(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(SelfCamera(self).GetTargetTexture());
}

// As RaycastTry, through the 2D physics module's ray intersection.
ScriptingObjectPtr RaycastTry2D(ScriptingObjectPtr self, CameraRay* ray, float distance, int32_t /*layerMask*/)
{
    Camera& camera = SelfCamera(self);
    IPhysics2D* physics = GetIPhysics2D();
    Vector3f direction;
    if (physics == nullptr || !UnitCastDirection(*ray, distance, direction))
        return nullptr;
    const uint32_t mask = CameraEventMask(camera);
    RaycastHit2D hit;
    if (!physics->RaycastTest(ray->origin, direction, mask, hit, distance))
        return nullptr;
    return GetOrCreateScriptingWrapper(physics->GetColliderOwner(hit));
}

// A new managed group gets its native group, registered for culling, which
// hands its events back to it.
void InitCullingGroup(ScriptingObjectPtr self)
{
    RaiseNullReferenceIfNull(self);
    auto* group = NewWithLabel<CullingGroup>(kMemCulling);
    group->SetManagedGroup(self);
    ScriptingWrapperSetNativePtr(self, group);
    CullingGroupManager::Get().Add(*group);
}

// Main thread: the group leaves culling at once.
void DisposeCullingGroup(ScriptingObjectPtr self)
{
    if (CullingGroup* group = TakeHandleRecord<CullingGroup>(RaiseNullReferenceIfNull(self)))
        DeleteWithLabel(group, kMemCulling);
}

// The finalizer thread: the group is destroyed later on the main thread, never
// while culling may read it.
void FinalizeUndisposedCullingGroup(ScriptingObjectPtr self)
{
    CullingGroupFinalizerFailure(TakeHandleRecord<CullingGroup>(RaiseNullReferenceIfNull(self)));
}

CullingGroup& SelfCullingGroup(ScriptingObjectPtr self)
{
    return GetHandleRecordOrRaise<CullingGroup>(RaiseNullReferenceIfNull(self));
}

ScriptingObjectPtr GetCullingGroupTargetCamera(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(PPtr<Camera>::Dereference(SelfCullingGroup(self).GetTargetCamera()));
}

void SetCullingGroupTargetCamera(ScriptingObjectPtr self, ScriptingObjectPtr camera)
{
    CullingGroup& group = SelfCullingGroup(self);
    group.SetTargetCamera(camera != nullptr ? ScriptingWrapperGetNativeSelf(camera)->GetInstanceID() : 0);
}

// The group reads the array's elements in place, so it holds the array; a null
// array takes the spheres away.
void SetCullingGroupBoundingSpheres(ScriptingObjectPtr self, ScriptingArrayPtr spheres)
{
    CullingGroup& group = SelfCullingGroup(self);
    if (spheres == nullptr)
    {
        group.SetBoundingSpheres(nullptr, 0);
        group.HoldSpheresArray(0);
        return;
    }
    group.HoldSpheresArray(ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(spheres)));
    group.SetBoundingSpheres(static_cast<const Vector4f*>(ScriptingArrayElementPtr(spheres, 0, sizeof(Vector4f))),
                             int32_t(ScriptingArrayLength(spheres)));
}

// The group reads no further than the array it was given.
void SetCullingGroupBoundingSphereCount(ScriptingObjectPtr self, int32_t count)
{
    if (!SelfCullingGroup(self).SetBoundingSphereCount(count))
        RaiseArgumentException("The bounding sphere count %d is larger than the bounding sphere array", count);
}

// The bands compare squared distances.
void SetCullingGroupBoundingDistances(ScriptingObjectPtr self, ScriptingArrayPtr distances)
{
    CullingGroup& group = SelfCullingGroup(self);
    const uintptr_t count = ScriptingArrayLength(distances);
    dynamic_array<float> squared(kMemTempAlloc);
    for (uintptr_t i = 0; i < count; ++i)
    {
        const float distance = *static_cast<const float*>(ScriptingArrayElementPtr(distances, i, sizeof(float)));
        squared.push_back(distance * distance);
    }
    group.SetDistanceThresholds(squared.data(), int32_t(squared.size()));
}

void SetCullingGroupDistanceReferencePoint(ScriptingObjectPtr self, const Vector3f* point)
{
    SelfCullingGroup(self).SetDistanceReferencePoint(*point);
}
} // namespace CameraBindings

void RegisterCameraInternalCalls()
{
    using namespace CameraBindings;
    namespace Calls = RovedEngine::CameraCalls;
    RegisterInternalCall(Calls::get_nearClipPlane, &GetNearClipPlane);
    RegisterInternalCall(Calls::get_farClipPlane, &GetFarClipPlane);
    RegisterInternalCall(Calls::get_orthographicSize, &GetOrthographicSize);
    RegisterInternalCall(Calls::set_orthographicSize, &SetOrthographicSize);
    RegisterInternalCall(Calls::get_depth, &GetDepth);
    RegisterInternalCall(Calls::get_cullingMask, &GetCullingMask);
    RegisterInternalCall(Calls::get_eventMask, &GetEventMask);
    RegisterInternalCall(Calls::get_clearFlags, &GetClearFlags);
    RegisterInternalCall(Calls::INTERNAL_set_rect, &SetRect);
    RegisterInternalCall(Calls::INTERNAL_get_pixelRect, &GetPixelRect);
    RegisterInternalCall(Calls::INTERNAL_CALL_ScreenToViewportPoint, &ScreenToViewportPoint);
    RegisterInternalCall(Calls::INTERNAL_CALL_ScreenPointToRay, &ScreenPointToRay);
    RegisterInternalCall(Calls::INTERNAL_CALL_RaycastTry, &RaycastTry);
    RegisterInternalCall(Calls::INTERNAL_CALL_RaycastTry2D, &RaycastTry2D);
    RegisterInternalCall(Calls::get_targetTexture, &GetTargetTexture);
    RegisterInternalCall(Calls::get_main, &GetMain);
    RegisterInternalCall(Calls::get_allCamerasCount, &GetAllCamerasCount);
    RegisterInternalCall(Calls::GetAllCameras, &GetAllCameras);
    namespace Groups = RovedEngine::CullingGroupCalls;
    RegisterInternalCall(Groups::Init, &InitCullingGroup);
    RegisterInternalCall(Groups::Dispose, &DisposeCullingGroup);
    RegisterInternalCall(Groups::FinalizerFailure, &FinalizeUndisposedCullingGroup);
    RegisterInternalCall(Groups::get_targetCamera, &GetCullingGroupTargetCamera);
    RegisterInternalCall(Groups::set_targetCamera, &SetCullingGroupTargetCamera);
    RegisterInternalCall(Groups::SetBoundingSpheres, &SetCullingGroupBoundingSpheres);
    RegisterInternalCall(Groups::SetBoundingSphereCount, &SetCullingGroupBoundingSphereCount);
    RegisterInternalCall(Groups::SetBoundingDistances, &SetCullingGroupBoundingDistances);
    RegisterInternalCall(Groups::INTERNAL_CALL_SetDistanceReferencePoint, &SetCullingGroupDistanceReferencePoint);
}
