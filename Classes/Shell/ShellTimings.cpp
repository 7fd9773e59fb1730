#include "Classes/Shell/ShellTimings.h"

#include "Classes/Shell/ShellConsole.h"
#include "External/Platform/PlatformTime.h"
#include "External/Platform/SystemInfo.h"
#include "Runtime/Core/Allocator/MemoryLabelNames.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/FramePixels.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Frames before this many are start-up work (first Start calls, first-use
// allocations), not the steady frame; a run may start its steady frames later
// (ShellTimings::Enable), past the screens it goes through to reach them.
constexpr uint64_t kDefaultWarmUpFrames = 10;
// Steady frames whose times are kept for the median; room for them is made when
// the measurements are enabled, so that keeping them allocates nothing.
constexpr size_t kMedianFrames = 65536;
// Reading a processor-time clock is a system call that costs about as much as a
// whole frame: the process's clock is read every this many frames, and the
// frames' own times come from the monotonic clock.
constexpr uint64_t kCpuReadInterval = 64;
// The frame whose resident memory is compared with the last frame's: start-up
// and first-use growth is over by then, so what follows is what frames keep.
constexpr uint64_t kResidentMemoryFrame = 1000;
// The frame whose passes, clears, draws and copies are shown: this many frames
// after the warm-up, a second into the run by default, past the start-up frames.
constexpr uint64_t kInspectedAfterWarmUp = 50;

bool gEnabled = false;
uint64_t gWarmUpFrames = kDefaultWarmUpFrames;
bool gReported = false;
double gPhaseSeconds[ShellTimings::kPhaseCount];

// The process's start to main (the dynamic linker mapping and binding the
// libraries), and to the end of the first frame's present; negative until known.
double gBeforeMainSeconds = -1;
double gFirstPresentSeconds = -1;
// What the process holds when its first frame is presented.
struct AllocatorHeld
{
    std::string name;
    uint64_t bytes;
    int32_t blocks;
};
// What one memory label allocated before the first frame (freed blocks included).
struct LabelAllocated
{
    int32_t label;
    uint64_t bytes;
    uint64_t blocks;
};
// The labels that allocated the most are named; the rest are summed.
constexpr size_t kStartUpLabelsShown = 12;

struct FirstFrameState
{
    const char* presented = "";
    std::vector<std::string> libraries;
    std::vector<AllocatorHeld> allocators;
    std::vector<LabelAllocated> labels; // the most bytes first
    uint64_t cHeapBytes = 0;
    uint64_t cHeapMappedBytes = 0;
};
FirstFrameState gFirstFrame;

uint64_t gTicks = 0;
double gFrameStartSeconds = 0;
uint64_t gFrameStartAllocations = 0;
uint64_t gFrameStartConsoleTexts = 0;

uint64_t gSteadyFrames = 0;
double gLeastSeconds = 0;
uint64_t gSteadyAllocations = 0;
uint64_t gAllocatingFrames = 0;
// Frames in which nothing reached the console (a logged line takes heap blocks
// for its texts), and those of them that used the heap all the same.
uint64_t gQuietFrames = 0;
uint64_t gAllocatingQuietFrames = 0;
std::vector<float> gFrameSeconds;
// Each steady frame's heap blocks and whether it logged, for the frame heap file
// (empty path: not kept); room for as many frames as the median's.
std::string gFrameHeapPath;
struct FrameHeap
{
    uint32_t frame;
    uint32_t allocations;
    bool logged;
};
std::vector<FrameHeap> gFrameHeap;

// The process's and the main thread's processor time at the first steady tick
// and at the latest read (the ticks come on the main thread).
double gCpuStartSeconds = 0;
double gCpuLatestSeconds = 0;
double gMainThreadCpuStartSeconds = 0;
double gMainThreadCpuLatestSeconds = 0;
uint64_t gCpuFrames = 0;

