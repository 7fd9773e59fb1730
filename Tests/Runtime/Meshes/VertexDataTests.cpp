// Vertex layouts, moving vertices between layouts with format conversion, and
// the stored "VertexData" form with its older channel tables.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Meshes/VertexData.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Channels in the mask are added to those the data already has, so a mask of 0 changes just the
// vertex count. The bits used in these tests are 0 position (12 bytes), 1 normal (12), 2 colour
// (4), 3 first UV (8) and 7 tangent (16).
void ResizeDefault(VertexData& data, uint32_t vertexCount, uint32_t channels,
                   const uint32_t* streams = kDefaultStreamChannelMasks)
{
    data.Resize(vertexCount, channels, 0, streams, kDefaultChannelFormats);
}

// The stored fields with a channel table of any length, to build old or damaged data.
struct StoredVertexData
{
    uint32_t currentChannels = 0;
    uint32_t vertexCount = 0;
    dynamic_array<ChannelInfo> channels{kMemTempAlloc};
    std::vector<uint8_t> bytes;

    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(currentChannels, "m_CurrentChannels");
        transfer.Transfer(vertexCount, "m_VertexCount");
        transfer.Transfer(channels, "m_Channels");
        // The count goes first as m_DataSize and the raw bytes follow. It comes from the vector
        // and not from the layout, so a test can store a block of the wrong length.
        int32_t size = int32_t(bytes.size());
        transfer.TransferTypelessDataSize(size, "m_DataSize");
        transfer.TransferTypelessDataBytes(size, bytes.data());
    }
};

// Takes a copy because Transfer is not const; the caller's structure stays as it was.
std::vector<uint8_t> ToBytes(StoredVertexData stored)
{
    return WriteStructBytes(stored);
}
} // namespace

TEST(VertexDataLayout, SkinnedStreamsStartOnSixteenByteBoundaries)
{
    VertexData data;
    ResizeDefault(data, 10, 0x8F, kSkinnedStreamChannelMasks);
    // 0x8F is split into 0x83 (position, normal and tangent: 12 + 12 + 16 = 40) and 0x0C (colour
    // and UV: 4 + 8 = 12). Ten vertices fill 400 bytes, already a multiple of 16, so stream 1
    // starts there and ends at 400 + 120 = 520.
    EXPECT_EQ(data.GetStream(0).channelMask, 0x83u);
    EXPECT_EQ(data.GetStream(0).stride, 40);
    EXPECT_EQ(data.GetStream(1).channelMask, 0x0Cu);
    EXPECT_EQ(data.GetStream(1).stride, 12);
    EXPECT_EQ(data.GetStream(1).offset, 400u);
    EXPECT_EQ(data.GetDataSize(), 520u);
    EXPECT_EQ(data.GetVertexSize(), 52u);
    EXPECT_EQ(data.GetChannel(kShaderChannelTangent).offset, 24);
    ASSERT_NE(data.GetData(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetData()) % 32, 0u);
    // The block is zero-filled up to its 16 spare bytes (536 in all).
    for (uint32_t i = 0; i < 536; ++i)
        ASSERT_EQ(data.GetData()[i], 0) << i;
}

