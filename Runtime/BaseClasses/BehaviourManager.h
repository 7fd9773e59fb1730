#pragma once

#include "Runtime/Utilities/Containers/ListNode.h"

#include <cstdint>
#include <map>

class Behaviour;

// A behaviour's place in one update pass's list; a head has no behaviour.
using BehaviourListNode = ListNode<Behaviour>;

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
