#pragma once

// RovedEngine.Camera: the component that looks into the scene. Scripts hear of
// every camera's culling and rendering through the three static callbacks, which
// the engine fires by name.

#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/BaseClasses/Behaviour.h"
#include "Managed/Engine/Geometry/Ray.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Math/Vector4.h"

namespace RovedEngine
{
struct GameObject;

// Whether a raycast hits trigger colliders: 0 as the physics settings say.
enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};
void Describe(ri2var::ClassBuilder<QueryTriggerInteraction>& c);

struct Camera;
namespace CameraCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Camera::get_nearClipPlane()", float(Camera*)> get_nearClipPlane;
inline constexpr InternalCall<"RovedEngine.Camera::get_farClipPlane()", float(Camera*)> get_farClipPlane;
inline constexpr InternalCall<"RovedEngine.Camera::get_orthographicSize()", float(Camera*)> get_orthographicSize;
inline constexpr InternalCall<"RovedEngine.Camera::set_orthographicSize(System.Single)", void(Camera*, float)>
    set_orthographicSize;
inline constexpr InternalCall<"RovedEngine.Camera::get_depth()", float(Camera*)> get_depth;
inline constexpr InternalCall<"RovedEngine.Camera::get_cullingMask()", int32_t(Camera*)> get_cullingMask;
inline constexpr InternalCall<"RovedEngine.Camera::get_eventMask()", int32_t(Camera*)> get_eventMask;
inline constexpr InternalCall<"RovedEngine.Camera::get_clearFlags()", int32_t(Camera*)> get_clearFlags;
inline constexpr InternalCall<"RovedEngine.Camera::INTERNAL_set_rect(RovedEngine.Rect&)", void(Camera*, Rect*)>
    INTERNAL_set_rect;
inline constexpr InternalCall<"RovedEngine.Camera::INTERNAL_get_pixelRect(RovedEngine.Rect&)", void(Camera*, Rect*)>
    INTERNAL_get_pixelRect;
inline constexpr InternalCall<"RovedEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(RovedEngine.Camera,"
                              "RovedEngine.Vector3&,RovedEngine.Vector3&)",
                              void(Camera*, Vector3*, Vector3*)>
    INTERNAL_CALL_ScreenToViewportPoint;
inline constexpr InternalCall<"RovedEngine.Camera::INTERNAL_CALL_ScreenPointToRay(RovedEngine.Camera,"
                              "RovedEngine.Vector3&,RovedEngine.Ray&)",
                              void(Camera*, Vector3*, Ray*)>
    INTERNAL_CALL_ScreenPointToRay;
inline constexpr InternalCall<"RovedEngine.Camera::get_main()", Camera*()> get_main;
inline constexpr InternalCall<"RovedEngine.Camera::get_allCamerasCount()", int32_t()> get_allCamerasCount;
inline constexpr InternalCall<"RovedEngine.Camera::GetAllCameras(RovedEngine.Camera[])",
                              int32_t(ri2var::Array<Camera*>*)>
    GetAllCameras;
inline constexpr InternalCall<"RovedEngine.Camera::INTERNAL_CALL_RaycastTry(RovedEngine.Camera,RovedEngine.Ray&,"
                              "System.Single,System.Int32,RovedEngine.QueryTriggerInteraction)",
                              GameObject*(Camera*, Ray*, float, int32_t, QueryTriggerInteraction)>
    INTERNAL_CALL_RaycastTry;
inline constexpr InternalCall<"RovedEngine.Camera::INTERNAL_CALL_RaycastTry2D(RovedEngine.Camera,RovedEngine.Ray&,"
                              "System.Single,System.Int32)",
                              GameObject*(Camera*, Ray*, float, int32_t)>
    INTERNAL_CALL_RaycastTry2D;
} // namespace CameraCalls

// A listener of a camera's culling or rendering; combined listeners run in the
// order they were combined.
struct CameraEventCallback : System::MulticastDelegate
{
    void Invoke(Camera* camera) { ri2var::InvokeDelegate<void, Camera*>(this, camera); }
    static void Describe(ri2var::ClassBuilder<CameraEventCallback>& c);
};

