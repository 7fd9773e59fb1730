#pragma once

// A fresh physics kit and main scene per test, the physics manager in its slot,
// and game objects with colliders and rigid bodies made the way loading makes
// them (added, then awoken). A ContactListener component records the collision
// and trigger messages that reach its game object.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"

#include <string>
#include <vector>

class ContactListener : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(ContactListener, Roved::Component, 254)
public:
    struct Event
    {
        std::string message;
        std::string receiver;
        std::string other; // the other collider's game object (triggers), or the report's side
        Vector3f relativeVelocity;
        size_t points;
    };
    static std::vector<Event>& Log();
    static int Count(const std::string& message, const std::string& receiver);

    explicit ContactListener(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}
    uint32_t GetSupportedMessageMask() override { return mask; }

    // Bit 0 OnCollisionStay, bit 1 OnCollisionEnter/Exit, 0x200 OnTriggerStay.
    uint32_t mask = 2;
};

struct PhysicsManagerAccess
{
    static void SetQueriesHitTriggers(PhysicsManager& manager, bool value) { manager.m_QueriesHitTriggers = value; }
    static bool IsInDepthList(PhysicsManager& manager, Rigidbody& body, int32_t depth)
    {
        const ListNode<Rigidbody>& list = manager.m_DepthLists[depth];
        for (const ListNode<Rigidbody>* node = list.next; node != &list; node = node->next)
            if (node->owner == &body)
                return true;
        return false;
    }
    static dynamic_array<uint32_t>& Matrix(PhysicsManager& manager) { return manager.m_LayerCollisionMatrix; }
};

class PhysicsTest : public SceneObjectTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    PhysicsManager& Manager() { return *m_Manager; }
    GameObject& MakeBox(const char* name, const Vector3f& position, const Vector3f& size = Vector3f{1, 1, 1},
                        Transform* parent = nullptr);
    BoxCollider& AddBox(GameObject& gameObject, const Vector3f& size = Vector3f{1, 1, 1}, bool trigger = false);
    Rigidbody& AddBody(GameObject& gameObject, float mass = 1.0f);
    ContactListener& AddListener(GameObject& gameObject, uint32_t mask = 2);
    // One fixed step of the manager.
    void Step(int count = 1);

    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Manager = nullptr;
};
