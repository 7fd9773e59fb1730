/*
 * Turns sets of vertex channels into device vertex declarations and keeps one shared format object
 * per distinct layout. Fixed layouts enter a global table during static initialisation; a resolve
 * pass, or the first use, then fetches their formats from the manager. A format builds a
 * declaration by placing its own streams first, an extra format's streams next and default streams
 * last, and caches the result. The stream-binding code at the end has to append default buffers in
 * a matching order, because a declaration refers to streams by number.
 */
#include "Runtime/Meshes/MeshVertexFormat.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>

namespace meshvertexformat_detail
{
// Splits default data into two streams: channels in this mask share one, the rest share the other.
// BuildDeclaration and AddDefaultChannelStreams both test it, so the two must keep using the same
// split.
constexpr uint32_t kNormalAndTangent = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);

// Returns -1 for an empty mask, which makes the loop in BuildDeclaration run zero times; binary
// 1010 gives 3.
int HighestBit(uint32_t mask)
{
    int highest = -1;
    for (int bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            highest = bit;
    return highest;
}

// Default streams hold {colour, packed normal} style entries of 8 bytes: normal
// and colour read the first word, everything else the second.
uint8_t DefaultStreamOffset(int32_t channel)
{
    return (channel == kShaderChannelNormal || channel == kShaderChannelColor) ? 0 : 4;
}

constexpr int kMaxVertexFormatRequests = 20;
// Plain pointers and a constant count need no constructor to run, so requests in other source
// files can register during static initialisation whatever the order. The table doesn't own the
// requests; each must stay alive at its address.
VertexFormatRequest* g_Requests[kMaxVertexFormatRequests];
int g_RequestCount = 0;
} // namespace meshvertexformat_detail

using namespace meshvertexformat_detail;

// ---- MeshVertexFormat ----
MeshVertexFormat::MeshVertexFormat(uint32_t formatID, const ChannelLayout& layout, bool useRealDevice)
    : m_FormatID(formatID), m_Channels(layout), m_UseRealDevice(useRealDevice)
{
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        if (layout.channels[channel].dimension != 0)
            m_ChannelMask |= 1u << channel;
}

