/*
 * Translates engine state and format indices into OpenGL tokens, and some GL tokens back into
 * indices. State enums go straight through constant arrays. Formats take two steps: an engine
 * format becomes a row number, and the row number picks a descriptor from m_Formats. Init fills
 * the per-context tables from the capabilities and the device level, so it has to run before a
 * descriptor, target or vertex type is read. The blend and stencil converters use only the
 * constant arrays and need no instance. The format index arrays, InitFormats, SRGBTwin and
 * RowOfInternalFormat share the row numbers, so renumbering a row means changing all of them
 * together.
 */
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"

#include "Runtime/Graphics/GraphicsCaps.h"

// ---- Fixed tables ----
const uint32_t GLTranslationTables::kCompareFunctions[9] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                                            GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// The accessor indexes without a range check, so the argument has to lie in 0 to 7. GL_INCR and
// GL_DECR at 3 and 4 clamp at the ends of the stencil range, while the _WRAP forms at 6 and 7 roll
// over.
const uint32_t GLTranslationTables::kStencilOperations[8] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                                             GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// The order is not regular: GL_SRC_ALPHA is at 5 but its complement is last, at 10, so the index
// of a complement cannot be computed from the index of its factor.
const uint32_t GLTranslationTables::kBlendFactors[11] = {GL_ZERO,
                                                         GL_ONE,
                                                         GL_DST_COLOR,
                                                         GL_SRC_COLOR,
                                                         GL_ONE_MINUS_DST_COLOR,
                                                         GL_SRC_ALPHA,
                                                         GL_ONE_MINUS_SRC_COLOR,
                                                         GL_DST_ALPHA,
                                                         GL_ONE_MINUS_DST_ALPHA,
                                                         GL_SRC_ALPHA_SATURATE,
                                                         GL_ONE_MINUS_SRC_ALPHA};
// ConvertBlendStateGLES classifies operations by position in this array: 3 and 4 are min and max,
// 5 to 20 the logical operations, 21 to 35 the advanced KHR equations. Inserting or moving an
// entry means changing its ranges as well.
const uint32_t GLTranslationTables::kBlendOperations[36] = {
    GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
    // The logical operations have no blend equation.
    kGLNoEquivalent, kGLNoEquivalent, kGLNoEquivalent, kGLNoEquivalent, kGLNoEquivalent, kGLNoEquivalent,
    kGLNoEquivalent, kGLNoEquivalent, kGLNoEquivalent, kGLNoEquivalent, kGLNoEquivalent, kGLNoEquivalent,
    kGLNoEquivalent, kGLNoEquivalent, kGLNoEquivalent, kGLNoEquivalent, GL_MULTIPLY_KHR, GL_SCREEN_KHR, GL_OVERLAY_KHR,
    GL_DARKEN_KHR, GL_LIGHTEN_KHR, GL_COLORDODGE_KHR, GL_COLORBURN_KHR, GL_HARDLIGHT_KHR, GL_SOFTLIGHT_KHR,
    GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR, GL_HSL_HUE_KHR, GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR,
    GL_HSL_LUMINOSITY_KHR};
// Read in both directions: ShaderStage indexes it, and StageOfShaderType searches it for a GL
// type, so one edit keeps both mappings in step.
const uint32_t GLTranslationTables::kShaderStages[6] = {GL_VERTEX_SHADER,          GL_TESS_CONTROL_SHADER,
                                                        GL_TESS_EVALUATION_SHADER, GL_GEOMETRY_SHADER,
                                                        GL_FRAGMENT_SHADER,        GL_COMPUTE_SHADER};
// Index 2 has no primitive type here, so a caller has to test for kGLNoEquivalent before it hands
// the result to a draw call.
const uint32_t GLTranslationTables::kTopologies[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kGLNoEquivalent,
                                                      GL_LINES,     GL_LINE_STRIP,     GL_POINTS};
