/*
 * Holds the vertices of a mesh in one block divided into streams, each interleaving some of the
 * channels, and converts, resizes, copies and serializes that block. UpdateStreams is the one
 * place that lays out several streams: it turns channel masks and formats into offsets, strides
 * and a total size but leaves the memory alone, so its callers must allocate, move or free the
 * block to match. Layout changes that keep data go through CopyVertexChannels, which works channel
 * by channel between two layouts. Reading takes the channel mask and vertex count first, rebuilds
 * the layout from them and the stored table, and only then checks the stored bytes against the
 * computed size. A layout and vertex count can exist without a block, so code here tests m_Data
 * before it touches vertices.
 */
#include "Runtime/Meshes/VertexData.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// Indexed by channel number, as the layout functions below read it. A full vertex in these formats
// takes 12 + 12 + 4 + 4 * 8 + 16 = 76 bytes.
const ChannelFormats kDefaultChannelFormats = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};
const uint32_t kDefaultStreamChannelMasks[kMaxVertexStreams] = {kAllShaderChannels, 0, 0, 0};
// Channels 0, 1 and 7 go to the first stream and 2 to 6 to the second. The masks are disjoint and
// together cover all eight channels.
const uint32_t kSkinnedStreamChannelMasks[kMaxVertexStreams] = {0x83, 0x7C, 0, 0};

namespace vertexdata_detail
{
constexpr uint32_t kBlockAlignment = 32;
constexpr uint32_t kBlockSlack = 16; // the vector kernels load and store 16 bytes at a time

uint64_t AlignTo16(uint64_t value)
{
    // Rounds up to a multiple of 16: 16 stays 16, 17 becomes 32.
    return (value + 15) & ~uint64_t(15);
}

// ---- Component conversion ----
bool IsConvertible(uint8_t source, uint8_t destination)
{
    // Conversions have float on one side, and nothing converts to half floats. Equal formats don't
    // come here; CopyVertexChannels sends them to CopySameFormat.
    if (destination == kChannelFormatFloat)
        return source == kChannelFormatFloat16 || source == kChannelFormatColor || source == kChannelFormatByte;
    if (source == kChannelFormatFloat)
        return destination == kChannelFormatColor || destination == kChannelFormatByte;
    return false;
}

float ReadComponent(uint8_t format, const uint8_t* at, int index)
{
    switch (format)
    {
    case kChannelFormatFloat:
    {
        float value;
        // Copied bytewise because a channel's address needn't be aligned for a float: stream
        // offsets are multiples of 16, but the channel offset and stride are plain byte sums.
        std::memcpy(&value, at + index * 4, 4);
        return value;
    }
    case kChannelFormatFloat16:
    {
        uint16_t half;
        std::memcpy(&half, at + index * 2, 2);
        return HalfToFloat(half);
    }
    case kChannelFormatColor:
        return float(at[index]) / 255.0f;
    case kChannelFormatByte:
        // The counterpart of WriteComponent, which writes -127 to 127. A stored -128 reads as
        // slightly less than -1.
        return float(int8_t(at[index])) * (1.0f / 127.0f);
    default:
        return 0.0f;
    }
}

void WriteComponent(uint8_t format, uint8_t* at, int index, float value)
{
    switch (format)
    {
    case kChannelFormatFloat:
        std::memcpy(at + index * 4, &value, 4);
        break;
    case kChannelFormatColor:
        at[index] = FloatToUNorm8(value);
        break;
    case kChannelFormatByte:
        // NaN becomes 0.
        value = value >= -1.0f ? std::min(value, 1.0f) : (value < -1.0f ? -1.0f : 0.0f);
        // Adding 0.5 before floor rounds to nearest for negative values too: -1 gives
        // floor(-126.5) = -127, and 0.5 gives floor(64.0) = 64.
        at[index] = uint8_t(int8_t(std::floor(value * 127.0f + 0.5f)));
        break;
    default:
        break;
    }
}

// What a missing component becomes: the fourth component of a position is 1.
float PaddingValue(int32_t channel, int component)
{
    return (component == 3 && channel == kShaderChannelVertex) ? 1.0f : 0.0f;
}

void WritePadding(uint8_t format, uint8_t* at, int component, float value)
{
    // Zero is all bits clear in the formats handled here, so it needs no conversion.
    if (value == 0.0f)
    {
        const uint32_t size = GetChannelFormatSize(format);
        std::memset(at + component * size, 0, size);
    }
    else
    {
        WriteComponent(format, at, component, value);
    }
}

// A channel of one to three words: copied as words, not by a call per vertex.
template <uint32_t Size>
void CopyWords(uint32_t vertexCount, const uint8_t* source, uint32_t sourceStride, uint8_t* destination,
               uint32_t destinationStride)
{
    // Size is a compile-time constant, which lets the copy become a few plain moves. Source and
    // destination advance by their own strides, so an interleaved stream can be copied to a packed
    // one.
    for (uint32_t i = 0; i < vertexCount; ++i, source += sourceStride, destination += destinationStride)
        std::memcpy(destination, source, Size);
}

void CopySameFormat(uint32_t vertexCount, const uint8_t* source, uint32_t sourceStride, uint32_t sourceSize,
                    uint8_t* destination, uint32_t destinationStride, uint32_t destinationSize)
{
    // Sizes are bytes per vertex of the whole channel, not of a component. Common sizes such as a
    // float2 (8) or float3 (12) take the fast loops; a float4 goes through the general one.
    if (sourceSize == destinationSize)
    {
        switch (sourceSize)
        {
        case 4:
            return CopyWords<4>(vertexCount, source, sourceStride, destination, destinationStride);
        case 8:
            return CopyWords<8>(vertexCount, source, sourceStride, destination, destinationStride);
        case 12:
            return CopyWords<12>(vertexCount, source, sourceStride, destination, destinationStride);
        default:
            break;
        }
    }
    const uint32_t common = std::min(sourceSize, destinationSize);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        std::memcpy(destination, source, common);
        if (destinationSize > common)
            std::memset(destination + common, 0, destinationSize - common);
        source += sourceStride;
        destination += destinationStride;
    }
}

