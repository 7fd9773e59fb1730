/*
 * Reads containers of precomputed lighting from a stream, refuses those whose contents do not
 * agree, writes and frees them, and turns images and material colours into values per cluster.
 * ReadContainer tests the layout, then Checked runs a content test; for systems and probe sets
 * this goes through the View functions, which hand out typed pointers into the blocks without
 * copying. The material functions share one workspace in memory the caller supplies. Materials are
 * marked dynamic first, the emissive image is averaged next, and UpdateEmissiveBuffer then mixes
 * the image's share with the dynamic colours.
 */
#include "External/GIKit/EnlightenData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace Enlighten
{
namespace
{
// One label for the blocks' allocations and frees, in the readers as well as in SetBlockData, so a
// block filled by either can be released by FreeBlocks.
constexpr const char* kBlockDescription = "DataBlock";

// Resets each block right after its memory is released, so no entry keeps a pointer to freed
// memory.
void FreeBlocks(DataBlock* blocks, int count)
{
    for (int i = 0; i < count; ++i)
    {
        Geo::GeoAlignedFree(blocks[i].m_DataStart, kBlockDescription);
        blocks[i] = DataBlock{};
    }
}

// Undoes ReadContainer in reverse. The blocks go first because their pointers live in the object,
// then the destructor is called by hand because the object was made with placement new, and last
// the memory under the label it was allocated with. Null is accepted.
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
    // Also returned when a block's memory can't be allocated; ReadContainer treats both cases as
    // corrupt data.
    kBadLength,
};

// Reads one block's words and either its bytes or, when left out, skips them. A
// length that is negative or claims more than the stream holds fails at once:
// the file lies about its size.
BlockResult ReadBlock(Geo::IGeoStream& stream, DataBlock& block, bool wanted)
{
    // Both start at 0, so a read that delivers nothing leaves an empty block rather than stack
    // garbage.
    u16 words[2] = {0, 0};
    s32 length = 0;
    stream.Read(words, 2, 2);
    stream.Read(&length, 4, 1);
    // The bound also caps the allocation below: a block can't ask for more memory than the stream
    // has bytes left.
    if (length < 0 || u64(length) > stream.GetBytesLeft())
        return BlockResult::kBadLength;
    if (!wanted)
    {
        // The block keeps its default state, so later code sees a skipped block just as it sees an
        // empty one. Moving past the bytes puts the stream at the next block and lets the
        // end-of-stream test in ReadContainer still come out at 0.
        stream.SetPosition(stream.GetPosition() + u64(length));
        return BlockResult::kOk;
    }
    block.m_Type = words[0];
    block.m_Platform = words[1];
    block.m_Length = length;
    if (length >= 1)
    {
        // The start of a block is later cast straight to record types and float arrays, which
        // needs aligned memory.
        block.m_DataStart = Geo::GeoAlignedMalloc(size_t(length), 16, kBlockDescription);
        if (block.m_DataStart == nullptr)
            return BlockResult::kBadLength;
        // Cleared first, so a read that falls short leaves zeros behind it and not old heap
        // contents.
        std::memset(block.m_DataStart, 0, size_t(length));
        stream.Read(block.m_DataStart, 1, u64(length));
    }
    return BlockResult::kOk;
}

// Each reader's name (the allocation label) and its two failure lines, written out
// whole so that a search for a logged line finds the reader that wrote it.
struct ReaderTexts
{
    const char* name;
    const char* invalidFormat;
    const char* corruptData;
};

constexpr ReaderTexts kInputWorkspaceTexts{"ReadInputWorkspace", "ReadInputWorkspace failed : invalid data format",
                                           "ReadInputWorkspace failed : corrupt data"};
constexpr ReaderTexts kRadSystemCoreTexts{"ReadRadSystemCore", "ReadRadSystemCore failed : invalid data format",
                                          "ReadRadSystemCore failed : corrupt data"};
constexpr ReaderTexts kRadProbeSetCoreTexts{"ReadRadProbeSetCore", "ReadRadProbeSetCore failed : invalid data format",
                                            "ReadRadProbeSetCore failed : corrupt data"};
constexpr ReaderTexts kAlbedoWorkspaceTexts{"ReadClusterAlbedoWorkspaceMaterialData",
                                            "ReadClusterAlbedoWorkspaceMaterialData failed : invalid data format",
                                            "ReadClusterAlbedoWorkspaceMaterialData failed : corrupt data"};

// The version a reader takes and, when it also takes the layout before it, that
// version and how many of the blocks it stores (the later blocks stay empty).
struct ContainerVersions
{
    u32 current = 0;
    // Zero means that there is no older layout. ReadContainer tests for this before comparing, so
    // a file with version word 0 is not taken for an older one.
    u32 older = 0;
    int olderBlockCount = 0;
};

// Returns a container the caller owns, or null. A wrong magic and corrupt data are logged; a
// version that is not taken and a failed allocation of the container give null without a message.
// blockBits holds the mask bit of each block: without a table, or with a bit of 0, the block is
// read whatever the mask says. testStream adds the stream's own state to the final test.
// storedVersion is written as soon as the version is accepted, even if the read fails later.
template <class Container>
Container* ReadContainer(Geo::IGeoStream& stream, u32 blockMask, const ContainerVersions& versions,
                         const u32* blockBits, const ReaderTexts& texts, bool testStream, u32* storedVersion = nullptr)
{
    u32 words[2] = {0, 0};
    stream.Read(words, 4, 2);
    if (words[0] != kContainerMagic)
    {
        Geo::GeoLog(Geo::eLogError, "%s", texts.invalidFormat);
        return nullptr;
    }
    const bool older = versions.older != 0 && words[1] == versions.older;
    if (words[1] != versions.current && !older)
        return nullptr;
    if (storedVersion != nullptr)
        *storedVersion = words[1];
    void* memory = Geo::GeoAlignedMalloc(sizeof(Container), 16, texts.name);
    if (memory == nullptr)
        return nullptr;
    // Constructed before any block is read, so FreeContainer can clean up after a failure at any
    // point: blocks not reached are still in their default state.
    Container* data = new (memory) Container();
    stream.Read(data->m_Header, 1, Container::kHeaderSize);
    bool ok = true;
    const int storedBlocks = older ? versions.olderBlockCount : Container::kBlockCount;
    // Stops at the first bad block, since the start of the next one is known only once this one's
    // length has been accepted.
    for (int i = 0; i < storedBlocks && ok; ++i)
    {
        // Unwanted blocks are still passed to ReadBlock, because their stored length is the only
        // way to find the next block.
        const bool wanted = blockBits == nullptr || blockBits[i] == 0 || (blockMask & blockBits[i]) != 0;
        ok = ReadBlock(stream, data->m_Blocks[i], wanted) == BlockResult::kOk;
    }
    // The last block ends the file: bytes after it are no part of any container.
    if (!ok || (testStream && !stream.IsOk()) || stream.GetBytesLeft() != 0)
    {
        Geo::GeoLog(Geo::eLogError, "%s", texts.corruptData);
        FreeContainer(data, texts.name);
        return nullptr;
    }
    return data;
}

// Writes the layout that ReadContainer takes: two 4-byte words, the header, then for each block 8
// bytes of type, platform and length, followed by its data. Empty blocks are written too, as 8
// bytes with length 0, since the reader expects a fixed number of blocks; a container read with a
// mask therefore stores its skipped blocks as empty. A short write returns false and leaves a
// partial file in the stream.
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

// Gives the block as records of T if it holds at least count of them. Dividing the length avoids a
// product that could overflow: 40 bytes of 16-byte records make 2, so a count of 2 passes and 3
// does not. A longer block passes as well, so exact sizes are tested elsewhere. A block without
// memory gives null even for a count of 0, which callers have to allow for.
template <class T> const T* BlockAs(const DataBlock& block, u64 count)
{
    if (block.m_DataStart == nullptr || block.m_Length < 0 || u64(block.m_Length) / sizeof(T) < count)
        return nullptr;
    return static_cast<const T*>(block.m_DataStart);
}
} // namespace

