/*
 * Ties a component's stored settings and its transform to a dynamic actor of the physics kit.
 * Create makes the actor or replaces it when the body enters or leaves the scene, and the setters
 * store a value and pass it on if an actor exists. Moves of the transform arrive through
 * TransformChanged, while poses from the simulation are written back by the physics manager, which
 * also calls ApplyConstraints. Mass, inertia and constraints depend on each other and meet in
 * UpdateMassDistribution. The actor may be null at many points, so methods test for it first.
 */
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <algorithm>
#include <cmath>

ROVED_IMPLEMENT_OBJECT_CLASS(Rigidbody, "Rigidbody", false)

using namespace PhysicsKit;

namespace
{
constexpr float kMinimumMass = 1e-7f;
constexpr float kMaximumMass = 1e9f;
// A strict lower bound for tensors given from outside. ApplyConstraints writes zeros to the actor
// directly, since a zero is how a frozen axis is expressed.
constexpr float kMinimumInertia = 1.1920929e-7f;
constexpr const char* kNotUnitQuaternion = "Rotation quaternions must be unit length.";
constexpr int32_t kShapeBatch = 8;

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(uint32_t(data.value));
}

void HandleAnimatorMoveBuiltin(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->ApplyRootMotion(
        *reinterpret_cast<AnimatorMoveBuiltinData*>(intptr_t(data.value)));
}

// firstBit is the bit of the x axis; those of y and z are the next two. With only the y bit set,
// (3, 4, 5) becomes (3, 0, 5).
Vector3f ZeroFrozen(const Vector3f& value, int32_t constraints, int32_t firstBit)
{
    Vector3f result = value;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (constraints & (firstBit << axis))
            (&result.x)[axis] = 0.0f;
    }
    return result;
}

// The collider of each shape of the actor, in shape order: all of them, however many a
// compound body carries, so that none keeps a shape of a released actor.
dynamic_array<Collider*> CollidersOf(RigidActor& actor)
{
    // The result is a copy, so callers can destroy or remake shapes while walking it.
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    Shape* shapes[kShapeBatch];
    for (uint32_t start = 0;; start += kShapeBatch)
    {
        const uint32_t got = actor.getShapes(shapes, kShapeBatch, start);
        for (uint32_t i = 0; i < got; ++i)
            colliders.push_back(static_cast<Collider*>(shapes[i]->userData));
        // A batch with fewer than eight shapes is the last one. With exactly 16 shapes the reads
        // give 8, 8 and 0.
        if (got < kShapeBatch)
            break;
    }
    return colliders;
}

// Triggers do not count: UpdateMassDistribution treats an actor that has only triggers like one
// without shapes.
bool HasSolidShape(RigidActor& actor)
{
    Shape* shapes[kShapeBatch];
    for (uint32_t start = 0;; start += kShapeBatch)
    {
        const uint32_t got = actor.getShapes(shapes, kShapeBatch, start);
        for (uint32_t i = 0; i < got; ++i)
            if (!shapes[i]->isTrigger())
                return true;
        if (got < kShapeBatch)
            return false;
    }
}
} // namespace

void InitializeRigidbodyClass()
{
    AddClassMessageHandler(ClassID::Rigidbody, kOnTransformChanged, &HandleTransformChanged, MessageData::kInt);
    AddClassMessageHandler(ClassID::Rigidbody, kOnAnimatorMoveBuiltin, &HandleAnimatorMoveBuiltin,
                           kOnAnimatorMoveBuiltin.parameterClassID);
}

Rigidbody::Rigidbody(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}

Rigidbody::~Rigidbody()
{
    if (m_Interpolation != nullptr)
        DeleteWithLabel(m_Interpolation, kMemPhysics);
}

