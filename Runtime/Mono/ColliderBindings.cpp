// Internal calls of RovedEngine.Collider. A collider's rigid body is the body its
// physics shape's actor belongs to, and null without a shape; the player's engine
// has no 3D physics module, so no collider ever has a shape.

#include "Managed/Engine/Collider.h"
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
} // namespace

void RegisterColliderInternalCalls()
{
    RegisterInternalCall(RovedEngine::ColliderCalls::get_attachedRigidbody, &Collider_get_attachedRigidbody);
}