// ---- Content checks ----
// What a reader accepts beyond the container's layout: counts that agree with
// the blocks that hold them, indices in range and values that are finite and
// within what light transport allows. The solver iterates on these numbers: a
// negative or enormous factor or albedo, or one NaN, spreads through every bounce
// into the whole solution, so such a file is refused where it is read.
namespace
{
// A texel's weights and a row of form factors share one hemisphere: they sum to
// at most 1, give or take the rounding of their float sums.
constexpr float kShareTolerance = 1e-3f;
// Largest output atlas side: the runtime makes textures of this size.
constexpr s32 kMaxOutputSide = 4096;
// Transfer coefficients are ray averages of π (sky) or 4π (probes) times a basis
// value (at most 1.0926): a larger magnitude is no projection of light.
constexpr float kMaxSkyTransfer = 4.0f;
constexpr float kMaxProbeWeight = 16.0f;

// Both ends are included. With finite bounds an infinite value fails too, so callers need no
// separate test for it.
bool InRange(float value, float low, float high)
{
    return value >= low && value <= high; // false for NaN
}

bool AllFinite(const float* values, u64 count)
{
    for (u64 i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// An optional block that was read holds exactly count records.
template <class T> bool AbsentOrExactly(const DataBlock& block, u64 count)
{
    // Refuses the overlong block that BlockAs lets pass. A block stored with length 0 has no
    // memory and so counts as absent, whatever the count.
    return block.m_DataStart == nullptr || u64(block.m_Length) == count * sizeof(T);
}

// Normals are unit vectors (direct light is weighted by n · l), give or take the
// rounding of a normalised float vector.
constexpr float kUnitTolerance = 1e-3f;
// Tests the squared length, which saves the root: (0.6, 0.8, 0) gives 1.0 and passes, (1, 0.1, 0)
// gives 1.01 and fails. A tolerance of 0.001 on the square is about 0.0005 on the length.
bool IsUnit(const float* v)
{
    return InRange(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f - kUnitTolerance, 1.0f + kUnitTolerance);
}

// Reserved header words are written 0.
template <size_t N> bool AllZero(const s32 (&words)[N])
{
    for (s32 word : words)
        if (word != 0)
            return false;
    return true;
}

// The bound 3.0e38 lies a little below the largest float, about 3.4e38, and is there to turn
// infinity away; area and emission have no tighter upper limit. Albedo stays within 0 and 1, so
// that a cluster can't reflect more light than it receives.
bool ClusterHolds(const Cluster& c)
{
    return AllFinite(c.position, 3) && IsUnit(c.normal) && InRange(c.area, 0.0f, 3.0e38f) &&
           InRange(c.albedo[0], 0.0f, 1.0f) && InRange(c.albedo[1], 0.0f, 1.0f) && InRange(c.albedo[2], 0.0f, 1.0f) &&
           InRange(c.emission[0], 0.0f, 3.0e38f) && InRange(c.emission[1], 0.0f, 3.0e38f) &&
           InRange(c.emission[2], 0.0f, 3.0e38f);
}

// ViewRadSystemCore has to come first: it proves that the block sizes fit the header, that the row
// starts never fall and that the indices are in range. The loops below rely on this and index
// without further tests; what they add are the limits on the values themselves.
bool RadSystemCoreHolds(const RadSystemCore& core)
{
    RadSystemView view;
    if (!ViewRadSystemCore(core, view))
        return false;
    const RadSystemHeader& h = view.header;
    if (h.outputWidth > kMaxOutputSide || h.outputHeight > kMaxOutputSide || !AllZero(h.reserved))
        return false;
    // The view has refused negative sides and the test above caps them at 4096, so the product is
    // at most 16,777,216.
    const u64 texelCount = u64(h.outputWidth) * u64(h.outputHeight);
    // The view is content with a texel block that is too long and shows a short one as absent;
    // both are refused here. Block 2 has no view, so only its size is checked, one u32 per
    // cluster.
    if (!AbsentOrExactly<TexelWeights>(core.m_Blocks[1], texelCount) ||
        !AbsentOrExactly<u32>(core.m_Blocks[2], u64(h.clusterCount)))
        return false;
    for (s32 i = 0; i < h.clusterCount; ++i)
    {
        if (!ClusterHolds(view.clusters[i]))
            return false;
        float row = 0.0f;
        // Row i is the half-open range from rowStart[i] to rowStart[i + 1]. With starts 0, 2, 2,
        // 5, cluster 0 has factors 0 and 1, cluster 1 has none and cluster 2 has factors 2 to 4.
        for (u32 f = view.rowStart[i]; f < view.rowStart[i + 1]; ++f)
        {
            if (!InRange(view.formFactors[f].factor, 0.0f, 1.0f))
                return false;
            row += view.formFactors[f].factor;
        }
        // Only the upper end is tested: a row that sums to less than 1, even to 0 for a cluster
        // that sees no other, is accepted.
        if (row > 1.0f + kShareTolerance)
            return false;
    }
    // The texel block is optional. If it was left out or is empty, the pointer is null and the
    // system still holds.
    if (view.texels != nullptr)
        for (u64 t = 0; t < texelCount; ++t)
        {
            float sum = 0.0f;
            for (float weight : view.texels[t].weight)
            {
                if (!InRange(weight, 0.0f, 1.0f))
                    return false;
                sum += weight;
            }
            if (sum > 1.0f + kShareTolerance)
                return false;
        }
    return true;
}

// The points block is not optional: if it is missing while the header counts points, the workspace
// is refused. The block of ranges may be absent, but has to be exact when it is there.
bool InputWorkspaceHolds(const InputWorkspace& workspace)
{
    InputWorkspaceHeader h;
    std::memcpy(&h, workspace.m_Header, sizeof(h));
    if (h.clusterCount < 0 || h.pointCount < 0 || !AllZero(h.reserved))
        return false;
    const InputPoint* points = BlockAs<InputPoint>(workspace.m_Blocks[0], u64(h.pointCount));
    // The length must match exactly, at 32 bytes a point: 10 points need 320 bytes. A null pointer
    // is fine only when there are no points.
    if ((points == nullptr && h.pointCount > 0) || u64(workspace.m_Blocks[0].m_Length) != u64(h.pointCount) * 32)
        return false;
    for (s32 i = 0; i < h.pointCount; ++i)
        if (!AllFinite(points[i].position, 3) || !IsUnit(points[i].normal) ||
            points[i].cluster >= u32(h.clusterCount))
            return false;
    const DataBlock& ranges = workspace.m_Blocks[1];
    if (!AbsentOrExactly<u32>(ranges, u64(h.clusterCount) * 2))
        return false;
    if (ranges.m_DataStart != nullptr)
    {
        const auto* range = static_cast<const u32*>(ranges.m_DataStart);
        // Each cluster has a pair of numbers whose sum may not pass the point count. With 10
        // points the pair (8, 2) passes and (8, 3) fails. The sum is formed in 64 bits, so two
        // large values can't wrap round to a small one.
        for (s32 c = 0; c < h.clusterCount; ++c)
            if (u64(range[2 * c]) + range[2 * c + 1] > u64(h.pointCount))
                return false;
    }
    return true;
}

// The block lengths are compared with the header before the pointers are used. A block of length 0
// has a null pointer, but then its count is 0 as well and the loop over it does not run.
bool AlbedoWorkspaceHolds(const ClusterAlbedoWorkspaceMaterialData& data)
{
    AlbedoWorkspaceHeader h;
    std::memcpy(&h, data.m_Header, sizeof(h));
    if (h.width < 0 || h.height < 0 || h.clusterCount < 0 || h.width > kMaxOutputSide || h.height > kMaxOutputSide)
        return false;
    const u64 texelCount = u64(h.width) * u64(h.height);
    if (u64(data.m_Blocks[0].m_Length) != texelCount * 4 || u64(data.m_Blocks[1].m_Length) != u64(h.clusterCount) * 4)
        return false;
    // Each cluster's texel count is the number of texels that name it.
    const s32* texelCluster = static_cast<const s32*>(data.m_Blocks[0].m_DataStart);
    const u32* clusterTexels = static_cast<const u32*>(data.m_Blocks[1].m_DataStart);
    // Sized only after the block lengths have agreed with the header, so a false cluster count
    // can't ask for a huge vector.
    std::vector<u32> counted(size_t(h.clusterCount), 0);
    for (u64 t = 0; t < texelCount; ++t)
    {
        // -1 marks a texel that belongs to no cluster; it is accepted but not counted.
        if (texelCluster[t] < -1 || texelCluster[t] >= h.clusterCount)
            return false;
        if (texelCluster[t] >= 0)
            ++counted[size_t(texelCluster[t])];
    }
    // For texels that name clusters 0, 0, -1 and 1 the counts are 2 and 1, and the stored block
    // has to say the same.
    for (s32 c = 0; c < h.clusterCount; ++c)
        if (counted[size_t(c)] != clusterTexels[c])
            return false;
    // Materials: none, or one index per texel into the table of IDs.
    if (h.materialCount < 0 || u64(h.materialCount) > texelCount ||
        u64(data.m_Blocks[3].m_Length) != u64(h.materialCount) * sizeof(MaterialGuids))
        return false;
    // Without materials there may be no texel indices either; the table of IDs has already been
    // held to length 0 by the test above.
    if (h.materialCount == 0)
        return data.m_Blocks[2].m_Length == 0;
    if (u64(data.m_Blocks[2].m_Length) != texelCount * 4)
        return false;
    const s32* texelMaterial = static_cast<const s32*>(data.m_Blocks[2].m_DataStart);
    // As with clusters, -1 stands for a texel without a material.
    for (u64 t = 0; t < texelCount; ++t)
        if (texelMaterial[t] < -1 || texelMaterial[t] >= h.materialCount)
            return false;
    return true;
}

// Takes the mask so that a weights block left out on request can be told from one the file lacks.
// The first passes without any further test, also of the other blocks; the second fails in the
// view.
bool RadProbeSetCoreHolds(const RadProbeSetCore& core, u32 blockMask)
{
    // Without its weights block (left out by the mask) there is nothing to view.
    if ((blockMask & kRadProbeSetCoreBlockBits[1]) == 0)
        return true;
    ProbeSetView view;
    if (!ViewRadProbeSetCore(core, view) || !AllZero(view.header.reserved))
        return false;
    const ProbeSetHeader& h = view.header;
    for (s32 i = 0; i < h.weightCount; ++i)
        for (float weight : view.weights[i].sh)
            if (!InRange(weight, -kMaxProbeWeight, kMaxProbeWeight))
                return false;
    if (!AbsentOrExactly<float>(core.m_Blocks[2], u64(h.probeCount)))
        return false;
    if (view.skyFraction != nullptr)
        for (s32 p = 0; p < h.probeCount; ++p)
            if (!InRange(view.skyFraction[p], 0.0f, 1.0f + kShareTolerance))
                return false;
    return true;
}

// The container when its contents hold, else null after the reader's message.
template <class Container, class Check>
Container* Checked(Container* data, Check&& holds, const ReaderTexts& texts, void (*release)(Container*))
{
    // Null passes straight through: the container was never made or is already freed, and
    // ReadContainer has logged what it had to say.
    if (data == nullptr || holds(*data))
        return data;
    Geo::GeoLog(Geo::eLogError, "%s", texts.corruptData);
    release(data);
    return nullptr;
}
} // namespace

// ---- Readers ----
InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, u32 blockMask)
{
    // The caller owns the result and gives it back through FreeInputWorkspace. With only one
    // version named, older stays 0 and no other layout is taken.
    return Checked(ReadContainer<InputWorkspace>(stream, blockMask, ContainerVersions{kInputWorkspaceVersion}, kInputWorkspaceBlockBits,
                                                 kInputWorkspaceTexts, true),
                   InputWorkspaceHolds, kInputWorkspaceTexts, FreeInputWorkspace);
}

RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, u32 blockMask)
{
    return Checked(ReadContainer<RadSystemCore>(stream, blockMask, ContainerVersions{kRadSystemCoreVersion}, kRadSystemCoreBlockBits,
                                                kRadSystemCoreTexts, true),
                   RadSystemCoreHolds, kRadSystemCoreTexts, FreeRadSystemCore);
}

RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, u32 blockMask)
{
    // The lambda carries the mask into the test, since Checked hands over the container alone.
    return Checked(ReadContainer<RadProbeSetCore>(stream, blockMask, ContainerVersions{kRadProbeSetCoreVersion},
                                                  kRadProbeSetCoreBlockBits, kRadProbeSetCoreTexts, true),
                   [blockMask](const RadProbeSetCore& core) { return RadProbeSetCoreHolds(core, blockMask); },
                   kRadProbeSetCoreTexts, FreeRadProbeSetCore);
}

// Takes no mask, because the content test compares the blocks with one another and needs them all.
// A file of the older version comes back with a material count of 0 and passes through the same
// test as a current one.
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream)
{
    constexpr ContainerVersions kVersions{kClusterAlbedoWorkspaceVersion, kClusterAlbedoWorkspaceVersionWithoutMaterials,
                                          2};
    u32 storedVersion = 0;
    ClusterAlbedoWorkspaceMaterialData* data = ReadContainer<ClusterAlbedoWorkspaceMaterialData>(
        stream, kAllBlocks, kVersions, nullptr, kAlbedoWorkspaceTexts, false, &storedVersion);
    if (data != nullptr && storedVersion == kClusterAlbedoWorkspaceVersionWithoutMaterials)
    {
        // The older header's last word was unused: no materials.
        AlbedoWorkspaceHeader header;
        // The header is kept as raw bytes, so it is copied out, changed and copied back. This has
        // to happen before Checked, which would otherwise take the unused word for a count of
        // materials.
        std::memcpy(&header, data->m_Header, sizeof(header));
        header.materialCount = 0;
        std::memcpy(data->m_Header, &header, sizeof(header));
    }
    return Checked(data, AlbedoWorkspaceHolds, kAlbedoWorkspaceTexts, FreeClusterAlbedoWorkspaceMaterialData);
}