// The process's resident memory at kResidentMemoryFrame, and the latest reading
// (taken with the processor clocks; the quit tears the engine down before the
// report, so the report's own reading would not be a frame's).
uint64_t gResidentKBAtFrame = 0;
uint64_t gResidentKBLatest = 0;
uint64_t gResidentLatestFrame = 0;

// A single reading moves by a megabyte with whether one block of that size
// (a library's or the driver's) happens to be resident just then; the least
// reading over kResidentWindowFrames frames does not. The readings come with the
// processor clocks, every kCpuReadInterval frames: the least of those from
// kResidentMemoryFrame on, and the last window's readings, kept in a ring.
constexpr uint64_t kResidentWindowFrames = 1000;
constexpr size_t kResidentWindowReadings = size_t(kResidentWindowFrames / kCpuReadInterval) + 1;
struct ResidentReading
{
    uint64_t frame = 0;
    ResidentMemory memory;
};
ResidentMemory gResidentLeastOfFirstWindow;
ResidentReading gResidentRing[kResidentWindowReadings];
size_t gResidentRingNext = 0;

ResidentMemory Least(const ResidentMemory& a, const ResidentMemory& b)
{
    if (a.totalKB == 0)
        return b;
    return ResidentMemory{std::min(a.totalKB, b.totalKB), std::min(a.anonymousKB, b.anonymousKB)};
}

void KeepResidentReading(uint64_t frame, const ResidentMemory& memory)
{
    if (frame >= kResidentMemoryFrame && frame < kResidentMemoryFrame + kResidentWindowFrames)
        gResidentLeastOfFirstWindow = Least(gResidentLeastOfFirstWindow, memory);
    gResidentRing[gResidentRingNext] = ResidentReading{frame, memory};
    gResidentRingNext = (gResidentRingNext + 1) % kResidentWindowReadings;
}

// The least of the readings of the last window of frames.
ResidentMemory LeastOfLastWindow()
{
    ResidentMemory least;
    for (const ResidentReading& reading : gResidentRing)
        if (reading.memory.totalKB != 0 && reading.frame + kResidentWindowFrames > gResidentLatestFrame)
            least = Least(least, reading.memory);
    return least;
}

const char* const kPhaseNames[ShellTimings::kPhaseCount] = {
    "runtime",
    "no-graphics initialisation",
    "graphics and managers",
    "first scene",
};

void CountSteadyFrame(uint64_t frame, double seconds, uint64_t allocations, bool quiet)
{
    gLeastSeconds = gSteadyFrames == 0 ? seconds : std::min(gLeastSeconds, seconds);
    ++gSteadyFrames;
    gSteadyAllocations += allocations;
    gAllocatingFrames += allocations != 0 ? 1 : 0;
    gQuietFrames += quiet ? 1 : 0;
    gAllocatingQuietFrames += quiet && allocations != 0 ? 1 : 0;
    if (gFrameSeconds.size() < gFrameSeconds.capacity())
        gFrameSeconds.push_back(float(seconds));
    if (gFrameHeap.size() < gFrameHeap.capacity())
        gFrameHeap.push_back(FrameHeap{uint32_t(frame), uint32_t(allocations), !quiet});
}

// Room for kMedianFrames records, its pages written once now: pages only reserved
// become resident as the frames fill them, and the records of a 20,000-frame run
// (about 300 KB with the frame heap file's) would show as the frames' own growth.
template <typename Record>
void ReserveResident(std::vector<Record>& records)
{
    records.resize(kMedianFrames);
    records.clear();
}

// One line a kept frame: "<frame> <heap blocks> <1 when it logged, else 0>".
void WriteFrameHeap()
{
    if (gFrameHeapPath.empty())
        return;
    std::ofstream out(gFrameHeapPath, std::ios::binary);
    for (const FrameHeap& frame : gFrameHeap)
        out << frame.frame << ' ' << frame.allocations << ' ' << (frame.logged ? 1 : 0) << '\n';
    if (!out)
        std::printf("Could not write the frames' heap use to %s\n", gFrameHeapPath.c_str());
}

