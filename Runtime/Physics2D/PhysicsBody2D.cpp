/*
 * Ties body and joint components to the Box2D objects made for them, with each Box2D object's user
 * data pointing back at its component. Activating a body creates it from the transform, moves the
 * colliders below onto it and runs the mass pass, which ends by rebuilding the freeze joints.
 * Velocities set from outside wait in the interpolation record until the apply methods hand them
 * to Box2D. Deactivation must move colliders and rebuild joints before the body is destroyed,
 * because Box2D destroys a body's fixtures and joints along with it.
 */
#include "Runtime/Physics2D/PhysicsBody2D.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DGlue.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

// Registered under the name of its managed class.
ROVED_IMPLEMENT_OBJECT_CLASS(PhysicsBody2D, "Rigidbody2D", false)
ROVED_IMPLEMENT_OBJECT_CLASS(PhysicsJoint2D, "PhysicsJoint2D", true)

namespace
{
// Steps shorter than this report no reaction, which keeps the 1 / step below finite.
constexpr float kShortestStep = 0.0001f;


// The twist of a rotation about the world Z axis, in radians.
float TwistAboutZ(Quaternionf q)
{
    // q and -q are the same rotation; making w non-negative keeps the angle within -pi to pi. A
    // quarter turn has z = w = 0.7071, so atan2 gives pi/4 and the result is pi/2; with both signs
    // flipped the answer is the same.
    if (q.w < 0.0f)
        q = -q;
    return 2.0f * std::atan2(q.z, q.w);
}

PhysicsJoint2D* JointComponentOf(const b2Joint* joint)
{
    // Null for the freeze joints, whose user data is never set; callers use that to pass over
    // them.
    return reinterpret_cast<PhysicsJoint2D*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
}

void HandleBodyTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<PhysicsBody2D*>(receiver)->TransformChanged(uint32_t(data.value));
}

// A wheel joint to the ground body holds the anchor on a line along the axis and leaves rotation
// free. The axis is therefore the direction that stays free, not the frozen one. The anchor is the
// centre of mass at the time of the call, so the joint has to be made after the mass data is set.
b2Joint* MakeFreezeJoint(b2Body& body, const b2Vec2& axis)
{
    Physics2DWorld* holder = GetPhysics2DWorld();
    b2WheelJointDef definition;
    definition.Initialize(holder->groundBody, &body, body.GetWorldCenter(), axis);
    definition.stiffness = 0.0f; // no spring: free along the axis
    definition.damping = 0.0f;
    definition.enableMotor = false;
    // Without this, Box2D would stop the body from colliding with colliders that lie on the ground
    // body.
    definition.collideConnected = true;
    return holder->world->CreateJoint(&definition);
}
} // namespace

// ---- Mass pass ---------------------------------------------------------------------------------

void ResetBodyMass2D(b2Body& body)
{
    // The user data is the component set in AddToManagers; it is null for the ground body.
    auto* owner = reinterpret_cast<PhysicsBody2D*>(body.GetUserData().pointer);
    if (owner == nullptr || body.GetType() != b2_dynamicBody)
    {
        body.ResetMassData();
        return;
    }
    // Box2D resets the mass its own way when the flag changes; the pass below follows.
    body.SetFixedRotation((owner->GetConstraints() & PhysicsBody2D::kFreezeRotation) != 0);

    float mass = 0.0f;
    float inertia = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        // Triggers and zero-density fixtures are left out of the mass, the centre and the inertia
        // alike.
        if (fixture->GetDensity() == 0.0f || fixture->IsSensor())
            continue;
        b2MassData data;
        fixture->GetMassData(&data);
        mass += data.mass;
        // Sums centres weighted by mass, divided by the total below: masses 1 and 3 at x = 0 and x
        // = 4 give 12 / 4 = 3.
        centre += data.mass * data.center;
        // Box2D reports this inertia about the body's origin, not about the fixture's centre.
        inertia += data.I;
    }
    if (mass > 0.0f)
        centre *= 1.0f / mass;
    // With no contributing fixture the mass counts as 1, which also keeps the division by massUsed
    // below valid.
    const float massUsed = mass > 0.0f ? mass : 1.0f;
    if (owner->GetUseAutoMass())
        owner->SetMass(std::clamp(massUsed, 0.0001f, 1000000.0f));
    const float ownerMass = owner->GetMass();

    float centralInertia = 0.0f;
    if (!body.IsFixedRotation())
    {
        if (owner->HasInertia())
            centralInertia = owner->GetInertia();
        else if (inertia > 0.0f)
            centralInertia = (inertia - massUsed * b2Dot(centre, centre)) * (ownerMass / massUsed);
        else
            centralInertia = 1.0f;
    }
    // The override comes after the inertia step, which needs the centre computed from the
    // fixtures.
    if (owner->HasCentreOfMass())
        centre.Set(owner->GetCentreOfMass().x, owner->GetCentreOfMass().y);
    b2MassData result;
    result.mass = ownerMass;
    result.center = centre;
    // SetMassData expects inertia about the origin and subtracts mass times the squared centre
    // distance itself. Continuing the example, 4 + 4 * 9 = 40 goes in and Box2D keeps 4 about the
    // centre.
    result.I = centralInertia + ownerMass * b2Dot(centre, centre);
    body.SetMassData(&result);
    // Comes last because the freeze joints anchor at the centre of mass just set. The rotation
    // flag already matches, so setting it again does not make Box2D reset the mass.
    owner->ApplyMassSettings(true);
}

