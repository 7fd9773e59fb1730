#pragma once

// Every virtual operation of GfxDevice, one entry each: X(return type, name,
// (parameters)). GfxDevice declares all of them from these lists, in its four
// sections (state, resources, drawing, frames and presents), and in each
// section three kinds of list:
// - REQUIRED: pure virtual; every device declares them all with
//   GFX_DEVICE_REQUIRED_METHODS(GFX_DEVICE_OVERRIDE) and defines them in its
//   source file.
// - FORWARDED: with a default body in GfxDevice.cpp, and overridden, every
//   one, by the threaded client, which passes the call to the real device (at
//   once, or as a command its worker performs) or answers it from what it
//   keeps on the main thread. The client declares them with
//   GFX_DEVICE_FORWARDED_METHODS(GFX_DEVICE_OVERRIDE): an entry added here
//   does not build until the client defines it, so it can never run the
//   base's body on the main thread in place of the real device's.
// - INHERITED: with a default body that the client keeps; each list says why
//   the base's body is right on the client too.
// The named groups inside them (buffers, compute, GPU skinning, ...) are taken
// whole by the devices that override all of a group; what a device overrides
// beyond whole lists it declares by hand, with override.

// clang-format off

// ==== State ====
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
    /* Whether a program of that kind (stage) is bound. */ \
    X(bool, IsShaderActive, (int32_t programKind)) \
    /* Bound render targets */ \
    X(void, SetRenderTargets, (const RenderTargetSetup& setup)) \
    X(RenderSurfaceBase*, GetActiveRenderColorSurface, (int32_t index)) \
    X(RenderSurfaceBase*, GetActiveRenderDepthSurface, ()) \
    X(int32_t, GetActiveRenderTargetCount, ())

// Pure, but a real device behind the client never gets it: GfxThreadableDevice
// refuses it (final), so only the client and the unthreaded devices supply it.
#define GFX_DEVICE_MAIN_THREAD_SHADER_METHODS(X) \
    X(void, SetShadersMainThread, (const Shading::SubProgram* const programs[6], const ShaderPropertySheet* local, \
      const ShaderPropertySheet* global))

// Around a native plug-in's own calls into the graphics API.
#define GFX_DEVICE_PLUGIN_BRACKET_METHODS(X) \
    X(void, BeforePluginEvent, ()) \
    X(void, AfterPluginEvent, ())

#define GFX_DEVICE_MATRIX_SETTER_METHODS(X) \
    X(void, SetWorldMatrix, (const Matrix4x4f& matrix)) \
    X(void, SetViewMatrix, (const Matrix4x4f& matrix)) \
    X(void, SetProjectionMatrix, (const Matrix4x4f& matrix))

#define GFX_DEVICE_FORWARDED_STATE_METHODS(X) \
    /* Render states */ \
    X(void, InvalidateState, ()) \
    X(void, CopyDeviceStateFrom, (const GfxDevice& other)) \
    X(void*, GetNativeContext, ()) \
    X(void, SetDeviceDescriptionValue, (int32_t value)) \
    X(void, SetInvertProjectionMatrix, (bool enable)) \
    X(void, BlendBarrier, ()) \
    /* The draws that follow write fragments of alpha 1: a blend that then keeps */ \
    /* the fragment as it is (source alpha over, or one and one minus source */ \
    /* alpha) may be left off for them. Devices that blend anyway ignore it. */ \
    X(void, SetOpaqueSource, (bool opaque)) \
    X(void, SetUserStencilBits, (int32_t bits)) \
    X(void, SetGlobalDepthBias, (float bias, float slopeBias)) \
    GFX_DEVICE_PLUGIN_BRACKET_METHODS(X) \
    /* Matrices */ \
    GFX_DEVICE_MATRIX_SETTER_METHODS(X) \
    X(void, UpdateViewProjectionMatrix, ()) \
    /* Bound programs and render targets */ \
    X(void, SetShaderPropertiesShared, (ShaderPropertySheet* sheet)) \
    X(int32_t, GetActiveRenderTargetWidth, ()) \
    X(int32_t, GetActiveRenderTargetHeight, ()) \
    X(void, SetBackBufferColorDepthSurface, (RenderSurfaceBase* color, RenderSurfaceBase* depth)) \
    /* Contexts, displays and stereo */ \
    X(void, SetActiveContext, (void* context)) \
    /* API level of the current context (1 ES 2.0 ... 5 ES 3.2, 6-13 desktop */ \
    /* core); 0 by default. */ \
    X(int32_t, GetContextLevel, ()) \
    /* Whether the device keeps its clip-space conventions of OpenGL (depth -1..1). */ \
    X(bool, UsesOpenGLClipSpace, () const) \
    X(bool, SetActiveDisplay, (int32_t displayIndex)) \
    X(void, SetStereoTarget, (int32_t eye)) \
    X(void, SetStereoMode, (int32_t eye)) \
    X(void, SetVRDeviceState, (int32_t event, int32_t data)) \
    X(bool, IsVRAvailable, ())