// On the ticks from the first steady one on, every kCpuReadInterval frames.
void ReadProcessCpu(uint64_t tick)
{
    const uint64_t steadyTicks = tick - gWarmUpFrames;
    if (steadyTicks % kCpuReadInterval != 0)
        return;
    const double cpu = GetProcessCpuSeconds();
    const double mainThreadCpu = GetThreadCpuSeconds();
    if (steadyTicks == 0)
    {
        gCpuStartSeconds = cpu;
        gMainThreadCpuStartSeconds = mainThreadCpu;
    }
    gCpuLatestSeconds = cpu;
    gMainThreadCpuLatestSeconds = mainThreadCpu;
    gCpuFrames = steadyTicks;
    const ResidentMemory resident = GetResidentMemory();
    gResidentKBLatest = resident.totalKB;
    gResidentLatestFrame = tick;
    KeepResidentReading(tick, resident);
}

void ReportResidentMemory()
{
    if (gResidentLatestFrame <= kResidentMemoryFrame)
        return;
    std::printf("  resident memory             %9llu KB at frame %llu, %llu KB at frame %llu (%+lld KB)\n",
                static_cast<unsigned long long>(gResidentKBAtFrame), static_cast<unsigned long long>(kResidentMemoryFrame),
                static_cast<unsigned long long>(gResidentKBLatest),
                static_cast<unsigned long long>(gResidentLatestFrame),
                static_cast<long long>(gResidentKBLatest) - static_cast<long long>(gResidentKBAtFrame));
    // The windows apart: the first one over before the last one starts.
    if (gResidentLatestFrame < kResidentMemoryFrame + 2 * kResidentWindowFrames)
        return;
    const ResidentMemory first = gResidentLeastOfFirstWindow, last = LeastOfLastWindow();
    const auto change = [](uint64_t from, uint64_t to)
    { return static_cast<long long>(to) - static_cast<long long>(from); };
    std::printf("  resident memory, least      %9llu KB over frames %llu-%llu, %llu KB over the last %llu (%+lld KB); "
                "anonymous %llu KB, %llu KB (%+lld KB)\n",
                static_cast<unsigned long long>(first.totalKB), static_cast<unsigned long long>(kResidentMemoryFrame),
                static_cast<unsigned long long>(kResidentMemoryFrame + kResidentWindowFrames - 1),
                static_cast<unsigned long long>(last.totalKB), static_cast<unsigned long long>(kResidentWindowFrames),
                change(first.totalKB, last.totalKB), static_cast<unsigned long long>(first.anonymousKB),
                static_cast<unsigned long long>(last.anonymousKB), change(first.anonymousKB, last.anonymousKB));
}

