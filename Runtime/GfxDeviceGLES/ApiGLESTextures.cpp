/*
 * Creates, fills, samples, copies and deletes GL textures, and does the simpler jobs for
 * renderbuffers and sampler objects. Row and target indices pass through the translation tables to
 * become GL formats and targets, and format flags and device capabilities then choose the GL call.
 * Allocation, upload and mipmap generation bind their texture through a scoped helper, while
 * sampler state, swizzle and sparse calls act on whatever the active unit already has bound. The
 * per-unit texture and target arrays and the active unit are shared state, so deletion has to
 * update them along with GL.
 */
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>

// Binds for the length of an operation and puts the active unit's texture back.
struct GLApiTable::ScopedTextureBinding
{
    GLApiTable& gl;
    // Declared before the two saved values because members initialise in declaration order and
    // both of those index the unit arrays with it.
    uint32_t unit;
    uint32_t previousTexture;
    int32_t previousTarget;

    // When the active unit is unknown, the saved state comes from unit 0. The old texture and
    // target are read before BindTexture runs, since that call replaces the binding being saved.
    ScopedTextureBinding(GLApiTable& table, uint32_t texture, int32_t targetIndex)
        : gl(table), unit(table.m_ActiveUnit == kInvalidGLName ? 0 : table.m_ActiveUnit),
          previousTexture(table.m_UnitTextures[unit]), previousTarget(table.m_UnitTargets[unit])
    {
        gl.BindTexture(texture, targetIndex);
    }
    // Runs on early returns too, so the functions below can leave from the middle without
    // restoring the binding by hand.
    ~ScopedTextureBinding() { gl.BindTexture(previousTexture, previousTarget); }
};

// ---- Format queries ----
bool GLApiTable::IsDepthStencilFormat(const FormatDescGLES& row)
{
    // Both flags must be set; a depth-only or stencil-only format gives false.
    return (row.flags & kFormatFlagDepth) && (row.flags & kFormatFlagStencil);
}

bool GLApiTable::IsFloatFormat(const FormatDescGLES& row)
{
    // Either flag is enough, so half-float formats count as float here.
    return row.flags & (kFormatFlagFloat | kFormatFlagHalfFloat);
}

bool GLApiTable::IsIntegerFormat(const FormatDescGLES& row)
{
    return row.flags & kFormatFlagInteger;
}

