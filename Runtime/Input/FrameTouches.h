#pragma once

#include <cstdint>

// One touch in the layout of the managed RovedEngine.Touch (68 bytes), which
// Input.GetTouch copies unchanged.
struct FrameTouchRecord
{
    uint32_t words[17];
};
static_assert(sizeof(FrameTouchRecord) == 68);

inline constexpr int32_t kMaxFrameTouches = 128;

// The touches scripts read during a frame (Input.touchCount, Input.GetTouch): the
// platform layer hands over its list after its touch step, and an empty one when
// its touches are reset. The list holds at most kMaxFrameTouches; touches past
// that are dropped. Main thread only; no allocation.
void SetFrameTouches(const FrameTouchRecord* touches, int32_t count);
int32_t GetFrameTouchCount();
// False for an index outside the list.
bool GetFrameTouch(int32_t index, FrameTouchRecord& touch);