// "1,234,567".
std::string Grouped(uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i)
    {
        if (i != 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

uint64_t InspectedFrame()
{
    return gWarmUpFrames + kInspectedAfterWarmUp;
}

// Each draw of the inspected frame with what drew it and the pixels it covered.
void ReportInspectedDraws(const FramePixels& frame)
{
    std::printf("  its draws:\n");
    for (int32_t i = 0; i < frame.drawCount; ++i)
    {
        const FrameDraw& draw = frame.draws[i];
        const char* what = draw.what[0] != '\0' ? draw.what : "not named by the render loop";
        if (draw.counted)
            std::printf("    %2d. pass %d, %s: %s pixels%s\n", i + 1, draw.pass, what, Grouped(draw.pixels).c_str(),
                        draw.blended ? ", blended" : "");
        else
            std::printf("    %2d. pass %d, %s: pixels not counted\n", i + 1, draw.pass, what);
    }
    if (frame.drawCount == FramePixels::kMaxDraws)
        std::printf("    (only the first %d draws are listed)\n", FramePixels::kMaxDraws);
}

void ReportInspectedFrame()
{
    FramePixels::FrameEnds();
    if (!FramePixels::Done())
    {
        std::printf("No frame was inspected: the run ended before frame %llu.\n",
                    static_cast<unsigned long long>(InspectedFrame()));
        return;
    }
    const FramePixels& frame = FramePixels::Inspected();
    std::printf("Frame %llu, where its pixels went:\n", static_cast<unsigned long long>(InspectedFrame()));
    for (int32_t i = 0; i < frame.passCount; ++i)
    {
        const FramePass& pass = frame.passes[i];
        std::printf("  render pass %d into %s, %d x %d, %d sample%s: %d draw call%s\n", i + 1, pass.target, pass.width,
                    pass.height, pass.samples, pass.samples == 1 ? "" : "s", pass.drawCalls,
                    pass.drawCalls == 1 ? "" : "s");
        std::printf("    cleared %s pixels of colour, %s of depth and stencil\n", Grouped(pass.clearedColour).c_str(),
                    Grouped(pass.clearedDepth).c_str());
        const double overdraw = pass.Area() != 0 ? double(pass.drawn) / double(pass.Area()) : 0.0;
        std::printf("    drawn %s pixels, %.2f times the target, %s of them blended\n", Grouped(pass.drawn).c_str(),
                    overdraw, Grouped(pass.blended).c_str());
        if (pass.uncountedDrawCalls != 0)
            std::printf("    (the pixels of %d of the draw calls are not counted: lines, points, geometry the "
                        "device cannot read back or placed by the program's own matrices)\n",
                        pass.uncountedDrawCalls);
    }
    if (frame.passesNotListed != 0)
        std::printf("  %d more render passes, their work in the last one listed\n", frame.passesNotListed);
    for (int32_t i = 0; i < frame.copyCount; ++i)
        std::printf("  copied %d x %d pixels: %s\n", frame.copies[i].width, frame.copies[i].height,
                    frame.copies[i].what);
    ReportInspectedDraws(frame);
    std::printf("  the frame: %d render pass%s, %d draw calls, %s pixels cleared, %s drawn, %s copied\n",
                frame.passCount, frame.passCount == 1 ? "" : "es", frame.DrawCalls(),
                Grouped(frame.ClearedPixels()).c_str(), Grouped(frame.DrawnPixels()).c_str(),
                Grouped(frame.copiedPixels).c_str());
}

void NoteFirstFrame(const char* how)
{
    gFirstPresentSeconds = GetSecondsSinceProcessStart();
    gFirstFrame.presented = how;
    gFirstFrame.libraries = GetMappedLibraries();
    const MemoryManager& manager = GetMemoryManager();
    for (int i = 0; i < manager.GetRegisteredAllocatorCount(); ++i)
    {
        const BaseAllocator* allocator = manager.GetRegisteredAllocator(i);
        gFirstFrame.allocators.push_back(AllocatorHeld{allocator->GetName(), allocator->GetAllocatedMemorySize(),
                                                       allocator->GetNumberOfAllocations()});
    }
    const MemoryManager::LabelAllocations allocated = MemoryManager::GetProcessLabelAllocations();
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        if (allocated.blocks[label] != 0)
            gFirstFrame.labels.push_back(LabelAllocated{label, allocated.bytes[label], allocated.blocks[label]});
    std::sort(gFirstFrame.labels.begin(), gFirstFrame.labels.end(),
              [](const LabelAllocated& a, const LabelAllocated& b) { return a.bytes > b.bytes; });
    const struct mallinfo2 heap = mallinfo2();
    gFirstFrame.cHeapBytes = heap.uordblks;
    gFirstFrame.cHeapMappedBytes = heap.hblkhd;
}

// The names on lines of at most about 100 characters.
void PrintWrapped(const std::vector<std::string>& names)
{
    std::string line = "   ";
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::string item = " " + names[i] + (i + 1 < names.size() ? "," : "");
        if (line.size() + item.size() > 100)
        {
            std::printf("%s\n", line.c_str());
            line = "   ";
        }
        line += item;
    }
    if (line.size() > 3)
        std::printf("%s\n", line.c_str());
}

void ReportStartUpLabels()
{
    uint64_t bytes = 0, blocks = 0, restBytes = 0, restBlocks = 0;
    for (size_t i = 0; i < gFirstFrame.labels.size(); ++i)
    {
        const LabelAllocated& label = gFirstFrame.labels[i];
        bytes += label.bytes;
        blocks += label.blocks;
        restBytes += i >= kStartUpLabelsShown ? label.bytes : 0;
        restBlocks += i >= kStartUpLabelsShown ? label.blocks : 0;
    }
    std::printf("  heap allocated before the first frame, by memory label (freed blocks included): %.1f KB in "
                "%llu blocks\n",
                double(bytes) / 1024.0, static_cast<unsigned long long>(blocks));
    for (size_t i = 0; i < gFirstFrame.labels.size() && i < kStartUpLabelsShown; ++i)
        std::printf("    %-26s %9.1f KB in %llu blocks\n", GetMemoryLabelName(gFirstFrame.labels[i].label),
                    double(gFirstFrame.labels[i].bytes) / 1024.0,
                    static_cast<unsigned long long>(gFirstFrame.labels[i].blocks));
    if (gFirstFrame.labels.size() > kStartUpLabelsShown)
        std::printf("    %-26s %9.1f KB in %llu blocks\n",
                    (std::to_string(gFirstFrame.labels.size() - kStartUpLabelsShown) + " more labels").c_str(),
                    double(restBytes) / 1024.0, static_cast<unsigned long long>(restBlocks));
}

void ReportFirstFrame()
{
    if (gFirstPresentSeconds < 0)
    {
        std::printf("  no frame was presented\n");
        return;
    }
    std::printf("  %-28s %9.0f ms after the process started (to the kernel's clock tick)\n",
                "the first frame presented", gFirstPresentSeconds * 1000.0);
    std::printf("  %-28s %s\n", "presented", gFirstFrame.presented);
    std::printf("  %-28s %9zu, at the first frame:\n", "shared libraries mapped", gFirstFrame.libraries.size());
    PrintWrapped(gFirstFrame.libraries);
    ReportStartUpLabels();
    std::printf("  heap held at the first frame, by allocator:\n");
    for (const AllocatorHeld& allocator : gFirstFrame.allocators)
        std::printf("    %-26s %9.1f KB in %d blocks\n", allocator.name.c_str(), double(allocator.bytes) / 1024.0,
                    allocator.blocks);
    std::printf("    %-26s %9.1f KB, %.1f KB of it in blocks mapped alone: the allocators', the libraries' "
                "and the graphics driver's\n",
                "the C heap in all", double(gFirstFrame.cHeapBytes + gFirstFrame.cHeapMappedBytes) / 1024.0,
                double(gFirstFrame.cHeapMappedBytes) / 1024.0);
}

double MedianSeconds()
{
    std::vector<float>& times = gFrameSeconds;
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}
} // namespace

