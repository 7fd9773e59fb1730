/*
 * Drives 2D physics once per fixed step and keeps transforms in line with it. Simulate saves the
 * previous poses, steps the Box2D world, writes the new poses to the transforms, calls the step
 * listeners, breaks overloaded joints and finally reports collisions; that order matters, since
 * later stages read what earlier ones produced. Between steps, UpdateTransforms blends or
 * extrapolates the poses of bodies on the interpolation list. Bodies, joints, listeners and
 * interpolation records are linked in through nodes they hold themselves, so the manager owns none
 * of them. The remaining methods keep ignored collider pairs and answer queries for other modules.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DGlue.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float kSmallestAngularSpeed = 0.00001f;
constexpr int32_t kJointArgumentKind = 230;

Physics2DManager* gManager = nullptr;

// A float whose exponent bits are all set is infinite or NaN. Testing the bits keeps the check
// valid even where the compiler is told to assume finite math.
bool IsFinite(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// Takes half the angle, as unit quaternions do: a turn of pi gives z = 1 and w = 0.
Quaternionf RotationAboutZ(float radians)
{
    return Quaternionf{0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f)};
}

// The rotation with its twist about the world Z axis replaced by the angle.
Quaternionf WithTwistAboutZ(Quaternionf rotation, float angle)
{
    // A quaternion and its negative are the same rotation. Choosing the one with non-negative w
    // keeps the twist between -pi and pi.
    if (rotation.w < 0.0f)
        rotation = -rotation;
    const float twist = 2.0f * std::atan2(rotation.z, rotation.w);
    // Only the difference is applied, so tilt about the other axes survives. With z = w = 0.7071
    // the twist is 1.5708; for an angle of 1.0 the rotation is turned by -0.5708, leaving a twist
    // of 1.0.
    return RotationAboutZ(angle - twist) * rotation;
}

float FixedDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

} // namespace

Physics2DManager* GetPhysics2DManager()
{
    return gManager;
}

// Calling this again while a manager exists does nothing. The world holder may be absent at this
// point, in which case its manager link is not set here.
void CreatePhysics2DModule()
{
    if (gManager != nullptr)
        return;
    gManager = NewWithLabel<Physics2DManager>(kMemPhysics2D);
    SetIPhysics2D(gManager);
    if (Physics2DWorld* holder = GetPhysics2DWorld())
        holder->manager = gManager;
}

void DestroyPhysics2DModule()
{
    if (gManager == nullptr)
        return;
    // The holder's link is cleared only if it still points at this manager. Both it and the
    // interface pointer are reset before the delete, so neither is left pointing at freed memory.
    if (Physics2DWorld* holder = GetPhysics2DWorld(); holder != nullptr && holder->manager == gManager)
        holder->manager = nullptr;
    SetIPhysics2D(nullptr);
    DeleteWithLabel(gManager, kMemPhysics2D);
    gManager = nullptr;
}

namespace
{
void DoNothing() {}

void RegisterPhysics2DCallbacks(EngineModuleCallbacks& block)
{
    block.moduleCreate.Register(&CreatePhysics2DModule);
    block.moduleCreate.Register(&DoNothing);
    block.moduleShutdown.Register(&DestroyPhysics2DModule);
}
} // namespace

// Only stores the registration function; the manager itself is made when the module's create
// callbacks run.
void RegisterPhysics2DModule()
{
    SetEngineModuleRegistration(EngineModule::Physics2D, &RegisterPhysics2DCallbacks);
}

// ---- Construction ---------------------------------------------------------------------------

Physics2DManager::Physics2DManager() : m_ColliderClassIDs(kMemPhysics2D)
{
    // An empty list head has to be made into a ring before use, because the loops in this class
    // stop on coming back to the head.
    for (ListNode<PhysicsBody2D>& bucket : m_Buckets)
        bucket.MakeEmptyHead();
    m_StepListeners.MakeEmptyHead();
    m_Joints.MakeEmptyHead();
    m_InterpolationList.MakeEmptyHead();
    Object::CollectDerivedClassIDs(ClassID::Collider2D, m_ColliderClassIDs, true);
}

// The nodes live inside bodies, joints, listeners and records that may outlast the manager.
// Unlinking them keeps their neighbours' pointers from leading into the destroyed list heads.
Physics2DManager::~Physics2DManager()
{
    for (ListNode<PhysicsBody2D>& bucket : m_Buckets)
        while (!bucket.IsEmptyHead())
            bucket.next->RemoveFromList();
    while (!m_StepListeners.IsEmptyHead())
        m_StepListeners.next->RemoveFromList();
    while (!m_Joints.IsEmptyHead())
        m_Joints.next->RemoveFromList();
    while (!m_InterpolationList.IsEmptyHead())
        m_InterpolationList.next->RemoveFromList();
}

// An out-of-range bucket is clamped, not rejected, so -1 lands in bucket 0. Buckets are written
// back in ascending order.
void Physics2DManager::AddBody(PhysicsBody2D& body, int32_t bucket)
{
    m_Buckets[std::clamp(bucket, 0, kBucketCount - 1)].InsertBefore(body.GetBucketNode());
}

void Physics2DManager::AddJoint(PhysicsJoint2D& joint)
{
    m_Joints.InsertBefore(joint.GetListNode());
}

void Physics2DManager::AddStepListener(Physics2DStepListener& listener)
{
    m_StepListeners.InsertBefore(listener.node);
}

// ---- Ignored pairs --------------------------------------------------------------------------------

Physics2DManager::Pair Physics2DManager::MakePair(const Collider2D* a, const Collider2D* b)
{
    // Ordering by instance ID makes the pair independent of argument order: colliders with IDs 12
    // and 7 are stored with 7 first whichever way round they are passed. Insert, erase and lookup
    // must all go through here.
    return a->GetInstanceID() < b->GetInstanceID() ? Pair{a, b} : Pair{b, a};
}

// Runs without a lookup when no pairs are ignored. A null collider or a collider paired with
// itself counts as not ignored.
bool Physics2DManager::IsPairIgnored(const Collider2D* a, const Collider2D* b) const
{
    if (a == b || a == nullptr || b == nullptr || m_IgnoredPairs.empty())
        return false;
    return m_IgnoredPairs.count(MakePair(a, b)) != 0;
}

void Physics2DManager::IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore)
{
    if (&a == &b)
        return;
    if (ignore)
        m_IgnoredPairs.insert(MakePair(&a, &b));
    else
        m_IgnoredPairs.erase(MakePair(&a, &b));
}

// The pairs hold plain pointers, so a collider has to be forgotten before it goes away, or a later
// one at the same address could inherit its ignored pairs. Erasing yields the next iterator, which
// keeps the walk valid.
void Physics2DManager::ForgetCollider(const Collider2D& collider)
{
    for (auto it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end();)
        it = (it->first == &collider || it->second == &collider) ? m_IgnoredPairs.erase(it) : std::next(it);
}

// ---- Fixed step -------------------------------------------------------------------------------------

void Physics2DManager::SetColliderTransformMessages(bool on)
{
    for (int32_t classID : m_ColliderClassIDs)
        SetClassMessageSupported(classID, kOnTransformChanged, on);
    m_TransformMessagesOn = on ? 1 : 0;
}

// Does nothing without a world. Uses the settings' iteration counts when settings exist, else 8
// velocity and 3 position iterations.
void Physics2DManager::Simulate()
{
    Physics2DWorld* holder = GetPhysics2DWorld();
    if (holder == nullptr)
        return;
    const float step = FixedDeltaTime();
    for (ListNode<Physics2DInterpolation>* node = m_InterpolationList.next; node != &m_InterpolationList;
         node = node->next)
    {
        Physics2DInterpolation& record = *node->owner;
        if (!record.body->IsBodyActive())
            continue;
        record.valid = record.body->GetInterpolation() != PhysicsBody2D::kNone ? 1 : 0;
        if (record.valid)
        {
            // The current pose becomes the previous one before the step, because the write-back
            // below replaces the current pose. Done later, both would hold the new pose and there
            // would be nothing to blend.
            record.previousPosition = record.currentPosition;
            record.previousRotation = record.currentRotation;
        }
    }

    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    holder->world->Step(step, settings != nullptr ? settings->GetVelocityIterations() : 8,
                        settings != nullptr ? settings->GetPositionIterations() : 3);

    // Colliders are not told about transform changes that come from the simulation itself, since
    // their bodies are already at those poses.
    SetColliderTransformMessages(false);
    WriteBackBodies();
    // Cleared only after the write-back, which reads the flag both to empty the list and to decide
    // which bodies join it again.
    m_RebuildInterpolation = 0;
    SetColliderTransformMessages(true);

    CallStepListeners(step);
    BreakJoints(step);

    // Collision reports can run scripts, so immediate destruction is barred while the reports are
    // being delivered. The earlier setting is put back afterwards, which keeps this correct if it
    // was already barred.
    const bool disallowed = GetDisallowImmediateDestroy();
    SetDisallowImmediateDestroy(true);
    holder->contactListener.ReportCollisions();
    SetDisallowImmediateDestroy(disallowed);
}

void Physics2DManager::WriteBackBodies()
{
    if (m_RebuildInterpolation)
        while (!m_InterpolationList.IsEmptyHead())
            m_InterpolationList.next->RemoveFromList();
    for (ListNode<PhysicsBody2D>& bucket : m_Buckets)
        for (ListNode<PhysicsBody2D>* node = bucket.next; node != &bucket; node = node->next)
            WriteBackBody(*node->owner);
}

// Bodies without a Box2D body, or with a disabled one, are skipped entirely. A sleeping body still
// has its pending velocities applied and joins the interpolation list, but its transform is left
// alone because it has not moved.
void Physics2DManager::WriteBackBody(PhysicsBody2D& body)
{
    b2Body* box = body.GetBody();
    if (box == nullptr || !box->IsEnabled())
        return;
    body.ApplyPendingVelocity();
    body.ApplyPendingAngularVelocity();
    Physics2DInterpolation& record = body.GetInterpolationRecord();
    if (m_RebuildInterpolation && body.GetInterpolation() != PhysicsBody2D::kNone)
        m_InterpolationList.InsertAfter(record.node);
    if (body.IsSleeping())
        return;
    // Checked before the pose is copied, so that a NaN or infinite value from the solver leads to
    // a reset of the body.
    if (!IsFinite(box->GetPosition().x) || !IsFinite(box->GetPosition().y) || !IsFinite(box->GetAngle()))
        body.ResetBody();
    Transform& transform = *body.GetGameObject().GetTransform();
    Vector3f position;
    Quaternionf rotation;
    // The world pose is read first because 2D physics supplies only x, y and the angle about Z;
    // depth and tilt are kept from the transform.
    transform.GetWorldPose(position, rotation);
    position.x = box->GetPosition().x;
    position.y = box->GetPosition().y;
    rotation = WithTwistAboutZ(rotation, box->GetAngle());
    // The flag marks the transform change as the manager's own for as long as it is being written.
    // The last and current poses are set together here, unlike in UpdateTransforms, because this
    // pose is the simulated one.
    record.writing = 1;
    transform.SetWorldPose(position, rotation);
    record.lastPosition = record.currentPosition = position;
    record.lastRotation = record.currentRotation = rotation;
    record.writing = 0;
}

void Physics2DManager::CallStepListeners(float step)
{
    for (ListNode<Physics2DStepListener>* node = m_StepListeners.next; node != &m_StepListeners;)
    {
        // The successor is read before the call, so a listener may unlink itself during FixedStep.
        ListNode<Physics2DStepListener>* next = node->next;
        if (node->owner->physicsObject != nullptr)
            node->owner->FixedStep(step);
        node = next;
    }
}

void Physics2DManager::BreakJoints(float step)
{
    for (ListNode<PhysicsJoint2D>* node = m_Joints.next; node != &m_Joints;)
    {
        ListNode<PhysicsJoint2D>* next = node->next;
        PhysicsJoint2D& joint = *node->owner;
        const float breakForce = joint.GetBreakForce(), breakTorque = joint.GetBreakTorque();
        // A limit of infinity never breaks the joint and skips the reaction query. Either limit is
        // enough: with a break force of 100 and a break torque of infinity, a reaction force of
        // 120 breaks it, while exactly 100 does not.
        const bool broken = (breakForce != std::numeric_limits<float>::infinity() && Magnitude(joint.GetReactionForce(step)) > breakForce) ||
                            (breakTorque != std::numeric_limits<float>::infinity() && joint.GetReactionTorque(step) > breakTorque);
        if (broken)
        {
            // Taken before the message, because the joint pointer may no longer be usable
            // afterwards; the ID can be looked up again without touching the object.
            const int32_t instanceID = joint.GetInstanceID();
            SetDisallowImmediateDestroy(true);
            MessageData data = MessageData::ObjectOfClass(&joint, kJointArgumentKind);
            joint.GetGameObject().SendMessage(kOnJointBreak2D, data);
            SetDisallowImmediateDestroy(false);
            // A script may have destroyed the joint during the message.
            Object* live = GetInstanceIDMap().Find(instanceID);
            // The joint is destroyed only if it is still registered and still belongs to a game
            // object.
            if (live != nullptr && static_cast<PhysicsJoint2D*>(live)->GetGameObjectPtr() != nullptr)
                DestroyObjectWithChecks(live, true);
        }
        node = next;
    }
}

// ---- Interpolation ------------------------------------------------------------------------------------

void Physics2DManager::UpdateTransforms()
{
    if (m_InterpolationList.IsEmptyHead())
        return;
    // Messages are turned off for bodies as well as colliders, because the poses written here are
    // for display between steps and not new positions for the simulation. Both are turned on again
    // after the loop, so an early exit from it would have to restore them.
    SetColliderTransformMessages(false);
    SetClassMessageSupported(ClassID::PhysicsBody2D, kOnTransformChanged, false);
    TimeManager* time = GetTimeManager();
    const float step = FixedDeltaTime();
    const float elapsed = time != nullptr ? float(time->GetCurTime()) - float(time->GetFixedTime()) : 0.0f;
    // The fraction of the fixed step that has passed: 0.005 s into a step of 0.02 s gives 0.25.
    // The clamp keeps interpolation from running past the current pose, and a zero step shows that
    // pose directly.
    const float t = step > 0.0f ? std::clamp(elapsed / step, 0.0f, 1.0f) : 1.0f;
    for (ListNode<Physics2DInterpolation>* node = m_InterpolationList.next; node != &m_InterpolationList;
         node = node->next)
    {
        Physics2DInterpolation& record = *node->owner;
        PhysicsBody2D& body = *record.body;
        if (!body.IsBodyActive() || body.GetInterpolation() == PhysicsBody2D::kNone || !record.valid ||
            body.IsSleeping())
            continue;
        Transform& transform = *body.GetGameObject().GetTransform();
        Vector3f position;
        Quaternionf rotation;
        if (body.GetInterpolation() == PhysicsBody2D::kInterpolate)
        {
            // Blends the last two simulated poses, so the shown pose trails the simulation by up
            // to one step. With x going from 1 to 2 and t = 0.25, x is shown as 1.25.
            position = Lerp(record.previousPosition, record.currentPosition, t);
            rotation = Slerp(record.previousRotation, record.currentRotation, t);
        }
        else
        {
            const Vector2f velocity = body.GetVelocity();
            // Predicts ahead from the current pose using the unclamped elapsed time: at a velocity
            // of 4 along x, 0.005 s adds 0.02. Very small angular speeds skip the rotation.
            position = record.currentPosition + Vector3f{velocity.x, velocity.y, 0.0f} * elapsed;
            rotation = record.currentRotation;
            const float angular = body.GetAngularVelocity() * kDegreesToRadians;
            if (std::fabs(angular) > kSmallestAngularSpeed)
                rotation = RotationAboutZ(angular * elapsed) * rotation;
        }
        // Depth is not simulated, so a z set on the transform since the last step is kept.
        position.z = transform.GetPosition().z;
        record.writing = 1;
        transform.SetWorldPose(position, rotation);
        // Only the last written pose changes. The current pose must stay the simulated one, or the
        // next frame would blend or predict from an already adjusted position.
        record.lastPosition = position;
        record.lastRotation = rotation;
        record.writing = 0;
    }
    SetClassMessageSupported(ClassID::PhysicsBody2D, kOnTransformChanged, true);
    SetColliderTransformMessages(true);
}

// ---- Queries of the interface ---------------------------------------------------------------------------

ri2var::Object* Physics2DManager::GetCollisionObject(ContactRecord2D& record)
{
    return reinterpret_cast<ri2var::Object*>(CollisionListener2D::CreateCollision2D(record));
}

bool Physics2DManager::RaycastTest(const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                                   RaycastHit2D& hit, float distance)
{
    return Physics2DQueries::GetRayIntersection(origin, direction, layerMask, nullptr, &hit, 1, distance) > 0;
}

// Prefers the game object of the attached body, so a hit on a child collider reports the object
// that carries the body. Without a body the collider's own object is returned, and null when
// nothing was hit.
GameObject* Physics2DManager::GetColliderOwner(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    const auto* collider = static_cast<const Collider2D*>(hit.collider);
    if (PhysicsBody2D* body = collider->GetAttachedBody(false))
        return body->GetGameObjectPtr();
    return collider->GetGameObjectPtr();
}

// Casts a circle along each segment and records at most one hit for it. Segments that miss leave
// no record, so results are matched to segments by userValue and not by index.
int32_t Physics2DManager::WriteRaycastHits(const dynamic_array<RaycastSegment2D>& segments, RaycastHitRecord2D* hits,
                                           uint32_t layerMask, int32_t maxCount)
{
    int32_t written = 0;
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    const float pushOut = settings != nullptr ? settings->GetMinPenetrationForPenalty() : 0.01f;
    for (const RaycastSegment2D& segment : segments)
    {
        if (written >= maxCount)
            break;
        const Vector2f start{segment.start[0], segment.start[1]};
        const Vector2f delta = Vector2f{segment.end[0], segment.end[1]} - start;
        RaycastHit2D hit;
        if (Physics2DQueries::CircleCast(start, delta, layerMask, nullptr, 0, &hit, 1, segment.radius,
                                         Magnitude(delta), -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()) == 0)
            continue;
        const auto* collider = static_cast<const Collider2D*>(hit.collider);
        const PhysicsBody2D* body = collider->GetAttachedBody(false);
        // The point is moved off the surface along the normal: a hit at (3, 0) with normal (-1, 0)
        // and a push-out of 0.01 is recorded at (2.99, 0).
        const Vector2f point = hit.point + hit.normal * pushOut;
        hits[written++] = RaycastHitRecord2D{segment.userValue,
                                             {point.x, point.y, segment.z},
                                             {hit.normal.x, hit.normal.y},
                                             0.0f,
                                             collider->GetInstanceID(),
                                             body != nullptr ? body->GetInstanceID() : collider->GetInstanceID()};
    }
    return written;
}

// Accepts IDs of game objects or of components, and finds a collider on the game object in either
// case. Unknown IDs and objects without a collider are skipped, so the output is packed and its
// indices need not match the input. The colliders array needs room for count entries.
int32_t Physics2DManager::ResolveInstanceIDs(const int32_t* instanceIDs, Object** colliders, int32_t count)
{
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Object* object = GetInstanceIDMap().Find(instanceIDs[i]);
        auto* component = dynamic_cast<Roved::Component*>(object);
        GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : dynamic_cast<GameObject*>(object);
        if (gameObject == nullptr)
            continue;
        if (Object* collider = gameObject->QueryComponentDerivedFrom(ClassID::Collider2D))
            colliders[written++] = collider;
    }
    return written;
}

// Tests the segments directly against the fixtures of the given colliders, without a query of the
// world. The hit field is only ever set, so a record that meets nothing keeps the value it came
// with.
void Physics2DManager::ConvertContacts(SegmentContact2D* records, int32_t recordCount, Object* const* colliders,
                                       int32_t colliderCount)
{
    for (int32_t r = 0; r < recordCount; ++r)
    {
        SegmentContact2D& record = records[r];
        const b2Vec2 a(record.a[0], record.a[1]), b(record.b[0], record.b[1]);
        for (int32_t c = 0; c < colliderCount; ++c)
        {
            const auto* collider = static_cast<const Collider2D*>(colliders[c]);
            for (const b2Fixture* fixture : collider->GetFixtures())
            {
                b2RayCastInput input{a, b, 1.0f};
                b2RayCastOutput output;
                const b2Transform& transform = fixture->GetBody()->GetTransform();
                // The point test is needed because Box2D's ray casts against circles and polygons
                // report no hit when the ray starts inside the shape. The maximum fraction of 1
                // limits the cast to the stretch from a to b.
                if (fixture->GetShape()->TestPoint(transform, a) ||
                    fixture->GetShape()->RayCast(&output, input, transform, 0))
                {
                    record.hit = 1;
                    break;
                }
            }
        }
    }
}