// ---- PhysicsBody2D -------------------------------------------------------------------------------

PhysicsBody2D::PhysicsBody2D(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_Record.body = this;
}

PhysicsBody2D::~PhysicsBody2D() = default;

void PhysicsBody2D::AddToManagers()
{
    b2World* world = GetBox2DWorld();
    // An existing body makes a repeated call do nothing.
    if (world == nullptr || m_Body != nullptr)
        return;
    const Transform& transform = *GetGameObject().GetTransform();
    const Vector3f position = transform.GetPosition();
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.position.Set(position.x, position.y);
    definition.angle = TwistAboutZ(transform.GetRotation());
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Body = world->CreateBody(&definition);
    // All three poses start equal, so there is no movement between them before the first step.
    m_Record.currentPosition = m_Record.previousPosition = m_Record.lastPosition = position;
    m_Record.currentRotation = m_Record.previousRotation = m_Record.lastRotation = transform.GetRotation();
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        // Bodies are grouped by transform depth; anything deeper than the last bucket shares it.
        manager->AddBody(*this, std::min(transform.GetDepth(), Physics2DManager::kBucketCount - 1));
        manager->RequestInterpolationRebuild();
    }
    RecreateColliders(nullptr);
    // Runs even if no collider moved over, so a body without fixtures still gets its owner's mass
    // and freeze joints.
    ResetBodyMass2D(*m_Body);
}

void PhysicsBody2D::RemoveFromManagers()
{
    // Lets CleanupBeforeDelete call this again after a normal deactivation.
    if (m_Body == nullptr)
        return;
    // The colliders must leave first, with this body excluded as their new carrier, since
    // DestroyBody would destroy their fixtures. Without a game object there is no hierarchy to
    // walk, so the fixtures lead to them instead.
    if (GetGameObjectPtr() != nullptr)
        RecreateColliders(this);
    else
        MoveFixturesOff();
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr;)
    {
        // Recreate destroys the joint and this edge with it, so the next edge is read first.
        b2JointEdge* next = edge->next;
        if (PhysicsJoint2D* joint = JointComponentOf(edge->joint))
            joint->Recreate(false);
        edge = next;
    }
    // Only the pointers are cleared: DestroyBody below destroys the freeze joints with the body.
    m_FreezeJointX = m_FreezeJointY = nullptr;
    if (b2World* world = GetBox2DWorld())
        world->DestroyBody(m_Body);
    m_Body = nullptr;
    m_BucketNode.RemoveFromList();
    m_Record.node.RemoveFromList();
}

// Taken off its game object, the body finds its colliders through its fixtures:
// each builds its shapes again on whatever body now carries it.
void PhysicsBody2D::MoveFixturesOff()
{
    // Colliders are collected before any is rebuilt, because rebuilding changes the fixture list
    // being walked. A collider with three fixtures is listed, and so rebuilt, once.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (Collider2D* collider = ColliderOfFixture(fixture);
            collider != nullptr && std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
            colliders.push_back(collider);
    for (Collider2D* collider : colliders)
        collider->RecreateShapes(true, this);
}

void PhysicsBody2D::CleanupBeforeDelete()
{
    RemoveFromManagers();
    Super::CleanupBeforeDelete();
}