// Colour attachment n is at index n + 3, so index 5 gives GL_COLOR_ATTACHMENT2 and the last index,
// 10, gives GL_COLOR_ATTACHMENT7.
const uint32_t GLTranslationTables::kDrawBuffers[11] = {GL_NONE,
                                                        kGLNoEquivalent,
                                                        GL_BACK,
                                                        GL_COLOR_ATTACHMENT0,
                                                        GL_COLOR_ATTACHMENT1,
                                                        GL_COLOR_ATTACHMENT2,
                                                        GL_COLOR_ATTACHMENT3,
                                                        GL_COLOR_ATTACHMENT4,
                                                        GL_COLOR_ATTACHMENT5,
                                                        GL_COLOR_ATTACHMENT6,
                                                        GL_COLOR_ATTACHMENT7};
// The first index says whether the texture has mipmaps, the second is the filter. Filter 2 blends
// between two mip levels, so it has a value only in the mipmapped row; without mipmaps the caller
// gets kGLNoEquivalent and has to choose another filter.
const uint32_t GLTranslationTables::kMinFilters[2][3] = {
    {GL_NEAREST, GL_LINEAR, kGLNoEquivalent},
    {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR}};
// Magnification reads the base level only and GL accepts just two values for it, so filter 2 gives
// GL_LINEAR as filter 1 does.
const uint32_t GLTranslationTables::kMagFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
const uint32_t GLTranslationTables::kWrapModes[2] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// The last entry joins two bits so that one blit can copy colour and depth together. GL allows
// only GL_NEAREST filtering for a blit whose mask includes depth or stencil.
const uint32_t GLTranslationTables::kBlitMasks[4] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                                     GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
// The capabilities of the context are not consulted here. A token that belongs to an extension is
// returned even where the context lacks it, and glEnable would then raise GL_INVALID_ENUM, so
// support has to be tested before the lookup.
const uint32_t GLTranslationTables::kCapabilities[27] = {GL_BLEND,
                                                         GL_COLOR_LOGIC_OP,
                                                         GL_CULL_FACE,
                                                         GL_DEBUG_OUTPUT,
                                                         GL_DEBUG_OUTPUT_SYNCHRONOUS,
                                                         GL_DEPTH_CLAMP_EXT,
                                                         GL_DEPTH_TEST,
                                                         GL_DITHER,
                                                         GL_FRAMEBUFFER_SRGB_EXT,
                                                         GL_LINE_SMOOTH,
                                                         GL_MULTISAMPLE_EXT,
                                                         GL_POLYGON_OFFSET_FILL,
                                                         GL_POLYGON_OFFSET_LINE_NV,
                                                         GL_POLYGON_OFFSET_POINT_NV,
                                                         GL_POLYGON_SMOOTH,
                                                         GL_PRIMITIVE_RESTART,
                                                         GL_PRIMITIVE_RESTART_FIXED_INDEX,
                                                         GL_RASTERIZER_DISCARD,
                                                         GL_SAMPLE_ALPHA_TO_COVERAGE,
                                                         GL_SAMPLE_ALPHA_TO_ONE_EXT,
                                                         GL_SAMPLE_COVERAGE,
                                                         GL_SAMPLE_SHADING,
                                                         GL_SAMPLE_MASK,
                                                         GL_SCISSOR_TEST,
                                                         GL_STENCIL_TEST,
                                                         GL_TEXTURE_CUBE_MAP_SEAMLESS,
                                                         GL_PROGRAM_POINT_SIZE};
// These are single bits, not enum values, so the results of several lookups can be joined with a
// bitwise or for one glMemoryBarrier call.
const uint32_t GLTranslationTables::kMemoryBarriers[13] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,       GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT,      GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT,  GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};
// Index 0 leaves sRGB decoding on and index 1 turns it off, the reverse of what a flag meaning
// "decode" would select.
const uint32_t GLTranslationTables::kSRGBDecodes[2] = {GL_DECODE_EXT, GL_SKIP_DECODE_EXT};
// Each row lists where the sampled R, G, B and A come from. Kind 5 is {BLUE, GREEN, RED, ONE}: red
// and blue trade places and alpha reads as 1. Kind 7 gives zero colour and takes alpha from the
// red channel, which lets a one-channel red texture act as an alpha texture.
const uint32_t GLTranslationTables::kSwizzles[9][4] = {
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE},   {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},   {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED},
    {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE}};