template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", 2048);
    transfer.Transfer(m_Drag, "m_Drag", 2048);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", 2048);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 2048);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    bool oldLayout = false;
    if constexpr (TransferFunction::kIsConvertingRead)
        oldLayout = transfer.StoredVersionAtMost(1);
    if (oldLayout)
    {
        // Data of version 1 stores one bool in place of the mask. It becomes all the rotation bits
        // or none; when the field is absent the current constraints stay.
        bool freezeRotation = m_Constraints == kFreezeRotation;
        if (TransferReportingPresence(transfer, freezeRotation, "m_FreezeRotation", 0))
            m_Constraints = freezeRotation ? kFreezeRotation : 0;
    }
    else
        transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

ROVED_IMPLEMENT_TRANSFER(Rigidbody)

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN needs its own test, because every comparison with it is false.
    if (std::isnan(m_Mass) || m_Mass < kMinimumMass)
        m_Mass = kMinimumMass;
}

// ---- Actor -------------------------------------------------------------------------------

void Rigidbody::Create(bool addToScene)
{
    Physics* physics = GetPhysicsSDK();
    Scene* scene = GetPhysicsScene();
    if (physics == nullptr || scene == nullptr)
        return;
    // Asking again for the same scene membership changes nothing. A different membership builds a
    // second actor below and moves the state over to it.
    if (m_Actor != nullptr && m_InScene == addToScene)
        return;
    RigidActor* actor = physics->createRigidDynamic(Pose());
    // Without the manager (data that stores none) new bodies take its defaults.
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    actor->setSolverIterationCounts(uint32_t(manager != nullptr ? manager->GetSolverIterationCount() : 6),
                                    uint32_t(manager != nullptr ? manager->GetSolverVelocityIterations() : 1));
    actor->setSleepThreshold(manager != nullptr ? manager->GetSleepThreshold() : 0.005f);
    actor->userData = this;

    if (RigidActor* old = m_Actor)
    {
        // Everything is read before ReleaseActor, which frees the old actor. That call also
        // destroys the colliders' shapes and does not remake them.
        const Pose massPose = old->getCMassLocalPose();
        const Vec3 inertia = old->getMassSpaceInertiaTensor();
        const Vec3 velocity = old->getLinearVelocity(), angular = old->getAngularVelocity();
        const Pose pose = old->getGlobalPose();
        uint32_t position, velocityCount;
        old->getSolverIterationCounts(position, velocityCount);
        const float sleep = old->getSleepThreshold();
        ReleaseActor(false);
        m_Actor = actor;
        m_Actor->setGlobalPose(pose, false);
        // Only values that were set explicitly are carried over; the implicit ones are computed
        // from the shapes instead.
        if (!m_ImplicitInertia)
        {
            SetInertiaTensorRotation(FromKit(massPose.q));
            SetInertiaTensor(FromKit(inertia));
        }
        if (!m_ImplicitCenterOfMass)
            SetCenterOfMass(FromKit(massPose.p));
        // Written straight to the actor without waking it, unlike SetVelocity, which passes true.
        m_Actor->setLinearVelocity(velocity, false);
        m_Actor->setAngularVelocity(angular, false);
        SetSolverCounts(position, velocityCount);
        m_Actor->setSleepThreshold(sleep);
        ApplyAllSettings();
    }
    else
    {
        m_Actor = actor;
        // A starting value for an actor that has no shapes yet; UpdateMassDistribution replaces it
        // once there is a solid one.
        m_Actor->setMassSpaceInertiaTensor(Vec3{1, 1, 1});
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(kDisableGravity, !m_UseGravity);
        m_Actor->setRigidBodyFlag(kKinematic, m_IsKinematic);
    }
    if (addToScene)
    {
        scene->addActor(*m_Actor);
        m_InScene = true;
        SupportedMessagesChanged(GetGameObject().GetSupportedMessages());
    }
    else
        m_InScene = false;
    UpdateInterpolationInfo();
}

