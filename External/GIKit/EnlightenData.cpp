#include "External/GIKit/EnlightenData.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Enlighten
{
namespace
{
constexpr const char* kBlockDescription = "DataBlock";

void FreeBlocks(DataBlock* blocks, int count)
{
    for (int i = 0; i < count; ++i)
    {
        Geo::GeoAlignedFree(blocks[i].m_DataStart, kBlockDescription);
        blocks[i] = DataBlock{};
    }
}

template <class Container> void FreeContainer(Container* data, const char* description)
{
    if (data == nullptr)
        return;
    FreeBlocks(data->m_Blocks, Container::kBlockCount);
    data->~Container();
    Geo::GeoAlignedFree(data, description);
}

enum class BlockResult
{
    kOk,
    kBadLength,
};

// Reads one block's words and either its bytes or, when left out, skips them. A
// length that is negative or claims more than the stream holds fails at once:
// the file lies about its size.
BlockResult ReadBlock(Geo::IGeoStream& stream, DataBlock& block, bool wanted)
{
    u16 words[2] = {0, 0};
    s32 length = 0;
    stream.Read(words, 2, 2);
    stream.Read(&length, 4, 1);
    if (length < 0 || u64(length) > stream.GetBytesLeft())
        return BlockResult::kBadLength;
    if (!wanted)
    {
        stream.SetPosition(stream.GetPosition() + u64(length));
        return BlockResult::kOk;
    }
    block.m_Type = words[0];
    block.m_Platform = words[1];
    block.m_Length = length;
    if (length >= 1)
    {
        block.m_DataStart = Geo::GeoAlignedMalloc(size_t(length), 16, kBlockDescription);
        if (block.m_DataStart == nullptr)
            return BlockResult::kBadLength;
        std::memset(block.m_DataStart, 0, size_t(length));
        stream.Read(block.m_DataStart, 1, u64(length));
    }
    return BlockResult::kOk;
}

template <class Container>
Container* ReadContainer(Geo::IGeoStream& stream, u32 blockMask, u32 version, const u32* blockBits, const char* name,
                         bool testStream)
{
    u32 words[2] = {0, 0};
    stream.Read(words, 4, 2);
    if (words[0] != kContainerMagic)
    {
        Geo::GeoLog(Geo::eLogError, "%s failed : invalid data format", name);
        return nullptr;
    }
    if (words[1] != version)
        return nullptr;
    void* memory = Geo::GeoAlignedMalloc(sizeof(Container), 16, name);
    if (memory == nullptr)
        return nullptr;
    Container* data = new (memory) Container();
    stream.Read(data->m_Header, 1, Container::kHeaderSize);
    bool ok = true;
    for (int i = 0; i < Container::kBlockCount && ok; ++i)
    {
        const bool wanted = blockBits == nullptr || blockBits[i] == 0 || (blockMask & blockBits[i]) != 0;
        ok = ReadBlock(stream, data->m_Blocks[i], wanted) == BlockResult::kOk;
    }
    if (!ok || (testStream && !stream.IsOk()))
    {
        Geo::GeoLog(Geo::eLogError, "%s failed : corrupt data", name);
        FreeContainer(data, name);
        return nullptr;
    }
    return data;
}

template <class Container>
bool WriteContainer(const Container& data, u32 version, Geo::IGeoStream& stream)
{
    const u32 words[2] = {kContainerMagic, version};
    if (stream.Write(words, 4, 2) != 2 || stream.Write(data.m_Header, 1, Container::kHeaderSize) != Container::kHeaderSize)
        return false;
    for (const DataBlock& block : data.m_Blocks)
    {
        const u16 typeWords[2] = {block.m_Type, block.m_Platform};
        if (stream.Write(typeWords, 2, 2) != 2 || stream.Write(&block.m_Length, 4, 1) != 1)
            return false;
        if (block.m_Length > 0 && stream.Write(block.m_DataStart, 1, u64(block.m_Length)) != u64(block.m_Length))
            return false;
    }
    return stream.IsOk();
}

template <class T> const T* BlockAs(const DataBlock& block, u64 count)
{
    if (block.m_DataStart == nullptr || block.m_Length < 0 || u64(block.m_Length) / sizeof(T) < count)
        return nullptr;
    return static_cast<const T*>(block.m_DataStart);
}
} // namespace

// ---- Readers ----
InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, u32 blockMask)
{
    return ReadContainer<InputWorkspace>(stream, blockMask, kInputWorkspaceVersion, kInputWorkspaceBlockBits,
                                         "ReadInputWorkspace", true);
}

RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, u32 blockMask)
{
    return ReadContainer<RadSystemCore>(stream, blockMask, kRadSystemCoreVersion, kRadSystemCoreBlockBits,
                                        "ReadRadSystemCore", true);
}

RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, u32 blockMask)
{
    return ReadContainer<RadProbeSetCore>(stream, blockMask, kRadProbeSetCoreVersion, kRadProbeSetCoreBlockBits,
                                          "ReadRadProbeSetCore", true);
}

ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream)
{
    return ReadContainer<ClusterAlbedoWorkspaceMaterialData>(stream, kAllBlocks, kClusterAlbedoWorkspaceVersion,
                                                             nullptr, "ReadClusterAlbedoWorkspaceMaterialData", false);
}

// The block keeps its length in 16 bytes in front of the data, so that the runtime
// can check the data against the system it is given with.
void* ReadVisibilityData(Geo::IGeoStream& stream, u64* lengthOut)
{
    s32 length = 0;
    if (stream.Read(&length, 4, 1) != 1 || length < 0 || u64(length) > stream.GetBytesLeft())
        return nullptr;
    auto* block = static_cast<Geo::u8*>(Geo::GeoAlignedMalloc(size_t(length) + 16, 16, "VisibilityData"));
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, 16);
    std::memcpy(block, &length, 4);
    if (length > 0)
        stream.Read(block + 16, 1, u64(length));
    if (!stream.IsOk())
    {
        Geo::GeoAlignedFree(block, "VisibilityData");
        return nullptr;
    }
    if (lengthOut != nullptr)
        *lengthOut = u64(length);
    return block + 16;
}

u64 GetVisibilityDataLength(const void* data)
{
    if (data == nullptr)
        return 0;
    s32 length = 0;
    std::memcpy(&length, static_cast<const Geo::u8*>(data) - 16, 4);
    return u64(length);
}

// ---- Writers ----
bool WriteInputWorkspace(const InputWorkspace& data, Geo::IGeoStream& stream)
{
    return WriteContainer(data, kInputWorkspaceVersion, stream);
}

bool WriteRadSystemCore(const RadSystemCore& data, Geo::IGeoStream& stream)
{
    return WriteContainer(data, kRadSystemCoreVersion, stream);
}

bool WriteRadProbeSetCore(const RadProbeSetCore& data, Geo::IGeoStream& stream)
{
    return WriteContainer(data, kRadProbeSetCoreVersion, stream);
}

bool WriteClusterAlbedoWorkspaceMaterialData(const ClusterAlbedoWorkspaceMaterialData& data, Geo::IGeoStream& stream)
{
    return WriteContainer(data, kClusterAlbedoWorkspaceVersion, stream);
}

bool WriteVisibilityData(const void* data, s32 length, Geo::IGeoStream& stream)
{
    return stream.Write(&length, 4, 1) == 1 && (length == 0 || stream.Write(data, 1, u64(length)) == u64(length));
}

void FreeInputWorkspace(InputWorkspace* data)
{
    FreeContainer(data, "ReadInputWorkspace");
}

void FreeRadSystemCore(RadSystemCore* data)
{
    FreeContainer(data, "ReadRadSystemCore");
}

void FreeRadProbeSetCore(RadProbeSetCore* data)
{
    FreeContainer(data, "ReadRadProbeSetCore");
}

void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data)
{
    FreeContainer(data, "ReadClusterAlbedoWorkspaceMaterialData");
}

void FreeVisibilityData(void* data)
{
    if (data != nullptr)
        Geo::GeoAlignedFree(static_cast<Geo::u8*>(data) - 16, "VisibilityData");
}

bool SetBlockData(DataBlock& block, u16 type, const void* bytes, s32 length)
{
    Geo::GeoAlignedFree(block.m_DataStart, kBlockDescription);
    block = DataBlock{};
    block.m_Type = type;
    if (length <= 0)
        return length == 0;
    block.m_DataStart = Geo::GeoAlignedMalloc(size_t(length), 16, kBlockDescription);
    if (block.m_DataStart == nullptr)
        return false;
    std::memcpy(block.m_DataStart, bytes, size_t(length));
    block.m_Length = length;
    return true;
}