const uint32_t GLTranslationTables::kBufferTargets[14] = {
    GL_ELEMENT_ARRAY_BUFFER,  GL_ARRAY_BUFFER,         GL_COPY_WRITE_BUFFER,        GL_COPY_READ_BUFFER,
    GL_PIXEL_PACK_BUFFER,     GL_PIXEL_UNPACK_BUFFER,  GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER,
    GL_PARAMETER_BUFFER_ARB,  GL_QUERY_BUFFER,         GL_UNIFORM_BUFFER,           GL_TRANSFORM_FEEDBACK_BUFFER,
    GL_SHADER_STORAGE_BUFFER, GL_ATOMIC_COUNTER_BUFFER};
// The first six are the object tokens of EXT_debug_label. They differ in value from the GL_BUFFER
// or GL_SHADER identifiers of KHR_debug, so they cannot be passed to glObjectLabel in their place.
const uint32_t GLTranslationTables::kLabelNamespaces[11] = {GL_BUFFER_OBJECT_EXT,
                                                            GL_SHADER_OBJECT_EXT,
                                                            GL_PROGRAM_OBJECT_EXT,
                                                            GL_VERTEX_ARRAY_OBJECT_EXT,
                                                            GL_QUERY_OBJECT_EXT,
                                                            GL_PROGRAM_PIPELINE_OBJECT_EXT,
                                                            GL_TRANSFORM_FEEDBACK,
                                                            GL_SAMPLER,
                                                            GL_TEXTURE,
                                                            GL_RENDERBUFFER,
                                                            GL_FRAMEBUFFER};

// Indexed by engine texture format. A 0 leads to the all-zero descriptor and so means that the
// format has no GL form. Several formats may share a row: 48 and 54 both give 62, since the ASTC
// internal format is the same for both.
const int32_t GLTranslationTables::kTextureFormatRows[kTextureFormatCountGLES] = {
    0,  13, 18, 1,  3,  9,  25, 15, 5,  14, 34, 36, 38, 17, 7,  19, 20, 21, 22, 23, 25,
    0,  0,  24, 0,  0,  0,  0,  0,  0,  40, 44, 42, 46, 50, 48, 49, 0,  0,  0,  0,  58,
    59, 60, 61, 52, 54, 56, 62, 64, 66, 68, 70, 72, 62, 64, 66, 68, 70, 72, 0,  0};
// Indexed by engine render texture format. It has two kinds of miss: 0 leads to the empty
// descriptor, while kGLNoEquivalent at index 21 is not a row at all and must not be used to index
// m_Formats.
const uint32_t GLTranslationTables::kRenderTextureFormatRows[kRenderTextureFormatCountGLES] = {
    3, 0, 21, 0, 15, 17, 16, 0, 11, 0, 0, 25, 23, 20, 22, 19, 12, 29, 28, 27, 7, kGLNoEquivalent, 26};

// ---- Per-context tables ----
void GLTranslationTables::Init(const GraphicsCaps& caps, GfxDeviceLevelGL level)
{
    // ES 2.0 without a framebuffer blit knows only GL_FRAMEBUFFER. Both slots then hold that
    // token, so binding for reading also replaces the binding for drawing.
    const bool separateTargets = caps.gles.hasFramebufferBlit || IsDesktopLevel(level) || IsES3OrLater(level);
    // Slot 0 is for drawing and slot 1 for reading; FramebufferTarget masks its index with 1, so
    // it cannot leave the array.
    m_FramebufferTargets[0] = separateTargets ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_FramebufferTargets[1] = separateTargets ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_TextureTargets[kTextureTarget2D] = GL_TEXTURE_2D;
    // 3D and array textures are optional, and the marker stored in their place lets a caller learn
    // from TextureTarget alone that the context lacks them.
    m_TextureTargets[kTextureTarget3D] = caps.has3DTextures ? GL_TEXTURE_3D : kGLNoEquivalent;
    m_TextureTargets[kTextureTargetCube] = GL_TEXTURE_CUBE_MAP;
    m_TextureTargets[kTextureTarget2DArray] = caps.has2DArrayTextures ? GL_TEXTURE_2D_ARRAY : kGLNoEquivalent;
    InitFormats(caps, level);
    m_VertexTypes[0] = GL_FLOAT;
    // The OES extension token has a different value from the core GL_HALF_FLOAT, and ES 2.0
    // accepts only the OES one.
    m_VertexTypes[1] = level == kGfxLevelES2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    m_VertexTypes[2] = GL_UNSIGNED_BYTE;
    m_VertexTypes[3] = GL_BYTE;
    m_VertexTypes[4] = GL_UNSIGNED_INT;
}

