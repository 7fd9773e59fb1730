#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/RovedGeoStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// libFuzzer target over the per-scene GI data readers: the first byte picks the
// kind (input workspace, visibility, radiosity core, albedo material data, RGBX
// texture, texel identifier map, probe-set core, probe positions), the rest is the
// file, read through RovedGeoStream over an engine file in memory. What reads is
// then checked by the kit as the solver would before it uses it.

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
        ReadWith<Enlighten::ClusterAlbedoWorkspaceMaterialData>(
            stream, [](Geo::IGeoStream& s) { return Enlighten::ReadClusterAlbedoWorkspaceMaterialData(s); },
            Enlighten::FreeClusterAlbedoWorkspaceMaterialData);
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
