/*
 * Resolves texture IDs and buffer handles to the GL records behind them and hands the work to
 * helpers that issue the GL calls. The compute and skinning helpers are built on first use, kept
 * by the device and fed from its buffer pool, so their entries go through one accessor each. The
 * upload and skinning helpers receive the GL table but not the device's state cache, which is why
 * those paths end by resetting texture unit 0. For native textures the record belongs to the
 * device's map, while the GL object stays with its supplier.
 */
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/ComputeKernelResources.h"

#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/DrawBuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/TextureUploadGLES.h"

#include <algorithm>
#include <cstdint>

// The device's texture arrays, sparse and native textures, compute and GPU
// skinning operations: thin entries into the texture uploader, the compute
// resources and the transform-feedback skinning.

// ---- Textures ----
void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width,
                                         int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t,
                                         int32_t colorSpace)
{
    TextureRecordGLES& record = PrepareUploadRecord(texture, kTextureTarget2DArray);
    // A depth of 0 still counts as one slice: with 4096-byte slices, depth 0 gives 4096 bytes in
    // total and depth 6 gives 24576. The count is widened to size_t before the multiplication so
    // that the product is not formed in 32-bit int.
    const size_t slices = size_t(std::max(depth, 1));
    // Null data is passed on with a total size of 0, while the slice size and dimensions are still
    // given in full.
    UploadTextureConverted(*m_GL, record, format, data, data ? sliceSize * slices : 0, sliceSize, width, height,
                               depth, mipCount, colorSpace);
    // The upload worked on GL directly, so what the cache remembers for unit 0 may no longer
    // match. Without the reset a later SetTexture could be skipped as redundant.
    m_State->ResetTextureUnit(0);
}

SparseTextureInfo GfxDeviceGLES::CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                                     int32_t mipCount)
{
    // Without sparse support nothing is created and the caller gets {1, 1}, so it must check the
    // capability before relying on the texture.
    if (!m_Caps.hasSparseTextures)
        return SparseTextureInfo{1, 1};
    const SparseTextureInfo info =
        CreateSparseTextureGLES(*m_GL, *m_Textures, texture, width, height, format, mipCount);
    m_State->ResetTextureUnit(0);
    return info;
}

void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip,
                                            const void* data, size_t, int32_t)
{
    UploadSparseTileGLES(*m_GL, *m_Textures, texture, tileX, tileY, mip, data);
    m_State->ResetTextureUnit(0);
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    // The GL name itself travels as the pointer value: texture name 7 comes back as address 7,
    // which must never be dereferenced. An unknown ID gives null, and so does a record whose name
    // is still 0.
    const auto* record = static_cast<const TextureRecordGLES*>(m_Textures->Find(texture.id));
    return record ? reinterpret_cast<void*>(uintptr_t(record->glName)) : nullptr;
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension)
{
    // The map holds this device's records: a native name is wrapped in one.
    TextureRecordGLES* record = FindOrCreateTextureRecordGLES(*m_Textures, texture);
    // This reverses GetNativeTexturePointer, keeping the low 32 bits as the GL name. Registering
    // an ID again reuses its record and replaces the name.
    record->glName = uint32_t(reinterpret_cast<uintptr_t>(nativeTexture));
    // The dimension is stored unconverted, and UpdateComputeResources later hands it to SetTexture
    // as it is, so it has to be in the form that call takes.
    record->dimension = dimension;
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    // The native owner deletes the GL object.
    auto* record = static_cast<TextureRecordGLES*>(m_Textures->Find(texture.id));
    // An ID that was never registered, or was already unregistered, is ignored.
    if (!record)
        return;
    // The map entry goes before the record does, so the map never points at freed memory.
    m_Textures->Erase(texture.id);
    delete record;
}

