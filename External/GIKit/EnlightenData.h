#pragma once

#include "External/GIKit/GeoCore.h"

// The kit's precomputed data: the four containers (input workspace, radiosity
// core, albedo workspace material data, probe-set core), their readers and
// writers, and what the runtime derives from them (material buffers, texture
// sizes). The meaning of every header and block is written down in README.md.
namespace Enlighten
{
using Geo::GeoGuid;
using Geo::s32;
using Geo::u16;
using Geo::u32;
using Geo::u64;

constexpr u32 kContainerMagic = 0xad105174;
constexpr u32 kInputWorkspaceVersion = 16;
constexpr u32 kRadSystemCoreVersion = 37;
constexpr u32 kClusterAlbedoWorkspaceVersion = 13;
// Material data before the per-texel materials: the texel clusters and the
// cluster texel counts only, the header's last word unused. Still read, as data
// without materials.
constexpr u32 kClusterAlbedoWorkspaceVersionWithoutMaterials = 12;
constexpr u32 kRadProbeSetCoreVersion = 30;

// One data block of a container. In the file: u16 type, u16 platform, i32 length,
// then the bytes.
struct DataBlock
{
    void* m_DataStart = nullptr;
    s32 m_Length = 0;
    u16 m_Type = 0;
    u16 m_Platform = 0;
};

// ---- Containers ----
struct InputWorkspace
{
    static constexpr int kHeaderSize = 16;
    static constexpr int kBlockCount = 4;
    Geo::u8 m_Header[kHeaderSize] = {};
    DataBlock m_Blocks[kBlockCount];
};

struct RadSystemCore
{
    static constexpr int kHeaderSize = 48;
    static constexpr int kBlockCount = 3;
    Geo::u8 m_Header[kHeaderSize] = {};
    DataBlock m_Blocks[kBlockCount];
};

// Blocks: 0 each texel's cluster (s32, -1 none), 1 each cluster's texel count
// (u32), 2 each texel's material (s32 index into block 3, -1 none; empty when the
// data names no material), 3 the materials' IDs (MaterialGuids).
struct ClusterAlbedoWorkspaceMaterialData
{
    static constexpr int kHeaderSize = 16;
    static constexpr int kBlockCount = 4;
    Geo::u8 m_Header[kHeaderSize] = {};
    DataBlock m_Blocks[kBlockCount];
};

struct RadProbeSetCore
{
    static constexpr int kHeaderSize = 128;
    static constexpr int kBlockCount = 5;
    Geo::u8 m_Header[kHeaderSize] = {};
    DataBlock m_Blocks[kBlockCount];
};

// Optional-block masks: which bit selects block i of each container (0: always read).
constexpr u32 kInputWorkspaceBlockBits[InputWorkspace::kBlockCount] = {0, 2, 8, 16};
constexpr u32 kRadSystemCoreBlockBits[RadSystemCore::kBlockCount] = {0, 4, 1};
constexpr u32 kRadProbeSetCoreBlockBits[RadProbeSetCore::kBlockCount] = {1, 8, 2, 4, 16};
constexpr u32 kAllBlocks = 0xffffffff;

// ---- Readers (null on failure, with the kit log's message) ----
InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, u32 blockMask);
RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, u32 blockMask);
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, u32 blockMask);
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream);
// i32 length, then the bytes, in one kit block aligned to 16 (description "VisibilityData").
void* ReadVisibilityData(Geo::IGeoStream& stream, u64* length = nullptr);
// The byte count of a block ReadVisibilityData returned.
u64 GetVisibilityDataLength(const void* data);

// ---- Writers (the baker) ----
bool WriteInputWorkspace(const InputWorkspace& data, Geo::IGeoStream& stream);
bool WriteRadSystemCore(const RadSystemCore& data, Geo::IGeoStream& stream);
bool WriteRadProbeSetCore(const RadProbeSetCore& data, Geo::IGeoStream& stream);
bool WriteClusterAlbedoWorkspaceMaterialData(const ClusterAlbedoWorkspaceMaterialData& data, Geo::IGeoStream& stream);
bool WriteVisibilityData(const void* data, s32 length, Geo::IGeoStream& stream);

