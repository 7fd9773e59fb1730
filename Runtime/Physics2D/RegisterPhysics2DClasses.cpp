/*
 * Enters the 2D physics classes in the class registry with their start-up and clean-up callbacks,
 * while a static initializer adds the module's script calls.
 */
#include "Runtime/Physics2D/RegisterPhysics2DClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DBindings.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"

namespace Physics2DClasses
{
// Joins the scripting layer's lists when the program starts (this file is always
// linked: the class list calls it).
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterPhysics2DInternalCalls), true);
} // namespace Physics2DClasses

void RegisterRuntimePhysics2DClasses()
{
    RegisterClassCallback(Physics2DSettings::kClassID, &Physics2DSettings::RegisterClass, &InitializePhysics2DSettingsClass,
                          nullptr, &CleanupPhysics2DSettingsClass);
    RegisterClassCallback(Collider2D::kClassID, &Collider2D::RegisterClass, &InitializeCollider2DClass, nullptr,
                          nullptr);
    // Null callbacks mean that the class has no set-up or clean-up of its own.
    RegisterClassCallback(BoxCollider2D::kClassID, &BoxCollider2D::RegisterClass, nullptr, nullptr, nullptr);
    // InitializeClass registers the renamed path field, so it must be passed here for data stored
    // under the former name to be read.
    RegisterClassCallback(PolygonCollider2D::kClassID, &PolygonCollider2D::RegisterClass,
                          &PolygonCollider2D::InitializeClass, nullptr, nullptr);
}