ShellTimings::Phase::Phase(PhaseKind kind) : m_Kind(kind), m_Start(gEnabled ? GetTimeSinceStartup() : 0) {}

ShellTimings::Phase::~Phase()
{
    if (gEnabled)
        gPhaseSeconds[m_Kind] += GetTimeSinceStartup() - m_Start;
}

void ShellTimings::FrameTick()
{
    if (!gEnabled)
        return;
    const double now = GetTimeSinceStartup();
    const uint64_t allocations = MemoryManager::GetProcessAllocationCount();
    const uint64_t consoleTexts = ShellConsole::TextCount();
    const uint64_t tick = gTicks++;
    // The frame this tick starts is frame tick + 1.
    if (tick + 1 == InspectedFrame())
        FramePixels::InspectNextFrame();
    if (tick > gWarmUpFrames)
        CountSteadyFrame(tick, now - gFrameStartSeconds, allocations - gFrameStartAllocations,
                         consoleTexts == gFrameStartConsoleTexts);
    if (tick >= gWarmUpFrames)
        ReadProcessCpu(tick);
    // The tick that ends frame kResidentMemoryFrame.
    if (tick == kResidentMemoryFrame)
        gResidentKBAtFrame = GetResidentMemory().totalKB;
    gFrameStartAllocations = allocations;
    gFrameStartConsoleTexts = consoleTexts;
    // Read last, so that the measuring itself stays out of the next frame's time.
    gFrameStartSeconds = GetTimeSinceStartup();
}