int MeshVertexFormat::GetStreamCount() const
{
    // Counts up to the highest stream in use, so gaps count too: channels in streams 0 and 2 give
    // 3, and a layout without channels gives 0.
    int highest = -1;
    for (const ChannelInfo& info : m_Channels.channels)
        if (info.dimension != 0)
            highest = std::max(highest, int(info.stream));
    return highest + 1;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(uint32_t channelMask, const MeshVertexFormat* extraFormat)
{
    return GetVertexDeclaration(m_UseRealDevice ? GetRealGfxDevice() : GetGfxDevice(), channelMask, extraFormat);
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t channelMask,
                                                          const MeshVertexFormat* extraFormat)
{
    // Drops bits that neither this format nor the defaults cover, so requests differing only in
    // those share a cache entry. Texture coordinates always pass, since a missing one may borrow
    // another set.
    channelMask &= m_ChannelMask | GetGraphicsCapabilities().defaultVertexChannelMask | kTexCoordChannels;
    // The extra format's ID fills the high half and the mask the low half: ID 3 with mask 0x9
    // gives 0x0000000300000009. No extra format gives 0, while the manager's IDs start at 1.
    const uint64_t key = (uint64_t(extraFormat != nullptr ? extraFormat->m_FormatID : 0) << 32) | channelMask;
    auto place = std::lower_bound(m_DeclarationCache.begin(), m_DeclarationCache.end(), key,
                                  [](const auto& entry, uint64_t value) { return entry.first < value; });
    if (place != m_DeclarationCache.end() && place->first == key)
        return place->second;
    VertexDeclaration* declaration = BuildDeclaration(device, channelMask, extraFormat);
    // Inserting at the lower-bound position keeps the vector sorted for the next search. The
    // iterator is still valid here because BuildDeclaration leaves the cache alone.
    m_DeclarationCache.insert(place, {key, declaration});
    return declaration;
}

VertexDeclaration* MeshVertexFormat::BuildDeclaration(GfxDevice& device, uint32_t channelMask,
                                                      const MeshVertexFormat* extraFormat) const
{
    const uint32_t defaultMask = GetGraphicsCapabilities().defaultVertexChannelMask;
    // At least one stream is reserved for the mesh, even for a layout without channels. With two
    // own streams and an extra format of one, the extra's stream 0 becomes 2 and the first default
    // stream gets number 3.
    const int baseStreams = std::max(GetStreamCount(), 1);
    ChannelLayout extra;
    int nextStream = baseStreams;
    if (extraFormat != nullptr)
    {
        extra = extraFormat->m_Channels;
        for (ChannelInfo& info : extra.channels)
            if (info.dimension != 0)
                info.stream = uint8_t(info.stream + baseStreams);
        nextStream += extraFormat->GetStreamCount();
    }
    int defaultStreams[2] = {-1, -1}; // [0]: normal and tangent, [1]: the others
    ChannelLayout result;
    const ChannelInfo* lastTexCoord = nullptr;
    for (int32_t channel = 0; channel <= HighestBit(channelMask) && channel < kShaderChannelCount; ++channel)
    {
        // Where both formats supply a channel, the extra one wins.
        const ChannelInfo& source = (extraFormat != nullptr && extra.channels[channel].dimension != 0)
                                        ? extra.channels[channel]
                                        : m_Channels.channels[channel];
        const bool isTexCoord = (kTexCoordChannels & (1u << channel)) != 0;
        // Remembered before the mask test, so a set that wasn't requested can still stand in for a
        // later one: with only the first set present, a request for the second reads the first's
        // data.
        if (isTexCoord && source.dimension != 0)
            lastTexCoord = &source;
        if ((channelMask & (1u << channel)) == 0)
            continue;
        if (source.dimension != 0)
        {
            result.channels[channel] = source;
        }
        else if (isTexCoord && lastTexCoord != nullptr)
        {
            result.channels[channel] = *lastTexCoord;
        }
        else if (defaultMask & (1u << channel))
        {
            // A default stream gets its number when a channel of its group first needs it, in
            // ascending channel order; the rest of the group reuses it.
            int& stream = defaultStreams[(kNormalAndTangent & (1u << channel)) ? 0 : 1];
            if (stream < 0)
                stream = nextStream++;
            result.channels[channel] = ChannelInfo{uint8_t(stream), DefaultStreamOffset(channel), kChannelFormatColor, 4};
        }
    }
    return device.GetVertexDeclaration(result);
}

// ---- MeshVertexFormatManager ----
namespace meshvertexformat_detail
{
StaticObjectHolder<MeshVertexFormatManager> gMeshVertexFormatManager(kMemDefault, "MeshVertexFormatManager",
                                                                     "Managers",
                                                                     StaticObjectCreation::InStaticInitialization);

void ResolveRequest(VertexFormatRequest& request)
{
    ChannelLayout layout;
    BuildDefaultChannelLayout(request.channelMask,
                              request.channelFormats != nullptr ? request.channelFormats : kDefaultChannelFormats,
                              layout.channels);
    request.format = GetMeshVertexFormatManager().GetVertexFormat(layout);
}
} // namespace meshvertexformat_detail

MeshVertexFormatManager::MeshVertexFormatManager()
    : m_Formats(LabelledStlAllocator<std::pair<const ChannelLayout, MeshVertexFormat>>(kMemGeometry))
{
}

MeshVertexFormat* MeshVertexFormatManager::GetVertexFormat(const ChannelLayout& layout)
{
    auto found = m_Formats.find(layout);
    if (found != m_Formats.end())
        return &found->second;
    ++m_Counter;
    // Map nodes don't move when others are added, so returned pointers hold until Clear. Clear
    // doesn't reset the counter, so IDs go on rising afterwards.
    return &m_Formats.try_emplace(layout, uint32_t(m_Counter), layout).first->second;
}

void MeshVertexFormatManager::Clear()
{
    m_Formats.clear();
    // The requests would otherwise keep pointers to destroyed map nodes; null makes GetFormat
    // resolve them again.
    for (int i = 0; i < g_RequestCount; ++i)
        g_Requests[i]->format = nullptr;
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    return *gMeshVertexFormatManager.Get();
}

// ---- Requests ----
void VertexFormatRequest::Register(VertexFormatRequest& request, uint32_t channelMask,
                                   const ChannelFormatAndDimension* channelFormats)
{
    request.channelMask = channelMask;
    request.format = nullptr;
    request.channelFormats = channelFormats;
    ROVED_CHECK_VOID(g_RequestCount < kMaxVertexFormatRequests, "Too many vertex format requests");
    g_Requests[g_RequestCount++] = &request;
}

MeshVertexFormat& VertexFormatRequest::GetFormat()
{
    if (format == nullptr)
        ResolveRequest(*this);
    return *format;
}

void ResolveVertexFormatRequests()
{
    for (int i = 0; i < g_RequestCount; ++i)
        ResolveRequest(*g_Requests[i]);
}

std::span<VertexFormatRequest* const> GetVertexFormatRequests()
{
    return {g_Requests, size_t(g_RequestCount)};
}

namespace meshvertexformat_detail
{
// Normals alone: registered and resolved like every other layout, though nothing
// draws with it yet.
struct NormalOnlyVertexFormatRequest
{
    VertexFormatRequest request;
    NormalOnlyVertexFormatRequest() { VertexFormatRequest::Register(request, 1u << kShaderChannelNormal); }
} gNormalOnlyVertexFormat;
} // namespace meshvertexformat_detail

// ---- The device's immediate-mode format ----
namespace meshvertexformat_detail
{
// The format a graphics device keeps for its immediate-mode geometry: format ID 1,
// outside the manager, its declarations made on the real device when the device
// is the current one (behind a threaded client, the device that draws), else on
// the device itself.
class ImmediateVertexFormat : public DeviceVertexFormat
{
public:
    ImmediateVertexFormat(const ChannelLayout& layout, GfxDevice& owner)
        : m_Format(kImmediateFormatID, layout, true), m_Owner(owner)
    {
    }
    VertexDeclaration* GetVertexDeclaration(uint32_t channelMask) override
    {
        // Compared on every call, since the current device can differ from one call to the next.
        GfxDevice& device = FindGfxDevice() == &m_Owner ? GetRealGfxDevice() : m_Owner;
        return m_Format.GetVertexDeclaration(device, channelMask, nullptr);
    }

private:
    static constexpr uint32_t kImmediateFormatID = 1;
    MeshVertexFormat m_Format;
    GfxDevice& m_Owner;
};

DeviceVertexFormat* MakeImmediateVertexFormat(const ChannelLayout& layout, GfxDevice& owner)
{
    return NewWithLabel<ImmediateVertexFormat>(kMemGfxDevice, layout, owner);
}

// Devices made from now on keep one.
struct ImmediateVertexFormatInstaller
{
    ImmediateVertexFormatInstaller() { SetDeviceVertexFormatFactory(&MakeImmediateVertexFormat); }
} gImmediateVertexFormatInstaller;
} // namespace meshvertexformat_detail

// ---- Stream binding ----
bool MeshBufferSet::AddStream(GfxBuffer* buffer, uint32_t stride)
{
    if (streamCount >= kMaxVertexStreams)
    {
        // Shared by every buffer set, so later overflows just return false. The refused set stays
        // unchanged.
        static bool logged = false;
        if (!logged)
            ErrorString("A mesh draw needs more than four vertex streams; the extra streams are not bound");
        logged = true;
        return false;
    }
    streams[streamCount++] = VertexStreamSource{buffer, stride};
    return true;
}

void AddDefaultChannelStreams(GfxDevice& device, MeshBufferSet& buffers, uint32_t vertexCount,
                              uint32_t channelsRequested, uint32_t channelsPresent)
{
    // Keeps the channels that are wanted, lacking in the mesh and covered by a default; others get
    // no stream here.
    const uint32_t missing = channelsRequested & ~channelsPresent & GetGraphicsCapabilities().defaultVertexChannelMask;
    bool added[2] = {false, false};
    // Ascending order, as in BuildDeclaration, decides which group's buffer comes first. If
    // normal, tangent and colour are all missing, two buffers are added: normal and tangent share
    // one, colour gets the other.
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((missing & (1u << channel)) == 0)
            continue;
        // Kind 1 holds the normal-and-tangent defaults, kind 0 white and zeros.
        const int group = (kNormalAndTangent & (1u << channel)) ? 0 : 1;
        if (added[group])
            continue;
        added[group] = true;
        buffers.AddStream(device.GetDefaultVertexBuffer(group == 0 ? 1 : 0, int32_t(vertexCount)), 8);
    }
}
