#pragma once

// Every distinct vertex layout exists once as a MeshVertexFormat, so layouts are
// compared by pointer; a format turns "draw these channels from my streams" into
// a device vertex declaration and caches the answer per request.

#include "Runtime/Core/Allocator/LabelledStlAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/VertexData.h"

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

class MeshVertexFormat
{
public:
    MeshVertexFormat(uint32_t formatID, const ChannelLayout& layout, bool useRealDevice = false);

    uint32_t GetFormatID() const { return m_FormatID; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const ChannelLayout& GetLayout() const { return m_Channels; }
    // The declaration for drawing the channels of the mask from this format's
    // streams followed by the extra format's streams.
    // Made on the real device when the format says so, else on the current one.
    VertexDeclaration* GetVertexDeclaration(uint32_t channelMask, const MeshVertexFormat* extraFormat);
    // The same made on the given device.
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t channelMask,
                                            const MeshVertexFormat* extraFormat);
    size_t GetCachedDeclarationCount() const { return m_DeclarationCache.size(); }

private:
    VertexDeclaration* BuildDeclaration(GfxDevice& device, uint32_t channelMask,
                                        const MeshVertexFormat* extraFormat) const;
    int GetStreamCount() const;

    uint32_t m_FormatID;
    uint32_t m_ChannelMask = 0;
    ChannelLayout m_Channels;
    std::vector<std::pair<uint64_t, VertexDeclaration*>> m_DeclarationCache; // sorted by key
    bool m_UseRealDevice;
};

// The engine's formats, one per layout (a runtime static; the map's nodes are
// charged to the Geometry label).
class MeshVertexFormatManager
{
public:
    MeshVertexFormatManager();
    ~MeshVertexFormatManager() { Clear(); }
    // The one format of exactly this layout, made on first use and kept until shutdown.
    MeshVertexFormat* GetVertexFormat(const ChannelLayout& layout);
    // Drops every format (their declarations belong to the device) and the
    // requests' formats with them; for tests that change devices.
    void Clear();

private:
    using FormatMap = std::map<ChannelLayout, MeshVertexFormat, std::less<ChannelLayout>,
                               LabelledStlAllocator<std::pair<const ChannelLayout, MeshVertexFormat>>>;
    FormatMap m_Formats;
    int32_t m_Counter = 0;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();

// A fixed one-stream layout (packed, default channel formats) that drawing code
// declares at static initialisation and that is resolved to its format when
// graphics start.
struct VertexFormatRequest
{
    uint32_t channelMask = 0;
    MeshVertexFormat* format = nullptr;
    // The channels' formats and dimensions; null: the meshes' defaults.
    const ChannelFormatAndDimension* channelFormats = nullptr;

    static void Register(VertexFormatRequest& request, uint32_t channelMask,
                         const ChannelFormatAndDimension* channelFormats = nullptr);
    // The format; a draw before graphics started (or after the formats were
    // dropped) resolves this request itself.
    MeshVertexFormat& GetFormat();
    // The declaration for drawing the request's channels.
    VertexDeclaration* GetVertexDeclaration() { return GetFormat().GetVertexDeclaration(channelMask, nullptr); }
};
void ResolveVertexFormatRequests();
// Every request registered so far, in registration order.
std::span<VertexFormatRequest* const> GetVertexFormatRequests();

// What the device draws a mesh from. It holds at most four streams: appending a
// fifth is refused with one logged error.
struct MeshBufferSet
{
    GfxBuffer* indexBuffer = nullptr;
    uint32_t streamCount = 0;
    VertexStreamSource streams[kMaxVertexStreams];
    VertexDeclaration* declaration = nullptr;

    bool AddStream(GfxBuffer* buffer, uint32_t stride);
    void Clear() { *this = MeshBufferSet(); }
};

// Appends the device's default streams for the wanted channels the mesh lacks:
// one shared by normal and tangent, one by every other channel.
void AddDefaultChannelStreams(GfxDevice& device, MeshBufferSet& buffers, uint32_t vertexCount,
                              uint32_t channelsRequested, uint32_t channelsPresent);