void CopyConverting(uint32_t vertexCount, int32_t channel, const ChannelInfo& sourceInfo, const uint8_t* source,
                    uint32_t sourceStride, const ChannelInfo& destinationInfo, uint8_t* destination,
                    uint32_t destinationStride)
{
    // Shared components are converted one by one, extra source components are dropped and missing
    // ones are padded. A byte color with 4 components written to a float channel of 3 loses its
    // last one.
    const int common = std::min(sourceInfo.dimension, destinationInfo.dimension);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        for (int c = 0; c < common; ++c)
            WriteComponent(destinationInfo.format, destination, c, ReadComponent(sourceInfo.format, source, c));
        for (int c = common; c < destinationInfo.dimension; ++c)
            WritePadding(destinationInfo.format, destination, c, PaddingValue(channel, c));
        source += sourceStride;
        destination += destinationStride;
    }
}
} // namespace vertexdata_detail

using namespace vertexdata_detail;

// ---- Free functions ----
uint8_t FloatToUNorm8(float value)
{
    value = value >= 0.0f ? std::min(value, 1.0f) : 0.0f; // NaN becomes 0
    // Adding 0.5 before the cut rounds to nearest: 0.5 becomes 128, and 1 becomes 255.5, cut to
    // 255.
    return uint8_t(value * 255.0f + 0.5f);
}

uint32_t BuildDefaultChannelLayout(uint32_t channelMask, const ChannelFormats formats, ChannelInfo out[8])
{
    // An empty second mask means formats is used for each channel, so passing it twice has no
    // effect.
    return BuildMixedChannelLayout(channelMask, formats, 0, formats, out);
}

uint32_t BuildMixedChannelLayout(uint32_t maskA, const ChannelFormats formatsA, uint32_t maskB,
                                 const ChannelFormats formatsB, ChannelInfo out[8])
{
    uint32_t stride = 0;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const uint32_t bit = 1u << channel;
        if (((maskA | maskB) & bit) == 0)
            continue;
        // Where both masks name a channel, the formats of A win.
        const ChannelFormatAndDimension& format = (maskA & bit) ? formatsA[channel] : formatsB[channel];
        // Everything is packed into stream 0 in ascending channel order. With the default formats
        // and mask 0x5, channel 0 lies at 0, channel 2 at 12 and the stride is 16. Entries of
        // channels in neither mask are not written, so the caller must have initialized them.
        out[channel] = ChannelInfo{0, uint8_t(stride), format.format, format.dimension};
        stride += GetChannelFormatSize(format.format) * format.dimension;
    }
    return stride;
}

