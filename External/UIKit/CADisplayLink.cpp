/*
 * Attaches a callback to display refreshes and decides which refreshes are due. The run loop's
 * list and the link's raw back pointer change together on add and remove, so a link is on one loop
 * at most. Pausing keeps it listed but stops the count.
 */
#include "External/UIKit/CADisplayLink.h"

#include "External/Platform/PlatformTime.h"
#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIKitBackend.h"

#include <algorithm>

double CACurrentMediaTime()
{
    UIKitBackend* backend = NSRunLoop::Main().Backend();
    return backend ? backend->MediaTime() : GetTimeSinceStartup();
}

std::shared_ptr<CADisplayLink> CADisplayLink::DisplayLinkWithTarget(Target target)
{
    return std::make_shared<CADisplayLink>(std::move(target));
}

void CADisplayLink::AddToRunLoop(NSRunLoop& runLoop)
{
    if (m_Invalidated || m_RunLoop == &runLoop)
        return;
    if (m_RunLoop)
        RemoveFromRunLoop(*m_RunLoop);
    m_RunLoop = &runLoop;
    m_RefreshesSinceFire = 0;
    // Needs an owning shared_ptr to exist already; a link built on the stack would throw here.
    runLoop.m_DisplayLinks.push_back(shared_from_this());
}

void CADisplayLink::RemoveFromRunLoop(NSRunLoop& runLoop)
{
    if (m_RunLoop != &runLoop)
        return;
    m_RunLoop = nullptr;
    // Keeps this object alive while the vector lets go of it.
    std::shared_ptr<CADisplayLink> self = shared_from_this();
    std::erase(runLoop.m_DisplayLinks, self);
}

void CADisplayLink::Invalidate()
{
    if (m_RunLoop)
        RemoveFromRunLoop(*m_RunLoop);
    // Nothing here resets this, so later AddToRunLoop calls return early.
    m_Invalidated = true;
}

void CADisplayLink::SetPaused(bool paused)
{
    m_Paused = paused;
    if (paused)
        m_RefreshesSinceFire = 0;
}

bool CADisplayLink::CountRefresh()
{
    if (m_Paused || m_Invalidated)
        return false;
    // With an interval of 3, counts 1 and 2 return false and the third fires. Lowering the
    // interval mid-count can make the next refresh due.
    if (++m_RefreshesSinceFire < m_FrameInterval)
        return false;
    m_RefreshesSinceFire = 0;
    return true;
}
