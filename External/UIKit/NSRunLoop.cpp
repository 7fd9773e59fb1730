/*
 * Drives the application's main thread in turns of due blocks, input, layout and display refresh.
 * Other threads reach it through the block queue and the stop flag, and both wake the backend so
 * that a sleeping turn notices them. The queue is guarded by a mutex, while display links and the
 * frame count are touched without it and belong to the main thread. A backend must be attached
 * before Run.
 */
#include "External/UIKit/NSRunLoop.h"

#include "External/Platform/PlatformLog.h"
#include "External/UIKit/CADisplayLink.h"
#include "External/UIKit/UIApplication.h"
#include "External/UIKit/UIKitBackend.h"
#include "External/UIKit/UIView.h"

#include <algorithm>
#include <limits>

NSRunLoop& NSRunLoop::Main()
{
    static NSRunLoop runLoop;
    return runLoop;
}

void NSRunLoop::AttachBackend(UIKitBackend* backend)
{
    // Declared outside the locked scope so that dropped blocks are destroyed after the mutex is
    // released: destroying what a block captured may run code that queues another.
    std::vector<QueuedBlock> dropped;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Backend = backend;
        if (backend == nullptr)
        {
            dropped.swap(m_Queue);
            m_HasQueuedBlocks = false;
        }
    }
    if (backend == nullptr)
    {
        // Links can be held elsewhere and outlive this list, so they must not keep pointing at the
        // loop.
        for (const std::shared_ptr<CADisplayLink>& link : m_DisplayLinks)
            link->m_RunLoop = nullptr;
        m_DisplayLinks.clear();
    }
    m_FrameCount = 0;
    m_StopRequested = false;
}

void NSRunLoop::Run()
{
    if (m_Backend == nullptr)
    {
        PlatformError("NSRunLoop::Run needs a backend; run the application through UIApplicationMain.");
        return;
    }
    m_Running = true;
    while (!m_StopRequested)
        RunTurn();
    m_Running = false;
    // Cleared for the next Run. A Stop that arrives before Run is not cleared first, so that Run
    // ends without a turn.
    m_StopRequested = false;
}

void NSRunLoop::Stop()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_StopRequested = true;
    WakeBackend();
}

void NSRunLoop::PerformAfterDelay(double seconds, std::function<void()> block)
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    const double now = m_Backend ? m_Backend->MediaTime() : 0.0;
    // A negative delay counts as zero. The sequence number settles the order of blocks due at the
    // same time.
    m_Queue.push_back(QueuedBlock{now + std::max(seconds, 0.0), m_NextSequence++, std::move(block)});
    m_HasQueuedBlocks = true;
    WakeBackend();
}

// Under the queue lock: the application detaches its backend under that lock
// before destroying it, so a thread posting at shutdown never wakes a backend
// that is gone.
void NSRunLoop::WakeBackend()
{
    if (m_Backend)
        m_Backend->Wake();
}

void NSRunLoop::AcceptInput()
{
    if (m_Backend && UIApplication::SharedApplication())
        m_Backend->DeliverEvents(m_FrameCount, *UIApplication::SharedApplication());
}

// A block or an input handler may call Stop, so the flag is checked after each of them and the
// rest of the turn is skipped.
void NSRunLoop::RunTurn()
{
    RunDueBlocks();
    if (m_StopRequested)
        return;
    AcceptInput();
    if (m_StopRequested)
        return;
    UIWindow::LayoutVisibleWindows();
    double refreshTime = 0;
    if (m_Backend->WaitForRefresh(NextBlockDue(), refreshTime) && !m_StopRequested)
        FireDisplayLinks(refreshTime);
}

void NSRunLoop::RunDueBlocks()
{
    if (!m_HasQueuedBlocks)
        return;
    // Only blocks queued before this turn run now, so a block that queues
    // another one cannot hold the loop in one turn.
    std::vector<QueuedBlock> due;
    {
        // Due blocks are moved out under the mutex but run after it is released, since a block may
        // itself call PerformBlock or Stop, which take it.
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        double now = m_Backend->MediaTime();
        uint64_t turnStart = m_NextSequence;
        auto ready = [&](const QueuedBlock& entry) { return entry.due <= now && entry.sequence < turnStart; };
        for (QueuedBlock& entry : m_Queue)
            if (ready(entry))
                due.push_back(std::move(entry));
        // Moving an entry out leaves its time and sequence number unchanged, so the same test
        // finds it again here.
        std::erase_if(m_Queue, [&](const QueuedBlock& entry) { return !entry.block || ready(entry); });
        m_HasQueuedBlocks = !m_Queue.empty();
    }
    // Due time comes before queueing order: a block queued at 1.0 with a delay of 0.5 runs after
    // one queued at 1.2 with no delay, if both are due in this turn.
    std::sort(due.begin(), due.end(),
              [](const QueuedBlock& a, const QueuedBlock& b)
              { return a.due != b.due ? a.due < b.due : a.sequence < b.sequence; });
    for (QueuedBlock& entry : due)
    {
        entry.block();
        if (m_StopRequested)
            return;
    }
}

double NSRunLoop::NextBlockDue()
{
    // A deadline in the past keeps the backend from sleeping once a stop is requested; plus
    // infinity, below, leaves the wait bounded by the refresh alone.
    if (m_StopRequested)
        return -std::numeric_limits<double>::infinity();
    double next = std::numeric_limits<double>::infinity();
    if (!m_HasQueuedBlocks)
        return next;
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    for (const QueuedBlock& entry : m_Queue)
        next = std::min(next, entry.due);
    return next;
}

void NSRunLoop::FireDisplayLinks(double refreshTime)
{
    // A target may add or invalidate links; those hear the next refresh. The
    // list reuses the previous refresh's storage (a run loop run from inside a
    // target gets storage of its own).
    std::vector<std::shared_ptr<CADisplayLink>> links = std::move(m_FiringLinks);
    // The copied pointers keep each link alive while its target runs, even if the target drops the
    // link.
    links.assign(m_DisplayLinks.begin(), m_DisplayLinks.end());
    bool fired = false;
    double period = 1.0 / m_Backend->MainScreenConfiguration().refreshRate;
    for (const std::shared_ptr<CADisplayLink>& link : links)
    {
        // A link detached by an earlier target is still in this copy, so its loop is checked
        // before its refresh is counted.
        if (link->m_RunLoop != this || !link->CountRefresh())
            continue;
        link->m_Timestamp = refreshTime;
        link->m_Duration = period;
        fired = true;
        link->m_Target(*link);
        if (m_StopRequested)
            break;
    }
    // Counted once per refresh, however many links fired, and after their targets, which still see
    // the previous count. Scripted input is timed by this number.
    if (fired)
        ++m_FrameCount;
    // Clearing releases the links but keeps the capacity that is handed back for the next refresh.
    links.clear();
    m_FiringLinks = std::move(links);
}
