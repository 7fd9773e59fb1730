/*
 * Turns the device's current programs, states, matrices and textures into Metal encoder calls at
 * draw time. Shader values go into a ring of constant buffers: SetShadersThreadable opens a block
 * and fills it, BeforeDrawCall adds the built-in matrices, binds the block and moves on to a copy,
 * so a recorded draw keeps its own values. State setters store a pointer and a dirty flag, and
 * DrawBuffers later sends what is dirty. Pipelines, depth-stencil states and samplers are looked
 * up by key and created on a miss. ClearWithQuad runs through this same path with its own programs
 * and states, then puts the caller's back.
 */
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/FullScreenProjection.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/MetalShellFunctions.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/ShaderRuntime/ProgramData.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstdio>

namespace
{
int32_t RoundUp256(int32_t value)
{
    // Adding 255 and clearing the low eight bits rounds up to a multiple of 256: 64 gives 256, 256
    // stays 256, 257 gives 512 and 0 stays 0.
    return (value + 255) & ~255;
}

// Returns one address for byte-equal descriptions, so the setters can compare states by pointer.
// The comparison covers the whole object representation, padding included.
template <typename T> const T* Intern(std::deque<T>& cache, const T& state)
{
    for (const T& existing : cache)
        if (std::memcmp(&existing, &state, sizeof(T)) == 0)
            return &existing;
    cache.push_back(state);
    // The address stays valid because push_back on a deque does not move existing elements. The
    // pipeline and depth-stencil keys hold these pointers and read through them later, so a vector
    // would not do here.
    return &cache.back();
}

constexpr int32_t kVertexStage = 1;
constexpr int32_t kFragmentStage = 2;
// The stream slot of the constant (1, 1, 1, 1) colour for inputs without a channel.
constexpr uint32_t kDefaultColorStream = 4;
} // namespace

// ---- The constant-buffer ring ----

void MetalConstantBufferRing::Acquire(metal::Device& device, uint32_t frame, int32_t lastCompleted)
{
    // A slot the GPU may still read gets another buffer; nothing ever waits.
    if (!m_Buffers[m_Slot] || m_SlotFrames[m_Slot] > lastCompleted)
        Renew(device, frame, lastCompleted);
    // Stamped after Renew, which reads the slot's previous frame number to tag the buffer it
    // retires. Later Renew calls in this frame find the current number here.
    m_SlotFrames[m_Slot] = int32_t(frame);
    m_Contents = m_Buffers[m_Slot]->Contents();
    m_Used = 0;
}

// Buffers of completed frames are used again, so a frame needing more than one
// buffer's constants takes no new memory once the ring has settled.
void MetalConstantBufferRing::Renew(metal::Device& device, uint32_t frame, int32_t lastCompleted)
{
    // The move leaves the slot empty, which is how the test further down knows whether a retired
    // buffer was found.
    metal::MetalRef<metal::Buffer> replaced = std::move(m_Buffers[m_Slot]);
    const int32_t replacedFrame = m_SlotFrames[m_Slot];
    // Takes the first retired buffer whose frame has completed. Buffers from Provide carry frame
    // -1, so they qualify even while lastCompleted is still -1.
    for (auto it = m_Retired.begin(); it != m_Retired.end(); ++it)
        if (it->frame <= lastCompleted)
        {
            m_Buffers[m_Slot] = std::move(it->buffer);
            m_Retired.erase(it);
            break;
        }
    if (!m_Buffers[m_Slot])
        m_Buffers[m_Slot] = metal::MetalRef<metal::Buffer>::Adopt(device.NewBufferWithLength(kBufferLength));
    ++m_FrameBuffers;
    if (metal::IsLogEnabled())
    {
        char label[32];
        std::snprintf(label, sizeof(label), "ConstBuffer_%u", frame);
        m_Buffers[m_Slot]->SetLabel(label);
    }
    if (!replaced)
        return;
    // The retired list is bounded by the larger of kMaxRetired and five times the highest buffer
    // count. With a count of 1 it holds 8, with a count of 3 it holds 15.
    const size_t kept = std::max(kMaxRetired, size_t(m_MostFrameBuffers) * (kFramesInFlight + 1));
    if (m_Retired.capacity() < kept)
        m_Retired.reserve(kept);
    // At the limit the entry at the front, the one retired earliest, is dropped to make room.
    if (m_Retired.size() >= kept)
        m_Retired.erase(m_Retired.begin());
    // The buffer keeps the number of the frame that last wrote it, so the search above passes over
    // it until that frame has completed.
    m_Retired.push_back(Retired{std::move(replaced), replacedFrame});
}

// Tops up the retired list from the highest count so far. With a count of 3, 15 buffers are
// wanted; if 4 slots are filled and 6 buffers are retired, 5 more are made.
void MetalConstantBufferRing::Provide(metal::Device& device)
{
    // The finished frame's count has to enter the maximum before it is reset. The maximum never
    // falls, so one heavy frame sets the level for the rest of the ring's life.
    m_MostFrameBuffers = std::max(m_MostFrameBuffers, m_FrameBuffers);
    m_FrameBuffers = 0;
    // A frame that fits one buffer uses the slots alone.
    if (m_MostFrameBuffers < 2)
        return;
    const size_t wanted = size_t(m_MostFrameBuffers) * (kFramesInFlight + 1);
    size_t owned = m_Retired.size();
    for (const metal::MetalRef<metal::Buffer>& buffer : m_Buffers)
        owned += buffer ? 1 : 0;
    if (owned >= wanted)
        return;
    // Reserving first lets the loop append without reallocating. Renew's limit uses the same
    // formula, so it is never below the number wanted here.
    m_Retired.reserve(std::max(m_Retired.capacity(), wanted));
    for (; owned < wanted; ++owned)
        m_Retired.push_back(
            Retired{metal::MetalRef<metal::Buffer>::Adopt(device.NewBufferWithLength(kBufferLength)), -1});
}

// Provide comes first so that Acquire, if it has to renew the slot, finds the new buffers in the
// retired list. The block size ends at zero, which makes Advance do nothing until stages have been
// added.
void MetalConstantBufferRing::NextFrame(metal::Device& device, uint32_t frame, int32_t lastCompleted)
{
    Provide(device);
    m_Slot = (m_Slot + 1) % kSlots;
    Acquire(device, frame, lastCompleted);
    std::fill(std::begin(m_StageOffsets), std::end(m_StageOffsets), 0);
    m_BlockSize = 0;
}

// Steps past the open block instead of overwriting it, then starts an empty one. The next calls
// are AddStage for each stage with constants, then EndBlock, and only then writes through
// StageData.
void MetalConstantBufferRing::BeginBlock()
{
    m_Used += m_BlockSize;
    m_BlockSize = 0;
    std::fill(std::begin(m_StageOffsets), std::end(m_StageOffsets), 0);
}

