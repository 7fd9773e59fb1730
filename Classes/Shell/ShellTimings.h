#pragma once

#include <cstdint>
#include <string>

// The shell's own measurements, printed at quit when the host option asks for
// them: the wall time of each start-up phase, and the time and heap allocations
// of the frames. A frame is everything the process does from one display-link
// tick to the next (the engine frame, the run loop's turn, the shell; processor
// time and allocations of every other thread too), so that no cost hides outside
// the measured part. Wall times per frame are those of free-running frames; paced
// frames also wait for the display.
class ShellTimings
{
public:
    enum PhaseKind
    {
        kRuntime,
        kNoGraphics,
        kGraphicsAndManagers,
        kFirstScene,
        kPhaseCount
    };

    // Times one start-up phase while it lives.
    class Phase
    {
    public:
        explicit Phase(PhaseKind kind);
        ~Phase();

    private:
        PhaseKind m_Kind;
        double m_Start;
    };

    // Called on every display-link tick: ends the frame the previous tick began.
    static void FrameTick();
    // Called after each frame is presented (into the window, or flushed
    // headless), with how: the first one notes the time since the process
    // started, the libraries mapped and the heap each allocator holds.
    static void FramePresented(const char* how);

    // The frames up to warmUpFrames (0: the default, 10) are not counted as
    // steady; the frame inspected is the 50th after them. With a path, each steady
    // frame's heap blocks are written there at the report.
    static void Enable(uint64_t warmUpFrames = 0, const std::string& frameHeapPath = {});
    static bool IsEnabled();
    // Prints the figures once (when enabled).
    static void Report();
};