// ---- Textures ----
uint32_t GLApiTable::GenTexture()
{
    // Stays 0 if GL generates nothing. A fresh name has no type yet; its first bind fixes the
    // target.
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

uint32_t GLApiTable::CreateTexture(int32_t targetIndex, int32_t row, int32_t mipCount, int32_t width, int32_t height,
                                   int32_t depth)
{
    // The usable mip count returned by the allocation is dropped here; UsableMipCount gives the
    // same number for the same row, target, request and flags.
    const uint32_t texture = GenTexture();
    AllocateTextureStorage(texture, targetIndex, row, mipCount, width, height, depth);
    return texture;
}

// Trims a mip chain so that its smallest level is not below the edge the format can handle. It
// works from the requested count alone and assumes a full chain ending at size 1. Requests of 0 or
// 1 come back unchanged, and larger ones never give less than 1.
int32_t GLApiTable::UsableMipCount(int32_t row, int32_t targetIndex, int32_t requested, uint32_t rowFlags)
{
    if (requested < 2)
        return requested;
    int32_t edge = 1;
    // These rows are tested before the flag, so their larger edge wins even when the sub-block
    // flag is also set. The second group needs only 8 on plain 2D textures but 16 on other
    // targets.
    if (row == 40 || row == 41 || row == 44 || row == 45)
        edge = 16;
    else if (row == 42 || row == 43 || row == 46 || row == 47)
        edge = targetIndex == kTextureTarget2D ? 8 : 16;
    else if (rowFlags & kFormatFlagDropsSubBlockMips)
        edge = 4;
    // Counts the levels from the edge down to 1, both included: edge 4 gives 3, edge 8 gives 4 and
    // edge 16 gives 5.
    int32_t edgeMips = 1;
    for (int32_t size = edge; size > 1; size >>= 1)
        ++edgeMips;
    // Drops the levels smaller than the edge but keeps the edge level itself. With 10 requested
    // and edge 4, 10 + 1 - 3 = 8 levels remain; with 2 requested, edgeMips is larger and the
    // result is 1.
    return edgeMips > requested ? 1 : requested + 1 - edgeMips;
}

// Gives the texture its storage and initial filters, and returns how many mips may be used. That
// can be fewer than mipCount, so uploads should be limited by the returned value.
int32_t GLApiTable::AllocateTextureStorage(uint32_t texture, int32_t targetIndex, int32_t row, int32_t mipCount,
                                           int32_t width, int32_t height, int32_t depth)
{
    const GraphicsCapsGLES& gles = Caps();
    const FormatDescGLES& desc = Translation().Format(row);
    const int32_t usable = UsableMipCount(row, targetIndex, mipCount, desc.flags);
    const bool settableMaxLevel = m_Level != kGfxLevelES2 || gles.hasTextureMaxLevel;
    // Where the maximum level can be set, the full chain is allocated and sampling is capped
    // below. Otherwise the storage itself must stop at the usable count, or sampling could reach
    // the dropped levels. For 10 requested and 8 usable, that means 10 levels capped at level 7,
    // or just 8 levels.
    const int32_t immutableLevels = settableMaxLevel ? mipCount : usable;
    const GLenum target = Translation().TextureTarget(targetIndex);

    ScopedTextureBinding binding(*this, texture, targetIndex);
    if (gles.hasTextureStorage)
    {
        // Immutable storage can't be specified twice, so a texture that already has it is left as
        // it is, parameters included. Starting from 0 means a query that writes nothing falls
        // through to normal allocation.
        GLint immutable = 0;
        glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
            return usable;
    }
    // GL's default minification filter expects mipmaps, which would leave a single-level texture
    // incomplete. Nearest filtering is also valid for integer formats, which can't be filtered
    // linearly.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (m_Level != kGfxLevelES2)
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    if (settableMaxLevel)
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, usable - 1);

    const bool is3D = targetIndex == kTextureTarget3D || targetIndex == kTextureTarget2DArray;
    // Immutable storage defines all its levels in one call, and for a cube all six faces, so
    // neither the face loop nor mipmap generation is needed.
    if (desc.flags & kFormatFlagImmutable)
    {
        if (is3D)
            glTexStorage3D(target, immutableLevels, desc.internalFormat, width, height, depth);
        else
            glTexStorage2D(target, immutableLevels, desc.internalFormat, width, height);
        return usable;
    }
    // Mutable cube maps are specified one face at a time. The six face targets are consecutive
    // enum values, so adding the face index to the first one reaches each of them.
    auto eachTarget = [&](auto&& allocate)
    {
        if (targetIndex == kTextureTargetCube)
            for (GLenum face = 0; face < 6; ++face)
                allocate(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
        else
            allocate(target);
    };
    if (desc.flags & kFormatFlagCompressed)
    {
        if (!is3D)
            eachTarget([&](GLenum each)
                       { glCompressedTexImage2D(each, 0, desc.internalFormat, width, height, 0, 0, nullptr); });
    }
    else
    {
        // ES2 requires the internal format to equal the pixel format, so the unsized format is
        // passed there and the sized one elsewhere.
        const GLint internal = GLint(m_Level == kGfxLevelES2 ? desc.format : desc.internalFormat);
        if (is3D)
            glTexImage3D(target, 0, internal, width, height, depth, 0, desc.format, desc.type, nullptr);
        else
            eachTarget([&](GLenum each)
                       { glTexImage2D(each, 0, internal, width, height, 0, desc.format, desc.type, nullptr); });
    }
    // The uncompressed path above specifies level 0 only; generating from it defines the remaining
    // levels, so the chain is complete before real data arrives.
    if (mipCount > 1)
        glGenerateMipmap(target);
    return usable;
}

// Uploads one whole level. faceOrSlice is a face for cubes and a layer for 2D arrays, and is
// ignored for other targets. byteSize matters only for compressed data, since GL works out the
// size of other data from the format and dimensions.
void GLApiTable::UploadTextureImage(uint32_t texture, int32_t targetIndex, int32_t faceOrSlice, int32_t row,
                                    int32_t level, int32_t width, int32_t height, int32_t depth, size_t byteSize,
                                    const void* data)
{
    const FormatDescGLES& desc = Translation().Format(row);
    // Image calls need the individual face target, but binding needs the cube target, so the
    // scoped binding below still receives targetIndex.
    const GLenum target = targetIndex == kTextureTargetCube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + faceOrSlice)
                                                            : Translation().TextureTarget(targetIndex);
    const bool compressed = desc.flags & kFormatFlagCompressed;
    const GLsizei size = GLsizei(byteSize);
    ScopedTextureBinding binding(*this, texture, targetIndex);
    // Array layers are written as sub-images with the slice as z offset, because specifying the
    // level anew would replace all its layers. The storage must therefore exist before the first
    // slice is uploaded.
    if (targetIndex == kTextureTarget2DArray)
    {
        if (compressed)
            glCompressedTexSubImage3D(target, level, 0, 0, faceOrSlice, width, height, depth, desc.internalFormat, size,
                                      data);
        else
            glTexSubImage3D(target, level, 0, 0, faceOrSlice, width, height, depth, desc.format, desc.type, data);
        return;
    }
    // Mutable levels are specified again in full, so this upload works whether or not the level
    // was defined before.
    if (!(desc.flags & kFormatFlagImmutable))
    {
        const GLint internal = GLint(m_Level == kGfxLevelES2 ? desc.format : desc.internalFormat);
        if (compressed)
            glCompressedTexImage2D(target, level, desc.internalFormat, width, height, 0, size, data);
        else if (targetIndex == kTextureTarget3D)
            glTexImage3D(target, level, internal, width, height, depth, 0, desc.format, desc.type, data);
        else
            glTexImage2D(target, level, internal, width, height, 0, desc.format, desc.type, data);
        return;
    }
    // Immutable storage can't be respecified, so the whole level is written as a sub-image at
    // offset zero. The level and size must fit what was allocated.
    if (compressed)
        glCompressedTexSubImage2D(target, level, 0, 0, width, height, desc.internalFormat, size, data);
    else if (targetIndex == kTextureTarget3D)
        glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, desc.format, desc.type, data);
    else
        glTexSubImage2D(target, level, 0, 0, width, height, desc.format, desc.type, data);
}

