/*
 * Connects script calls to the native physics objects and turns native query and contact results
 * into managed ones. Registration binds each script entry point to a small function that unpacks
 * its arguments, calls the manager, body or collider, and wraps what comes back. Raycast results
 * are copied into managed structs, and contact reports become a managed collision object seen from
 * one of the two sides. These conversions share one cache of scripting classes, which is built on
 * first use and can be cleared or rebuilt through registered callbacks.
 */
#include "Runtime/Physics/PhysicsBindings.h"

#include "Managed/Engine/Physics/Physics.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

#include <cstring>

namespace
{
constexpr const char* kAssembly = "RovedEngine.dll";
constexpr float kShortestDirection = 1e-5f;

// Owned here and null until first needed. Clearing or rebuilding deletes the object, so a
// reference obtained earlier must not be kept across either.
PhysicsScriptingClasses* gClasses = nullptr;

void ClearPhysicsScriptingClasses()
{
    delete gClasses;
    gClasses = nullptr;
}

void RebuildPhysicsScriptingClasses()
{
    // Dropping the old cache first lets this run repeatedly without leaking, and no class pointer
    // from the previous set survives.
    ClearPhysicsScriptingClasses();
    gClasses = new PhysicsScriptingClasses();
    gClasses->clothSphereColliderPair = FindScriptingClass(kAssembly, "RovedEngine", "ClothSphereColliderPair");
    gClasses->collision = RequireScriptingClass(kAssembly, "RovedEngine", "Collision");
    gClasses->contactPoint = FindScriptingClass(kAssembly, "RovedEngine", "ContactPoint");
    gClasses->controllerColliderHit = RequireScriptingClass(kAssembly, "RovedEngine", "ControllerColliderHit");
    gClasses->raycastHit = FindScriptingClass(kAssembly, "RovedEngine", "RaycastHit");
}

// A null collider is reported to scripts as instance ID 0.
int32_t InstanceIDOf(const Collider* collider)
{
    return collider != nullptr ? collider->GetInstanceID() : 0;
}

RovedEngine::Vector3 ToManaged(const Vector3f& v)
{
    return RovedEngine::Vector3{v.x, v.y, v.z};
}

// Everything before the last pointer-sized field is copied as raw bytes, so the native and managed
// structs must keep the same layout with the collider last. The collider is set separately because
// scripts need its wrapper, not the native pointer.
void StoreManagedHit(const RaycastHit& native, RovedEngine::RaycastHit& managed)
{
    std::memcpy(&managed, &native, sizeof(RaycastHit) - sizeof(void*));
    managed.m_Collider = reinterpret_cast<RovedEngine::Collider*>(GetOrCreateScriptingWrapper(native.collider));
}

// ---- Internal calls --------------------------------------------------------------------

ScriptingArrayPtr Physics_RaycastAll(Vector3f* origin, Vector3f* direction, float maxDistance, int32_t layerMask,
                                     RovedEngine::QueryTriggerInteraction rule)
{
    const float length = Magnitude(*direction);
    const dynamic_array<RaycastHit>* hits = nullptr;
    // A direction too short to normalise, or a missing manager, leaves hits null, and the script
    // then receives an empty array rather than null.
    if (length > kShortestDirection)
    {
        // Dividing by the length makes the ray independent of the vector's scale: (0, 0, 2) and
        // (0, 0, 5) both go in as (0, 0, 1) with the same maxDistance.
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            hits = &manager->RaycastAll(*origin, *direction / length, uint32_t(layerMask), int32_t(rule),
                                        maxDistance);
    }
    return RaycastHitsToManagedArray(hits);
}

bool Physics_Raycast(Vector3f* origin, Vector3f* direction, RovedEngine::RaycastHit* hit, float maxDistance,
                     int32_t layerMask, RovedEngine::QueryTriggerInteraction rule)
{
    // Cleared before any early return, so a miss leaves a null collider. The other fields of the
    // hit are not touched on a miss.
    hit->m_Collider = nullptr;
    const float length = Magnitude(*direction);
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    // Written as a negated comparison so that a NaN length is rejected as well as a short one.
    if (!(length > kShortestDirection) || manager == nullptr)
        return false;
    RaycastHit native;
    if (!manager->Raycast(*origin, *direction / length, native, uint32_t(layerMask), int32_t(rule), maxDistance))
        return false;
    StoreManagedHit(native, *hit);
    return true;
}

// The cast is unchecked, so this may serve only calls registered on the Rigidbody script type.
Rigidbody& SelfBody(ScriptingObjectPtr self)
{
    return *static_cast<Rigidbody*>(ScriptingWrapperGetNativeSelf(self));
}

void Rigidbody_MovePosition(ScriptingObjectPtr self, Vector3f* position)
{
    SelfBody(self).MovePosition(*position);
}

void Rigidbody_MoveRotation(ScriptingObjectPtr self, Quaternionf* rotation)
{
    SelfBody(self).MoveRotation(*rotation);
}

ScriptingObjectPtr Collider_get_attachedRigidbody(ScriptingObjectPtr self)
{
    auto* collider = static_cast<Collider*>(ScriptingWrapperGetNativeSelf(self));
    return GetOrCreateScriptingWrapper(collider->GetAttachedRigidbody());
}
} // namespace

