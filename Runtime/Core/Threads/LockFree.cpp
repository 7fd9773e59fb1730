#include "Runtime/Core/Threads/LockFree.h"

#include "Runtime/Core/Allocator/Memory.h"

#include <cstring>

namespace
{
struct alignas(16) TaggedPointer
{
    void* pointer;
    uint64_t tag;
};

using Word128 = unsigned __int128;

Word128 ToWord(TaggedPointer value)
{
    Word128 word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

TaggedPointer FromWord(Word128 word)
{
    TaggedPointer value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// The two halves may be read torn; the compare-exchange that follows rejects that.
TaggedPointer LoadHead(const void* head)
{
    auto* words = static_cast<void* const*>(head);
    TaggedPointer value;
    value.tag = __atomic_load_n(reinterpret_cast<const uint64_t*>(words + 1), __ATOMIC_ACQUIRE);
    value.pointer = __atomic_load_n(words, __ATOMIC_ACQUIRE);
    return value;
}

bool CompareExchangeHead(void* head, TaggedPointer& expected, TaggedPointer desired)
{
    Word128 expectedWord = ToWord(expected);
    Word128 old = __sync_val_compare_and_swap(static_cast<Word128*>(head), expectedWord, ToWord(desired));
    if (old == expectedWord)
        return true;
    expected = FromWord(old);
    return false;
}

template <typename Node>
Node* LoadNext(Node* node)
{
    return __atomic_load_n(&node->next, __ATOMIC_ACQUIRE);
}

template <typename Node>
void StoreNext(Node* node, Node* next)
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

void LockFreeStackPush(LockFreeStack* stack, LockFreeNode* node)
{
    LockFreeStackPushRange(stack, node, node);
}

void LockFreeStackPushRange(LockFreeStack* stack, LockFreeNode* first, LockFreeNode* last)
{
    TaggedPointer head = LoadHead(stack);
    for (;;)
    {
        StoreNext(last, static_cast<LockFreeNode*>(head.pointer));
        if (CompareExchangeHead(stack, head, TaggedPointer{first, head.tag + 1}))
            return;
    }
}

LockFreeNode* LockFreeStackPop(LockFreeStack* stack)
{
    TaggedPointer head = LoadHead(stack);
    for (;;)
    {
        auto* top = static_cast<LockFreeNode*>(head.pointer);
        if (top == nullptr)
            return nullptr;
        LockFreeNode* next = LoadNext(top);
        if (CompareExchangeHead(stack, head, TaggedPointer{next, head.tag + 1}))
            return top;
    }
}

LockFreeNode* LockFreeStackPopAll(LockFreeStack* stack)
{
    TaggedPointer head = LoadHead(stack);
    for (;;)
    {
        if (CompareExchangeHead(stack, head, TaggedPointer{nullptr, head.tag + 1}))
            return static_cast<LockFreeNode*>(head.pointer);
    }
}

bool LockFreeStackIsEmpty(const LockFreeStack* stack)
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
    DeleteWithLabel(queue->head, kMemThread);
    DeleteWithLabel(queue, kMemThread);
}

void LockFreeQueueEnqueue(LockFreeQueue* queue, LockFreeQueueNode* node)
{
    LockFreeQueueEnqueueRange(queue, node, node);
}

void LockFreeQueueEnqueueRange(LockFreeQueue* queue, LockFreeQueueNode* first, LockFreeQueueNode* last)
{
    StoreNext(last, static_cast<LockFreeQueueNode*>(nullptr));
    LockFreeQueueNode* previous = __atomic_exchange_n(&queue->tail, last, __ATOMIC_ACQ_REL);
    StoreNext(previous, first);
}

LockFreeQueueNode* LockFreeQueueDequeue(LockFreeQueue* queue)
{
    TaggedPointer head = LoadHead(queue);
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
        if (CompareExchangeHead(queue, head, TaggedPointer{next, head.tag + 1}))
        {
            for (int i = 0; i < 3; ++i)
                __atomic_store_n(&dummy->payload[i], payload[i], __ATOMIC_RELAXED);
            return dummy;
        }
    }
}

bool LockFreeQueueIsEmpty(const LockFreeQueue* queue)
{
    LockFreeQueueNode* head = __atomic_load_n(&queue->head, __ATOMIC_ACQUIRE);
    return __atomic_load_n(&head->next, __ATOMIC_ACQUIRE) == nullptr;
}
