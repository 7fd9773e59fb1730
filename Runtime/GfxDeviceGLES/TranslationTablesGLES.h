#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include <cstdint>

struct GraphicsCaps;

// Flags of a GL format-table row.
enum FormatFlagGLES : uint32_t
{
    kFormatFlagCompressed = 0x1,
    kFormatFlagDropsSubBlockMips = 0x2,
    kFormatFlagImmutable = 0x4,
    kFormatFlagDepth = 0x8,
    kFormatFlagStencil = 0x10,
    kFormatFlagFloat = 0x20,
    kFormatFlagHalfFloat = 0x40,
    kFormatFlagInteger = 0x80,
};

// One row of the GL format table.
struct FormatDescGLES
{
    uint32_t internalFormat = 0;
    uint32_t format = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    uint32_t swizzle = 0;
    uint32_t blockSize = 0;
};

constexpr int kFormatRowCount = 74;
constexpr int kTextureFormatCountGLES = 62;
constexpr int kRenderTextureFormatCountGLES = 23;
// Format rows the device and the shell name directly.
constexpr int32_t kFormatRowRGBA8 = 3;
constexpr int32_t kFormatRowDepth16 = 30;
constexpr int32_t kFormatRowDepth24Stencil8 = 31;
constexpr int32_t kFormatRowStencil8 = 32;

// The engine's enums in GL terms: per-context tables filled once from the
// capabilities, and fixed ones. Every lookup is total over its index range;
// kGLNoEquivalent marks what GL lacks.
class GLTranslationTables
{
public:
    void Init(const GraphicsCaps& caps, GfxDeviceLevelGL level);
    void InitFormats(const GraphicsCaps& caps, GfxDeviceLevelGL level);

    uint32_t FramebufferTarget(int index) const { return m_FramebufferTargets[index & 1]; }
    uint32_t TextureTarget(int32_t targetIndex) const;
    const FormatDescGLES& Format(int32_t row) const { return m_Formats[row]; }
    // Rows of engine formats; the sRGB flag picks the row's sRGB twin.
    int32_t RowOfTextureFormat(int32_t textureFormat, bool srgb) const;
    int32_t RowOfRenderTextureFormat(int32_t renderTextureFormat, bool srgb) const;
    static int32_t RowOfDepthFormat(int32_t depthFormat);
    static int32_t SRGBTwin(int32_t row);
    static int32_t RowOfInternalFormat(uint32_t internalFormat);
    uint32_t BufferTarget(int32_t targetIndex) const { return kBufferTargets[targetIndex]; }
    uint32_t VertexType(int32_t vertexFormat) const { return m_VertexTypes[vertexFormat]; }
    static uint32_t LabelNamespace(int32_t index) { return kLabelNamespaces[index]; }

    // ---- Fixed tables ----
    static uint32_t CompareFunction(int32_t index) { return kCompareFunctions[index]; }
    static uint32_t StencilOperation(int32_t index) { return kStencilOperations[index]; }
    static uint32_t BlendFactor(int32_t index) { return kBlendFactors[index]; }
    static uint32_t BlendOperation(int32_t index) { return kBlendOperations[index]; }
    static uint32_t ShaderStage(int32_t stage) { return kShaderStages[stage]; }
    // kGLNoEquivalent for a GL type that is none of the six stages.
    static uint32_t StageOfShaderType(uint32_t glType);
    static uint32_t Topology(int32_t topology) { return kTopologies[topology]; }
    static uint32_t DrawBuffer(int32_t index) { return kDrawBuffers[index]; }
    static uint32_t MinFilter(int32_t filter, bool mipmaps) { return kMinFilters[mipmaps ? 1 : 0][filter]; }
    static uint32_t MagFilter(int32_t filter) { return kMagFilters[filter]; }
    static uint32_t WrapMode(int32_t wrap) { return kWrapModes[wrap]; }
    static uint32_t BlitMask(int32_t index) { return kBlitMasks[index]; }
    static uint32_t Capability(int32_t index) { return kCapabilities[index]; }
    static uint32_t MemoryBarrier(int32_t index) { return kMemoryBarriers[index]; }
    static uint32_t SRGBDecode(int32_t index) { return kSRGBDecodes[index]; }
    // Sources for R, G, B, A of a swizzle kind.
    static const uint32_t* Swizzle(int32_t kind) { return kSwizzles[kind]; }

    static const uint32_t kCompareFunctions[9];
    static const uint32_t kStencilOperations[8];
    static const uint32_t kBlendFactors[11];
    static const uint32_t kBlendOperations[36];
    static const uint32_t kShaderStages[6];
    static const uint32_t kTopologies[6];
    static const uint32_t kDrawBuffers[11];
    static const uint32_t kMinFilters[2][3];
    static const uint32_t kMagFilters[3];
    static const uint32_t kWrapModes[2];
    static const uint32_t kBlitMasks[4];
    static const uint32_t kCapabilities[27];
    static const uint32_t kMemoryBarriers[13];
    static const uint32_t kSRGBDecodes[2];
    static const uint32_t kSwizzles[9][4];
    static const uint32_t kBufferTargets[14];
    static const uint32_t kLabelNamespaces[11];
    static const int32_t kTextureFormatRows[kTextureFormatCountGLES];
    static const uint32_t kRenderTextureFormatRows[kRenderTextureFormatCountGLES];

private:
    uint32_t m_FramebufferTargets[2] = {};
    uint32_t m_TextureTargets[6] = {};
    FormatDescGLES m_Formats[kFormatRowCount] = {};
    uint32_t m_VertexTypes[5] = {};
};

// The engine blend and stencil records with their GL values beside them.
struct BlendStateGLES
{
    DeviceBlendState source;
    uint16_t srcColor = 0, dstColor = 0, srcAlpha = 0, dstAlpha = 0, colorOp = 0, alphaOp = 0;
    // 0 plain, 1 min or max, 2 advanced, 3 both.
    int32_t featureClass = 0;
};
struct StencilStateGLES
{
    DeviceStencilState source;
    uint16_t frontFunc = 0, frontPass = 0, frontFail = 0, frontDepthFail = 0;
    uint16_t backFunc = 0, backPass = 0, backFail = 0, backDepthFail = 0;
};
BlendStateGLES ConvertBlendStateGLES(const DeviceBlendState& state);
StencilStateGLES ConvertStencilStateGLES(const DeviceStencilState& state);