// Kept by the client: SetWorldMatrixAndType is SetWorldMatrix and
// SetWorldWinding, both forwarded; the matrix getters read the base's
// matrices, which the client's setters keep on the main thread, and the
// device projection is arithmetic alone; the back-buffer getters answer the
// base's records and the display target is only remembered; the capabilities
// override value is the base's record too.
#define GFX_DEVICE_INHERITED_STATE_METHODS(X) \
    X(void, SetCapsOverrideValue, (int32_t value)) \
    X(void, SetWorldMatrixAndType, (const Matrix4x4f& matrix, uint32_t transformType)) \
    X(const Matrix4x4f&, GetWorldViewMatrix, ()) \
    X(const Matrix4x4f&, GetWorldMatrix, ()) \
    X(const Matrix4x4f&, GetViewMatrix, ()) \
    X(const Matrix4x4f&, GetProjectionMatrix, ()) \
    X(const Matrix4x4f&, GetDeviceProjectionMatrix, ()) \
    X(void, CalculateDeviceProjectionMatrix, (Matrix4x4f& matrix, bool usesOpenGLClip, bool invertY)) \
    X(RenderSurfaceBase*, GetBackBufferColorSurface, ()) \
    X(RenderSurfaceBase*, GetBackBufferDepthSurface, ()) \
    /* The display the following draws go to. These devices draw into one */ \
    /* display, so the index is only remembered (a supersampled screenshot saves */ \
    /* and restores it around its tiles). */ \
    X(void, SetDisplayTarget, (int32_t display)) \
    X(int32_t, GetDisplayTarget, () const)

// ==== Resources ====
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

// The buffer operations: every device that keeps buffers of its own overrides
// them all.
#define GFX_DEVICE_BUFFER_METHODS(X) \
    X(GfxBuffer*, CreateIndexBuffer, ()) \
    X(GfxBuffer*, CreateVertexBuffer, ()) \
    X(void, UpdateBuffer, (GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data, \
      uint32_t flags)) \
    X(void*, BeginBufferWrite, (GfxBuffer* buffer, size_t offset, size_t size)) \
    X(void, EndBufferWrite, (GfxBuffer* buffer, size_t bytesWritten)) \
    X(void, DeleteBuffer, (GfxBuffer* buffer)) \
    X(VertexDeclaration*, GetVertexDeclaration, (const VertexChannelsLayout& layout))

// The compute operations, whose default bodies do nothing (a null handle, no
// data): a device with compute overrides them all, with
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

#define GFX_DEVICE_GPU_SKINNING_METHODS(X) \
    X(GPUSkinPoseBuffer*, CreateGPUSkinningPoseBuffer, ()) \
    X(void, DeleteGPUSkinningPoseBuffer, (GPUSkinPoseBuffer* buffer)) \
    X(void, UpdateSkinPoseBuffer, (GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t boneCount)) \
    X(void, SkinOnGPU, (const VertexStreamSource& source, GfxBuffer* sourceBuffer, GPUSkinPoseBuffer* poses, \
      GfxBuffer* destination, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask, \
      bool lastThisFrame))