// Places the stage at the block's present end and rounds the end up, so the offsets handed to the
// encoder are multiples of 256. A 64-byte vertex stage followed by a 300-byte fragment stage gets
// offsets 0 and 256 and a block of 768 bytes.
void MetalConstantBufferRing::AddStage(int32_t stage, int32_t size)
{
    m_StageOffsets[stage] = m_BlockSize;
    m_BlockSize = RoundUp256(m_BlockSize + size);
}

// Checks the block against the room left once its full size is known. It may switch to another
// buffer, so pointers from StageData must be taken after this call. Nothing is copied on a switch,
// because the new block has no contents yet.
void MetalConstantBufferRing::EndBlock(metal::Device& device, uint32_t frame, int32_t lastCompleted)
{
    m_BlockSize = RoundUp256(m_BlockSize);
    if (m_Used + m_BlockSize <= kBufferLength)
        return;
    Renew(device, frame, lastCompleted);
    m_Contents = m_Buffers[m_Slot]->Contents();
    m_Used = 0;
}

// Constants occupy buffer index 0 of the stage, which is why vertex streams are bound from index 1
// upwards. The offset is that of the current block, so this has to run before Advance.
void MetalConstantBufferRing::Bind(int32_t stage, metal::RenderCommandEncoder& encoder)
{
    if (stage == kVertexStage)
        encoder.SetVertexBuffer(CurrentBuffer(), size_t(m_Used + m_StageOffsets[kVertexStage]), 0);
    else
        encoder.SetFragmentBuffer(CurrentBuffer(), size_t(m_Used + m_StageOffsets[kFragmentStage]), 0);
}

// A recorded draw refers to its block by buffer and offset, so later writes must land elsewhere.
// Copying the block forward means a following draw that changes only a matrix still finds its
// other values.
void MetalConstantBufferRing::Advance(metal::Device& device, uint32_t frame, int32_t lastCompleted)
{
    if (m_BlockSize == 0)
        return;
    // Taken before m_Used and m_Contents change, because it is the source of the copy at the end.
    const uint8_t* previous = m_Contents + m_Used;
    // The extra reference keeps the source memory alive until the copy, whatever Renew does with
    // the slot and the retired list.
    metal::MetalRef<metal::Buffer> keep = m_Buffers[m_Slot];
    // With 768-byte blocks, 682 fit in one buffer. The last ends at 523776; another would end at
    // 524544, past 524288, so the copy goes to the start of a renewed buffer.
    m_Used += m_BlockSize;
    if (m_Used + m_BlockSize > kBufferLength)
    {
        // Over 512 KiB: the frame goes on in a buffer the GPU is done with,
        // never waiting.
        Renew(device, frame, lastCompleted);
        m_Contents = m_Buffers[m_Slot]->Contents();
        m_Used = 0;
    }
    std::memmove(m_Contents + m_Used, previous, size_t(m_BlockSize));
}

// ---- State objects ----

const DeviceBlendState* GfxDeviceMetal::CreateBlendState(const DeviceBlendState& state)
{
    return Intern(m_BlendStates, state);
}

const DeviceDepthState* GfxDeviceMetal::CreateDepthState(const DeviceDepthState& state)
{
    return Intern(m_DepthStates, state);
}

const DeviceStencilState* GfxDeviceMetal::CreateStencilState(const DeviceStencilState& state)
{
    return Intern(m_StencilStates, state);
}

const DeviceRasterState* GfxDeviceMetal::CreateRasterState(const DeviceRasterState& state)
{
    return Intern(m_RasterStates, state);
}

// Comparing pointers is enough because CreateRasterState gives equal descriptions one address. The
// flag is or-ed, so setting the same state again cannot clear a change that has not been sent yet.
void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    m_RasterDirty |= state != m_Raster;
    m_Raster = state;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    m_DepthStencilDirty |= state != m_Depth;
    m_Depth = state;
}

// The reference value shares the dirty flag with the state because ApplyDepthStencilState sends
// both together.
void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    m_DepthStencilDirty |= state != m_Stencil || stencilRef != m_StencilRef;
    m_Stencil = state;
    m_StencilRef = stencilRef;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    m_RasterDirty |= enable != m_UserBackfaceMode;
    m_UserBackfaceMode = enable;
}

// A value of -1 means no override: ApplyRasterState then uses the raster state's own cull mode.
void GfxDeviceMetal::SetForceCullMode(int32_t cullMode)
{
    m_RasterDirty |= cullMode != m_ForceCullMode;
    m_ForceCullMode = cullMode;
}

void GfxDeviceMetal::SetWireframe(bool enable)
{
    m_RasterDirty |= enable != m_Wireframe;
    m_Wireframe = enable;
}

void GfxDeviceMetal::SetWorldWinding(bool flipped)
{
    m_RasterDirty |= flipped != m_MirroredWinding;
    m_MirroredWinding = flipped;
}

// Marks the raster state dirty without comparing, since the bias is added to the raster state's
// own when it is sent.
void GfxDeviceMetal::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    m_RasterDirty = true;
}

// The flip reaches three places: the projection matrix, the front-face winding worked out in
// ApplyRasterState, and the depth-stencil key. Each has to be marked, or the next draw would mix
// old and new orientation.
void GfxDeviceMetal::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    m_MatrixChanges |= kProjectionMatrixChanged;
    m_RasterDirty = m_DepthStencilDirty = true;
}

// Forgets what the encoder was last given, so the next draw sends it again. The chosen state
// pointers and m_BoundTextures are kept, because they are the source for that resend.
void GfxDeviceMetal::InvalidateState()
{
    m_RasterDirty = m_DepthStencilDirty = m_TexturesDirty = true;
    // The default offset of -1 matches no offset computed from a non-negative base vertex, so even
    // a null buffer is bound again.
    for (BoundVertexBuffer& bound : m_VertexBuffers)
        bound = BoundVertexBuffer();
    m_LastPipeline = nullptr;
    m_PipelineSet = false;
    // No non-negative reference equals -1, so the next SetStencilState marks the state dirty.
    // Until then the value is sent as 0.
    m_StencilRef = -1;
}

// ---- Caches ----

