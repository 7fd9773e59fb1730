/*
 * Folds Box2D's contact callbacks into one record per pair of colliders and turns the records into
 * messages later. The begin, pre-solve and end callbacks change only the records in the contact
 * map and send nothing themselves. ReportCollisions first copies the due records to a pending list
 * and advances or erases the map's entries, then sends from the list, so a handler that alters
 * colliders does not disturb a walk over the map. Such alterations arrive through
 * MarkColliderContacts and RemoveColliderContacts, which update map and list together. A collider
 * must leave the map before it is deleted, because hashing a key reads instance IDs through its
 * pointers.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DGlue.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsBody2D.h"

#include <box2d/box2d.h>

#include <unordered_set>

namespace
{
constexpr size_t kMinimumBuckets = 32;
// Tags a message argument that points to a ContactRecord2D and not to a real Object.
constexpr int32_t kCollisionArgumentKind = 100007;

// Keys that mark empty and deleted buckets.
const ContactMap2D::Key kEmptyKey{nullptr, nullptr};
// All-ones pointers serve for comparison only; hashing this key would dereference them, so check
// IsLive before calling IndexOf on a bucket's key.
const ContactMap2D::Key kDeletedKey{reinterpret_cast<Collider2D*>(~uintptr_t(0)),
                                    reinterpret_cast<Collider2D*>(~uintptr_t(0))};

// One table for the whole process, keyed by contact address. The pointers are compared but not
// dereferenced.
std::unordered_set<const b2Contact*>& DisabledMarks()
{
    static std::unordered_set<const b2Contact*> marks;
    return marks;
}

bool IsLiveAndEnabled(const Collider2D* collider)
{
    return collider->IsActiveInHierarchy() && collider->GetEnabled();
}

// The velocity of the collider's body (its owner's, else the ground) at the point.
Vector2f VelocityAt(const Collider2D* collider, const b2Vec2& point)
{
    const PhysicsBody2D* owner = collider->GetAttachedBody(false);
    const b2Body* body = owner != nullptr && owner->GetBody() != nullptr ? owner->GetBody()
                         : GetPhysics2DWorld() != nullptr                ? GetPhysics2DWorld()->groundBody
                                                                         : nullptr;
    if (body == nullptr)
        return Vector2f{0.0f, 0.0f};
    const b2Vec2 v = body->GetLinearVelocity();
    const float w = body->GetAngularVelocity();
    const b2Vec2 c = body->GetWorldCenter();
    // Linear velocity plus the spin's share at the point's offset from the centre of mass. With v
    // = (1, 0), w = 2 and a point 3 to the right of the centre, the result is (1, 6).
    return Vector2f{v.x - w * (point.y - c.y), v.y + w * (point.x - c.x)};
}
} // namespace

// ---- Contact map --------------------------------------------------------------------------

ContactMap2D::Key ContactMap2D::MakeKey(Collider2D* a, Collider2D* b)
{
    // Ordering by instance ID gives (a, b) and (b, a) the same key, so it does not matter which
    // fixture Box2D lists first. The record's A and B sides follow the fixtures of the contact
    // that filled it, not this order.
    if (a->GetInstanceID() < b->GetInstanceID())
        return Key{a, b};
    return Key{b, a};
}

// Mixes both IDs in unsigned arithmetic that wraps on purpose. The bucket count must not be zero.
// CollectReports walks the buckets in index order, so this hash also decides the order in which
// pairs are reported.
uint32_t ContactMap2D::BucketIndex(int32_t firstID, int32_t secondID, uint32_t bucketCount)
{
    const uint32_t a = uint32_t(firstID), b = uint32_t(secondID);
    uint32_t h = a + (a << 12) + 0x7ed55d16u;
    h = (h ^ b) ^ (h >> 19) ^ 0xc761c23cu;
    h = h + (h << 5);
    const uint32_t hash = (h + 0xe9f8cc1du) ^ ((h << 9) + 0xaccf6200u);
    return hash % bucketCount;
}

uint32_t ContactMap2D::IndexOf(const Key& key, size_t bucketCount) const
{
    return BucketIndex(key.first->GetInstanceID(), key.second->GetInstanceID(), uint32_t(bucketCount));
}

bool ContactMap2D::IsLive(const Bucket& bucket) const
{
    return !(bucket.key == kEmptyKey) && !(bucket.key == kDeletedKey);
}

int64_t ContactMap2D::BucketOf(const Key& key) const
{
    // Before the first insert and after Clear there are no buckets, and the modulo in BucketIndex
    // would divide by zero.
    if (m_Buckets.empty())
        return -1;
    const size_t count = m_Buckets.size();
    size_t index = IndexOf(key, count);
    // The step grows by one each time: from index 5 the probes go to 6, 8, 11 and so on. With a
    // power-of-two count this visits every bucket once. Rebuild and FindOrAdd must step in the
    // same way, or stored keys could not be found again.
    for (size_t probe = 0; probe < count; ++probe, index = (index + probe) % count)
    {
        const Bucket& bucket = m_Buckets[index];
        if (bucket.key == key)
            return int64_t(index);
        // An empty bucket ends the search, while a deleted one does not, because the key may have
        // been placed beyond it.
        if (bucket.key == kEmptyKey)
            return -1;
    }
    return -1;
}

// The pointer is good only until an insert rebuilds the table or Clear frees it.
ContactRecord2D* ContactMap2D::Find(const Key& key)
{
    const int64_t index = BucketOf(key);
    return index >= 0 ? &m_Buckets[size_t(index)].record : nullptr;
}

// Moves the live entries into a fresh table and drops the deleted markers. The count must be a
// power of two above the number of live entries, or the probe loop below might find no empty
// bucket.
void ContactMap2D::Rebuild(size_t bucketCount)
{
    std::vector<Bucket> old;
    old.swap(m_Buckets);
    // A default bucket has a null key pair, which is the empty key.
    m_Buckets.assign(bucketCount, Bucket{});
    m_Deleted = 0;
    m_Live = 0;
    for (Bucket& bucket : old)
    {
        if (!IsLive(bucket))
            continue;
        size_t index = IndexOf(bucket.key, bucketCount);
        for (size_t probe = 1; !(m_Buckets[index].key == kEmptyKey); ++probe)
            index = (index + probe) % bucketCount;
        m_Buckets[index] = bucket;
        ++m_Live;
    }
}

// The returned reference lasts until the next rebuild or Clear. An insert may resize the table, so
// do not call this while walking Buckets().
ContactRecord2D& ContactMap2D::FindOrAdd(const Key& key)
{
    if (ContactRecord2D* existing = Find(key))
        return *existing;
    // Shrinks when less than a fifth is in use, and only on the first insert after an erase. With
    // 10 live entries in 128 buckets, 50 is below 128 and then below 64, so the table goes down to
    // 32.
    if (m_ErasedSinceInsert && m_Buckets.size() > kMinimumBuckets && m_Live * 5 < m_Buckets.size())
    {
        size_t count = m_Buckets.size() / 2;
        while (m_Live * 5 < count && count > kMinimumBuckets)
            count /= 2;
        Rebuild(count);
    }
    m_ErasedSinceInsert = false;
    // Keeps live and deleted buckets together at no more than half the table, which guarantees the
    // empty bucket that the open-ended probe loops stop at. With 16 live in 32 buckets, 34 exceeds
    // 32 and the table grows to 64. With 5 live and 11 deleted the test also passes, but the count
    // stays 32 and the rebuild only clears out the deleted ones.
    if ((m_Live + m_Deleted + 1) * 2 > m_Buckets.size())
    {
        size_t count = kMinimumBuckets;
        while (count / 2 <= m_Live + 1)
            count *= 2;
        Rebuild(count);
    }
    const size_t count = m_Buckets.size();
    size_t index = IndexOf(key, count);
    int64_t reusable = -1;
    // The key is known to be absent, so the walk runs to the first empty bucket and remembers the
    // first deleted one on the way. Reusing that one keeps the probe path short.
    for (size_t probe = 1; !(m_Buckets[index].key == kEmptyKey); ++probe)
    {
        if (reusable < 0 && m_Buckets[index].key == kDeletedKey)
            reusable = int64_t(index);
        index = (index + probe) % count;
    }
    if (reusable >= 0)
    {
        index = size_t(reusable);
        --m_Deleted;
    }
    m_Buckets[index].key = key;
    // A reused bucket still holds the erased pair's record. BeginContact recognises a new entry by
    // its null colliderA, so the reset is required.
    m_Buckets[index].record = ContactRecord2D{};
    ++m_Live;
    return m_Buckets[index].record;
}

// Swaps the key for the deleted marker and moves nothing, so it may be called while walking
// Buckets(). The bucket must be live, or the unsigned live count would go wrong.
void ContactMap2D::Erase(Bucket& bucket)
{
    bucket.key = kDeletedKey;
    --m_Live;
    ++m_Deleted;
    m_ErasedSinceInsert = true;
}

void ContactMap2D::Clear()
{
    // Swapping with a temporary releases the memory, which clear() would not do. The next insert
    // starts again at 32 buckets.
    std::vector<Bucket>().swap(m_Buckets);
    m_Live = 0;
    m_Deleted = 0;
    m_ErasedSinceInsert = false;
}

// ---- Disabled marks -------------------------------------------------------------------------

void SetContactDisabledMark(b2Contact* contact, bool disabled)
{
    if (disabled)
        DisabledMarks().insert(contact);
    else
        DisabledMarks().erase(contact);
}

bool HasContactDisabledMark(b2Contact* contact)
{
    return !DisabledMarks().empty() && DisabledMarks().count(contact) != 0;
}

// ---- Box2D callbacks -------------------------------------------------------------------------

ContactRecord2D& CollisionListener2D::FindOrAddContact(b2Contact* contact)
{
    return m_Contacts.FindOrAdd(
        ContactMap2D::MakeKey(ColliderOfFixture(contact->GetFixtureA()), ColliderOfFixture(contact->GetFixtureB())));
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    // Runs before IsEnabled is read below, so a flag changed by the hook ends up in the record.
    Effector2D::BeginContactHook(*contact);
    ContactRecord2D& record = FindOrAddContact(contact);
    bool reuse = false;
    if (record.colliderA != nullptr) // an existing entry (new ones are zeroed)
    {
        record.enabled = contact->IsEnabled() ? 1 : 0;
        // A further contact of a pair already touching, as when a collider has several fixtures,
        // only raises the count. Two begins need two ends before the pair counts as separated.
        if (record.state == ContactRecord2D::kNew || record.state == ContactRecord2D::kTouching)
        {
            ++record.touchingCount;
            return;
        }
        // A pair whose shapes were rebuilt goes straight back to kTouching and keeps its reported
        // flag, so it gets no second enter message. Entries in other states start over as kNew.
        reuse = record.state == ContactRecord2D::kRecreating;
    }
    const b2Fixture* fixtureA = contact->GetFixtureA();
    const b2Fixture* fixtureB = contact->GetFixtureB();
    if (!reuse)
        record.reported = 0;
    record.enabled = contact->IsEnabled() ? 1 : 0;
    record.touchingCount = 1;
    record.colliderA = ColliderOfFixture(fixtureA);
    record.colliderB = ColliderOfFixture(fixtureB);
    record.ownerA = record.colliderA->GetAttachedBody(false);
    record.ownerB = record.colliderB->GetAttachedBody(false);
    record.reversed = 0;
    record.state = reuse ? ContactRecord2D::kTouching : ContactRecord2D::kNew;
    record.trigger = fixtureA->IsSensor() || fixtureB->IsSensor() ? 1 : 0;
    // Contact points and velocity are filled in by PreSolve. Box2D does not call that for sensors,
    // so trigger records keep these zeros.
    record.pointCount = 0;
    record.relativeVelocity = Vector2f{0.0f, 0.0f};
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    Effector2D::EndContactHook(*contact);
    // Box2D can reuse a contact's memory, and a mark left behind would then disable an unrelated
    // contact at the same address.
    SetContactDisabledMark(contact, false);
    contact->SetEnabled(true);
    ContactRecord2D* record = m_Contacts.Find(
        ContactMap2D::MakeKey(ColliderOfFixture(contact->GetFixtureA()), ColliderOfFixture(contact->GetFixtureB())));
    // The decrement happens in the test itself: with two contacts the first end leaves 1 and
    // returns, and the second reaches 0 and changes the state.
    if (record == nullptr || --record->touchingCount > 0)
        return;
    if (IsLiveAndEnabled(record->colliderA) && IsLiveAndEnabled(record->colliderB))
    {
        // A pair that began and ended before any report becomes kBeganAndEnded, so that both enter
        // and exit are still sent. kRecreating is left alone so that a following BeginContact can
        // resume the pair. If either collider is inactive or disabled, the entry becomes kGone and
        // is later dropped without a message.
        if (record->state != ContactRecord2D::kGone && record->state != ContactRecord2D::kRecreating)
            record->state = record->reported ? ContactRecord2D::kEnded : ContactRecord2D::kBeganAndEnded;
    }
    else
        record->state = ContactRecord2D::kGone;
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    // Box2D enables a contact again at each update, so the mark has to be applied before every
    // solve. A marked contact skips the effector hook.
    if (HasContactDisabledMark(contact))
        contact->SetEnabled(false);
    else
        Effector2D::PreSolveHook(*contact);
    ContactRecord2D* record = m_Contacts.Find(
        ContactMap2D::MakeKey(ColliderOfFixture(contact->GetFixtureA()), ColliderOfFixture(contact->GetFixtureB())));
    if (record == nullptr)
        return;
    record->enabled = contact->IsEnabled() ? 1 : 0;
    if (record->state != ContactRecord2D::kNew && record->state != ContactRecord2D::kTouching &&
        record->state != ContactRecord2D::kRecreating)
        return;
    const b2Manifold* manifold = contact->GetManifold();
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    // Each contact of the pair overwrites these values, so the record describes the one solved
    // last. Entries of the arrays at or beyond pointCount are not meaningful.
    record->pointCount = manifold->pointCount;
    record->normal = Vector2f{world.normal.x, world.normal.y};
    for (int32_t i = 0; i < manifold->pointCount; ++i)
    {
        record->points[i] = Vector2f{world.points[i].x, world.points[i].y};
        record->separations[i] = world.separations[i];
    }
    if (manifold->pointCount > 0)
        record->relativeVelocity =
            VelocityAt(record->colliderB, world.points[0]) - VelocityAt(record->colliderA, world.points[0]);
}

// ---- Collider changes --------------------------------------------------------------------------

void CollisionListener2D::MarkColliderContacts(const Collider2D& collider, int32_t state)
{
    // Entries already kGone stay so; marking one as kRecreating would bring a finished pair back
    // and report an exit for it.
    for (ContactMap2D::Bucket& bucket : m_Contacts.Buckets())
    {
        if (m_Contacts.IsLive(bucket) && (bucket.key.first == &collider || bucket.key.second == &collider) &&
            bucket.record.state != ContactRecord2D::kGone)
            bucket.record.state = state;
    }
    // Pending records become kGone whatever state was passed. They are changed in place and not
    // removed, because this can run from a message handler while SendReports is indexing the list.
    for (ContactRecord2D& record : m_Pending)
        if (record.colliderA == &collider || record.colliderB == &collider)
            record.state = ContactRecord2D::kGone;
}

void CollisionListener2D::RemoveColliderContacts(const Collider2D& collider)
{
    for (ContactMap2D::Bucket& bucket : m_Contacts.Buckets())
    {
        if (m_Contacts.IsLive(bucket) && (bucket.key.first == &collider || bucket.key.second == &collider))
            m_Contacts.Erase(bucket);
    }
    for (ContactRecord2D& record : m_Pending)
        if (record.colliderA == &collider || record.colliderB == &collider)
            record.state = ContactRecord2D::kGone;
}

void CollisionListener2D::Clear()
{
    m_Contacts.Clear();
    dynamic_array<ContactRecord2D>().swap(m_Pending); // frees the storage
}

// ---- Report ---------------------------------------------------------------------------------------

void CollisionListener2D::ReportCollisions()
{
    CollectReports();
    SendReports();
    dynamic_array<ContactRecord2D>().swap(m_Pending); // frees the storage
}

// Decides what each entry reports and moves it to its next state. A new pair is appended as kNew
// and becomes kTouching; on later reports it is appended as kTouching until it ends, and is then
// appended as kEnded and erased.
void CollisionListener2D::CollectReports()
{
    const auto append = [&](const ContactRecord2D& record, int32_t state)
    {
        m_Pending.push_back(record);
        m_Pending.back().state = state;
    };
    for (ContactMap2D::Bucket& bucket : m_Contacts.Buckets())
    {
        if (!m_Contacts.IsLive(bucket))
            continue;
        ContactRecord2D& record = bucket.record;
        switch (record.state)
        {
        // One entry yields two pending records, the enter ahead of the exit.
        case ContactRecord2D::kBeganAndEnded:
            append(record, ContactRecord2D::kNew);
            record.state = ContactRecord2D::kEnded;
            append(record, ContactRecord2D::kEnded);
            m_Contacts.Erase(bucket);
            break;
        // An entry still kRecreating here had no new contact begin since its shapes were rebuilt,
        // so the pair has separated and is reported as an exit.
        case ContactRecord2D::kRecreating:
        case ContactRecord2D::kEnded:
            append(record, ContactRecord2D::kEnded);
            m_Contacts.Erase(bucket);
            break;
        case ContactRecord2D::kGone:
            m_Contacts.Erase(bucket);
            break;
        default:
        {
            record.reported = 1;
            // Stay messages need at least one owner that is awake. A resting pair falls silent but
            // keeps its entry, and enter is sent regardless of sleep.
            const bool ownerAwake = (record.ownerA != nullptr && !record.ownerA->IsSleeping()) ||
                                    (record.ownerB != nullptr && !record.ownerB->IsSleeping());
            if (record.state == ContactRecord2D::kNew || ownerAwake)
                append(record, record.state);
            record.state = ContactRecord2D::kTouching;
            break;
        }
        }
    }
}

// Sends each pending record to up to four receivers in a fixed order: owner A, collider A, owner
// B, collider B. The state is read again from the list between sends, since any handler may have
// changed it.
void CollisionListener2D::SendReports()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    // Without a settings object the option counts as off, and a record whose delivery has begun
    // then goes to all of its receivers.
    const bool changeStops = settings != nullptr && settings->GetChangeStopsCallbacks();
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        // A record whose collider a callback disabled, deactivated or removed before
        // its turn has nothing left to report.
        if (m_Pending[i].state == ContactRecord2D::kGone)
            continue;
        const int32_t state = m_Pending[i].state;
        const bool trigger = m_Pending[i].trigger != 0;
        const MessageIdentifier& message =
            state == ContactRecord2D::kNew     ? (trigger ? kOnTriggerEnter2D : kOnCollisionEnter2D)
            : state == ContactRecord2D::kEnded ? (trigger ? kOnTriggerExit2D : kOnCollisionExit2D)
                                               : (trigger ? kOnTriggerStay2D : kOnCollisionStay2D);
        const auto stopped = [&]
        {
            const int32_t now = m_Pending[i].state;
            return changeStops && (now == ContactRecord2D::kGone || now == ContactRecord2D::kRecreating);
        };
        const auto deliver = [&](Roved::Component* receiver, bool sideA)
        {
            if (receiver == nullptr)
                return;
            ContactRecord2D& record = m_Pending[i];
            MessageData data;
            // A trigger message carries the other side's collider: the A side receives colliderB.
            // A collision message carries the record itself, with reversed telling which side is
            // receiving.
            if (trigger)
                data = MessageData::ObjectOfClass(sideA ? record.colliderB : record.colliderA, ClassID::Collider2D);
            else
            {
                record.reversed = sideA ? 1 : 0;
                // The argument points into m_Pending, which is freed when the report ends, so the
                // pointer must not be kept after the message.
                data = MessageData::ObjectOfClass(reinterpret_cast<Object*>(&record), kCollisionArgumentKind);
            }
            receiver->SendMessage(message, data);
        };
        // A copy, so the choice of receivers stays fixed while handlers change the listed record.
        const ContactRecord2D record = m_Pending[i];
        // A collider on its owner's own game object is skipped below, so that object is addressed
        // once per side. A collider on a child object gets its own message besides the owner's.
        const bool colliderAOnOwner =
            record.ownerA != nullptr && record.ownerA->GetGameObjectPtr() == record.colliderA->GetGameObjectPtr();
        const bool colliderBOnOwner =
            record.ownerB != nullptr && record.ownerB->GetGameObjectPtr() == record.colliderB->GetGameObjectPtr();
        deliver(record.ownerA, true);
        if (stopped())
            continue;
        deliver(colliderAOnOwner ? nullptr : record.colliderA, true);
        if (stopped())
            continue;
        deliver(record.ownerB, false);
        if (stopped())
            continue;
        deliver(colliderBOnOwner ? nullptr : record.colliderB, false);
    }
}
