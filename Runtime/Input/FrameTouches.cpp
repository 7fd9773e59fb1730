/*
 * Holds one process-wide touch list that each set replaces from the start; records past the count
 * stay in the array but cannot be read, because the getter checks the index against the count.
 */
#include "Runtime/Input/FrameTouches.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
struct FrameTouchList
{
    std::array<FrameTouchRecord, kMaxFrameTouches> touches{};
    int32_t count = 0;
};

FrameTouchList& FrameTouchState()
{
    static FrameTouchList list;
    return list;
}
} // namespace

void SetFrameTouches(const FrameTouchRecord* touches, int32_t count)
{
    FrameTouchList& list = FrameTouchState();
    // A count of 200 becomes 128, while -3 or a null list becomes 0.
    list.count = touches != nullptr ? std::clamp(count, 0, kMaxFrameTouches) : 0;
    if (list.count > 0)
        std::memcpy(list.touches.data(), touches, sizeof(FrameTouchRecord) * size_t(list.count));
}

int32_t GetFrameTouchCount()
{
    return FrameTouchState().count;
}

bool GetFrameTouch(int32_t index, FrameTouchRecord& touch)
{
    const FrameTouchList& list = FrameTouchState();
    if (index < 0 || index >= list.count)
        return false;
    touch = list.touches[size_t(index)];
    return true;
}