struct Camera : Behaviour
{
    void Ctor() { Behaviour::Ctor(); }

    float get_nearClipPlane() { return CameraCalls::get_nearClipPlane(this); }
    float get_farClipPlane() { return CameraCalls::get_farClipPlane(this); }
    float get_orthographicSize() { return CameraCalls::get_orthographicSize(this); }
    void set_orthographicSize(float value) { CameraCalls::set_orthographicSize(this, value); }
    float get_depth() { return CameraCalls::get_depth(this); }
    int32_t get_cullingMask() { return CameraCalls::get_cullingMask(this); }
    int32_t get_eventMask() { return CameraCalls::get_eventMask(this); }
    int32_t get_clearFlags() { return CameraCalls::get_clearFlags(this); }
    void set_rect(Rect value) { CameraCalls::INTERNAL_set_rect(this, &value); }
    Rect get_pixelRect()
    {
        Rect value;
        CameraCalls::INTERNAL_get_pixelRect(this, &value);
        return value;
    }
    Vector3 ScreenToViewportPoint(Vector3 position)
    {
        Vector3 result;
        CameraCalls::INTERNAL_CALL_ScreenToViewportPoint(this, &position, &result);
        return result;
    }
    Ray ScreenPointToRay(Vector3 position)
    {
        Ray result;
        CameraCalls::INTERNAL_CALL_ScreenPointToRay(this, &position, &result);
        return result;
    }
    // The first enabled camera of the game objects tagged "MainCamera", or null.
    static Camera* get_main() { return CameraCalls::get_main(); }
    static int32_t get_allCamerasCount() { return CameraCalls::get_allCamerasCount(); }
    // Fills the array from its start and nulls the slots after the cameras; an
    // array shorter than the camera count throws ArgumentException.
    static int32_t GetAllCameras(ri2var::Array<Camera*>* cameras) { return CameraCalls::GetAllCameras(cameras); }

    // The game object the camera's event layers hit along the ray (the layer-mask
    // argument is not used), or null; null also without physics.
    GameObject* RaycastTry(Ray ray, float distance, int32_t layerMask)
    {
        return CameraCalls::INTERNAL_CALL_RaycastTry(this, &ray, distance, layerMask,
                                                     QueryTriggerInteraction::UseGlobal);
    }
    GameObject* RaycastTry2D(Ray ray, float distance, int32_t layerMask)
    {
        return CameraCalls::INTERNAL_CALL_RaycastTry2D(this, &ray, distance, layerMask);
    }

    static inline CameraEventCallback* preCullCallback;
    static inline CameraEventCallback* preRenderCallback;
    static inline CameraEventCallback* postRenderCallback;

    static void FireOnPreCull(Camera* camera);
    static void FireOnPreRender(Camera* camera);
    static void FireOnPostRender(Camera* camera);

    static void Describe(ri2var::ClassBuilder<Camera>& c);
};

// One change of a culling-group sphere's state: bit 7 visible, bits 0-6 the band.
struct CullingStateEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;

    int32_t get_index() { return index; }
    bool get_isVisible() { return (currentState & 0x80) != 0; }
    bool get_wasVisible() { return (previousState & 0x80) != 0; }
    bool get_hasBecomeVisible() { return get_isVisible() && !get_wasVisible(); }
    bool get_hasBecomeInvisible() { return !get_isVisible() && get_wasVisible(); }
    int32_t get_currentDistance() { return currentState & 0x7F; }
    int32_t get_previousDistance() { return previousState & 0x7F; }

    static void Describe(ri2var::ClassBuilder<CullingStateEvent>& c);
};

// The listener of a culling group's state changes.
struct CullingStateCallback : System::MulticastDelegate
{
    void Invoke(CullingStateEvent sphere) { ri2var::InvokeDelegate<void, CullingStateEvent>(this, sphere); }
    static void Describe(ri2var::ClassBuilder<CullingStateCallback>& c);
};

