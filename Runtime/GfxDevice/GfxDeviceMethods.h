#pragma once

// The operations every device supplies (the pure virtual ones of GfxDevice), one
// entry each: X(return type, name, (parameters)). GfxDevice declares them from
// these lists, each in its section, and every device must declare its overrides
// with GFX_DEVICE_REQUIRED_METHODS(GFX_DEVICE_OVERRIDE), defining them in its
// source file, so a new required operation is one line here plus each device's
// definition. The buffer and compute lists are optional groups, taken whole by
// the devices that override them all; what a device overrides beyond the lists
// it declares itself.

// clang-format off
#define GFX_DEVICE_REQUIRED_STATE_METHODS(X) \
    /* Render states */ \
    X(const DeviceBlendState*, CreateBlendState, (const DeviceBlendState& state)) \
    X(const DeviceDepthState*, CreateDepthState, (const DeviceDepthState& state)) \
    X(const DeviceStencilState*, CreateStencilState, (const DeviceStencilState& state)) \
    X(const DeviceRasterState*, CreateRasterState, (const DeviceRasterState& state)) \
    X(void, SetBlendState, (const DeviceBlendState* state)) \
    X(void, SetRasterState, (const DeviceRasterState* state)) \
    X(void, SetDepthState, (const DeviceDepthState* state)) \
    X(void, SetStencilState, (const DeviceStencilState* state, int32_t stencilRef)) \
    X(void, SetSRGBWrite, (bool enable)) \
    X(bool, GetSRGBWrite, ()) \
    X(void, SetUserBackfaceMode, (bool enable)) \
    X(void, SetForceCullMode, (int32_t cullMode)) \
    X(void, SetWireframe, (bool enable)) \
    X(bool, GetWireframe, ()) \
    /* Matrices, viewport and scissor */ \
    /* Front faces flipped for a mirroring world transform; the device keeps the */ \
    /* state, so that a pass that changes it can put it back. */ \
    X(void, SetWorldWinding, (bool flipped)) \
    X(bool, GetWorldWinding, ()) \
    X(void, SetViewport, (const RectInt& rect)) \
    X(RectInt, GetViewport, ()) \
    X(void, SetScissorRect, (const RectInt& rect)) \
    X(void, DisableScissor, ()) \
    X(bool, IsScissorEnabled, ()) \
    X(RectInt, GetScissorRect, ()) \
    /* Bound textures and programs */ \
    X(void, SetTextures, (int32_t shaderType, int32_t count, const TextureBinding* bindings)) \
    X(void, SetTextureParams, (TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode, \
      int32_t anisoLevel, bool hasMipMap, int32_t colorSpace, float mipBias, int32_t usageMode)) \
    X(void, SetShaderPropertiesCopied, (const ShaderPropertySheet& sheet)) \
    /* Bound render targets */ \
    X(void, SetRenderTargets, (const RenderTargetSetup& setup)) \
    X(RenderSurfaceBase*, GetActiveRenderColorSurface, (int32_t index)) \
    X(RenderSurfaceBase*, GetActiveRenderDepthSurface, ()) \
    X(int32_t, GetActiveRenderTargetCount, ())

#define GFX_DEVICE_REQUIRED_RESOURCE_METHODS(X) \
    /* Programs */ \
    X(void, DestroySubProgram, (Shading::SubProgram* subProgram)) \
    /* Buffers */ \
    X(DynamicVBO*, CreateDynamicVBO, ()) \
    /* Render surfaces */ \
    X(void, ResolveColorSurface, (RenderSurfaceBase* source, RenderSurfaceBase* destination)) \
    X(void, DiscardContents, (RenderSurfaceBase*& surface)) \
    X(size_t, RenderSurfaceStructMemorySize, (bool color)) \
    X(bool, CreateColorSurfacePlatform, (RenderSurfaceBase* surface, int32_t colorFormat)) \
    X(bool, CreateDepthSurfacePlatform, (RenderSurfaceBase* surface, int32_t depthFormat)) \
    X(void, DestroyRenderSurfacePlatform, (RenderSurfaceBase* surface)) \
    X(void, SetRenderSurfaceFlags, (RenderSurfaceBase* surface, uint32_t flags, uint32_t keepMask)) \
    /* Textures */ \
    X(void, UploadTexture2D, (TextureID texture, int32_t dimension, const void* data, size_t size, int32_t width, \
      int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode, \
      int32_t colorSpace)) \
    X(void, UploadTextureSubData2D, (TextureID texture, const void* data, size_t size, int32_t mipLevel, int32_t x, \
      int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace)) \
    X(void, UploadTextureCube, (TextureID texture, const void* data, size_t size, int32_t faceDataSize, \
      int32_t edgeSize, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace)) \
    X(void, UploadTexture3D, (TextureID texture, const void* data, size_t size, int32_t width, int32_t height, \
      int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags)) \
    X(void, DeleteTexture, (TextureID texture)) \
    /* Reloads */ \
    /* Re-creates device objects after the context was lost. */ \
    X(void, ReloadResources, ())

#define GFX_DEVICE_REQUIRED_DRAWING_METHODS(X) \
    /* Draws */ \
    X(void, Clear, (uint32_t clearFlags, const float color[4], float depth, int32_t stencil)) \
    X(void, BeforeDrawCall, ())

