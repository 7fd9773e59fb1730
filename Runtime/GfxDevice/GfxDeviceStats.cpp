/*
 * Keeps the per-frame cost counters of a device and its estimate of screen buffer memory. A frame
 * is bracketed by BeginFrame and EndFrame, which share the stored start time, while ResetFrame
 * clears counters and CopyCountersFrom transfers them between records.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>

void GfxDeviceStats::SetScreenParams(int32_t width, int32_t height, int32_t bytesB, int32_t bytesA, int32_t bytesC,
                                     int32_t antialiasing)
{
    screen.width = width;
    screen.height = height;
    if (bytesA >= 0)
        screen.bytesPerPixelA = bytesA;
    if (bytesB >= 0)
        screen.bytesPerPixelB = bytesB;
    if (bytesC >= 0)
        screen.bytesPerPixelC = bytesC;
    if (antialiasing >= 0)
        screen.antialiasing = antialiasing;
    // The front buffer counts once, colour and depth once per sample. At 64 × 64 with 4 bytes each
    // and antialiasing 0, this is 4 + 1 × 8 = 12 bytes per pixel, or 49152 in all.
    const int64_t perPixel = int64_t(screen.bytesPerPixelA) + int64_t(std::max(screen.antialiasing, 1)) *
                                                                  (screen.bytesPerPixelB + screen.bytesPerPixelC);
    screen.memoryEstimate = int32_t(int64_t(width) * height * perPixel);
}

void GfxDeviceStats::ResetFrame()
{
    // The screen parameters, frameTime, frameValue and furtherCounters keep their values here.
    renderTargetChanges = 0;
    std::fill(std::begin(uploadCount), std::end(uploadCount), 0);
    std::fill(std::begin(uploadBytes), std::end(uploadBytes), 0);
    draws = DrawCounters{};
    std::fill(std::begin(accumulators), std::end(accumulators), 0);
    std::fill(std::begin(furtherValues), std::end(furtherValues), 0);
}

void GfxDeviceStats::BeginFrame(double now)
{
    insideFrame = true;
    frameStartTime = now;
}

void GfxDeviceStats::EndFrame(double now)
{
    insideFrame = false;
    // Adds to the earlier total, so several begin and end pairs accumulate.
    frameTime += float(now - frameStartTime);
}

void GfxDeviceStats::CopyCountersFrom(const GfxDeviceStats& other)
{
    renderTargetChanges = other.renderTargetChanges;
    std::copy(std::begin(other.uploadCount), std::end(other.uploadCount), uploadCount);
    std::copy(std::begin(other.uploadBytes), std::end(other.uploadBytes), uploadBytes);
    draws = other.draws;
    std::copy(std::begin(other.furtherCounters), std::end(other.furtherCounters), furtherCounters);
    frameTime = other.frameTime;
    frameValue = other.frameValue;
    std::copy(std::begin(other.furtherValues), std::end(other.furtherValues), furtherValues);
}
