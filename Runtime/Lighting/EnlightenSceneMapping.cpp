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
    auto last = std::unique(rendererLookup.begin(), rendererLookup.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; });
    rendererLookup.resize(static_cast<size_t>(last - rendererLookup.begin()));
}

const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(int32_t rendererInstanceID) const
{
    auto found = std::lower_bound(rendererLookup.begin(), rendererLookup.end(), rendererInstanceID,
                                  [](const auto& entry, int32_t id) { return entry.first < id; });
    if (found == rendererLookup.end() || found->first != rendererInstanceID)
        return nullptr;
    return &m_Renderers[static_cast<size_t>(found->second)];
}