namespace
{
// Both 0 and 8 give Always, and so does a value past the table. GetDepthStencil additionally reads
// 0 on a stencil face as that face being off.
metal::CompareFunction CompareFunctionFor(uint8_t function)
{
    static const metal::CompareFunction kTable[] = {
        metal::CompareFunction::Always,   metal::CompareFunction::Never,        metal::CompareFunction::Less,
        metal::CompareFunction::Equal,    metal::CompareFunction::LessEqual,    metal::CompareFunction::Greater,
        metal::CompareFunction::NotEqual, metal::CompareFunction::GreaterEqual, metal::CompareFunction::Always};
    return function < 9 ? kTable[function] : metal::CompareFunction::Always;
}

// Relies on Metal numbering the formats of one family consecutively: a float channel of dimension
// 3 is Float + 2, which is Float3. Halves and bytes start at two components, so dimension 1 gives
// Invalid there. A colour channel is four normalized bytes whatever its dimension says.
metal::VertexFormat VertexFormatFor(const VertexChannelInfo& channel)
{
    switch (channel.format)
    {
    case kChannelFormatFloat:
        return channel.dimension >= 1 && channel.dimension <= 4
                   ? metal::VertexFormat(uint32_t(metal::VertexFormat::Float) + channel.dimension - 1)
                   : metal::VertexFormat::Invalid;
    case kChannelFormatFloat16:
        return channel.dimension >= 2 && channel.dimension <= 4
                   ? metal::VertexFormat(uint32_t(metal::VertexFormat::Half2) + channel.dimension - 2)
                   : metal::VertexFormat::Invalid;
    case kChannelFormatColor:
        return metal::VertexFormat::UChar4Normalized;
    case kChannelFormatByte:
        return channel.dimension >= 2 && channel.dimension <= 4
                   ? metal::VertexFormat(uint32_t(metal::VertexFormat::UChar2) + channel.dimension - 2)
                   : metal::VertexFormat::Invalid;
    default:
        return metal::VertexFormat::Invalid;
    }
}

// Blend factors 0-10 to Metal's numbering (zero, one, then the table's order).
uint32_t BlendFactorFor(uint8_t factor)
{
    static const uint32_t kTable[] = {0, 1, 8, 2, 9, 4, 3, 6, 7, 12, 5};
    // A factor past the table falls back to 1, the number for one.
    return factor < 11 ? kTable[factor] : 1;
}
} // namespace

// Finds or builds the pipeline for a key. The key must come from MakePipelineKey under the present
// targets, since the attachment count is read from m_Targets, and the declaration must be the
// non-null one stored in the key.
metal::RenderPipelineState* GfxDeviceMetal::GetPipeline(const MetalPipelineKey& key,
                                                        const VertexDeclarationMetal* declaration)
{
    auto found = m_Pipelines.find(key);
    if (found != m_Pipelines.end())
        return found->second.Get();
    metal::RenderPipelineDescriptor d;
    d.depthAttachmentPixelFormat = metal::PixelFormat(key.depthFormat);
    d.stencilAttachmentPixelFormat = metal::PixelFormat(key.stencilFormat);
    d.sampleCount = uint32_t(key.samples);
    const auto* blend = static_cast<const DeviceBlendState*>(key.blend);
    // Alpha to coverage is considered only for multisampled targets; elsewhere the descriptor
    // keeps its default.
    if (key.samples > 1 && blend != nullptr)
        d.alphaToCoverage = blend->alphaToMask != 0;
    for (int32_t i = 0; i < std::min(m_Targets.colorCount, 8); ++i)
    {
        metal::ColorAttachmentPipeline& a = d.colorAttachments[i];
        a.pixelFormat = metal::PixelFormat(key.colorFormats[i]);
        if (blend == nullptr || a.pixelFormat == metal::PixelFormat::Invalid)
            continue;
        // One times source plus zero times destination with a full mask is a plain write, so
        // blending stays off and the descriptor's defaults apply. A reduced write mask counts as
        // not identity, because the mask is copied only on the path below: a clear without colour
        // relies on its mask of 0 arriving there.
        const bool identity = blend->srcBlend == 1 && blend->dstBlend == 0 && blend->srcBlendAlpha == 1 &&
                              blend->dstBlendAlpha == 0 && blend->blendOp == 0 && blend->blendOpAlpha == 0 &&
                              blend->renderTargetWriteMask == 15;
        a.blendingEnabled = !identity;
        if (!a.blendingEnabled)
            continue;
        // Blend operations above 4 are replaced by operation 0.
        a.rgbOp = blend->blendOp <= 4 ? blend->blendOp : 0;
        a.alphaOp = blend->blendOpAlpha <= 4 ? blend->blendOpAlpha : 0;
        a.srcRGB = BlendFactorFor(blend->srcBlend);
        a.dstRGB = BlendFactorFor(blend->dstBlend);
        a.srcAlpha = BlendFactorFor(blend->srcBlendAlpha);
        a.dstAlpha = BlendFactorFor(blend->dstBlendAlpha);
        a.writeMask = blend->renderTargetWriteMask;
    }
    const auto* vertex = static_cast<const GpuProgramMetal*>(key.vertexProgram);
    const auto* fragment = static_cast<const GpuProgramMetal*>(key.fragmentProgram);
    d.vertexFunction = vertex != nullptr ? vertex->GetFunction() : nullptr;
    d.fragmentFunction = fragment != nullptr ? fragment->GetFunction() : nullptr;
    if (fragment != nullptr)
        d.label = fragment->GetName();
    bool streamUsed[5] = {};
    for (int input = 0; input < 16; ++input)
    {
        if ((key.channels.targetMask & (1u << input)) == 0)
            continue;
        const uint8_t channel = key.channels.channels[input];
        // The fallback is four floats at offset 0 of the default colour stream. It stays in place
        // when the input has no channel or when the layout gives that channel dimension 0.
        VertexChannelInfo info{uint8_t(kDefaultColorStream), 0, kChannelFormatFloat, 4};
        if (channel != kNoShaderChannel && channel < kShaderChannelCount &&
            declaration->layout.channels[channel].dimension != 0)
            info = declaration->layout.channels[channel];
        // The buffer index is the stream plus one, as index 0 holds the constants. Streams 0 to 3
        // become 1 to 4 and the default colour becomes 5, matching the bindings in DrawBuffers.
        d.vertexDescriptor.attributes[input] = {VertexFormatFor(info), info.offset, uint32_t(info.stream) + 1};
        // The clamp keeps the index inside the five flags.
        streamUsed[std::min<uint32_t>(info.stream, kDefaultColorStream)] = true;
    }
    for (int stream = 0; stream < 4; ++stream)
        if (streamUsed[stream] && key.strides[stream] != 0)
            d.vertexDescriptor.layouts[stream + 1] = {key.strides[stream], false};
    // Sixteen bytes is the size of the one four-float colour.
    if (streamUsed[kDefaultColorStream])
        d.vertexDescriptor.layouts[kDefaultColorStream + 1] = {16, true};
    if (IsDebuggingShaders())
        PrintConsole("Metal: pipeline of vertex program %p \"%s\" and fragment program %p \"%s\"\n",
                     static_cast<const void*>(vertex), vertex != nullptr ? vertex->GetName().c_str() : "",
                     static_cast<const void*>(fragment), fragment != nullptr ? fragment->GetName().c_str() : "");
    std::string error;
    auto state = metal::MetalRef<metal::RenderPipelineState>::Adopt(m_Device.NewRenderPipelineState(d, error));
    if (!state)
        PrintConsole("Metal: Error creating pipeline state: %s\n%s\n", error.c_str(), "");
    // A null result is stored as well. Later draws with the same key then find it and skip,
    // instead of building and reporting the failure again.
    return m_Pipelines.emplace(key, state).first->second.Get();
}