void Rigidbody::ApplyAllSettings()
{
    const bool kinematic = m_IsKinematic;
    m_IsKinematic = !kinematic;
    SetIsKinematic(kinematic);
    const float mass = m_Mass;
    SetMass(mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    const int32_t mode = m_CollisionDetection;
    // Only the record of what is applied is brought up to date here; the colliders are not remade,
    // as they would be by the setter.
    m_AppliedCollisionDetection = mode;
    const bool detect = m_DetectCollisions;
    m_AppliedDetectCollisions = detect;
    const int32_t constraints = m_Constraints;
    // The value -1 makes SetConstraints see a change even when the mask is the same, and keeps it
    // from counting as a release that wakes the body.
    m_Constraints = -1;
    SetConstraints(constraints);
}

void Rigidbody::ReleaseActor(bool recreateColliders)
{
    if (m_Actor == nullptr)
        return;
    // The list is taken first because destroying the shapes empties the actor that it is read
    // from.
    const dynamic_array<Collider*> colliders = CollidersOf(*m_Actor);
    for (Collider* collider : colliders)
    {
        if (collider != nullptr)
            collider->DestroyShape();
    }
    if (m_InScene && m_Actor->getScene() != nullptr)
        m_Actor->getScene()->removeActor(*m_Actor, true);
    m_Actor->release();
    m_Actor = nullptr;
    m_InScene = false;
    // m_Actor is already null here, so each collider is created against a body without an actor.
    // Inactive or disabled colliders are left without a shape.
    if (recreateColliders)
    {
        for (Collider* collider : colliders)
        {
            if (collider != nullptr && collider->IsActiveInHierarchy() && collider->GetEnabled())
                collider->Create(this);
        }
    }
    if (m_Interpolation != nullptr)
    {
        DeleteWithLabel(m_Interpolation, kMemPhysics);
        m_Interpolation = nullptr;
    }
    // With no actor left, nothing differs from the stored values, so later setter calls compare
    // against those.
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_AppliedDetectCollisions = m_DetectCollisions;
    // Takes the body out of the pose write-back.
    m_DepthNode.RemoveFromList();
}

void Rigidbody::RecreateAttachedColliders()
{
    if (m_Actor == nullptr)
        return;
    for (Collider* collider : CollidersOf(*m_Actor))
    {
        if (collider != nullptr)
            collider->RecreateShape();
    }
}

// The record exists only while interpolation is on and the actor is in the scene, so the manager's
// list holds just the bodies that need a blend.
void Rigidbody::UpdateInterpolationInfo()
{
    if (m_Interpolate != 0 && m_InScene && m_Actor != nullptr)
    {
        if (m_Interpolation == nullptr)
        {
            m_Interpolation = NewWithLabel<InterpolationInfo>(kMemPhysics);
            m_Interpolation->body = this;
            if (PhysicsManager* manager = GetPhysicsManagerIfExists())
                manager->GetInterpolationList().InsertAfter(m_Interpolation->node);
        }
        // Set for an existing record too: its stored pose may be out of date, and blending waits
        // until the next FixedUpdate stores a fresh one.
        m_Interpolation->reset = 1;
    }
    else if (m_Interpolation != nullptr)
    {
        DeleteWithLabel(m_Interpolation, kMemPhysics);
        m_Interpolation = nullptr;
    }
}

// Brings the actor's mass, centre and inertia in line with the settings and the shapes. Solid
// shapes give computed values, with the explicit ones kept; without them the centre is the actor's
// origin and the inertia is one on each axis.
void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    // With both values explicit there is nothing to compute. SetMass passes the mass on by itself
    // when the inertia is explicit.
    if (!m_ImplicitInertia && !m_ImplicitCenterOfMass)
        return;
    if (HasSolidShape(*m_Actor))
    {
        const Pose massPose = m_Actor->getCMassLocalPose();
        const Vec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        // A null centre asks for one computed from the shapes; otherwise the explicit centre is
        // passed in.
        SetMassAndUpdateInertia(*m_Actor, m_Mass, m_ImplicitCenterOfMass ? nullptr : &massPose.p);
        if (!m_ImplicitInertia)
        {
            // The call above replaced the mass frame's rotation and the tensor. Both explicit
            // values go back, while the position it settled on stays.
            Pose pose = m_Actor->getCMassLocalPose();
            pose.q = massPose.q;
            m_Actor->setCMassLocalPose(pose);
            m_Actor->setMassSpaceInertiaTensor(inertia);
        }
        // The recomputed tensor has lost the zeros of the frozen axes, so they are applied again.
        if (m_Constraints != 0)
            ApplyConstraints();
        return;
    }
    if (m_ImplicitCenterOfMass)
    {
        Pose pose = m_Actor->getCMassLocalPose();
        pose.p = Vec3{};
        m_Actor->setCMassLocalPose(pose);
    }
    if (m_ImplicitInertia)
    {
        m_Actor->setMass(m_Mass);
        m_Actor->setMassSpaceInertiaTensor(Vec3{1, 1, 1});
        if (m_Constraints != 0)
            ApplyConstraints();
    }
}