TEST(VertexDataLayout, GrowingKeepsVerticesAndShrinkingToZeroFreesTheBlock)
{
    VertexData data;
    ResizeDefault(data, 3, 0x05); // position and colour
    // Starts at 1, so that none of the 48 kept bytes can be mistaken for the zero fill.
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
        data.GetData()[i] = uint8_t(i + 1);
    std::vector<uint8_t> before(data.GetData(), data.GetData() + data.GetDataSize());

    uint32_t streams[4];
    // Passing the current masks back keeps the channels in the streams where they are.
    data.GetStreamChannelMasks(streams);
    ResizeDefault(data, 5, 0, streams);
    ASSERT_EQ(data.GetDataSize(), 5u * 16);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), data.GetData()));
    for (uint32_t i = 48; i < 80; ++i)
        EXPECT_EQ(data.GetData()[i], 0);
    // The arguments are first vertex, vertex count and channel mask. Colour defaults to 0xFF bytes
    // and position to zero; colour sits 12 bytes into the 16-byte vertex.
    data.FillChannelDefaults(3, 2, 0x05);
    EXPECT_EQ(data.GetData()[3 * 16 + 12], 0xFF);
    EXPECT_EQ(data.GetData()[3 * 16], 0x00);

    // Adding a channel moves the vertices into the wider layout.
    ResizeDefault(data, 5, 0x08);
    EXPECT_EQ(data.GetStream(0).stride, 24);
    // The UV is appended behind the colour, so vertex 0 keeps its first 16 bytes while the stride
    // grows from 16 to 24.
    EXPECT_EQ(std::memcmp(data.GetData(), before.data(), 16), 0);

    // Resizing to no vertices gives the memory back, in contrast to EmptyWithLayoutOf, which keeps
    // it for a refill.
    ResizeDefault(data, 0, 0);
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_EQ(data.GetDataSize(), 0u);
}

TEST(VertexDataLayout, EmptyingKeepsTheBlockForARefillThatReadsZero)
{
    VertexData data;
    ResizeDefault(data, 8, 0x05);
    // A pattern other than zero, so that bytes left over from before would show after the refill.
    std::memset(data.GetData(), 0xAB, data.GetDataSize());
    const uint8_t* block = data.GetData();
    data.EmptyWithLayoutOf(data);
    EXPECT_EQ(data.GetVertexCount(), 0u);
    EXPECT_EQ(data.GetDataSize(), 0u);
    EXPECT_EQ(data.GetChannelMask(), 0x05u);

    // Counted per thread, so allocations on other threads do not disturb the result. Six vertices
    // need 96 bytes and fit the block made for eight, which needed 128.
    uint64_t before = MemoryManager::GetThreadAllocationCount();
    ResizeDefault(data, 6, 0x05);
    EXPECT_EQ(MemoryManager::GetThreadAllocationCount() - before, 0u);
    EXPECT_EQ(data.GetData(), block);
    const std::vector<uint8_t> zeros(data.GetDataSize(), 0);
    EXPECT_EQ(std::memcmp(data.GetData(), zeros.data(), zeros.size()), 0);

    // Past the block's size a new block is taken.
    before = MemoryManager::GetThreadAllocationCount();
    ResizeDefault(data, 20, 0x05);
    EXPECT_GT(MemoryManager::GetThreadAllocationCount() - before, 0u);

    // Emptied into another's layout.
    VertexData other;
    // 0x0B is position, normal and UV: stride 32 with the UV at 24, unlike the layout that the
    // emptied data had before.
    ResizeDefault(other, 3, 0x0B);
    data.EmptyWithLayoutOf(other);
    EXPECT_EQ(data.GetChannelMask(), 0x0Bu);
    EXPECT_EQ(data.GetStream(0).stride, other.GetStream(0).stride);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).offset, other.GetChannel(kShaderChannelTexCoord0).offset);
    EXPECT_EQ(data.GetVertexCount(), 0u);
}