uint32_t ComputePackedChannelOffsets(uint32_t channelMask, const ChannelFormats formats, int32_t outOffsets[8])
{
    // Walks the channels in the same order and with the same sizes as BuildMixedChannelLayout, so
    // the offsets agree for equal masks and formats. Pass null for outOffsets to get only the
    // stride; the entries of absent channels are left as they were.
    uint32_t stride = 0;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        if (outOffsets != nullptr)
            outOffsets[channel] = int32_t(stride);
        stride += GetChannelFormatSize(formats[channel].format) * formats[channel].dimension;
    }
    return stride;
}

void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* sourceStreams,
                        const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                        const StreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                        uint8_t* destinationData)
{
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& from = sourceChannels[channel];
        const ChannelInfo& to = destinationChannels[channel];
        // A channel missing on either side is skipped, leaving the destination bytes as they were.
        if (from.dimension == 0 || to.dimension == 0)
            continue;
        const StreamInfo& fromStream = sourceStreams[from.stream];
        const StreamInfo& toStream = destinationStreams[to.stream];
        // The first vertex's component: start of the stream in the block, then the channel's place
        // within one vertex. The two blocks must not overlap, as the copies below use memcpy.
        const uint8_t* source = sourceData + fromStream.offset + from.offset;
        uint8_t* destination = destinationData + toStream.offset + to.offset;
        if (from.format == to.format)
        {
            CopySameFormat(vertexCount, source, fromStream.stride, GetChannelSize(from), destination, toStream.stride,
                           GetChannelSize(to));
        }
        else if (IsConvertible(from.format, to.format))
        {
            CopyConverting(vertexCount, channel, from, source, fromStream.stride, to, destination, toStream.stride);
        }
        else
        {
            // Logged per channel, not per vertex; the other channels are still copied.
            ErrorString("Unsupported conversion of vertex formats");
        }
    }
}

// ---- Construction ----
VertexData::VertexData() = default;

// Channels keep the stream they had in the source, and channels the source lacks are ignored even
// if the mask names them.
VertexData::VertexData(const VertexData& source, uint32_t channelMask)
{
    uint32_t streamMasks[kMaxVertexStreams];
    ChannelFormats formats;
    source.GetStreamChannelMasks(streamMasks);
    source.GetChannelFormats(formats);
    UpdateStreams(source.m_VertexCount, channelMask & source.m_CurrentChannels, 0, streamMasks, formats);
    // If the allocation fails, the copy has its layout and vertex count but no block, and
    // GetChannelPointer returns null.
    if (m_DataSize == 0 || source.m_Data == nullptr || !AllocateZeroed(m_DataSize))
        return;
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyVertexChannels(m_VertexCount, m_CurrentChannels, source.m_Streams, source.GetChannels(), source.m_Data,
                           m_Streams, GetChannels(), m_Data);
}

VertexData::~VertexData()
{
    FreeData();
}

// Exchanges pointers and descriptions without touching a vertex. Layout, sizes and capacity must
// travel with the block, or one object would describe the other's memory.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_Capacity, other.m_Capacity);
    std::swap(m_Batchable, other.m_Batchable);
}

void VertexData::WrapChannelArray(void* memory, uint32_t vertexCount, int32_t channel,
                                  ChannelFormatAndDimension format)
{
    m_Data = static_cast<uint8_t*>(memory);
    m_Capacity = 0;
    m_VertexCount = vertexCount;
    m_Channels.channels[channel] = ChannelInfo{0, 0, format.format, format.dimension};
    m_Streams[0].channelMask = m_CurrentChannels = 1u << channel;
    // The array is taken as tightly packed, so the stride equals the element size: 100 vertices of
    // float3 give a stride of 12 and m_DataSize 1200. Only stream 0 and this one channel are
    // described here; other descriptors keep their values.
    m_Streams[0].stride = uint8_t(GetChannelSize(m_Channels.channels[channel]));
    m_VertexSize = m_Streams[0].stride;
    m_DataSize = vertexCount * m_Streams[0].stride;
    m_Batchable = IsVertexLayoutBatchFriendly(m_Channels);
}

void VertexData::FreeData()
{
    // Only the memory goes; layout, vertex count and m_DataSize stay for the caller to set.
    if (m_Data != nullptr)
        ROVED_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
    m_Capacity = 0;
}

