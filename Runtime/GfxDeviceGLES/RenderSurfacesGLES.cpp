/*
 * Decides which render-texture formats the driver can draw to, and creates, aliases, wraps and
 * releases the GL textures and renderbuffers behind render surfaces. A surface names its texture
 * by ID, and the device's TextureIdMap leads from that ID to a heap-allocated record with the GL
 * name. Creation first fills in the surface and its record, then allocates a texture if the record
 * has a GL name and a renderbuffer if not. A counter shared by aliasing surfaces decides whether a
 * release deletes the GL objects or just forgets one ID. The shell functions wrap GL objects made
 * elsewhere or describe a bare size.
 */
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/CapsGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>
#include <cmath>

// ---- Render-texture formats ----
bool ProbeRenderTextureFormat(GLApiTable& gl, int32_t renderTextureFormat)
{
    // Row 0 is turned down along with kGLNoEquivalent, before a GL object exists, so the early
    // return leaves nothing to delete.
    const int32_t row = gl.Translation().RowOfRenderTextureFormat(renderTextureFormat, false);
    if (uint32_t(row) == kGLNoEquivalent || row == 0)
        return false;
    // Completeness turns on the attachment's format and not on its contents, so a 16 x 16 texture
    // with one level is enough and nothing is uploaded.
    uint32_t texture = gl.CreateTexture(kTextureTarget2D, row, 1, 16, 16, 1);
    uint32_t framebuffer = gl.CreateFramebuffer();
    // glFramebufferTexture2D attaches to the framebuffer bound at that moment, so the new one has
    // to be bound first.
    gl.BindFramebuffer(0, framebuffer);
    gl.glFramebufferTexture2D(gl.Translation().FramebufferTarget(0), GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = gl.CheckFramebuffer(framebuffer, 0);
    // Both bindings go to 0 before the deletes, so neither refers to a deleted name. What was
    // bound before the probe is not restored.
    gl.BindFramebuffer(0, 0);
    gl.BindTexture(0, kTextureTarget2D);
    gl.DeleteTexture(texture);
    uint32_t replacement = 0;
    gl.DeleteFramebuffer(framebuffer, replacement);
    return complete;
}

// Works in two passes: level and extension conditions pick the formats worth asking about, then
// the driver confirms them. hasDepthTexture, hasNativeShadowMap and gles.forceClamped are read
// here and must be settled beforehand. An index assigned nowhere in the function, such as 7, keeps
// the value it had.
void InitGlesRenderTextureFormats(GLApiTable& gl, GraphicsCaps& caps)
{
    const GfxDeviceLevelGL level = gl.Level();
    const bool clamped = caps.gles.forceClamped;
    const bool desktopOrES3 = IsDesktopLevel(level) || IsES3OrLater(level);
    // True when one of the names is present. With forceClamped it answers false whatever the
    // driver lists, which leaves FLOATRT, HALFRT and PACKED to the device level alone.
    auto u = [&](std::initializer_list<const char*> names)
    {
        if (clamped)
            return false;
        for (const char* name : names)
            if (gl.HasExtension(name))
                return true;
        return false;
    };
    const bool RG = HasTextureRG(gl, level, clamped);
    const bool FLOATRT =
        desktopOrES3 || u({"GL_EXT_color_buffer_float", "GL_ARB_texture_float", "WEBGL_color_buffer_float"});
    const bool HALFRT = desktopOrES3 || u({"GL_EXT_color_buffer_half_float", "GL_ARB_texture_float"});
    // The Apple extensions count as a pair, one for rendering to the packed format and one for
    // texturing from it, while GL_EXT_packed_float is enough by itself.
    const bool PACKED = desktopOrES3 ||
                        (u({"GL_APPLE_color_buffer_packed_float"}) && u({"GL_APPLE_texture_packed_float"})) ||
                        u({"GL_EXT_packed_float"});

    bool* formats = caps.supportsRenderTextureFormat;
    // These entries come straight from a constant or a capability, with no probe.
    formats[0] = true;
    formats[1] = caps.hasDepthTexture;
    formats[3] = caps.hasNativeShadowMap;
    formats[10] = false;
    formats[16] = RG;

    // Conditions first, then the probes in their fixed order.
    bool wanted[GraphicsCaps::kRenderTextureFormatCount] = {};
    wanted[4] = wanted[5] = wanted[6] = true;
    // Example: unclamped ES2 with GL_EXT_color_buffer_half_float but without RG wants format 2,
    // and leaves out 13 and 15.
    wanted[14] = RG && FLOATRT;
    wanted[12] = RG && FLOATRT;
    wanted[11] = FLOATRT;
    wanted[15] = RG && HALFRT;
    wanted[13] = RG && HALFRT;
    wanted[2] = HALFRT;
    wanted[8] = level != kGfxLevelES2 || gl.HasExtension("GL_EXT_texture_type_2_10_10_10_REV");
    wanted[17] = wanted[18] = wanted[19] = level != kGfxLevelES2;
    wanted[22] = PACKED;
    // The && stops at an unwanted format, so no GL object is created for it. A wanted one still
    // ends up false if the probe fails.
    for (int32_t format : {4, 5, 6, 14, 12, 11, 15, 13, 2, 8, 17, 18, 19, 22})
        formats[format] = wanted[format] && ProbeRenderTextureFormat(gl, format);
}

// ---- Texture records ----
TextureRecordGLES* FindOrCreateTextureRecordGLES(TextureIdMap& map, TextureID texture)
{
    // The map holds plain pointers, so whoever takes a record out also deletes it, as
    // DeleteTextureGLES does. A new record has glName 0, which the other functions read as "no GL
    // texture yet".
    if (auto* record = static_cast<TextureRecordGLES*>(map.Find(texture.id)))
        return record;
    auto* record = new TextureRecordGLES();
    map.Insert(texture.id, record);
    return record;
}

namespace
{
// The hook adds 1 to what fetch_add returns, so the first ID is 0x40000001. Being atomic, the
// counter gives two threads different IDs.
std::atomic<uint32_t> gShellTextureIds{0x40000000u};

// Counts the levels from the largest side down to 1: 256 x 64 gives 8 + 1 = 9, and 100 x 100 gives
// floor(6.64) + 1 = 7. The 1 in the list keeps log2 away from zero sizes.
int32_t FullMipCount(int32_t width, int32_t height, int32_t depth)
{
    const int32_t largest = std::max({width, height, depth, 1});
    return int32_t(std::floor(std::log2(double(largest)))) + 1;
}

// Takes one of two roads: a texture ID whose record has a GL name gets texture storage, anything
// else a renderbuffer. PrepareSurface must run first, as it sets the format and generates the name
// that selects the texture road.
void AllocateSurfaceStorage(SurfaceDeviceGLES& device, RenderSurfaceGLES& surface)
{
    GLApiTable& gl = device.gl;
    auto* record =
        surface.textureID.id ? static_cast<TextureRecordGLES*>(device.textures.Find(surface.textureID.id)) : nullptr;
    if (record && record->glName != 0)
    {
        if (device.bindTexture)
            device.bindTexture(surface.textureID);
        else
            gl.BindTextureOnUnit(0, record->glName, record->dimension);
        const FormatDescGLES& desc = gl.Translation().Format(surface.format);
        record->internalFormat = desc.internalFormat;
        // Depth counts for 3D textures alone, since their slices halve with each level and array
        // layers do not: a 64 x 64 x 256 volume gets 9 levels, an array of 256 layers of 64 x 64
        // gets 7.
        const int32_t mipCount =
            (surface.flags & kSurfaceFlagMipmaps)
                ? FullMipCount(surface.width, surface.height, surface.dimension == kTextureTarget3D ? surface.depth : 1)
                : 1;
        // A cube has six faces whatever surface.depth says. The max in the allocation turns a
        // depth of 0 into one layer.
        const int32_t depth = surface.dimension == kTextureTargetCube ? 6 : surface.depth;
        gl.AllocateTextureStorage(record->glName, surface.dimension, surface.format, mipCount, surface.width,
                                  surface.height, std::max(depth, 1));
        record->width = surface.width;
        record->height = surface.height;
        record->depth = depth;
        record->mipCount = mipCount;
        if (surface.dimension == kTextureTarget2D)
            gl.SetTextureSamplerState(kTextureTarget2D, 1, 1, 0, false, -1, 0.0f, -1);
        return;
    }
    // A renderbuffer already on the surface is kept, so a second call does not leak it.
    if (surface.renderBuffer == 0)
        surface.renderBuffer = gl.CreateRenderbuffer(surface.samples, surface.format, surface.width, surface.height);
    const FormatDescGLES& desc = gl.Translation().Format(surface.format);
    // Without packed depth-stencil the stencil bits need a renderbuffer of their own, with the
    // samples and size of the main one so that both fit one framebuffer.
    if (surface.stencilRenderBuffer == 0 && device.caps.hasDepthCubemap && !gl.Caps().hasPackedDepthStencil &&
        (desc.flags & kFormatFlagStencil))
        surface.stencilRenderBuffer =
            gl.CreateRenderbuffer(surface.samples, kFormatRowStencil8, surface.width, surface.height);
}

// Sets what both kinds of surface need before storage is made. Samples are capped by the device: 8
// with a maximum of 4 becomes 4, and a reported maximum of 0 still allows 1. A new counter starts
// at 1, the surface's own share.
void PrepareSurface(SurfaceDeviceGLES& device, RenderSurfaceGLES& surface, int32_t formatRow)
{
    surface.format = formatRow;
    if (!surface.refCount)
        surface.refCount = new std::atomic<int32_t>(1);
    surface.samples = std::min(surface.samples, std::max(device.gl.Caps().maxSamples, 1));
    if (surface.textureID.id != 0 && surface.renderBuffer == 0)
    {
        TextureRecordGLES* record = FindOrCreateTextureRecordGLES(device.textures, surface.textureID);
        // A name is generated just for a record without one, so a texture registered earlier keeps
        // its GL object and dimension.
        if (record->glName == 0)
        {
            record->glName = device.gl.GenTexture();
            record->dimension = surface.dimension;
        }
        record->format = formatRow;
    }
}
} // namespace

void DeleteTextureGLES(SurfaceDeviceGLES& device, TextureID texture)
{
    // An ID without a record is ignored. The entry leaves the map before the record is freed, so
    // no lookup finds a dangling pointer.
    auto* record = static_cast<TextureRecordGLES*>(device.textures.Find(texture.id));
    if (!record)
        return;
    device.gl.DeleteTexture(record->glName);
    device.textures.Erase(texture.id);
    delete record;
}

// Hooks already set are left alone, so repeated calls change nothing. The default deleteTexture
// captures the device by reference and must not be called once that object is gone.
void UseDefaultSurfaceHooks(SurfaceDeviceGLES& device)
{
    if (!device.createTextureID)
        device.createTextureID = [] { return TextureID{gShellTextureIds.fetch_add(1) + 1}; };
    if (!device.deleteTexture)
        device.deleteTexture = [&device](TextureID texture) { DeleteTextureGLES(device, texture); };
}

// ---- Device surfaces ----
bool CreateColorSurfaceGLES(SurfaceDeviceGLES& device, RenderSurfaceGLES& surface, int32_t formatRow)
{
    PrepareSurface(device, surface, formatRow);
    // Even without storage the surface has its format and counter by now, and its texture ID a
    // record with a GL name unless a renderbuffer is set.
    if (!(surface.flags & kSurfaceFlagNoStorage))
        AllocateSurfaceStorage(device, surface);
    return true;
}

bool CreateDepthSurfaceGLES(SurfaceDeviceGLES& device, RenderSurfaceGLES& surface, int32_t formatRow)
{
    PrepareSurface(device, surface, formatRow);
    if (surface.flags & kSurfaceFlagNoStorage)
        return true;
    AllocateSurfaceStorage(device, surface);
    auto* record =
        surface.textureID.id ? static_cast<TextureRecordGLES*>(device.textures.Find(surface.textureID.id)) : nullptr;
    // Comparison makes sampling return the result of reference <= stored depth instead of the
    // depth. glTexParameteri acts on the bound texture, so this relies on the binding made in
    // AllocateSurfaceStorage.
    if (record && record->glName != 0 && (surface.flags & kSurfaceFlagDepthCompare) &&
        (surface.samples < 2 || device.gl.Caps().hasTextureMultisample))
    {
        const GLenum target = device.gl.Translation().TextureTarget(record->dimension);
        device.gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        device.gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return true;
}

void AliasRenderSurfaceGLES(SurfaceDeviceGLES& device, RenderSurfaceGLES& surface, TextureID source)
{
    // A new counter starts at 0 because the increment below adds this surface's share. A counter
    // already there gains one, for example from 1 to 2.
    if (!surface.refCount)
        surface.refCount = new std::atomic<int32_t>(0);
    surface.refCount->fetch_add(1, std::memory_order_seq_cst);
    if (source.id == 0)
        return;
    // A source without a record gets one, so that both IDs name the same
    // (possibly not yet generated) texture instead of the alias reading nothing.
    const TextureRecordGLES* sourceRecord = FindOrCreateTextureRecordGLES(device.textures, source);
    // The alias gets its own record with the same GL name. Copying before the old record is
    // deleted also covers a source with the surface's own ID.
    auto* copy = new TextureRecordGLES(*sourceRecord);
    auto* previous = static_cast<TextureRecordGLES*>(device.textures.Find(surface.textureID.id));
    device.textures.Insert(surface.textureID.id, copy);
    delete previous;
}

void ReleaseSurfaceStorageGLES(SurfaceDeviceGLES& device, RenderSurfaceGLES& surface)
{
    UseDefaultSurfaceHooks(device);
    // fetch_sub returns the value before the decrement, hence the - 1: of two shares, the first
    // release gets 1 and keeps the GL objects, the second gets 0 and deletes them. A surface
    // without a counter counts as the last share.
    const int32_t remaining = surface.refCount ? surface.refCount->fetch_sub(1, std::memory_order_seq_cst) - 1 : 0;
    if (remaining < 1)
    {
        delete surface.refCount;
        surface.refCount = nullptr;
        if (surface.textureID.id != 0)
            device.deleteTexture(surface.textureID);
        device.gl.DeleteRenderbuffer(surface.renderBuffer);
        device.gl.DeleteRenderbuffer(surface.stencilRenderBuffer);
        surface.renderBuffer = surface.stencilRenderBuffer = 0;
        return;
    }
    // Another surface still shares the objects: only this ID goes.
    if (surface.textureID.id != 0)
    {
        auto* record = static_cast<TextureRecordGLES*>(device.textures.Find(surface.textureID.id));
        device.textures.Erase(surface.textureID.id);
        delete record;
    }
    // The counter belongs to the remaining shares, so the pointer is cleared but not deleted.
    surface.refCount = nullptr;
}

bool IsSurfaceWithoutStorage(const RenderSurfaceBase& surface)
{
    return surface.flags & kSurfaceFlagNoStorage;
}

// ---- Shell surfaces ----
RenderSurfaceGLES* AllocRenderSurfaceGLES(bool color)
{
    auto* surface = new RenderSurfaceGLES();
    surface->samples = 1;
    surface->isColor = color ? 1 : 0;
    return surface;
}

void FreeRenderSurfaceGLES(RenderSurfaceGLES* surface)
{
    // Frees the struct alone. ReleaseSurfaceStorageGLES has to run before it to give up the
    // counter and the GL objects.
    delete surface;
}

void InitBackBufferSurface(RenderSurfaceGLES& surface, bool isColor, const ShellSurfaceDesc& desc)
{
    // Assigning through the base resets the common head, texture ID included, and leaves the
    // members RenderSurfaceGLES adds as they were. An existing counter is kept because other
    // surfaces may share it.
    std::atomic<int32_t>* refCount = surface.refCount;
    static_cast<RenderSurfaceBase&>(surface) = RenderSurfaceBase();
    surface.samples = 1;
    surface.dimension = kTextureTarget2D;
    surface.isColor = isColor ? 1 : 0;
    surface.width = desc.width;
    surface.height = desc.height;
    surface.isBackBuffer = desc.isBackBuffer ? 1 : 0;
    surface.flags = kSurfaceFlagNoStorage;
    surface.refCount = refCount ? refCount : new std::atomic<int32_t>(1);
}

RenderSurfaceGLES* AllocBackBufferSurface(bool isColor, const ShellSurfaceDesc& desc)
{
    RenderSurfaceGLES* surface = AllocRenderSurfaceGLES(isColor);
    InitBackBufferSurface(*surface, isColor, desc);
    return surface;
}

TextureID RegisterExternalTexture(SurfaceDeviceGLES& device, RenderSurfaceGLES* surface, uint32_t glTexture)
{
    UseDefaultSurfaceHooks(device);
    TextureID texture = surface ? surface->textureID : TextureID{};
    // Nothing to register, so no ID is used up. A glTexture of 0 with an existing ID goes on and
    // sets that record's GL name to 0.
    if (glTexture == 0 && texture.id == 0)
        return TextureID{};
    if (texture.id == 0)
        texture = device.createTextureID();
    if (surface)
        surface->textureID = texture;
    TextureRecordGLES* record = FindOrCreateTextureRecordGLES(device.textures, texture);
    record->glName = glTexture;
    record->dimension = kTextureTarget2D;
    // GL is not asked for the real size or format: without a surface the record says 1 x 1 RGBA8.
    record->format = surface ? surface->format : kFormatRowRGBA8;
    record->width = surface ? surface->width : 1;
    record->height = surface ? surface->height : 1;
    record->depth = 1;
    record->mipCount = 1;
    return texture;
}

// Wraps the given GL objects and allocates no storage. Passing null returns a newly allocated
// surface, which the caller has to free with FreeRenderSurfaceGLES.
RenderSurfaceGLES* SetupShellSurface(SurfaceDeviceGLES& device, RenderSurfaceGLES* surface, bool isColor,
                                     int32_t dimension, uint32_t glTexture, uint32_t renderBuffer, int32_t formatRow,
                                     uint32_t createFlags, const ShellSurfaceDesc& desc)
{
    UseDefaultSurfaceHooks(device);
    const bool passedSurface = surface != nullptr;
    if (!surface)
        surface = AllocRenderSurfaceGLES(isColor);
    if (createFlags & kSurfaceFlagNoStorage)
    {
        InitBackBufferSurface(*surface, isColor, desc);
        return surface;
    }
    surface->isColor = isColor ? 1 : 0;
    if (glTexture != 0)
    {
        // An ID already on the surface is reused, so its holders reach the new GL texture through
        // it.
        if (surface->textureID.id == 0)
            surface->textureID = device.createTextureID();
    }
    else
        surface->textureID = TextureID{};
    surface->flags = createFlags;
    surface->dimension = dimension;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = desc.depth;
    surface->samples = std::min(std::max(desc.samples, 1), std::max(device.gl.Caps().maxSamples, 1));
    surface->isBackBuffer = desc.isBackBuffer ? 1 : 0;
    if (!surface->refCount)
        surface->refCount = new std::atomic<int32_t>(1);
    surface->renderBuffer = renderBuffer;
    surface->format = formatRow;
    surface->stencilRenderBuffer = 0;
    // Only a texture needs a record; a renderbuffer cannot be sampled, so nothing looks it up by
    // ID.
    if (surface->textureID.id != 0 && surface->renderBuffer == 0)
    {
        TextureRecordGLES* record = FindOrCreateTextureRecordGLES(device.textures, surface->textureID);
        record->glName = glTexture;
        record->dimension = dimension;
        record->format = formatRow;
        // A caller without a surface of its own gets the 1 x 1 placeholder size.
        record->width = passedSurface ? desc.width : 1;
        record->height = passedSurface ? desc.height : 1;
        record->depth = 1;
        record->mipCount = 1;
    }
    return surface;
}

RenderSurfaceGLES* SetupShellSurfaceWithInternalFormat(SurfaceDeviceGLES& device, RenderSurfaceGLES* surface,
                                                       bool isColor, int32_t dimension, uint32_t glTexture,
                                                       uint32_t renderBuffer, uint32_t internalFormat,
                                                       uint32_t createFlags, const ShellSurfaceDesc& desc)
{
    return SetupShellSurface(device, surface, isColor, dimension, glTexture, renderBuffer,
                             GLTranslationTables::RowOfInternalFormat(internalFormat), createFlags, desc);
}