TEST(VertexDataLayout, PackedLayoutsOfMasks)
{
    ChannelInfo layout[8] = {};
    // Position, colour, UV and tangent lie back to back, which puts the tangent at 12 + 4 + 8 =
    // 24. The missing normal takes no room and has dimension 0.
    EXPECT_EQ(BuildDefaultChannelLayout(0x8D, kDefaultChannelFormats, layout), 12u + 4 + 8 + 16);
    EXPECT_EQ(layout[kShaderChannelTangent].offset, 24);
    EXPECT_EQ(layout[kShaderChannelNormal].dimension, 0);

    ChannelFormats halves = {};
    halves[kShaderChannelNormal] = {kChannelFormatFloat16, 4};
    ChannelInfo mixed[8] = {};
    // Position is in both masks and takes its format from the first table, 12 bytes. Normal is
    // only in the second mask and takes four halves, 8 bytes.
    EXPECT_EQ(BuildMixedChannelLayout(0x01, kDefaultChannelFormats, 0x03, halves, mixed), 12u + 8);
    EXPECT_EQ(mixed[kShaderChannelNormal].format, kChannelFormatFloat16);

    int32_t offsets[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(ComputePackedChannelOffsets(0x0D, kDefaultChannelFormats, offsets), 24u);
    EXPECT_EQ(offsets[kShaderChannelTexCoord0], 16);
    EXPECT_EQ(offsets[kShaderChannelNormal], -1);
}

// ---- Conversions ----
namespace
{
struct ConversionCase
{
    const char* name;
    int32_t channel;
    ChannelFormatAndDimension from;
    std::vector<uint8_t> source; // one vertex
    ChannelFormatAndDimension to;
    std::vector<uint8_t> expected; // one vertex
    bool logsUnsupported;
};

std::vector<uint8_t> Floats(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

std::vector<uint8_t> Halves(std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}
} // namespace

TEST(VertexDataConversion, ChannelsConvertAndPadByTheirRules)
{
    // A missing fourth component becomes 1 for a position converted from halves but 0 for a
    // normal, and 0 when the format does not change. The halves 0x3C00, 0xC000 and 0x0001 are 1,
    // -2 and the smallest subnormal, 2 to the power -24. Floats are clamped and rounded on the way
    // to bytes: 0.5 * 255 = 127.5 becomes 128 and 2.0 becomes 255, while signed bytes run from
    // -127 to 127, so 1.5 gives 127. Back to float, 51 / 255 = 0.2.
    const ConversionCase cases[] = {
        {"half position gets w 1", kShaderChannelVertex, {kChannelFormatFloat16, 3}, Halves({0x3C00, 0xC000, 0x0001}),
         {kChannelFormatFloat, 4}, Floats({1.0f, -2.0f, 5.9604645e-8f, 1.0f}), false},
        {"half normal gets 0", kShaderChannelNormal, {kChannelFormatFloat16, 3}, Halves({0x8000, 0x7C00, 0x3800}),
         {kChannelFormatFloat, 4}, Floats({-0.0f, INFINITY, 0.5f, 0.0f}), false},
        {"same format pads with zero", kShaderChannelVertex, {kChannelFormatFloat, 3}, Floats({1, 2, 3}),
         {kChannelFormatFloat, 4}, Floats({1, 2, 3, 0}), false},
        {"float colour to bytes", kShaderChannelColor, {kChannelFormatFloat, 4}, Floats({1.0f, 0.5f, 0.0f, 2.0f}),
         {kChannelFormatColor, 4}, {255, 128, 0, 255}, false},
        {"bytes to float", kShaderChannelColor, {kChannelFormatColor, 2}, {255, 51},
         {kChannelFormatFloat, 2}, Floats({1.0f, 0.2f}), false},
        {"signed bytes", kShaderChannelNormal, {kChannelFormatFloat, 3}, Floats({1.5f, -1.0f, 0.0f}),
         {kChannelFormatByte, 4}, {127, uint8_t(-127), 0, 0}, false},
        {"float to half is refused", kShaderChannelNormal, {kChannelFormatFloat, 2}, Floats({1.0f, 2.0f}),
         {kChannelFormatFloat16, 2}, {0, 0, 0, 0}, true},
    };
    for (const ConversionCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        VertexData source;
        ChannelFormats formats = {};
        formats[test.channel] = test.from;
        // One vertex with one channel, so the block holds exactly the bytes of the case.
        source.Resize(1, 1u << test.channel, 0, kDefaultStreamChannelMasks, formats);
        ASSERT_EQ(source.GetDataSize(), test.source.size());
        std::memcpy(source.GetData(), test.source.data(), test.source.size());

        VertexData destination;
        formats[test.channel] = test.to;
        // Resize fills new vertices with zero, which is why a refused conversion leaves zeros
        // behind.
        destination.Resize(1, 1u << test.channel, 0, kDefaultStreamChannelMasks, formats);
        LogCapture log;
        source.CopyChannelsTo(1, 0xFF, destination);
        EXPECT_EQ(log.Contains("Unsupported conversion of vertex formats"), test.logsUnsupported);
        // Compared as bytes, so -0.0 and 0.0 count as different.
        const std::vector<uint8_t> actual(destination.GetData(), destination.GetData() + destination.GetDataSize());
        EXPECT_EQ(actual, test.expected);
    }
}

TEST(VertexDataConversion, CopyKeepingChannelsDropsTheOthers)
{
    VertexData source;
    ResizeDefault(source, 4, 0x0F);
    for (uint32_t i = 0; i < source.GetDataSize(); ++i)
        source.GetData()[i] = uint8_t(i);
    // 0x0F has a stride of 12 + 12 + 4 + 8 = 36 and the copy one of 12, so the position of vertex
    // 2 moves from byte 72 to byte 24.
    VertexData positions(source, 0x01);
    EXPECT_EQ(positions.GetChannelMask(), 0x01u);
    ASSERT_EQ(positions.GetDataSize(), 48u);
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(std::memcmp(positions.GetData() + v * 12, source.GetData() + v * 36, 12), 0);
}

// ---- Stored form ----
using VertexDataTransfer = SerializeTest;

TEST_F(VertexDataTransfer, WrittenLayoutAndBytesReadBack)
{
    VertexData written;
    ResizeDefault(written, 3, 0x8F, kSkinnedStreamChannelMasks);
    // Fills the gap between the streams as well: three vertices of 40 bytes end at 120, and the
    // second stream starts at the next multiple of 16, 128. The comparisons below cover the whole
    // block, gap included.
    for (uint32_t i = 0; i < written.GetDataSize(); ++i)
        written.GetData()[i] = uint8_t(i * 7);
    const std::vector<uint8_t> bytes = WriteStructBytes(written);

    VertexData read;
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, read));
    EXPECT_TRUE(read.GetChannelLayout() == written.GetChannelLayout());
    EXPECT_EQ(read.GetDataSize(), written.GetDataSize());
    EXPECT_EQ(std::memcmp(read.GetData(), written.GetData(), written.GetDataSize()), 0);

    const TypeTree tree = StructTypeTree(written, "VertexData");
    EXPECT_EQ(TypeTreeChildNames(tree.Root()), "m_CurrentChannels m_VertexCount m_Channels m_DataSize");
    VertexData converted;
    EXPECT_EQ(ConvertStructBytes(bytes, tree, converted, "VertexData"), bytes.size());
    EXPECT_EQ(std::memcmp(converted.GetData(), written.GetData(), written.GetDataSize()), 0);
}