// Replaces a region of a level that must already have storage. z and depth are used only for 3D
// targets. For block-compressed formats the offsets have to lie on block boundaries.
void GLApiTable::UploadTextureSubImage(uint32_t texture, int32_t targetIndex, int32_t row, int32_t level, int32_t x,
                                       int32_t y, int32_t z, int32_t width, int32_t height, int32_t depth,
                                       size_t byteSize, const void* data)
{
    const FormatDescGLES& desc = Translation().Format(row);
    const GLenum target = Translation().TextureTarget(targetIndex);
    ScopedTextureBinding binding(*this, texture, targetIndex);
    if (desc.flags & kFormatFlagCompressed)
        glCompressedTexSubImage2D(target, level, x, y, width, height, desc.internalFormat, GLsizei(byteSize), data);
    else if (targetIndex == kTextureTarget3D)
        glTexSubImage3D(target, level, x, y, z, width, height, depth, desc.format, desc.type, data);
    else
        glTexSubImage2D(target, level, x, y, width, height, desc.format, desc.type, data);
}

// Overwrites the levels below the base level with filtered copies of it, so hand-made mips must be
// uploaded after this call, not before.
void GLApiTable::GenerateMipmaps(uint32_t texture, int32_t targetIndex)
{
    ScopedTextureBinding binding(*this, texture, targetIndex);
    glGenerateMipmap(Translation().TextureTarget(targetIndex));
}

// Sets parameters on the texture bound to this target on the active unit. It binds nothing itself,
// so the caller must bind the right texture first.
void GLApiTable::SetTextureSamplerState(int32_t targetIndex, int32_t filter, int32_t wrap, int32_t anisotropy,
                                        bool hasMipmaps, int32_t compareMode, float mipBias, int32_t srgbDecode)
{
    const GraphicsCaps& caps = FullCaps();
    const GLenum target = Translation().TextureTarget(targetIndex);
    const GLint wrapMode = GLint(GLTranslationTables::WrapMode(wrap));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    if (caps.has3DTextures)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, wrapMode);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(GLTranslationTables::MagFilter(filter)));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(GLTranslationTables::MinFilter(filter, hasMipmaps)));
    // The extension rejects values below 1, so zero or less leaves the current setting alone.
    // Larger requests are capped: 16 on a device with a maximum of 8 becomes 8.
    if (anisotropy > 0 && caps.hasAnisotropicFiltering)
        glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisotropy));
    // The per-texture LOD bias is a desktop GL parameter that core ES lacks, so mipBias has no
    // effect at ES levels.
    if (IsDesktopLevel(m_Level))
        glTexParameterf(target, GL_TEXTURE_LOD_BIAS, mipBias);
    // Mode 0 makes lookups return a less-or-equal depth comparison and mode 1 returns the raw
    // value. Other values keep whatever the texture already has.
    if (caps.hasShadowSamplers)
    {
        if (compareMode == 0)
        {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        else if (compareMode == 1)
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    // Values other than 0 and 1 leave the decode setting untouched and never reach the translation
    // table.
    if (caps.gles.hasSRGBDecode && (srgbDecode == 0 || srgbDecode == 1))
        glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, GLint(GLTranslationTables::SRGBDecode(srgbDecode)));
}

