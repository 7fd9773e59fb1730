#pragma once

// A node of an intrusive, circular, doubly linked list. Nodes live inside the
// objects they list, so linking and unlinking never allocate and take constant
// time. A head is a node without an owner; an empty list's head points at itself.
// A node unlinks itself when destroyed, so a list never keeps a freed node.
template <typename T> struct ListNode
{
    ListNode* prev = nullptr;
    ListNode* next = nullptr;
    T* owner = nullptr;

    ListNode() = default;
    explicit ListNode(T* listedObject) : owner(listedObject) {}
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;
    ~ListNode() { RemoveFromList(); }

    void MakeEmptyHead() { prev = next = this; }
    bool IsInList() const { return next != nullptr; }
    bool IsEmptyHead() const { return next == this; }

    void RemoveFromList()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = nullptr;
        next = nullptr;
    }

    // Links node right after this one (at the front when this is a head), taking
    // it out of any list it is in first.
    void InsertAfter(ListNode& node)
    {
        node.RemoveFromList();
        node.prev = this;
        node.next = next;
        next->prev = &node;
        next = &node;
    }

    // Links node right before this one (at the back when this is a head).
    void InsertBefore(ListNode& node)
    {
        node.RemoveFromList();
        prev->InsertAfter(node);
    }

    // Moves every node of the list this head starts, in order, to right after
    // position (which must be in another list); this head is left empty.
    void SpliceAllAfter(ListNode& position)
    {
        if (IsEmptyHead())
            return;
        ListNode* first = next;
        ListNode* last = prev;
        first->prev = &position;
        last->next = position.next;
        position.next->prev = last;
        position.next = first;
        MakeEmptyHead();
    }
};