// Holds the frozen axes. A frozen position axis is taken back from the transform, and a frozen
// rotation axis gets zero inertia and zero angular velocity. The transform must therefore still
// hold the pose to keep.
void Rigidbody::ApplyConstraints()
{
    if (m_Actor == nullptr)
        return;
    const Transform& transform = *GetGameObject().GetTransform();
    const Pose massPose = m_Actor->getCMassLocalPose();
    const Pose actorPose = m_Actor->getGlobalPose();
    const Quaternionf actorRotation = FromKit(actorPose.q);
    // Positions are compared at the centre of mass rather than the actor's origin, so a turning
    // body whose centre lies off its origin keeps the centre in place.
    const Vector3f actorMass = FromKit(actorPose.p) + RotateVectorByQuat(actorRotation, FromKit(massPose.p));
    const Vector3f transformMass =
        transform.GetPosition() + RotateVectorByQuat(transform.GetRotation(), FromKit(massPose.p));
    Vector3f velocity = FromKit(m_Actor->getLinearVelocity());
    // With x frozen, an actor centre of (2, 1, 0) and a transform centre of (1.9, 1.2, 0) give
    // (1.9, 1, 0).
    Vector3f centre = actorMass;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (m_Constraints & (kFreezePositionX << axis))
        {
            (&centre.x)[axis] = (&transformMass.x)[axis];
            (&velocity.x)[axis] = 0.0f;
        }
    }
    if (!m_IsKinematic)
        m_Actor->setLinearVelocity(ToKit(velocity), false);
    if (m_Constraints & kFreezeRotation)
    {
        // The tensor is stored along the axes of the mass frame, so the angular velocity is turned
        // into that frame, cleared per axis there and turned back.
        const Quaternionf massFrame = actorRotation * FromKit(massPose.q);
        Vector3f angular = RotateVectorByQuat(Inverse(massFrame), FromKit(m_Actor->getAngularVelocity()));
        Vector3f inertia = FromKit(m_Actor->getMassSpaceInertiaTensor());
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            // An axis that already has zero inertia is skipped, so repeated calls during the steps
            // do not rewrite the tensor or wake the body.
            if ((m_Constraints & (kFreezeRotationX << axis)) && (&inertia.x)[axis] > 0.0f)
            {
                (&inertia.x)[axis] = 0.0f;
                (&angular.x)[axis] = 0.0f;
                changed = true;
            }
        }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(ToKit(inertia));
            if (!m_IsKinematic)
                m_Actor->setAngularVelocity(ToKit(RotateVectorByQuat(massFrame, angular)), true);
        }
    }
    // Takes the centre's offset off again to get the actor's origin; the rotation is left as the
    // simulation made it.
    const Vector3f origin = centre - RotateVectorByQuat(actorRotation, FromKit(massPose.p));
    m_Actor->setGlobalPose(MakePose(origin, actorRotation), false);
}

// ---- Settings ------------------------------------------------------------------------------