#define GFX_DEVICE_REQUIRED_FRAME_METHODS(X) \
    /* Frames */ \
    X(void, BeginFrame, ()) \
    X(void, EndFrame, ()) \
    X(void, PresentFrame, ()) \
    X(bool, IsValidState, ()) \
    /* Flushes */ \
    X(void, FinishRendering, ()) \
    /* Readback */ \
    X(bool, CaptureScreenshot, (int32_t x, int32_t y, int32_t width, int32_t height, void* destination)) \
    X(bool, ReadbackImage, (ImageReference& destination, int32_t left, int32_t bottom, int32_t width, \
      int32_t height, int32_t destinationX, int32_t destinationY)) \
    X(void, GrabIntoRenderTexture, (RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, \
      int32_t width, int32_t height))

// The buffer operations, with a default body in GfxDevice: every device that
// keeps buffers of its own overrides them all, with
// GFX_DEVICE_BUFFER_METHODS(GFX_DEVICE_OVERRIDE).
#define GFX_DEVICE_BUFFER_METHODS(X) \
    X(GfxBuffer*, CreateIndexBuffer, ()) \
    X(GfxBuffer*, CreateVertexBuffer, ()) \
    X(void, UpdateBuffer, (GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data, \
      uint32_t flags)) \
    X(void*, BeginBufferWrite, (GfxBuffer* buffer, size_t offset, size_t size)) \
    X(void, EndBufferWrite, (GfxBuffer* buffer, size_t bytesWritten)) \
    X(void, DeleteBuffer, (GfxBuffer* buffer)) \
    X(VertexDeclaration*, GetVertexDeclaration, (const VertexChannelsLayout& layout))

// The compute operations, whose default bodies in GfxDevice do nothing (a
// null handle, no data): a device with compute overrides them all, with
// GFX_DEVICE_COMPUTE_METHODS(GFX_DEVICE_OVERRIDE).
#define GFX_DEVICE_COMPUTE_RESOURCE_METHODS(X) \
    X(void, SetComputeBufferData, (ComputeBufferID id, const void* data, size_t size)) \
    X(void, GetComputeBufferData, (ComputeBufferID id, void* destination, size_t size)) \
    X(void, SetComputeBufferCounterValue, (ComputeBufferID id, uint32_t value)) \
    X(void, CopyComputeBufferCount, (ComputeBufferID source, ComputeBufferID destination, \
      uint32_t destinationOffset)) \
    X(ComputeProgramHandle, CreateComputeProgram, (const void* code, size_t size)) \
    X(void, DestroyComputeProgram, (ComputeProgramHandle& program)) \
    /* Reflects the program into the kernel's bindings, the block layouts and the */ \
    /* loose uniforms; `keep` updates the kernel's texture, buffer and image */ \
    /* entries instead of listing them afresh. */ \
    X(void, CreateComputeConstantBuffersFor, (ComputeProgramHandle program, ComputeKernelDescription* kernel, \
      std::vector<ComputeConstantBufferLayout>* layouts, ComputeProgramResources* resources, bool keep)) \
    X(void, CreateComputeConstantBuffers, (int32_t count, const uint32_t* sizes, ConstantBufferHandle* out)) \
    X(void, DestroyComputeConstantBuffers, (int32_t count, ConstantBufferHandle* buffers)) \
    X(void, CreateComputeBuffer, (ComputeBufferID id, size_t count, size_t stride, uint32_t flags)) \
    X(void, DestroyComputeBuffer, (ComputeBufferID id)) \
    X(void, UpdateComputeConstantBuffers, (int32_t count, ConstantBufferHandle* buffers, uint32_t dirtyMask, \
      size_t dataSize, const void* data, const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints)) \
    X(void, UpdateComputeResources, (const ComputeKernelResources& resources))

#define GFX_DEVICE_COMPUTE_DISPATCH_METHODS(X) \
    X(void, SetRandomWriteTargetTexture, (int32_t index, TextureID texture)) \
    X(void, SetRandomWriteTargetBuffer, (int32_t index, ComputeBufferID buffer)) \
    X(void, ClearRandomWriteTargets, ()) \
    X(void, DispatchComputeProgram, (ComputeProgramHandle& program, uint32_t x, uint32_t y, uint32_t z)) \
    X(void, DispatchComputeProgramIndirect, (ComputeProgramHandle& program, ComputeBufferID buffer, \
      uint32_t offset))
// clang-format on

#define GFX_DEVICE_COMPUTE_METHODS(X)                                                                                  \
    GFX_DEVICE_COMPUTE_RESOURCE_METHODS(X)                                                                             \
    GFX_DEVICE_COMPUTE_DISPATCH_METHODS(X)

#define GFX_DEVICE_REQUIRED_METHODS(X)                                                                                 \
    GFX_DEVICE_REQUIRED_STATE_METHODS(X)                                                                               \
    GFX_DEVICE_REQUIRED_RESOURCE_METHODS(X)                                                                            \
    GFX_DEVICE_REQUIRED_DRAWING_METHODS(X)                                                                             \
    GFX_DEVICE_REQUIRED_FRAME_METHODS(X)

// The expansions: GfxDevice's declarations, pure or with a default body, and a
// device's overrides.
#define GFX_DEVICE_PURE(Return, Name, Parameters) virtual Return Name Parameters = 0;
#define GFX_DEVICE_VIRTUAL(Return, Name, Parameters) virtual Return Name Parameters;
#define GFX_DEVICE_OVERRIDE(Return, Name, Parameters) Return Name Parameters override;