bool VertexData::AllocateZeroed(uint64_t size)
{
    // Releases the current block first. A caller that still needs the old bytes has to take the
    // pointer out of m_Data beforehand, as Resize does.
    FreeData();
    m_Data = static_cast<uint8_t*>(AllocateArrayZeroed(size + kBlockSlack, 1, kBlockAlignment, kMemVertexData,
                                                       kAllocateOptionMayFail, __FILE__, __LINE__));
    // The slack counts towards the capacity but not towards m_DataSize, so it isn't serialized.
    m_Capacity = m_Data != nullptr ? size + kBlockSlack : 0;
    return m_Data != nullptr;
}

void VertexData::Clear()
{
    FreeData();
    m_Channels = ChannelLayout{};
    for (StreamInfo& stream : m_Streams)
        stream = StreamInfo{};
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_DataSize = 0;
    // Computed from the layout, so it has to follow the reset of m_Channels.
    m_Batchable = IsVertexLayoutBatchFriendly(m_Channels);
}

// ---- Layout ----
void VertexData::UpdateStreams(uint32_t vertexCount, uint32_t channelsToSet, uint32_t channelsToRemove,
                               const uint32_t streamChannelMasks[kMaxVertexStreams], const ChannelFormats formats)
{
    const uint32_t old = m_CurrentChannels;
    // Kept because m_Channels is rebuilt from nothing, while channels that stay without being set
    // again take their format and dimension from here.
    const ChannelLayout oldChannels = m_Channels;
    m_Channels = ChannelLayout{};
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t running = 0;
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        StreamInfo& info = m_Streams[stream];
        info = StreamInfo{};
        // A channel both set and removed stays. One that no stream mask names disappears, even if
        // it was present before.
        const uint32_t mask = (channelsToSet | (old & ~channelsToRemove)) & streamChannelMasks[stream];
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        info.channelMask = mask;
        uint32_t stride = 0;
        for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        {
            if ((mask & (1u << channel)) == 0)
                continue;
            ChannelInfo& descriptor = m_Channels.channels[channel];
            descriptor = oldChannels.channels[channel];
            if (channelsToSet & (1u << channel))
            {
                descriptor.format = formats[channel].format;
                descriptor.dimension = formats[channel].dimension;
            }
            descriptor.stream = uint8_t(stream);
            descriptor.offset = uint8_t(stride);
            stride += GetChannelSize(descriptor);
        }
        info.stride = uint8_t(stride);
        // Each stream starts on a 16-byte boundary. Take 5 vertices with channels 0, 1 and 7 in
        // the first stream (stride 40) and 2 and 3 in the second (stride 12), all in default
        // formats. The first ends at 200, the second starts at 208, and the size is 268.
        info.offset = uint32_t(AlignTo16(running));
        running = info.offset + uint64_t(vertexCount) * stride;
        m_VertexSize += stride;
    }
    m_DataSize = uint32_t(running);
    m_Batchable = IsVertexLayoutBatchFriendly(m_Channels);
}

