#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class NSRunLoop;

// The display clock in seconds, as the backend keeps it: the monotonic clock
// when frames are paced, a clock that advances one refresh per frame when they
// free-run.
double CACurrentMediaTime();

// Calls its target on the main thread in step with the display: once every
// `FrameInterval` refreshes, while it is attached to the run loop and not paused.
class CADisplayLink : public std::enable_shared_from_this<CADisplayLink>
{
public:
    using Target = std::function<void(CADisplayLink&)>;

    static std::shared_ptr<CADisplayLink> DisplayLinkWithTarget(Target target);

    // The run loop keeps the link (and so its target) until Invalidate.
    void AddToRunLoop(NSRunLoop& runLoop);
    void RemoveFromRunLoop(NSRunLoop& runLoop);
    void Invalidate();

    bool IsPaused() const { return m_Paused; }
    void SetPaused(bool paused);
    int32_t FrameInterval() const { return m_FrameInterval; }
    // Values below 1 become 1.
    void SetFrameInterval(int32_t interval) { m_FrameInterval = interval < 1 ? 1 : interval; }

    // Display-clock time of the refresh that fired the target last (the
    // refresh's own time, not the moment the target happened to run).
    double Timestamp() const { return m_Timestamp; }
    // Time between two display refreshes.
    double Duration() const { return m_Duration; }

    explicit CADisplayLink(Target target) : m_Target(std::move(target)) {}

private:
    friend class NSRunLoop;
    // Counts one refresh; true when the target is due.
    bool CountRefresh();

    Target m_Target;
    NSRunLoop* m_RunLoop = nullptr;
    bool m_Paused = false;
    bool m_Invalidated = false;
    int32_t m_FrameInterval = 1;
    int32_t m_RefreshesSinceFire = 0;
    double m_Timestamp = 0;
    double m_Duration = 0;
};