struct CullingGroup;
namespace CullingGroupCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.CullingGroup::Init()", void(CullingGroup*)> Init;
inline constexpr InternalCall<"RovedEngine.CullingGroup::Dispose()", void(CullingGroup*)> Dispose;
inline constexpr InternalCall<"RovedEngine.CullingGroup::FinalizerFailure()", void(CullingGroup*)> FinalizerFailure;
inline constexpr InternalCall<"RovedEngine.CullingGroup::get_targetCamera()", Camera*(CullingGroup*)> get_targetCamera;
inline constexpr InternalCall<"RovedEngine.CullingGroup::set_targetCamera(RovedEngine.Camera)",
                              void(CullingGroup*, Camera*)>
    set_targetCamera;
inline constexpr InternalCall<"RovedEngine.CullingGroup::SetBoundingSpheres(RovedEngine.Vector4[])",
                              void(CullingGroup*, ri2var::Array<Vector4>*)>
    SetBoundingSpheres;
inline constexpr InternalCall<"RovedEngine.CullingGroup::SetBoundingSphereCount(System.Int32)",
                              void(CullingGroup*, int32_t)>
    SetBoundingSphereCount;
inline constexpr InternalCall<"RovedEngine.CullingGroup::SetBoundingDistances(System.Single[])",
                              void(CullingGroup*, ri2var::Array<float>*)>
    SetBoundingDistances;
inline constexpr InternalCall<"RovedEngine.CullingGroup::INTERNAL_CALL_SetDistanceReferencePoint("
                              "RovedEngine.CullingGroup,RovedEngine.Vector3&)",
                              void(CullingGroup*, Vector3*)>
    INTERNAL_CALL_SetDistanceReferencePoint;
} // namespace CullingGroupCalls

// RovedEngine.CullingGroup: a script's own bounding spheres; the engine hands it
// the changes of their states in batches through SendEvents. It owns its native
// group until Dispose, which must come from the main thread.
struct CullingGroup : System::Object
{
    intptr_t nativeGroup;
    CullingStateCallback* stateChanged;

    // A new group is registered at once; it culls nothing until it has spheres and
    // a target camera.
    void Ctor() { CullingGroupCalls::Init(this); }
    CullingStateCallback* get_onStateChanged() { return stateChanged; }
    void set_onStateChanged(CullingStateCallback* value) { stateChanged = value; }
    Camera* get_targetCamera() { return CullingGroupCalls::get_targetCamera(this); }
    void set_targetCamera(Camera* camera) { CullingGroupCalls::set_targetCamera(this, camera); }
    // Spheres (centre xyz, radius w) read from the array itself, every culling: the
    // group keeps the array; the count says how many of them are in use.
    void SetBoundingSpheres(ri2var::Array<Vector4>* spheres) { CullingGroupCalls::SetBoundingSpheres(this, spheres); }
    void SetBoundingSphereCount(int32_t count) { CullingGroupCalls::SetBoundingSphereCount(this, count); }
    // Ascending band limits (distances; the group compares their squares).
    void SetBoundingDistances(ri2var::Array<float>* distances)
    {
        CullingGroupCalls::SetBoundingDistances(this, distances);
    }
    void SetDistanceReferencePoint(Vector3 point)
    {
        CullingGroupCalls::INTERNAL_CALL_SetDistanceReferencePoint(this, &point);
    }

    // events points at count 8-byte records {int32 index, u8 previous, u8 current,
    // 2 bytes}. The listener is read again before each event: one that clears it
    // makes the next delivery throw NullReferenceException.
    static void SendEvents(CullingGroup* group, intptr_t events, int32_t count);

    void Dispose() { CullingGroupCalls::Dispose(this); }
    // Run by the finalizer of a group never disposed: logs, and has the native
    // group destroyed on the main thread.
    void FinalizerFailure() { CullingGroupCalls::FinalizerFailure(this); }
    void Finalize();

    static void Describe(ri2var::ClassBuilder<CullingGroup>& c);
};
} // namespace RovedEngine