// The block keeps its length in 16 bytes in front of the data, so that the runtime
// can check the data against the system it is given with.
void* ReadVisibilityData(Geo::IGeoStream& stream, u64* lengthOut)
{
    s32 length = 0;
    // A bad length, a failed allocation and a stream error return null without a message; only
    // data that was read and then found bad is logged.
    if (stream.Read(&length, 4, 1) != 1 || length < 0 || u64(length) > stream.GetBytesLeft())
        return nullptr;
    // The caller is given a pointer 16 bytes into this allocation, so it can be released only
    // through FreeVisibilityData, which steps back to the true start. A prefix of 16 bytes, where
    // 4 would hold the length, keeps the data on a 16-byte boundary.
    auto* block = static_cast<Geo::u8*>(Geo::GeoAlignedMalloc(size_t(length) + 16, 16, "VisibilityData"));
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, 16);
    std::memcpy(block, &length, 4);
    if (length > 0)
        stream.Read(block + 16, 1, u64(length));
    // Nine transfer coefficients per cluster, each a ray average of π times a basis value.
    const auto* transfer = reinterpret_cast<const float*>(block + 16);
    const bool read = stream.IsOk();
    // The length has to be a whole number of clusters at 9 × 4 = 36 bytes each: 72 passes as two
    // clusters, 70 fails, and 0 passes as none. If the read failed, holds is false and the loop
    // below does not look at the values.
    bool holds = read && length % (kSHCoefficients * 4) == 0 && stream.GetBytesLeft() == 0;
    for (s32 i = 0; holds && i < length / 4; ++i)
        holds = InRange(transfer[i], -kMaxSkyTransfer, kMaxSkyTransfer);
    if (!holds)
    {
        if (read)
            Geo::GeoLog(Geo::eLogError, "ReadVisibilityData failed : corrupt data");
        Geo::GeoAlignedFree(block, "VisibilityData");
        return nullptr;
    }
    // Counts the data without the prefix. It is left untouched when the read fails.
    if (lengthOut != nullptr)
        *lengthOut = u64(length);
    return block + 16;
}

// Works only on a pointer that ReadVisibilityData returned, because it reads the 16 bytes in front
// of it; a buffer from elsewhere has no length there. Null gives 0.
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
    // The current version is written whatever version was read, so a workspace that came from the
    // older layout is stored in the new one, with a material count of 0 and empty material blocks.
    return WriteContainer(data, kClusterAlbedoWorkspaceVersion, stream);
}

// Stores the 4-byte length and the data, not the 16-byte prefix used in memory. The length is a
// parameter, so data can be a plain buffer that has no prefix; with a length of 0 it is not
// touched at all.
bool WriteVisibilityData(const void* data, s32 length, Geo::IGeoStream& stream)
{
    return stream.Write(&length, 4, 1) == 1 && (length == 0 || stream.Write(data, 1, u64(length)) == u64(length));
}

void FreeInputWorkspace(InputWorkspace* data)
{
    FreeContainer(data, kInputWorkspaceTexts.name);
}

void FreeRadSystemCore(RadSystemCore* data)
{
    FreeContainer(data, kRadSystemCoreTexts.name);
}

void FreeRadProbeSetCore(RadProbeSetCore* data)
{
    FreeContainer(data, kRadProbeSetCoreTexts.name);
}

void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data)
{
    FreeContainer(data, kAlbedoWorkspaceTexts.name);
}

void FreeVisibilityData(void* data)
{
    // The allocation begins 16 bytes before the pointer that callers hold. Null is tested first,
    // because stepping back from it would give a meaningless address.
    if (data != nullptr)
        Geo::GeoAlignedFree(static_cast<Geo::u8*>(data) - 16, "VisibilityData");
}