// Chooses which source feeds each channel when the bound texture is sampled. As with the sampler
// state, the texture must already be bound on the active unit.
void GLApiTable::SetTextureSwizzle(int32_t targetIndex, int32_t swizzleKind)
{
    const GLenum target = Translation().TextureTarget(targetIndex);
    const uint32_t* sources = GLTranslationTables::Swizzle(swizzleKind);
    const GLenum parameters[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                                  GL_TEXTURE_SWIZZLE_A};
    for (int i = 0; i < 4; ++i)
        glTexParameteri(target, parameters[i], GLint(sources[i]));
}

// Removes the texture from each unit that tracks it, deletes it and invalidates the caller's
// variable. Names that are 0 or already invalid are ignored, so a second call on the same variable
// does nothing.
void GLApiTable::DeleteTexture(uint32_t& name)
{
    if (name == 0 || name == kInvalidGLName)
        return;
    // Kept because the loop switches units. A deleted name can be handed out again by GL, so an
    // entry left in the arrays could later be mistaken for a new texture.
    const uint32_t active = m_ActiveUnit;
    const int32_t units = TextureUnitCount();
    for (int32_t unit = 0; unit < units; ++unit)
        if (m_UnitTextures[unit] == name)
        {
            glActiveTexture(GL_TEXTURE0 + GLenum(unit));
            m_ActiveUnit = uint32_t(unit);
            glBindTexture(Translation().TextureTarget(m_UnitTargets[unit]), 0);
            m_UnitTextures[unit] = 0;
        }
    // Goes back to the unit that was active on entry. With unit 2 active and the texture on units
    // 0 and 5, the loop ends on 5 and this returns to 2. An invalid cache forces the call even if
    // the numbers agree. If the unit was unknown on entry, it is marked unknown again.
    if (m_ActiveUnit != active || !m_CacheValid)
    {
        if (active != kInvalidGLName)
            glActiveTexture(GL_TEXTURE0 + active);
        m_ActiveUnit = active;
    }
    glDeleteTextures(1, &name);
    name = kInvalidGLName;
}

// ---- Renderbuffers ----
uint32_t GLApiTable::CreateRenderbuffer(int32_t samples, int32_t row, int32_t width, int32_t height)
{
    // Leaves no renderbuffer bound on return, whatever was bound before.
    const FormatDescGLES& desc = Translation().Format(row);
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    // Multisampling needs more than one sample, the capability and a loaded entry point. If one is
    // missing, the result is silently single-sampled, so callers can't assume they got the
    // requested count.
    if (samples > 1 && FullCaps().hasMultisampledRenderBuffers && glRenderbufferStorageMultisample)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, desc.internalFormat, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, desc.internalFormat, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

// Unbinds whichever renderbuffer is current before deleting, and follows the same rule for 0 and
// invalid names as DeleteTexture.
void GLApiTable::DeleteRenderbuffer(uint32_t& name)
{
    if (name == 0 || name == kInvalidGLName)
        return;
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &name);
    name = kInvalidGLName;
}

// ---- Samplers ----
uint32_t GLApiTable::CreateSampler(int32_t filter, int32_t wrap, int32_t anisotropy)
{
    // Sampler parameters are set by name, so no unit or texture binding is disturbed. While bound
    // to a unit, a sampler overrides the filter and wrap settings of the texture there.
    const GraphicsCaps& caps = FullCaps();
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    const GLint wrapMode = GLint(GLTranslationTables::WrapMode(wrap));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrapMode);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrapMode);
    if (caps.has3DTextures)
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrapMode);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GLint(GLTranslationTables::MagFilter(filter)));
    // Passes false for mipmaps, so the filter is chosen as for a texture without a mip chain.
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(GLTranslationTables::MinFilter(filter, false)));
    if (anisotropy > 0 && caps.hasAnisotropicFiltering)
        glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisotropy));
    return sampler;
}

void GLApiTable::DeleteSampler(uint32_t& name)
{
    if (name == 0 || name == kInvalidGLName)
        return;
    glDeleteSamplers(1, &name);
    name = kInvalidGLName;
}