// ---- Contents ----
bool ViewRadSystemCore(const RadSystemCore& core, RadSystemView& view)
{
    view = RadSystemView{};
    std::memcpy(&view.header, core.m_Header, sizeof(view.header));
    const RadSystemHeader& h = view.header;
    if (h.clusterCount < 0 || h.formFactorCount < 0 || h.outputWidth < 0 || h.outputHeight < 0)
        return false;
    const DataBlock& clusters = core.m_Blocks[0];
    const u64 clusterBytes = u64(h.clusterCount) * sizeof(Cluster);
    const u64 rowBytes = (u64(h.clusterCount) + 1) * 4;
    const u64 needed = clusterBytes + rowBytes + u64(h.formFactorCount) * sizeof(FormFactor);
    if (clusters.m_DataStart == nullptr || u64(clusters.m_Length) != needed)
        return false;
    const auto* bytes = static_cast<const Geo::u8*>(clusters.m_DataStart);
    view.clusters = reinterpret_cast<const Cluster*>(bytes);
    view.rowStart = reinterpret_cast<const u32*>(bytes + clusterBytes);
    view.formFactors = reinterpret_cast<const FormFactor*>(bytes + clusterBytes + rowBytes);
    if (view.rowStart[0] != 0 || view.rowStart[h.clusterCount] != u32(h.formFactorCount))
        return false;
    for (s32 i = 0; i < h.clusterCount; ++i)
        if (view.rowStart[i] > view.rowStart[i + 1])
            return false;
    for (s32 i = 0; i < h.formFactorCount; ++i)
        if (view.formFactors[i].cluster >= u32(h.clusterCount))
            return false;
    const u64 texelCount = u64(h.outputWidth) * u64(h.outputHeight);
    view.texels = BlockAs<TexelWeights>(core.m_Blocks[1], texelCount);
    if (view.texels != nullptr)
        for (u64 t = 0; t < texelCount; ++t)
            for (int k = 0; k < 4; ++k)
                if (view.texels[t].cluster[k] != kNoCluster && view.texels[t].cluster[k] >= u32(h.clusterCount))
                    return false;
    return true;
}

const float* ViewSkyTransfer(const void* visibility, s32 clusterCount)
{
    if (visibility == nullptr || clusterCount < 0 ||
        GetVisibilityDataLength(visibility) != u64(clusterCount) * kSHCoefficients * 4)
        return nullptr;
    return static_cast<const float*>(visibility);
}

bool ViewRadProbeSetCore(const RadProbeSetCore& core, ProbeSetView& view)
{
    view = ProbeSetView{};
    std::memcpy(&view.header, core.m_Header, sizeof(view.header));
    const ProbeSetHeader& h = view.header;
    if (h.probeCount < 0 || h.systemCount < 0 || h.weightCount < 0)
        return false;
    view.systems = BlockAs<GeoGuid>(core.m_Blocks[0], u64(h.systemCount));
    const DataBlock& weights = core.m_Blocks[1];
    const u64 rowBytes = (u64(h.probeCount) + 1) * 4;
    if ((h.systemCount > 0 && view.systems == nullptr) || weights.m_DataStart == nullptr ||
        u64(weights.m_Length) != rowBytes + u64(h.weightCount) * sizeof(ProbeWeight))
        return false;
    view.rowStart = static_cast<const u32*>(weights.m_DataStart);
    view.weights = reinterpret_cast<const ProbeWeight*>(static_cast<const Geo::u8*>(weights.m_DataStart) + rowBytes);
    if (view.rowStart[0] != 0 || view.rowStart[h.probeCount] != u32(h.weightCount))
        return false;
    for (s32 i = 0; i < h.probeCount; ++i)
        if (view.rowStart[i] > view.rowStart[i + 1])
            return false;
    for (s32 i = 0; i < h.weightCount; ++i)
        if (view.weights[i].system >= u32(h.systemCount))
            return false;
    view.skyFraction = BlockAs<float>(core.m_Blocks[2], u64(h.probeCount));
    return true;
}

// ---- Runtime material data ----
bool GetTextureSize(const RadSystemCore* core, s32 kind, s32& width, s32& height)
{
    width = height = 0;
    if (core == nullptr || kind != kTextureKindIrradiance)
        return false;
    RadSystemHeader header;
    std::memcpy(&header, core->m_Header, sizeof(header));
    if (header.outputWidth < 0 || header.outputHeight < 0)
        return false;
    width = header.outputWidth;
    height = header.outputHeight;
    return true;
}

namespace
{
s32 WorkspaceClusterCount(const InputWorkspace* workspace)
{
    if (workspace == nullptr)
        return 0;
    InputWorkspaceHeader header;
    std::memcpy(&header, workspace->m_Header, sizeof(header));
    return header.clusterCount > 0 ? header.clusterCount : 0;
}

struct MaterialWorkspace
{
    s32 clusterCount;
    s32 pad[3];
    // then clusterCount × (sum r, g, b, count)
};

size_t ClusterBufferSize(const InputWorkspace* workspace)
{
    return 16 + size_t(WorkspaceClusterCount(workspace)) * 16;
}

void* CreateClusterBuffer(void* memory, const InputWorkspace* workspace)
{
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, ClusterBufferSize(workspace));
    *static_cast<s32*>(memory) = WorkspaceClusterCount(workspace);
    return memory;
}
} // namespace