// Frees every block's data and then the object (each null-safe).
void FreeInputWorkspace(InputWorkspace* data);
void FreeRadSystemCore(RadSystemCore* data);
void FreeRadProbeSetCore(RadProbeSetCore* data);
void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data);
void FreeVisibilityData(void* data);

// Copies the bytes into a new block (the baker builds containers with it).
bool SetBlockData(DataBlock& block, u16 type, const void* bytes, s32 length);

// ---- Contents ----
// The decoded views of the blocks; README.md gives their layout.
struct RadSystemHeader
{
    GeoGuid systemId;
    s32 outputWidth = 0;
    s32 outputHeight = 0;
    s32 clusterCount = 0;
    s32 formFactorCount = 0;
    s32 reserved[4] = {};
};
static_assert(sizeof(RadSystemHeader) == RadSystemCore::kHeaderSize);

struct Cluster
{
    float position[3];
    float area;
    float normal[3];
    float pad0;
    float albedo[3];
    float pad1;
    float emission[3];
    float pad2;
};
static_assert(sizeof(Cluster) == 64);

struct FormFactor
{
    u32 cluster;
    float factor;
};

// Up to four clusters per output texel; cluster kNoCluster ends the list.
constexpr u32 kNoCluster = 0xffffffff;
struct TexelWeights
{
    u32 cluster[4];
    float weight[4];
};
static_assert(sizeof(TexelWeights) == 32);

struct InputWorkspaceHeader
{
    s32 clusterCount = 0;
    s32 pointCount = 0;
    s32 reserved[2] = {};
};
static_assert(sizeof(InputWorkspaceHeader) == InputWorkspace::kHeaderSize);

struct InputPoint
{
    float position[3];
    float normal[3];
    u32 cluster;
    u32 pad;
};
static_assert(sizeof(InputPoint) == 32);

struct AlbedoWorkspaceHeader
{
    s32 width = 0;
    s32 height = 0;
    s32 clusterCount = 0;
    s32 materialCount = 0;
};

// What names a material of the surfaces: the instance drawing it, its mesh and the
// material itself. All ones in a query matches any.
struct MaterialGuids
{
    GeoGuid instanceId;
    GeoGuid meshId;
    GeoGuid materialId;
};
static_assert(sizeof(MaterialGuids) == 48);
inline constexpr GeoGuid kAnyGuid{~0ull, ~0ull};
static_assert(sizeof(AlbedoWorkspaceHeader) == ClusterAlbedoWorkspaceMaterialData::kHeaderSize);

struct ProbeSetHeader
{
    GeoGuid probeSetId;
    s32 probeCount = 0;
    s32 systemCount = 0;
    s32 weightCount = 0;
    s32 reserved[25] = {};
};
static_assert(sizeof(ProbeSetHeader) == RadProbeSetCore::kHeaderSize);

struct ProbeWeight
{
    u16 system;
    u16 pad;
    u32 cluster;
    float sh[9];
    float pad1;
};
static_assert(sizeof(ProbeWeight) == 48);

constexpr int kSHCoefficients = 9;
constexpr int kSHFloats = 27;

// A radiosity core checked against its blocks: every count and index in range.
// Spans point into the core's blocks.
struct RadSystemView
{
    RadSystemHeader header;
    const Cluster* clusters = nullptr;
    const u32* rowStart = nullptr; // clusterCount + 1
    const FormFactor* formFactors = nullptr;
    const TexelWeights* texels = nullptr; // outputWidth × outputHeight, or null without block 1
};
bool ViewRadSystemCore(const RadSystemCore& core, RadSystemView& view);
// The sky transfer of each cluster (9 floats per cluster: the visibility data is
// nothing else), or null when the block does not hold clusterCount of them.
const float* ViewSkyTransfer(const void* visibility, s32 clusterCount);

struct ProbeSetView
{
    ProbeSetHeader header;
    const GeoGuid* systems = nullptr;
    const u32* rowStart = nullptr; // probeCount + 1
    const ProbeWeight* weights = nullptr;
    const float* skyFraction = nullptr; // per probe, or null
};
bool ViewRadProbeSetCore(const RadProbeSetCore& core, ProbeSetView& view);

