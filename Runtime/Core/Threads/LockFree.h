#pragma once

#include <cstdint>

// Lock-free stack and queue over caller-owned nodes. The heads pair a pointer
// with a tag that every operation increments, replaced together by one 128-bit
// compare-exchange, so a node popped and pushed back never passes for the old one.
// Nodes are never freed while a container may still read them: owners keep them
// in pools.

struct LockFreeNode
{
    LockFreeNode* next;
};

struct LockFreeQueueNode
{
    LockFreeQueueNode* next;
    uintptr_t payload[3];
};

struct alignas(16) LockFreeStack
{
    LockFreeNode* top;
    uint64_t tag;

    static void Push(LockFreeStack* stack, LockFreeNode* node);
    // The nodes are already linked first -> ... -> last.
    static void PushRange(LockFreeStack* stack, LockFreeNode* first, LockFreeNode* last);
    static LockFreeNode* Pop(LockFreeStack* stack);
    // The whole chain, still linked, newest first.
    static LockFreeNode* PopAll(LockFreeStack* stack);
    static bool IsEmpty(const LockFreeStack* stack);
};

// The queue always holds one dummy node.
struct alignas(16) LockFreeQueue
{
    LockFreeQueueNode* head;
    uint64_t tag;
    LockFreeQueueNode* tail;

    static void Enqueue(LockFreeQueue* queue, LockFreeQueueNode* node);
    static void EnqueueRange(LockFreeQueue* queue, LockFreeQueueNode* first, LockFreeQueueNode* last);
    // Returns a node carrying the dequeued payload: the former dummy, while the
    // dequeued node becomes the new dummy. Null when empty.
    static LockFreeQueueNode* Dequeue(LockFreeQueue* queue);
    static bool IsEmpty(const LockFreeQueue* queue);
};

LockFreeStack* CreateLockFreeStack();
void DestroyLockFreeStack(LockFreeStack* stack);

LockFreeQueue* CreateLockFreeQueue();
// Frees the dummy and the head; nodes still queued are not freed.
void DestroyLockFreeQueue(LockFreeQueue* queue);
