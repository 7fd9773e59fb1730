#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CADisplayLink;
class UIKitBackend;

// The main thread's run loop. Each turn it runs the blocks that are due, lets
// the backend deliver input, lays out the visible windows, then waits for the
// next display refresh (or the next due block) and fires the display links.
// Frames are counted in display-link ticks: a refresh on which at least one
// link fired.
//
// Run modes are not modelled: everything runs in one mode.
class NSRunLoop
{
public:
    static NSRunLoop& Main();

    // Runs turns until Stop. Needs the backend that UIApplicationMain installs.
    void Run();
    // Ends Run after the current turn; callable from any thread.
    void Stop();
    bool IsRunning() const { return m_Running; }

    // Runs the block on the main thread on a later turn (the main dispatch
    // queue; "perform after delay 0"). Blocks run in the order they were
    // queued. Callable from any thread.
    void PerformBlock(std::function<void()> block) { PerformAfterDelay(0.0, std::move(block)); }
    // Runs the block on the first turn after `seconds` of the display clock.
    void PerformAfterDelay(double seconds, std::function<void()> block);

    // Delivers input that has arrived, without waiting (the run loop's
    // "accept input before a past date").
    void AcceptInput();

    // Display-link frames run so far.
    uint64_t FrameCount() const { return m_FrameCount; }

    // Installed by UIApplicationMain for its duration; null detaches and drops
    // every queued block and display link.
    void AttachBackend(UIKitBackend* backend);
    UIKitBackend* Backend() const { return m_Backend; }

private:
    friend class CADisplayLink;

    struct QueuedBlock
    {
        double due;
        uint64_t sequence;
        std::function<void()> block;
    };

    void RunTurn();
    void WakeBackend();
    void RunDueBlocks();
    double NextBlockDue();
    void FireDisplayLinks(double refreshTime);

    UIKitBackend* m_Backend = nullptr;
    bool m_Running = false;
    std::atomic<bool> m_StopRequested{false};
    uint64_t m_FrameCount = 0;

    std::mutex m_QueueMutex;
    std::vector<QueuedBlock> m_Queue;
    uint64_t m_NextSequence = 0;
    // Whether m_Queue holds blocks, written under the mutex: a turn with nothing
    // queued reads it instead of taking the mutex.
    std::atomic<bool> m_HasQueuedBlocks{false};

    std::vector<std::shared_ptr<CADisplayLink>> m_DisplayLinks;
    // The storage of the links one refresh fires, kept for the next refresh.
    std::vector<std::shared_ptr<CADisplayLink>> m_FiringLinks;
};