// ---- Input workspace debug points ----
// The points of the workspace; -1 without one or when its header claims more
// points than its block holds.
s32 GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);
// Point `index` of the workspace; false past its points.
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, s32 index, InputPoint& point);
// The lit red, green and blue of point `index`, read from a copy of its system's
// input lighting (four floats per cluster of the workspace); a point whose cluster
// is out of range reads black. False past the workspace's points.
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, s32 index, const void* inputLighting,
                                    float colour[3]);

// ---- Runtime material data ----
// Texture kinds for GetTextureSize: 1 the irradiance output (albedo and emission
// images have the same size).
constexpr s32 kTextureKindIrradiance = 1;
bool GetTextureSize(const RadSystemCore* core, s32 kind, s32& width, s32& height);

// Per cluster RGBA floats: the albedo and the emission the solver uses once set.
size_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
void* CreateAlbedoBuffer(void* memory, const InputWorkspace* workspace);
size_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
void* CreateEmissiveBuffer(void* memory, const InputWorkspace* workspace);
// Scratch of the texel-to-cluster averaging (per cluster sums and counts).
size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data);
void* CreateDynamicMaterialWorkspace(void* memory, const ClusterAlbedoWorkspaceMaterialData* data);
// Averages an RGBA8 image of the output size (texels whose alpha is 0 are left out)
// into per-cluster RGBA floats; a cluster no texel covers keeps the value it had.
bool UpdateClusterValuesFromImage(const ClusterAlbedoWorkspaceMaterialData* data, void* workspace,
                                  const Geo::u8* rgba, float scale, void* clusterBuffer);
// An RGBA8 image as the application hands it to the material functions.
struct TextureParameters
{
    const Geo::u8* data = nullptr;
    s32 width = 0;
    s32 height = 0;
    s32 rowBytes = 0; // 4 × width
    s32 reserved[3] = {};
};
// The albedo or emissive buffer from an image of the material data's size, each
// value × scale; false when the image's size or row bytes do not match. Emission
// is held up to fixedPointMaximum.
bool InitialiseAlbedoBufferFromTexture(void* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                                       const TextureParameters& texture, float scale, void* albedoBuffer);
bool InitialiseEmissiveBufferFromTexture(void* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                                         const TextureParameters& texture, float scale, void* emissiveBuffer,
                                         float fixedPointMaximum);

// ---- Dynamic materials: emission changed by colour, without an image ----
// Room for the indices of the materials a query matches.
size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data);
// Marks every material the IDs match as having dynamic emission; false when none
// matches.
bool InitialiseMaterialEmissiveAsDynamic(void* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                                         const GeoGuid& instanceId, const GeoGuid& meshId, const GeoGuid& materialId,
                                         void* lookupWorkspace);
// The emission (linear RGBA) of every dynamic material the IDs match; false when
// none matches.
bool SetMaterialEmissiveColour(void* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                               const GeoGuid& instanceId, const GeoGuid& meshId, const GeoGuid& materialId,
                               const float colour[4], void* lookupWorkspace);
// Brings a buffer the image filled up to date with the dynamic materials: a
// cluster's value becomes the mean over its texels, each dynamic material's texel
// counting its colour and every other texel the image's. False when the buffer is
// not the data's.
bool UpdateEmissiveBuffer(void* workspace, const ClusterAlbedoWorkspaceMaterialData* data, void* emissiveBuffer);
// No material's albedo is dynamic: the buffer is checked to be the data's and
// taken as the image left it.
bool UpdateAlbedoBuffer(void* workspace, const ClusterAlbedoWorkspaceMaterialData* data, void* albedoBuffer);

// ---- Spherical harmonics (real basis, bands 0-2) ----
void EvaluateSHBasis(const float direction[3], float basis[kSHCoefficients]);
// Σ c_k Y_k(direction) for one channel of nine coefficients.
float EvaluateSH(const float coefficients[kSHCoefficients], const float direction[3]);
} // namespace Enlighten