// An index outside the known targets gives kGLNoEquivalent rather than a read past the array. The
// array starts zeroed, so before Init even a valid index yields 0.
uint32_t GLTranslationTables::TextureTarget(int32_t targetIndex) const
{
    return targetIndex >= kTextureTarget2D && targetIndex <= kTextureTarget2DArray ? m_TextureTargets[targetIndex]
                                                                                   : kGLNoEquivalent;
}

// Rebuilds the format rows for one context. Each set call overwrites a whole row, so adjustments
// to single fields have to follow the call for that row. The order of linear and sRGB rows matters
// too, because SRGBTwin relies on the sRGB form coming directly after the linear one.
void GLTranslationTables::InitFormats(const GraphicsCaps& caps, GfxDeviceLevelGL level)
{
    const GraphicsCapsGLES& gles = caps.gles;
    // The flag values are separate bits, so adding them equals a bitwise or as long as no flag is
    // added twice. With texture storage, a half-float row gets 0x4 + 0x40 = 0x44.
    const uint32_t S = gles.hasTextureStorage ? uint32_t(kFormatFlagImmutable) : 0u;
    // True where sized internal formats can be used in the rows that test it: on levels other than
    // ES 2.0, or on ES 2.0 with texture storage, which accepts sized formats only.
    const bool U = level != kGfxLevelES2 || gles.hasTextureStorage;
    const bool srgb = gles.hasSRGB;
    const bool es2 = level == kGfxLevelES2;
    auto set = [&](int row, uint32_t internal, uint32_t format, uint32_t type, uint32_t flags, uint32_t swizzle,
                   uint32_t block) { m_Formats[row] = FormatDescGLES{internal, format, type, flags, swizzle, block}; };

    set(0, 0, 0, 0, 0, 0, 0);
    set(1, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 3, 3);
    set(3, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 4, 4);
    set(5, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S, 5, 3);
    set(9, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S, 8, 4);
    // The sRGB rows, and their unsized ES 2.0 forms.
    for (int row : {2, 6})
    {
        // The unsized sRGB extension wants the same token as internal format and as format, so
        // both arguments switch together. Without sRGB support the row still gets a usable linear
        // format, and a request for sRGB then samples without conversion.
        if (srgb)
            set(row, U ? GL_SRGB8 : GL_SRGB_EXT, U ? GL_RGB : GL_SRGB_EXT, GL_UNSIGNED_BYTE, S, row == 2 ? 3 : 5, 3);
        else
            set(row, U ? GL_RGB8 : GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, S, row == 2 ? 3 : 5, 3);
    }
    // Row 4 keeps the RGBA order with swizzle 4, and row 8 is the BGRA counterpart with swizzle 6.
    // They are the sRGB twins of rows 3 and 7.
    for (int row : {4, 8})
    {
        if (srgb)
            set(row, U ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT, U ? GL_RGBA : GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, S,
                row == 4 ? 4 : 6, 4);
        else
            set(row, U ? GL_RGBA8 : GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, S, row == 4 ? 4 : 6, 4);
    }
    set(10, U ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT, GL_RGBA, GL_UNSIGNED_BYTE, S, 8, 4);
    // BGRA sources without swizzle: GL takes the BGRA order itself.
    set(7, U ? GL_RGBA8 : GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, S, 6, 4);
    // Has to come after rows 7 and 8 are set, or those calls would put GL_RGBA back.
    if (gles.textureSwizzleSupport == 1)
    {
        m_Formats[7].format = GL_BGRA_EXT;
        m_Formats[8].format = GL_BGRA_EXT;
        // Desktop GL stores BGRA uploads in an RGBA8 texture. The ES extension wants BGRA as the
        // internal format too: sized for texture storage, and otherwise the same unsized token as
        // the format.
        m_Formats[7].internalFormat =
            IsDesktopLevel(level) ? GL_RGBA8 : (gles.hasTextureStorage ? GL_BGRA8_EXT : GL_BGRA_EXT);
    }
    set(11, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S, 4, 4);
    set(12, GL_R8, GL_RED, GL_UNSIGNED_BYTE, S, 1, 1);
    // Row 13 does not simply take S: it also stays mutable on ES 2.0 and where
    // textureSwizzleSupport is 0, even if texture storage is present.
    const bool row13Immutable = level != kGfxLevelES2 && gles.hasTextureStorage && gles.textureSwizzleSupport != 0;
    // With support level 2 the alpha data is kept in a red texture and swizzle 7 moves it into
    // alpha. The other levels use the GL_ALPHA format, which puts the data there itself.
    if (gles.textureSwizzleSupport == 2)
        set(13, GL_R8, GL_RED, GL_UNSIGNED_BYTE, row13Immutable ? uint32_t(kFormatFlagImmutable) : 0u, 7, 1);
    else
        set(13, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, row13Immutable ? uint32_t(kFormatFlagImmutable) : 0u, 7, 1);
    set(14, GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, S, 7, 2);
    set(15, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, S, 3, 2);
    set(16, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, S, 4, 2);
    set(17, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 4, 2);
    set(18, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S, 6, 2);
    // As with the vertex types, ES 2.0 needs the OES token; rows 19 to 21 share this choice.
    const uint32_t halfType = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    set(19, GL_R16F, GL_RED, halfType, S + kFormatFlagHalfFloat, 1, 2);
    set(20, GL_RG16F, GL_RG, halfType, S + kFormatFlagHalfFloat, 2, 4);
    set(21, GL_RGBA16F, GL_RGBA, halfType, S + kFormatFlagHalfFloat, 4, 8);
    set(22, GL_R32F, GL_RED, GL_FLOAT, S + kFormatFlagFloat, 1, 4);
    set(23, GL_RG32F, GL_RG, GL_FLOAT, S + kFormatFlagFloat, 2, 8);
    set(24, GL_RGB32F, GL_RGB, GL_FLOAT, S + kFormatFlagFloat, 3, 12);
    set(25, GL_RGBA32F, GL_RGBA, GL_FLOAT, S + kFormatFlagFloat, 4, 16);
    set(26, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, S, 3, 4);
    set(27, GL_R32I, GL_RED_INTEGER, GL_INT, S + kFormatFlagInteger, 1, 4);
    set(28, GL_RG32I, GL_RG_INTEGER, GL_INT, S + kFormatFlagInteger, 2, 8);
    set(29, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, S + kFormatFlagInteger, 4, 16);

    // Depth and stencil.
    const uint32_t stencilFlag = caps.supportsRenderTargetStencil ? uint32_t(kFormatFlagStencil) : 0u;
    set(30, gles.hasDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT,
        GL_UNSIGNED_SHORT, S + kFormatFlagDepth, 4, 2);
    // Row 31 takes the best depth format on offer: packed depth and stencil, then plain 24-bit
    // depth, then whatever row 30 holds. Row 30 must therefore be filled first.
    if (gles.hasPackedDepthStencil)
        set(31, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, S + kFormatFlagDepth + stencilFlag, 4, 3);
    else if (gles.hasDepth24)
        set(31, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, S + kFormatFlagDepth + stencilFlag, 4, 3);
    else
        set(31, m_Formats[30].internalFormat, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, S + kFormatFlagDepth + stencilFlag,
            4, 3);
    set(32, GL_STENCIL_INDEX8, 0, 0, S + stencilFlag, 4, 1);
    set(33, GL_COVERAGE_COMPONENT4_NV, 0, 0, S, 4, 0);

    // Compressed rows.
    const uint32_t C = S + kFormatFlagCompressed;
    // On Vivante the S3TC rows lose the immutable flag even when texture storage exists; the other
    // compressed families keep it.
    const uint32_t s3tcFlags = gles.isVivante ? kFormatFlagCompressed : C;
    // If the compressed sRGB formats are missing, rows 35, 37 and 39 repeat the linear format of
    // the row before them, so SRGBTwin still leads to a valid descriptor. Format and type are 0 in
    // compressed rows because glCompressedTexImage2D has no pixel type and is given the internal
    // format alone.
    const bool nvSRGB = gles.hasSRGBCompressed;
    set(34, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, s3tcFlags, 3, 8);
    set(35, nvSRGB ? GL_COMPRESSED_SRGB_S3TC_DXT1_NV : GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, s3tcFlags, 3, 8);
    set(36, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, s3tcFlags, 4, 16);
    set(37, nvSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_NV : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, s3tcFlags, 4, 16);
    set(38, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, s3tcFlags, 4, 16);
    set(39, nvSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_NV : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, s3tcFlags, 4, 16);
    // The PVRTC rows have their own sRGB capability, separate from the S3TC one, with the same
    // fallback to the linear format.
    const bool pvrtcSRGB = gles.hasPVRTCSRGB;
    set(40, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, C, 3, 32);
    set(41, pvrtcSRGB ? GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, C, 3, 32);
    set(42, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, C, 3, 32);
    set(43, pvrtcSRGB ? GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, C, 3, 32);
    set(44, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, C, 4, 32);
    set(45, pvrtcSRGB ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, C, 4,
        32);
    set(46, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, C, 4, 32);
    set(47, pvrtcSRGB ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, C, 4,
        32);
    set(48, GL_ATC_RGB_AMD, 0, 0, C, 3, 8);
    set(49, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, C, 4, 16);
    // Used for rows 50 to 61. With texture storage the sum is 0x4 + 0x1 + 0x2 = 0x7. Rows 50 and
    // 51 hold ETC1 on ES 2.0 and ETC2 elsewhere, which works for the same data because ETC2
    // decoders also read ETC1 blocks.
    const uint32_t E = C + kFormatFlagDropsSubBlockMips;
    set(50, es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2, 0, 0, E, 3, 8);
    set(51, es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_SRGB8_ETC2, 0, 0, E, 3, 8);
    set(52, GL_COMPRESSED_RGB8_ETC2, 0, 0, E, 3, 8);
    set(53, GL_COMPRESSED_SRGB8_ETC2, 0, 0, E, 3, 8);
    set(54, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, E, 4, 8);
    set(55, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, E, 4, 8);
    set(56, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, E, 4, 16);
    set(57, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, E, 4, 16);
    set(58, GL_COMPRESSED_R11_EAC, 0, 0, E, 1, 8);
    set(59, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, E, 1, 8);
    set(60, GL_COMPRESSED_RG11_EAC, 0, 0, E, 2, 16);
    set(61, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, E, 2, 16);
    // Linear and sRGB alternate, so even rows are linear and odd rows sRGB: i = 5 fills row 67
    // with the 6x6 sRGB format, the twin of row 66.
    const uint32_t astc[12] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,
                               GL_COMPRESSED_RGBA_ASTC_5x5_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,
                               GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,
                               GL_COMPRESSED_RGBA_ASTC_8x8_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
                               GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR,
                               GL_COMPRESSED_RGBA_ASTC_12x12_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};
    // An ASTC block takes 16 bytes whatever its footprint, so the block size is the same for the
    // twelve rows.
    for (int i = 0; i < 12; ++i)
        set(62 + i, astc[i], 0, 0, C, 4, 16);
}

