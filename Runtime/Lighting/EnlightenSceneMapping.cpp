/*
 * Stores a mapping of renderers, systems, atlases and terrain chunk grids as flat arrays that
 * refer to one another by index, and merges and splits those arrays as scenes come and go. After a
 * read the renderer lookup is rebuilt, since finding a renderer is a binary search in it.
 * Appending a scene puts its block at the end of each array it merges and raises the indices
 * inside; removing one erases its blocks and lowers the indices of what follows. Both depend on
 * scenes lying in the same order in all these arrays, with sceneSystemRanges recording which
 * systems belong to which scene.
 */
#include "Runtime/Lighting/EnlightenSceneMapping.h"

#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>

namespace
{
// The scene view shows the renderer's atlas area from this field.
constexpr uint32_t kAtlasAreaFieldFlag = 0x200000;
} // namespace

// ---- Serialization -----------------------------------------------------------------------

template <class TransferFunction> void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem", kAtlasAreaFieldFlag);
    transfer.Transfer(systemId, "systemId");
    transfer.Transfer(instanceHash, "instanceHash");
}

// rendererIndex and rendererSize describe one consecutive run in m_Renderers, and atlasIndex
// points into m_SystemAtlases. They must be moved whenever those arrays gain or lose elements in
// front of the target.
template <class TransferFunction> void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(rendererIndex, "rendererIndex");
    transfer.Transfer(rendererSize, "rendererSize");
    transfer.Transfer(atlasIndex, "atlasIndex");
    transfer.Transfer(atlasOffsetX, "atlasOffsetX");
    transfer.Transfer(atlasOffsetY, "atlasOffsetY");
    transfer.Transfer(inputSystemHash, "inputSystemHash");
    transfer.Transfer(radiositySystemHash, "radiositySystemHash");
}

template <class TransferFunction> void EnlightenSystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(atlasSize, "atlasSize");
    transfer.Transfer(atlasHash, "atlasHash");
    transfer.Transfer(firstSystemId, "firstSystemId");
}

// A grid covers numChunksInX * numChunksInY consecutive systems starting at firstSystemId, row by
// row, so only the first index is stored.
template <class TransferFunction> void EnlightenTerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstSystemId, "firstSystemId");
    transfer.Transfer(numChunksInX, "numChunksInX");
    transfer.Transfer(numChunksInY, "numChunksInY");
}

template <class TransferFunction> void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Transfer(m_Probesets, "m_Probesets");
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    // sceneSystemRanges and rendererLookup are not transferred. The lookup is derived from
    // m_Renderers and must be rebuilt here, or searches would use pairs from before the read; the
    // ranges are filled by ResetSceneRanges and AppendScene.
    if constexpr (TransferFunction::kIsReading)
        BuildRendererLookup();
}

ROVED_INSTANTIATE_TRANSFER(EnlightenSceneMapping)

// ---- Renderer lookup ---------------------------------------------------------------------

void EnlightenSceneMapping::BuildRendererLookup()
{
    rendererLookup.clear();
    rendererLookup.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        rendererLookup.push_back({m_Renderers[i].renderer.GetInstanceID(), static_cast<int32_t>(i)});
    // Stable, so that a renderer listed twice keeps the pair of its first entry.
    std::stable_sort(rendererLookup.begin(), rendererLookup.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // unique keeps the first pair of each run of equal IDs. Renderers with IDs 7, 3, 7 give (7,0),
    // (3,1), (7,2), sorted (3,1), (7,0), (7,2), and end as (3,1), (7,0).
    auto last = std::unique(rendererLookup.begin(), rendererLookup.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; });
    rendererLookup.resize(static_cast<size_t>(last - rendererLookup.begin()));
}

const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(int32_t rendererInstanceID) const
{
    // The binary search needs the lookup sorted and in step with m_Renderers, so code that adds,
    // removes or reorders renderers has to call BuildRendererLookup before the next search. The
    // returned pointer refers into m_Renderers and does not outlive a change to that array.
    auto found = std::lower_bound(rendererLookup.begin(), rendererLookup.end(), rendererInstanceID,
                                  [](const auto& entry, int32_t id) { return entry.first < id; });
    if (found == rendererLookup.end() || found->first != rendererInstanceID)
        return nullptr;
    return &m_Renderers[static_cast<size_t>(found->second)];
}

