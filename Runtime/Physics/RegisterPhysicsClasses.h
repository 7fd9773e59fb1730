#pragma once

// Registers Collider, BoxCollider, Rigidbody and PhysicsManager; the physics kit
// starts with the physics manager's class.
void RegisterRuntimePhysicsClasses();
