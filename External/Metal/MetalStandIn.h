#pragma once

#include "External/Foundation/NSClassRegistry.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The subset of the Metal framework the Metal device uses, as a recording
// layer. Objects are reference counted (Retain/Release, or MetalRef); every call
// that reaches the "GPU" is written to the log as one line naming objects by
// their serial numbers ("buffer#12"), so that two runs can be compared line by
// line. Command buffers and encoders come from pools, so a steady frame takes no
// heap block.
namespace metal
{
// ---- The log ----
// Off by default. Lines go to the callback when one is set, else are kept.
void SetLogEnabled(bool enabled);
bool IsLogEnabled();
void SetLogSink(std::function<void(const std::string&)> sink);
std::vector<std::string> TakeLog();
void LogLine(const std::string& line);
// Numbers objects from 1 again (a new run).
void ResetSerials();

// ---- Failure on demand ----
// The next library (or pipeline) creation whose source (or label) contains the
// text fails; an empty text turns it off.
void FailLibrariesContaining(const std::string& text);
void FailPipelinesLabelled(const std::string& text);
// Completion handlers run this long after the commit (milliseconds).
void SetCompletionDelay(int milliseconds);
// Completes every committed command buffer now, and waits until they have.
void DrainGpu();

enum class PixelFormat : uint32_t
{
    Invalid,
    A8Unorm,
    R8Unorm,
    R8Unorm_sRGB,
    R16Unorm,
    R16Float,
    R32Float,
    RG16Float,
    RG32Float,
    B5G6R5Unorm,
    ABGR4Unorm,
    A1BGR5Unorm,
    RGBA8Unorm,
    RGBA8Unorm_sRGB,
    BGRA8Unorm,
    BGRA8Unorm_sRGB,
    RGB10A2Unorm,
    RG11B10Float,
    RGBA16Float,
    RGBA32Float,
    RGBA32Uint,
    RG32Uint,
    R32Uint,
    PVRTC_RGB_2BPP,
    PVRTC_RGBA_2BPP,
    PVRTC_RGB_4BPP,
    PVRTC_RGBA_4BPP,
    EAC_R11Unorm,
    EAC_R11Snorm,
    EAC_RG11Unorm,
    EAC_RG11Snorm,
    ETC2_RGB8,
    ETC2_RGB8A1,
    EAC_RGBA8,
    ASTC_4x4,
    ASTC_5x5,
    ASTC_6x6,
    ASTC_8x8,
    ASTC_10x10,
    ASTC_12x12,
    Depth32Float,
    Stencil8,
    PVRTC_RGB_2BPP_sRGB,
    PVRTC_RGBA_2BPP_sRGB,
    PVRTC_RGB_4BPP_sRGB,
    PVRTC_RGBA_4BPP_sRGB,
    ETC2_RGB8_sRGB,
    ETC2_RGB8A1_sRGB,
    EAC_RGBA8_sRGB,
    ASTC_4x4_sRGB,
    ASTC_5x5_sRGB,
    ASTC_6x6_sRGB,
    ASTC_8x8_sRGB,
    ASTC_10x10_sRGB,
    ASTC_12x12_sRGB,
};
const char* PixelFormatName(PixelFormat format);
// Bytes per pixel of an uncompressed format; 0 for block-compressed ones.
uint32_t BytesPerPixel(PixelFormat format);

enum class LoadAction : uint32_t { DontCare, Load, Clear };
enum class StoreAction : uint32_t { DontCare, Store, MultisampleResolve };
enum class TextureType : uint32_t { Type2D, Type2DMultisample, Type3D, TypeCube, Type2DArray };
enum class PrimitiveType : uint32_t { Point, Line, LineStrip, Triangle, TriangleStrip };
enum class CullMode : uint32_t { None, Front, Back };
enum class Winding : uint32_t { Clockwise, CounterClockwise };
enum class FillMode : uint32_t { Fill, Lines };
enum class CompareFunction : uint32_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class VertexFormat : uint32_t { Invalid, Float, Float2, Float3, Float4, Half2, Half3, Half4, UChar4Normalized, UChar2, UChar3, UChar4 };

// ---- Objects ----
class Object
{
public:
    explicit Object(const char* kind);
    // Unnumbered (0) until Renumber: objects made ahead for a pool take their
    // number when they are first handed out, as recycled ones do.
    Object(const char* kind, bool numbered);
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    // "kind#serial", the name logs use.
    std::string Name() const;
    void SetLabel(const std::string& label);
    const std::string& GetLabel() const { return m_Label; }

