#pragma once

// The base of the 2D effectors: components that act on the colliders touching a
// collider of their game object that is marked as used by an effector. The
// contact listener calls the hooks below from inside Box2D's step, and the
// contact filter asks ShouldCollideWithEffectors2D when an effector's collider
// mask decides which layers meet it. The player registers no effector; tests
// register one of their own.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class b2Body;
class b2Contact;
class b2Fixture;
class Collider2D;

// One contact as an effector sees it: its own side first.
struct Effector2DContact
{
    b2Body* ownBody = nullptr;
    Collider2D* ownCollider = nullptr;
    b2Fixture* ownFixture = nullptr;
    int32_t ownChild = 0;
    b2Body* otherBody = nullptr;
    Collider2D* otherCollider = nullptr;
    b2Fixture* otherFixture = nullptr;
    int32_t otherChild = 0;
    b2Contact* contact = nullptr;
    uint8_t ownIsA = 0;
};

class Effector2D : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(Effector2D, Behaviour, ClassID::Effector2D)
public:
    Effector2D(MemoryLabel label, ObjectCreationMode mode);
    ~Effector2D() override;

    // An effector acts only through its colliders' contacts: no manager lists it.
    void AddToManagers() override {}
    void RemoveFromManagers() override {}

    // Whether a beginning contact joins the contact list.
    virtual bool AcceptContact(bool ownIsA, Collider2D& own, Collider2D& other, b2Contact& contact);
    virtual void OnBeginContact(const Effector2DContact& contact);
    virtual void OnPreSolve(const Effector2DContact& contact, Collider2D& own, Collider2D& other,
                            b2Contact& boxContact);
    // True when the effector wants nothing to do with the other collider.
    virtual bool IgnoresCollider(const Collider2D& other) const;

    uint32_t GetColliderMask() const { return m_ColliderMask; }
    void SetColliderMask(uint32_t mask) { m_ColliderMask = mask; }
    bool GetUseColliderMask() const { return m_UseColliderMask != 0; }
    void SetUseColliderMask(bool use) { m_UseColliderMask = use ? 1 : 0; }
    const dynamic_array<Effector2DContact>& GetContacts() const { return m_Contacts; }

    // ---- Hooks of the contact listener (both sides of the contact) ----
    static void BeginContactHook(b2Contact& contact);
    static void PreSolveHook(b2Contact& contact);
    static void EndContactHook(b2Contact& contact);

private:
    uint32_t m_ColliderMask = ~0u;
    uint8_t m_UseColliderMask = 0;
    dynamic_array<Effector2DContact> m_Contacts;
};

// The effector linked to a collider marked as used by one, else null.
Effector2D* ActiveEffectorOf(const Collider2D& collider);
// Whether a collider used by an effector with a collider mask decides the pair.
bool IsDecidedByEffector2D(const Collider2D& collider);
// Both colliders enabled and each lets the other through its effector.
bool ShouldCollideWithEffectors2D(const Collider2D& a, const Collider2D& b);
// Registers the effector base (ClassID 248); tests and tools, never the player.
void RegisterEffector2DClass();
