#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"

#include <cstddef>
#include <cstdint>

class TextureIdMap;

// Texture data in the engine's formats reaching GL: the format actually
// uploaded when the context cannot take the engine's (ARGB byte order,
// compressed families the GPU lacks, BGRA without support), the per-mip
// conversion or software decode, and sparse (partially resident) 2D textures.

// The engine format a texture of `format` is uploaded in on this context.
int32_t GetUploadFormat(const GraphicsCaps& caps, GfxDeviceLevelGL level, int32_t format);

// Converts `count` consecutive width x height images from one engine format to
// another (tightly packed rows on both sides).
void ConvertImages(int32_t sourceFormat, int32_t destinationFormat, int32_t width, int32_t height, int32_t count,
                       const void* source, void* destination);

// Gives the record a new GL texture of the record's dimension (2D, 3D, cube,
// 2D array) and uploads every face or slice and mip of `data`: faces of a cube
// (6) and slices of an array (`depth`) one after another, each `faceSize` bytes
// (0: packed without padding), mips largest first inside each. Data shorter
// than the chain leaves the rest of the storage unfilled; null data only
// allocates. Fills the record's format row, size and mip count. Answers the
// bytes uploaded, counted in the uploaded format.
size_t UploadTextureConverted(GLApiTable& gl, TextureRecordGLES& record, int32_t format, const void* data,
                                  size_t dataSize, size_t faceSize, int32_t width, int32_t height, int32_t depth,
                                  int32_t mipCount, int32_t colorSpace);

// Replaces a rectangle of one mip of a 2D texture, converting as the full upload
// does.
void UploadTextureSubImageConverted(GLApiTable& gl, const TextureRecordGLES& record, int32_t format,
                                        const void* data, size_t dataSize, int32_t mip, int32_t x, int32_t y,
                                        int32_t width, int32_t height, int32_t colorSpace);

// ---- Sparse textures ----
// What is known of one sparse texture, per texture ID.
struct SparseTextureRecordGLES
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t tileWidth = 1;
    int32_t tileHeight = 1;
    // Mips below this are tiled; the rest (the tail) is always resident.
    int32_t sparseLevels = 0;
    int32_t formatRow = 0;
    int32_t textureFormat = 0;
};

// Makes `texture` a sparse 2D texture; its tile size, or 1 x 1 (with an error
// logged) when the size is not a whole number of tiles.
SparseTextureInfo CreateSparseTextureGLES(GLApiTable& gl, TextureIdMap& textures, TextureID texture, int32_t width,
                                          int32_t height, int32_t format, int32_t mipCount);
// Commits and fills one tile, or with null data releases it. Unknown IDs are
// ignored.
void UploadSparseTileGLES(GLApiTable& gl, TextureIdMap& textures, TextureID texture, int32_t tileX, int32_t tileY,
                          int32_t mip, const void* data);
// Called when the texture is deleted.
void ForgetSparseTexture(TextureID texture);
const SparseTextureRecordGLES* FindSparseTextureGLES(TextureID texture);