// ---- Sparse textures and copies ----
bool GLApiTable::AllocateSparseTextureStorage(int32_t targetIndex, int32_t levelCount, int32_t row, int32_t width,
                                              int32_t height, int32_t& tileWidth, int32_t& tileHeight,
                                              int32_t tailLevel)
{
    const FormatDescGLES& desc = Translation().Format(row);
    const GLenum target = Translation().TextureTarget(targetIndex);
    // The page size depends on the format and target. Both values go straight into the caller's
    // variables, so they are filled in even when the size check below fails.
    glGetInternalformativ(target, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_ARB, 1, &tileWidth);
    glGetInternalformativ(target, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_ARB, 1, &tileHeight);
    // A page size equal to kInvalidGLName accepts any size, and the zero case avoids dividing by
    // zero. With a page of 128, a size of 256 fits, while 300 leaves 44 and is refused.
    auto fits = [](int32_t page, int32_t size)
    {
        if (uint32_t(page) == kInvalidGLName)
            return true;
        return page == 0 ? size == 0 : size % page == 0;
    };
    if (!fits(tileWidth, width) || !fits(tileHeight, height))
    {
        LogMessage(
            Format("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; "
                   "trying to create texture of size %ix%i",
                   tileWidth, tileHeight, width, height)
                .c_str(),
            0, __FILE__, __LINE__, kLogModeError);
        return false;
    }
    // Must come before the storage call, because the sparse setting can't change once storage is
    // immutable. The target texture has to be bound by the caller.
    glTexParameteri(target, GL_TEXTURE_SPARSE_ARB, 1);
    glTexStorage2D(target, levelCount, desc.internalFormat, width, height);
    // Levels from tailLevel on are too small for whole pages and share one tail, so a single
    // commit at the first of them backs the tail. For width 1024 and tail level 7 the committed
    // width is 8. A tailLevel equal to levelCount means there is no tail.
    if (tailLevel < levelCount)
        CommitTexturePage(targetIndex, tailLevel, 0, 0, 0, std::max(width >> tailLevel, 1),
                          std::max(height >> tailLevel, 1), 1, true);
    return true;
}

// Adds or removes the memory behind a region of the bound sparse texture. It does nothing when the
// entry point isn't loaded, and gives the caller no sign of that.
void GLApiTable::CommitTexturePage(int32_t targetIndex, int32_t level, int32_t x, int32_t y, int32_t z, int32_t width,
                                   int32_t height, int32_t depth, bool commit)
{
    if (glTexPageCommitment)
        glTexPageCommitment(Translation().TextureTarget(targetIndex), level, x, y, z, width, height, depth,
                            commit ? GL_TRUE : GL_FALSE);
}

// Copies a block of layers and mips between textures on the GPU. It takes texture names directly,
// so bindings stay as they are. Without copy-image support it returns having copied nothing.
void GLApiTable::CopyTextureImage(uint32_t source, int32_t sourceTarget, int32_t sourceElement, int32_t sourceLevel,
                                  int32_t sourceX, int32_t sourceY, int32_t sourceZ, uint32_t destination,
                                  int32_t destinationTarget, int32_t destinationElement, int32_t destinationLevel,
                                  int32_t destinationX, int32_t destinationY, int32_t destinationZ, int32_t layerCount,
                                  int32_t mipCount, int32_t width, int32_t height, int32_t depth)
{
    if (!Caps().hasCopyImage)
        return;
    // GL uses one z argument for depth slices, array layers and cube faces alike, so the start
    // comes from z for 3D textures and from the element index otherwise.
    const int32_t sourceBase = sourceTarget == kTextureTarget3D ? sourceZ : sourceElement;
    const int32_t destinationBase = destinationTarget == kTextureTarget3D ? destinationZ : destinationElement;
    // Sizes halve per mip and stop at 1: a 16 by 4 copy is 2 by 1 at mip 3. Depth shrinks only for
    // 3D destinations, since array textures keep their layer count at each level. The x and y
    // offsets are not scaled, so nonzero offsets apply unchanged to each mip.
    for (int32_t layer = 0; layer < layerCount; ++layer)
        for (int32_t mip = 0; mip < mipCount; ++mip)
            glCopyImageSubData(source, Translation().TextureTarget(sourceTarget), sourceLevel + mip, sourceX, sourceY,
                               sourceBase + layer, destination, Translation().TextureTarget(destinationTarget),
                               destinationLevel + mip, destinationX, destinationY, destinationBase + layer,
                               std::max(width >> mip, 1), std::max(height >> mip, 1),
                               destinationTarget == kTextureTarget3D ? std::max(depth >> mip, 1) : depth);
}