void ShellTimings::FramePresented(const char* how)
{
    if (gEnabled && gFirstPresentSeconds < 0)
        NoteFirstFrame(how);
}

void ShellTimings::Enable(uint64_t warmUpFrames, const std::string& frameHeapPath)
{
    gEnabled = true;
    gBeforeMainSeconds = GetSecondsSinceProcessStart() - GetTimeSinceStartup();
    gWarmUpFrames = warmUpFrames != 0 ? warmUpFrames : kDefaultWarmUpFrames;
    ReserveResident(gFrameSeconds);
    gFrameHeapPath = frameHeapPath;
    if (!gFrameHeapPath.empty())
        ReserveResident(gFrameHeap);
}

bool ShellTimings::IsEnabled()
{
    return gEnabled;
}

void ShellTimings::Report()
{
    if (!gEnabled || gReported)
        return;
    gReported = true;
    double total = 0;
    std::printf("Start-up to the first frame:\n");
    if (gBeforeMainSeconds >= 0)
        std::printf("  %-28s %9.0f ms (to the kernel's clock tick)\n", "loading, before main",
                    gBeforeMainSeconds * 1000.0);
    for (int phase = 0; phase < kPhaseCount; ++phase)
    {
        std::printf("  %-28s %9.3f ms\n", kPhaseNames[phase], gPhaseSeconds[phase] * 1000.0);
        total += gPhaseSeconds[phase];
    }
    std::printf("  %-28s %9.3f ms\n", "total", total * 1000.0);
    ReportFirstFrame();
    std::printf("Frames (display-link tick to tick): %llu run, %llu after %llu warm-up frames\n",
                static_cast<unsigned long long>(gTicks), static_cast<unsigned long long>(gSteadyFrames),
                static_cast<unsigned long long>(gWarmUpFrames));
    if (gCpuFrames != 0)
        std::printf("  processor time per frame    %9.3f us mean of %llu frames, the whole process\n",
                    (gCpuLatestSeconds - gCpuStartSeconds) / double(gCpuFrames) * 1e6,
                    static_cast<unsigned long long>(gCpuFrames));
    if (gCpuFrames != 0)
        std::printf("  main-thread time per frame  %9.3f us mean of %llu frames, processor time of the main thread\n",
                    (gMainThreadCpuLatestSeconds - gMainThreadCpuStartSeconds) / double(gCpuFrames) * 1e6,
                    static_cast<unsigned long long>(gCpuFrames));
    if (gSteadyFrames != 0)
    {
        std::printf("  wall time per frame         %9.3f us median, %9.3f us least\n", MedianSeconds() * 1e6,
                    gLeastSeconds * 1e6);
        std::printf("  heap allocations per frame  %9.3f mean, the whole process; the heap was used in %llu of "
                    "the %llu frames, in %llu of the %llu that logged nothing\n",
                    double(gSteadyAllocations) / double(gSteadyFrames),
                    static_cast<unsigned long long>(gAllocatingFrames), static_cast<unsigned long long>(gSteadyFrames),
                    static_cast<unsigned long long>(gAllocatingQuietFrames),
                    static_cast<unsigned long long>(gQuietFrames));
    }
    ReportResidentMemory();
    WriteFrameHeap();
    ReportInspectedFrame();
    std::fflush(stdout);
}
