#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>

class GLApiTable;
class TextureIdMap;
struct GraphicsCaps;

// What the OpenGL ES device knows of one texture ID.
struct TextureRecordGLES
{
    uint32_t glName = 0;    // 0 until generated
    uint64_t writeTime = 0; // when a compute shader last wrote it
    int32_t dimension = 2;  // 2 2D, 3 3D, 4 cube, 5 2D array
    int32_t format = 3;     // row of the GL format table
    int32_t width = 1;
    int32_t height = 1;
    int32_t depth = 1; // 6 for cube maps
    int32_t mipCount = 1;
    uint32_t imageAccessFormat = 0; // for random writes
    uint32_t internalFormat = 0;    // the GL internal format of its storage
};

// The record of an ID, made (and registered) when missing.
TextureRecordGLES* FindOrCreateTextureRecordGLES(TextureIdMap& map, TextureID texture);

// Create flags of render surfaces the OpenGL ES code reads.
enum SurfaceCreateFlagsGLES : uint32_t
{
    kSurfaceFlagMipmaps = 0x2,
    kSurfaceFlagSRGB = 0x4,
    kSurfaceFlagDepthCompare = 0x8,
    kSurfaceFlagNoStorage = 0x40,
    kSurfaceFlagVRStorage = 0x400,
};

// A render surface of the OpenGL ES device: the common head, the shared
// reference counter of surfaces that alias one another's objects, and the GL
// objects behind it.
struct RenderSurfaceGLES : RenderSurfaceBase
{
    std::atomic<int32_t>* refCount = nullptr;
    uint32_t renderBuffer = 0;
    int32_t format = 0;
    uint32_t stencilRenderBuffer = 0;
};

// What the surface operations reach of the device.
struct SurfaceDeviceGLES
{
    GLApiTable& gl;
    TextureIdMap& textures;
    const GraphicsCaps& caps;
    // The device's texture-ID source and texture deletion; the defaults count IDs
    // from a process-wide counter and delete the GL texture and its record.
    std::function<TextureID()> createTextureID;
    std::function<void(TextureID)> deleteTexture;
    // Binds a surface's texture on unit 0 before its storage is made. The device
    // binds through its own texture binding, so what it records for each unit
    // stays true; the default binds on GL unit 0 directly.
    std::function<void(TextureID)> bindTexture;
};

// Fills the two device hooks with their defaults where unset.
void UseDefaultSurfaceHooks(SurfaceDeviceGLES& device);
void DeleteTextureGLES(SurfaceDeviceGLES& device, TextureID texture);

bool CreateColorSurfaceGLES(SurfaceDeviceGLES& device, RenderSurfaceGLES& surface, int32_t formatRow);
bool CreateDepthSurfaceGLES(SurfaceDeviceGLES& device, RenderSurfaceGLES& surface, int32_t formatRow);
void AliasRenderSurfaceGLES(SurfaceDeviceGLES& device, RenderSurfaceGLES& surface, TextureID source);
// Drops one share of the surface's GL objects; the last share deletes them.
void ReleaseSurfaceStorageGLES(SurfaceDeviceGLES& device, RenderSurfaceGLES& surface);
bool IsSurfaceWithoutStorage(const RenderSurfaceBase& surface);

// ---- Surfaces the shell describes ----
struct ShellSurfaceDesc
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t samples = 1;
    bool isBackBuffer = false;
};

RenderSurfaceGLES* AllocRenderSurfaceGLES(bool color);
void FreeRenderSurfaceGLES(RenderSurfaceGLES* surface);
void InitBackBufferSurface(RenderSurfaceGLES& surface, bool isColor, const ShellSurfaceDesc& desc);
RenderSurfaceGLES* AllocBackBufferSurface(bool isColor, const ShellSurfaceDesc& desc);
TextureID RegisterExternalTexture(SurfaceDeviceGLES& device, RenderSurfaceGLES* surface, uint32_t glTexture);
// With kSurfaceFlagNoStorage the surface only describes a size; otherwise it
// wraps the given GL texture or renderbuffer of the given format row.
RenderSurfaceGLES* SetupShellSurface(SurfaceDeviceGLES& device, RenderSurfaceGLES* surface, bool isColor,
                                     int32_t dimension, uint32_t glTexture, uint32_t renderBuffer, int32_t formatRow,
                                     uint32_t createFlags, const ShellSurfaceDesc& desc);
RenderSurfaceGLES* SetupShellSurfaceWithInternalFormat(SurfaceDeviceGLES& device, RenderSurfaceGLES* surface,
                                                       bool isColor, int32_t dimension, uint32_t glTexture,
                                                       uint32_t renderBuffer, uint32_t internalFormat,
                                                       uint32_t createFlags, const ShellSurfaceDesc& desc);
