#pragma once

// The managed side of 3D physics the engine builds: the cache of managed physics
// classes and the collision object handed to the collision messages.

#include "Runtime/BaseClasses/ScriptingTypes.h"

struct ContactReport;
struct RaycastHit;
template <typename T> class dynamic_array;

struct PhysicsScriptingClasses
{
    ScriptingClassPtr clothSphereColliderPair = nullptr;
    ScriptingClassPtr collision = nullptr;
    ScriptingClassPtr contactPoint = nullptr;
    ScriptingClassPtr controllerColliderHit = nullptr;
    ScriptingClassPtr raycastHit = nullptr;
};

const PhysicsScriptingClasses& GetPhysicsScriptingClasses();
// The managed collision of the report, told from its current side.
ScriptingObjectPtr CreateScriptCollision(const ContactReport& report);
// A managed RaycastHit array of the hits, colliders replaced by their managed
// objects; empty for null.
ScriptingArrayPtr RaycastHitsToManagedArray(const dynamic_array<RaycastHit>* hits);
void RegisterPhysicsInternalCalls();
