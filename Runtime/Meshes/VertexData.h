#pragma once

// The per-vertex attributes of a mesh: up to eight shader channels stored
// interleaved in up to four streams inside one owned, zero-filled byte block.
// The layout (stream, offset, format, dimension of every channel) is derived from
// the channel set, the stream assignment and the formats; every change goes
// through Resize, which moves existing vertices into the new layout.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>

using ChannelInfo = VertexChannelInfo;
using ChannelLayout = VertexChannelsLayout;

constexpr uint32_t kAllShaderChannels = 0xFF;
constexpr uint32_t kTexCoordChannels = 0x78;
constexpr uint32_t kSkinnedChannels = 0x83; // what skinning rewrites: position, normal, tangent

// A channel's format and component count, as operations take them per channel.
struct ChannelFormatAndDimension
{
    uint8_t format = kChannelFormatFloat;
    uint8_t dimension = 0;
};
using ChannelFormats = ChannelFormatAndDimension[kShaderChannelCount];

extern const ChannelFormats kDefaultChannelFormats;
extern const uint32_t kDefaultStreamChannelMasks[kMaxVertexStreams];
extern const uint32_t kSkinnedStreamChannelMasks[kMaxVertexStreams];

// Bytes per component of a format (0 for values outside the table).
inline uint32_t GetChannelFormatSize(uint8_t format)
{
    return GetVertexChannelFormatSize(format);
}
inline uint32_t GetChannelSize(const ChannelInfo& info)
{
    return GetChannelFormatSize(info.format) * info.dimension;
}

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0; // from the start of the block; a multiple of 16
    uint8_t stride = 0;
};

// One-stream packed layouts of the channels of a mask; they return the stride and
// leave entries of other channels as they are.
uint32_t BuildDefaultChannelLayout(uint32_t channelMask, const ChannelFormats formats, ChannelInfo out[8]);
uint32_t BuildMixedChannelLayout(uint32_t maskA, const ChannelFormats formatsA, uint32_t maskB,
                                 const ChannelFormats formatsB, ChannelInfo out[8]);
uint32_t ComputePackedChannelOffsets(uint32_t channelMask, const ChannelFormats formats, int32_t outOffsets[8]);

// Copies the channels of the mask of vertexCount vertices between two layouts,
// converting formats where they differ.
void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* sourceStreams,
                        const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                        const StreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                        uint8_t* destinationData);

// Clamped to 0..1, times 255, plus 0.5, truncated; NaN gives 0.
uint8_t FloatToUNorm8(float value);

class VertexData
{
public:
    VertexData();
    // A copy holding only the channels of the mask, in the source's streams and formats.
    VertexData(const VertexData& source, uint32_t channelMask);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    void Swap(VertexData& other);
    // Turns a zeroed VertexData into a one-channel view of caller memory; the view
    // never frees it (ReleaseWrappedMemory before it is destroyed).
    void WrapChannelArray(void* memory, uint32_t vertexCount, int32_t channel, ChannelFormatAndDimension format);
    void ReleaseWrappedMemory() { m_Data = nullptr; }

    // ---- Layout ----
    // No vertices, in the layout of the source (which may be this one), keeping
    // the block: a refill in that layout up to the block's size takes no new one.
    void EmptyWithLayoutOf(const VertexData& source);
    void Resize(uint32_t vertexCount, uint32_t channelsToSet, uint32_t channelsToRemove,
                const uint32_t streamChannelMasks[kMaxVertexStreams], const ChannelFormats formats);
    void UpdateStreams(uint32_t vertexCount, uint32_t channelsToSet, uint32_t channelsToRemove,
                       const uint32_t streamChannelMasks[kMaxVertexStreams], const ChannelFormats formats);
    void GetStreamChannelMasks(uint32_t out[kMaxVertexStreams]) const;
    void GetChannelFormats(ChannelFormats out) const;

    // ---- Data ----
    void CopyChannelsTo(uint32_t vertexCount, uint32_t channelMask, VertexData& destination) const;
    void FillChannelDefaults(uint32_t firstVertex, uint32_t count, uint32_t channelMask);
    void SwapEndian();

    // ---- Accessors ----
    const ChannelInfo& GetChannel(int32_t channel) const { return m_Channels.channels[channel]; }
    const ChannelLayout& GetChannelLayout() const { return m_Channels; }
    const ChannelInfo* GetChannels() const { return m_Channels.channels; }
    const StreamInfo& GetStream(int32_t stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    // Bytes of the block this object allocated (0 for none or wrapped memory).
    uint64_t GetCapacity() const { return m_Capacity; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    bool IsBatchable() const { return m_Batchable; }
    bool HasChannel(int32_t channel) const { return m_Channels.channels[channel].dimension != 0; }
    // Address of a channel of vertex 0 and the step to the next vertex; null when absent.
    uint8_t* GetChannelPointer(int32_t channel);
    const uint8_t* GetChannelPointer(int32_t channel) const;
    uint32_t GetChannelStride(int32_t channel) const { return m_Streams[m_Channels.channels[channel].stream].stride; }

    // ---- Serialization ----
    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void FreeData();
    bool AllocateZeroed(uint64_t size);
    // Empties the object after stored data was refused.
    void Clear();
    template <class TransferFunction> void ReadLayout(TransferFunction& transfer, uint32_t storedChannels);
    template <class TransferFunction> void ReadBlock(TransferFunction& transfer);

    ChannelLayout m_Channels;
    StreamInfo m_Streams[kMaxVertexStreams];
    uint64_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    uint64_t m_Capacity = 0; // bytes of the block this object allocated; 0 for none or wrapped memory
    bool m_Batchable = true;
};

// "ChannelInfo": four "UInt8" children.
template <> struct SerializeTraits<ChannelInfo>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 4;
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction> static void Transfer(ChannelInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.stream, "stream", kFieldHiddenFlag);
        transfer.Transfer(data.offset, "offset", kFieldHiddenFlag);
        transfer.Transfer(data.format, "format", kFieldHiddenFlag);
        transfer.Transfer(data.dimension, "dimension", kFieldHiddenFlag);
    }
};