void PhysicsBody2D::RecreateColliders(const PhysicsBody2D* excluded)
{
    // A lambda cannot name itself, so it is passed to itself to recurse. The walk does not stop at
    // children with a body of their own; it skips only colliders not added to their managers.
    const auto visit = [&](auto&& self, Transform& transform) -> void {
        GameObject& gameObject = transform.GetGameObject();
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Roved::Component& component = gameObject.GetComponentAtIndex(i);
            if (component.IsDerivedFrom(ClassID::Collider2D))
            {
                auto& collider = static_cast<Collider2D&>(component);
                if (collider.IsAddedToManagers())
                    collider.RecreateShapes(true, excluded);
            }
        }
        for (Transform* child : transform.GetChildren())
            self(self, *child);
    };
    visit(visit, *GetGameObject().GetTransform());
}

bool PhysicsBody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

bool PhysicsBody2D::IsBodyActive() const
{
    return m_Body != nullptr && m_Body->IsEnabled();
}

Vector2f PhysicsBody2D::GetVelocity() const
{
    // A waiting value wins, so a read straight after SetVelocity returns what was set, even
    // without a body.
    if (m_Record.hasPendingVelocity)
        return m_Record.pendingVelocity;
    if (m_Body == nullptr)
        return Vector2f{0.0f, 0.0f};
    const b2Vec2 v = m_Body->GetLinearVelocity();
    return Vector2f{v.x, v.y};
}

float PhysicsBody2D::GetAngularVelocity() const
{
    if (m_Record.hasPendingAngularVelocity)
        return m_Record.pendingAngularVelocity * kRadiansToDegrees;
    return m_Body != nullptr ? m_Body->GetAngularVelocity() * kRadiansToDegrees : 0.0f;
}

void PhysicsBody2D::SetVelocity(const Vector2f& velocity)
{
    m_Record.pendingVelocity = velocity;
    m_Record.hasPendingVelocity = 1;
}

void PhysicsBody2D::SetAngularVelocity(float degreesPerSecond)
{
    // The record holds radians and the interface degrees: 180 is stored as about 3.1416 and read
    // back as 180.
    m_Record.pendingAngularVelocity = degreesPerSecond * kDegreesToRadians;
    m_Record.hasPendingAngularVelocity = 1;
}

void PhysicsBody2D::ApplyPendingVelocity()
{
    // Without a body the value stays pending and is applied once one exists.
    if (m_Body == nullptr || !m_Record.hasPendingVelocity)
        return;
    m_Record.hasPendingVelocity = 0;
    if (m_Body->GetType() != b2_staticBody)
    {
        const b2Vec2 velocity(m_Record.pendingVelocity.x, m_Record.pendingVelocity.y);
        // A zero velocity does not wake a sleeping body.
        if (velocity.x != 0.0f || velocity.y != 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetLinearVelocity(velocity);
    }
    m_Body->SetLinearDamping(m_LinearDrag);
}

void PhysicsBody2D::ApplyPendingAngularVelocity()
{
    if (m_Body == nullptr || !m_Record.hasPendingAngularVelocity)
        return;
    m_Record.hasPendingAngularVelocity = 0;
    // Static bodies and bodies with fixed rotation drop the pending value, since the flag is
    // already cleared.
    if (m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation())
    {
        if (m_Record.pendingAngularVelocity != 0.0f)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(m_Record.pendingAngularVelocity);
    }
    m_Body->SetAngularDamping(m_AngularDrag);
}

void PhysicsBody2D::SetSleeping(bool sleep)
{
    if (m_Body == nullptr)
        return;
    if (sleep)
        m_Body->SetAwake(false); // clears the sleep time, velocities, force and torque
    else if (!m_Body->IsAwake())
        m_Body->SetAwake(true);
}

void PhysicsBody2D::ResetBody()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (!m_Body->IsFixedRotation())
            m_Body->SetAngularVelocity(0.0f);
    }
    // Follows the move, so each joint is made again with the body at the origin.
    RecreateJoints();
}

void PhysicsBody2D::RecreateJoints()
{
    if (m_Body == nullptr)
        return;
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr;)
    {
        b2JointEdge* next = edge->next;
        if (PhysicsJoint2D* joint = JointComponentOf(edge->joint))
            joint->Recreate(false);
        edge = next;
    }
}