// The key carries whether depth and stencil attachments exist, so the same pair of states can give
// different Metal objects for different targets.
metal::DepthStencilState* GfxDeviceMetal::GetDepthStencil(const MetalDepthStencilKey& key)
{
    auto found = m_DepthStencils.find(key);
    if (found != m_DepthStencils.end())
        return found->second.Get();
    metal::DepthStencilDescriptor d;
    const auto* stencil = static_cast<const DeviceStencilState*>(key.stencil);
    if (stencil != nullptr && key.hasStencil)
    {
        // Both faces share the state's single read mask and write mask; only the comparison and
        // the three operations differ per face.
        auto face = [&](const DeviceStencilFace& f, metal::StencilDescriptor& out)
        { out = {CompareFunctionFor(f.func), f.fail, f.depthFail, f.pass, stencil->readMask, stencil->writeMask}; };
        d.hasFront = stencil->front.func != 0;
        d.hasBack = stencil->back.func != 0;
        face(stencil->front, d.front);
        face(stencil->back, d.back);
        // Systems before 8.1 take the faces the other way round under an
        // inverted projection.
        const auto atLeast81 = GetMetalShellFunctions().systemAtLeast81;
        if (key.invertProjection != 0 && atLeast81 != nullptr && !atLeast81())
        {
            std::swap(d.hasFront, d.hasBack);
            std::swap(d.front, d.back);
        }
    }
    const auto* depth = static_cast<const DeviceDepthState*>(key.depth);
    // Without a depth state the comparison is Always and writes stay off, so depth has no
    // influence on the draw.
    d.depthCompare = CompareFunctionFor(depth != nullptr ? depth->depthFunc : 0);
    d.depthWriteEnabled = depth != nullptr && depth->depthWrite != 0 && key.hasDepth;
    // The cache size before insertion serves as the number, so labels count up from 0 in order of
    // creation.
    d.label = "DepthState_#" + std::to_string(m_DepthStencils.size());
    auto state = metal::MetalRef<metal::DepthStencilState>::Adopt(m_Device.NewDepthStencilState(d));
    return m_DepthStencils.emplace(key, state).first->second.Get();
}

metal::SamplerState* GfxDeviceMetal::GetSampler(const MetalSamplerKey& key)
{
    auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second.Get();
    metal::SamplerDescriptor d;
    // Filter 0 is nearest throughout, 1 is linear within a mip level, and 2 is linear between
    // levels too.
    d.linearMinMag = key.filter != 0;
    d.linearMip = key.filter == 2;
    // An anisotropy of 0 leaves the descriptor's default; larger requests are capped at 16.
    if (key.anisotropy != 0)
        d.maxAnisotropy = std::min<uint32_t>(key.anisotropy, 16);
    d.clamp = key.wrap == 1;
    d.label = "Sampler_flt" + std::to_string(key.filter) + "_wrap" + std::to_string(key.wrap);
    auto state = metal::MetalRef<metal::SamplerState>::Adopt(m_Device.NewSamplerState(d));
    return m_Samplers.emplace(key, state).first->second.Get();
}

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelsLayout& layout)
{
    return NewWithLabel<VertexDeclarationMetal>(kMemGfxDevice, layout);
}

// The memory label has to match the one used in CreateVertexDeclaration, and the cast restores the
// type that was allocated.
void VertexDeclarationCacheMetal::DeleteVertexDeclaration(VertexDeclaration* declaration)
{
    DeleteWithLabel(static_cast<VertexDeclarationMetal*>(declaration), kMemGfxDevice);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_Declarations.GetVertexDeclaration(layout);
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    DynamicVBOFactory factory = GetDynamicVBOFactory();
    return factory != nullptr ? factory(*this, 2, 4194304, 65536) : NewRefusingDynamicVBO();
}

// ---- Programs and their values ----

void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const programs[6],
                                          const GpuProgramParameters* const parameters[6],
                                          const uint8_t* const values[6])
{
    EnsurePass();
    // Sizes come first, then EndBlock, then the values. EndBlock may move the block to another
    // buffer, so a value written earlier could end up in the wrong one.
    m_Constants.BeginBlock();
    for (int32_t stage = 1; stage < 6; ++stage)
    {
        // A null array unbinds the stage rather than leaving the previous program in place.
        m_Programs[stage] = programs != nullptr ? static_cast<GpuProgramMetal*>(programs[stage]) : nullptr;
        m_Parameters[stage] = parameters != nullptr ? parameters[stage] : nullptr;
        auto* params = const_cast<GpuProgramParameters*>(m_Parameters[stage]);
        // Only the first constant buffer of a stage gets room in the block, and WriteStageValues
        // writes only that one.
        if (m_Programs[stage] != nullptr && params != nullptr && !params->GetConstantBuffers().empty())
            m_Constants.AddStage(stage, params->GetConstantBuffers()[0].size);
    }
    m_Constants.EndBlock(m_Device, m_FrameCounter.load(), GetLastCompletedFrame());
    // Values may be null: ClearWithQuad binds its programs that way and leaves its matrix to
    // BeforeDrawCall.
    for (int32_t stage = 1; stage < 6; ++stage)
        if (m_Programs[stage] != nullptr && m_Parameters[stage] != nullptr && values != nullptr &&
            values[stage] != nullptr)
            WriteStageValues(stage, values[stage]);
}