void Rigidbody::SetMass(float mass)
{
    // NaN is replaced before the clamp, which would let it through.
    m_Mass = std::clamp(std::isnan(mass) ? kMinimumMass : mass, kMinimumMass, kMaximumMass);
    if (m_Actor == nullptr)
        return;
    // An implicit tensor depends on the mass, so both are renewed together; an explicit one stays
    // and only the mass changes.
    if (m_ImplicitInertia)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    m_UseGravity = useGravity;
    if (m_Actor == nullptr)
        return;
    // A sleeping body would otherwise stay hanging after gravity is turned on.
    if (useGravity)
        WakeUp();
    m_Actor->setActorFlag(kDisableGravity, !useGravity);
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    // The test reads the actor's flag rather than the member, which has just been overwritten.
    if (m_Actor == nullptr || ((m_Actor->getRigidBodyFlags() & kKinematic) != 0) == kinematic)
        return;
    m_Actor->setRigidBodyFlag(kKinematic, kinematic);
    UpdateInterpolationInfo();
    // Goes through -1 so that SetConstraints runs although the mask is the same; velocities and
    // mass are handled differently for kinematic bodies.
    const int32_t constraints = m_Constraints;
    m_Constraints = -1;
    SetConstraints(constraints);
    UpdateMassDistribution();
    // The member ends up with what the actor really reports.
    m_IsKinematic = (m_Actor->getRigidBodyFlags() & kKinematic) != 0;
    // A target taken from the transform belongs to the former state; left set, it could make a
    // later write-back skip the body.
    m_PendingFlags &= ~kTargetFromTransform;
    if (!m_IsKinematic)
        WakeUp();
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    if (constraints == m_Constraints)
        return;
    // True when a bit that was set is now clear: 0b110 to 0b010 leaves 0b100 and wakes the body,
    // while 0b010 to 0b110 leaves 0 and does not.
    const bool released = m_Constraints != -1 && (m_Constraints & ~constraints) != 0;
    m_Constraints = constraints;
    if (released)
        WakeUp();
    // Computing the inertia anew also undoes the zeros of axes that are no longer frozen.
    UpdateMassDistribution();
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    // Compared with the applied mode, not the stored one, because remaking all shapes is costly
    // and only a real change calls for it.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    RecreateAttachedColliders();
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (detect == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = m_AppliedDetectCollisions = detect;
    RecreateAttachedColliders();
}

void Rigidbody::SetInterpolation(uint8_t mode)
{
    m_Interpolate = mode;
    UpdateInterpolationInfo();
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    // Frozen axes are cleared at once, so the body does not drift along them until the next
    // write-back applies the constraints.
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToKit(ZeroFrozen(velocity, m_Constraints, kFreezePositionX)), true);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToKit(ZeroFrozen(velocity, m_Constraints, kFreezeRotationX)), true);
}

void Rigidbody::SetSolverCounts(uint32_t position, uint32_t velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setSolverIterationCounts(std::clamp(position, 1u, 255u), std::clamp(velocity, 1u, 255u));
}

void Rigidbody::SetSolverIterations(int32_t count)
{
    if (m_Actor == nullptr)
        return;
    uint32_t position, velocity;
    m_Actor->getSolverIterationCounts(position, velocity);
    // Clamped while still signed: -1 converted first would become a huge number and end as 255
    // instead of 1.
    SetSolverCounts(uint32_t(std::clamp(count, 1, 255)), velocity);
}

void Rigidbody::SetSolverVelocityIterations(int32_t count)
{
    if (m_Actor == nullptr)
        return;
    uint32_t position, velocity;
    m_Actor->getSolverIterationCounts(position, velocity);
    SetSolverCounts(position, uint32_t(std::clamp(count, 1, 255)));
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    // From now on UpdateMassDistribution keeps the actor's tensor instead of computing one.
    m_ImplicitInertia = false;
    if (m_Actor == nullptr)
        return;
    // A NaN component fails these comparisons as well and ends in the error, leaving the actor's
    // tensor as it was.
    if (tensor.x > kMinimumInertia && tensor.y > kMinimumInertia && tensor.z > kMinimumInertia)
        m_Actor->setMassSpaceInertiaTensor(ToKit(tensor));
    else
        ErrorString("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_ImplicitInertia = false;
    if (m_Actor == nullptr)
        return;
    Pose pose = m_Actor->getCMassLocalPose();
    pose.q = ToKit(rotation);
    m_Actor->setCMassLocalPose(pose);
}

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    // Cleared before the call at the end, which would otherwise compute a centre over the new one.
    // That call renews an implicit tensor about the given centre.
    m_ImplicitCenterOfMass = false;
    if (m_Actor == nullptr)
        return;
    Pose pose = m_Actor->getCMassLocalPose();
    pose.p = ToKit(centre);
    m_Actor->setCMassLocalPose(pose);
    UpdateMassDistribution();
}