// Replaces the block's contents with a copy of bytes. The old memory is freed before the copy, so
// bytes must not point into the same block, and m_Platform returns to its default. A length of 0
// succeeds and leaves an empty block of the given type. A negative length or a failed allocation
// leaves the same empty block but returns false; m_Length is set last, so it never counts bytes
// that are not there.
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
    // The view points into the core's blocks and is valid only as long as they are. After a false
    // return it may be partly filled and must not be used.
    view = RadSystemView{};
    std::memcpy(&view.header, core.m_Header, sizeof(view.header));
    const RadSystemHeader& h = view.header;
    // Negative counts have to go before the casts to u64 below, which would turn them into
    // enormous sizes.
    if (h.clusterCount < 0 || h.formFactorCount < 0 || h.outputWidth < 0 || h.outputHeight < 0)
        return false;
    const DataBlock& clusters = core.m_Blocks[0];
    const u64 clusterBytes = u64(h.clusterCount) * sizeof(Cluster);
    const u64 rowBytes = (u64(h.clusterCount) + 1) * 4;
    // Block 0 holds three arrays end to end: the clusters, one row start more than there are
    // clusters, and the form factors. With 3 clusters the row starts take 16 bytes. Even with no
    // clusters one row start remains, so a valid block is never empty and a null pointer can be
    // refused outright.
    const u64 needed = clusterBytes + rowBytes + u64(h.formFactorCount) * sizeof(FormFactor);
    if (clusters.m_DataStart == nullptr || u64(clusters.m_Length) != needed)
        return false;
    const auto* bytes = static_cast<const Geo::u8*>(clusters.m_DataStart);
    view.clusters = reinterpret_cast<const Cluster*>(bytes);
    view.rowStart = reinterpret_cast<const u32*>(bytes + clusterBytes);
    view.formFactors = reinterpret_cast<const FormFactor*>(bytes + clusterBytes + rowBytes);
    // A first start of 0, a last start equal to the total and no step down in between together
    // keep each row inside the form factors, so code that walks the rows needs no bounds test.
    if (view.rowStart[0] != 0 || view.rowStart[h.clusterCount] != u32(h.formFactorCount))
        return false;
    for (s32 i = 0; i < h.clusterCount; ++i)
        if (view.rowStart[i] > view.rowStart[i + 1])
            return false;
    for (s32 i = 0; i < h.formFactorCount; ++i)
        if (view.formFactors[i].cluster >= u32(h.clusterCount))
            return false;
    const u64 texelCount = u64(h.outputWidth) * u64(h.outputHeight);
    // A missing or short texel block gives null here and does not fail the view. In a block that
    // is present, each of a texel's four slots names a valid cluster or holds kNoCluster.
    view.texels = BlockAs<TexelWeights>(core.m_Blocks[1], texelCount);
    if (view.texels != nullptr)
        for (u64 t = 0; t < texelCount; ++t)
            for (int k = 0; k < 4; ++k)
                if (view.texels[t].cluster[k] != kNoCluster && view.texels[t].cluster[k] >= u32(h.clusterCount))
                    return false;
    return true;
}

// Returns the same pointer, typed, if the data has exactly nine floats per cluster: 100 clusters
// need 3600 bytes. The length comes from the prefix, so the pointer has to be one from
// ReadVisibilityData. The exact match turns away data made for a system with another number of
// clusters.
const float* ViewSkyTransfer(const void* visibility, s32 clusterCount)
{
    if (visibility == nullptr || clusterCount < 0 ||
        GetVisibilityDataLength(visibility) != u64(clusterCount) * kSHCoefficients * 4)
        return nullptr;
    return static_cast<const float*>(visibility);
}

// Block 1 holds probeCount + 1 row starts and then the weights, in the same row scheme as a
// system's form factors. With 2 probes and 5 weights the starts take 12 bytes and could read 0, 3,
// 5. Block 0 lists the systems the weights index and is required once systemCount is above 0. The
// sky fractions are optional and null when absent. The view's pointers live as long as the core's
// blocks.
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

// ---- Input workspace debug points ----
s32 GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace)
{
    if (workspace == nullptr)
        return -1;
    InputWorkspaceHeader header;
    std::memcpy(&header, workspace->m_Header, sizeof(header));
    const DataBlock& block = workspace->m_Blocks[0];
    // -1 tells that there are no points to read: no workspace, a points block that is absent or
    // empty, or one too short for the header's count.
    if (header.pointCount < 0 || block.m_DataStart == nullptr ||
        u64(header.pointCount) * sizeof(InputPoint) > u64(block.m_Length))
        return -1;
    return header.pointCount;
}

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, s32 index, InputPoint& point)
{
    // An unusable or null workspace has a count of -1, which puts every index out of range, so no
    // separate test for null is needed.
    if (index < 0 || index >= GetNumberOfPointsInInputWorkspace(workspace))
        return false;
    std::memcpy(&point, static_cast<const Geo::u8*>(workspace->m_Blocks[0].m_DataStart) + size_t(index) * sizeof(InputPoint),
                sizeof(InputPoint));
    return true;
}

// Reads inputLighting as four floats per cluster, the first three being the colour: cluster 5 is
// at floats 20 to 22. The array's size can't be checked here, so it has to cover the clusters of
// this workspace. A point whose cluster is out of range comes out black and still returns true; on
// false the colour is left untouched.
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, s32 index, const void* inputLighting,
                                    float colour[3])
{
    InputPoint point;
    if (inputLighting == nullptr || !GetInputWorkspaceDebugPoint(workspace, index, point))
        return false;
    InputWorkspaceHeader header;
    std::memcpy(&header, workspace->m_Header, sizeof(header));
    const float* lit = static_cast<const float*>(inputLighting);
    // Compared as signed 64-bit numbers, so that a large unsigned index does not turn negative and
    // a negative count does not turn into a large one.
    const bool inRange = int64_t(point.cluster) < int64_t(header.clusterCount);
    for (int c = 0; c < 3; ++c)
        colour[c] = inRange ? lit[size_t(point.cluster) * 4 + size_t(c)] : 0.0f;
    return true;
}

