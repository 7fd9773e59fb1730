// Pair filtering of the main scene, the simulation events the kit reports during
// a step's fetch, and their delivery to scripts after the pose write-back:
// trigger enter and exit, trigger stay, collisions, joint breaks.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

using namespace PhysicsKit;

namespace
{
// Returning this drops the pair. The suppressing returns below leave pairFlags unwritten, so its
// value means something only when the shader returns 0.
constexpr uint32_t kSuppress = kFilterSuppress;
constexpr uint32_t kNoContactWordBit = 0x10;
// 20 is 4 + 16, touch found and touch lost. Persisting touches (8) are not asked for here, so stay
// messages come from the manager's own map of touching pairs.
constexpr uint32_t kTriggerPairFlags = 20;
constexpr uint32_t kSolidPairFlags = 1025;
constexpr uint32_t kContinuousPairFlags = 2049;
// Tested against GetSupportedMessages() to decide which trigger map a new pair goes into.
constexpr uint32_t kTriggerStayBit = 0x200;

Rigidbody* BodyOf(const Collider& collider)
{
    return collider.GetAttachedRigidbody();
}

// The game object a message about this collider goes to: its body's, or its own.
GameObject& TargetOf(const Collider& collider)
{
    if (Rigidbody* body = BodyOf(collider))
        return body->GetGameObject();
    return collider.GetGameObject();
}

void SendColliderMessage(GameObject& target, const MessageIdentifier& message, Collider& argument)
{
    MessageData data = MessageData::ObjectOfClass(&argument, ClassID::Collider);
    target.SendMessage(message, data);
}

// Here a is the trigger and b the collider touching it. Both targets are taken before the first
// message, so a script that changes an attachment does not change who is told. Example: a has no
// body and b is a solid child collider of a body. The object of a is told about b, the body's
// object is told about a, and b's own object hears nothing because b is not a trigger.
void SendTriggerMessage(Collider& a, Collider& b, const MessageIdentifier& message)
{
    GameObject& targetA = TargetOf(a);
    GameObject& targetB = TargetOf(b);
    SendColliderMessage(a.GetGameObject(), message, b);
    SendColliderMessage(targetB, message, a);
    // The inequality keeps an object that is its own target from getting the message twice.
    if (&targetB != &b.GetGameObject() && b.GetIsTrigger())
        SendColliderMessage(b.GetGameObject(), message, a);
    if (&targetA != &a.GetGameObject())
        SendColliderMessage(targetA, message, b);
}
} // namespace

// Joins the address from two 32-bit halves: word1 0x00001000 and word3 0x7F give 0x7F00001000.
// Both words zero give null, so callers test the result before using it.
Collider* ColliderFromFilterData(const FilterData& data)
{
    const uintptr_t address = uintptr_t(data.word1) | (uintptr_t(data.word3) << 32);
    return reinterpret_cast<Collider*>(address);
}

uint32_t PhysicsFilterShader(uint32_t attributes0, FilterData data0, uint32_t attributes1, FilterData data1,
                             uint32_t& pairFlags)
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    // The low 8 bits of word0 are the layer. Without a manager the layer test is skipped and the
    // pair goes on to the other tests.
    if (manager != nullptr && manager->GetIgnoreLayerCollision(int32_t(data0.word0 & 0xFF), int32_t(data1.word0 & 0xFF)))
        return kSuppress;
    Collider* collider0 = ColliderFromFilterData(data0);
    Collider* collider1 = ColliderFromFilterData(data1);
    if (collider0 != nullptr && collider1 != nullptr && collider0->IsIgnoring(*collider1))
        return kSuppress;
    if ((data0.word2 | data1.word2) & kNoContactWordBit)
        return kSuppress;
    // The bits above the layer are the wanted pair flags. With word0 0x0403 on one side and 0 on
    // the other, the layer is 3 and the flags start as 4, touch found.
    pairFlags = (data0.word0 | data1.word0) >> 8;
    pairFlags |= ((attributes0 | attributes1) & kFilterObjectTrigger) ? kTriggerPairFlags : kSolidPairFlags;
    // A bit of one side, moved down by two, has to meet the same bit of the other side. Example:
    // word2 of 0x4 against 0x1 gives 1 & 1, so the pair is continuous; 0x4 against 0x4 gives 0.
    // The mask leaves out bits 2 and 3, so a match there does not count.
    if ((((data0.word2 >> 2) & data1.word2) | ((data1.word2 >> 2) & data0.word2)) & 0x3FF3)
        pairFlags |= kContinuousPairFlags;
    return 0;
}