// Listed rows have their sRGB form in the next row. Other rows come back unchanged, which covers
// formats without an sRGB form, such as the float rows, and rows that are already sRGB, so
// applying it twice does no harm: 3 gives 4, and 4 stays 4.
int32_t GLTranslationTables::SRGBTwin(int32_t row)
{
    switch (row)
    {
    case 1:
    case 3:
    case 5:
    case 7:
    case 9:
    case 34:
    case 36:
    case 38:
    case 40:
    case 42:
    case 44:
    case 46:
    case 50:
    case 52:
    case 54:
    case 56:
    case 62:
    case 64:
    case 66:
    case 68:
    case 70:
    case 72:
        return row + 1;
    default:
        return row;
    }
}

// Looks up the linear row first and then moves to its twin on request. Format 10 gives row 34, or
// 35 with srgb set; format 15 gives row 19 either way, as half floats have no twin.
int32_t GLTranslationTables::RowOfTextureFormat(int32_t textureFormat, bool srgb) const
{
    // Out-of-range formats end at the empty row 0, the same answer as for a format that has no GL
    // form.
    if (textureFormat < 0 || textureFormat >= kTextureFormatCountGLES)
        return 0;
    const int32_t row = kTextureFormatRows[textureFormat];
    return srgb ? SRGBTwin(row) : row;
}