namespace
{
// The 64-bit parameter takes signed and unsigned 32-bit fields without changing their value: -1
// stays negative and 0xFFFFFFFF stays a large positive number, so both are rejected.
template <class T> bool IsIndexOf(const dynamic_array<T>& array, int64_t index)
{
    return index >= 0 && index < int64_t(array.size());
}

// Index fields read from a file may hold anything: they move in wrapping 32-bit
// arithmetic, and every lookup range-checks what comes out.
void MoveIndex(int32_t& index, int64_t by)
{
    // A negative amount works through the wrap: moving 7 by -3 adds 2^32 - 3 and gives 4. Doing
    // the sum unsigned avoids signed overflow, which would be undefined.
    index = int32_t(uint32_t(index) + uint32_t(by));
}

template <class T> void EraseRange(dynamic_array<T>& array, size_t first, size_t last)
{
    array.erase(array.begin() + ptrdiff_t(first), array.begin() + ptrdiff_t(last));
}

template <class T> void AppendAll(dynamic_array<T>& array, const dynamic_array<T>& other)
{
    // Asking for at least twice the capacity keeps a series of appended scenes from reallocating
    // each time. With 6 elements, a capacity of 8 and 4 more to add, 10 are needed and 16 are
    // reserved.
    const size_t needed = array.size() + other.size();
    if (needed > array.capacity())
        array.reserve(std::max(array.capacity() * 2, needed));
    for (const T& element : other)
        array.push_back(element);
}
} // namespace

// ---- Scene range lists -------------------------------------------------------------------

void ResetSceneRangeList(int32_t sceneHandle, int32_t count, dynamic_array<SceneRange>& ranges)
{
    if (count == 0)
        return;
    ranges.clear();
    AddSceneRange(sceneHandle, 0, count, ranges);
}

void AddSceneRange(int32_t sceneHandle, int32_t firstIndex, int32_t count, dynamic_array<SceneRange>& ranges)
{
    ranges.push_back(SceneRange{sceneHandle, firstIndex, count});
}

// The result is a position in the list, which is what RemoveScene expects, not a scene handle. It
// goes stale once an earlier entry is removed. If a handle occurs twice, the first entry wins.
int32_t FindSceneRange(const dynamic_array<SceneRange>& ranges, int32_t sceneHandle)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].sceneHandle == sceneHandle)
            return int32_t(i);
    return -1;
}

// ---- Lookups -----------------------------------------------------------------------------

Hash128 EnlightenSceneMapping::GetInputSystemHashForRenderer(int32_t rendererInstanceID) const
{
    const EnlightenRendererInformation* renderer = FindRendererInformation(rendererInstanceID);
    if (renderer == nullptr || !IsIndexOf(m_Systems, renderer->systemId))
        return Hash128();
    return m_Systems[size_t(renderer->systemId)].inputSystemHash;
}

// The pointer starts a run inside m_Renderers; GetSystemRendererCount tells how many elements may
// be read from it.
const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemRenderers(int32_t systemIndex) const
{
    if (!IsIndexOf(m_Systems, systemIndex))
        return nullptr;
    const uint32_t first = m_Systems[size_t(systemIndex)].rendererIndex;
    return IsIndexOf(m_Renderers, first) ? &m_Renderers[first] : nullptr;
}

int32_t EnlightenSceneMapping::GetSystemRendererCount(int32_t systemIndex) const
{
    // This check also proves rendererIndex is below the renderer count, so the subtraction further
    // down can't wrap. With 10 renderers, an index of 8 and a size of 5, the result is 2.
    if (GetSystemRenderers(systemIndex) == nullptr)
        return 0;
    const EnlightenSystemInformation& system = m_Systems[size_t(systemIndex)];
    // A count running past the renderers is cut to those that exist.
    return int32_t(std::min<uint64_t>(system.rendererSize, m_Renderers.size() - system.rendererIndex));
}

