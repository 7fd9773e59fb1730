#pragma once

// The engine's Box2D contact listener. Box2D's contacts of one pair of colliders
// fold into one entry (its touching count), whose state advances across steps;
// after each step the report turns the states into the 2D collision and trigger
// messages of both sides.

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <box2d/b2_world_callbacks.h>

#include <cstdint>
#include <vector>

class Collider2D;
class PhysicsBody2D;
class b2Contact;

// The per-pair record: the unit of the contact map and of the pending list, and
// the argument of collision messages (kind 100007).
struct ContactRecord2D
{
    enum State : int32_t
    {
        kGone = 0,
        kNew = 1,
        kEnded = 2,
        kBeganAndEnded = 3,
        kTouching = 4,
        kRecreating = 5,
    };

    PhysicsBody2D* ownerA = nullptr;
    PhysicsBody2D* ownerB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int32_t pointCount = 0;
    int32_t touchingCount = 0;
    Vector2f normal;    // from A to B
    Vector2f points[2]; // world points
    float separations[2] = {0.0f, 0.0f};
    Vector2f relativeVelocity; // B's minus A's
    int32_t state = kGone;
    uint8_t reversed = 0; // 1 while a collision message goes to the A side
    uint8_t trigger = 0;
    uint8_t reported = 0;
    uint8_t enabled = 0;
};
static_assert(sizeof(ContactRecord2D) == 88);

// Open-addressing map from an ordered collider pair to its record: buckets a power
// of two (at least 32), linear probing, deleted buckets reused on insert.
class ContactMap2D
{
public:
    struct Key
    {
        Collider2D* first = nullptr; // the smaller instance ID
        Collider2D* second = nullptr;
        bool operator==(const Key& other) const { return first == other.first && second == other.second; }
    };
    struct Bucket
    {
        Key key;
        ContactRecord2D record;
    };

    static Key MakeKey(Collider2D* a, Collider2D* b);
    // The bucket index of the key's two instance IDs for a bucket count.
    static uint32_t BucketIndex(int32_t firstID, int32_t secondID, uint32_t bucketCount);

    ContactRecord2D* Find(const Key& key);
    // The record of the key; a new one is zeroed.
    ContactRecord2D& FindOrAdd(const Key& key);
    void Erase(Bucket& bucket);
    size_t size() const { return m_Live; }
    size_t bucket_count() const { return m_Buckets.size(); }
    std::vector<Bucket>& Buckets() { return m_Buckets; }
    bool IsLive(const Bucket& bucket) const;
    // The bucket of a live key, or -1.
    int64_t BucketOf(const Key& key) const;
    void Clear();

private:
    void Rebuild(size_t bucketCount);
    uint32_t IndexOf(const Key& key, size_t bucketCount) const;

    std::vector<Bucket> m_Buckets;
    size_t m_Live = 0;
    size_t m_Deleted = 0;
    bool m_ErasedSinceInsert = false;
};

class CollisionListener2D final : public b2ContactListener
{
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    // Entries of the collider that are not gone take the state (recreating or
    // gone); its pending records become gone.
    void MarkColliderContacts(const Collider2D& collider, int32_t state);
    // Erases the collider's entries; its pending records become gone.
    void RemoveColliderContacts(const Collider2D& collider);
    // After a step: the messages of every entry's state.
    void ReportCollisions();
    // The managed collision of a record as its receiving side sees it (null without
    // the managed class); made by the bindings, where the managed classes live.
    static ScriptingObjectPtr CreateCollision2D(const ContactRecord2D& record);

    ContactMap2D& GetContactMap() { return m_Contacts; }
    void Clear();

private:
    // The pair's entry; a new one has a zeroed record.
    ContactRecord2D& FindOrAddContact(b2Contact* contact);
    void CollectReports();
    void SendReports();

    ContactMap2D m_Contacts;
    dynamic_array<ContactRecord2D> m_Pending;
};

// The engine's disabled mark of Box2D contacts, kept beside the library: a
// contact in the table has its enabled flag cleared before each solve.
void SetContactDisabledMark(b2Contact* contact, bool disabled);
bool HasContactDisabledMark(b2Contact* contact);
