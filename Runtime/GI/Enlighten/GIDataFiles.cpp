/*
 * Finds GI data files by hash, opens them and turns their bytes into kit or engine objects. Each
 * public loader picks an extension and a reader and hands both to LoadGIFile, which builds the
 * path, opens the file and runs the reader on a stream over it. A loader's result says only that
 * the file opened, so a caller must also test the object, which is null when reading failed. The
 * texel map and probe position readers are paired with release functions that match how each was
 * allocated.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/GI/Enlighten/RovedGeoStream.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

// ---- Names ----
const char* GetGIPlatformName(int32_t platform)
{
    // Both -1 and 5 give the same name, and -1 is what GetGIPlatformExtension passes when it
    // builds file extensions. Values without a case, such as 2, give "nil".
    switch (platform)
    {
    case -1:
    case 5:
        return "neo";
    case 0:
        return "ref";
    case 1:
        return "sse";
    default:
        return "nil";
    }
}

namespace
{
template <class Container> const char* ContainerPlatformName(const Container* data)
{
    // The null test comes first because the platform is read through the pointer.
    if (data == nullptr)
        return "ref";
    // Only the first block is consulted, so its platform speaks for the whole container.
    const uint16_t platform = data->m_Blocks[0].m_Platform;
    // The stored value is unsigned: a -1 written there reads as 65535 and yields "nil", not the
    // name GetGIPlatformName gives for -1.
    return platform > 5 ? "nil" : GetGIPlatformName(platform);
}
} // namespace

const char* GetInputWorkspacePlatformName(const Enlighten::InputWorkspace* workspace)
{
    return ContainerPlatformName(workspace);
}

const char* GetRadSystemCorePlatformName(const Enlighten::RadSystemCore* core)
{
    return ContainerPlatformName(core);
}

const char* GetRadProbeSetCorePlatformName(const Enlighten::RadProbeSetCore* core)
{
    return ContainerPlatformName(core);
}

std::string GetGIFileRelativePath(const Hash128& hash, const std::string& extension)
{
    const std::string text = Hash128ToString(hash);
    // The first two characters of the hash text name the subfolder, so a hash starting with "3f"
    // is looked up in folder "3f" under its full text plus the extension.
    return AppendPathExtension(JoinPath(text.substr(0, 2), text), extension);
}

std::string GetGIPlatformExtension(const char* kind)
{
    return AppendPathExtension(kind, GetGIPlatformName(-1));
}

std::string ResolveGIFilePath(const std::string& folder, const std::string& relativePath)
{
    const std::string joined = JoinPath(folder, relativePath);
    FileSystem* fileSystem = GetFileSystem();
    // The joined path is returned as it is when the folder is already absolute or no file system
    // exists to resolve it.
    if (fileSystem == nullptr || fileSystem->IsAbsolutePath(folder.c_str()))
        return joined;
    return fileSystem->ToAbsolutePath(joined.c_str());
}

bool OpenGIFile(FileAccessor& accessor, const std::string& folder, const std::string& relativePath)
{
    FileSystemEntry entry(ResolveGIFilePath(folder, relativePath).c_str());
    if (accessor.Open(entry, kFileReadMode))
        return true;
    if (folder.starts_with("archive:/"))
    {
        // Inside an archive a second place is tried: two components come off the folder and
        // "Lightmaps" goes on. For example, "archive:/a/b/c" falls back to "archive:/a/Lightmaps".
        const std::string sceneFolder = RemoveLastPathComponent(RemoveLastPathComponent(folder));
        FileSystemEntry fallback(ResolveGIFilePath(JoinPath(sceneFolder, "Lightmaps"), relativePath).c_str());
        if (accessor.Open(fallback, kFileReadMode))
            return true;
    }
    // Reached only after every candidate has failed, so a successful fallback leaves no error in
    // the log.
    LogMessage(Format("Failed opening GI file: '%s'.\n", relativePath.c_str()), kLogModeError);
    return false;
}

// ---- Kit log ----
namespace
{
void ForwardKitLog(int32_t level, const char* message)
{
    // Kit messages of any other level are dropped.
    if (level == Geo::eLogError)
        LogMessage(message, kLogModeError);
    else if (level == Geo::eLogWarning)
        LogMessage(message, kLogModeWarning);
}
} // namespace

void InstallGIKitLogHandler()
{
    static std::once_flag installed;
    // Every load passes through here, and call_once keeps the handler set a single time even when
    // loads run on several threads.
    std::call_once(installed, [] { Geo::SetLogHandler(&ForwardKitLog); });
}

// ---- Engine readers ----
TexelIdMap* ReadTexelIdMap(Geo::IGeoStream& stream)
{
    auto* map = new (ROVED_MALLOC(kMemGI, sizeof(TexelIdMap))) TexelIdMap();
    int32_t size[2] = {0, 0};
    bool ok = stream.Read(&size[0], 4, 1) == 1 && stream.Read(&size[1], 4, 1) == 1;
    map->width = size[0];
    map->height = size[1];
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and slip past the
    // size check.
    const int64_t count = int64_t(size[0]) * int64_t(size[1]);
    // A 0 by 0 map skips the texel read and is still returned, provided nothing follows the two
    // size words.
    if (ok && size[0] > 0 && size[1] > 0)
    {
        // The file's own sizes are checked against what it holds before anything is allocated.
        ok = uint64_t(count) <= stream.GetBytesLeft() / 4;
        if (ok)
        {
            map->data = static_cast<uint32_t*>(ROVED_MALLOC(kMemGI, uint64_t(count) * 4));
            ok = stream.Read(map->data, 4, uint64_t(count)) == uint64_t(count);
        }
    }
    // The texels end the file: more bytes than the sizes give is a damaged size.
    ok = ok && stream.GetBytesLeft() == 0;
    if (!ok)
    {
        ReleaseTexelIdMap(map);
        return nullptr;
    }
    return map;
}

void ReleaseTexelIdMap(TexelIdMap* map)
{
    if (map == nullptr)
        return;
    // The texels go first, while the struct that holds their pointer is still alive. The struct
    // was built with placement new, so its destructor is called by hand before its memory is
    // freed.
    ROVED_FREE(kMemGI, map->data);
    map->~TexelIdMap();
    ROVED_FREE(kMemGI, map);
}

ProbeSetPositions* ReadProbeSetPositions(Geo::IGeoStream& stream)
{
    // This memory comes from the kit's aligned allocator and must go back through GeoAlignedFree,
    // as ReleaseProbeSetPositions does, not through ROVED_FREE.
    void* memory = Geo::GeoAlignedMalloc(sizeof(ProbeSetPositions), 16, "ProbeSetPositions");
    auto* positions = new (memory) ProbeSetPositions();
    uint32_t count = 0;
    // Each position takes 16 bytes. Dividing the bytes left bounds the count before it sizes an
    // allocation: a count of 3 needs at least 48 bytes after it.
    bool ok = stream.Read(&count, 4, 1) == 1 && uint64_t(count) <= stream.GetBytesLeft() / 16;
    if (ok)
    {
        positions->positions.reserve(count);
        // The new elements hold no values until the read below fills them, and a short read
        // rejects the whole set.
        positions->positions.resize_uninitialized(count);
        ok = count == 0 || stream.Read(positions->positions.data(), 16, count) == count;
    }
    ok = ok && stream.GetBytesLeft() == 0; // the positions end the file
    // Probes are placed where the renderer looks them up: a position that is no
    // point of space would never be found and poisons the interpolation. Each is
    // a point (x, y, z, 1).
    for (uint32_t i = 0; ok && i < count; ++i)
    {
        // The loop condition tests ok first, so after a failed read no element is touched; the
        // array may then be empty although count is not. The first bad position ends the loop.
        const GIProbePosition& p = positions->positions[i];
        ok = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.w == 1.0f;
    }
    if (!ok)
    {
        ReleaseProbeSetPositions(positions);
        return nullptr;
    }
    return positions;
}

void ReleaseProbeSetPositions(ProbeSetPositions* positions)
{
    if (positions == nullptr)
        return;
    positions->~ProbeSetPositions();
    Geo::GeoAlignedFree(positions, "ProbeSetPositions");
}

// ---- Loaders ----
namespace
{
// Opens the file, runs the reader on a stream over it and reports a file that
// opened but did not read. The accessor closes the file when it leaves.
template <class Object, class Reader>
bool LoadGIFile(Object*& out, const std::string& folder, const Hash128& hash, const std::string& extension,
                Reader&& reader)
{
    // Done before the reader runs, so that warnings and errors the kit raises while parsing reach
    // the engine log.
    InstallGIKitLogHandler();
    const std::string relativePath = GetGIFileRelativePath(hash, extension);
    FileAccessor accessor;
    // On this path out is not written and keeps whatever the caller put there.
    if (!OpenGIFile(accessor, folder, relativePath))
        return false;
    RovedGeoStream stream(accessor);
    out = reader(stream);
    // A file that opened but did not parse leaves out null and logs a warning, yet the function
    // still returns true.
    ROVED_CHECK_WARNING(out != nullptr, false, "Failed reading from: '%s'.\n", relativePath.c_str());
    return true;
}
} // namespace

bool LoadInputWorkspaceFile(Enlighten::InputWorkspace*& out, const std::string& folder, const Hash128& hash)
{
    // The extension carries the platform name, unlike kinds such as "vis" or "caw", whose files
    // are looked up under one name whatever the platform.
    return LoadGIFile(out, folder, hash, GetGIPlatformExtension("iws"), [](Geo::IGeoStream& stream) {
        return Enlighten::ReadInputWorkspace(stream, Enlighten::kAllBlocks);
    });
}

bool LoadVisibilityFile(void*& out, const std::string& folder, const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, "vis",
                      [](Geo::IGeoStream& stream) { return Enlighten::ReadVisibilityData(stream); });
}

bool LoadRadSystemCoreFile(Enlighten::RadSystemCore*& out, const std::string& folder, const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, GetGIPlatformExtension("rsc"),
                      [](Geo::IGeoStream& stream) { return Enlighten::ReadRadSystemCore(stream, 4); });
}

bool LoadMaterialDataFile(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, const std::string& folder,
                          const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, "caw", [](Geo::IGeoStream& stream) {
        return Enlighten::ReadClusterAlbedoWorkspaceMaterialData(stream);
    });
}

bool LoadRGBXTextureFile(Geo::GeoRGBXTexture*& out, const std::string& folder, const Hash128& hash)
{
    // The return type is spelled out because the lambda returns both nullptr and a texture
    // pointer, which deduction would reject.
    return LoadGIFile(out, folder, hash, "rgb", [](Geo::IGeoStream& stream) -> Geo::GeoRGBXTexture* {
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        if (texture != nullptr && !texture->Load(stream, -1))
        {
            // A texture whose load failed is released here, and the null result makes LoadGIFile
            // log the warning.
            texture->Release();
            return nullptr;
        }
        return texture;
    });
}

bool LoadTexelIdMapFile(TexelIdMap*& out, const std::string& folder, const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, "ecm", [](Geo::IGeoStream& stream) { return ReadTexelIdMap(stream); });
}

bool LoadRadProbeSetCoreFile(Enlighten::RadProbeSetCore*& out, const std::string& folder, const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, GetGIPlatformExtension("rpc"), [](Geo::IGeoStream& stream) {
        return Enlighten::ReadRadProbeSetCore(stream, Enlighten::kAllBlocks);
    });
}

bool LoadProbeSetPositionsFile(ProbeSetPositions*& out, const std::string& folder, const Hash128& hash)
{
    // The caller owns the result and hands it to ReleaseProbeSetPositions when done.
    return LoadGIFile(out, folder, hash, "pos",
                      [](Geo::IGeoStream& stream) { return ReadProbeSetPositions(stream); });
}
