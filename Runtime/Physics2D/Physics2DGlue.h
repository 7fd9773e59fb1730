#pragma once

// Small pieces shared by the 2D glue: what the user data of Box2D's fixtures and
// bodies point at, and the world of the holder.

#include "Runtime/Physics2D/Physics2DWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <cstdint>

class Collider2D;
class PhysicsBody2D;

// The collider that made the fixture (null for fixtures the engine did not make).
inline Collider2D* ColliderOfFixture(const b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

// The component owning the body; null for the ground body.
inline PhysicsBody2D* OwnerOfBody(const b2Body* body)
{
    return body != nullptr ? reinterpret_cast<PhysicsBody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer)
                           : nullptr;
}

inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.29578f;

// Null while no world exists.
inline b2World* GetBox2DWorld()
{
    Physics2DWorld* holder = GetPhysics2DWorld();
    return holder != nullptr ? holder->world : nullptr;
}