void VertexData::Resize(uint32_t vertexCount, uint32_t channelsToSet, uint32_t channelsToRemove,
                        const uint32_t streamChannelMasks[kMaxVertexStreams], const ChannelFormats formats)
{
    // The old layout is copied before UpdateStreams overwrites it. It is needed to tell whether
    // the block can stay in place and, if not, to find the old channels in it.
    const ChannelLayout oldChannels = m_Channels;
    StreamInfo oldStreams[kMaxVertexStreams];
    std::copy(std::begin(m_Streams), std::end(m_Streams), oldStreams);
    const uint32_t oldCurrent = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldSize = m_DataSize;
    uint8_t* oldData = m_Data;

    UpdateStreams(vertexCount, channelsToSet, channelsToRemove, streamChannelMasks, formats);
    if (vertexCount == 0)
    {
        FreeData();
        return;
    }
    // Bytes can stay where they are only if no stream moved. A single stream starts at 0 whatever
    // the count, but a second one usually shifts when the vertex count changes and forces the
    // channel copy below.
    const bool sameStreams = std::equal(std::begin(m_Streams), std::end(m_Streams), oldStreams,
                                        [](const StreamInfo& a, const StreamInfo& b) {
                                            return a.channelMask == b.channelMask && a.offset == b.offset &&
                                                   a.stride == b.stride;
                                        });
    if (oldData != nullptr && oldChannels == m_Channels && sameStreams)
    {
        // Bytes past the old size read as zero, as in a grown block.
        if (uint64_t(m_DataSize) + kBlockSlack <= m_Capacity)
        {
            // After a shrink, bytes of dropped vertices are still in the block. Clearing from the
            // old size, slack included, keeps them from coming back when it grows again.
            if (m_DataSize + kBlockSlack > oldSize)
                std::memset(m_Data + oldSize, 0, m_DataSize + kBlockSlack - oldSize);
            return;
        }
        // Twice the room at least: vertices that grow a little every frame (a text
        // being revealed) move to a new block only now and then.
        const uint64_t capacity = std::max(uint64_t(m_DataSize) + kBlockSlack, 2 * m_Capacity);
        void* grown = ReallocateWithOptions(oldData, capacity, kBlockAlignment, kMemVertexData,
                                            kAllocateOptionMayFail, __FILE__, __LINE__);
        if (grown == nullptr)
            return; // the old block stays; the memory manager reported the failure
        m_Data = static_cast<uint8_t*>(grown);
        m_Capacity = capacity;
        if (m_DataSize + kBlockSlack > oldSize)
            std::memset(m_Data + oldSize, 0, m_DataSize + kBlockSlack - oldSize);
        return;
    }
    // Detached so that AllocateZeroed doesn't free the old block, which is still the source of the
    // copy.
    m_Data = nullptr;
    // Only vertices and channels present both before and after are copied; new channels and added
    // vertices stay zero.
    if (AllocateZeroed(m_DataSize) && oldData != nullptr)
        CopyVertexChannels(std::min(oldCount, vertexCount), oldCurrent & m_CurrentChannels, oldStreams,
                           oldChannels.channels, oldData, m_Streams, GetChannels(), m_Data);
    // Freed even when the new allocation failed, which leaves the object without a block.
    if (oldData != nullptr)
        ROVED_FREE(kMemVertexData, oldData);
}

void VertexData::EmptyWithLayoutOf(const VertexData& source)
{
    uint32_t streamMasks[kMaxVertexStreams];
    ChannelFormats formats;
    source.GetStreamChannelMasks(streamMasks);
    source.GetChannelFormats(formats);
    const uint32_t channels = source.m_CurrentChannels;
    // Naming the other channels as removed drops those this object had but the source lacks. The
    // size becomes 0 while block and capacity stay, so a later Resize that keeps the layout and
    // stream placement can fill the same memory.
    UpdateStreams(0, channels, ~channels, streamMasks, formats);
}

void VertexData::GetStreamChannelMasks(uint32_t out[kMaxVertexStreams]) const
{
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        out[stream] = m_Streams[stream].channelMask;
}

void VertexData::GetChannelFormats(ChannelFormats out) const
{
    // Together with GetStreamChannelMasks this yields what UpdateStreams needs to rebuild the same
    // layout. Absent channels come out with dimension 0.
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        out[channel] = ChannelFormatAndDimension{m_Channels.channels[channel].format,
                                                 m_Channels.channels[channel].dimension};
}

// ---- Data ----
void VertexData::CopyChannelsTo(uint32_t vertexCount, uint32_t channelMask, VertexData& destination) const
{
    if (m_Data == nullptr || destination.m_Data == nullptr)
        return;
    // Clamped to both objects, and the mask to the channels both have, so a request for too much
    // copies what fits.
    vertexCount = std::min({vertexCount, m_VertexCount, destination.m_VertexCount});
    CopyVertexChannels(vertexCount, channelMask & m_CurrentChannels & destination.m_CurrentChannels, m_Streams,
                       GetChannels(), m_Data, destination.m_Streams, destination.GetChannels(), destination.m_Data);
}