// Textures beyond the required uploads: native handles and texture arrays.
#define GFX_DEVICE_TEXTURE_METHODS(X) \
    X(void, RegisterNativeTexture, (TextureID texture, void* nativeTexture, int32_t dimension)) \
    X(void, UnregisterNativeTexture, (TextureID texture)) \
    X(void, UploadTexture2DArray, (TextureID texture, const void* data, size_t sliceSize, int32_t width, \
      int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace))

// Copies between textures, and sparse textures.
#define GFX_DEVICE_TEXTURE_COPY_METHODS(X) \
    X(void, CopyTexture, (TextureID source, TextureID destination)) \
    X(void, CopyTextureElement, (TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination, \
      int32_t destinationElement, int32_t destinationMip)) \
    X(void, CopyTextureRegion, (TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, \
      int32_t sourceY, int32_t width, int32_t height, TextureID destination, int32_t destinationElement, \
      int32_t destinationMip, int32_t destinationX, int32_t destinationY)) \
    X(SparseTextureInfo, CreateSparseTexture, (TextureID texture, int32_t width, int32_t height, int32_t format, \
      int32_t mipCount)) \
    X(void, UploadSparseTextureTile, (TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, \
      const void* data, size_t size, int32_t rowPitch))

// Debug labels, for graphics debuggers.
#define GFX_DEVICE_LABEL_METHODS(X) \
    X(void, SetTextureName, (TextureID texture, const char* name)) \
    X(void, SetRenderSurfaceName, (RenderSurfaceBase* surface, const char* name)) \
    X(void, SetBufferName, (GfxBuffer* buffer, const char* name)) \
    X(void, SetGpuProgramName, (GpuProgram* program, const char* name))

#define GFX_DEVICE_FORWARDED_RESOURCE_METHODS(X) \
    /* Programs */ \
    X(GpuProgram*, CreateGpuProgram, (int32_t programType, const GpuProgramSource& source, \
      CreateGpuProgramOutput& output)) \
    X(void, DestroyGpuProgramParameters, (GpuProgramParameters* parameters)) \
    X(void, UpdateConstantBuffer, (int32_t id, size_t size, const void* data)) \
    /* Skinning and shared data */ \
    GFX_DEVICE_GPU_SKINNING_METHODS(X) \
    X(void, ReleaseSharedMeshData, (ThreadSharedObject* data)) \
    X(void, ReleaseSharedTextureData, (SharedTextureData* data)) \
    X(void, ReleaseAsyncCommandHeader, (ThreadSharedObject* data)) \
    /* Render surfaces */ \
    X(void, ResolveDepthIntoTexture, (RenderSurfaceBase* color, RenderSurfaceBase* depth)) \
    X(RenderSurfaceBase*, AllocRenderSurface, (bool color)) \
    X(void, DeallocRenderSurface, (RenderSurfaceBase* surface)) \
    X(void, AliasRenderSurfacePlatform, (RenderSurfaceBase* destination, RenderSurfaceBase* source)) \
    X(void, AliasSurfaceTexture, (RenderSurfaceBase* surface, TextureID texture)) \
    X(bool, IsValidRenderTargetSize, (int32_t width, int32_t height)) \
    X(RenderSurfaceBase*, GetRealRenderSurface, (RenderSurfaceBase* surface)) \
    X(void, IgnoreNextUnresolveOnCurrentRenderTarget, ()) \
    X(void, IgnoreNextUnresolveOnRS, (RenderSurfaceBase* surface)) \
    X(int32_t, GetDefaultRTFormat, ()) \
    X(int32_t, GetDefaultHDRRTFormat, ()) \
    /* Textures */ \
    GFX_DEVICE_TEXTURE_METHODS(X) \
    GFX_DEVICE_TEXTURE_COPY_METHODS(X) \
    X(void*, GetNativeTexturePointer, (TextureID texture)) \
    /* Debug labels and native objects */ \
    GFX_DEVICE_LABEL_METHODS(X) \
    X(void*, GetNativeGfxDevice, ()) \
    X(void, ReleaseTransientResources, ())