// ---- Kit events --------------------------------------------------------------------------

void PhysicsManager::OnTriggerPairs(TriggerPair* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TriggerPair& pair = pairs[i];
        TriggerEvent event{pair.status, nullptr, nullptr};
        // The shapes of such a pair must not be read any more. Their addresses serve purely as a
        // map key, and the colliders come from the entry stored when the touch began.
        if (pair.flags & (kRemovedShape0 | kRemovedShape1))
        {
            const TriggerKey key{pair.triggerShape, pair.otherShape};
            // Both maps are searched because a promoted pair is in the two of them, and an entry
            // left unmarked in one would outlive its shape.
            for (auto [map, removals] : {std::pair{&m_TriggerPairsStay, &m_StayRemovals},
                                         std::pair{&m_TriggerPairsOther, &m_OtherRemovals}})
            {
                auto found = map->find(key);
                if (found == map->end() || found->second.removed)
                    continue;
                event.trigger = found->second.trigger;
                event.other = found->second.other;
                found->second.removed = true;
                removals->push_back(key);
            }
            // Neither map had a live entry, so there is no collider to name and the event is
            // dropped.
            if (event.trigger == nullptr)
                continue;
        }
        else
        {
            event.trigger = static_cast<Collider*>(pair.triggerShape->userData);
            event.other = static_cast<Collider*>(pair.otherShape->userData);
        }
        m_TriggerEvents.push_back(event);
    }
}

void PhysicsManager::OnContactPairs(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count)
{
    if (header.flags != 0)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ContactPair& pair = pairs[i];
        // The userData of both shapes is read below, so a pair that has lost one is passed over.
        if (pair.flags & (kRemovedShape0 | kRemovedShape1))
            continue;
        ContactReport* report;
        if (!m_SpareReports.empty())
        {
            // Taken from the spares, a report still holds the values of its last use, so the
            // fields are all written again below.
            report = m_SpareReports.back();
            m_SpareReports.pop_back();
        }
        else
        {
            // Sized once for the most points a pair reports, so that a report
            // taken again from the spares never grows.
            report = NewWithLabel<ContactReport>(kMemPhysics);
            report->points.reserve(kMaxContactPoints);
        }
        report->events = pair.events;
        report->side = 0;
        // May be null for an actor without a rigid body component; the dispatch then turns to the
        // collider's object.
        report->rigidbodyA = static_cast<Rigidbody*>(header.actors[0]->userData);
        report->rigidbodyB = static_cast<Rigidbody*>(header.actors[1]->userData);
        report->colliderA = static_cast<Collider*>(pair.shapes[0]->userData);
        report->colliderB = static_cast<Collider*>(pair.shapes[1]->userData);
        ContactPairPoint points[kMaxContactPoints];
        const uint32_t taken = pair.extractContacts(points, kMaxContactPoints);
        report->points.resize_uninitialized(taken);
        Vector3f impulse{0, 0, 0};
        for (uint32_t p = 0; p < taken; ++p)
        {
            report->points[p] = ContactReportPoint{report->colliderA, report->colliderB, FromKit(points[p].position),
                                                   FromKit(points[p].normal), points[p].separation};
            if (pair.hasImpulses)
                impulse = impulse + FromKit(points[p].impulse);
        }
        // The sum over the extracted points, or zero when the kit gives no impulses.
        report->totalImpulse = impulse;
        // Actors that are not dynamic count as standing still. A dynamic A moving at (3, 0, 0)
        // against a static B gives a relative velocity of (3, 0, 0).
        const Vector3f velocityA = header.actors[0]->isDynamic() ? FromKit(header.actors[0]->getLinearVelocity())
                                                                 : Vector3f{0, 0, 0};
        const Vector3f velocityB = header.actors[1]->isDynamic() ? FromKit(header.actors[1]->getLinearVelocity())
                                                                 : Vector3f{0, 0, 0};
        report->relativeVelocity = velocityA - velocityB;
        m_ContactReports.push_back(report);
    }
}

void PhysicsManager::OnConstraintBreak(ConstraintInfo* constraints, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // The reference is an instance ID carried in a pointer, not an address, and must not be
        // dereferenced. IDs that no longer resolve are left out.
        const auto instanceID = int32_t(reinterpret_cast<intptr_t>(constraints[i].externalReference));
        if (DereferenceInstanceID(instanceID) != nullptr)
            m_BrokenJoints.push_back(instanceID);
    }
}

