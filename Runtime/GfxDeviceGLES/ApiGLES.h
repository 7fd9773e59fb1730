#pragma once

#include "External/OpenGLES/GLEntryPointList.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <string>

struct GraphicsCaps;
struct GraphicsCapsGLES;
class GLTranslationTables;
struct FormatDescGLES;

// The GL context level the device runs at (see GraphicsCapsGLES::level).
using GfxDeviceLevelGL = int32_t;
constexpr GfxDeviceLevelGL kGfxLevelES2 = 1;
constexpr GfxDeviceLevelGL kGfxLevelES3 = 2;
constexpr GfxDeviceLevelGL kGfxLevelES31 = 3;
constexpr GfxDeviceLevelGL kGfxLevelES31AEP = 4;
constexpr GfxDeviceLevelGL kGfxLevelDesktopFirst = 6;
constexpr GfxDeviceLevelGL kGfxLevelDesktopLast = 13;

inline bool IsDesktopLevel(GfxDeviceLevelGL level)
{
    return level >= kGfxLevelDesktopFirst && level <= kGfxLevelDesktopLast;
}
inline bool IsES3OrLater(GfxDeviceLevelGL level)
{
    return level >= kGfxLevelES3 && level <= kGfxLevelES31AEP;
}

// 0xFFFFFFFF: no object, or a shadow value that is not known.
constexpr uint32_t kInvalidGLName = 0xFFFFFFFFu;
// A translation without a GL equivalent.
constexpr uint32_t kGLNoEquivalent = 0xBEEFBEEFu;

// Resolves a GL function by name; null for names it does not know.
using GLProcResolver = void* (*)(const char* name);
// The program's own symbols and the libraries it loaded, then EGL's lookup.
void* GetGLProcAddress(const char* name);

// Buffer binding targets, as the shadow state indexes them.
enum BufferTargetGLES : int32_t
{
    kBufferTargetElementArray = 0,
    kBufferTargetArray = 1,
    kBufferTargetCopyWrite = 2,
    kBufferTargetCopyRead = 3,
    kBufferTargetPixelPack = 4,
    kBufferTargetPixelUnpack = 5,
    kBufferTargetDispatchIndirect = 6,
    kBufferTargetDrawIndirect = 7,
    kBufferTargetParameter = 8,
    kBufferTargetQuery = 9,
    kBufferTargetUniform = 10,
    kBufferTargetTransformFeedback = 11,
    kBufferTargetShaderStorage = 12,
    kBufferTargetAtomicCounter = 13,
    kBufferTargetCount = 14,
};

// Texture targets: 2 2D, 3 3D, 4 cube map, 5 2D array.
enum TextureTargetGLES : int32_t
{
    kTextureTarget2D = 2,
    kTextureTarget3D = 3,
    kTextureTargetCube = 4,
    kTextureTarget2DArray = 5,
};

// Capability indices of Enable / Disable (the GL switch each stands for is in the
// translation tables).
enum CapabilityGLES : int32_t
{
    kCapBlend = 0,
    kCapCullFace = 2,
    kCapDepthTest = 6,
    kCapDither = 7,
    kCapFramebufferSRGB = 8,
    kCapLineSmooth = 9,
    kCapMultisample = 10,
    kCapPolygonOffsetFill = 11,
    kCapPolygonOffsetLine = 12,
    kCapSampleAlphaToCoverage = 18,
    kCapScissorTest = 23,
    kCapStencilTest = 24,
    kCapTextureCubeMapSeamless = 25,
    kCapabilityCount = 27,
};

// Engine shader stages of CreateShader: 0 vertex, 1 tessellation control,
// 2 tessellation evaluation, 3 geometry, 4 fragment, 5 compute.
enum ShaderStageGLES : int32_t
{
    kShaderStageVertex = 0,
    kShaderStageTessControl = 1,
    kShaderStageTessEvaluation = 2,
    kShaderStageGeometry = 3,
    kShaderStageFragment = 4,
    kShaderStageCompute = 5,
    kShaderStageCount = 6,
};

struct FramebufferBitsGLES
{
    int32_t red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
    int32_t sampleBuffers = 0, samples = 0, coverageBuffers = 0, coverageSamples = 0;
};

// The OpenGL ES device's one road to GL: the entry points resolved by name, the
// shadow copy of the GL state the device touches, and the call wrappers that keep
// it true and skip calls that would change nothing. Render thread only.
class ContextTableGLES;
class GLApiTable
{
public:
    explicit GLApiTable(GLProcResolver resolver = GetGLProcAddress);
    ~GLApiTable();
    GLApiTable(const GLApiTable&) = delete;
    GLApiTable& operator=(const GLApiTable&) = delete;