// ---- Runtime material data ----
bool GetTextureSize(const RadSystemCore* core, s32 kind, s32& width, s32& height)
{
    // Set before any test, so the caller gets a size of 0 × 0 whenever the result is false.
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
// Null and a negative count both become 0, so the buffer sizes computed from the result stay
// sensible.
s32 WorkspaceClusterCount(const InputWorkspace* workspace)
{
    if (workspace == nullptr)
        return 0;
    InputWorkspaceHeader header;
    std::memcpy(&header, workspace->m_Header, sizeof(header));
    return header.clusterCount > 0 ? header.clusterCount : 0;
}

// The dynamic material workspace: the scratch of the texel averaging, the image's
// emission of each cluster's texels whose material is not dynamic, and each
// material's dynamic state.
struct MaterialWorkspace
{
    s32 clusterCount;
    s32 materialCount;
    // Fills the struct up to 16 bytes, so that the arrays behind it start on a 16-byte boundary if
    // the memory does.
    s32 pad[2];
    // then clusterCount × (sum r, g, b, count) of scratch,
    // clusterCount × (sum r, g, b, count) of emission left to the image,
    // materialCount × DynamicMaterial
};

struct DynamicMaterial
{
    // Zero after the workspace is created, so a material belongs to the image until
    // InitialiseMaterialEmissiveAsDynamic marks it.
    u32 emissiveIsDynamic;
    u32 pad[3];
    // All four values are stored, but the mixing in UpdateEmissiveBuffer uses only the first
    // three.
    float emissiveColour[4];
};
static_assert(sizeof(DynamicMaterial) == 32);

// The three arrays follow the struct without gaps, and each address is worked out from the one
// before. With 10 clusters the scratch starts at byte 16, the image's emission at 176 and the
// materials at 336. The stored cluster count therefore has to be set before any of these functions
// is used.
float* ScratchSums(MaterialWorkspace* workspace)
{
    return reinterpret_cast<float*>(workspace + 1);
}

float* ImageEmissionSums(MaterialWorkspace* workspace)
{
    return ScratchSums(workspace) + size_t(workspace->clusterCount) * 4;
}

DynamicMaterial* DynamicMaterials(MaterialWorkspace* workspace)
{
    return reinterpret_cast<DynamicMaterial*>(ImageEmissionSums(workspace) + size_t(workspace->clusterCount) * 4);
}

AlbedoWorkspaceHeader HeaderOf(const ClusterAlbedoWorkspaceMaterialData& data)
{
    AlbedoWorkspaceHeader header;
    std::memcpy(&header, data.m_Header, sizeof(header));
    return header;
}

// The workspace and buffer belong to the data (made from it).
bool WorkspaceFits(const ClusterAlbedoWorkspaceMaterialData* data, const void* workspace, const void* clusterBuffer)
{
    if (data == nullptr || workspace == nullptr)
        return false;
    const AlbedoWorkspaceHeader header = HeaderOf(*data);
    const auto* scratch = static_cast<const MaterialWorkspace*>(workspace);
    // The counts stored at creation are compared with the header. A null clusterBuffer means that
    // none is in use, so functions that need one test for it themselves.
    return scratch->clusterCount == header.clusterCount && scratch->materialCount == header.materialCount &&
           (clusterBuffer == nullptr || *static_cast<const s32*>(clusterBuffer) == header.clusterCount);
}

// Null both without materials and when the index block is missing or short; callers take it to
// mean that no texel has a material.
const s32* TexelMaterials(const ClusterAlbedoWorkspaceMaterialData& data)
{
    const AlbedoWorkspaceHeader header = HeaderOf(data);
    if (header.materialCount <= 0)
        return nullptr;
    return BlockAs<s32>(data.m_Blocks[2], u64(header.width) * u64(header.height));
}

// kAnyGuid acts as a wildcard only in the query, not when it stands in the container's table.
bool GuidMatches(const GeoGuid& query, const GeoGuid& id)
{
    return query == kAnyGuid || query == id;
}

// The indices of the materials the IDs match, into the lookup workspace; their count.
s32 LookUpMaterials(const ClusterAlbedoWorkspaceMaterialData& data, const GeoGuid& instanceId, const GeoGuid& meshId,
                    const GeoGuid& materialId, void* lookupWorkspace)
{
    const AlbedoWorkspaceHeader header = HeaderOf(data);
    const MaterialGuids* ids = BlockAs<MaterialGuids>(data.m_Blocks[3], u64(std::max(header.materialCount, 0)));
    if (ids == nullptr || lookupWorkspace == nullptr)
        return 0;
    // Needs room for one index per material, because three wildcards match the whole table. If a
    // query matches entries 0 and 2 of three, the workspace begins with 0, 2 and the count is 2.
    auto* found = static_cast<s32*>(lookupWorkspace);
    s32 count = 0;
    for (s32 m = 0; m < header.materialCount; ++m)
        if (GuidMatches(instanceId, ids[m].instanceId) && GuidMatches(meshId, ids[m].meshId) &&
            GuidMatches(materialId, ids[m].materialId))
            found[count++] = m;
    return count;
}

// A 16-byte head, whose first word is the cluster count, then four floats per cluster: 10 clusters
// take 176 bytes.
size_t ClusterBufferSize(const InputWorkspace* workspace)
{
    return 16 + size_t(WorkspaceClusterCount(workspace)) * 16;
}

void* CreateClusterBuffer(void* memory, const InputWorkspace* workspace)
{
    if (memory == nullptr)
        return nullptr;
    // The memory stays the caller's and must have the size computed for the same workspace.
    // Clearing it makes all clusters black, with a fourth value of 0 until an update writes them.
    std::memset(memory, 0, ClusterBufferSize(workspace));
    *static_cast<s32*>(memory) = WorkspaceClusterCount(workspace);
    return memory;
}
} // namespace

// Albedo and emissive buffers share one layout, which is why UpdateClusterValuesFromImage and
// WorkspaceFits can take either.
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
    const AlbedoWorkspaceHeader header = HeaderOf(*data);
    // The 32 bytes per cluster are the two arrays of sums at 16 bytes each, and have to agree with
    // the offsets that ScratchSums, ImageEmissionSums and DynamicMaterials use. For 10 clusters
    // and 3 materials this gives 16 + 320 + 96 = 432 bytes.
    return sizeof(MaterialWorkspace) + size_t(std::max(header.clusterCount, 0)) * 32 +
           size_t(std::max(header.materialCount, 0)) * sizeof(DynamicMaterial);
}

void* CreateDynamicMaterialWorkspace(void* memory, const ClusterAlbedoWorkspaceMaterialData* data)
{
    if (memory == nullptr || data == nullptr)
        return nullptr;
    // Also clears the dynamic marks and colours, so creating the workspace anew in the same memory
    // means marking the materials again.
    std::memset(memory, 0, CalcDynamicMaterialWorkspaceSize(data));
    const AlbedoWorkspaceHeader header = HeaderOf(*data);
    auto* workspace = static_cast<MaterialWorkspace*>(memory);
    workspace->clusterCount = std::max(header.clusterCount, 0);
    workspace->materialCount = std::max(header.materialCount, 0);
    return memory;
}