void VertexData::FillChannelDefaults(uint32_t firstVertex, uint32_t count, uint32_t channelMask)
{
    if (m_Data == nullptr || firstVertex >= m_VertexCount)
        return;
    // Subtracting from the vertex count avoids the overflow that firstVertex + count could have.
    // With 100 vertices, starting at 90 and asking for 50 fills 10.
    count = std::min(count, m_VertexCount - firstVertex);
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((channelMask & m_CurrentChannels & (1u << channel)) == 0)
            continue;
        // In the one-byte color format, four bytes of 0xFF are opaque white; other channels become
        // zero.
        const uint8_t fill = channel == kShaderChannelColor ? 0xFF : 0x00;
        const uint32_t size = GetChannelSize(m_Channels.channels[channel]);
        const uint32_t stride = GetChannelStride(channel);
        uint8_t* at = GetChannelPointer(channel) + uint64_t(firstVertex) * stride;
        for (uint32_t i = 0; i < count; ++i, at += stride)
            std::memset(at, fill, size);
    }
}

void VertexData::SwapEndian()
{
    if (m_Data == nullptr)
        return;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Channels.channels[channel];
        const uint32_t size = GetChannelFormatSize(info.format);
        // Formats of one byte per component have no byte order and are left alone.
        if (info.dimension == 0 || (info.format != kChannelFormatFloat && info.format != kChannelFormatFloat16))
            continue;
        const uint32_t stride = GetChannelStride(channel);
        uint8_t* at = GetChannelPointer(channel);
        for (uint32_t i = 0; i < m_VertexCount; ++i, at += stride)
            for (uint32_t c = 0; c < info.dimension; ++c)
                std::reverse(at + c * size, at + (c + 1) * size);
    }
}

uint8_t* VertexData::GetChannelPointer(int32_t channel)
{
    const ChannelInfo& info = m_Channels.channels[channel];
    // Null tells the caller that the channel is absent or that there is no block. Otherwise this
    // points at the first vertex, and the next one is GetChannelStride bytes on.
    if (info.dimension == 0 || m_Data == nullptr)
        return nullptr;
    return m_Data + m_Streams[info.stream].offset + info.offset;
}

const uint8_t* VertexData::GetChannelPointer(int32_t channel) const
{
    // The cast only reuses the lookup above, which modifies nothing.
    return const_cast<VertexData*>(this)->GetChannelPointer(channel);
}

// ---- Serialization ----
namespace vertexdata_detail
{
// Channel tables of older data counted six channels, the tangent last.
uint32_t RenumberSixChannelMask(uint32_t mask)
{
    // Channels 0 to 4 keep their bits and bit 5 moves to bit 7: 0x23 becomes 0x83.
    return (mask & 0x1F) | ((mask & 0x20) ? 0x80u : 0u);
}

bool IsValidDescriptor(const ChannelInfo& info)
{
    if (info.dimension == 0)
        return true;
    // The stream number is used as an array index by the code that follows, so it has to be
    // checked before that. An absent channel passes whatever its other fields hold.
    return info.stream < kMaxVertexStreams && info.format <= kChannelFormatUInt32 && info.dimension <= 4;
}
} // namespace vertexdata_detail

template <class TransferFunction> void VertexData::ReadLayout(TransferFunction& transfer, uint32_t storedChannels)
{
    dynamic_array<ChannelInfo> stored(kMemTempAlloc);
    transfer.Transfer(stored, "m_Channels", kFieldHiddenFlag);
    ChannelLayout layout;
    // The number of entries tells the stored forms apart. None means that only the mask was
    // stored, in the six-channel numbering, and the default formats apply.
    if (stored.size() == 0)
    {
        storedChannels = RenumberSixChannelMask(storedChannels);
    }
    else if (stored.size() == 6)
    {
        for (int i = 0; i < 5; ++i)
            layout.channels[i] = stored[i];
        layout.channels[kShaderChannelTangent] = stored[5];
        ChannelInfo& color = layout.channels[kShaderChannelColor];
        // A color component takes one byte, so 4 makes the channel four bytes wide in the rebuilt
        // stride, whatever count was stored.
        if (color.dimension != 0 && color.format == kChannelFormatColor)
            color.dimension = 4;
    }
    else if (stored.size() == 8)
    {
        std::copy(stored.begin(), stored.end(), layout.channels);
    }
    else
    {
        ErrorString("Unknown shader channel count");
        // With no descriptor copied and the mask cleared, the layout ends up without channels.
        storedChannels = 0;
    }
    bool valid = true;
    uint32_t present = 0;
    uint32_t streamMasks[kMaxVertexStreams] = {};
    ChannelFormats formats;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = layout.channels[channel];
        valid = valid && IsValidDescriptor(info);
        // Once one descriptor is invalid the rest are skipped too, which keeps a bad stream number
        // from indexing streamMasks.
        if (info.dimension == 0 || !valid)
            continue;
        present |= 1u << channel;
        streamMasks[info.stream] |= 1u << channel;
        formats[channel] = ChannelFormatAndDimension{info.format, info.dimension};
    }
    // Forgetting the previous channels keeps anything this object held before from surviving into
    // the layout that is read.
    m_CurrentChannels = 0;
    m_Channels = ChannelLayout{};
    if (!valid)
    {
        ErrorString("Vertex data has an invalid channel descriptor (stream, format or dimension out of range)");
        UpdateStreams(0, 0, kAllShaderChannels, kDefaultStreamChannelMasks, kDefaultChannelFormats);
        m_VertexCount = 0;
        return;
    }
    // Only stream, format and dimension of the stored descriptors are used; UpdateStreams computes
    // the offsets anew. That requires the stored vertices to be packed in ascending channel order
    // within each stream.
    if (present != 0)
        UpdateStreams(m_VertexCount, present, ~present, streamMasks, formats);
    else
        UpdateStreams(m_VertexCount, storedChannels, ~storedChannels, kDefaultStreamChannelMasks,
                      kDefaultChannelFormats);
}

