#pragma once

// The one holder of the 2D world: the Box2D world, its static ground body (every
// collider without a body of its own lies on it), the contact listener and the
// contact filter. It lives from the class initialisation of the 2D settings to
// their cleanup; every 2D piece reaches it through GetPhysics2DWorld.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DQueries.h"

#include <cstdint>

class b2Body;
class b2World;
class Physics2DManager;

struct Physics2DWorld
{
    Physics2DManager* manager = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    CollisionListener2D contactListener;
    ContactFilter2D contactFilter;
};

// Null while no world exists.
Physics2DWorld* GetPhysics2DWorld();
// Makes the holder and its world with the gravity.
void CreatePhysics2DWorld(const Vector2f& gravity);
void DestroyPhysics2DWorld();
// After the scene-change unload has destroyed the previous scenes' objects (run
// once per unload step, with the 3D scene's renewal): a world left with nothing
// but its ground body (no fixture, no joint) is replaced by a fresh one with the
// settings' gravity.
void RecreateEmptyPhysics2DWorld();

// The player loop's 2D hooks: one fixed step after the 3D one, and the poses
// between steps after the fixed-step loop; nothing while no world exists.
void Physics2DSimulateHook();
void Physics2DAfterFixedStepsHook();
