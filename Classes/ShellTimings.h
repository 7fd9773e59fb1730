#pragma once

#include <cstdint>

// The shell's own measurements, printed at quit when the host option asks for
// them: the wall time of each start-up phase and the processor time and heap
// allocations of the frames.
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

    // Measures one frame while it lives.
    class Frame
    {
    public:
        Frame();
        ~Frame();

    private:
        double m_CpuStart;
        uint64_t m_AllocationsStart;
    };

    static void Enable();
    static bool IsEnabled();
    // Prints the figures once (when enabled).
    static void Report();
};