TEST_F(VertexDataTransfer, OlderChannelTablesAreRenumbered)
{
    // No table: the six-channel mask 0x2F (tangent in bit 5) becomes 0x8F in one default stream.
    StoredVertexData none;
    // 0x2F has bits 0 to 3 and 5; moving bit 5 to bit 7 gives 0x0F + 0x80 = 0x8F. The byte count
    // is one vertex of 12 + 12 + 4 + 8 + 16 = 52.
    none.currentChannels = 0x2F;
    none.vertexCount = 1;
    none.bytes.resize(12 + 12 + 4 + 8 + 16);
    VertexData fromNone;
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(ToBytes(none), fromNone));
    EXPECT_EQ(fromNone.GetChannelMask(), 0x8Fu);
    EXPECT_EQ(fromNone.GetStream(0).stride, 52);

    // Six descriptors: the sixth is the tangent and a one-element byte colour is four bytes.
    StoredVertexData six;
    six.vertexCount = 1;
    // currentChannels stays 0 here: the mask comes from the descriptors that have a dimension,
    // entries 0, 2 and 5. The last is renumbered to 7, which gives 0x85.
    six.channels.resize(6);
    six.channels[0] = {0, 0, kChannelFormatFloat, 3};
    six.channels[2] = {0, 12, kChannelFormatColor, 1};
    six.channels[5] = {0, 16, kChannelFormatFloat, 4};
    six.bytes.resize(32);
    VertexData fromSix;
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(ToBytes(six), fromSix));
    EXPECT_EQ(fromSix.GetChannelMask(), 0x85u);
    EXPECT_EQ(fromSix.GetChannel(kShaderChannelColor).dimension, 4);
    EXPECT_EQ(fromSix.GetChannel(kShaderChannelTangent).offset, 16);
}