// ---- Debug labels ----
namespace gfxdevice_gles_labels
{
// GL numbers buffers, programs, textures and renderbuffers separately, so name 5 can exist in each
// group at once. These values tell SetObjectLabel which group a name belongs to.
constexpr int32_t kBufferNamespace = 0;
constexpr int32_t kProgramNamespace = 2;
constexpr int32_t kTextureNamespace = 8;
constexpr int32_t kRenderbufferNamespace = 9;
} // namespace gfxdevice_gles_labels

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    const auto* record = static_cast<const TextureRecordGLES*>(m_Textures->Find(texture.id));
    // A texture whose record has no GL name yet is skipped, and the label is not remembered for
    // later. Naming therefore has an effect only once the GL object exists.
    if (record && record->glName != 0 && name)
        m_GL->SetObjectLabel(gfxdevice_gles_labels::kTextureNamespace, record->glName, 0, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    // The storage check runs before the cast to the GLES surface, so a surface without storage is
    // never labelled.
    if (!surface || !name || IsSurfaceWithoutStorage(*surface))
        return;
    const auto& gles = static_cast<const RenderSurfaceGLES&>(*surface);
    // A surface is backed either by a texture or by a renderbuffer, and texture ID 0 means the
    // latter. If the renderbuffer is 0 as well, there is no object to label.
    if (gles.textureID.id == 0)
    {
        if (gles.renderBuffer != 0)
            m_GL->SetObjectLabel(gfxdevice_gles_labels::kRenderbufferNamespace, gles.renderBuffer, 0, name);
        return;
    }
    SetTextureName(gles.textureID, name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    const DrawBufferStateGLES* draw = DrawBufferStateOf(buffer);
    if (draw && draw->data && name)
        m_GL->SetObjectLabel(gfxdevice_gles_labels::kBufferNamespace, draw->data->GetName(), 0, name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The dynamic cast turns a null program or a program of another class into null, so both fall
    // through without a label. Unsupported programs are left out too, even if they hold a GL name.
    const auto* glsl = dynamic_cast<const GlslGpuProgramGLES*>(program);
    if (glsl && name && glsl->IsSupported() && glsl->GetProgramName() != 0)
        m_GL->SetObjectLabel(gfxdevice_gles_labels::kProgramNamespace, glsl->GetProgramName(), 0, name);
}

// ---- Compute ----
ComputeResourcesGLES& GfxDeviceGLES::Compute()
{
    // The object is created even when compute shaders are unavailable, with that fact passed to
    // it, so the entries below need no null check. Even a plain query such as
    // HasActiveRandomWriteTarget creates it.
    if (!m_Compute)
        m_Compute =
            std::make_unique<ComputeResourcesGLES>(*m_GL, *m_Textures, GetBufferPool(), m_Caps.hasComputeShaders);
    return *m_Compute;
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    Compute().SetBufferData(id, data, size);
}

void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
    Compute().GetBufferData(id, destination, size);
}

void GfxDeviceGLES::SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value)
{
    Compute().SetCounterValue(id, value);
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                           uint32_t destinationOffset)
{
    Compute().CopyCount(source, destination, destinationOffset);
}

void GfxDeviceGLES::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    Compute().SetRandomWriteTexture(index, texture);
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    Compute().SetRandomWriteBuffer(index, buffer);
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    Compute().ClearRandomWriteTargets();
}

bool GfxDeviceGLES::HasActiveRandomWriteTarget()
{
    return Compute().HasActiveRandomWriteTarget();
}

ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const void* code, size_t size)
{
    return Compute().CreateProgram(static_cast<const char*>(code), size);
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
    Compute().DestroyProgram(program);
}

void GfxDeviceGLES::CreateComputeConstantBuffersFor(ComputeProgramHandle program, ComputeKernelDescription* kernel,
                                                    std::vector<ComputeConstantBufferLayout>* layouts,
                                                    ComputeProgramResources* resources, bool keep)
{
    // All three outputs are required because they are passed on by reference. If one is null
    // nothing is resolved, and the others stay as the caller left them.
    if (!kernel || !layouts || !resources)
        return;
    Compute().ResolveProgram(program, *kernel, *layouts, *resources, keep);
}

void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& parameter,
                                      size_t byteSize, const void* data)
{
    Compute().SetUniform(program, parameter, byteSize, data);
}

void GfxDeviceGLES::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ConstantBufferHandle* out)
{
    Compute().CreateConstantBuffers(count, sizes, out);
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers)
{
    Compute().DestroyConstantBuffers(count, buffers);
}

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    Compute().CreateBuffer(id, count, stride, flags);
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID id)
{
    Compute().DestroyBuffer(id);
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                                 size_t, const void* data, const uint32_t* sizes,
                                                 const uint32_t* offsets, const int32_t* bindPoints)
{
    // The unnamed size argument is not forwarded, so the extent of each buffer's data has to come
    // from the sizes and offsets arrays.
    Compute().UpdateConstantBuffers(count, buffers, dirtyMask, data, sizes, offsets, bindPoints);
}

