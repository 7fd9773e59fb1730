/*
 * Connects managed 2D physics code to the native colliders and queries. Calls from scripts arrive
 * in the small functions registered at the end, which unwrap the managed object, call the native
 * method or query and turn native colliders in the results into their managed wrappers. In the
 * other direction, a native contact record becomes a managed collision object for script messages.
 * Both directions create managed objects from one cached block of class pointers, which is built
 * on demand and replaced when script assemblies reload.
 */
#include "Runtime/Physics2D/Physics2DBindings.h"

#include "Managed/Engine/Physics2D/Physics2D.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DQueries.h"

#include <cstring>

namespace
{
constexpr const char* kAssembly = "RovedEngine.dll";
constexpr size_t kLeadingHitBytes = 32;

// Owned here and null between a clear and the next rebuild, so read it through
// GetPhysics2DScriptingClasses, which fills it when needed.
Physics2DScriptingClasses* gClasses = nullptr;

void ClearPhysics2DScriptingClasses()
{
    DeleteWithLabel(gClasses, kMemScriptManager);
    gClasses = nullptr;
}

// The old block is released before the new one is allocated, so references handed out earlier end
// here.
void RebuildPhysics2DScriptingClasses()
{
    ClearPhysics2DScriptingClasses();
    gClasses = NewWithLabel<Physics2DScriptingClasses>(kMemScriptManager);
    gClasses->collision2D = RequireScriptingClass(kAssembly, "RovedEngine", "Collision2D");
    gClasses->contactPoint2D = FindScriptingClass(kAssembly, "RovedEngine", "ContactPoint2D");
    gClasses->raycastHit2D = FindScriptingClass(kAssembly, "RovedEngine", "RaycastHit2D");
}

RovedEngine::Vector2 ToManaged(const Vector2f& v)
{
    return RovedEngine::Vector2{v.x, v.y};
}

// The cast is unchecked: T has to be the managed layout matching the object's real class.
template <typename T> T* Managed(Object* object)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(object));
}

// Precondition: self wraps a live native collider. The box functions below cast the result
// further, so they also need self to be a box collider.
Collider2D& SelfCollider(ScriptingObjectPtr self)
{
    return *static_cast<Collider2D*>(ScriptingWrapperGetNativeSelf(self));
}

// The leading bytes are laid out alike on both sides and are copied in one go. The collider needs
// its own step, because the native struct points at the native object while scripts expect its
// wrapper.
void StoreManagedHit(const RaycastHit2D& native, RovedEngine::RaycastHit2D& managed)
{
    std::memcpy(&managed, &native, kLeadingHitBytes);
    managed.m_Collider = Managed<RovedEngine::Collider2D>(native.collider);
}

// ---- Internal calls ----

void Physics2D_Raycast(Vector2f* origin, Vector2f* direction, float distance, int32_t layerMask, float minDepth,
                       float maxDepth, RovedEngine::RaycastHit2D* hit)
{
    // The query writes its native hit straight into the caller's managed struct, so no copy is
    // needed but the two layouts must agree. On a hit, the native collider pointer is read first
    // and its wrapper then stored. On a miss the collider field is not converted.
    auto* native = reinterpret_cast<RaycastHit2D*>(hit);
    if (Physics2DQueries::Raycast(*origin, *direction, uint32_t(layerMask), nullptr, false, native, 1, distance,
                                  minDepth, maxDepth) == 1)
        hit->m_Collider = Managed<RovedEngine::Collider2D>(native->collider);
}

// The hits are gathered in a temporary native array first, because the managed array needs its
// final length when it is created. No hits give an array of length zero, not null.
ScriptingArrayPtr Physics2D_GetRayIntersectionAll(RovedEngine::Ray* ray, float distance, int32_t layerMask)
{
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    Physics2DQueries::GetRayIntersectionAll(Vector3f{ray->origin.x, ray->origin.y, ray->origin.z},
                                            Vector3f{ray->direction.x, ray->direction.y, ray->direction.z},
                                            uint32_t(layerMask), nullptr, hits, distance);
    ScriptingArrayPtr array = ScriptingArrayNew(GetPhysics2DScriptingClasses().raycastHit2D, hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
        StoreManagedHit(hits[i], *static_cast<RovedEngine::RaycastHit2D*>(ScriptingArrayElementPtr(
                                     array, i, int32_t(sizeof(RovedEngine::RaycastHit2D)))));
    return array;
}

void Collider2D_GetOffset(ScriptingObjectPtr self, Vector2f* offset)
{
    *offset = SelfCollider(self).GetOffset();
}

void Collider2D_SetOffset(ScriptingObjectPtr self, Vector2f* offset)
{
    SelfCollider(self).SetOffset(*offset);
}

ScriptingObjectPtr Collider2D_GetAttachedRigidbody(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(SelfCollider(self).GetAttachedBody(true));
}

void BoxCollider2D_GetSize(ScriptingObjectPtr self, Vector2f* size)
{
    *size = static_cast<BoxCollider2D&>(SelfCollider(self)).GetSize();
}

void BoxCollider2D_SetSize(ScriptingObjectPtr self, Vector2f* size)
{
    static_cast<BoxCollider2D&>(SelfCollider(self)).SetSize(*size);
}
} // namespace