namespace
{
// A null part leaves that half of the pose unchanged.
void ReplaceParts(Pose& pose, const Vector3f* position, const Quaternionf* rotation)
{
    if (position != nullptr)
        pose.p = ToKit(*position);
    if (rotation != nullptr)
        pose.q = ToKit(*rotation);
}
} // namespace

// The pose with the given parts replaced (autowake); a kinematic body also takes it
// as its target, a dynamic one is not interpolated from its stored pose.
void Rigidbody::SetPoseParts(const Vector3f* position, const Quaternionf* rotation)
{
    if (m_Actor == nullptr)
        return;
    Pose pose = m_Actor->getGlobalPose();
    ReplaceParts(pose, position, rotation);
    m_Actor->setGlobalPose(pose, true);
    if (m_IsKinematic)
    {
        if (m_InScene)
            m_Actor->setKinematicTarget(pose);
        // The pose now comes from the caller and not from the transform, so the write-back has to
        // copy it there.
        m_PendingFlags &= ~kTargetFromTransform;
    }
    else if (m_Interpolation != nullptr)
        m_Interpolation->reset = 1;
}

// A kinematic body's next target (from the current target, or the pose without
// one); a dynamic body is placed at once.
void Rigidbody::MovePoseParts(const Vector3f* position, const Quaternionf* rotation)
{
    if (m_Actor == nullptr)
        return;
    if (!m_IsKinematic)
    {
        Pose pose = m_Actor->getGlobalPose();
        ReplaceParts(pose, position, rotation);
        m_Actor->setGlobalPose(pose, true);
        return;
    }
    if (!m_InScene)
        return;
    Pose target;
    // Building on a waiting target lets MovePosition and MoveRotation in the same step both take
    // effect; starting from the pose, the second would undo the first.
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    ReplaceParts(target, position, rotation);
    m_Actor->setKinematicTarget(target);
    m_PendingFlags &= ~kTargetFromTransform;
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    SetPoseParts(&position, nullptr);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    ROVED_CHECK_VOID(IsUnitQuaternion(rotation), "%s", kNotUnitQuaternion);
    SetPoseParts(nullptr, &rotation);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    MovePoseParts(&position, nullptr);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    ROVED_CHECK_VOID(IsUnitQuaternion(rotation), "%s", kNotUnitQuaternion);
    MovePoseParts(nullptr, &rotation);
}

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    // A zero force leaves early, so it does not wake a sleeping body.
    if (m_Actor == nullptr || !m_InScene || m_IsKinematic || (force.x == 0 && force.y == 0 && force.z == 0))
        return;
    ForceMode kitMode = kForce;
    Vector3f value = force;
    // Modes 5 and 2 ignore the mass by multiplying it in beforehand. With mass 2 and a value of 3,
    // mode 2 gives an impulse of 6 and so a velocity change of 3, and mode 5 a force of 6 and an
    // acceleration of 3. Any other mode than 1 is a plain force.
    if (mode == 5)
        value = force * m_Mass;
    else if (mode == 2)
    {
        value = force * m_Mass;
        kitMode = kImpulse;
    }
    else if (mode == 1)
        kitMode = kImpulse;
    m_Actor->addForce(ToKit(value), kitMode, true);
}