namespace
{
// The element data of one entry: matrices 64 bytes each, single values 4, vectors 16.
size_t EntryBytes(const GpuValueParameter& parameter, uint32_t count)
{
    if ((parameter.flags & kGpuParamMatrix) != 0)
        return size_t(count) * 64;
    // Three vectors take 48 bytes. A two-component vector also takes 16 in the stream, although
    // WriteConverted reads just its first two floats.
    return parameter.columnCount == 1 && parameter.rowCount == 1 ? size_t(count) * 4 : size_t(count) * 16;
}

// The values an entry writes: 16 a matrix, 1 a single value, 2 a two-component
// vector (its 16-byte element's first two), else 4; elements are packed.
uint32_t ValuesPerElement(const GpuValueParameter& parameter)
{
    if ((parameter.flags & kGpuParamMatrix) != 0)
        return 16;
    if (parameter.columnCount == 1 && parameter.rowCount == 1)
        return 1;
    return parameter.rowCount == 2 ? 2 : 4;
}

// These are matched against a parameter's baseType. Int has no case of its own in the conversion
// and shares the default branch with unlisted types.
enum MetalValueType : int32_t
{
    kMetalValueFloat = 0,
    kMetalValueInt = 1,
    kMetalValueBool = 2,
    kMetalValueHalf = 3,
    kMetalValueShort = 4,
};

// Writes one value converted to the parameter's type; returns the bytes written.
size_t WriteConvertedValue(uint8_t* destination, float value, int32_t type)
{
    // The stream holds floats whatever the shader type is, so conversion happens here. Integer
    // types truncate toward zero: 2.9 becomes 2 and -2.9 becomes -2. The copies go through memcpy,
    // so the destination needs no particular alignment.
    switch (type)
    {
    case kMetalValueFloat:
        std::memcpy(destination, &value, 4);
        return 4;
    case kMetalValueBool:
        *destination = value != 0.0f ? 1 : 0;
        return 1;
    case kMetalValueHalf:
    {
        const uint16_t half = GetFloatToHalfConverter().Convert(value);
        std::memcpy(destination, &half, 2);
        return 2;
    }
    case kMetalValueShort:
    {
        const int16_t truncated = int16_t(value);
        std::memcpy(destination, &truncated, 2);
        return 2;
    }
    default: // int, and any other type
    {
        const int32_t truncated = int32_t(value);
        std::memcpy(destination, &truncated, 4);
        return 4;
    }
    }
}

// Source elements are spaced by sourceStride floats while the destination is packed. Two
// half-precision two-component vectors read floats 0, 1, 4 and 5 and write 8 bytes in a row.
void WriteConverted(uint8_t* destination, const GpuValueParameter& parameter, const uint8_t* source, uint32_t count)
{
    const uint32_t perElement = ValuesPerElement(parameter);
    const uint32_t sourceStride = perElement == 2 ? 4 : perElement;
    for (uint32_t element = 0; element < count; ++element)
        for (uint32_t i = 0; i < perElement; ++i)
        {
            float value;
            std::memcpy(&value, source + (size_t(element) * sourceStride + i) * 4, 4);
            destination += WriteConvertedValue(destination, value, parameter.baseType);
        }
}

// Reads one value list; with a constant buffer, writes each value at its offset.
const uint8_t* ApplyValueList(const uint8_t* stream, const GpuValueList* list, uint8_t* destination)
{
    // Each entry is a 32-bit key, index in the low half and count in the high half, followed by
    // its data. A key of 0x00020040 means index 64 and count 2, so 128 bytes follow if the
    // parameter is a matrix. The returned pointer is just past the end key, where the next list
    // begins.
    for (;;)
    {
        uint32_t key;
        std::memcpy(&key, stream, 4);
        stream += 4;
        if ((key & 0xFFFF) == GpuProgramParameters::kListEnd)
            return stream;
        const uint32_t index = key & 0xFFFF;
        const uint32_t count = key >> 16;
        const GpuValueParameter* parameter = nullptr;
        // The loop does not stop at a match, so the last parameter with this index is the one
        // used.
        if (list != nullptr)
            for (const GpuValueParameter& candidate : list->values)
                if (uint32_t(candidate.index) == index)
                    parameter = &candidate;
        // An entry with no matching parameter is skipped as vectors of 16 bytes each. The size
        // must agree with what the stream's writer produced, or the next key would be read from
        // the middle of data.
        const size_t bytes = parameter != nullptr ? EntryBytes(*parameter, count) : size_t(count) * 16;
        // The parameter's index doubles as its byte offset in the constant buffer.
        if (parameter != nullptr && destination != nullptr)
            WriteConverted(destination + parameter->index, *parameter, stream, count);
        stream += bytes;
    }
}
} // namespace

// The stream holds the plain list, then the constant buffer's list if there is one, then the
// texture parameters, so each reader must start where the previous one stopped. The plain list is
// read with a null destination purely to get past it. The stage's parameters must not be null;
// both callers check.
void GfxDeviceMetal::WriteStageValues(int32_t stage, const uint8_t* values)
{
    auto* parameters = const_cast<GpuProgramParameters*>(m_Parameters[stage]);
    // The plain list has no home on Metal: every value lives in a constant buffer.
    const uint8_t* stream = ApplyValueList(values, &parameters->GetValues(), nullptr);
    if (!parameters->GetConstantBuffers().empty())
        stream = ApplyValueList(stream, &parameters->GetConstantBuffers()[0].values, m_Constants.StageData(stage));
    ApplyTextureParams(stream, *this, stage);
}

// Writes into the block that is already open instead of starting a new one. Draws recorded earlier
// are not affected, because Advance has left their blocks behind.
void GfxDeviceMetal::SetShaderPropertiesCopied(const ShaderPropertySheet& sheet)
{
    dynamic_array<uint8_t>& scratch = GetParameterScratch();
    for (int32_t stage = 1; stage < 6; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        // The scratch array is reused from stage to stage, so without clearing it the second stage
        // would read the first one's stream.
        scratch.clear();
        WriteParameterValuesFromSheet(*m_Parameters[stage], sheet, scratch);
        WriteStageValues(stage, scratch.data());
    }
}

// The sub-program is its owner's to free; the device forgets what it bound of it.
void GfxDeviceMetal::DestroySubProgram(Shading::SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    // Program and parameters are dropped together, since the draw code uses a stage only when both
    // are set.
    for (int32_t stage = 0; stage < 6; ++stage)
        if (m_Programs[stage] != nullptr && m_Programs[stage] == subProgram->GetGpuProgram())
        {
            m_Programs[stage] = nullptr;
            m_Parameters[stage] = nullptr;
        }
}

// Unbinds the object before passing it to the base class, so no stage still points at it
// afterwards.
void GfxDeviceMetal::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    for (int32_t stage = 0; stage < 6; ++stage)
        if (m_Parameters[stage] == parameters)
        {
            m_Parameters[stage] = nullptr;
            m_Programs[stage] = nullptr;
        }
    GfxDevice::DestroyGpuProgramParameters(parameters);
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The cast gives null for a null program or one of another kind, and the name is then ignored.
    if (auto* metalProgram = dynamic_cast<GpuProgramMetal*>(program))
        metalProgram->SetName(name);
}

