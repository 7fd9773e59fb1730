// The fixed step of the 3D scene: deferred collider warnings, the simulation,
// the pose write-back (parents before children), the events; the poses restored
// before a frame's first fixed step, and interpolation after the fixed steps.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/PhysicsVehicles.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
// Tested against a game object's supported-message mask, so that WriteBackPoses builds the
// velocity message only for objects whose mask asks for it.
constexpr uint32_t kVelocityChangeBit = 0x20;
}

void PhysicsManager::QueueWarning(PendingWarning& warning)
{
    // A warning that is still waiting keeps its place in the list, so queueing it again before the
    // next step reports it once.
    if (!warning.node.IsInList())
        m_Warnings.InsertBefore(warning.node);
}

// WriteBackPoses walks the lists in rising depth, so the list chosen here decides when a body's
// transform is written. A negative depth goes to list 0. Bodies from depth kMaxDepth - 1 on share
// the last list, where a parent is no longer sure to come before its child.
void PhysicsManager::SetRigidbodyDepth(ListNode<Rigidbody>& node, int32_t depth)
{
    if (depth >= kMaxDepth - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kMaxDepth - 1;
    }
    m_DepthLists[std::max(depth, 0)].InsertBefore(node);
}

void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    for (int32_t classID : m_ColliderClassIDs)
        SetClassMessageSupported(classID, kOnTransformChanged, enabled);
    // Rigidbody::TransformChanged reads this flag to tell the step's own writes from moves made by
    // other code.
    m_TransformMessageEnabled = enabled;
}

void PhysicsManager::ReportDeferredWarnings()
{
    while (!m_Warnings.IsEmptyHead())
    {
        PendingWarning& warning = *m_Warnings.next->owner;
        // Unlinking comes before logging: the loop always takes the head of the list, and the
        // owner may queue the same warning again afterwards.
        warning.node.RemoveFromList();
        std::string text = warning.message;
        const std::string path = FormatSceneHierarchyPath(warning.context);
        if (!path.empty())
            text += " " + path;
        LogMessageOnce(text, warning.isWarning ? 512u : 256u,
                       warning.context != nullptr ? warning.context->GetInstanceID() : 0);
    }
}

// Between steps an interpolated transform shows a blended pose. This puts the body's real pose
// back before the step; a sleeping body is passed over, as InterpolatePoses does not move it
// either.
void PhysicsManager::RestoreBodyPoses()
{
    for (ListNode<InterpolationInfo>* node = m_InterpolationList.next; node != &m_InterpolationList;
         node = node->next)
    {
        Rigidbody& body = *node->owner->body;
        if (body.IsSleeping())
            continue;
        body.GetGameObject().GetTransform()->SetWorldPoseNoNotify(body.GetPosition(), body.GetRotation());
    }
}

void PhysicsManager::FixedUpdate()
{
    TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    ReportDeferredWarnings();
    PhysicsKit::Scene* scene = GetPhysicsSDK() != nullptr ? GetPhysicsScene() : nullptr;
    if (scene == nullptr)
        return;
    for (ListNode<InterpolationInfo>* node = m_InterpolationList.next; node != &m_InterpolationList;
         node = node->next)
    {
        InterpolationInfo& info = *node->owner;
        // From this step on the record is valid again. Mode 1 keeps the pose from before the
        // simulation as the start of the blend; mode 2 works from the velocity and needs none.
        info.reset = 0;
        if (info.body->GetInterpolation() == 1)
        {
            info.previousPosition = info.body->GetPosition();
            info.previousRotation = info.body->GetRotation();
        }
    }
    // An idle scene skips the simulation and the event dispatch. A dirty vehicle mark is enough to
    // go on, because UpdateVehicles is what clears the marks.
    if (scene->getSimulationStatistics().nbDynamicBodies == 0 && GetVehicleCount() == 0 && !IsAnyVehicleDirty())
        return;
    UpdateVehicles(dt);
    SimulateAndWait(*scene, dt);
    // Off during the write-back, so that poses coming from the actors are not sent back to them as
    // moves; on again before the events go out.
    SetTransformMessageEnabled(false);
    WriteBackPoses();
    SetTransformMessageEnabled(true);
    DispatchEvents();
}