// Kept by the client: DestroyGpuProgram is asked of the real device that made
// the program, never of the client; render surfaces are made and destroyed
// from AllocRenderSurface, the platform steps and DeallocRenderSurface, which
// the client forwards; texture and compute buffer IDs come from counters of the
// process; the
// upload manager runs its slices on the calling thread and uploads through
// the client's texture operations; nothing sets loose compute uniforms
// through the client (compute values reach the worker in the constant
// buffers).
#define GFX_DEVICE_INHERITED_RESOURCE_METHODS(X) \
    /* Deletes a program; devices first drop it from what they have bound. */ \
    X(void, DestroyGpuProgram, (GpuProgram* program)) \
    X(RenderSurfaceBase*, CreateRenderColorSurface, (TextureID texture, int32_t width, int32_t height, \
      int32_t samples, int32_t depth, int32_t dimension, int32_t colorFormat, uint32_t createFlags)) \
    X(RenderSurfaceBase*, CreateRenderDepthSurface, (TextureID texture, int32_t width, int32_t height, \
      int32_t samples, int32_t dimension, int32_t depthFormat, uint32_t createFlags)) \
    X(void, DestroyRenderSurface, (RenderSurfaceBase*& surface)) \
    X(TextureID, AllocTextureID, ()) \
    X(void, FreeTextureID, (TextureID texture)) \
    X(ComputeBufferID, CreateComputeBufferID, ()) \
    X(void, FreeComputeBufferID, (ComputeBufferID id)) \
    X(void, AsyncResourceUploadTimeSlice, (int32_t timeSliceMs, int32_t bufferSizeMB)) \
    X(void, SyncAsyncResourceUpload, (void* request, uint32_t expectedCount, int32_t bufferSizeMB)) \
    X(void, SetComputeUniform, (ComputeProgramHandle program, const ComputeUniformParam& parameter, \
      size_t byteSize, const void* data))

// ==== Drawing ====
#define GFX_DEVICE_REQUIRED_DRAWING_METHODS(X) \
    /* Draws */ \
    X(void, Clear, (uint32_t clearFlags, const float color[4], float depth, int32_t stencil)) \
    X(void, BeforeDrawCall, ())

#define GFX_DEVICE_COMPUTE_DISPATCH_METHODS(X) \
    X(void, SetRandomWriteTargetTexture, (int32_t index, TextureID texture)) \
    X(void, SetRandomWriteTargetBuffer, (int32_t index, ComputeBufferID buffer)) \
    X(void, ClearRandomWriteTargets, ()) \
    X(void, DispatchComputeProgram, (ComputeProgramHandle& program, uint32_t x, uint32_t y, uint32_t z)) \
    X(void, DispatchComputeProgramIndirect, (ComputeProgramHandle& program, ComputeBufferID buffer, \
      uint32_t offset))

#define GFX_DEVICE_NULL_GEOMETRY_METHODS(X) \
    X(void, DrawNullGeometry, (int32_t topology, int32_t vertexCount, int32_t instanceCount)) \
    X(void, DrawNullGeometryIndirect, (int32_t topology, ComputeBufferID buffer, uint32_t offset))

