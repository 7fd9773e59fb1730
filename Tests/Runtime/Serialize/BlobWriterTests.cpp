#include "Runtime/Serialize/BlobWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
template <class T> T At(const dynamic_array<uint8_t>& output, size_t position)
{
    T value;
    memcpy(&value, output.data() + position, sizeof(T));
    return value;
}
} // namespace

TEST(BlobWriterTest, ANullPointerIsStoredAsZero)
{
    dynamic_array<uint8_t> output;
    BlobWriter writer(output, 0, -2);
    const int root = 0;
    ASSERT_TRUE(writer.NeedsNewBlock());
    writer.Push(16, &root, 16);
    EXPECT_FALSE(writer.NeedsNewBlock());
    writer.WriteValue<int32_t>(-1);
    writer.AlignCursor(8);
    writer.WriteRelativePointer(false, 16);
    EXPECT_FALSE(writer.NeedsNewBlock()) << "nothing to point at, no new block";
    writer.Pop();
    ASSERT_EQ(16u, output.size());
    EXPECT_EQ(0, At<int64_t>(output, 8));
}

TEST(BlobWriterTest, PointedToDataFollowsInItsOwnAlignedBlockAtTheStoredDistance)
{
    dynamic_array<uint8_t> output;
    BlobWriter writer(output, 0, -2);
    const float values[3] = {1.0f, 2.0f, 3.0f};
    const int root = 0;

    // Root: int32 count, pointer, int32 tail: 20 bytes.
    writer.Push(20, &root, 16);
    writer.WriteValue<int32_t>(3);
    writer.AlignCursor(8);
    writer.WriteRelativePointer(true, 16);
    ASSERT_TRUE(writer.NeedsNewBlock());
    writer.Push(sizeof(values), values, 16);
    for (float value : values)
        writer.WriteValue(value);
    writer.Pop();
    writer.WriteValue<int32_t>(7);
    writer.Pop();

    ASSERT_EQ(32u + sizeof(values), output.size()) << "the array starts at the next multiple of 16";
    EXPECT_EQ(32 - 8, At<int64_t>(output, 8)) << "distance from the pointer to its target";
    EXPECT_EQ(3.0f, At<float>(output, 32 + 8));
    EXPECT_EQ(7, At<int32_t>(output, 16));
    EXPECT_EQ(0, At<int32_t>(output, 20)) << "padding is zero";
}

TEST(BlobWriterTest, PointerWidthAndByteOrderFollowTheTarget)
{
    struct Case
    {
        int32_t targetPlatform;
        uint32_t options;
        int64_t width;
    };
    const Case cases[] = {{-2, 0, 8}, {19, 0, 8}, {20, 0, 8}, {25, 0, 8}, {9, 0, 4}, {9, kTransferSwapEndianness, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.targetPlatform);
        dynamic_array<uint8_t> output;
        BlobWriter writer(output, c.options, c.targetPlatform);
        EXPECT_EQ(c.width, writer.GetPointerSize());
        const int root = 0;
        writer.Push(8, &root, 4);
        writer.WriteRelativePointer(true, 4);
        EXPECT_EQ(c.width, writer.Top().cursor);
        writer.PatchRelativePointer(0, 0x0102);
        if (c.width == 4)
            EXPECT_EQ((c.options & kTransferSwapEndianness) != 0 ? 0x02010000 : 0x0102, At<int32_t>(output, 0));
        else
            EXPECT_EQ(0x0102, At<int64_t>(output, 0));
    }
}
