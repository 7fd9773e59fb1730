#include "Runtime/BaseClasses/BehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Core/Allocator/Memory.h"

namespace
{
void MakeEmptyHead(BehaviourListNode& head)
{
    head.prev = &head;
    head.next = &head;
}

void Append(BehaviourListNode& head, BehaviourListNode& node)
{
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

bool IsEmpty(const BehaviourListNode& head)
{
    return head.next == &head;
}

// Moves every node of from, in order, to the end of to.
void SpliceToEnd(BehaviourListNode& from, BehaviourListNode& to)
{
    if (IsEmpty(from))
        return;
    BehaviourListNode* first = from.next;
    BehaviourListNode* last = from.prev;
    first->prev = to.prev;
    to.prev->next = first;
    last->next = &to;
    to.prev = last;
    MakeEmptyHead(from);
}

BaseBehaviourManager* gManagers[4];
} // namespace

void BehaviourListNode::RemoveFromList()
{
    if (next == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = nullptr;
    next = nullptr;
}

BaseBehaviourManager::Lists::Lists()
{
    MakeEmptyHead(active);
    MakeEmptyHead(pending);
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& [order, lists] : m_Lists)
    {
        // Registered behaviours outlive the manager only at shutdown; they forget it.
        for (BehaviourListNode* head : {&lists->active, &lists->pending})
        {
            while (!IsEmpty(*head))
                head->next->RemoveFromList();
            head->prev = nullptr;
            head->next = nullptr;
        }
        delete lists;
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t executionOrder)
{
    Lists*& lists = m_Lists[executionOrder];
    if (lists == nullptr)
        lists = new Lists();
    node.RemoveFromList();
    Append(lists->pending, node);
}

void BaseBehaviourManager::CommonUpdate(BehaviourOperation operation)
{
    for (auto& [order, lists] : m_Lists)
        SpliceToEnd(lists->pending, lists->active);

    for (auto& [order, lists] : m_Lists)
    {
        // The active list moves into a private list; each node goes back to the
        // active list just before its call, so callbacks may add and remove freely.
        BehaviourListNode visiting;
        MakeEmptyHead(visiting);
        SpliceToEnd(lists->active, visiting);
        while (!IsEmpty(visiting))
        {
            BehaviourListNode* node = visiting.next;
            node->RemoveFromList();
            Append(lists->active, *node);
            (node->behaviour->*operation)();
        }
        visiting.prev = nullptr;
        visiting.next = nullptr;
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