// The immediate-mode calls, collected into one draw at ImmediateEnd.
#define GFX_DEVICE_IMMEDIATE_METHODS(X) \
    X(void, ImmediateVertex, (float x, float y, float z)) \
    X(void, ImmediateNormal, (float x, float y, float z)) \
    X(void, ImmediateColor, (float r, float g, float b, float a)) \
    X(void, ImmediateTexCoordAll, (float x, float y, float z)) \
    X(void, ImmediateTexCoord, (int32_t unit, float x, float y, float z)) \
    X(void, ImmediateBegin, (int32_t primitiveType, const ChannelAssigns* channels)) \
    X(void, ImmediateEnd, ())

#define GFX_DEVICE_PLUGIN_EVENT_METHODS(X) \
    /* A script's plug-in render event: SendPluginRenderEvent on the thread that */ \
    /* owns the real device (the threaded client queues it for its render thread). */ \
    X(void, IssuePluginEvent, (int32_t eventId)) \
    X(void, IssuePluginEventWithCallback, (void (*function)(int32_t), int32_t eventId))

#define GFX_DEVICE_FORWARDED_DRAWING_METHODS(X) \
    X(void, DrawBuffers, (GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, \
      const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration, \
      const ChannelAssigns& channels)) \
    GFX_DEVICE_NULL_GEOMETRY_METHODS(X) \
    X(void, AddSetPassCall, ()) \
    GFX_DEVICE_IMMEDIATE_METHODS(X) \
    X(bool, HasActiveRandomWriteTarget, ()) \
    X(void, SetComputeProgram, (ComputeProgramHandle& program)) \
    GFX_DEVICE_PLUGIN_EVENT_METHODS(X)

// Kept by the client: the geometry jobs, skin commands, dynamic batches and
// asynchronous commands run the base's bodies on the client, their jobs
// writing through the buffer writes and DynamicVBO chunks the client forwards
// and drawing with its forwarded draws; the immediate shape is drawn the same
// way, by the client's own immediate-mode collector. Jobs run on the render
// thread would need their callers' data kept until the worker is done with it:
// the sprite batches, halos and canvases reuse it as soon as a job's end
// returns, so that end would wait for the render thread on every batch.
#define GFX_DEVICE_INHERITED_DRAWING_METHODS(X) \
    X(void, ScheduleGeometryJobs, (GeometryJobFunc function, const GeometryJobInstruction* instructions, \
      int32_t count)) \
    X(void, ScheduleDynamicVBOGeometryJobs, (GeometryJobFunc function, const GeometryJobInstruction* instructions, \
      int32_t count, int32_t topology, DynamicVBOChunkHandle* chunk)) \
    X(void, EndGeometryJob, (uint32_t fence)) \
    X(void, ExecuteSkinCommands, (SkinCommandJobFunc job, const SkinCommand* commands, int32_t count)) \
    X(void, EndAllGeometryJobs, ()) \
    X(void, WaitOnPendingJobFences, ()) \
    X(void, BeginDynamicBatching, (const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride, \
      const VertexDeclaration* declaration, size_t maxVertices, size_t maxIndices, int32_t topology)) \
    X(void, DynamicBatchMesh, (const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, \
      uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndex, uint32_t indexCount)) \
    X(void, EndDynamicBatching, (uint32_t transformType)) \
    X(void, ExecuteAsync, (int32_t count, GfxDeviceAsyncCommand::Func function, \
      GfxDeviceAsyncCommand::ArgScratch** scratches, GfxDeviceAsyncCommand::Arg* userData, \
      const JobGroupFence& dependsOn)) \
    X(void, DrawImmediateShape, (int32_t shape, int32_t reserved0, int32_t reserved1, float x, float y, float z, \
      float size)) \
    /* The base's empty hook and its answer that the frame end need not wait on */ \
    /* job fences. */ \
    X(void, AfterDrawCall, ()) \
    X(bool, NeedsPendingJobWait, ())

// ==== Frames and presents ====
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

// Lets the main thread call the real device itself for a while (native
// plug-ins, operations without a command).
#define GFX_DEVICE_THREAD_OWNERSHIP_METHODS(X) \
    X(void, AcquireThreadOwnership, ()) \
    X(void, ReleaseThreadOwnership, ())

