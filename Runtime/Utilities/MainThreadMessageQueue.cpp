#include "Runtime/Utilities/MainThreadMessageQueue.h"

#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Core/Threads/LockFree.h"

namespace
{
constexpr MemoryLabel kNodeLabel = kMemThread;

// The queue nodes carry the message pointer in payload[0]. Free nodes wait in a
// lock-free stack for reuse: a node may still be read by a concurrent queue
// operation after it leaves the queue, so nodes are only freed at shutdown. The
// queue swaps its dummy node with dequeued ones, so every node carries the label
// the queue gives its own dummy.
class MessageQueue
{
public:
    // Nodes for a burst of messages are made now: the collector's finalizer thread
    // queues its releases whenever a collection ends, and a node made then would
    // be a heap block in whichever frame that happened to be.
    static constexpr int kStartingFreeNodes = 64;

    MessageQueue() : m_Queue(CreateLockFreeQueue()), m_FreeNodes(CreateLockFreeStack())
    {
        for (int made = 0; made < kStartingFreeNodes; ++made)
            LockFreeStack::Push(m_FreeNodes, reinterpret_cast<LockFreeNode*>(NewWithLabel<LockFreeQueueNode>(kNodeLabel)));
    }

    ~MessageQueue()
    {
        // Messages still queued at shutdown are destroyed without running.
        while (LockFreeQueueNode* node = LockFreeQueue::Dequeue(m_Queue))
        {
            MessageOf(node)->Finish();
            FreeNode(node);
        }
        while (LockFreeNode* node = LockFreeStack::Pop(m_FreeNodes))
            FreeNode(reinterpret_cast<LockFreeQueueNode*>(node));
        DestroyLockFreeQueue(m_Queue);
        DestroyLockFreeStack(m_FreeNodes);
    }

    void Enqueue(MainThreadMessage* message)
    {
        LockFreeQueueNode* node = reinterpret_cast<LockFreeQueueNode*>(LockFreeStack::Pop(m_FreeNodes));
        if (node == nullptr)
            node = NewWithLabel<LockFreeQueueNode>(kNodeLabel);
        node->payload[0] = reinterpret_cast<uintptr_t>(message);
        LockFreeQueue::Enqueue(m_Queue, node);
    }

    void Drain()
    {
        while (LockFreeQueueNode* node = LockFreeQueue::Dequeue(m_Queue))
        {
            MainThreadMessage* message = MessageOf(node);
            LockFreeStack::Push(m_FreeNodes, reinterpret_cast<LockFreeNode*>(node));
            message->Execute();
            message->Finish();
        }
    }

private:
    static MainThreadMessage* MessageOf(LockFreeQueueNode* node)
    {
        return reinterpret_cast<MainThreadMessage*>(node->payload[0]);
    }
    static void FreeNode(LockFreeQueueNode* node) { DeleteWithLabel(node, kNodeLabel); }

    LockFreeQueue* m_Queue;
    LockFreeStack* m_FreeNodes;
};

StaticObjectHolder<MessageQueue> gMessageQueue(kMemMessageLoop, "MainThreadMessageQueue", "Utilities",
                                               StaticObjectCreation::InStaticInitialization);
} // namespace

void QueueMainThreadMessage(MainThreadMessage* message)
{
    if (message != nullptr)
        gMessageQueue.Get()->Enqueue(message);
}

void DrainMessageQueue()
{
    if (MessageQueue* queue = gMessageQueue.GetIfCreated())
        queue->Drain();
}