// Averages the image over each cluster's texels: one pass adds them up in the scratch, a second
// divides. The image must have the data's width and height, 4 bytes a texel and no gaps between
// rows. That can't be tested from a bare pointer, so the two Initialise functions call
// TextureFitsMaterialData first.
bool UpdateClusterValuesFromImage(const ClusterAlbedoWorkspaceMaterialData* data, void* workspace,
                                  const Geo::u8* rgba, float scale, void* clusterBuffer)
{
    if (data == nullptr || workspace == nullptr || rgba == nullptr || clusterBuffer == nullptr)
        return false;
    const AlbedoWorkspaceHeader header = HeaderOf(*data);
    auto* scratch = static_cast<MaterialWorkspace*>(workspace);
    if (header.width < 0 || header.height < 0 || !WorkspaceFits(data, workspace, clusterBuffer))
        return false;
    const u64 texelCount = u64(header.width) * u64(header.height);
    const s32* texelCluster = BlockAs<s32>(data->m_Blocks[0], texelCount);
    if (texelCluster == nullptr && texelCount != 0)
        return false;
    float* sums = ScratchSums(scratch);
    std::memset(sums, 0, size_t(header.clusterCount) * 16);
    for (u64 t = 0; t < texelCount; ++t)
    {
        const s32 cluster = texelCluster[t];
        const Geo::u8* texel = rgba + t * 4;
        // Alpha only decides whether a texel counts: 0 leaves it out, while 1 and 255 weigh the
        // same.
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
        // A cluster without any counted texel keeps the value it had, which is black in a new
        // buffer. This also avoids a division by 0.
        if (sum[3] == 0.0f)
            continue;
        // Two texels with red 255 and 51 add up to 1.0 + 0.2 = 1.2; at a scale of 0.5 the
        // cluster's red becomes 1.2 / 2 × 0.5 = 0.3.
        for (int c = 0; c < 3; ++c)
            values[size_t(i) * 4 + c] = sum[c] / sum[3] * scale;
        values[size_t(i) * 4 + 3] = 1.0f;
    }
    return true;
}

namespace
{
// The image's emission of the texels no dynamic material owns, per cluster, for
// UpdateEmissiveBuffer to mix with the dynamic colours.
void KeepImageEmission(const ClusterAlbedoWorkspaceMaterialData& data, MaterialWorkspace& workspace,
                       const Geo::u8* rgba, float scale, float fixedPointMaximum)
{
    const AlbedoWorkspaceHeader header = HeaderOf(data);
    const u64 texelCount = u64(header.width) * u64(header.height);
    const s32* texelCluster = BlockAs<s32>(data.m_Blocks[0], texelCount);
    const s32* texelMaterial = TexelMaterials(data);
    const DynamicMaterial* materials = DynamicMaterials(&workspace);
    float* sums = ImageEmissionSums(&workspace);
    std::memset(sums, 0, size_t(header.clusterCount) * 16);
    for (u64 t = 0; texelCluster != nullptr && t < texelCount; ++t)
    {
        const s32 cluster = texelCluster[t];
        const Geo::u8* texel = rgba + t * 4;
        // Uses the marks as they stand at this moment, so materials have to be marked before the
        // image is loaded. A texel whose material is marked afterwards stays in these sums and
        // would count twice in the mix, once for the image and once for the dynamic colour.
        const bool dynamic = texelMaterial != nullptr && texelMaterial[t] >= 0 &&
                             materials[texelMaterial[t]].emissiveIsDynamic != 0;
        if (cluster < 0 || cluster >= header.clusterCount || texel[3] == 0 || dynamic)
            continue;
        float* sum = sums + size_t(cluster) * 4;
        // Capped texel by texel, before summing: at a scale of 2 and a maximum of 1, a channel of
        // 255 adds 1 and not 2.
        for (int c = 0; c < 3; ++c)
            sum[c] += std::min(float(texel[c]) / 255.0f * scale, fixedPointMaximum);
        sum[3] += 1.0f;
    }
}

// Rows must be packed without gaps, since the averaging steps through the image 4 bytes at a time
// and ignores row ends: a width of 256 needs rowBytes of 1024. The product is formed in 64 bits so
// that a large width can't overflow.
bool TextureFitsMaterialData(const ClusterAlbedoWorkspaceMaterialData* data, const TextureParameters& texture)
{
    if (data == nullptr || texture.data == nullptr)
        return false;
    AlbedoWorkspaceHeader header;
    std::memcpy(&header, data->m_Header, sizeof(header));
    return texture.width == header.width && texture.height == header.height &&
           int64_t(texture.rowBytes) == int64_t(texture.width) * 4;
}
} // namespace

bool InitialiseAlbedoBufferFromTexture(void* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                                       const TextureParameters& texture, float scale, void* albedoBuffer)
{
    return TextureFitsMaterialData(data, texture) &&
           UpdateClusterValuesFromImage(data, workspace, texture.data, scale, albedoBuffer);
}

bool InitialiseEmissiveBufferFromTexture(void* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                                         const TextureParameters& texture, float scale, void* emissiveBuffer,
                                         float fixedPointMaximum)
{
    if (!TextureFitsMaterialData(data, texture) ||
        !UpdateClusterValuesFromImage(data, workspace, texture.data, scale, emissiveBuffer))
        return false;
    // The count in the buffer's head can be used here because the averaging above has already
    // matched it with the data.
    const s32 clusters = *static_cast<const s32*>(emissiveBuffer);
    float* values = reinterpret_cast<float*>(static_cast<Geo::u8*>(emissiveBuffer) + 16);
    for (s32 i = 0; i < clusters; ++i)
        for (int c = 0; c < 3; ++c)
            values[size_t(i) * 4 + c] = std::min(values[size_t(i) * 4 + c], fixedPointMaximum);
    // Comes last because it tests nothing itself and relies on the checks made by the averaging.
    // It writes the second array of sums, which outlives later uses of the scratch.
    KeepImageEmission(*data, *static_cast<MaterialWorkspace*>(workspace), texture.data, scale, fixedPointMaximum);
    return true;
}

size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data)
{
    if (data == nullptr)
        return 0;
    // One index per material is enough for a query that matches them all; the extra 16 bytes keep
    // the size above 0 when there are no materials.
    return 16 + size_t(std::max(HeaderOf(*data).materialCount, 0)) * sizeof(s32);
}