// ---- Trigger pairs --------------------------------------------------------------------------

void PhysicsManager::MarkRemoved(TriggerMap& map, dynamic_array<TriggerKey>& removals, const TriggerKey& key)
{
    // An unknown key is normal: most callers try both maps without knowing which one holds the
    // pair.
    auto found = map.find(key);
    if (found == map.end() || found->second.removed)
        return;
    found->second.removed = true;
    removals.push_back(key);
}

// Marks the matching entries in both maps without sending an exit message. The entries stay in
// place until PurgeRemovedTriggerPairs.
template <class Predicate> void PhysicsManager::ForgetTriggerPairs(Predicate matches)
{
    for (auto [map, removals] :
         {std::pair{&m_TriggerPairsStay, &m_StayRemovals}, std::pair{&m_TriggerPairsOther, &m_OtherRemovals}})
    {
        for (auto& [key, entry] : *map)
        {
            // The flag is tested first, so a predicate that asks the colliders for their body does
            // not touch an entry already forgotten.
            if (!entry.removed && matches(entry))
            {
                entry.removed = true;
                removals->push_back(key);
            }
        }
    }
}

// Copies matching pairs into the stay map, so that touches begun before anyone wanted stay
// messages get them from now on. The original remains in the other map, which is why removal has
// to cover both. Inserting leaves std::map iterators valid, so this may run during the stay
// dispatch.
template <class Predicate> void PhysicsManager::PromoteTriggerPairs(Predicate matches)
{
    for (auto& [key, entry] : m_TriggerPairsOther)
    {
        if (!entry.removed && matches(entry))
            m_TriggerPairsStay[key] = entry;
    }
}

void PhysicsManager::ForgetTriggerPairsOfCollider(Collider& collider)
{
    ForgetTriggerPairs([&](const TriggerPairEntry& e) { return e.trigger == &collider || e.other == &collider; });
}

// Compares with the bodies the colliders are attached to at the time of the call, so it has to run
// before they are detached.
void PhysicsManager::ForgetTriggerPairsOfRigidbody(Rigidbody& body)
{
    ForgetTriggerPairs([&](const TriggerPairEntry& e)
                       { return BodyOf(*e.trigger) == &body || BodyOf(*e.other) == &body; });
}

void PhysicsManager::PromoteTriggerPairsOfCollider(Collider& collider)
{
    PromoteTriggerPairs([&](const TriggerPairEntry& e) { return e.trigger == &collider || e.other == &collider; });
}

void PhysicsManager::PromoteTriggerPairsOfRigidbody(Rigidbody& body)
{
    PromoteTriggerPairs([&](const TriggerPairEntry& e)
                        { return BodyOf(*e.trigger) == &body || BodyOf(*e.other) == &body; });
}

// Empties the maps at once and sends no exit messages. Unlike the marking methods it invalidates
// iterators, so it must not run while the stay map is being walked.
void PhysicsManager::ClearTriggerPairs()
{
    m_TriggerPairsStay.clear();
    m_TriggerPairsOther.clear();
    m_StayRemovals.clear();
    m_OtherRemovals.clear();
}

// Includes entries marked removed until the next purge.
size_t PhysicsManager::GetStayTriggerPairCount() const
{
    return m_TriggerPairsStay.size();
}

void PhysicsManager::PurgeRemovedTriggerPairs()
{
    for (auto [map, removals] :
         {std::pair{&m_TriggerPairsStay, &m_StayRemovals}, std::pair{&m_TriggerPairsOther, &m_OtherRemovals}})
    {
        for (const TriggerKey& key : *removals)
        {
            auto found = map->find(key);
            // The flag is checked again because a new touch may have overwritten the entry after
            // its key was queued, and that live pair must stay. A key queued twice is harmless:
            // the second lookup finds nothing.
            if (found != map->end() && found->second.removed)
                map->erase(found);
        }
        removals->clear();
    }
}

// ---- Dispatch -----------------------------------------------------------------------------

void PhysicsManager::DispatchEvents()
{
    // The buffers hold raw collider pointers while scripts run, so immediate destruction is
    // disallowed until the last message is out. The order matters too: a pair found in this step
    // enters the stay map first and so gets enter and then stay in the same dispatch. The purge
    // comes last, when no loop is walking a map.
    SetDisallowImmediateDestroy(true);
    DispatchTriggerEnterExit();
    DispatchTriggerStay();
    DispatchCollisions();
    DispatchJointBreaks();
    SetDisallowImmediateDestroy(false);
    PurgeRemovedTriggerPairs();
}

