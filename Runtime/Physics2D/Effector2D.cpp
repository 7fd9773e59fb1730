/*
 * Routes Box2D contact callbacks to the effectors linked to the colliders on either side, and
 * answers whether two colliders may meet when an effector has a say. The static hooks visit a
 * contact twice, once from each side, and describe it to the effector with its own side first.
 * Beginning contacts that the effector accepts go into its contact list, and the matching end hook
 * takes them out, so the stored contact pointers are dropped when the contact ends. The virtual
 * methods here are permissive defaults: they accept, do nothing or ignore nobody until a subclass
 * overrides them.
 */
#include "Runtime/Physics2D/Effector2D.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DGlue.h"

#include <box2d/box2d.h>

ROVED_IMPLEMENT_OBJECT_CLASS(Effector2D, "Effector2D", true)

Effector2D::Effector2D(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_Contacts(kMemPhysics2D)
{
}

Effector2D::~Effector2D() = default;

bool Effector2D::AcceptContact(bool, Collider2D&, Collider2D&, b2Contact&)
{
    return true;
}

void Effector2D::OnBeginContact(const Effector2DContact&) {}

void Effector2D::OnPreSolve(const Effector2DContact&, Collider2D&, Collider2D&, b2Contact&) {}

bool Effector2D::IgnoresCollider(const Collider2D&) const
{
    return false;
}

// The downcast relies on the linked component being an Effector2D. The flag is tested before the
// link is read, so a collider that has an effector but is not marked for it yields null.
Effector2D* ActiveEffectorOf(const Collider2D& collider)
{
    return collider.GetUsedByEffector() ? static_cast<Effector2D*>(collider.GetEffector()) : nullptr;
}

bool IsDecidedByEffector2D(const Collider2D& collider)
{
    const Effector2D* effector = ActiveEffectorOf(collider);
    return effector != nullptr && effector->GetUseColliderMask();
}

// ---- Contact hooks ------------------------------------------------------------------------------

namespace
{
// Both colliders may be dereferenced by the hooks afterwards, so call this only once SideEffector
// has returned an effector for the same side.
Effector2DContact MakeContact(b2Contact& contact, bool ownIsA)
{
    b2Fixture* own = ownIsA ? contact.GetFixtureA() : contact.GetFixtureB();
    b2Fixture* other = ownIsA ? contact.GetFixtureB() : contact.GetFixtureA();
    Effector2DContact record;
    record.ownBody = own->GetBody();
    record.ownCollider = ColliderOfFixture(own);
    record.ownFixture = own;
    record.ownChild = ownIsA ? contact.GetChildIndexA() : contact.GetChildIndexB();
    record.otherBody = other->GetBody();
    record.otherCollider = ColliderOfFixture(other);
    record.otherFixture = other;
    record.otherChild = ownIsA ? contact.GetChildIndexB() : contact.GetChildIndexA();
    record.contact = &contact;
    record.ownIsA = ownIsA ? 1 : 0;
    return record;
}

// The effector acting for the given side, with both colliders present.
Effector2D* SideEffector(b2Contact& contact, bool ownIsA)
{
    const Collider2D* own = ColliderOfFixture(ownIsA ? contact.GetFixtureA() : contact.GetFixtureB());
    const Collider2D* other = ColliderOfFixture(ownIsA ? contact.GetFixtureB() : contact.GetFixtureA());
    return own != nullptr && other != nullptr ? ActiveEffectorOf(*own) : nullptr;
}
} // namespace

// A disabled effector still collects its contacts, so the list is complete if it is enabled while
// they last; only the callback depends on the enabled state. The record is listed before
// OnBeginContact runs, so an override already finds it in GetContacts.
void Effector2D::BeginContactHook(b2Contact& contact)
{
    for (const bool ownIsA : {true, false})
    {
        Effector2D* effector = SideEffector(contact, ownIsA);
        if (effector == nullptr)
            continue;
        const Effector2DContact record = MakeContact(contact, ownIsA);
        if (effector->AcceptContact(ownIsA, *record.ownCollider, *record.otherCollider, contact))
            effector->m_Contacts.push_back(record);
        if (effector->GetEnabled())
            effector->OnBeginContact(record);
    }
}

// The record is built afresh instead of looked up in the list, so a contact that AcceptContact
// refused still reaches OnPreSolve.
void Effector2D::PreSolveHook(b2Contact& contact)
{
    for (const bool ownIsA : {true, false})
    {
        Effector2D* effector = SideEffector(contact, ownIsA);
        if (effector == nullptr || !effector->GetEnabled())
            continue;
        const Effector2DContact record = MakeContact(contact, ownIsA);
        effector->OnPreSolve(record, *record.ownCollider, *record.otherCollider, contact);
    }
}

void Effector2D::EndContactHook(b2Contact& contact)
{
    for (const bool ownIsA : {true, false})
    {
        // Only the link counts here: a collider no longer marked as used by its
        // effector still leaves the list it joined.
        const Collider2D* own = ColliderOfFixture(ownIsA ? contact.GetFixtureA() : contact.GetFixtureB());
        auto* effector = own != nullptr ? static_cast<Effector2D*>(own->GetEffector()) : nullptr;
        if (effector == nullptr)
            continue;
        dynamic_array<Effector2DContact>& list = effector->m_Contacts;
        for (size_t i = 0; i < list.size(); ++i)
        {
            // Two colliders can share one effector, which then lists the same contact once per
            // side. Comparing ownIsA as well removes just the entry of the side being visited.
            if (list[i].contact != &contact || list[i].ownIsA != (ownIsA ? 1 : 0))
                continue;
            // Removal swaps in the last entry, so list order is not kept: taking A out of A, B, C
            // leaves C, B.
            list[i] = list.back();
            list.pop_back();
            break;
        }
    }
}

// ---- Contact filter's test ------------------------------------------------------------------------

namespace
{
// One direction of the test: whether collider's effector lets other through. A collider not used
// by an effector lets all through, while one marked as used but with no effector linked refuses.
bool Passes(const Collider2D& collider, const Collider2D& other)
{
    if (!collider.GetUsedByEffector())
        return true;
    const auto* effector = static_cast<const Effector2D*>(collider.GetEffector());
    if (effector == nullptr || effector->IgnoresCollider(other) || other.GetGameObjectPtr() == nullptr)
        return false;
    // Bit n of the mask stands for layer n: layer 5 tests 1 << 5 = 32, so a mask of 32 admits that
    // layer and no other.
    if ((effector->GetColliderMask() & (1u << (other.GetGameObject().GetLayer() % 32))) == 0)
        return false;
    // The body type is read through the first fixture, so a collider without fixtures is refused,
    // as is one on a static body.
    return !other.GetFixtures().empty() && other.GetFixtures()[0]->GetBody()->GetType() != b2_staticBody;
}
} // namespace

bool ShouldCollideWithEffectors2D(const Collider2D& a, const Collider2D& b)
{
    return a.GetEnabled() && b.GetEnabled() && Passes(a, b) && Passes(b, a);
}

void RegisterEffector2DClass()
{
    if (Object::GetRTTIByClassID(Effector2D::kClassID) != nullptr)
        return;
    RegisterClassCallback(Effector2D::kClassID, &Effector2D::RegisterClass, nullptr, nullptr, nullptr);
    RunClassRegistrations();
}
