#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/RovedGeoStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// libFuzzer target over the per-scene GI data readers: the first byte picks the
// kind (input workspace, visibility, radiosity core, albedo material data, RGBX
// texture, texel identifier map, probe-set core, probe positions), the rest is the
// file, read through RovedGeoStream over an engine file in memory. What reads is
// then checked by the kit as the solver would before it uses it; material data
// are used as the runtime uses them: buffers filled from images of their size,
// then every material's emission made dynamic, coloured and brought into the
// emissive buffer.

namespace
{
void SwallowKitLog(int32_t, const char*) {}

bool Initialize()
{
    StartEngineForTool("GIDataFuzzer");
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    GetFileSystem()->GetMemoryFileSystem();
    Geo::SetLogHandler(&SwallowKitLog);
    return true;
}

template <class Object, class Read, class Release>
void ReadWith(Geo::IGeoStream& stream, Read&& read, Release&& release)
{
    if (Object* object = read(stream))
        release(object);
}

// Buffers of the material data's clusters, as the system's input workspace makes
// them (the cluster count first, the values from byte 16).
std::vector<float> MakeClusterBuffer(int32_t clusters)
{
    std::vector<float> buffer(4 + size_t(clusters) * 4, 0.0f);
    std::memcpy(buffer.data(), &clusters, sizeof(clusters));
    return buffer;
}

void UseMaterialData(const Enlighten::ClusterAlbedoWorkspaceMaterialData& data)
{
    Enlighten::AlbedoWorkspaceHeader header;
    std::memcpy(&header, data.m_Header, sizeof(header));
    std::vector<uint8_t> workspace(Enlighten::CalcDynamicMaterialWorkspaceSize(&data));
    std::vector<uint8_t> lookup(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(&data));
    if (Enlighten::CreateDynamicMaterialWorkspace(workspace.data(), &data) == nullptr)
        return;
    // An image of the data's size, its texels a pattern with some fully transparent.
    std::vector<uint8_t> image(size_t(header.width) * size_t(header.height) * 4);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 37u + 11u);
    Enlighten::TextureParameters texture;
    texture.data = image.data();
    texture.width = header.width;
    texture.height = header.height;
    texture.rowBytes = header.width * 4;
    std::vector<float> albedo = MakeClusterBuffer(header.clusterCount);
    std::vector<float> emissive = MakeClusterBuffer(header.clusterCount);
    Enlighten::InitialiseAlbedoBufferFromTexture(workspace.data(), &data, texture, 1.0f, albedo.data());
    Enlighten::InitialiseEmissiveBufferFromTexture(workspace.data(), &data, texture, 2.0f, emissive.data(), 64.0f);
    const auto* ids = static_cast<const Enlighten::MaterialGuids*>(data.m_Blocks[3].m_DataStart);
    const float colour[4] = {0.5f, 1.5f, 3.0f, 1.0f};
    for (int32_t m = 0; ids != nullptr && m < header.materialCount && m < 8; ++m)
    {
        Enlighten::InitialiseMaterialEmissiveAsDynamic(workspace.data(), &data, ids[m].instanceId, ids[m].meshId,
                                                       ids[m].materialId, lookup.data());
        Enlighten::SetMaterialEmissiveColour(workspace.data(), &data, ids[m].instanceId, Enlighten::kAnyGuid,
                                             Enlighten::kAnyGuid, colour, lookup.data());
    }
    Enlighten::UpdateEmissiveBuffer(workspace.data(), &data, emissive.data());
    Enlighten::UpdateAlbedoBuffer(workspace.data(), &data, albedo.data());
}

void RunReader(uint8_t kind, Geo::IGeoStream& stream)
{
    switch (kind % 8)
    {
    case 0:
        ReadWith<Enlighten::InputWorkspace>(
            stream, [](Geo::IGeoStream& s) { return Enlighten::ReadInputWorkspace(s, Enlighten::kAllBlocks); },
            Enlighten::FreeInputWorkspace);
        break;
    case 1:
        if (void* visibility = Enlighten::ReadVisibilityData(stream))
        {
            Enlighten::ViewSkyTransfer(visibility, int32_t(Enlighten::GetVisibilityDataLength(visibility) / 36));
            Enlighten::FreeVisibilityData(visibility);
        }
        break;
    case 2:
        if (Enlighten::RadSystemCore* core = Enlighten::ReadRadSystemCore(stream, 4))
        {
            Enlighten::RadSystemView view;
            Enlighten::ViewRadSystemCore(*core, view);
            Enlighten::FreeRadSystemCore(core);
        }
        break;
    case 3:
        if (Enlighten::ClusterAlbedoWorkspaceMaterialData* data = Enlighten::ReadClusterAlbedoWorkspaceMaterialData(stream))
        {
            UseMaterialData(*data);
            Enlighten::FreeClusterAlbedoWorkspaceMaterialData(data);
        }
        break;
    case 4:
        if (Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create())
        {
            texture->Load(stream, -1);
            texture->Release();
        }
        break;
    case 5:
        ReadWith<TexelIdMap>(stream, ReadTexelIdMap, ReleaseTexelIdMap);
        break;
    case 6:
        if (Enlighten::RadProbeSetCore* core = Enlighten::ReadRadProbeSetCore(stream, Enlighten::kAllBlocks))
        {
            Enlighten::ProbeSetView view;
            Enlighten::ViewRadProbeSetCore(*core, view);
            Enlighten::FreeRadProbeSetCore(core);
        }
        break;
    default:
        ReadWith<ProbeSetPositions>(stream, ReadProbeSetPositions, ReleaseProbeSetPositions);
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = Initialize();
    (void)initialized;
    if (size == 0)
        return 0;
    const char* path = "mem:/gi-fuzz.bin";
    {
        FileAccessor writer;
        uint64_t written = 0;
        if (!writer.OpenPath(path, kFileWriteMode) || !writer.Write(size - 1, data + 1, &written))
            return 0;
    }
    FileAccessor reader;
    if (!reader.OpenPath(path, kFileReadMode))
        return 0;
    RovedGeoStream stream(reader);
    RunReader(data[0], stream);
    return 0;
}