    // ---- Entry points ----
#define ROVED_GL_DECLARE_SLOT(name, type) type name = nullptr;
    ROVED_GL_ENTRY_POINTS(ROVED_GL_DECLARE_SLOT)
#undef ROVED_GL_DECLARE_SLOT

    // Makes this table current, resolves the entry points, fills the capabilities
    // (which may lower the level), the translation tables for the final level and
    // the render-texture formats.
    void Init(GraphicsCaps& caps, GfxDeviceLevelGL& level);
    void LoadEntryPoints(GfxDeviceLevelGL level);
    // Under the switch "no-extensions" always false.
    bool HasExtension(const char* name) const;
    std::string GetExtensionString() const;
    // 0 vendor, 1 renderer, 2 version, 3 extensions; null when GL has none.
    const char* GetString(int index) const;
    GfxDeviceLevelGL Level() const
    {
        return m_Level;
    }
    void SetLevel(GfxDeviceLevelGL level)
    {
        m_Level = level;
    }

    const GLTranslationTables& Translation() const
    {
        return *m_Translation;
    }
    GLTranslationTables& Translation()
    {
        return *m_Translation;
    }
    // The OpenGL section of the record Init filled; the process-wide one before.
    const GraphicsCapsGLES& Caps() const;
    const GraphicsCaps& FullCaps() const;
    void SetCaps(GraphicsCaps* caps)
    {
        m_Caps = caps;
    }

    // ---- State cache ----
    // Binds the context's default framebuffer and vertex-array object (the
    // context table's, when a device keeps one) after resetting everything.
    void ResetState();
    // The device's records of the contexts this table draws in.
    void SetContextTable(ContextTableGLES* table) { m_ContextTable = table; }
    ContextTableGLES* GetContextTable() const { return m_ContextTable; }
    bool IsCacheValid() const
    {
        return m_CacheValid;
    }
    void Enable(int32_t capability);
    void Disable(int32_t capability);
    bool IsEnabledCached(int32_t capability) const
    {
        return (m_EnabledCaps >> capability) & 1;
    }
    void SetCullMode(int32_t mode);
    void SetWireframe(bool wireframe);
    void SetStencilState(const DeviceStencilState* state, int32_t reference);
    void SetPatchVertices(int32_t count);

    uint32_t CreateFramebuffer();
    uint32_t GetFramebufferBinding(int index) const
    {
        return m_Framebuffers[index];
    }
    void BindFramebuffer(int index, uint32_t name);
    void DeleteFramebuffer(uint32_t& name, uint32_t& replacement);
    // glDrawBuffers, or glDrawBuffer for one buffer of a desktop context.
    void DrawBuffers(int32_t count, const uint32_t* buffers);
    // Copies a rectangle between framebuffers (read-buffer index and mask index
    // as the translation tables number them; read-buffer index 1 keeps the read
    // buffer). A scaled multisampled copy without scaled resolves goes through
    // the temporary framebuffer. The bindings and read buffer are put back.
    void BlitFramebuffer(uint32_t source, int32_t readBufferIndex, uint32_t destination, uint32_t temporary,
                         int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                         int32_t destinationX, int32_t destinationY, int32_t destinationWidth,
                         int32_t destinationHeight, int32_t maskIndex);
    // The whole rectangle of one size, where framebuffer blits exist.
    void BlitFramebufferSameSize(uint32_t source, int32_t readBufferIndex, uint32_t destination, int32_t width,
                                 int32_t height, int32_t maskIndex);

    // Answers the GL target used.
    uint32_t BindBuffer(uint32_t name, int32_t targetIndex);
    void BindElementArrayBuffer(uint32_t name);
    void BindDrawIndirectBuffer(uint32_t name);
    void BindDispatchIndirectBuffer(uint32_t name);
    void BindUniformBufferBase(int32_t binding, uint32_t name);
    void BindTransformFeedbackBufferBase(int32_t binding, uint32_t name);
    void BindShaderStorageBufferBase(int32_t binding, uint32_t name);
    void BindAtomicCounterBufferBase(int32_t binding, uint32_t name);
    void DeleteBuffer(uint32_t& name);
    uint32_t GetBufferBinding(int32_t targetIndex) const
    {
        return m_Buffers[targetIndex];
    }
    uint32_t GetUniformBufferBinding(int32_t binding) const
    {
        return m_UniformBuffers[binding];
    }