void PhysicsManager::DispatchTriggerEnterExit()
{
    for (const TriggerEvent& event : m_TriggerEvents)
    {
        // A script called earlier in this loop may have cost either collider its shape, and
        // without it there is no key.
        if (event.trigger->GetShape() == nullptr || event.other->GetShape() == nullptr)
            continue;
        const TriggerKey key{event.trigger->GetShape(), event.other->GetShape()};
        if (event.status == kPairNotifyTouchLost)
        {
            // Marked before the message goes out, so the stay pass that follows skips the pair.
            MarkRemoved(m_TriggerPairsStay, m_StayRemovals, key);
            MarkRemoved(m_TriggerPairsOther, m_OtherRemovals, key);
            SendTriggerMessage(*event.trigger, *event.other, kOnTriggerExit);
        }
        else if (event.status == kPairNotifyTouchFound)
        {
            // Asks the same objects SendTriggerMessage may address. One of them handling stay is
            // enough: if just the body of the other collider does, the pair still goes into the
            // stay map.
            const uint32_t wantsStay = event.trigger->GetGameObject().GetSupportedMessages() |
                                       event.other->GetGameObject().GetSupportedMessages() |
                                       TargetOf(*event.other).GetSupportedMessages() |
                                       TargetOf(*event.trigger).GetSupportedMessages();
            TriggerMap& map = (wantsStay & kTriggerStayBit) ? m_TriggerPairsStay : m_TriggerPairsOther;
            // Replaces an entry under the same key, including one marked removed, which brings the
            // pair back to life.
            map[key] = TriggerPairEntry{false, event.trigger, event.other};
            SendTriggerMessage(*event.trigger, *event.other, kOnTriggerEnter);
        }
    }
    m_TriggerEvents.clear();
}

void PhysicsManager::DispatchTriggerStay()
{
    for (auto& [key, entry] : m_TriggerPairsStay)
    {
        if (entry.removed)
            continue;
        // A collider whose shape was replaced or dropped no longer matches the key, so the entry
        // is retired without a message.
        if (entry.trigger->GetShape() == key.first && entry.other->GetShape() == key.second)
            SendTriggerMessage(*entry.trigger, *entry.other, kOnTriggerStay);
        else
        {
            entry.removed = true;
            m_StayRemovals.push_back(key);
        }
    }
}

void PhysicsManager::DispatchCollisions()
{
    static const struct
    {
        uint32_t bit;
        const MessageIdentifier* message;
    } kOrder[] = {{kPairNotifyTouchFound, &kOnCollisionEnter},
                  {kPairNotifyTouchLost, &kOnCollisionExit},
                  {kPairNotifyTouchPersists, &kOnCollisionStay}};
    // A report may carry several bits and is sent once per bit in table order: events of 12 (4 +
    // 8) gives enter and then stay to both sides.
    for (ContactReport* report : m_ContactReports)
    {
        for (const auto& entry : kOrder)
        {
            if ((report->events & entry.bit) == 0)
                continue;
            // The message carries the address of the report itself, so side has to be set before
            // each send: the receiver builds its collision from the current side.
            MessageData data = MessageData::ObjectOfClass(reinterpret_cast<Object*>(report), 100004);
            report->side = 0;
            GameObject& a = report->rigidbodyA != nullptr ? report->rigidbodyA->GetGameObject()
                                                          : report->colliderA->GetGameObject();
            a.SendMessage(*entry.message, data);
            report->side = 1;
            GameObject& b = report->rigidbodyB != nullptr ? report->rigidbodyB->GetGameObject()
                                                          : report->colliderB->GetGameObject();
            b.SendMessage(*entry.message, data);
        }
        // Clearing the points before the report joins the spares lets the next pair start empty
        // with the reserved storage.
        report->points.clear();
        m_SpareReports.push_back(report);
    }
    // The reports now belong to the spares, so the pointers are dropped without deleting anything.
    m_ContactReports.clear();
}

// No joint component is registered in this player: broken joints only come from
// a kit that reports them, and get no message without their object.
void PhysicsManager::DispatchJointBreaks()
{
    m_BrokenJoints.clear();
}