// Works as RowOfTextureFormat does, with one more outcome: the result may be kGLNoEquivalent cast
// to a signed value. Format does not check its argument, so callers have to test for that marker
// before using the row.
int32_t GLTranslationTables::RowOfRenderTextureFormat(int32_t renderTextureFormat, bool srgb) const
{
    if (renderTextureFormat < 0 || renderTextureFormat >= kRenderTextureFormatCountGLES)
        return 0;
    const uint32_t row = kRenderTextureFormatRows[renderTextureFormat];
    // Leaves before SRGBTwin because the marker is not a row number.
    if (row == kGLNoEquivalent)
        return int32_t(row);
    return srgb ? SRGBTwin(int32_t(row)) : int32_t(row);
}

// Only 1 and 2 name a depth format; other values, including 0, give the empty row. What row 31
// really contains depends on the choice made in InitFormats.
int32_t GLTranslationTables::RowOfDepthFormat(int32_t depthFormat)
{
    return depthFormat == 1 ? kFormatRowDepth16 : depthFormat == 2 ? kFormatRowDepth24Stencil8 : 0;
}

// The inverse of ShaderStage, done as a scan over the six entries: GL_FRAGMENT_SHADER gives 4.
uint32_t GLTranslationTables::StageOfShaderType(uint32_t glType)
{
    for (uint32_t stage = 0; stage < 6; ++stage)
        if (kShaderStages[stage] == glType)
            return stage;
    return kGLNoEquivalent;
}

