/*
 * Owns the single 2D world holder behind a file-level pointer that the accessor, the renewal and
 * both loop hooks share. Creation does nothing when a holder exists, and destruction nothing when
 * there is none. Renewal swaps only the Box2D world and ground body inside the holder, so holder
 * pointers survive it while saved b2World or ground body pointers do not.
 */
#include "Runtime/Physics2D/Physics2DWorld.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <box2d/box2d.h>

namespace
{
Physics2DWorld* gWorld = nullptr;

void MakeWorld(Physics2DWorld& holder, const Vector2f& gravity)
{
    holder.world = new b2World(b2Vec2(gravity.x, gravity.y));
    holder.world->SetContactListener(&holder.contactListener);
    holder.world->SetContactFilter(&holder.contactFilter);
    b2BodyDef ground;
    ground.type = b2_staticBody;
    ground.awake = true;
    ground.allowSleep = true;
    ground.enabled = true;
    ground.gravityScale = 1.0f;
    holder.groundBody = holder.world->CreateBody(&ground);
}

void DropWorld(Physics2DWorld& holder)
{
    // The ground body belongs to this world, so it is destroyed while the world still exists.
    holder.world->DestroyBody(holder.groundBody);
    holder.groundBody = nullptr;
    delete holder.world;
    holder.world = nullptr;
}
} // namespace

Physics2DWorld* GetPhysics2DWorld()
{
    return gWorld;
}

void CreatePhysics2DWorld(const Vector2f& gravity)
{
    if (gWorld != nullptr)
        return;
    gWorld = NewWithLabel<Physics2DWorld>(kMemPhysics);
    gWorld->manager = GetPhysics2DManager();
    MakeWorld(*gWorld, gravity);
}

void DestroyPhysics2DWorld()
{
    if (gWorld == nullptr)
        return;
    DropWorld(*gWorld);
    gWorld->manager = nullptr;
    gWorld->contactListener.Clear();
    DeleteWithLabel(gWorld, kMemPhysics);
    gWorld = nullptr;
}

void RecreateEmptyPhysics2DWorld()
{
    if (gWorld == nullptr)
        return;
    b2World& world = *gWorld->world;
    // The ground body itself counts as one: a count of 1 can be renewed, a count of 2 keeps the
    // world.
    if (world.GetBodyCount() > 1 || world.GetJointCount() != 0 || gWorld->groundBody->GetFixtureList() != nullptr ||
        gWorld->groundBody->GetJointList() != nullptr)
        return;
    DropWorld(*gWorld);
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    // Without loaded settings the world gets the same gravity as the settings' default.
    MakeWorld(*gWorld, settings != nullptr ? settings->GetGravity() : Vector2f{0.0f, -9.81f});
}

void Physics2DSimulateHook()
{
    if (gWorld != nullptr && gWorld->manager != nullptr)
        gWorld->manager->Simulate();
}

void Physics2DAfterFixedStepsHook()
{
    if (gWorld != nullptr && gWorld->manager != nullptr)
        gWorld->manager->UpdateTransforms();
}