// ---- Textures ----

bool GfxDeviceMetal::BindTexture(int32_t stage, int32_t unit, int32_t samplerUnit, TextureID texture)
{
    // An unknown texture is turned down before a pass is opened or anything is bound. The false
    // result keeps SetTextures from recording the ID.
    MetalTextureRecord* record = FindTexture(texture);
    if (record == nullptr)
        return false;
    metal::SamplerState* sampler = GetSampler(record->sampler);
    EnsurePass();
    if (stage == kFragmentStage)
    {
        m_Context.renderEncoder->SetFragmentTexture(record->texture.Get(), uint32_t(unit));
        m_Context.renderEncoder->SetFragmentSamplerState(sampler, uint32_t(samplerUnit));
    }
    else if (stage == kVertexStage)
    {
        m_Context.renderEncoder->SetVertexTexture(record->texture.Get(), uint32_t(unit));
        m_Context.renderEncoder->SetVertexSamplerState(sampler, uint32_t(samplerUnit));
    }
    return true;
}

void GfxDeviceMetal::SetTextures(int32_t shaderType, int32_t count, const TextureBinding* bindings)
{
    if (shaderType < 0 || shaderType >= 6)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const TextureBinding& binding = bindings[i];
        // The cache holds 32 units per stage, so a unit outside that range is passed over.
        if (binding.textureUnit < 0 || binding.textureUnit >= 32)
            continue;
        int32_t& cached = m_BoundTextures[shaderType][binding.textureUnit];
        // The ID is stored only after a successful bind. A texture not yet known to the device is
        // therefore tried again on the next call, even with the same ID.
        if (cached != int32_t(binding.texture.id) &&
            BindTexture(shaderType, binding.textureUnit, binding.samplerUnit, binding.texture))
            cached = int32_t(binding.texture.id);
    }
}

// ---- Draws ----

void GfxDeviceMetal::BeforeDrawCall()
{
    const Matrix4x4f& worldView = GetWorldViewMatrix();
    EnsurePass();
    for (int32_t stage = 1; stage < 6; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        uint8_t* area = m_Constants.StageData(stage);
        for (int32_t builtin = 0; builtin < 6; ++builtin)
        {
            // A negative location means the program does not use this matrix. Otherwise it is a
            // byte offset into the stage's area: location 64 fills bytes 64 to 127.
            const int32_t offset = m_Parameters[stage]->GetBuiltinMatrix(builtin).location;
            if (offset < 0)
                continue;
            Matrix4x4f matrix;
            switch (builtin)
            {
            // Builtins 0 to 5 are projection times world-view, world-view, world, inverse world,
            // transposed world-view, and transposed inverse of world-view.
            case 0:
                MultiplyMatrices4x4(GetDeviceProjectionMatrix(), worldView, matrix);
                break;
            case 1:
                matrix = worldView;
                break;
            case 2:
                matrix = m_WorldMatrix;
                break;
            case 3:
                InvertAffineMatrix(m_WorldMatrix, matrix);
                break;
            case 4:
                matrix = worldView;
                matrix.Transpose();
                break;
            default:
                InvertAffineMatrix(worldView, matrix);
                matrix.Transpose();
                break;
            }
            std::memcpy(area + offset, matrix.m_Data, 64);
        }
        m_Constants.Bind(stage, *m_Context.renderEncoder);
    }
    // Has to follow the binds: the coming draw keeps the offsets bound above, while later writes
    // go to the copy.
    m_Constants.Advance(m_Device, m_FrameCounter.load(), GetLastCompletedFrame());
}

MetalPipelineKey GfxDeviceMetal::MakePipelineKey(const VertexDeclarationMetal* declaration,
                                                 const VertexStreamSource* streams, int32_t streamCount,
                                                 const ChannelAssigns& channels)
{
    MetalPipelineKey key;
    // The key is ordered by memcmp over all its bytes. Without zeroing, leftover padding would
    // make equal keys differ and each draw could build another pipeline.
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.vertexProgram = m_Programs[kVertexStage];
    key.fragmentProgram = m_Programs[kFragmentStage];
    key.declaration = declaration;
    key.blend = m_Blend;
    std::memcpy(&key.channels, &channels, sizeof(ChannelAssigns));
    // Strides are stored in eight bits, so the key can hold values up to 255.
    for (int32_t i = 0; i < std::min(streamCount, 4); ++i)
        key.strides[i] = uint8_t(streams[i].stride);
    for (int32_t i = 0; i < std::min(m_Targets.colorCount, 8); ++i)
    {
        // A missing surface, or one whose creation failed, leaves format 0 and so counts as no
        // attachment.
        auto* surface = static_cast<MetalRenderSurface*>(m_Targets.color[i]);
        if (surface != nullptr && surface->texture && (surface->flags & kRenderSurfaceFlagCreationFailed) == 0)
            key.colorFormats[i] = uint64_t(surface->texture->Format());
    }
    auto* depth = static_cast<MetalRenderSurface*>(m_Targets.depth);
    if (depth != nullptr && depth->texture)
        key.depthFormat = uint64_t(depth->texture->Format());
    if (depth != nullptr && depth->second)
        key.stencilFormat = uint64_t(depth->second->Format());
    // The sample count comes from the first colour target; a count of 0 or a missing target gives
    // 1.
    key.samples = m_Targets.color[0] != nullptr ? std::max(1, m_Targets.color[0]->samples) : 1;
    key.depthWrite = key.depthFormat != 0 && m_Depth != nullptr ? m_Depth->depthWrite : 0;
    key.hasStencil = key.stencilFormat != 0 ? 1 : 0;
    // This test has to agree with the fallback in GetPipeline. If they differed, a pipeline could
    // read the default colour stream while DrawBuffers had bound nothing there.
    for (int input = 0; input < 16; ++input)
        if ((channels.targetMask & (1u << input)) != 0 &&
            (channels.channels[input] == kNoShaderChannel || channels.channels[input] >= kShaderChannelCount ||
             declaration->layout.channels[channels.channels[input]].dimension == 0))
            key.defaultColor = 1;
    return key;
}

// The two flags are looked at only while the state is dirty, so a change of targets has to mark it
// dirty to take effect.
void GfxDeviceMetal::ApplyDepthStencilState(bool hasDepth, bool hasStencil)
{
    if (!m_DepthStencilDirty)
        return;
    m_DepthStencilDirty = false;
    MetalDepthStencilKey key;
    std::memset(&key, 0, sizeof(key));
    key.depth = m_Depth;
    key.stencil = m_Stencil;
    key.invertProjection = m_InvertProjectionMatrix ? 1 : 0;
    key.hasDepth = hasDepth ? 1 : 0;
    key.hasStencil = hasStencil ? 1 : 0;
    metal::DepthStencilState* state = GetDepthStencil(key);
    if (hasDepth)
        m_Context.renderEncoder->SetDepthStencilState(state);
    m_Context.renderEncoder->SetStencilReferenceValue(uint32_t(std::max(0, m_StencilRef)));
}