    // A pooled object taken again counts as a new object.
    void Renumber();
    void ResetReferences() { m_References.store(1, std::memory_order_relaxed); }

protected:
    // Pooled objects go back to their pool instead of being deleted.
    virtual void Recycle() { delete this; }

private:
    std::atomic<int32_t> m_References{1};
    const char* m_Kind;
    uint32_t m_Serial;
    std::string m_Label;
};

// A reference that retains what it holds.
template <typename T> class MetalRef
{
public:
    MetalRef() = default;
    // Takes over a reference the caller already owns (a "new..." result).
    static MetalRef Adopt(T* object)
    {
        MetalRef ref;
        ref.m_Object = object;
        return ref;
    }
    // Takes a reference of its own to an object another holder keeps.
    static MetalRef Retaining(T* object)
    {
        if (object != nullptr)
            object->Retain();
        return Adopt(object);
    }
    MetalRef(const MetalRef& other) : m_Object(other.m_Object)
    {
        if (m_Object != nullptr)
            m_Object->Retain();
    }
    MetalRef(MetalRef&& other) noexcept : m_Object(other.m_Object) { other.m_Object = nullptr; }
    MetalRef& operator=(MetalRef other) noexcept
    {
        std::swap(m_Object, other.m_Object);
        return *this;
    }
    ~MetalRef()
    {
        if (m_Object != nullptr)
            m_Object->Release();
    }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    T* Get() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    bool operator==(const MetalRef& other) const { return m_Object == other.m_Object; }

private:
    T* m_Object = nullptr;
};

class Buffer : public Object
{
public:
    explicit Buffer(size_t length);
    uint8_t* Contents() { return m_Bytes.data(); }
    size_t Length() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};

// The framework's class "MTLTextureDescriptor": the stand-in registers it with the
// runtime's classes, and the shell makes its descriptors through the class it
// looks up by name (the record's alloc gives a new one with these defaults).
struct TextureDescriptor : NSObject
{
    TextureType type = TextureType::Type2D;
    PixelFormat pixelFormat = PixelFormat::RGBA8Unorm;
    uint32_t width = 1, height = 1, depth = 1, mipmapLevelCount = 1, sampleCount = 1, arrayLength = 1;
};

struct Region
{
    uint32_t x = 0, y = 0, z = 0, width = 0, height = 0, depth = 1;
};

class Texture : public Object
{
public:
    explicit Texture(const TextureDescriptor& descriptor);
    const TextureDescriptor& Descriptor() const { return m_Descriptor; }
    PixelFormat Format() const { return m_Descriptor.pixelFormat; }
    uint32_t Width() const { return m_Descriptor.width; }
    uint32_t Height() const { return m_Descriptor.height; }
    uint32_t Slices() const;
    void ReplaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t rowBytes);
    void GetBytes(void* bytes, size_t rowBytes, const Region& region, uint32_t level, uint32_t slice = 0) const;
    // The pixels of a level and slice (uncompressed formats: width x height x depth x bpp).
    std::vector<uint8_t>& Level(uint32_t level, uint32_t slice = 0);
    void Fill(uint32_t slice, const void* pixel, uint32_t pixelBytes);

private:
    TextureDescriptor m_Descriptor;
    std::vector<std::vector<uint8_t>> m_Levels; // slice-major
};

class Function : public Object
{
public:
    explicit Function(const std::string& name) : Object("function"), name(name) {}
    std::string name;
};

class Library : public Object
{
public:
    explicit Library(std::string source) : Object("library"), m_Source(std::move(source)) {}
    // Null when the source has no function of that name.
    Function* NewFunctionWithName(const std::string& name);

private:
    std::string m_Source;
};

struct VertexAttribute
{
    VertexFormat format = VertexFormat::Invalid;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};
