/*
 * Runs update passes over registered behaviours in ascending execution order. AddBehaviour parks a
 * node in the pending list of its order; CommonUpdate merges pending into active, then calls one
 * member function on the active nodes. The four managers only choose that function, and live in
 * one static table filled on first use.
 */
#include "Runtime/BaseClasses/BehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"

namespace
{
BaseBehaviourManager* gManagers[4];
} // namespace

BaseBehaviourManager::Lists::Lists()
{
    active.MakeEmptyHead();
    pending.MakeEmptyHead();
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& [order, lists] : m_Lists)
    {
        // Registered behaviours outlive the manager only at shutdown; they forget it.
        for (BehaviourListNode* head : {&lists->active, &lists->pending})
        {
            // Unlinking the first node brings up the next, and leaves none pointing into the lists
            // freed below.
            while (!head->IsEmptyHead())
                head->next->RemoveFromList();
        }
        delete lists;
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t executionOrder)
{
    Lists*& lists = m_Lists[executionOrder];
    if (lists == nullptr)
        lists = new Lists();
    lists->pending.InsertBefore(node);
}

void BaseBehaviourManager::CommonUpdate(BehaviourOperation operation)
{
    // All orders are merged before the first callback: if a behaviour of order 0 adds one of order
    // 100 during the pass, it stays pending although order 100 is still to come.
    for (auto& [order, lists] : m_Lists)
        lists->pending.SpliceAllAfter(*lists->active.prev);

    for (auto& [order, lists] : m_Lists)
    {
        // The active list moves into a private list; each node goes back to the
        // active list just before its call, so callbacks may add and remove freely.
        BehaviourListNode visiting;
        visiting.MakeEmptyHead();
        lists->active.SpliceAllAfter(visiting);
        while (!visiting.IsEmptyHead())
        {
            // Read afresh from the head each turn, so a callback that unlinks nodes leaves no
            // stale position behind.
            BehaviourListNode* node = visiting.next;
            lists->active.InsertBefore(*node);
            (node->owner->*operation)();
        }
    }
}

void BehaviourManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

void FixedBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::LateUpdate);
}

void UpdateManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

void CreateBehaviourManagers()
{
    // The first slot stands for all four, which are created and destroyed together.
    if (gManagers[0] != nullptr)
        return;
    gManagers[0] = new BehaviourManager();
    gManagers[1] = new FixedBehaviourManager();
    gManagers[2] = new LateBehaviourManager();
    gManagers[3] = new UpdateManager();
}

void DestroyBehaviourManagers()
{
    for (BaseBehaviourManager*& manager : gManagers)
    {
        delete manager;
        manager = nullptr;
    }
}

BaseBehaviourManager& GetBehaviourManager()
{
    CreateBehaviourManagers();
    return *gManagers[0];
}

BaseBehaviourManager& GetFixedBehaviourManager()
{
    CreateBehaviourManagers();
    return *gManagers[1];
}

BaseBehaviourManager& GetLateBehaviourManager()
{
    CreateBehaviourManagers();
    return *gManagers[2];
}

BaseBehaviourManager& GetUpdateManager()
{
    CreateBehaviourManagers();
    return *gManagers[3];
}
