#pragma once

#include "Runtime/Core/Allocator/Memory.h"

#include <utility>

// A unit of work handed to the main thread from any thread. The player loop runs
// each queued message once per frame (DrainMessageQueue), then destroys it.
class MainThreadMessage
{
public:
    virtual ~MainThreadMessage() = default;
    virtual void Execute() = 0;
    // Called once the message has run (or, at shutdown, instead of running): a
    // message made with NewWithLabel is destroyed; a pooled one goes back to its pool.
    virtual void Finish() { DeleteWithLabel(this, kMemMessageLoop); }
};

// Queues a message made with NewWithLabel<...>(kMemMessageLoop, ...), or a pooled
// one that finishes by going back to its pool; the queue takes ownership. Lock-free; callable from any thread.
void QueueMainThreadMessage(MainThreadMessage* message);

// Makes a T with label "MessageLoop" and queues it.
template <typename T, typename... Args> void QueueMainThreadMessage(Args&&... args)
{
    QueueMainThreadMessage(
        static_cast<MainThreadMessage*>(NewWithLabel<T>(kMemMessageLoop, std::forward<Args>(args)...)));
}

// Executes and finishes every queued message, in queue order. Main thread only.
void DrainMessageQueue();