struct VertexLayout
{
    uint32_t stride = 0;
    bool constantStep = false; // step function constant, step rate 0
};
struct VertexDescriptor
{
    VertexAttribute attributes[16];
    VertexLayout layouts[8];
};
struct ColorAttachmentPipeline
{
    PixelFormat pixelFormat = PixelFormat::Invalid;
    bool blendingEnabled = false;
    uint32_t rgbOp = 0, alphaOp = 0, srcRGB = 1, dstRGB = 0, srcAlpha = 1, dstAlpha = 0;
    uint32_t writeMask = 15;
};
struct RenderPipelineDescriptor
{
    Function* vertexFunction = nullptr;
    Function* fragmentFunction = nullptr;
    ColorAttachmentPipeline colorAttachments[8];
    PixelFormat depthAttachmentPixelFormat = PixelFormat::Invalid;
    PixelFormat stencilAttachmentPixelFormat = PixelFormat::Invalid;
    uint32_t sampleCount = 1;
    bool alphaToCoverage = false;
    VertexDescriptor vertexDescriptor;
    std::string label;
};
class RenderPipelineState : public Object
{
public:
    RenderPipelineState() : Object("pipeline") {}
};

struct StencilDescriptor
{
    CompareFunction compare = CompareFunction::Always;
    uint32_t stencilFail = 0, depthFail = 0, pass = 0;
    uint32_t readMask = 0xFF, writeMask = 0xFF;
};
struct DepthStencilDescriptor
{
    CompareFunction depthCompare = CompareFunction::Always;
    bool depthWriteEnabled = false;
    bool hasFront = false, hasBack = false;
    StencilDescriptor front, back;
    std::string label;
};
class DepthStencilState : public Object
{
public:
    DepthStencilState() : Object("depthstencil") {}
};

struct SamplerDescriptor
{
    bool linearMinMag = false;
    bool linearMip = false;
    uint32_t maxAnisotropy = 1;
    bool clamp = false;
    std::string label;
};
class SamplerState : public Object
{
public:
    SamplerState() : Object("sampler") {}
};

struct RenderPassAttachment
{
    Texture* texture = nullptr;
    Texture* resolveTexture = nullptr;
    uint32_t level = 0, slice = 0;
    LoadAction loadAction = LoadAction::DontCare;
    StoreAction storeAction = StoreAction::DontCare;
    double clearColor[4] = {0, 0, 0, 0};
    double clearDepth = 1.0;
    uint32_t clearStencil = 0;
};
struct RenderPassDescriptor
{
    RenderPassAttachment colorAttachments[8];
    RenderPassAttachment depthAttachment;
    RenderPassAttachment stencilAttachment;
};

struct Viewport
{
    double x, y, width, height, znear, zfar;
};
struct ScissorRect
{
    uint32_t x, y, width, height;
};

class CommandBuffer;

class RenderCommandEncoder : public Object
{
public:
    RenderCommandEncoder() : Object("encoder") {}
    void SetViewport(const Viewport& viewport);
    void SetScissorRect(const ScissorRect& rect);
    void SetRenderPipelineState(RenderPipelineState* state);
    void SetDepthStencilState(DepthStencilState* state);
    void SetStencilReferenceValue(uint32_t value);
    void SetCullMode(CullMode mode);
    void SetFrontFacingWinding(Winding winding);
    void SetDepthBias(float bias, float slopeScale, float clamp);
    void SetTriangleFillMode(FillMode mode);
    void SetVertexBuffer(Buffer* buffer, size_t offset, uint32_t index);
    void SetFragmentBuffer(Buffer* buffer, size_t offset, uint32_t index);
    void SetVertexTexture(Texture* texture, uint32_t index);
    void SetFragmentTexture(Texture* texture, uint32_t index);
    void SetVertexSamplerState(SamplerState* sampler, uint32_t index);
    void SetFragmentSamplerState(SamplerState* sampler, uint32_t index);
    void DrawPrimitives(PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount);
    void DrawIndexedPrimitives(PrimitiveType type, uint32_t indexCount, Buffer* indexBuffer, size_t indexOffset);
    void EndEncoding();

private:
    friend class CommandBuffer;
    void Begin(CommandBuffer& owner, const RenderPassDescriptor& descriptor);
    void Recycle() override;
    RenderPassDescriptor m_Pass;
};

class BlitCommandEncoder : public Object
{
public:
    BlitCommandEncoder() : Object("blit") {}
    void CopyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, Region sourceRegion,
                         Texture* destination, uint32_t destinationSlice, uint32_t destinationLevel, uint32_t x,
                         uint32_t y);
    void GenerateMipmaps(Texture* texture);
    void EndEncoding();