#define GFX_DEVICE_FORWARDED_FRAME_METHODS(X) \
    /* Frames */ \
    X(void, ResetDynamicVBOFrame, (uint32_t frameIndex)) \
    X(void, PresentFrameOnSurface, (const PresentSurface* surface)) \
    X(int32_t, GetFrameQueueDepth, ()) \
    X(bool, HandleInvalidState, ()) \
    X(void, ReservedSlot148, ()) \
    /* Flushes, fences and thread ownership */ \
    X(void, Flush, ()) \
    X(void, FlushCommandStream, ()) \
    X(uint32_t, InsertCPUFence, ()) \
    X(uint32_t, GetNextCPUFence, ()) \
    X(void, WaitOnCPUFence, (uint32_t fence)) \
    GFX_DEVICE_THREAD_OWNERSHIP_METHODS(X) \
    /* Statistics */ \
    X(bool, ResetsStatsAtFrameEnd, ()) \
    X(void, ResetFrameStats, ()) \
    X(void, BeginFrameStats, ()) \
    X(void, EndFrameStats, ()) \
    X(void, SaveStats, ()) \
    X(void, RestoreStats, ()) \
    X(void, SynchronizeStats, ())

// Kept by the client: RecreateBackBuffer is the real device's own step when
// its context changes, which nothing asks of the client; FlushForShutdown is
// Flush then FinishRendering, both forwarded; whether a frame may be presented
// and the device value are the base's constant answers.
#define GFX_DEVICE_INHERITED_FRAME_METHODS(X) \
    /* Whether the frame just rendered may be presented. */ \
    X(bool, CanPresentFrame, ()) \
    X(int32_t, GetDeviceValue200, ()) \
    /* Re-creates the back-buffer surfaces of the current context. */ \
    X(void, RecreateBackBuffer, (int32_t flags)) \
    /* Hands every queued command to the GPU and waits until it is done, before */ \
    /* the engine tears down the objects those commands still use. */ \
    X(void, FlushForShutdown, ())
// clang-format on

#define GFX_DEVICE_COMPUTE_METHODS(X)                                                                                  \
    GFX_DEVICE_COMPUTE_RESOURCE_METHODS(X)                                                                             \
    GFX_DEVICE_COMPUTE_DISPATCH_METHODS(X)

#define GFX_DEVICE_REQUIRED_METHODS(X)                                                                                 \
    GFX_DEVICE_REQUIRED_STATE_METHODS(X)                                                                               \
    GFX_DEVICE_REQUIRED_RESOURCE_METHODS(X)                                                                            \
    GFX_DEVICE_REQUIRED_DRAWING_METHODS(X)                                                                             \
    GFX_DEVICE_REQUIRED_FRAME_METHODS(X)

// What the threaded client overrides beyond the required operations.
#define GFX_DEVICE_FORWARDED_METHODS(X)                                                                                \
    GFX_DEVICE_MAIN_THREAD_SHADER_METHODS(X)                                                                           \
    GFX_DEVICE_FORWARDED_STATE_METHODS(X)                                                                              \
    GFX_DEVICE_BUFFER_METHODS(X)                                                                                       \
    GFX_DEVICE_COMPUTE_METHODS(X)                                                                                      \
    GFX_DEVICE_FORWARDED_RESOURCE_METHODS(X)                                                                           \
    GFX_DEVICE_FORWARDED_DRAWING_METHODS(X)                                                                            \
    GFX_DEVICE_FORWARDED_FRAME_METHODS(X)

// The expansions: GfxDevice's declarations, pure or with a default body, and a
// device's overrides.
#define GFX_DEVICE_PURE(Return, Name, Parameters) virtual Return Name Parameters = 0;
#define GFX_DEVICE_VIRTUAL(Return, Name, Parameters) virtual Return Name Parameters;
#define GFX_DEVICE_OVERRIDE(Return, Name, Parameters) Return Name Parameters override;