// Linear search; when several systems share a hash, the one with the lowest index is found, which
// after AppendScene is the one from the scene merged earlier.
int32_t EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return int32_t(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystem(const Hash128& inputSystemHash) const
{
    const int32_t index = FindSystemIndex(inputSystemHash);
    return index >= 0 ? &m_Systems[size_t(index)] : nullptr;
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(
    const EnlightenSystemInformation* system) const
{
    // Accepting null lets FindSystemAtlas pass on the result of FindSystem without a check of its
    // own.
    if (system == nullptr || !IsIndexOf(m_SystemAtlases, system->atlasIndex))
        return nullptr;
    return &m_SystemAtlases[size_t(system->atlasIndex)];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::FindSystemAtlas(const Hash128& inputSystemHash) const
{
    return GetSystemAtlas(FindSystem(inputSystemHash));
}

void EnlightenSceneMapping::GetRadiositySystemHashes(dynamic_array<Hash128>& hashes) const
{
    hashes.resize(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        hashes[i] = m_Systems[i].radiositySystemHash;
}

// The output parameters are written only on a match, so after false they still hold what the
// caller put there.
bool EnlightenSceneMapping::FindTerrainChunks(int32_t terrainInstanceID, int32_t& firstSystemId,
                                              int32_t* numChunksInX, int32_t* numChunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetSystemRenderers(chunks.firstSystemId);
        if (first == nullptr || first->renderer.GetInstanceID() != terrainInstanceID)
            continue;
        firstSystemId = chunks.firstSystemId;
        if (numChunksInX != nullptr)
            *numChunksInX = chunks.numChunksInX;
        if (numChunksInY != nullptr)
            *numChunksInY = chunks.numChunksInY;
        return true;
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkScaleOffset(int32_t terrainInstanceID, const Hash128& inputSystemHash,
                                                       float scaleOffset[4]) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetSystemRenderers(chunks.firstSystemId);
        if (first == nullptr || first->renderer.GetInstanceID() != terrainInstanceID)
            continue;
        const int32_t nx = chunks.numChunksInX;
        const int32_t ny = chunks.numChunksInY;
        // Keeps the modulo and divisions below from meeting a zero and skips grids with negative
        // counts.
        if (nx <= 0 || ny <= 0)
            continue;
        // Computed in 64 bits because two large 32-bit counts from a file could overflow their
        // product.
        const int64_t chunkCount = int64_t(nx) * ny;
        for (int64_t j = 0; j < chunkCount; ++j)
        {
            const int64_t system = chunks.firstSystemId + j;
            // System indices only grow with j, so once one is past the end the rest are too. This
            // also bounds the loop when the stored counts are far larger than the number of
            // systems.
            if (!IsIndexOf(m_Systems, system))
                break;
            if (!(m_Systems[size_t(system)].inputSystemHash == inputSystemHash))
                continue;
            scaleOffset[0] = 1.0f / float(nx);
            scaleOffset[1] = 1.0f / float(ny);
            // Chunks are numbered along x first. In a grid of 4 by 2, j = 5 is column 1, row 1,
            // giving (0.25, 0.5, 0.25, 0.5).
            scaleOffset[2] = float(j % nx) / float(nx);
            scaleOffset[3] = float(j / nx) / float(ny);
            return true;
        }
    }
    return false;
}

// Only the hash of a grid's first system matches here; the hash of another chunk returns false,
// unlike in GetTerrainChunkScaleOffset. The counts are handed out as stored, without a range
// check.
bool EnlightenSceneMapping::GetTerrainChunkCounts(const Hash128& inputSystemHash, int32_t& numChunksInX,
                                                  int32_t& numChunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        if (!IsIndexOf(m_Systems, chunks.firstSystemId) ||
            !(m_Systems[size_t(chunks.firstSystemId)].inputSystemHash == inputSystemHash))
            continue;
        numChunksInX = chunks.numChunksInX;
        numChunksInY = chunks.numChunksInY;
        return true;
    }
    return false;
}

// ---- Loaded scenes -----------------------------------------------------------------------

void EnlightenSceneMapping::ResetSceneRanges(int32_t sceneHandle)
{
    // Needed because ResetSceneRangeList leaves the list alone for a count of 0; a mapping without
    // systems must end with no ranges rather than keep old ones.
    sceneSystemRanges.clear();
    ResetSceneRangeList(sceneHandle, int32_t(m_Systems.size()), sceneSystemRanges);
}

void EnlightenSceneMapping::AppendScene(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    // The old sizes are the distances the new indices move, so they must be taken before anything
    // is appended. With 3 systems present, systemId 1 of the added scene becomes 4.
    const size_t rendererBase = m_Renderers.size();
    const size_t systemBase = m_Systems.size();
    const size_t atlasBase = m_SystemAtlases.size();
    const size_t terrainBase = m_TerrainChunks.size();
    AddSceneRange(sceneHandle, int32_t(systemBase), int32_t(other.m_Systems.size()), sceneSystemRanges);

    AppendAll(m_Renderers, other.m_Renderers);
    AppendAll(m_Systems, other.m_Systems);
    AppendAll(m_SystemAtlases, other.m_SystemAtlases);
    AppendAll(m_TerrainChunks, other.m_TerrainChunks);

    // Each loop starts at the old size, so entries of scenes merged earlier keep their indices.
    for (size_t i = rendererBase; i < m_Renderers.size(); ++i)
        MoveIndex(m_Renderers[i].systemId, int64_t(systemBase));
    for (size_t i = systemBase; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += uint32_t(rendererBase);
        MoveIndex(m_Systems[i].atlasIndex, int64_t(atlasBase));
    }
    for (size_t i = atlasBase; i < m_SystemAtlases.size(); ++i)
        MoveIndex(m_SystemAtlases[i].firstSystemId, int64_t(systemBase));
    for (size_t i = terrainBase; i < m_TerrainChunks.size(); ++i)
        MoveIndex(m_TerrainChunks[i].firstSystemId, int64_t(systemBase));
    BuildRendererLookup();
}

// Works in three steps whose order matters: find the scene's block in each array while the indices
// are still intact, erase the blocks, then lower the indices of the entries behind them. Probe
// sets are left untouched.
PackedIndexShift EnlightenSceneMapping::RemoveScene(int32_t rangeIndex)
{
    if (!IsIndexOf(sceneSystemRanges, rangeIndex))
        return kNoIndexShift;
    const SceneRange range = sceneSystemRanges[size_t(rangeIndex)];
    // Has to be determined before the entry is erased from the list.
    const bool wasLast = size_t(rangeIndex) + 1 == sceneSystemRanges.size();

    // Blocks of the scene, cut to the arrays: a mapping read from a file may
    // point anywhere.
    const size_t first = std::min<size_t>(size_t(std::max(range.firstIndex, 0)), m_Systems.size());
    const size_t last = std::min<size_t>(first + size_t(std::max(range.count, 0)), m_Systems.size());
    const size_t n = last - first;
    size_t r0 = m_Renderers.size(), r1 = m_Renderers.size();
    // Starting values for the minimum and maximum search below; a1 stays 0 if no system has a
    // valid atlas index.
    size_t a0 = m_SystemAtlases.size(), a1 = 0;
    if (n > 0)
    {
        r0 = std::min<size_t>(m_Systems[first].rendererIndex, m_Renderers.size());
        const EnlightenSystemInformation& lastSystem = m_Systems[last - 1];
        // The renderer block runs from the first system's first renderer to the end of the last
        // system's run, which relies on runs lying in system order. The clamp keeps r1 from
        // falling below r0, so r1 - r0 can't wrap.
        r1 = std::clamp<size_t>(size_t(lastSystem.rendererIndex) + lastSystem.rendererSize, r0, m_Renderers.size());
        // The atlas block spans the lowest to the highest valid index used by the scene; atlases
        // in between go with it even if no system refers to them.
        for (size_t i = first; i < last; ++i)
        {
            if (!IsIndexOf(m_SystemAtlases, m_Systems[i].atlasIndex))
                continue;
            a0 = std::min(a0, size_t(m_Systems[i].atlasIndex));
            a1 = std::max(a1, size_t(m_Systems[i].atlasIndex) + 1);
        }
    }
    // No valid atlas was found, so the block becomes an empty range at the end and nothing is
    // erased or shifted.
    if (a1 < a0)
        a0 = a1 = m_SystemAtlases.size();

    EraseRange(m_Renderers, r0, r1);
    EraseRange(m_Systems, first, last);
    EraseRange(sceneSystemRanges, size_t(rangeIndex), size_t(rangeIndex) + 1);
    EraseRange(m_SystemAtlases, a0, a1);

    // After the erasures, r0, first and a0 are the positions of the first entries that followed
    // the removed blocks, so the loops touch later scenes only.
    for (size_t i = r0; i < m_Renderers.size(); ++i)
        MoveIndex(m_Renderers[i].systemId, -int64_t(n));
    for (size_t i = first; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex -= uint32_t(r1 - r0);
        MoveIndex(m_Systems[i].atlasIndex, -int64_t(a1 - a0));
    }
    for (size_t i = size_t(rangeIndex); i < sceneSystemRanges.size(); ++i)
        MoveIndex(sceneSystemRanges[i].firstIndex, -int64_t(n));
    for (size_t i = a0; i < m_SystemAtlases.size(); ++i)
        MoveIndex(m_SystemAtlases[i].firstSystemId, -int64_t(n));

    // A grid goes when its first system was among those removed, and moves down by n when it
    // started behind them. The unsigned view makes a negative index count as very large, so it is
    // moved, not erased. The counter stays put after an erase because the next element slides into
    // its place.
    for (size_t i = 0; i < m_TerrainChunks.size();)
    {
        const uint32_t terrainFirst = uint32_t(m_TerrainChunks[i].firstSystemId);
        if (terrainFirst < first)
            ++i;
        else if (terrainFirst >= first + n)
            MoveIndex(m_TerrainChunks[i++].firstSystemId, -int64_t(n));
        else
            EraseRange(m_TerrainChunks, i, i + 1);
    }
    BuildRendererLookup();

    // With no scene behind the removed one, no atlas index held by a later renderer has to change.
    if (wasLast)
        return kNoIndexShift;
    // a1 is the old index of the first atlas behind the block, since callers apply the shift to
    // indices from before the removal. Removing atlases 2 and 3 gives a first index of 4 and an
    // amount of -2, so 5 becomes 3.
    return MakeIndexShift(uint32_t(a1), -int32_t(a1 - a0));
}