void GfxDeviceGLES::UpdateComputeResources(const ComputeKernelResources& resources)
{
    ComputeResourcesGLES& compute = Compute();
    for (int32_t i = 0; i < resources.textureCount; ++i)
    {
        // A texture ID without a record is skipped and its unit keeps whatever was bound before.
        const auto* record = static_cast<const TextureRecordGLES*>(m_Textures->Find(resources.textures[i].id));
        if (!record)
            continue;
        compute.TextureSampled(*record);
        // The sampler kinds are an optional array: when it is null, every texture is bound with
        // kNoInlineSampler.
        m_State->SetTexture(record->glName, record->dimension, uint32_t(resources.textureUnits[i]),
                            resources.samplerKinds ? resources.samplerKinds[i] : DeviceStateGLES::kNoInlineSampler);
    }
    for (int32_t i = 0; i < resources.bufferCount; ++i)
        compute.BindComputeBuffer(
            resources.buffers[i], resources.bufferBindings[i],
            resources.bufferCounters ? resources.bufferCounters[i] : ComputeResourcesGLES::kNoCounter, true, false);
    for (int32_t i = 0; i < resources.writeTargetCount; ++i)
    {
        // The sign of the binding says what the target is. A set top bit marks an image, and the
        // mask removes it: 0x80000003 is negative and binds writeTextures[i] to image unit 3,
        // while plain 3 binds writeBuffers[i] to buffer binding 3. For each i only one of the two
        // arrays is read.
        const int32_t binding = resources.writeBindings[i];
        if (binding < 0)
            compute.BindImageForWrite(resources.writeTextures[i], int32_t(uint32_t(binding) & 0x7FFFFFFFu));
        else
            compute.BindComputeBuffer(
                resources.writeBuffers[i], binding,
                resources.writeCounters ? resources.writeCounters[i] : ComputeResourcesGLES::kNoCounter, false, true);
    }
}

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle& program, uint32_t x, uint32_t y, uint32_t z)
{
    Compute().Dispatch(program, x, y, z);
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgramHandle& program, ComputeBufferID buffer,
                                                   uint32_t offset)
{
    Compute().DispatchIndirect(program, buffer, offset);
}

// ---- GPU skinning ----
TransformFeedbackSkinningGLES& GfxDeviceGLES::Skinning()
{
    // Built on the first pose update or skinning request, so a device that never skins pays
    // nothing for it.
    if (!m_Skinning)
        m_Skinning = std::make_unique<TransformFeedbackSkinningGLES>(*m_GL, GetBufferPool());
    return *m_Skinning;
}

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinningPoseBuffer()
{
    // Without transform-feedback buffers the engine skins on the CPU.
    if (!m_Caps.hasTransformFeedback || m_Caps.gles.maxTransformFeedbackBuffers < 1)
        return nullptr;
    // The caller owns the buffer and returns it through DeleteGPUSkinningPoseBuffer. A null result
    // is a normal answer, and the update, skin and delete calls accept it.
    return new TransformFeedbackSkinPoseBuffer();
}

void GfxDeviceGLES::DeleteGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    delete buffer;
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t boneCount)
{
    // The cast is unchecked and relies on the buffer coming from CreateGPUSkinningPoseBuffer,
    // which makes no other type.
    if (buffer)
        Skinning().UpdateSkinPoseBufferGLES(static_cast<TransformFeedbackSkinPoseBuffer&>(*buffer), poses, boneCount);
}

void GfxDeviceGLES::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* sourceBuffer, GPUSkinPoseBuffer* poses,
                              GfxBuffer* destination, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask,
                              bool lastThisFrame)
{
    // m_BufferStorage translates engine buffers into GL storage. Until it has been set no request
    // can be filled in, so the call does nothing.
    if (!poses || !m_BufferStorage)
        return;
    SkinRequestGLES request;
    // Vertices come from the stream's own buffer and bone influences from the separate
    // sourceBuffer; swapping the two would skin with the wrong data.
    request.sourceVertices = m_BufferStorage(source.buffer);
    request.sourceStride = source.stride;
    request.influences = m_BufferStorage(sourceBuffer);
    request.destination = m_BufferStorage(destination);
    request.vertexCount = vertexCount;
    request.bonesPerVertex = bonesPerVertex;
    request.channelMask = channelMask;
    // The skinning draws need a complete framebuffer bound, though they draw nothing.
    if (lastThisFrame)
        ApplyPendingTarget();
    Skinning().SkinOnGPUGLES(request, static_cast<TransformFeedbackSkinPoseBuffer&>(*poses), lastThisFrame);
    m_State->ResetTextureUnit(0);
}
