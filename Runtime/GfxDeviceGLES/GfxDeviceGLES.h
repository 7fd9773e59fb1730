#pragma once

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/BlitProgramGLES.h"
#include "Runtime/GfxDeviceGLES/ComputeGLES.h"
#include "Runtime/GfxDeviceGLES/ContextTableGLES.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/DrawBuffersGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// " <OpenGL ES 3.0>" and the like: how the log names a context level.
std::string GetContextLevelName(GfxDeviceLevelGL level);

// The graphics device that draws with OpenGL ES 2.0/3.x on the thread that owns
// the GL context. Render states are interned so a change is a pointer compare
// and only changed GL state is issued; render targets become framebuffer
// objects cached by what they attach and bound lazily before the next GL use,
// by the framebuffer tracker of the context in use (one record per context).
class GlslGpuProgramGLES;

class GfxDeviceGLES : public GfxThreadableDevice, private FramebufferTrackerGLES::Owner
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    // Needs a current GL context; false when there is none. The resolver finds
    // GL functions (tests give the call logger's).
    virtual bool Init(GfxDeviceLevelGL level, GLProcResolver resolver = GetGLProcAddress);
    // The same over a table that is already initialised on the current context
    // (the display surfaces'), with its capabilities and texture records: one
    // table and one shadow state for everything that touches GL.
    bool InitOverTable(GLApiTable& gl, const GraphicsCaps& caps, GfxDeviceLevelGL level, TextureIdMap& textures);

    // What every device supplies (GfxDeviceMethods.h).
    GFX_DEVICE_REQUIRED_METHODS(GFX_DEVICE_OVERRIDE)

    // ---- Render states ----
    void SetOpaqueSource(bool opaque) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void InvalidateState() override;
    // Driver errors left by the engine are reported before native plug-in code
    // renders, and those the plug-in left after; the engine's cached state is then
    // stale.
    GFX_DEVICE_PLUGIN_BRACKET_METHODS(GFX_DEVICE_OVERRIDE)
    void BlendBarrier() override;
    void SetStereoTarget(int32_t eye) override;
    // Desktop contexts only.
    void SetLineSmoothing(bool enable);

    // ---- Matrices, viewport, scissor ----
    GFX_DEVICE_MATRIX_SETTER_METHODS(GFX_DEVICE_OVERRIDE)

    // ---- Textures and programs ----
    void SetShadersThreadable(GpuProgram* const programs[6], const GpuProgramParameters* const parameters[6],
                              const uint8_t* const values[6]) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    // GLSL program types (2-8) become GlslGpuProgramGLES with fresh parameters.
    GpuProgram* CreateGpuProgram(int32_t programType, const GpuProgramSource& source,
                                 CreateGpuProgramOutput& output) override;
    // Builds, links and reflects a GLSL text into parameters and registers its
    // constant buffers. The caller owns the program.
    GlslGpuProgramGLES* CreateGlslProgram(const std::string& source, GpuProgramParameters& parameters,
                                          GpuNameSet* names = nullptr, const char* shaderName = nullptr);
    void UpdateConstantBuffer(int32_t id, size_t size, const void* data) override;

    GFX_DEVICE_BUFFER_METHODS(GFX_DEVICE_OVERRIDE)
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;
    GFX_DEVICE_NULL_GEOMETRY_METHODS(GFX_DEVICE_OVERRIDE)

    // ---- Render targets ----
    void ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    // The destination names the source's texture from now on.
    void AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source) override;

    // ---- Texture data, arrays, sparse textures, compute and GPU skinning ----
    GFX_DEVICE_TEXTURE_METHODS(GFX_DEVICE_OVERRIDE)
    GFX_DEVICE_TEXTURE_COPY_METHODS(GFX_DEVICE_OVERRIDE)
    void* GetNativeTexturePointer(TextureID texture) override;
    GFX_DEVICE_LABEL_METHODS(GFX_DEVICE_OVERRIDE)
    GFX_DEVICE_COMPUTE_METHODS(GFX_DEVICE_OVERRIDE)
    bool HasActiveRandomWriteTarget() override;
    void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& parameter, size_t byteSize,
                           const void* data) override;
    GFX_DEVICE_GPU_SKINNING_METHODS(GFX_DEVICE_OVERRIDE)
    // Compute programs, buffers, random-write targets and the memory-barrier
    // tracker; the draw path calls its BeforeDraw before every draw.
    ComputeResourcesGLES& Compute();
    TransformFeedbackSkinningGLES& Skinning();
    // The GL storage behind a device vertex buffer, which the skinning pass
    // reads and writes; without it SkinOnGPU does nothing.
    using BufferStorageResolverGLES = DataBufferGLES* (*)(GfxBuffer* buffer);
    void SetBufferStorageResolver(BufferStorageResolverGLES resolver) { m_BufferStorage = resolver; }

    // ---- Frames ----
    // How the device reaches the platform's GL context (the shell's context
    // glue): its validity, whether it was lost (false when the query itself
    // fails), making the main context current on the calling thread and leaving
    // none current. Unset ones answer valid, not lost, and change nothing.
    struct ContextHandlers
    {
        bool (*isValid)() = nullptr;
        bool (*queryLost)(bool* lost) = nullptr;
        bool (*makeCurrent)() = nullptr;
        void (*clearCurrent)() = nullptr;
    };
    void SetContextHandlers(const ContextHandlers& handlers) { m_ContextHandlers = handlers; }
    // A lost context reloads the resources; the state is invalidated either way.
    bool HandleInvalidState() override;
    GFX_DEVICE_THREAD_OWNERSHIP_METHODS(GFX_DEVICE_OVERRIDE)
    void Flush() override;
    void SuspendBlendForOpaqueSource();
    int32_t GetContextLevel() override { return m_Level; }
    // Makes the context of the handle current in the table (1: the master
    // context), resets the state for it and takes its back buffer.
    void RecreateBackBuffer(int32_t handle) override;
    int32_t GetDefaultRTFormat() override;
    int32_t GetDefaultHDRRTFormat() override;
    bool CanPresentFrame() override { return true; }
    bool UsesOpenGLClipSpace() const override { return true; }

    // ---- Device services ----
    GLApiTable& GL() { return *m_GL; }
    DeviceStateGLES& State() override { return *m_State; }
    TextureIdMap& Textures() override { return *m_Textures; }
    ContextTableGLES& Contexts() { return *m_Contexts; }
    // The render targets of the context in use.
    FramebufferTrackerGLES& Tracker() { return *m_Contexts->GetCurrentFramebufferTracker(); }
    int32_t GetFramebufferTrackerValue() { return Tracker().GetValue(); }
    const GraphicsCaps& Caps() const { return m_Caps; }
    // The framebuffer the screen is drawn through and its size (the shell's
    // display surface; framebuffer 0 by default).
    void SetBackBufferFramebuffer(uint32_t framebuffer, int32_t width, int32_t height);
    // Draws the texture over the current viewport with the built-in copy
    // program; false when the program could not be built.
    bool BlitTexture(TextureID source);
    // What the platform's displays do at the device's frame start and end, and
    // what presents the frame (the shell's display surfaces; called with the back
    // buffer bound for reading). Each may be null.
    struct DisplayFrameHandlers
    {
        void (*start)() = nullptr;
        void (*end)() = nullptr;
        void (*present)() = nullptr;
    };
    void SetDisplayFrameHandlers(const DisplayFrameHandlers& handlers) { m_DisplayFrame = handlers; }
    ConstantBufferCacheGLES& ConstantBuffers() { return *m_ConstantBuffers; }
    GlslGpuProgramGLES* CurrentProgram() const { return m_CurrentProgram; }
    // Framebuffer objects made for render targets so far (the back buffer's too).
    size_t CachedFramebufferCount() { return Tracker().CachedFramebufferCount(); }
    // Render textures whose mipmaps are made once they are no longer drawn to.
    const std::vector<RenderSurfaceBase*>& PendingMipmaps() const { return m_PendingMipmaps; }
    // Binds the requested render target if it is not bound yet (before every
    // draw, clear and readback).
    void ApplyPendingTarget();

    // ---- What the framebuffer copies reach (FramebufferCopiesGLES.cpp) ----
    const RenderTargetSetup& ActiveTarget() { return Tracker().Requested(); }
    // The format row of a surface; the screen's follows the default colour
    // format (sRGB by its create flag).
    int32_t SurfaceFormatRow(const RenderSurfaceBase& surface) const;
    // The framebuffer object that draws into one surface alone (a colour
    // surface, or a depth surface without colour).
    uint32_t FramebufferOfSurface(RenderSurfaceBase* surface);
    // After bindings changed behind the device: the requested target is bound
    // for drawing again.
    void RevalidateFramebuffer();
    // A compute write to the texture is made visible to the kind of access.
    void ImmediateTextureBarrier(int32_t barrierKind, TextureID texture);
    SurfaceDeviceGLES& SurfaceDevice() { return *m_Surfaces; }
    // The rectangle of a texture drawn into the rectangle of the framebuffer
    // bound for drawing, with the built-in copy program; false without one.
    bool DrawTextureRect(TextureID source, int32_t textureWidth, int32_t textureHeight, int32_t sourceX,
                         int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, int32_t destinationX,
                         int32_t destinationY, int32_t destinationWidth, int32_t destinationHeight);

