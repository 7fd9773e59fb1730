/*
 * Implements an intrusive stack and queue whose heads pair a pointer with a tag, swapped together
 * by a 128-bit compare-exchange. Every successful exchange raises the tag, so a thread holding an
 * old head fails even if the same node has returned to the top. A failed exchange reloads the head
 * and the loop tries again. The queue always keeps one dummy node at its head; producers touch
 * only the tail and the links.
 */
#include "Runtime/Core/Threads/LockFree.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Threads/AtomicPair.h"

#include <cstddef>

namespace
{
// Both heads start with the {pointer, tag} pair.
template <typename Container> AtomicPair* HeadOf(Container* container)
{
    // The cast is valid only if the tag directly follows the pointer, as in AtomicPair.
    static_assert(offsetof(Container, tag) == sizeof(void*));
    return reinterpret_cast<AtomicPair*>(container);
}

template <typename Node> Node* LoadNext(Node* node)
{
    return __atomic_load_n(&node->next, __ATOMIC_ACQUIRE);
}

template <typename Node> void StoreNext(Node* node, Node* next)
{
    __atomic_store_n(&node->next, next, __ATOMIC_RELEASE);
}
} // namespace

LockFreeStack* CreateLockFreeStack()
{
    return NewWithLabel<LockFreeStack>(kMemThread, LockFreeStack{nullptr, 0});
}

void DestroyLockFreeStack(LockFreeStack* stack)
{
    DeleteWithLabel(stack, kMemThread);
}

void LockFreeStack::Push(LockFreeStack* stack, LockFreeNode* node)
{
    LockFreeStack::PushRange(stack, node, node);
}

// The caller must already have linked first through to last; only the last link is written here,
// again on each retry because the head may have changed.
void LockFreeStack::PushRange(LockFreeStack* stack, LockFreeNode* first, LockFreeNode* last)
{
    AtomicPair head = LoadAtomicPair(HeadOf(stack));
    for (;;)
    {
        StoreNext(last, static_cast<LockFreeNode*>(head.pointer));
        if (CompareExchangeAtomicPair(HeadOf(stack), head, AtomicPair{first, head.word + 1}))
            return;
    }
}

LockFreeNode* LockFreeStack::Pop(LockFreeStack* stack)
{
    AtomicPair head = LoadAtomicPair(HeadOf(stack));
    for (;;)
    {
        auto* top = static_cast<LockFreeNode*>(head.pointer);
        if (top == nullptr)
            return nullptr;
        // Another thread may have popped this node meanwhile, making the link stale; the exchange
        // then fails on the tag. Node memory must stay readable while any Pop is running.
        LockFreeNode* next = LoadNext(top);
        if (CompareExchangeAtomicPair(HeadOf(stack), head, AtomicPair{next, head.word + 1}))
            return top;
    }
}

// Detaches the whole chain at once, newest node first and still linked through next.
LockFreeNode* LockFreeStack::PopAll(LockFreeStack* stack)
{
    AtomicPair head = LoadAtomicPair(HeadOf(stack));
    for (;;)
    {
        if (CompareExchangeAtomicPair(HeadOf(stack), head, AtomicPair{nullptr, head.word + 1}))
            return static_cast<LockFreeNode*>(head.pointer);
    }
}

bool LockFreeStack::IsEmpty(const LockFreeStack* stack)
{
    return __atomic_load_n(&stack->top, __ATOMIC_ACQUIRE) == nullptr;
}

LockFreeQueue* CreateLockFreeQueue()
{
    auto* dummy = NewWithLabel<LockFreeQueueNode>(kMemThread, LockFreeQueueNode{nullptr, {0, 0, 0}});
    return NewWithLabel<LockFreeQueue>(kMemThread, LockFreeQueue{dummy, 0, dummy});
}

void DestroyLockFreeQueue(LockFreeQueue* queue)
{
    // The current dummy may be a node that was once enqueued, so enqueued nodes must be deletable
    // under kMemThread. Nodes queued behind it are not visited.
    DeleteWithLabel(queue->head, kMemThread);
    DeleteWithLabel(queue, kMemThread);
}

void LockFreeQueue::Enqueue(LockFreeQueue* queue, LockFreeQueueNode* node)
{
    LockFreeQueue::EnqueueRange(queue, node, node);
}

void LockFreeQueue::EnqueueRange(LockFreeQueue* queue, LockFreeQueueNode* first, LockFreeQueueNode* last)
{
    // The end must be marked before the tail exchange, since afterwards another producer may link
    // onto last at once. Until the final store links the range, consumers see the queue end at
    // previous.
    StoreNext(last, static_cast<LockFreeQueueNode*>(nullptr));
    LockFreeQueueNode* previous = __atomic_exchange_n(&queue->tail, last, __ATOMIC_ACQ_REL);
    StoreNext(previous, first);
}

// Hands back the old dummy carrying the next node's payload, and that next node becomes the dummy.
// With dummy D and A enqueued, the caller gets D with A's payload while A stays in the queue, so
// the returned pointer is not the one enqueued.
LockFreeQueueNode* LockFreeQueue::Dequeue(LockFreeQueue* queue)
{
    AtomicPair head = LoadAtomicPair(HeadOf(queue));
    for (;;)
    {
        auto* dummy = static_cast<LockFreeQueueNode*>(head.pointer);
        LockFreeQueueNode* next = LoadNext(dummy);
        if (next == nullptr)
            return nullptr;
        // Copy the payload before the exchange: once it succeeds, another
        // consumer may already be recycling the node.
        uintptr_t payload[3];
        for (int i = 0; i < 3; ++i)
            payload[i] = __atomic_load_n(&next->payload[i], __ATOMIC_RELAXED);
        if (CompareExchangeAtomicPair(HeadOf(queue), head, AtomicPair{next, head.word + 1}))
        {
            for (int i = 0; i < 3; ++i)
                __atomic_store_n(&dummy->payload[i], payload[i], __ATOMIC_RELAXED);
            return dummy;
        }
    }
}

// A momentary answer: other threads may change the queue before the caller acts on it.
bool LockFreeQueue::IsEmpty(const LockFreeQueue* queue)
{
    LockFreeQueueNode* head = __atomic_load_n(&queue->head, __ATOMIC_ACQUIRE);
    return __atomic_load_n(&head->next, __ATOMIC_ACQUIRE) == nullptr;
}