// Null and an empty list both give an array of length 0. Elements are filled in place, and the
// stride is the native struct's size, which therefore has to equal the managed one.
ScriptingArrayPtr RaycastHitsToManagedArray(const dynamic_array<RaycastHit>* hits)
{
    const size_t count = hits != nullptr ? hits->size() : 0;
    ScriptingArrayPtr array = ScriptingArrayNew(GetPhysicsScriptingClasses().raycastHit, count);
    for (size_t i = 0; i < count; ++i)
        StoreManagedHit((*hits)[i], *static_cast<RovedEngine::RaycastHit*>(
                                        ScriptingArrayElementPtr(array, i, int32_t(sizeof(RaycastHit)))));
    return array;
}

const PhysicsScriptingClasses& GetPhysicsScriptingClasses()
{
    // Builds the cache on demand, so conversions work even if no callback has run yet, and again
    // after a clear.
    if (gClasses == nullptr)
        RebuildPhysicsScriptingClasses();
    return *gClasses;
}

// Builds the collision as seen by one side of the report. Side 1 sees B as its own collider and A
// as the other; any other value sees the reverse. Returns null if a needed class is missing or the
// object cannot be created.
ScriptingObjectPtr CreateScriptCollision(const ContactReport& report)
{
    const PhysicsScriptingClasses& classes = GetPhysicsScriptingClasses();
    if (classes.collision == nullptr || classes.contactPoint == nullptr)
        return nullptr;
    const bool sideA = report.side == 1;
    ScriptingArrayPtr contacts = ScriptingArrayNew(classes.contactPoint, report.points.size());
    for (size_t i = 0; i < report.points.size(); ++i)
    {
        const ContactReportPoint& point = report.points[i];
        auto& out = *static_cast<RovedEngine::ContactPoint*>(
            ScriptingArrayElementPtr(contacts, i, int32_t(sizeof(RovedEngine::ContactPoint))));
        out.m_Point = ToManaged(point.point);
        // The normal is flipped for side 1, so a stored (0, 1, 0) becomes (0, -1, 0) there and
        // stays as it is for the other side.
        out.m_Normal = ToManaged(sideA ? point.normal * -1.0f : point.normal);
        out.m_ThisColliderInstanceID = InstanceIDOf(sideA ? point.colliderB : point.colliderA);
        out.m_OtherColliderInstanceID = InstanceIDOf(sideA ? point.colliderA : point.colliderB);
        out.m_Separation = point.separation;
    }
    auto* collision = reinterpret_cast<RovedEngine::Collision*>(ScriptingObjectNew(classes.collision));
    if (collision == nullptr)
        return nullptr;
    collision->m_Impulse = ToManaged(report.totalImpulse);
    // The sign rule is the opposite of the normal's: side 1 gets the stored velocity and the other
    // side gets it negated. The impulse above is the same for both.
    collision->m_RelativeVelocity = ToManaged(sideA ? report.relativeVelocity : report.relativeVelocity * -1.0f);
    // The body and collider given here are those of the opposite side, matching the other-collider
    // ID in each contact point.
    collision->m_Rigidbody = reinterpret_cast<RovedEngine::Rigidbody*>(
        GetOrCreateScriptingWrapper(sideA ? report.rigidbodyA : report.rigidbodyB));
    collision->m_Collider = reinterpret_cast<RovedEngine::Collider*>(
        GetOrCreateScriptingWrapper(sideA ? report.colliderA : report.colliderB));
    collision->m_Contacts = reinterpret_cast<ri2var::Array<RovedEngine::ContactPoint>*>(contacts);
    return reinterpret_cast<ScriptingObjectPtr>(collision);
}

void RegisterPhysicsInternalCalls()
{
    // A function-local static is initialised once, so repeated registration adds the cache
    // callbacks a single time. The comma expression only supplies a value to store, whereas the
    // internal calls below are registered on every run.
    static const bool cacheRegistered =
        (RegisterScriptingClassCacheCallbacks(&RebuildPhysicsScriptingClasses, &ClearPhysicsScriptingClasses), true);
    (void)cacheRegistered;
    RegisterInternalCall(RovedEngine::PhysicsCalls::INTERNAL_CALL_RaycastAll, &Physics_RaycastAll);
    RegisterInternalCall(RovedEngine::PhysicsCalls::INTERNAL_CALL_Internal_Raycast, &Physics_Raycast);
    RegisterInternalCall(RovedEngine::RigidbodyCalls::INTERNAL_CALL_MovePosition, &Rigidbody_MovePosition);
    RegisterInternalCall(RovedEngine::RigidbodyCalls::INTERNAL_CALL_MoveRotation, &Rigidbody_MoveRotation);
    RegisterInternalCall(RovedEngine::ColliderCalls::get_attachedRigidbody, &Collider_get_attachedRigidbody);
}