size_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    return ClusterBufferSize(workspace);
}

void* CreateAlbedoBuffer(void* memory, const InputWorkspace* workspace)
{
    return CreateClusterBuffer(memory, workspace);
}

size_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    return ClusterBufferSize(workspace);
}

void* CreateEmissiveBuffer(void* memory, const InputWorkspace* workspace)
{
    return CreateClusterBuffer(memory, workspace);
}

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data)
{
    if (data == nullptr)
        return 0;
    AlbedoWorkspaceHeader header;
    std::memcpy(&header, data->m_Header, sizeof(header));
    return sizeof(MaterialWorkspace) + size_t(header.clusterCount > 0 ? header.clusterCount : 0) * 16;
}

void* CreateDynamicMaterialWorkspace(void* memory, const ClusterAlbedoWorkspaceMaterialData* data)
{
    if (memory == nullptr || data == nullptr)
        return nullptr;
    std::memset(memory, 0, CalcDynamicMaterialWorkspaceSize(data));
    AlbedoWorkspaceHeader header;
    std::memcpy(&header, data->m_Header, sizeof(header));
    static_cast<MaterialWorkspace*>(memory)->clusterCount = header.clusterCount > 0 ? header.clusterCount : 0;
    return memory;
}

bool UpdateClusterValuesFromImage(const ClusterAlbedoWorkspaceMaterialData* data, void* workspace,
                                  const Geo::u8* rgba, float scale, void* clusterBuffer)
{
    if (data == nullptr || workspace == nullptr || rgba == nullptr || clusterBuffer == nullptr)
        return false;
    AlbedoWorkspaceHeader header;
    std::memcpy(&header, data->m_Header, sizeof(header));
    auto* scratch = static_cast<MaterialWorkspace*>(workspace);
    const s32 bufferClusters = *static_cast<const s32*>(clusterBuffer);
    if (header.width < 0 || header.height < 0 || scratch->clusterCount != header.clusterCount ||
        bufferClusters != header.clusterCount)
        return false;
    const u64 texelCount = u64(header.width) * u64(header.height);
    const s32* texelCluster = BlockAs<s32>(data->m_Blocks[0], texelCount);
    if (texelCluster == nullptr && texelCount != 0)
        return false;
    float* sums = reinterpret_cast<float*>(scratch + 1);
    std::memset(sums, 0, size_t(header.clusterCount) * 16);
    for (u64 t = 0; t < texelCount; ++t)
    {
        const s32 cluster = texelCluster[t];
        const Geo::u8* texel = rgba + t * 4;
        if (cluster < 0 || cluster >= header.clusterCount || texel[3] == 0)
            continue;
        float* sum = sums + size_t(cluster) * 4;
        for (int c = 0; c < 3; ++c)
            sum[c] += float(texel[c]) / 255.0f;
        sum[3] += 1.0f;
    }
    float* values = reinterpret_cast<float*>(static_cast<Geo::u8*>(clusterBuffer) + 16);
    for (s32 i = 0; i < header.clusterCount; ++i)
    {
        const float* sum = sums + size_t(i) * 4;
        if (sum[3] == 0.0f)
            continue;
        for (int c = 0; c < 3; ++c)
            values[size_t(i) * 4 + c] = sum[c] / sum[3] * scale;
        values[size_t(i) * 4 + 3] = 1.0f;
    }
    return true;
}

// ---- Spherical harmonics ----
void EvaluateSHBasis(const float d[3], float basis[kSHCoefficients])
{
    const float x = d[0], y = d[1], z = d[2];
    basis[0] = 0.282094792f;
    basis[1] = 0.488602512f * y;
    basis[2] = 0.488602512f * z;
    basis[3] = 0.488602512f * x;
    basis[4] = 1.092548431f * x * y;
    basis[5] = 1.092548431f * y * z;
    basis[6] = 0.315391565f * (3.0f * z * z - 1.0f);
    basis[7] = 1.092548431f * x * z;
    basis[8] = 0.546274215f * (x * x - y * y);
}

float EvaluateSH(const float coefficients[kSHCoefficients], const float direction[3])
{
    float basis[kSHCoefficients];
    EvaluateSHBasis(direction, basis);
    float sum = 0.0f;
    for (int k = 0; k < kSHCoefficients; ++k)
        sum += coefficients[k] * basis[k];
    return sum;
}
} // namespace Enlighten