// Maps a GL internal format to a row without looking at m_Formats, so it is static and gives the
// same answer in every context. It is not an exact inverse of Format: outside ES 2.0, rows 50 and
// 52 both hold GL_COMPRESSED_RGB8_ETC2, and the lookup answers 52.
int32_t GLTranslationTables::RowOfInternalFormat(uint32_t internalFormat)
{
    switch (internalFormat)
    {
    case GL_ALPHA:
    case GL_ALPHA8_EXT:
        return 13;
    case GL_ALPHA16:
        return 14;
    case GL_RGB8:
        return 1;
    case GL_RGBA4:
        return 17;
    case GL_RGB5_A1:
        return 16;
    case GL_RGB10_A2:
        return 11;
    case GL_DEPTH_COMPONENT16:
    // Both depth tokens share row 30 because InitFormats stores one or the other there.
    case GL_DEPTH_COMPONENT16_NONLINEAR_NV:
        return 30;
    case GL_DEPTH_COMPONENT24:
    // Likewise, row 31 may hold either of these, depending on the context.
    case GL_DEPTH24_STENCIL8:
        return 31;
    case GL_R16_EXT:
    case GL_R16F:
        return 19;
    case GL_R32F:
        return 22;
    case GL_RG16F:
        return 20;
    case GL_RG32F:
        return 23;
    case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
        return 34;
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
        return 36;
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
        return 38;
    case GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD:
        return 49;
    case GL_RGBA32F:
        return 25;
    case GL_RGB32F:
        return 24;
    case GL_RGBA16F:
        return 21;
    case GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT:
        return 41;
    case GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT:
        return 43;
    case GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT:
        return 45;
    case GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT:
        return 47;
    case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG:
        return 42;
    case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG:
        return 40;
    case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG:
        return 46;
    case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG:
        return 44;
    case GL_R11F_G11F_B10F:
        return 26;
    case GL_SRGB8:
        return 2;
    case GL_SRGB_ALPHA_EXT:
    // The unsized and the sized token meet in row 4, which holds the one that suits the context.
    case GL_SRGB8_ALPHA8:
        return 4;
    case GL_COMPRESSED_SRGB_S3TC_DXT1_NV:
        return 35;
    case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_NV:
        return 37;
    case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_NV:
        return 39;
    case GL_ATC_RGB_AMD:
        return 48;
    case GL_RGB565:
        return 15;
    case GL_ETC1_RGB8_OES:
        return 50;
    case GL_COMPRESSED_R11_EAC:
        return 58;
    case GL_COMPRESSED_SIGNED_R11_EAC:
        return 59;
    case GL_COMPRESSED_RG11_EAC:
        return 60;
    case GL_COMPRESSED_SIGNED_RG11_EAC:
        return 61;
    case GL_COMPRESSED_RGB8_ETC2:
        return 52;
    case GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2:
        return 54;
    case GL_COMPRESSED_RGBA8_ETC2_EAC:
        return 56;
    case GL_BGRA8_EXT:
        return 7;
    // The ASTC cases repeat the numbering of the loop in InitFormats: even rows for the linear
    // formats here, odd rows for the sRGB formats below.
    case GL_COMPRESSED_RGBA_ASTC_4x4_KHR:
        return 62;
    case GL_COMPRESSED_RGBA_ASTC_5x5_KHR:
        return 64;
    case GL_COMPRESSED_RGBA_ASTC_6x6_KHR:
        return 66;
    case GL_COMPRESSED_RGBA_ASTC_8x8_KHR:
        return 68;
    case GL_COMPRESSED_RGBA_ASTC_10x10_KHR:
        return 70;
    case GL_COMPRESSED_RGBA_ASTC_12x12_KHR:
        return 72;
    case GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR:
        return 63;
    case GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR:
        return 65;
    case GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR:
        return 67;
    case GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR:
        return 69;
    case GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR:
        return 71;
    case GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR:
        return 73;
    // GL_RGBA8 has no case of its own and reaches row 3 this way. An unlisted token gets the same
    // answer, so the result does not tell whether the token was recognised.
    default:
        return 3;
    }
}