void Rigidbody::ApplyRootMotion(AnimatorMoveBuiltinData& record)
{
    // Without an actor the record stays unhandled, so its sender can tell that the motion was not
    // taken.
    if (m_Actor == nullptr || record.handled != 0)
        return;
    if (m_IsKinematic)
    {
        SetPosition(GetPosition() + record.deltaPosition);
        SetRotation(record.rootRotation);
        record.handled = 1;
        return;
    }
    // A dynamic body is moved by velocity so that it keeps colliding on its way; the gravity
    // weight says how much of its fall it keeps against the animation's vertical motion.
    const TimeManager* time = GetTimeManager();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Guards the division below. In a frame without time the velocity is left alone, and only the
    // rotation is passed on.
    if (deltaTime > 0.0f)
    {
        const Quaternionf rotation = GetRotation();
        const Quaternionf toActor = Inverse(rotation);
        // The velocity that covers the animation's move in one frame: 0.1 in 0.02 seconds is 5 per
        // second. It is turned into the body's frame so that y there is the body's own up axis.
        const Vector3f wanted = RotateVectorByQuat(toActor, record.deltaPosition * (1.0f / deltaTime));
        const Vector3f current = RotateVectorByQuat(toActor, GetVelocity());
        const float weight = record.gravityWeight;
        Vector3f velocity = wanted;
        // A weight of 1 keeps the body's own vertical speed and 0 takes the animation's. With
        // 0.25, a current -4 and a wanted 0 give -1.
        velocity.y = weight * current.y + (1.0f - weight) * wanted.y;
        if ((m_Actor->getActorFlags() & kDisableGravity) == 0)
        {
            const PhysicsManager* manager = GetPhysicsManagerIfExists();
            const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f{0.0f, -9.81f, 0.0f};
            AddForce(gravity * (weight - 1.0f), 0);
        }
        SetVelocity(RotateVectorByQuat(rotation, velocity));
    }
    MoveRotation(record.rootRotation);
    record.handled = 1;
}

void Rigidbody::WakeUp()
{
    // Kinematic bodies and actors outside a scene are left alone, so callers need not check for
    // them.
    if (m_Actor != nullptr && !m_IsKinematic && m_Actor->getScene() != nullptr)
        m_Actor->wakeUp();
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().p) : Vector3f{};
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().q) : Quaternionf{};
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getLinearVelocity()) : Vector3f{};
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getAngularVelocity()) : Vector3f{};
}

bool Rigidbody::IsSleeping() const
{
    // A body without an actor counts as asleep, which lets the restore and interpolation loops
    // pass over it.
    return m_Actor == nullptr || m_Actor->isSleeping();
}

// ---- Lifecycle -------------------------------------------------------------------------------

void Rigidbody::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (GetGameObjectPtr() == nullptr)
        return;
    const bool active = IsActiveInHierarchy();
    // An inactive object gets an actor too, but outside the scene, so its settings have somewhere
    // to go.
    Create(active);
    if (m_Actor == nullptr)
        return;
    if ((awakeMode & 1) == 0)
        ApplyAllSettings();
    UpdateInterpolationInfo();
    if (active)
    {
        const Transform& transform = *GetGameObject().GetTransform();
        const Pose pose = MakePose(transform.GetPosition(), transform.GetRotation());
        // A new actor starts at the default pose, so the transform decides where the body begins.
        m_Actor->setGlobalPose(pose, true);
        if (m_IsKinematic)
        {
            // Tells the next write-back that the transform already holds this pose.
            m_PendingFlags |= kTargetFromTransform;
            if (m_InScene)
                m_Actor->setKinematicTarget(pose);
        }
    }
    if (!m_IsKinematic)
        m_PendingFlags &= ~kTargetFromTransform;
    if (awakeMode & 8)
    {
        MessageData none;
        GetGameObject().GetTransform()->BroadcastMessage(kForceRecreateCollider, none);
    }
    if (m_InScene)
    {
        // The depth is that of the transform in the hierarchy; the write-back needs it to place
        // parents before their children.
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->SetRigidbodyDepth(m_DepthNode, GetGameObject().GetTransform()->GetDepth());
    }
}

