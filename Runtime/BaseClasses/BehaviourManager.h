#pragma once

#include <cstdint>
#include <map>

class Behaviour;

// A node of an intrusive, circular, doubly linked list of behaviours. Nodes live
// inside the registering objects, so adding and removing never allocate. A head
// is a node without a behaviour.
struct BehaviourListNode
{
    BehaviourListNode* prev = nullptr;
    BehaviourListNode* next = nullptr;
    Behaviour* behaviour = nullptr;

    explicit BehaviourListNode(Behaviour* owner = nullptr) : behaviour(owner) {}
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;
    ~BehaviourListNode() { RemoveFromList(); }

    bool IsInList() const { return next != nullptr; }
    // Unlinks the node from whatever list holds it.
    void RemoveFromList();
};

// The lists of one update pass: per execution order (ascending), the behaviours
// updated each frame and those added since the last update. Behaviours added
// during a pass wait until the next one; behaviours removed during a pass before
// their turn are not called.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;
    // Unlinks the node from any list and appends it to the pending list of the order.
    void AddBehaviour(BehaviourListNode& node, int32_t executionOrder);

protected:
    using BehaviourOperation = void (Behaviour::*)();
    void CommonUpdate(BehaviourOperation operation);

private:
    struct Lists
    {
        Lists();
        BehaviourListNode active;
        BehaviourListNode pending;
    };
    std::map<int32_t, Lists*> m_Lists;
};

// Calls Behaviour::Update.
class BehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};
// Calls Behaviour::FixedUpdate.
class FixedBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};
// Calls Behaviour::LateUpdate.
class LateBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};
// Calls Behaviour::Update; nothing registers with it in this system.
class UpdateManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();
BaseBehaviourManager& GetUpdateManager();
// Created by the Behaviour class initialiser, destroyed by its cleanup.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