private:
    void Recycle() override;
};

class Drawable;

class CommandBuffer : public Object
{
public:
    CommandBuffer() : Object("commandbuffer") {}
    explicit CommandBuffer(bool numbered) : Object("commandbuffer", numbered) {}
    void Enqueue();
    RenderCommandEncoder* RenderCommandEncoderWithDescriptor(const RenderPassDescriptor& descriptor);
    BlitCommandEncoder* NewBlitCommandEncoder();
    // Handlers run on the stand-in GPU thread once the buffer has completed.
    void AddCompletedHandler(std::function<void()> handler);
    void ReserveHandlers(size_t count);
    void PresentDrawable(Drawable* drawable);
    void Commit();
    // Makes the buffers committed up to this one finish now, and waits for them.
    void WaitUntilCompleted();
    bool IsCompleted() const { return m_Completed.load(std::memory_order_acquire); }

private:
    friend class CommandQueue;
    friend void RunCompletions();
    friend void DrainGpu();
    void Recycle() override;
    void Complete();
    std::vector<std::function<void()>> m_Handlers;
    std::atomic<bool> m_Completed{false};
    uint64_t m_DueTime = 0;
};

class CommandQueue : public Object
{
public:
    CommandQueue() : Object("queue") {}
    // Returns a retained command buffer from the pool.
    CommandBuffer* NewCommandBuffer();
};

// Drawables come from a pool, as command buffers do.
class Drawable : public Object
{
public:
    Drawable() : Object("drawable") {}
    MetalRef<Texture> texture;

private:
    void Recycle() override;
};

class Device;

// The display layer the shell renders into: hands out the next drawable's texture.
// Its three textures follow the layer's size and pixel format.
class MetalLayer : public Object
{
public:
    MetalLayer(uint32_t width, uint32_t height);
    // Null while drawables are withheld (SetDrawablesAvailable).
    Drawable* NextDrawable();
    // The drawables' size in pixels. The view sets it on the main thread while a
    // render thread takes drawables, as the system's layer allows: a drawable
    // never mixes an old width with a new height.
    void SetDrawableSize(uint32_t width, uint32_t height);
    uint32_t DrawableWidth() const;
    uint32_t DrawableHeight() const;
    PixelFormat pixelFormat = PixelFormat::BGRA8Unorm;
    Device* device = nullptr;
    bool presentsWithTransaction = false;
    bool drawsAsynchronously = false;
    bool framebufferOnly = true;
    double backgroundColor[4] = {0, 0, 0, 0};
    // Failure on demand: a system that has no drawable to give.
    void SetDrawablesAvailable(bool available) { m_DrawablesAvailable = available; }

private:
    mutable std::mutex m_SizeMutex;
    uint32_t m_Width, m_Height;
    MetalRef<Texture> m_Textures[3];
    uint32_t m_Next = 0;
    bool m_DrawablesAvailable = true;
};

class Device : public Object
{
public:
    // Command buffers ready in the pool once a queue exists.
    static constexpr size_t kPooledCommandBuffers = 16;
    explicit Device(std::string name = "Stand-in GPU") : Object("device"), name(std::move(name)) {}
    std::string name;
    bool SupportsFeatureSet(uint32_t set) const { return set <= 1; }
    bool SupportsTextureSampleCount(uint32_t count) const { return count <= 4; }
    CommandQueue* NewCommandQueue();
    Buffer* NewBufferWithLength(size_t length);
    Buffer* NewBufferWithBytes(const void* bytes, size_t length);
    Texture* NewTextureWithDescriptor(const TextureDescriptor& descriptor);
    // Null with the error text filled when the source cannot be compiled.
    Library* NewLibraryWithSource(const std::string& source, std::string& error);
    RenderPipelineState* NewRenderPipelineState(const RenderPipelineDescriptor& descriptor, std::string& error);
    DepthStencilState* NewDepthStencilState(const DepthStencilDescriptor& descriptor);
    SamplerState* NewSamplerState(const SamplerDescriptor& descriptor);
};
} // namespace metal

// The framework's C entry, which the shell finds by name in the running image
// (the executable exports it): a new device the caller owns.
extern "C" metal::Device* MTLCreateSystemDefaultDevice();