// Marks each material the query matches and returns false if there is none. It has to run before
// InitialiseEmissiveBufferFromTexture, which leaves the texels of marked materials out of the
// image's share. Until SetMaterialEmissiveColour gives it a colour, a marked material mixes in as
// black.
bool InitialiseMaterialEmissiveAsDynamic(void* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                                         const GeoGuid& instanceId, const GeoGuid& meshId, const GeoGuid& materialId,
                                         void* lookupWorkspace)
{
    if (!WorkspaceFits(data, workspace, nullptr))
        return false;
    const s32 count = LookUpMaterials(*data, instanceId, meshId, materialId, lookupWorkspace);
    DynamicMaterial* materials = DynamicMaterials(static_cast<MaterialWorkspace*>(workspace));
    const s32* found = static_cast<const s32*>(lookupWorkspace);
    for (s32 i = 0; i < count; ++i)
        materials[found[i]].emissiveIsDynamic = 1;
    return count > 0;
}

// Only stores the colour; the emissive buffer changes at the next UpdateEmissiveBuffer. Matching
// materials that are not marked dynamic are passed over. One stored colour is enough for true: a
// query that matches three materials, one of them dynamic, succeeds.
bool SetMaterialEmissiveColour(void* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                               const GeoGuid& instanceId, const GeoGuid& meshId, const GeoGuid& materialId,
                               const float colour[4], void* lookupWorkspace)
{
    if (!WorkspaceFits(data, workspace, nullptr) || colour == nullptr)
        return false;
    const s32 count = LookUpMaterials(*data, instanceId, meshId, materialId, lookupWorkspace);
    DynamicMaterial* materials = DynamicMaterials(static_cast<MaterialWorkspace*>(workspace));
    const s32* found = static_cast<const s32*>(lookupWorkspace);
    s32 set = 0;
    for (s32 i = 0; i < count; ++i)
    {
        DynamicMaterial& material = materials[found[i]];
        if (material.emissiveIsDynamic == 0)
            continue;
        std::memcpy(material.emissiveColour, colour, sizeof(material.emissiveColour));
        ++set;
    }
    return set > 0;
}

// Computes the mix from sums each time and never from the buffer's earlier values, so repeated
// calls do not add up. The image's share stays in its own array, while the dynamic share is
// gathered anew in the scratch, over whatever the averaging left there.
bool UpdateEmissiveBuffer(void* workspace, const ClusterAlbedoWorkspaceMaterialData* data, void* emissiveBuffer)
{
    if (emissiveBuffer == nullptr || !WorkspaceFits(data, workspace, emissiveBuffer))
        return false;
    const s32* texelMaterial = TexelMaterials(*data);
    // Without materials nothing can be dynamic, so the buffer is already up to date and the call
    // succeeds.
    if (texelMaterial == nullptr)
        return true;
    const AlbedoWorkspaceHeader header = HeaderOf(*data);
    const u64 texelCount = u64(header.width) * u64(header.height);
    const s32* texelCluster = BlockAs<s32>(data->m_Blocks[0], texelCount);
    auto* scratch = static_cast<MaterialWorkspace*>(workspace);
    const DynamicMaterial* materials = DynamicMaterials(scratch);
    // The scratch gathers the dynamic colours of each cluster's texels.
    float* dynamicSums = ScratchSums(scratch);
    std::memset(dynamicSums, 0, size_t(header.clusterCount) * 16);
    for (u64 t = 0; texelCluster != nullptr && t < texelCount; ++t)
    {
        const s32 cluster = texelCluster[t], material = texelMaterial[t];
        // The image is not at hand here, so alpha plays no part: a dynamic texel counts even where
        // the image was transparent.
        if (cluster < 0 || cluster >= header.clusterCount || material < 0 || materials[material].emissiveIsDynamic == 0)
            continue;
        float* sum = dynamicSums + size_t(cluster) * 4;
        for (int c = 0; c < 3; ++c)
            sum[c] += materials[material].emissiveColour[c];
        sum[3] += 1.0f;
    }
    const float* imageSums = ImageEmissionSums(scratch);
    float* values = reinterpret_cast<float*>(static_cast<Geo::u8*>(emissiveBuffer) + 16);
    for (s32 i = 0; i < header.clusterCount; ++i)
    {
        const float* dynamic = dynamicSums + size_t(i) * 4;
        const float* image = imageSums + size_t(i) * 4;
        // Clusters without dynamic texels keep the average that the image gave them.
        if (dynamic[3] == 0.0f)
            continue;
        const float texels = dynamic[3] + image[3];
        // The mix is weighted by texels. One dynamic texel with red 4 and three image texels whose
        // reds sum to 0.6 give (4 + 0.6) / 4 = 1.15.
        for (int c = 0; c < 3; ++c)
            values[size_t(i) * 4 + c] = (dynamic[c] + image[c]) / texels;
        values[size_t(i) * 4 + 3] = 1.0f;
    }
    return true;
}

// Changes nothing in the buffer; the result tells whether workspace and buffer fit the data.
bool UpdateAlbedoBuffer(void* workspace, const ClusterAlbedoWorkspaceMaterialData* data, void* albedoBuffer)
{
    return albedoBuffer != nullptr && WorkspaceFits(data, workspace, albedoBuffer);
}

// ---- Spherical harmonics ----
void EvaluateSHBasis(const float d[3], float basis[kSHCoefficients])
{
    // The direction has to be of unit length, since the polynomials assume x² + y² + z² = 1 and
    // nothing is normalised here. The order is that of the real basis, band by band from 0 to 2:
    // one value, then three, then five.
    const float x = d[0], y = d[1], z = d[2];
    basis[0] = 0.282094792f;
    basis[1] = 0.488602512f * y;
    basis[2] = 0.488602512f * z;
    basis[3] = 0.488602512f * x;
    basis[4] = 1.092548431f * x * y;
    basis[5] = 1.092548431f * y * z;
    basis[6] = 0.315391565f * (3.0f * z * z - 1.0f);
    basis[7] = 1.092548431f * x * z;
    // For the direction (0, 0, 1), basis[0] is about 0.282, basis[2] about 0.489 and basis[6]
    // about 0.631, and the other six are 0.
    basis[8] = 0.546274215f * (x * x - y * y);
}

// The coefficients have to be in the order of EvaluateSHBasis and the direction of unit length. So
// short a series can dip below 0 even for light that is nowhere negative, and the sum is returned
// without a clamp.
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
