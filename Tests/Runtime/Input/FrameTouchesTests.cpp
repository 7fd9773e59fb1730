// The frame's touches that scripts read: handed over whole, bounded, and emptied.

#include "Runtime/Input/FrameTouches.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Each word differs within a touch and between touches with different ids, so a byte comparison
// catches a mixed-up record as well as a partial copy. Id 2 gives 2000, 2001 and so on up to 2016.
FrameTouchRecord TouchWithId(uint32_t id)
{
    FrameTouchRecord touch{};
    for (uint32_t i = 0; i < 17; ++i)
        touch.words[i] = id * 1000 + i;
    return touch;
}

class FrameTouchesTest : public testing::Test
{
protected:
    // The list outlives a test, so it is emptied here and the next test starts without touches.
    void TearDown() override { SetFrameTouches(nullptr, 0); }
};
} // namespace

TEST_F(FrameTouchesTest, TheListIsCopiedWholeAndReadOnlyInsideItsCount)
{
    std::vector<FrameTouchRecord> handed = {TouchWithId(1), TouchWithId(2), TouchWithId(3)};
    SetFrameTouches(handed.data(), int32_t(handed.size()));
    handed[1] = TouchWithId(9); // the list is the input module's own copy
    ASSERT_EQ(GetFrameTouchCount(), 3);
    FrameTouchRecord read{};
    ASSERT_TRUE(GetFrameTouch(1, read));
    const FrameTouchRecord expected = TouchWithId(2);
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0);
    // With three touches the valid indices are 0 to 2, so 3 is the first one past the end.
    for (int32_t index : {-1, 3, 128})
        EXPECT_FALSE(GetFrameTouch(index, read)) << index;
}

TEST_F(FrameTouchesTest, CountsOutsideTheListsRangeAreBounded)
{
    std::vector<FrameTouchRecord> many(kMaxFrameTouches + 5);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = TouchWithId(uint32_t(i));
    struct Case
    {
        const FrameTouchRecord* touches;
        int32_t count;
        int32_t expected;
    };
    const Case cases[] = {
        {many.data(), int32_t(many.size()), kMaxFrameTouches}, // the rest dropped
        {many.data(), -2, 0},
        {nullptr, 4, 0}, // empties the list
        {many.data(), 0, 0},
    };
    for (const Case& c : cases)
    {
        // Two touches go in first, so an expected count of 0 proves that the second call emptied
        // the list.
        SetFrameTouches(many.data(), 2);
        SetFrameTouches(c.touches, c.count);
        EXPECT_EQ(GetFrameTouchCount(), c.expected) << c.count;
    }
    // The loop's last case left the list empty, so it is filled again to look at which records
    // were kept.
    SetFrameTouches(many.data(), int32_t(many.size()));
    FrameTouchRecord last{};
    ASSERT_TRUE(GetFrameTouch(kMaxFrameTouches - 1, last));
    EXPECT_EQ(last.words[0], uint32_t(kMaxFrameTouches - 1) * 1000);
}