// Don't keep the returned reference across a reload of the script assemblies: the rebuild deletes
// the block it points into.
const Physics2DScriptingClasses& GetPhysics2DScriptingClasses()
{
    // The first use builds the block and has it rebuilt after every reload of the
    // script assemblies and freed before they go.
    static const bool cacheRegistered = (RegisterScriptingClassCacheCallbacks(&RebuildPhysics2DScriptingClasses,
                                                                              &ClearPhysics2DScriptingClasses),
                                         true);
    (void)cacheRegistered;
    // Covers both the first use and a use after the cache was cleared but not yet rebuilt.
    if (gClasses == nullptr)
        RebuildPhysics2DScriptingClasses();
    return *gClasses;
}

// Builds the collision as one side sees it, with record.reversed choosing the side. Returns null
// when a needed class is absent or the object could not be created, so callers must be ready for
// that.
ScriptingObjectPtr CollisionListener2D::CreateCollision2D(const ContactRecord2D& record)
{
    const Physics2DScriptingClasses& classes = GetPhysics2DScriptingClasses();
    if (classes.collision2D == nullptr || classes.contactPoint2D == nullptr)
        return nullptr;
    // The A side is told about B, with the normal and velocity turned round.
    const bool sideA = record.reversed != 0;
    // One sign serves both the normal and the relative velocity. With reversed set, a normal of
    // (0, 1) is reported as (0, -1) and a velocity of (3, -2) as (-3, 2); the contact points are
    // positions and stay as they are.
    const float sign = sideA ? -1.0f : 1.0f;
    Collider2D* collider = sideA ? record.colliderB : record.colliderA;
    Collider2D* other = sideA ? record.colliderA : record.colliderB;
    auto* managedCollider = Managed<RovedEngine::Collider2D>(collider);
    auto* managedOther = Managed<RovedEngine::Collider2D>(other);
    // The array gets exactly pointCount elements, and each is filled in place through its element
    // address. The two wrappers are fetched once above and shared by all points.
    ScriptingArrayPtr contacts = ScriptingArrayNew(classes.contactPoint2D, uintptr_t(record.pointCount));
    for (int32_t i = 0; i < record.pointCount; ++i)
    {
        auto& out = *static_cast<RovedEngine::ContactPoint2D*>(
            ScriptingArrayElementPtr(contacts, uintptr_t(i), int32_t(sizeof(RovedEngine::ContactPoint2D))));
        out.m_Point = ToManaged(record.points[i]);
        out.m_Normal = ToManaged(record.normal * sign);
        out.m_Collider = managedCollider;
        out.m_OtherCollider = managedOther;
    }
    auto* collision = reinterpret_cast<RovedEngine::Collision2D*>(ScriptingObjectNew(classes.collision2D));
    if (collision == nullptr)
        return nullptr;
    // The rigidbody comes from the same side as collider: owner B when A is being told, otherwise
    // owner A.
    collision->m_Rigidbody = Managed<RovedEngine::Rigidbody2D>(sideA ? record.ownerB : record.ownerA);
    collision->m_Collider = managedCollider;
    collision->m_Contacts = reinterpret_cast<ri2var::Array<RovedEngine::ContactPoint2D>*>(contacts);
    collision->m_RelativeVelocity = ToManaged(record.relativeVelocity * sign);
    collision->m_Enabled = record.enabled;
    return reinterpret_cast<ScriptingObjectPtr>(collision);
}

// Each managed declaration is paired with a native function by hand, so the parameter lists on
// both sides must stay in step; a change to one needs the same change to the other.
void RegisterPhysics2DInternalCalls()
{
    RegisterInternalCall(RovedEngine::Physics2DCalls::INTERNAL_CALL_Internal_Raycast, &Physics2D_Raycast);
    RegisterInternalCall(RovedEngine::Physics2DCalls::INTERNAL_CALL_GetRayIntersectionAll,
                         &Physics2D_GetRayIntersectionAll);
    RegisterInternalCall(RovedEngine::Collider2DCalls::INTERNAL_get_offset, &Collider2D_GetOffset);
    RegisterInternalCall(RovedEngine::Collider2DCalls::INTERNAL_set_offset, &Collider2D_SetOffset);
    RegisterInternalCall(RovedEngine::Collider2DCalls::get_attachedRigidbody, &Collider2D_GetAttachedRigidbody);
    RegisterInternalCall(RovedEngine::Collider2DCalls::INTERNAL_get_size, &BoxCollider2D_GetSize);
    RegisterInternalCall(RovedEngine::Collider2DCalls::INTERNAL_set_size, &BoxCollider2D_SetSize);
}