private:
    // ---- What the framebuffer tracker asks ----
    void AppendPendingMipmap(RenderSurfaceBase* surface) override { m_PendingMipmaps.push_back(surface); }
    void RemovePendingMipmap(const RenderSurfaceBase* surface) override;
    void GenerateMipsOfPendingRenderTextures() override;
    void ClearWithWritesEnabled(bool color, bool depth, bool stencil, const float colorValue[4],
                                int32_t stencilValue, float depthValue) override;
    void ReleaseSurfaceStorage(RenderSurfaceBase* surface) override;
    void OnPendingTargetBound() override;

    void ApplyFrontFace();
    // Both records when a copy between them is allowed; errors logged otherwise.
    bool FindCopyRecords(TextureID source, TextureID destination, const TextureRecordGLES*& from,
                         const TextureRecordGLES*& to);
    TextureRecordGLES& PrepareUploadRecord(TextureID texture, int32_t dimension);
    // The built-in matrices the current program uses whose inputs changed since
    // that program last received them.
    void UploadBuiltinMatrices();
    void UploadBuiltinMatrix(int32_t slot, const Matrix4x4f& matrix);
    void MarkTransformsChanged(uint32_t bits);
    // Pending compute memory barriers and random-write bindings, flushed before
    // every draw.
    void FlushComputeStateBeforeDraw();

    // ---- Frame inspection (FramePixels) ----
    // Starts the inspected frame's record, or a new pass of it, at the bound target.
    void BeginInspectedFrame();
    void BeginInspectedPass();
    // A draw of the range with the pixels its triangles cover on the target,
    // read back from the buffers.
    void RecordInspectedDraw(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                             const DrawBuffersRange& range, const VertexChannelsLayout& layout);
    void RecordInspectedClear(uint32_t glBits);
    bool InspectedDrawBlends() const;

    GraphicsCaps m_Caps;
    bool FinishInit();

    std::unique_ptr<GLApiTable> m_OwnGL;
    GLApiTable* m_GL = nullptr;
    std::optional<DeviceStateGLES> m_State;
    std::unique_ptr<TextureIdMap> m_OwnTextures;
    TextureIdMap* m_Textures = nullptr;
    std::unique_ptr<SurfaceDeviceGLES> m_Surfaces;
    GfxDeviceLevelGL m_Level = 0;

    // Render targets: the records of the contexts drawn in, and the render
    // textures whose mipmaps wait.
    std::unique_ptr<ContextTableGLES> m_Contexts;
    std::vector<RenderSurfaceBase*> m_PendingMipmaps;

    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_SRGBWriteRequested = false;
    // The raster state as last asked for, before global bias and forced cull.
    const DeviceRasterState* m_RequestedRaster = nullptr;
    bool m_Winding = false;
    // Bumped per transform (world, view, projection) on every change; each
    // program remembers the values it last received its matrices for.
    uint32_t m_TransformGeneration[3] = {1, 1, 1};

    // Buffers, declarations, programs.
    std::unique_ptr<DrawBufferOpsGLES> m_BufferOps;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    std::unique_ptr<ConstantBufferCacheGLES> m_ConstantBuffers;
    GlslGpuProgramGLES* m_CurrentProgram = nullptr;
    bool m_DrewThisFrame = false;
    // Whether the target of the inspected pass has a depth attachment.
    bool m_InspectedPassHasDepth = false;
    // SetOpaqueSource's hint, and whether GL_BLEND is off for it while the
    // blend state says on.
    bool m_OpaqueSource = false;
    bool m_BlendSuspended = false;
    // The next draw reads its arguments from a buffer: its barrier flush also
    // covers commands.
    bool m_NextDrawIndirect = false;
    uint32_t m_IndirectVertexArray = 0;
    const GpuProgramParameters* m_CurrentParameters = nullptr;
    DisplayFrameHandlers m_DisplayFrame;
    ContextHandlers m_ContextHandlers;

    // Compute and GPU skinning, made on first use.
    std::unique_ptr<ComputeResourcesGLES> m_Compute;
    std::unique_ptr<TransformFeedbackSkinningGLES> m_Skinning;
    BufferStorageResolverGLES m_BufferStorage = nullptr;
};

// A device for the renderer type (8 ES 2.0, 11 ES 3.x, 17 desktop core) over
// the GL context current on this thread; for 11 the level follows the API the
// shell selected (2-5 give levels 1-4, others ES 3.1 AEP). Null when it cannot
// start.
GfxDeviceGLES* CreateGfxDeviceGLES(int32_t rendererType, int32_t selectedRenderingAPI);