TEST_F(VertexDataTransfer, DamagedDataIsRefusedWithAnError)
{
    struct Case
    {
        const char* name;
        size_t descriptorCount;
        ChannelInfo position;
        size_t byteCount;
        const char* message;
        bool keepsVertices;
    };
    // Two vertices with a three-float position need 24 bytes. The five-float case brings the 40
    // bytes it would need, so its descriptor alone is at fault. For three floats, 20 bytes are too
    // few, while 40 are accepted with 16 left over.
    const Case cases[] = {
        {"seven descriptors", 7, {0, 0, kChannelFormatFloat, 3}, 24, "Unknown shader channel count", false},
        {"stream 4", 8, {4, 0, kChannelFormatFloat, 3}, 24, "invalid channel descriptor", false},
        {"format 9", 8, {0, 0, 9, 3}, 24, "invalid channel descriptor", false},
        {"dimension 5", 8, {0, 0, kChannelFormatFloat, 5}, 40, "invalid channel descriptor", false},
        {"short block", 8, {0, 0, kChannelFormatFloat, 3}, 20, "shorter than its layout", false},
        {"longer block", 8, {0, 0, kChannelFormatFloat, 3}, 40, nullptr, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        StoredVertexData stored;
        stored.currentChannels = 1;
        stored.vertexCount = 2;
        stored.channels.resize(test.descriptorCount);
        stored.channels[0] = test.position;
        stored.bytes.resize(test.byteCount, 0x11);
        LogCapture log;
        VertexData read;
        // The result is not used; a refusal shows in the log and in the emptied data.
        ReadStructBytes<BinaryReadTransfer>(ToBytes(stored), read);
        if (test.message != nullptr)
            EXPECT_TRUE(log.Contains(test.message));
        else
            EXPECT_EQ(log.Count(), 0u);
        if (test.keepsVertices)
        {
            // The stored size wins over the layout's: the bytes past it survive a rewrite.
            EXPECT_EQ(read.GetDataSize(), 40u);
            EXPECT_EQ(read.GetData()[39], 0x11);
            EXPECT_EQ(WriteStructBytes(read), ToBytes(stored));
        }
        else
        {
            // A refusal leaves no half-read layout behind, neither channels nor bytes.
            EXPECT_EQ(read.GetChannelMask(), 0u);
            EXPECT_EQ(read.GetDataSize(), 0u);
        }
    }
}

TEST(VertexDataEndian, FloatsAndHalvesAreReversedBytesAreNot)
{
    VertexData data;
    ChannelFormats formats = {};
    formats[kShaderChannelVertex] = {kChannelFormatFloat, 1};
    formats[kShaderChannelNormal] = {kChannelFormatFloat16, 2};
    formats[kShaderChannelColor] = {kChannelFormatColor, 4};
    data.Resize(1, 0x07, 0, kDefaultStreamChannelMasks, formats);
    const uint8_t before[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::memcpy(data.GetData(), before, 12);
    data.SwapEndian();
    // The float is reversed as one group of four, each half as a pair, and the four colour bytes
    // stay in place.
    const uint8_t after[12] = {4, 3, 2, 1, 6, 5, 8, 7, 9, 10, 11, 12};
    EXPECT_EQ(std::memcmp(data.GetData(), after, 12), 0);
}
