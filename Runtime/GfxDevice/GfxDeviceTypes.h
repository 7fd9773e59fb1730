#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The plain records that pass through the device operations: texture IDs, state
// descriptions, render-surface records, shader-input assignments, vertex layouts,
// buffers and draw ranges.

// ---- Textures ----
// A process-wide texture handle; 0 means no texture. IDs are never reused.
struct TextureID
{
    uint32_t id = 0;
    bool operator==(const TextureID&) const = default;
};

// One texture binding of SetTextures: unit, sampler unit, texture.
struct TextureBinding
{
    int32_t textureUnit = 0;
    int32_t samplerUnit = 0;
    TextureID texture;
};

// ---- Rectangles ----
struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const RectInt&) const = default;
};

// ---- State descriptions ----
// Passed by value to the Create*State operations; each device keeps one object per
// distinct description, so bound states compare by pointer.
struct DeviceBlendState
{
    uint32_t renderTargetWriteMask = 15; // bit 3 red, 2 green, 1 blue, 0 alpha
    uint8_t srcBlend = 1;
    uint8_t dstBlend = 0;
    uint8_t srcBlendAlpha = 1;
    uint8_t dstBlendAlpha = 0;
    uint8_t blendOp = 0;
    uint8_t blendOpAlpha = 0;
    uint8_t alphaToMask = 0;
    // Explicit, so that descriptions compared as raw bytes (the devices' state
    // caches) never compare stray padding: it is part of the key.
    uint8_t pad = 0;
    bool operator==(const DeviceBlendState&) const = default;
};

struct DeviceDepthState
{
    uint8_t depthWrite = 1;
    uint8_t depthFunc = 4;
    bool operator==(const DeviceDepthState&) const = default;
};

struct DeviceStencilFace
{
    uint8_t func = 8;
    uint8_t pass = 0;
    uint8_t fail = 0;
    uint8_t depthFail = 0;
    bool operator==(const DeviceStencilFace&) const = default;
};

struct DeviceStencilState
{
    uint8_t enabled = 0;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    uint8_t pad = 0; // as the blend state's
    DeviceStencilFace front;
    DeviceStencilFace back;
    bool operator==(const DeviceStencilState&) const = default;
};

struct DeviceRasterState
{
    int32_t cullMode = 2;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
    bool operator==(const DeviceRasterState&) const = default;
};

// ---- Render surfaces ----
enum RenderSurfaceFlags : uint32_t
{
    kRenderSurfaceFlagCreationFailed = 0x40,
};

// The head every device's surface record starts with; the device's own part
// follows (RenderSurfaceStructMemorySize gives the whole record's size).
struct RenderSurfaceBase
{
    TextureID textureID;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0; // slice count
    int32_t samples = 1;
    uint32_t flags = 0;
    int32_t dimension = 0;
    uint8_t isColor = 0;
    uint8_t isBackBuffer = 0;
    // Load and store actions the next binding uses (0 keep, 2 contents not needed),
    // set by a discard and consumed when the surface is bound.
    uint8_t loadAction = 0;
    uint8_t storeAction = 0;
};

constexpr int kMaxColorRenderTargets = 8;

// A setup with this flag is applied even when it equals the current one.
constexpr uint32_t kRenderTargetFlagForceApply = 0x10;

// What SetRenderTargets binds.
struct RenderTargetSetup
{
    RenderSurfaceBase* color[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1;
    int32_t depthSlice = 0;
    uint32_t flags = 0;
    uint8_t colorLoadAction[kMaxColorRenderTargets] = {};
    uint8_t colorStoreAction[kMaxColorRenderTargets] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

// ---- Shader inputs ----
constexpr int kVertexInputCount = 28;
constexpr uint8_t kNoShaderChannel = 0xFF;

// Which source channel feeds each vertex input of a program (36 bytes).
struct ChannelAssigns
{
    uint32_t targetMask = 0; // bit t: input t is fed
    uint32_t sourceMask = 0; // bit c: channel c is read
    uint8_t channels[kVertexInputCount];

    ChannelAssigns() { std::memset(channels, kNoShaderChannel, sizeof(channels)); }
    bool operator==(const ChannelAssigns& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};
static_assert(sizeof(ChannelAssigns) == 36);

// Vertex channels of mesh data.
enum ShaderChannel : int32_t
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTexCoord2 = 5,
    kShaderChannelTexCoord3 = 6,
    kShaderChannelTangent = 7,
    kShaderChannelCount = 8,
};

// Channel formats of a vertex layout.
enum ChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
    // Only laid out and copied as it is: never converted or byte-swapped.
    kChannelFormatUInt32 = 4,
};

uint32_t GetVertexChannelFormatSize(uint8_t format);

// One channel of a vertex layout; dimension 0 means absent.
struct VertexChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;
};

// The key of the vertex declaration cache: eight channels, compared as 32 bytes.
struct VertexChannelsLayout
{
    VertexChannelInfo channels[kShaderChannelCount];

    bool operator<(const VertexChannelsLayout& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
    bool operator==(const VertexChannelsLayout& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};
static_assert(sizeof(VertexChannelsLayout) == 32);

// A device's object for one vertex layout; devices derive their own.
class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() = default;
};

// ---- Buffers ----
enum GfxBufferKind : int32_t
{
    kGfxBufferKindVertex = 0,
    kGfxBufferKindIndex = 1,
};

// A device buffer. Devices derive their own and link each into the device's live
// list of its kind.
class GfxBuffer
{
public:
    explicit GfxBuffer(GfxBufferKind kind) : m_Kind(kind) {}
    virtual ~GfxBuffer() = default;
    GfxBufferKind GetKind() const { return m_Kind; }
    size_t GetSize() const { return m_Size; }
    void SetSize(size_t size) { m_Size = size; }

    // The device's live list of this kind.
    GfxBuffer* listPrevious = nullptr;
    GfxBuffer* listNext = nullptr;

private:
    GfxBufferKind m_Kind;
    size_t m_Size = 0;
};

constexpr int kMaxVertexStreams = 4;

struct VertexStreamSource
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// One range of a DrawBuffers call.
struct DrawBuffersRange
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
    // Ranges travel in the threaded device's stream as 32-byte records.
    uint32_t padding = 0;
};
static_assert(sizeof(DrawBuffersRange) == 32);

// ---- Compute ----
using ComputeBufferID = uint32_t;
struct ComputeProgramHandle
{
    void* object = nullptr;
    bool IsValid() const { return object != nullptr; }
};
struct ConstantBufferHandle
{
    void* object = nullptr;
};
