#include "Runtime/Physics/RegisterPhysicsClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsBindings.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"

namespace PhysicsClasses
{
// Joins the scripting layer's lists when the program starts (this file is always
// linked: the class list calls it).
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterPhysicsInternalCalls), true);
} // namespace PhysicsClasses

void RegisterRuntimePhysicsClasses()
{
    RegisterClassCallback(PhysicsManager::kClassID, &PhysicsManager::RegisterClass, &InitializePhysics, nullptr,
                          &CleanupPhysics);
    RegisterClassCallback(Collider::kClassID, &Collider::RegisterClass, &InitializeColliderClass, nullptr, nullptr);
    RegisterClassCallback(BoxCollider::kClassID, &BoxCollider::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(Rigidbody::kClassID, &Rigidbody::RegisterClass, &InitializeRigidbodyClass, nullptr, nullptr);
}