    uint32_t CreateVertexArray();
    void BindVertexArray(uint32_t name);
    bool IsVertexArray(uint32_t name);
    void EnableVertexAttribute(uint32_t attribute, uint32_t buffer, int32_t kind, int32_t componentCount,
                               int32_t vertexFormat, uint32_t stride, uint64_t offset);
    void DisableVertexAttribute(uint32_t attribute);

    void SetActiveTextureUnit(uint32_t unit);
    uint32_t GetActiveTextureUnit() const
    {
        return m_ActiveUnit;
    }
    void BindTexture(uint32_t texture, int32_t targetIndex);
    void BindTextureOnUnit(uint32_t unit, uint32_t texture, int32_t targetIndex);
    void BindSampler(uint32_t unit, uint32_t sampler);
    uint32_t GetBoundTexture(uint32_t unit) const
    {
        return m_UnitTextures[unit];
    }

    void DrawArrays(int32_t topology, int32_t firstVertex, int32_t vertexCount, int32_t instanceCount);
    void DrawElements(int32_t topology, uintptr_t byteOffset, int32_t indexCount, int32_t baseVertex,
                      int32_t instanceCount);
    void DrawArraysCapture(int32_t topology, int32_t vertexCount);
    void DrawArraysIndirect(int32_t topology, uintptr_t offset);
    void Clear(uint32_t clearBits, const float color[4], bool alphaOnly, int32_t stencil, float depth);
    void Submit(int32_t mode);
    int32_t GetInteger(uint32_t name);
    FramebufferBitsGLES QueryFramebufferBits();

    void SetObjectLabel(int32_t nameSpace, uint32_t object, int32_t length, const char* text);
    void GetObjectLabel(int32_t nameSpace, uint32_t object, int32_t bufferSize, int32_t* length, char* text);

    // ---- Shaders and programs ----
    uint32_t CreateShader(int32_t stage, const char* source);
    bool CheckShader(uint32_t& shader);
    void DeleteShader(uint32_t& shader);
    uint32_t CreateProgram(uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation, uint32_t geometry,
                           uint32_t fragment);
    uint32_t CreateComputeProgram(uint32_t compute);
    void LinkProgram(uint32_t program);
    bool CheckProgram(uint32_t& program);
    void DeleteProgram(uint32_t& program);
    void UseProgram(uint32_t program, bool usesTessellation);
    uint32_t GetCurrentProgram() const
    {
        return m_Program;
    }

    // ---- Diagnostics ----
    bool CheckFramebuffer(uint32_t framebuffer, uint32_t reportFlags, std::string* description = nullptr);
    void CheckErrors(const char* context, const char* file, int32_t line);

    // ---- Buffer data ----
    uint32_t CreateBuffer(int32_t targetIndex, size_t size, const void* data, uint32_t usageHint);
    void BufferData(uint32_t name, int32_t targetIndex, size_t size, const void* data, uint32_t usageHint);
    void BufferSubData(uint32_t name, int32_t targetIndex, size_t offset, size_t size, const void* data);
    void* MapBufferRange(uint32_t name, int32_t targetIndex, size_t offset, size_t length, uint32_t access);
    void UnmapBuffer(uint32_t name, int32_t targetIndex);
    void FlushMappedBufferRange(uint32_t name, int32_t targetIndex, size_t offset, size_t length);
    void CopyBufferSubData(uint32_t source, uint32_t destination, size_t sourceOffset, size_t destinationOffset,
                           size_t size);
    void ClearBuffer(uint32_t name, int32_t targetIndex);
    void ClearBufferRange(uint32_t name, int32_t targetIndex, size_t offset, size_t size);

