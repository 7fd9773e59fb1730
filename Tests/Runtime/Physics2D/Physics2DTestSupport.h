#pragma once

// A fresh 2D world, the 2D module, settings and a time manager per test; game
// objects with 2D colliders and test bodies made the way loading makes them. A
// ContactLog2D component records the 2D messages that reach its game object.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsBody2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"

#include <functional>
#include <string>
#include <vector>

class ContactLog2D : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(ContactLog2D, Roved::Component, 256)
public:
    struct Event
    {
        std::string message;
        std::string receiver;
        std::string other;        // the other collider's game object
        Vector2f normal;          // of a collision, as the receiver's side sees it
        Vector2f relativeVelocity; // likewise
    };
    static std::vector<Event>& Log();
    static int Count(const std::string& message, const std::string& receiver);
    // Called after each recorded message.
    static std::function<void(const Event&)>& OnMessage();

    explicit ContactLog2D(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}
};

// A joint holding its body at a point of the ground: reaction force and torque
// come from Box2D's revolute joint.
class TestJoint2D : public PhysicsJoint2D
{
    ROVED_DECLARE_OBJECT_CLASS(TestJoint2D, PhysicsJoint2D, 257)
public:
    explicit TestJoint2D(MemoryLabel label, ObjectCreationMode mode) : PhysicsJoint2D(label, mode) {}
    // A motor turning the body: its reaction torque is the motor's, up to the maximum.
    float motorSpeed = 0.0f;
    float maxMotorTorque = 0.0f;

protected:
    b2Joint* CreateJoint() override;
};

// An effector that notes each hook's call as "begin <own> <other>" or
// "presolve <own> <other>", refuses contacts with the rejected object and ignores
// the ignored one.
class TestEffector2D : public Effector2D
{
    ROVED_DECLARE_OBJECT_CLASS(TestEffector2D, Effector2D, 249)
public:
    explicit TestEffector2D(MemoryLabel label, ObjectCreationMode mode) : Effector2D(label, mode) {}
    bool AcceptContact(bool ownIsA, Collider2D& own, Collider2D& other, b2Contact& contact) override;
    void OnBeginContact(const Effector2DContact& contact) override;
    void OnPreSolve(const Effector2DContact& contact, Collider2D& own, Collider2D& other,
                    b2Contact& boxContact) override;
    bool IgnoresCollider(const Collider2D& other) const override;

    std::vector<std::string> calls;
    std::string rejected;
    std::string ignored;
};

class Physics2DTest : public SceneObjectTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    Physics2DSettings& Settings() { return *m_Settings; }
    Physics2DManager& Manager() { return *GetPhysics2DManager(); }
    CollisionListener2D& Listener() { return GetPhysics2DWorld()->contactListener; }
    BoxCollider2D& AddBox(GameObject& gameObject, const Vector2f& size = Vector2f{1, 1}, bool trigger = false);
    GameObject& MakeBox(const char* name, const Vector3f& position, const Vector2f& size = Vector2f{1, 1},
                        bool trigger = false);
    PolygonCollider2D& AddPolygon(GameObject& gameObject, const std::vector<std::vector<Vector2f>>& paths);
    PhysicsBody2D& AddBody(GameObject& gameObject);
    ContactLog2D& AddLog(GameObject& gameObject);
    void Step(int count = 1);

    TimeManager* m_Time = nullptr;
    Physics2DSettings* m_Settings = nullptr;
};