void PhysicsBody2D::ApplyMassSettings(bool rebuildJoints)
{
    if (m_Body == nullptr)
        return;
    // Changing this flag makes Box2D recompute the mass from the fixtures, so a constraint change
    // has to go through ResetBodyMass2D rather than straight here.
    m_Body->SetFixedRotation((m_Constraints & kFreezeRotation) != 0);
    b2World* world = GetBox2DWorld();
    // The old joints go in either case; with rebuildJoints false the position is left unfrozen.
    for (b2Joint** joint : {&m_FreezeJointX, &m_FreezeJointY})
    {
        if (*joint != nullptr && world != nullptr)
            world->DestroyJoint(*joint);
        *joint = nullptr;
    }
    if (!rebuildJoints || world == nullptr)
        return;
    // To freeze X the free axis is Y, and the other way round. Constraints of 3 make both joints,
    // which pin the position and leave rotation free.
    if (m_Constraints & kFreezePositionX)
        m_FreezeJointX = MakeFreezeJoint(*m_Body, b2Vec2(0.0f, 1.0f));
    if (m_Constraints & kFreezePositionY)
        m_FreezeJointY = MakeFreezeJoint(*m_Body, b2Vec2(1.0f, 0.0f));
}

void PhysicsBody2D::SetConstraints(int32_t constraints)
{
    m_Constraints = constraints;
    // Before a body exists the value is only stored; the mass pass in AddToManagers applies it.
    if (m_Body != nullptr)
        ResetBodyMass2D(*m_Body);
}

void PhysicsBody2D::SetInterpolation(uint8_t mode)
{
    m_Interpolation = mode;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RequestInterpolationRebuild();
}

void PhysicsBody2D::TransformChanged(uint32_t)
{
    // While the writing flag is set, the transform change is not fed back into the body.
    if (m_Body == nullptr || m_Record.writing)
        return;
    const Transform& transform = *GetGameObject().GetTransform();
    const Vector3f position = transform.GetPosition();
    m_Body->SetTransform(b2Vec2(position.x, position.y), TwistAboutZ(transform.GetRotation()));
    m_Body->SetAwake(true);
    // The poses recorded before the move no longer describe this body.
    m_Record.valid = 0;
}

void RegisterPhysicsBody2DClass()
{
    // Repeated calls register nothing twice.
    if (Object::GetRTTIByClassID(PhysicsBody2D::kClassID) != nullptr)
        return;
    RegisterClassCallback(PhysicsJoint2D::kClassID, &PhysicsJoint2D::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(PhysicsBody2D::kClassID, &PhysicsBody2D::RegisterClass, nullptr, nullptr, nullptr);
    RunClassRegistrations();
}

void InitializePhysicsBody2DHandlers()
{
    AddClassMessageHandler(PhysicsBody2D::kClassID, kOnTransformChanged, &HandleBodyTransformChanged,
                           MessageData::kInt);
}

// ---- PhysicsJoint2D ----------------------------------------------------------------------------------

PhysicsJoint2D::PhysicsJoint2D(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

PhysicsJoint2D::~PhysicsJoint2D() = default;

void PhysicsJoint2D::AddToManagers()
{
    Recreate(false);
    // The joint is listed even when Recreate made no Box2D joint; the reaction getters then answer
    // zero.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddJoint(*this);
}

void PhysicsJoint2D::RemoveFromManagers()
{
    DestroyJoint(false);
    m_ListNode.RemoveFromList();
}

void PhysicsJoint2D::CleanupBeforeDelete()
{
    DestroyJoint(false);
    m_ListNode.RemoveFromList();
    Super::CleanupBeforeDelete();
}

void PhysicsJoint2D::DestroyJoint(bool)
{
    if (m_Joint == nullptr)
        return;
    // When the world is already gone, only the pointer is cleared.
    if (b2World* world = GetBox2DWorld())
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

void PhysicsJoint2D::Recreate(bool keepReaction)
{
    DestroyJoint(keepReaction);
    // The old joint is gone by now, so an inactive or disabled component ends up without one.
    if (!IsActiveInHierarchy() || !GetEnabled() || GetBox2DWorld() == nullptr)
        return;
    m_Joint = CreateJoint();
    // Lets the body's joint walks find this component.
    if (m_Joint != nullptr)
        m_Joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

Vector2f PhysicsJoint2D::GetReactionForce(float step) const
{
    if (step < kShortestStep || m_Joint == nullptr)
        return Vector2f{0.0f, 0.0f};
    // Box2D takes the inverse step: a step of 0.02 passes 50, turning an impulse of 0.4 into a
    // force of 20.
    const b2Vec2 force = m_Joint->GetReactionForce(1.0f / step);
    return Vector2f{force.x, force.y};
}

float PhysicsJoint2D::GetReactionTorque(float step) const
{
    if (step < kShortestStep || m_Joint == nullptr)
        return 0.0f;
    return m_Joint->GetReactionTorque(1.0f / step);
}