void Rigidbody::OnGameObjectDeactivated(int32_t mode)
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->ForgetTriggerPairsOfRigidbody(*this);
    // Create(false) swaps the actor for one outside the scene that keeps pose and velocities. In
    // mode 2 the actor stays as it is.
    if (mode != 2)
        Create(false);
    m_DepthNode.RemoveFromList();
}

void Rigidbody::CleanupBeforeDelete()
{
    // The colliders lose their shapes and get none back, since the body they would attach to is
    // going away.
    ReleaseActor(false);
    Super::CleanupBeforeDelete();
}

void Rigidbody::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Mass = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.05f;
    m_UseGravity = true;
    m_IsKinematic = false;
    m_Constraints = 0;
    m_CollisionDetection = 0;
    m_Interpolate = 0;
    if (m_Actor != nullptr)
    {
        // The members above were written directly, so the actor has to be given them in one go.
        ApplyAllSettings();
        WakeUp();
    }
}

void Rigidbody::SupportedMessagesChanged(uint32_t mask)
{
    if (m_Actor == nullptr)
        return;
    if (mask & 0x200u)
    {
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->PromoteTriggerPairsOfRigidbody(*this);
    }
    Shape* shapes[kShapeBatch];
    for (uint32_t start = 0;; start += kShapeBatch)
    {
        const uint32_t got = m_Actor->getShapes(shapes, kShapeBatch, start);
        for (uint32_t i = 0; i < got; ++i)
        {
            // A child collider keeps asking for what its own game object's scripts want.
            const auto* collider = static_cast<const Collider*>(shapes[i]->userData);
            const uint32_t shapeMask =
                mask | (collider != nullptr ? collider->GetGameObject().GetSupportedMessages() : 0u);
            FilterData data = shapes[i]->getSimulationFilterData();
            // Only the bits above the lowest eight are replaced by the contact request; the low
            // byte is kept.
            data.word0 = ContactMessageRequest(shapeMask) | (data.word0 & 0xFF);
            shapes[i]->setSimulationFilterData(data);
        }
        if (got < kShapeBatch)
            break;
    }
}

void Rigidbody::TransformChanged(uint32_t bits)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    // While the messages are off, an awake dynamic body is being placed from its own actor, so the
    // change is no news. Sleeping bodies, which the write-back skips, still follow a parent that
    // moved.
    if (!m_IsKinematic && manager != nullptr && !manager->IsTransformMessageEnabled() && !m_Actor->isSleeping())
        return;
    const Transform& transform = *GetGameObject().GetTransform();
    Pose pose = m_Actor->getGlobalPose();
    const bool position = (bits & 1u) != 0, rotation = (bits & 2u) != 0;
    // Bits 1 and 2 stand for position and rotation, and bit 8 takes both. With only the rotation
    // changed, the actor keeps its own position, which may be ahead of an interpolated transform.
    if ((position && rotation) || (bits & 8u))
        pose = MakePose(transform.GetPosition(), transform.GetRotation());
    else if (rotation)
        pose.q = ToKit(transform.GetRotation());
    else if (position)
        pose.p = ToKit(transform.GetPosition());
    else
        return;
    if (m_IsKinematic)
    {
        // With bit 0x20 set only the target is given, so the body travels there in the next step
        // instead of jumping.
        if ((bits & 0x20u) == 0)
            m_Actor->setGlobalPose(pose, true);
        if (m_InScene)
            m_Actor->setKinematicTarget(pose);
        // The transform is the source of this pose, so WriteBackPoses skips the body once and
        // clears the flag.
        m_PendingFlags |= kTargetFromTransform;
        return;
    }
    m_Actor->setGlobalPose(pose, true);
    // The body jumped; without this, InterpolatePoses would blend from the pose before the jump.
    if (m_Interpolation != nullptr)
        m_Interpolation->reset = 1;
}