template <class TransferFunction> void VertexData::ReadBlock(TransferFunction& transfer)
{
    int32_t storedSize = 0;
    // The size comes ahead of the bytes, so it can be compared with the size ReadLayout computed
    // before anything is allocated.
    transfer.TransferTypelessDataSize(storedSize, "m_DataSize", kFieldHiddenFlag);
    const uint32_t expected = m_DataSize;
    // m_DataSize holds only 32 bits and could have wrapped for a huge vertex count. The product is
    // redone in 64 bits, with 16 bytes per stream covering the alignment gaps.
    const bool layoutFits = uint64_t(m_VertexCount) * m_VertexSize + 16 * kMaxVertexStreams <= UINT32_MAX;
    FreeData();
    // A block shorter than its layout would let every reader run past it.
    if (storedSize < 0 || uint32_t(storedSize) < expected || !layoutFits)
    {
        ErrorString(Format("Vertex data is shorter than its layout (%d of %u bytes)", storedSize, expected));
        transfer.TransferTypelessDataBytes(storedSize, nullptr);
        Clear();
        return;
    }
    // Reached only when the layout needs no bytes either, since a shortage was refused above.
    if (storedSize == 0)
        return;
    if (!AllocateZeroed(uint64_t(storedSize)))
    {
        transfer.TransferTypelessDataBytes(storedSize, nullptr);
        Clear();
        return;
    }
    transfer.TransferTypelessDataBytes(storedSize, m_Data);
    // Bytes stored past the layout's end are kept and written back (a refused
    // channel table leaves no layout for them to belong to).
    if (m_CurrentChannels != 0)
        m_DataSize = uint32_t(storedSize);
}

template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsReading)
    {
        uint32_t storedChannels = 0;
        transfer.Transfer(storedChannels, "m_CurrentChannels", kFieldHiddenFlag);
        // The count must be read before ReadLayout, which sizes the streams with it, and ReadBlock
        // relies on that size. The writing branch keeps the same field order.
        transfer.Transfer(m_VertexCount, "m_VertexCount", kFieldHiddenFlag);
        ReadLayout(transfer, storedChannels);
        ReadBlock(transfer);
    }
    else
    {
        transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", kFieldHiddenFlag);
        transfer.Transfer(m_VertexCount, "m_VertexCount", kFieldHiddenFlag);
        dynamic_array<ChannelInfo> channels(kMemTempAlloc);
        // The whole table is written, absent channels included, because ReadLayout tells the
        // stored form by the number of entries.
        channels.assign(std::begin(m_Channels.channels), std::end(m_Channels.channels));
        transfer.Transfer(channels, "m_Channels", kFieldHiddenFlag);
        // Without a block the size is written as 0, whatever m_DataSize says, so no bytes are
        // taken from a null pointer.
        int32_t size = m_Data != nullptr ? int32_t(m_DataSize) : 0;
        transfer.TransferTypelessDataSize(size, "m_DataSize", kFieldHiddenFlag);
        transfer.TransferTypelessDataBytes(size, m_Data);
    }
}

ROVED_INSTANTIATE_TRANSFER(VertexData)
