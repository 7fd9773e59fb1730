#include "Runtime/Files/FileAccessor.h"
#include "Runtime/GI/Enlighten/RovedGeoStream.h"
#include "Tests/Runtime/GI/GITestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A file of the given size (byte i holds i mod 251) read through a spying handler.
class GIStreamTest : public ::testing::Test
{
protected:
    void Open(size_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i % 251);
        m_Path = m_Folder.Path() + "/data.bin";
        WriteBytesFile(m_Path, bytes);
        ASSERT_TRUE(m_Accessor.OpenPath(m_Path.c_str(), kFileReadMode));
    }

    TemporaryFolder m_Folder;
    SpyFileHandler m_Spy{m_Folder.Path()};
    FileAccessor m_Accessor;
    std::string m_Path;
};
} // namespace

TEST_F(GIStreamTest, SmallReadsShareOneWindowAndCrossingReadsGoDirect)
{
    Open(10000);
    RovedGeoStream stream(m_Accessor);
    uint16_t a = 0, b = 0;
    uint32_t c = 0;
    EXPECT_EQ(stream.Read(&a, 2, 1), 1u);
    EXPECT_EQ(stream.Read(&b, 2, 1), 1u);
    EXPECT_EQ(stream.Read(&c, 4, 1), 1u);
    EXPECT_EQ(a, 0x0100);
    EXPECT_EQ(c, 0x07060504u);
    ASSERT_EQ(m_Spy.Reads().size(), 1u);
    EXPECT_EQ(m_Spy.Reads()[0].position, 0u);
    EXPECT_EQ(m_Spy.Reads()[0].size, 4096u);

    // 16 bytes at 4090 cross the window's end: read straight into the buffer.
    stream.SetPosition(4090);
    uint8_t crossing[16];
    EXPECT_EQ(stream.Read(crossing, 1, 16), 16u);
    ASSERT_EQ(m_Spy.Reads().size(), 2u);
    EXPECT_EQ(m_Spy.Reads()[1].position, 4090u);
    EXPECT_EQ(m_Spy.Reads()[1].size, 16u);
    EXPECT_EQ(crossing[0], uint8_t(4090 % 251));
    // The window still holds the start of the file.
    stream.SetPosition(8);
    EXPECT_EQ(stream.Read(&c, 4, 1), 1u);
    EXPECT_EQ(m_Spy.Reads().size(), 2u);
    EXPECT_TRUE(stream.IsOk());
}

TEST_F(GIStreamTest, ShortReadsAtTheEndClearOkForGood)
{
    Open(4050);
    RovedGeoStream stream(m_Accessor);
    uint8_t buffer[100];
    stream.SetPosition(3900);
    EXPECT_EQ(stream.Read(buffer, 1, 100), 100u);
    EXPECT_EQ(buffer[0], uint8_t(3900 % 251));

    // 40 bytes at 4020: the window is too short, the direct read gets 30.
    stream.SetPosition(4020);
    EXPECT_EQ(stream.Read(buffer, 2, 20), 15u);
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(stream.GetPosition(), 4020u);

    // Later good reads still deliver data, but ok stays cleared.
    stream.SetPosition(0);
    EXPECT_EQ(stream.Read(buffer, 1, 10), 10u);
    EXPECT_EQ(buffer[9], 9);
    EXPECT_FALSE(stream.IsOk());
}

TEST_F(GIStreamTest, SizesThatWrapFailInsteadOfReadingAround)
{
    Open(100);
    struct Case
    {
        uint64_t position, size, count;
    };
    const Case cases[] = {
        {0, uint64_t(1) << 33, uint64_t(1) << 32}, // size × count wraps
        {UINT64_MAX - 4, 1, 16},                    // position + length wraps
    };
    for (const Case& c : cases)
    {
        RovedGeoStream stream(m_Accessor);
        stream.SetPosition(c.position);
        uint8_t buffer[16];
        EXPECT_EQ(stream.Read(buffer, c.size, c.count), 0u);
        EXPECT_FALSE(stream.IsOk());
    }
    RovedGeoStream stream(m_Accessor);
    stream.SetPosition(1000);
    uint8_t byte;
    EXPECT_EQ(stream.Read(&byte, 1, 1), 0u) << "a position past the end reads nothing";
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(stream.GetBytesLeft(), 0u);
}