void PhysicsManager::WriteBackPoses()
{
    for (ListNode<Rigidbody>& list : m_DepthLists)
    {
        for (ListNode<Rigidbody>* node = list.next; node != &list; node = node->next)
        {
            Rigidbody& body = *node->owner;
            if (body.GetActor() == nullptr || body.IsSleeping())
                continue;
            // This must come before SetWorldPose: ApplyConstraints takes the frozen axes from the
            // transform, which still has the pose from before the step.
            if (body.GetConstraints() != 0)
                body.ApplyConstraints();
            // The target came from the transform itself, so there is nothing to write back. Bodies
            // moved through MovePosition have this flag cleared and are written below.
            if (body.GetIsKinematic() && (body.GetPendingFlags() & Rigidbody::kTargetFromTransform))
            {
                body.ClearPendingFlags();
                continue;
            }
            GameObject& gameObject = body.GetGameObject();
            gameObject.GetTransform()->SetWorldPose(body.GetPosition(), body.GetRotation());
            if (gameObject.GetSupportedMessages() & kVelocityChangeBit)
            {
                Vector3f velocity = body.GetVelocity();
                // The message carries the address of a local vector, which is valid only during
                // SendMessage.
                MessageData data = MessageData::ObjectOfClass(reinterpret_cast<Object*>(&velocity), 100005);
                gameObject.SendMessage(kOnDidVelocityChange, data);
            }
        }
    }
}

void PhysicsManager::UpdateInterpolation()
{
    if (!m_RigidbodyClassPresent)
        return;
    TimeManager* time = GetTimeManager();
    const float step = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    const float elapsed = time != nullptr ? float(time->GetFrameTime() - time->GetFixedTime()) : 0.0f;
    InterpolatePoses(elapsed, step);
}

void PhysicsManager::InterpolatePoses(float elapsed, float step)
{
    SetTransformMessageEnabled(false);
    // TransformChanged does not consult the manager's flag for kinematic bodies, so the Rigidbody
    // class is switched off as well.
    SetClassMessageSupported(ClassID::Rigidbody, kOnTransformChanged, false);
    // With a step of 0.02 and 0.005 elapsed, t is 0.25. A step of zero gives 1, the current pose.
    const float t = step > 0.0f ? std::clamp(elapsed / step, 0.0f, 1.0f) : 1.0f;
    for (ListNode<InterpolationInfo>* node = m_InterpolationList.next; node != &m_InterpolationList;
         node = node->next)
    {
        InterpolationInfo& info = *node->owner;
        Rigidbody& body = *info.body;
        // The record is new or the body was placed since the last step, so a blend would sweep
        // across the jump.
        if (info.reset != 0 || body.IsSleeping())
            continue;
        Vector3f position;
        Quaternionf rotation;
        if (body.GetInterpolation() == 2)
        {
            position = body.GetPosition() + body.GetVelocity() * elapsed;
            rotation = body.GetRotation();
            const Vector3f w = body.GetAngularVelocity();
            const float h = Magnitude(w);
            if (h > 1e-5f)
            {
                // Builds the turn of elapsed * h radians about the axis w / h. It multiplies from
                // the left because the angular velocity is in world space.
                const float s = std::sin(elapsed * h * 0.5f), c = std::cos(elapsed * h * 0.5f);
                Quaternionf q{w.x / h * s, w.y / h * s, w.z / h * s, c};
                q = std::sqrt(Dot(q, q)) < 1e-5f ? Quaternionf{} : Normalize(q);
                rotation = q * rotation;
            }
        }
        else if (body.GetInterpolation() == 1)
        {
            // At t = 0.25 a body that went from 1 to 2 is shown at 1.25, so the picture trails the
            // simulation by up to one step.
            position = body.GetPosition() * t + info.previousPosition * (1.0f - t);
            rotation = Slerp(info.previousRotation, body.GetRotation(), t);
        }
        else
            continue;
        body.GetGameObject().GetTransform()->SetWorldPose(position, rotation);
    }
    SetTransformMessageEnabled(true);
    SetClassMessageSupported(ClassID::Rigidbody, kOnTransformChanged, true);
}
