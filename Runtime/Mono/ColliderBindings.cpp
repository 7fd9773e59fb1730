// Internal calls of RovedEngine.Collider and the ray casts of RovedEngine.Physics.
// A collider's rigid body is the body its physics shape's actor belongs to, and
// null without a shape; without a 3D physics module no collider has a shape and a
// ray hits nothing. A physics module registers its own answers over these.

#include "Managed/Engine/Collider.h"
#include "Managed/Engine/Physics.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
ScriptingObjectPtr Collider_get_attachedRigidbody(ScriptingObjectPtr self)
{
    ScriptingWrapperGetNativeSelf(self);
    return nullptr;
}

bool Physics_Raycast(RovedEngine::Vector3*, RovedEngine::Vector3*, RovedEngine::RaycastHit* hit, float, int32_t,
                     RovedEngine::QueryTriggerInteraction)
{
    *hit = RovedEngine::RaycastHit{};
    return false;
}

ScriptingArrayPtr Physics_RaycastAll(RovedEngine::Vector3*, RovedEngine::Vector3*, float, int32_t,
                                     RovedEngine::QueryTriggerInteraction)
{
    return reinterpret_cast<ScriptingArrayPtr>(ri2var::NewArray<RovedEngine::RaycastHit>(0));
}
} // namespace

void RegisterColliderInternalCalls()
{
    RegisterInternalCall(RovedEngine::ColliderCalls::get_attachedRigidbody, &Collider_get_attachedRigidbody);
    RegisterInternalCall(RovedEngine::PhysicsCalls::INTERNAL_CALL_Internal_Raycast, &Physics_Raycast);
    RegisterInternalCall(RovedEngine::PhysicsCalls::INTERNAL_CALL_RaycastAll, &Physics_RaycastAll);
}