    // ---- Textures, renderbuffers, samplers ----
    static bool IsDepthStencilFormat(const FormatDescGLES& row);
    static bool IsFloatFormat(const FormatDescGLES& row);
    static bool IsIntegerFormat(const FormatDescGLES& row);
    uint32_t GenTexture();
    uint32_t CreateTexture(int32_t targetIndex, int32_t row, int32_t mipCount, int32_t width, int32_t height,
                           int32_t depth);
    int32_t AllocateTextureStorage(uint32_t texture, int32_t targetIndex, int32_t row, int32_t mipCount, int32_t width,
                                   int32_t height, int32_t depth);
    // The levels a row keeps of a requested chain (block-compressed rows drop the
    // levels smaller than one block).
    static int32_t UsableMipCount(int32_t row, int32_t targetIndex, int32_t requested, uint32_t rowFlags);
    void UploadTextureImage(uint32_t texture, int32_t targetIndex, int32_t faceOrSlice, int32_t row, int32_t level,
                            int32_t width, int32_t height, int32_t depth, size_t byteSize, const void* data);
    void UploadTextureSubImage(uint32_t texture, int32_t targetIndex, int32_t row, int32_t level, int32_t x, int32_t y,
                               int32_t z, int32_t width, int32_t height, int32_t depth, size_t byteSize,
                               const void* data);
    void GenerateMipmaps(uint32_t texture, int32_t targetIndex);
    bool AllocateSparseTextureStorage(int32_t targetIndex, int32_t levelCount, int32_t row, int32_t width,
                                      int32_t height, int32_t& tileWidth, int32_t& tileHeight, int32_t tailLevel);
    void CommitTexturePage(int32_t targetIndex, int32_t level, int32_t x, int32_t y, int32_t z, int32_t width,
                           int32_t height, int32_t depth, bool commit);
    void CopyTextureImage(uint32_t source, int32_t sourceTarget, int32_t sourceElement, int32_t sourceLevel,
                          int32_t sourceX, int32_t sourceY, int32_t sourceZ, uint32_t destination,
                          int32_t destinationTarget, int32_t destinationElement, int32_t destinationLevel,
                          int32_t destinationX, int32_t destinationY, int32_t destinationZ, int32_t layerCount,
                          int32_t mipCount, int32_t width, int32_t height, int32_t depth);
    void SetTextureSamplerState(int32_t targetIndex, int32_t filter, int32_t wrap, int32_t anisotropy, bool hasMipmaps,
                                int32_t compareMode, float mipBias, int32_t srgbDecode);
    void SetTextureSwizzle(int32_t targetIndex, int32_t swizzleKind);
    void DeleteTexture(uint32_t& name);
    uint32_t CreateRenderbuffer(int32_t samples, int32_t row, int32_t width, int32_t height);
    void DeleteRenderbuffer(uint32_t& name);
    uint32_t CreateSampler(int32_t filter, int32_t wrap, int32_t anisotropy);
    void DeleteSampler(uint32_t& name);

    // Set when a binding the device state depends on changed (low three bits).
    uint32_t& DeviceDirtyFlags()
    {
        return m_DeviceDirtyFlags;
    }

private:
    struct VertexAttributeSlot
    {
        uint64_t offset = 0;
        uint32_t stride = 0;
        uint32_t buffer = 0;
        uint8_t layoutKey = 0;
        bool operator==(const VertexAttributeSlot&) const = default;
    };
    static constexpr int kMaxTextureUnits = 32;
    static constexpr int kMaxVertexAttributes = 11;

    void ReportShaderFailure(uint32_t shader);
    int32_t TextureUnitCount() const;
    // Remembers the active unit's binding and puts it back.
    struct ScopedTextureBinding;

    GLProcResolver m_Resolver;
    GLTranslationTables* m_Translation = nullptr;
    GraphicsCaps* m_Caps = nullptr;
    GfxDeviceLevelGL m_Level = kGfxLevelES3;
    void* m_NativeContext = nullptr;
    uint64_t m_Thread = 0;
    ContextTableGLES* m_ContextTable = nullptr;

    bool m_CacheValid = false;
    uint32_t m_Program = 0;
    bool m_ProgramUsesTessellation = false;
    uint32_t m_Framebuffers[2] = {kInvalidGLName, kInvalidGLName};
    uint32_t m_Buffers[kBufferTargetCount] = {};
    uint32_t m_UniformBuffers[64] = {};
    uint32_t m_TransformFeedbackBuffers[4] = {};
    uint32_t m_ShaderStorageBuffers[24] = {};
    uint32_t m_AtomicCounterBuffers[8] = {};
    uint32_t m_VertexArray = 0;
    uint32_t m_DefaultVertexArray = 0;
    VertexAttributeSlot m_Attributes[kMaxVertexAttributes] = {};
    uint32_t m_EnabledAttributes = 0;
    int32_t m_CullMode = 0;
    int32_t m_PatchVertices = 0;
    bool m_Wireframe = false;
    const DeviceStencilState* m_StencilState = nullptr;
    int32_t m_StencilReference = 0;
    uint64_t m_EnabledCaps = 0;
    uint32_t m_ActiveUnit = kInvalidGLName;
    uint32_t m_UnitTextures[kMaxTextureUnits] = {};
    int32_t m_UnitTargets[kMaxTextureUnits] = {};
    uint32_t m_UnitSamplers[kMaxTextureUnits] = {};
    uint32_t m_DeviceDirtyFlags = 0;
};

// The table every GLES call goes through; set by GLApiTable::Init.
GLApiTable* GetCurrentGLApiTable();
void SetCurrentGLApiTable(GLApiTable* table);

// The context current on this thread (null when none), as the table records it.
class EAGLContext;
EAGLContext* GetCurrentEAGLContext();
