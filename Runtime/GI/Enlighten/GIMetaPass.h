#pragma once

#include <cstddef>
#include <cstdint>

class GfxDevice;
class Material;
class Renderer;
struct ChannelAssigns;

// The albedo and emission of a GI system's renderers in its realtime-lightmap UV
// space: drawn with the META pass of their materials into a small render texture,
// read back, dilated into the uncovered texels and optionally halved.

struct MetaPassObject
{
    int32_t rendererInstanceID = 0;
    float lightmapScaleOffset[4] = {1, 1, 0, 0};
    float terrainChunkScaleOffset[4] = {1, 1, 0, 0};
};

enum GIImageKind : int32_t
{
    kGIImageAlbedo = 0,
    kGIImageEmission = 1,
};

// Fail with an error without a graphics device (or on the null device).
bool RenderGIAlbedo(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint8_t* destination,
                    size_t destinationBytes, int32_t levels, int32_t passes, int32_t flags, bool postProcess,
                    const uint32_t* identifiers);
bool RenderGIEmission(int32_t width, int32_t height, const MetaPassObject* objects, size_t count,
                      uint8_t* destination, size_t destinationBytes, int32_t levels, int32_t passes, int32_t flags,
                      bool postProcess, const uint32_t* identifiers);

// Copies the image (dilated and downsampled with postProcess) into the
// destination; false when the destination does not hold the final size.
bool FinishGIImage(const uint8_t* image, int32_t width, int32_t height, uint8_t* destination, size_t destinationBytes,
                   int32_t levels, int32_t passes, bool postProcess, const uint32_t* identifiers);

// ---- Post-processing (4-byte texels, alpha last) ----
void DilateAndDownsample(const uint8_t* image, int32_t width, int32_t height, int32_t levels, int32_t passes,
                         uint8_t* destination, const uint32_t* identifiers);
// The average of the covered texels around (x, y) into out (false: none covered,
// out untouched); the second form takes only texels of the centre's identifier.
bool AverageCoveredNeighbours(const uint8_t* in, int32_t width, int32_t height, int32_t x, int32_t y, uint8_t* out);
bool AverageCoveredNeighboursSameId(const uint8_t* in, int32_t width, int32_t height, int32_t x, int32_t y,
                                    const uint32_t* identifiers, uint8_t* out);
void DilateOnce(const uint8_t* in, uint8_t* out, int32_t width, int32_t height, const uint32_t* identifiers);
void DownsampleBox2x2(uint8_t* pixels, int32_t width, int32_t height);
void SwizzleARGBToRGBA(uint8_t* pixels, size_t texelCount);

// The five global values of the META pass and the object's lightmap scale-offset.
void SetMetaPassGlobals(int32_t flags, int32_t kind);
void SetLightmapSTBuiltins(const float scaleOffset[4]);

// Whether an emission image draws the material (flags 2: realtime emission, 4: baked).
bool MetaPassDrawsEmission(const Material& material, int32_t flags);

// How a renderer of the mesh-renderer class (23) draws sub-mesh `subset` of its mesh
// with the pass just applied; false when it has no mesh. The class that provides
// mesh renderers installs it; without it such renderers have no mesh and the meta
// pass draws nothing (the kit then keeps the systems' baked albedo).
using MetaPassMeshDraw = bool (*)(Renderer& renderer, GfxDevice& device, const ChannelAssigns& pass, int32_t subset);
void SetMetaPassMeshDraw(MetaPassMeshDraw draw);
// Draws the sub-mesh through the installed drawing; false without one.
bool DrawMetaPassMesh(Renderer& renderer, GfxDevice& device, const ChannelAssigns& pass, int32_t subset);