void GfxDeviceMetal::ApplyRasterState()
{
    // With no raster state set yet the flag stays up, so the settings are sent once there is one.
    if (!m_RasterDirty || m_Raster == nullptr)
        return;
    m_RasterDirty = false;
    const int32_t cull = m_ForceCullMode != -1 ? m_ForceCullMode : m_Raster->cullMode;
    m_Context.renderEncoder->SetCullMode(cull == 1   ? metal::CullMode::Front
                           : cull == 2 ? metal::CullMode::Back
                                       : metal::CullMode::None);
    // Each of the three flags reverses the winding. With none set it is clockwise, with exactly
    // one it is counter-clockwise, and with two it is clockwise again. With culling off it is
    // clockwise throughout.
    const bool counterClockwise = cull != 0 && ((m_MirroredWinding == m_UserBackfaceMode) == m_InvertProjectionMatrix);
    m_Context.renderEncoder->SetFrontFacingWinding(counterClockwise ? metal::Winding::CounterClockwise : metal::Winding::Clockwise);
    m_Context.renderEncoder->SetDepthBias(float(m_Raster->depthBias) + m_DepthBias, m_Raster->slopeScaledDepthBias + m_SlopeDepthBias,
                            0.0f);
    m_Context.renderEncoder->SetTriangleFillMode(m_Wireframe ? metal::FillMode::Lines : metal::FillMode::Fill);
}

namespace
{
metal::PrimitiveType PrimitiveFor(int32_t topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip:
        return metal::PrimitiveType::TriangleStrip;
    case kPrimitiveLines:
        return metal::PrimitiveType::Line;
    case kPrimitiveLineStrip:
        return metal::PrimitiveType::LineStrip;
    case kPrimitivePoints:
        return metal::PrimitiveType::Point;
    // Metal has no quad primitive, so quads are drawn as triangles along with any unlisted
    // topology.
    default:
        return metal::PrimitiveType::Triangle;
    }
}

int32_t PrimitiveCount(int32_t topology, uint32_t count)
{
    // Incomplete primitives are not counted: 8 quad vertices give 4, 7 list vertices give 2, and a
    // strip of 5 gives 3. The lower bound of 0 covers strips too short for one primitive.
    switch (topology)
    {
    case kPrimitiveTriangleStrip:
        return std::max(0, int32_t(count) - 2);
    case kPrimitiveQuads:
        return int32_t(count / 4 * 2);
    case kPrimitiveLines:
        return int32_t(count / 2);
    case kPrimitiveLineStrip:
        return std::max(0, int32_t(count) - 1);
    case kPrimitivePoints:
        return int32_t(count);
    default:
        return int32_t(count / 3);
    }
}
} // namespace

void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                 const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                 const ChannelAssigns& channels)
{
    if (declaration == nullptr)
        return;
    const auto* metalDeclaration = static_cast<const VertexDeclarationMetal*>(declaration);
    EnsurePass();
    const MetalPipelineKey key = MakePipelineKey(metalDeclaration, streams, streamCount, channels);
    metal::RenderPipelineState* pipeline = GetPipeline(key, metalDeclaration);
    // A pipeline that failed to build draws nothing (the failure was reported once).
    if (pipeline == nullptr)
        return;
    // Comes after the pipeline check, so a skipped draw neither writes constants nor uses up room
    // in the ring.
    BeforeDrawCall();
    // The separate flag makes the first draw after InvalidateState set its pipeline, whatever the
    // remembered pointer holds.
    if (!m_PipelineSet || pipeline != m_LastPipeline)
    {
        m_Context.renderEncoder->SetRenderPipelineState(pipeline);
        m_LastPipeline = pipeline;
        m_PipelineSet = true;
    }
    ApplyDepthStencilState(key.depthFormat != 0, key.stencilFormat != 0);
    ApplyRasterState();
    // SetTextures binds at once, so this pass is needed only after InvalidateState, when the
    // remembered IDs have to be bound again. An ID of 0 marks an empty unit.
    if (m_TexturesDirty)
    {
        for (int32_t stage = 0; stage < 6; ++stage)
            for (int32_t unit = 0; unit < 32; ++unit)
                if (m_BoundTextures[stage][unit] > 0)
                    BindTexture(stage, unit, unit, TextureID{uint32_t(m_BoundTextures[stage][unit])});
        m_TexturesDirty = false;
    }
    metal::Buffer* indices = indexBuffer != nullptr ? static_cast<BufferMetal*>(indexBuffer)->Current() : nullptr;
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // Neighbouring ranges with the same base vertex share their vertex bindings, so the
        // streams are examined again only when it changes.
        if (r == 0 || range.baseVertex != ranges[r - 1].baseVertex)
            for (int32_t k = 0; k < std::min(streamCount, 4); ++k)
            {
                metal::Buffer* buffer =
                    streams[k].buffer != nullptr ? static_cast<BufferMetal*>(streams[k].buffer)->Current() : nullptr;
                // The base vertex is applied as a byte offset on each stream, not passed to the
                // draw call: base vertex 100 with stride 32 binds at 3200.
                const int64_t offset = int64_t(range.baseVertex) * streams[k].stride;
                // Skips a binding the encoder already has. The comparison includes the buffer
                // because a dynamic buffer can change its current version between draws.
                if (buffer != m_VertexBuffers[k].buffer || offset != m_VertexBuffers[k].offset)
                {
                    m_Context.renderEncoder->SetVertexBuffer(buffer, size_t(offset), uint32_t(k + 1));
                    m_VertexBuffers[k] = {buffer, offset};
                }
            }
        if (key.defaultColor)
            m_Context.renderEncoder->SetVertexBuffer(m_DefaultColor.Get(), 0, kDefaultColorStream + 1);
        const metal::PrimitiveType primitive = PrimitiveFor(range.topology);
        if (indices != nullptr)
            m_Context.renderEncoder->DrawIndexedPrimitives(primitive, range.indexCount, indices, range.firstIndexByte);
        else
            m_Context.renderEncoder->DrawPrimitives(primitive, range.firstVertex, range.vertexCount);
        m_Stats.draws.drawCalls += 1;
        m_Stats.draws.triangles +=
            PrimitiveCount(range.topology, indices != nullptr ? range.indexCount : range.vertexCount);
        m_Stats.draws.vertices += int32_t(range.vertexCount);
    }
    // One call counts as one batch, however many ranges and draw calls it holds.
    m_Stats.draws.batches += 1;
}

