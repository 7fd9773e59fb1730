#pragma once

#include <cstdint>

// The engine brought up without a window for tools that run the framework's
// components over frames (coroutines, downloads): the tools' start-up, the
// graphics side's start without a device, and the time, delayed-call and script
// managers in their slots. Each frame is one player-loop frame without
// rendering, on the real clock.

void StartAdvFrames(const char* name);
void RunAdvFrame();
// The heap blocks (engine and managed) of one frame after a frame that settled.
int64_t AdvBlocksPerSteadyFrame();
