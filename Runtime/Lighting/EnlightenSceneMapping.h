#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <cstdint>
#include <utility>

// Which part of a merged list came from which loaded scene.
struct SceneRange
{
    int32_t sceneHandle = 0;
    int32_t firstIndex = 0;
    int32_t count = 0;
};

// Keeps a scene range list to the one scene {scene, 0, count}; a count of 0
// leaves the list as it is.
void ResetSceneRangeList(int32_t sceneHandle, int32_t count, dynamic_array<SceneRange>& ranges);
void AddSceneRange(int32_t sceneHandle, int32_t firstIndex, int32_t count, dynamic_array<SceneRange>& ranges);
// The index of the scene's entry, -1 when it has none.
int32_t FindSceneRange(const dynamic_array<SceneRange>& ranges, int32_t sceneHandle);

// What removing a scene's part does to the indices into a merged list: the low
// 32 bits are the first index that moves, the high 32 bits the signed amount
// added to it and every later index.
using PackedIndexShift = uint64_t;
constexpr PackedIndexShift kNoIndexShift = 0xFFFFFFFFull;
inline PackedIndexShift MakeIndexShift(uint32_t firstIndex, int32_t amount)
{
    return (uint64_t(uint32_t(amount)) << 32) | firstIndex;
}
inline uint32_t IndexShiftFirst(PackedIndexShift shift) { return uint32_t(shift); }
inline int32_t IndexShiftAmount(PackedIndexShift shift) { return int32_t(uint32_t(shift >> 32)); }
// The index after the shift; the reserved values 0xFFFE and 0xFFFF never move.
inline uint16_t ApplyIndexShift(uint16_t index, PackedIndexShift shift)
{
    if (index >= 0xFFFE || index < IndexShiftFirst(shift))
        return index;
    return uint16_t(index + IndexShiftAmount(shift));
}

// A renderer taking part in realtime GI and where its realtime-lightmap UVs sit
// inside its system's area of the atlas.
struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    Vector4f dynamicLightmapSTInSystem{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// How a scene is cut into realtime GI systems: renderers by system, systems by
// atlas, the probe sets and the terrain chunk grids.
class EnlightenSceneMapping
{
public:
    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Rebuilds the sorted renderer lookup; runs after every read of the mapping.
    void BuildRendererLookup();
    // ---- Lookups ----
    // Indices come from scene files: an entry pointing outside the arrays is
    // treated as absent (null, -1, false or the zero hash).
    // Null when the renderer takes no part in realtime GI.
    const EnlightenRendererInformation* FindRendererInformation(int32_t rendererInstanceID) const;
    Hash128 GetInputSystemHashForRenderer(int32_t rendererInstanceID) const;
    const Vector4f& GetRendererDynamicLightmapST(const EnlightenRendererInformation& renderer) const
    {
        return renderer.dynamicLightmapSTInSystem;
    }
    // The system's first renderer; null for an index outside the systems.
    const EnlightenRendererInformation* GetSystemRenderers(int32_t systemIndex) const;
    int32_t GetSystemRendererCount(int32_t systemIndex) const;
    int32_t FindSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystem(const Hash128& inputSystemHash) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* FindSystemAtlas(const Hash128& inputSystemHash) const;
    void GetRadiositySystemHashes(dynamic_array<Hash128>& hashes) const;
    void GetProbesetHashes(dynamic_array<Hash128>& hashes) const { hashes = m_Probesets; }
    // The terrain's chunk grid, matched by the first renderer of its first system.
    bool FindTerrainChunks(int32_t terrainInstanceID, int32_t& firstSystemId, int32_t* numChunksInX = nullptr,
                           int32_t* numChunksInY = nullptr) const;
    // (1/nx, 1/ny, column/nx, row/ny) of the terrain's chunk whose system has the hash.
    bool GetTerrainChunkScaleOffset(int32_t terrainInstanceID, const Hash128& inputSystemHash,
                                    float scaleOffset[4]) const;
    bool GetTerrainChunkCounts(const Hash128& inputSystemHash, int32_t& numChunksInX, int32_t& numChunksInY) const;
    int32_t FindSceneRange(int32_t sceneHandle) const { return ::FindSceneRange(sceneSystemRanges, sceneHandle); }

    // ---- Loaded scenes ----
    void ResetSceneRanges(int32_t sceneHandle);
    // Appends an additively loaded scene's own mapping (probe sets excepted) with
    // its indices moved past this mapping's data.
    void AppendScene(int32_t sceneHandle, const EnlightenSceneMapping& other);
    // Cuts out the scene of range entry rangeIndex; the result is the shift of the
    // realtime atlas indices of the renderers of later scenes.
    PackedIndexShift RemoveScene(int32_t rangeIndex);

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    dynamic_array<SceneRange> sceneSystemRanges;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;
    // (renderer instance ID, index into m_Renderers), sorted by instance ID.
    dynamic_array<std::pair<int32_t, int32_t>> rendererLookup;
};