// ---- The clearing quad ----

namespace
{
// The bindings are fixed by other code: attributes 0 and 1 match the channels bound in
// BuildClearResources, buffer 0 is where the constant ring binds, and Constants is the 64-byte
// block declared there. A change here needs the matching change in those places.
const char kClearShaderSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct Constants { float4x4 glstate_matrix_mvp; };
struct VertexInput { float4 _vertex [[attribute(0)]]; float4 _color [[attribute(1)]]; };
struct VertexOutput { float4 position [[position]]; half4 color; };
vertex VertexOutput mtlClearVertexShader(VertexInput input [[stage_in]], constant Constants& constants [[buffer(0)]])
{
    VertexOutput output;
    output.position = constants.glstate_matrix_mvp * float4(input._vertex.xyz, 1.0);
    output.color = half4(input._color);
    return output;
}
fragment half4 mtlClearFragmentShader(VertexOutput input [[stage_in]]) { return input.color; }
)";
} // namespace

void GfxDeviceMetal::BuildClearResources()
{
    MetalClearResources& clear = m_ClearResources;
    // Set before compiling, so a failed compile is not repeated on every clear; ClearWithQuad then
    // returns early.
    clear.built = true;
    // The compiler takes the whole text, its terminating zero included.
    const std::string source(kClearShaderSource, sizeof(kClearShaderSource));
    clear.vertexProgram.reset(CompileProgram(kVertexStage, source, "mtlClearVertexShader"));
    clear.fragmentProgram.reset(CompileProgram(kFragmentStage, source, "mtlClearFragmentShader"));
    for (GpuProgramMetal* program : {clear.vertexProgram.get(), clear.fragmentProgram.get()})
        if (program != nullptr)
            program->SetName("Hidden/InternalClearMetal");
    clear.vertexParameters.AddConstantBuffer("Constants", 0, 64);
    clear.vertexParameters.AddMatrixParam("glstate_matrix_mvp", 0, 0, 0, 4, 4, 0, nullptr);
    clear.vertexParameters.FinishParameters();
    clear.fragmentParameters.FinishParameters();
    BindChannel(clear.channels, kShaderChannelVertex, 0);
    BindChannel(clear.channels, kShaderChannelColor, 1);
}

// Draws a unit quad under a full-screen projection, with blend, depth and stencil states chosen
// from the flags: 1 for colour, 2 for depth, 4 for stencil.
void GfxDeviceMetal::ClearWithQuad(uint32_t clearFlags, const float color[4])
{
    if (!m_ClearResources.built)
        BuildClearResources();
    MetalClearResources& clear = m_ClearResources;
    if (!clear.vertexProgram || !clear.fragmentProgram)
        return;
    // What the quad changes is put back afterwards.
    const DeviceBlendState* blend = m_Blend;
    const DeviceRasterState* raster = m_Raster;
    const DeviceDepthState* depth = m_Depth;
    const DeviceStencilState* stencil = m_Stencil;
    const int32_t stencilRef = m_StencilRef;
    const bool wireframe = m_Wireframe;
    GpuProgramMetal* programs[6];
    const GpuProgramParameters* parameters[6];
    // Copied as whole arrays because SetShadersThreadable replaces stages 1 to 5. The three-entry
    // lists below leave the rest null, so stages 3 to 5 are unbound during the clear.
    std::memcpy(programs, m_Programs, sizeof(programs));
    std::memcpy(parameters, m_Parameters, sizeof(parameters));

    // The matrix is the built-in one the draw writes from the device's matrices.
    GpuProgram* clearPrograms[6] = {nullptr, clear.vertexProgram.get(), clear.fragmentProgram.get()};
    const GpuProgramParameters* clearParameters[6] = {nullptr, &clear.vertexParameters, &clear.fragmentParameters};
    SetShadersThreadable(clearPrograms, clearParameters, nullptr);
    DeviceBlendState clearBlend;
    // Without the colour flag the quad is still drawn, but with a write mask of 0, so depth or
    // stencil can be cleared alone.
    clearBlend.renderTargetWriteMask = (clearFlags & 1) != 0 ? 15 : 0;
    SetBlendState(CreateBlendState(clearBlend));
    DeviceDepthState clearDepth;
    // Function 8 is Always, so the quad passes over whatever depth is already there.
    clearDepth.depthFunc = 8;
    clearDepth.depthWrite = (clearFlags & 2) != 0 ? 1 : 0;
    SetDepthState(CreateDepthState(clearDepth));
    DeviceStencilState clearStencil;
    if ((clearFlags & 4) != 0)
    {
        clearStencil.enabled = 1;
        clearStencil.readMask = clearStencil.writeMask = 255;
        clearStencil.front = clearStencil.back = DeviceStencilFace{8, 1, 0, 0};
    }
    SetStencilState(CreateStencilState(clearStencil), 0);
    DeviceRasterState clearRaster;
    clearRaster.cullMode = 0;
    SetRasterState(CreateRasterState(clearRaster));
    // With wireframe on, only the quad's edges would be filled.
    SetWireframe(false);

    // Saved before the projection helper and the identity world matrix replace them.
    const Matrix4x4f world = m_WorldMatrix;
    const Matrix4x4f view = m_BuiltinValues.matrices[kBuiltinMatrixView];
    const Matrix4x4f projection = m_ProjectionMatrix;
    SetupFullScreenOrthoProjection(false, *this, -1.0f, 100.0f);
    SetWorldMatrix(Matrix4x4f());

    // The quad at depth -100 (the far end) with the clear colour: depth ends up
    // 1.0 and stencil 0 whatever was asked.
    ImmediateBegin(kPrimitiveQuads, &clear.channels);
    ImmediateColor(color[0], color[1], color[2], color[3]);
    // The corners go round the unit square in order, as a quad needs; a crossed order would leave
    // part of the target uncovered.
    static const float kCorners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& corner : kCorners)
        ImmediateVertex(corner[0], corner[1], -100.0f);
    ImmediateEnd();

    SetWireframe(wireframe);
    // The programs come back without their values being uploaded again.
    std::memcpy(m_Programs, programs, sizeof(programs));
    std::memcpy(m_Parameters, parameters, sizeof(parameters));
    SetBlendState(blend);
    SetDepthState(depth);
    SetStencilState(stencil, stencilRef);
    SetRasterState(raster);
    SetWorldMatrix(world);
    SetViewMatrix(view);
    SetProjectionMatrix(projection);
    // Comes last so that the next draw sends its pipeline, buffers, textures and fixed state
    // again, since the encoder still has the quad's.
    InvalidateState();
}
