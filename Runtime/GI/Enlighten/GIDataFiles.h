#pragma once

#include "External/GIKit/EnlightenData.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <cstdint>
#include <string>

class FileAccessor;

// The per-scene GI data files: one set per GI system ("iws", "vis", "rsc", "caw",
// "rgb", "ecm") and one per probe set ("rpc", "pos"), each named by its hash in a
// folder of the hash's first two digits below the scene's GI folder.

// Which texel of a system belongs to which surface: meta-pass images are dilated
// only between texels of the same identifier.
struct TexelIdMap
{
    uint32_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// One probe position (x, y, z, 1) as the kit takes them.
struct GIProbePosition
{
    float x, y, z, w;
};

struct ProbeSetPositions
{
    dynamic_array<GIProbePosition> positions{kMemDynamicArray};
};

// The data-platform name: -1 and 5 "neo", 0 "ref", 1 "sse", anything else "nil".
const char* GetGIPlatformName(int32_t platform);
// The platform word of the object's first block through the same table; "ref" for null.
const char* GetInputWorkspacePlatformName(const Enlighten::InputWorkspace* workspace);
const char* GetRadSystemCorePlatformName(const Enlighten::RadSystemCore* core);
const char* GetRadProbeSetCorePlatformName(const Enlighten::RadProbeSetCore* core);

// "ab/<32 digits>.<extension>".
std::string GetGIFileRelativePath(const Hash128& hash, const std::string& extension);
// The kind's extension with the data platform of this build appended ("iws.neo").
std::string GetGIPlatformExtension(const char* kind);
std::string ResolveGIFilePath(const std::string& folder, const std::string& relativePath);
// Opens the file for reading; a scene from an asset bundle ("archive:/") falls back
// to the folder two levels up joined with "Lightmaps". Logs when neither opens.
bool OpenGIFile(FileAccessor& accessor, const std::string& folder, const std::string& relativePath);

// The loaders: true sets the out object, owned by the caller. A file that cannot be
// opened leaves it untouched; one that does not read sets it to null.
bool LoadInputWorkspaceFile(Enlighten::InputWorkspace*& out, const std::string& folder, const Hash128& hash);
bool LoadVisibilityFile(void*& out, const std::string& folder, const Hash128& hash);
bool LoadRadSystemCoreFile(Enlighten::RadSystemCore*& out, const std::string& folder, const Hash128& hash);
bool LoadMaterialDataFile(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, const std::string& folder,
                          const Hash128& hash);
bool LoadRGBXTextureFile(Geo::GeoRGBXTexture*& out, const std::string& folder, const Hash128& hash);
bool LoadTexelIdMapFile(TexelIdMap*& out, const std::string& folder, const Hash128& hash);
bool LoadRadProbeSetCoreFile(Enlighten::RadProbeSetCore*& out, const std::string& folder, const Hash128& hash);
bool LoadProbeSetPositionsFile(ProbeSetPositions*& out, const std::string& folder, const Hash128& hash);

// The engine's own two readers, over any kit stream (null on failure).
TexelIdMap* ReadTexelIdMap(Geo::IGeoStream& stream);
ProbeSetPositions* ReadProbeSetPositions(Geo::IGeoStream& stream);
void ReleaseTexelIdMap(TexelIdMap* map);
void ReleaseProbeSetPositions(ProbeSetPositions* positions);

// Kit messages go to the engine's log (errors as errors, warnings as warnings).
void InstallGIKitLogHandler();