// ---- State conversion ----
BlendStateGLES ConvertBlendStateGLES(const DeviceBlendState& state)
{
    // The enum values index the tables unchecked, so factors must be below 11 and operations below
    // 36. GL enum tokens fit in 16 bits, which allows the compact fields.
    BlendStateGLES result;
    // The engine record is kept beside the GL values, so the original state stays available from
    // the result.
    result.source = state;
    result.srcColor = uint16_t(GLTranslationTables::BlendFactor(state.srcBlend));
    result.dstColor = uint16_t(GLTranslationTables::BlendFactor(state.dstBlend));
    result.srcAlpha = uint16_t(GLTranslationTables::BlendFactor(state.srcBlendAlpha));
    result.dstAlpha = uint16_t(GLTranslationTables::BlendFactor(state.dstBlendAlpha));
    result.colorOp = uint16_t(GLTranslationTables::BlendOperation(state.blendOp));
    result.alphaOp = uint16_t(GLTranslationTables::BlendOperation(state.blendOpAlpha));
    // Positions of GL_MIN and GL_MAX in kBlendOperations.
    auto isMinMax = [](uint8_t op) { return op == 3 || op == 4; };
    auto isAdvanced = [](uint8_t op) { return op >= 21 && op <= 35; };
    // Colour and alpha are tested together, so one special operation is enough to set the bit. A
    // colour operation of 3 with an alpha operation of 21 gives 1 | 2 = 3. Logical operations set
    // neither bit.
    if (isMinMax(state.blendOp) || isMinMax(state.blendOpAlpha))
        result.featureClass |= 1;
    if (isAdvanced(state.blendOp) || isAdvanced(state.blendOpAlpha))
        result.featureClass |= 2;
    return result;
}

// Front and back faces are translated separately, so two-sided stencil needs no special case.
// Functions must lie in 0 to 8 and operations in 0 to 7, since the lookups do not check.
StencilStateGLES ConvertStencilStateGLES(const DeviceStencilState& state)
{
    StencilStateGLES result;
    result.source = state;
    result.frontFunc = uint16_t(GLTranslationTables::CompareFunction(state.front.func));
    result.frontPass = uint16_t(GLTranslationTables::StencilOperation(state.front.pass));
    result.frontFail = uint16_t(GLTranslationTables::StencilOperation(state.front.fail));
    result.frontDepthFail = uint16_t(GLTranslationTables::StencilOperation(state.front.depthFail));
    result.backFunc = uint16_t(GLTranslationTables::CompareFunction(state.back.func));
    result.backPass = uint16_t(GLTranslationTables::StencilOperation(state.back.pass));
    result.backFail = uint16_t(GLTranslationTables::StencilOperation(state.back.fail));
    result.backDepthFail = uint16_t(GLTranslationTables::StencilOperation(state.back.depthFail));
    return result;
}
