/*
 * Records rendering for Metal into one current command buffer, with at most one render encoder
 * open on it. Creation looks up the framework's classes, finds the device and queue, and fills the
 * global caps before the device object is made. BeginFrame takes the displays' buffers, a clear or
 * EnsurePass opens a pass on the targets in m_Targets, and PresentFrame commits the buffer and
 * starts the next frame. Ending an open pass binds the back buffer again, so code that still needs
 * the old target must take its pointer first. Readbacks commit in mid-frame and wait for the GPU.
 */
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "External/Foundation/NSBundle.h"
#include "External/Platform/SystemInfo.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDeviceMetal/MetalPluginInterface.h"
#include "Runtime/GfxDeviceMetal/MetalShellFunctions.h"
#include "Runtime/Graphics/PluginEvents.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <iterator>

// ---- Creation and caps ----

namespace
{
constexpr int32_t kRendererMetal = 16;

// Plug-ins find the device's Metal objects from the start, before any device exists.
struct PluginInterfaceRegistration
{
    // The registry takes a non-const pointer, hence the cast; the object registered is the one
    // GetMetalPluginInterface returns.
    PluginInterfaceRegistration()
    {
        GetPluginInterfaceRegistry()->RegisterInterface(
            kMetalPluginInterfaceGUID, const_cast<MetalPluginInterface*>(&GetMetalPluginInterface()));
    }
} gPluginInterfaceRegistration;
} // namespace

GfxDevice* CreateGfxDeviceMetal()
{
    return GfxDeviceMetal::Create();
}

// Null when there is no device or when the real device is of another kind, since dynamic_cast
// gives null for both. The pointer is borrowed and soon stale: PresentFrame and ReadPixels both
// commit the current buffer and drop it.
metal::CommandBuffer* MetalCurrentCommandBuffer()
{
    auto* device = dynamic_cast<GfxDeviceMetal*>(FindRealGfxDevice());
    return device != nullptr ? device->GetCurrentCommandBuffer() : nullptr;
}

namespace
{
// The framework's descriptor classes, looked up by name as the device is made.
constexpr const char* kDescriptorClassNames[] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
};
// Same order and length as kDescriptorClassNames: entry i is the class of name i.
const NSClassRecord* gDescriptorClasses[std::size(kDescriptorClassNames)] = {};

// In the framework's bundle, or in the running image for Metal that came
// without one; false, naming the class, when the system lacks one.
bool LookUpDescriptorClasses(NSBundle* bundle)
{
    // Stops at the first missing class, so after a failure the later entries have not been looked
    // up.
    for (size_t i = 0; i < std::size(kDescriptorClassNames); ++i)
    {
        gDescriptorClasses[i] = bundle != nullptr ? bundle->ClassNamed(kDescriptorClassNames[i])
                                                  : NSClassFromString(kDescriptorClassNames[i]);
        ROVED_CHECK(gDescriptorClasses[i] != nullptr, false,
                    "Metal: the framework has no class \"%s\": no Metal device can be made", kDescriptorClassNames[i]);
    }
    return true;
}
} // namespace

// Returns null on any missing piece. The cheap checks come first, and the device object is made
// only once the classes, the Metal device and the main queue are all there.
GfxDeviceMetal* GfxDeviceMetal::Create()
{
    const MetalShellFunctions& shell = GetMetalShellFunctions();
    if (!LookUpDescriptorClasses(shell.metalBundle != nullptr ? shell.metalBundle() : nullptr))
        return nullptr;
    // The display is set up before the screen size is logged and before the shell is asked for its
    // device and queue.
    if (shell.initMainDisplayRendering != nullptr)
        shell.initMainDisplayRendering();
    const ScreenManager* screen = GetScreenManager();
    // Without a screen manager the size is logged as 0x0, which does not stop creation.
    PrintConsole("Init: screen size %ux%u\n", unsigned(screen != nullptr ? screen->GetWidth() : 0),
                 unsigned(screen != nullptr ? screen->GetHeight() : 0));
    metal::Device* device = shell.device != nullptr ? shell.device() : nullptr;
    if (device == nullptr)
        return nullptr;
    // Every frame is recorded on the main display's queue.
    ROVED_CHECK(shell.mainCommandQueue != nullptr && shell.mainCommandQueue() != nullptr, nullptr,
                "Metal: the main display has no command queue");
    // The caps are global and are filled before the constructor runs, so they already hold when
    // the device object comes to life.
    FillMetalCaps(*device);
    return NewWithLabel<GfxDeviceMetal>(kMemGfxDevice, *device);
}

// Most values are fixed; the name, the memory size, the ASTC formats and the sample masks depend
// on the machine. Writes the global caps in place and can run without a GfxDeviceMetal.
void FillMetalCaps(metal::Device& device)
{
    PrintConsole("Initializing Metal device caps: %s\n", device.name.c_str());
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.rendererName = device.name.c_str();
    caps.vendorName = "Apple";
    caps.apiVersionText = "Metal";
    caps.versionText = "Metal";
    caps.driverText = "Metal";
    caps.shaderCapabilityLevel = 30;
    caps.requiredVertexChannels = 0x86;
    caps.maxAnisotropy = 16;
    caps.hasAnisotropicFiltering = true;
    caps.maxTextureUnits = caps.maxTextureImageUnits = caps.maxTextureBindings = 16;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderBufferSize = 4096;
    caps.maxTextureArraySlices = 2048;
    caps.maxMRTs = 4;
    caps.npotTextureSupport = caps.npotRenderTextureSupport = 2;
    caps.has3DTextures = caps.has2DArrayTextures = true;
    caps.hasMipLevelBias = caps.hasMipMaxLevel = caps.hasRenderTextureMips = true;
    caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = caps.hasBlendMinMax = true;
    caps.hasMultisampledRenderBuffers = true;
    caps.hasDepthTexture = caps.hasDepthCubemap = caps.hasDepthStencilTexture = true;
    // Samplers compare depth themselves: shadow maps are depth textures read through
    // comparison samplers.
    caps.hasNativeShadowMap = caps.hasDepthCompareSampling = caps.hasShadowSamplers = true;
    caps.supportsLinearColorSpace = true;
    caps.hasPartialTargetClear = false;
    caps.reportsOpenGLFeatures = true;
    caps.cameraAutoPathFlag = true;
    caps.isES2Level = caps.hasDesktopGLFeatures = false;
    caps.hasTimerQuery = caps.hasTransformFeedback = false;
    caps.hasHalfVertexFormat = true;
    // The three flags the OpenGL ES pass leaves alone: byte colours reach Metal as
    // they are stored (meshes do not record the device's colour order), the
    // deferred loops give the camera its depth texture from their own depth
    // buffer, and G-buffer albedo and specular are read and written linear.
    caps.usesDeviceColorOrder = false;
    caps.deferredProvidesDepthTexture = true;
    caps.linearGBufferTargets0And1 = true;
    caps.hardwareTier = 1;
    // Physical memory is rounded up to a power of two and a quarter of it counts as graphics
    // memory: 3000 MB becomes 4096, which gives 1024. The lower bound of 1 keeps a negative size
    // from turning into a huge unsigned number; a reported 0 gives 0.25.
    caps.graphicsMemorySizeMB = float(std::bit_ceil(uint32_t(std::max(GetPhysicalMemoryMB(), 1)))) / 4.0f;
    caps.usesOpenGLClipSpace = false;
    for (int format : {14, 15, 16, 17, 18, 19, 20, 30, 31, 32, 33, 41, 42, 43, 44, 45, 46, 47})
        caps.supportsTextureFormat[format] = true;
    for (int format : {9, 10, 11, 12})
        caps.supportsTextureFormat[format] = false;
    // A7 GPUs cannot sample ASTC.
    const bool astc = ToUpper(device.name).find("A7") == std::string::npos && device.SupportsFeatureSet(1);
    // Formats 48 to 59 are switched together, both on and off, so the flags hold a definite answer
    // on either kind of GPU.
    for (int format = 48; format <= 59; ++format)
        caps.supportsTextureFormat[format] = astc;
    for (int format : {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22})
        caps.supportsRenderTextureFormat[format] = true;
    // A device that cannot be asked about a sample count takes it.
    uint32_t sampleMask = 0;
    // The bit number is the sample count itself: 2, 4 and 8 set bits 2, 4 and 8, so a device that
    // takes all three gets 4 + 16 + 256 = 276. A count of 1 has no bit.
    for (uint32_t samples : {2u, 4u, 8u})
        if (device.SupportsTextureSampleCount(samples))
            sampleMask |= 1u << samples;
    // The device is asked about sample counts alone, not per format, so each render texture format
    // gets the same mask.
    for (uint32_t& mask : caps.renderTextureSampleMasks)
        mask = sampleMask;
}

namespace
{
// Program types 23 (vertex) and 24 (fragment) are Metal shading-language text
// with the entry point "xlatMtlMain".
GpuProgram* CreateMetalProgram(int32_t type, const GpuProgramSource& source, CreateGpuProgramOutput&)
{
    // The creator is a plain function without a device argument, so it finds the device itself;
    // with none, or one of another kind, no program is made.
    auto* device = dynamic_cast<GfxDeviceMetal*>(FindRealGfxDevice());
    if (device == nullptr)
        return nullptr;
    // The stage is 1 for a vertex program and 2 for anything else, so the caller must pass only
    // the two Metal program types.
    return device->CompileProgram(type == kGpuProgramMetalVS ? 1 : 2, source.text, "xlatMtlMain");
}
} // namespace

// m_DeviceHeld takes a reference of its own, which keeps the device alive for as long as m_Device
// refers to it.
GfxDeviceMetal::GfxDeviceMetal(metal::Device& device)
    : m_DeviceHeld(metal::MetalRef<metal::Device>::Retaining(&device)), m_Device(device)
{
    SetGpuProgramCreator(kGpuProgramFamilyMetal, &CreateMetalProgram);
    m_Threadable = true;
    m_Renderer = kRendererMetal;
    // The records start without textures or sizes; those come from the display buffers through
    // SetBackBufferColorDepthSurface. isBackBuffer is what makes FlipForBackBuffer turn rectangles
    // over.
    for (MetalRenderSurface* surface : {&m_BackColor, &m_BackDepth})
    {
        surface->samples = 1;
        surface->dimension = 2;
        surface->isBackBuffer = 1;
        surface->depth = 1;
    }
    m_BackColor.isColor = 1;
    m_BackBufferColor = nullptr;
    // From here on colour slot 0 and depth hold a surface: SwitchTargets replaces a null with the
    // back buffer and RebindBackBuffer sets both. Much of the code reads slot 0 without a check
    // and relies on this.
    m_Targets.color[0] = &m_BackColor;
    m_Targets.depth = &m_BackDepth;
    m_Targets.colorCount = 1;
    m_Constants.NextFrame(m_Device, m_FrameCounter.load(), GetLastCompletedFrame());
    InvalidateState();
    ResetFrameStats();
    m_DepthBias = m_SlopeDepthBias = 0.0f;
    m_ForceCullMode = -1;
    const float white[4] = {1, 1, 1, 1};
    // Four floats, 16 bytes, of opaque white. Adopt takes over the reference the new buffer comes
    // with, where Retaining above adds one.
    m_DefaultColor = metal::MetalRef<metal::Buffer>::Adopt(m_Device.NewBufferWithBytes(white, sizeof(white)));
    // Sent last, so that plug-ins hear of the device only when its targets, constants and default
    // buffer exist.
    SendPluginDeviceEvent(&m_Device, kRendererMetal, kPluginDeviceEventInitialize);
}

// Plug-ins are told first, while the device's resources still exist. After that the order is: end
// the pass, commit, release the resources, and wait for the GPU at the very end.
GfxDeviceMetal::~GfxDeviceMetal()
{
    SendPluginDeviceEvent(nullptr, kRendererMetal, kPluginDeviceEventShutdown);
    EndRenderPass();
    // Metal does not accept a commit while an encoder is open, so the pass has to be ended before
    // this point.
    if (m_Context.commandBuffer)
    {
        m_Context.commandBuffer->Commit();
        m_Context.commandBuffer = {};
    }
    for (metal::MetalRef<metal::CommandBuffer>& inFlight : m_FramesInFlight)
        inFlight = {};
    ReleaseBaseResources();
    // The map holds pointers to records owned by the pool, so each goes back to the pool before
    // the map is emptied.
    for (const auto& [id, record] : m_Textures)
        GetMetalTextureRecordPool().Free(record);
    m_Textures.clear();
    // The completion handlers write into this device.
    metal::DrainGpu();
}

// An index out of range gives null rather than a read past the array.
RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderColorSurface(int32_t index)
{
    return index >= 0 && index < kMaxColorRenderTargets ? m_Targets.color[index] : nullptr;
}

// ---- Frames ----

namespace
{
// The back buffer's record takes a display buffer's description and textures;
// the display buffer keeps its own.
void CopyDisplayBuffer(MetalRenderSurface& backBuffer, const RenderSurfaceBase* buffer)
{
    // A missing display buffer leaves the record as it was, with its last size and textures.
    if (buffer == nullptr)
        return;
    // The load action is not among the copied fields, so what PresentFrame sets on the back buffer
    // survives a refresh.
    const auto& display = static_cast<const MetalRenderSurface&>(*buffer);
    backBuffer.width = display.width;
    backBuffer.height = display.height;
    backBuffer.depth = display.depth;
    backBuffer.samples = display.samples;
    backBuffer.flags = display.flags;
    backBuffer.dimension = display.dimension;
    backBuffer.texture = display.texture;
    backBuffer.second = display.second;
}
} // namespace

void GfxDeviceMetal::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    CopyDisplayBuffer(m_BackColor, color);
    CopyDisplayBuffer(m_BackDepth, depth);
    m_BackColor.isColor = 1;
    m_BackColor.isBackBuffer = m_BackDepth.isBackBuffer = 1;
    // The size may have changed with the new buffers. With a pass open the rectangles are left
    // alone, since they belong to its encoder; ending that pass resets them to the new size.
    if (!m_Context.renderEncoder && m_Targets.color[0] == &m_BackColor)
        m_Viewport = m_Scissor = RectInt{0, 0, m_BackColor.width, m_BackColor.height};
}

void GfxDeviceMetal::RefreshBackBuffer()
{
    const MetalShellFunctions& shell = GetMetalShellFunctions();
    SetBackBufferColorDepthSurface(shell.mainColorBuffer != nullptr ? shell.mainColorBuffer() : nullptr,
                                   shell.mainDepthBuffer != nullptr ? shell.mainDepthBuffer() : nullptr);
}

// Cheap to call again: a buffer that exists is kept. Without a queue none is made and the current
// buffer stays null.
void GfxDeviceMetal::EnsureCommandBuffer()
{
    if (m_Context.commandBuffer)
        return;
    const MetalShellFunctions& shell = GetMetalShellFunctions();
    metal::CommandQueue* queue = shell.mainCommandQueue != nullptr ? shell.mainCommandQueue() : nullptr;
    if (queue == nullptr)
        return;
    m_Context.commandBuffer = metal::MetalRef<metal::CommandBuffer>::Adopt(queue->NewCommandBuffer());
    // Enqueueing fixes the buffer's place in the queue now, ahead of any buffer enqueued or
    // committed later, though its own commit comes at the end of the frame.
    m_Context.commandBuffer->Enqueue();
}

void GfxDeviceMetal::BeginFrame()
{
    // PresentFrame raises the counter, so a second BeginFrame in the same frame finds the numbers
    // equal and does not take the drawables again.
    if (int32_t(m_FrameCounter.load()) != m_LastSeenFrame)
    {
        // Every display takes its drawable; the back buffer is the main display's.
        if (const auto start = GetMetalShellFunctions().startFrameRendering)
            start();
        RefreshBackBuffer();
        m_LastSeenFrame = int32_t(m_FrameCounter.load());
    }
    m_InsideFrame = true;
    EnsureCommandBuffer();
}

void GfxDeviceMetal::PresentFrame()
{
    // The pass is ended first because no other encoder can be opened on the buffer, and no commit
    // made, while it is open.
    EndRenderPass();
    EnsureCommandBuffer();
    const MetalShellFunctions& shell = GetMetalShellFunctions();
    // The shell presents each display's drawable on this frame's command buffer.
    if (shell.present != nullptr)
        shell.present();
    InvalidateState();
    if (shell.endFrameRendering != nullptr)
        shell.endFrameRendering();
    // Completion handlers run on the GPU's thread: the counter is atomic.
    const int32_t frame = int32_t(m_FrameCounter.load());
    // The handler captures the address of the counter and not a copy, so the device must outlive
    // every committed buffer.
    std::atomic<int32_t>* lastCompleted = &m_LastCompletedFrame;
    if (m_Context.commandBuffer)
    {
        // Keeps the highest frame seen, even if handlers run out of order: with 9 stored, the
        // handler of frame 7 stops at once; with 6 stored it swaps in 7. A failed exchange reloads
        // seen and the test is made again. Metal wants handlers added before the commit.
        m_Context.commandBuffer->AddCompletedHandler([lastCompleted, frame] {
            int32_t seen = lastCompleted->load(std::memory_order_relaxed);
            while (seen < frame && !lastCompleted->compare_exchange_weak(seen, frame, std::memory_order_release))
            {
            }
        });
        m_Context.commandBuffer->Commit();
    }
    // No more than kMaxFramesInFlight frames on the GPU: the oldest one's place
    // is taken by this one once it has finished.
    metal::MetalRef<metal::CommandBuffer>& oldest = m_FramesInFlight[uint32_t(frame) % kMaxFramesInFlight];
    // With three places, say, frame 7 maps to place 1, which frame 4 holds, so the CPU waits here
    // until frame 4 is done. The unsigned cast keeps the index in range should the counter wrap to
    // negative.
    if (oldest && !oldest->IsCompleted())
        oldest->WaitUntilCompleted();
    oldest = std::move(m_Context.commandBuffer);
    // Left explicitly empty, so that EnsureCommandBuffer below makes a new buffer for the next
    // frame.
    m_Context.commandBuffer = {};
    // Raised only after the handler and the in-flight place have used the old number.
    m_FrameCounter.fetch_add(1);
    EnsureCommandBuffer();
    RefreshBackBuffer();
    m_BackColor.loadAction = m_BackDepth.loadAction = 1;
    RenderTargetSetup setup;
    setup.color[0] = &m_BackColor;
    setup.depth = &m_BackDepth;
    setup.colorCount = 1;
    // BeginRenderPass clamps the face, so -1 ends up as slice 0.
    setup.cubemapFace = -1;
    // Called directly, because SetRenderTargets would return early when the back buffer is already
    // bound, and the old load and store actions would stay in force.
    SwitchTargets(setup);
    // Comes after the counter is raised: the constants get the new frame's number together with
    // the last frame the GPU has finished.
    m_Constants.NextFrame(m_Device, m_FrameCounter.load(), GetLastCompletedFrame());
}

// ---- Render targets and passes ----

void GfxDeviceMetal::SetRenderTargets(const RenderTargetSetup& setup)
{
    // Actions and flags alone keep the pass.
    const bool same = std::equal(std::begin(setup.color), std::end(setup.color), std::begin(m_Targets.color)) &&
                      setup.depth == m_Targets.depth && setup.colorCount == m_Targets.colorCount &&
                      setup.mipLevel == m_Targets.mipLevel && setup.cubemapFace == m_Targets.cubemapFace &&
                      setup.depthSlice == m_Targets.depthSlice;
    if (same)
        return;
    ++m_Stats.renderTargetChanges;
    // Bindings and states set on one Metal encoder do not carry over to the next, so what was
    // remembered as set must be forgotten when the pass changes.
    InvalidateState();
    SwitchTargets(setup);
}

void GfxDeviceMetal::SwitchTargets(const RenderTargetSetup& setup)
{
    // Must come before m_Targets is assigned: it reads the old slot 0 to build its mipmaps and
    // then binds the back buffer, which would overwrite the new setup.
    EndRenderPass();
    m_Targets = setup;
    m_ActiveCubeFace = setup.cubemapFace;
    if (m_Targets.color[0] == nullptr)
        m_Targets.color[0] = &m_BackColor;
    if (m_Targets.depth == nullptr)
        m_Targets.depth = &m_BackDepth;
    const RenderSurfaceBase* color = m_Targets.color[0];
    // The size is that of the chosen mip level: a 1024 x 512 surface at level 2 gives 256 x 128.
    const RectInt full{0, 0, color->width >> setup.mipLevel, color->height >> setup.mipLevel};
    m_Viewport = m_Scissor = full;
}

// Opens a pass for drawing when none is open; a pass already running is kept with its contents.
void GfxDeviceMetal::EnsurePass()
{
    if (m_Context.renderEncoder)
        return;
    const float black[4] = {0, 0, 0, 0};
    // No flag asks for a clear, so the colour is not used. Depth 1 and stencil 0 do count when the
    // depth load action is 1, which clears without a flag.
    BeginRenderPass(0, black, 1.0f, 0);
}

// Bit 0 of clearFlags clears colour, bit 1 depth and bit 2 stencil. The caller must have no
// encoder open, since the new one replaces m_Context.renderEncoder.
void GfxDeviceMetal::BeginRenderPass(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    EnsureCommandBuffer();
    auto* first = static_cast<MetalRenderSurface*>(m_Targets.color[0]);
    uint32_t slice;
    // The surface in slot 0 decides the slice for every attachment, depth and stencil included.
    // Dimensions 3 and 5 take the depth slice, the others the cube face; a negative value of
    // either becomes 0.
    if (first->dimension == 3 || first->dimension == 5)
        slice = uint32_t(std::max(0, m_Targets.depthSlice));
    else
        slice = uint32_t(std::clamp(m_Targets.cubemapFace, 0, 5));

    metal::RenderPassDescriptor pass;
    for (int32_t i = 0; i < std::min(m_Targets.colorCount, kMaxColorRenderTargets); ++i)
    {
        auto* surface = static_cast<MetalRenderSurface*>(m_Targets.color[i]);
        // A slot without a surface or texture is left unattached, and later slots keep their own
        // index.
        if (surface == nullptr || !surface->texture)
            continue;
        metal::RenderPassAttachment& a = pass.colorAttachments[i];
        a.texture = surface->texture.Get();
        a.slice = slice;
        a.level = uint32_t(m_Targets.mipLevel);
        for (int c = 0; c < 4; ++c)
            a.clearColor[c] = color[c];
        // A requested clear wins over the target's own action; otherwise 2 discards the old
        // contents and any other value loads them.
        a.loadAction = (clearFlags & 1) != 0               ? metal::LoadAction::Clear
                       : m_Targets.colorLoadAction[i] == 2 ? metal::LoadAction::DontCare
                                                           : metal::LoadAction::Load;
        // A multisampled surface is resolved into its second texture as the pass ends, whatever
        // store action was asked for. The samples themselves are not kept.
        if (surface->samples >= 2)
        {
            a.storeAction = metal::StoreAction::MultisampleResolve;
            a.resolveTexture = surface->second.Get();
        }
        else
            a.storeAction = m_Targets.colorStoreAction[i] == 1 ? metal::StoreAction::DontCare : metal::StoreAction::Store;
    }
    auto* depthSurface = static_cast<MetalRenderSurface*>(m_Targets.depth);
    auto depthActions = [&](metal::RenderPassAttachment& a, uint32_t clearBit) {
        a.slice = slice;
        a.level = uint32_t(m_Targets.mipLevel);
        // Unlike colour, a load action of 1 clears here even without the flag.
        a.loadAction = (clearFlags & clearBit) != 0 || m_Targets.depthLoadAction == 1 ? metal::LoadAction::Clear
                       : m_Targets.depthLoadAction == 2                              ? metal::LoadAction::DontCare
                                                                                     : metal::LoadAction::Load;
        // Multisampled depth and stencil are dropped at the end of the pass, as no resolve is set
        // up for them.
        a.storeAction = m_Targets.depthStoreAction == 1 || depthSurface->samples >= 2 ? metal::StoreAction::DontCare
                                                                                        : metal::StoreAction::Store;
    };
    if (depthSurface != nullptr && depthSurface->texture)
    {
        pass.depthAttachment.texture = depthSurface->texture.Get();
        pass.depthAttachment.clearDepth = depth;
        depthActions(pass.depthAttachment, 2);
    }
    // For a depth surface the second texture is the stencil, where for a colour surface it is the
    // resolve target.
    if (depthSurface != nullptr && depthSurface->second)
    {
        pass.stencilAttachment.texture = depthSurface->second.Get();
        pass.stencilAttachment.clearStencil = uint32_t(stencil);
        depthActions(pass.stencilAttachment, 4);
    }
    m_Context.renderEncoder = metal::MetalRef<metal::RenderCommandEncoder>::Adopt(
        m_Context.commandBuffer->RenderCommandEncoderWithDescriptor(pass));
    // A new encoder starts with rectangles over the whole target, so those set while no pass was
    // open are applied now.
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::EndRenderPass()
{
    // With no pass open nothing is rebound: the targets in m_Targets stay as set for the pass to
    // come.
    if (!m_Context.renderEncoder)
        return;
    // A command buffer has one open encoder at a time, so this one must end before the blit
    // encoder below is made.
    m_Context.renderEncoder->EndEncoding();
    m_Context.renderEncoder = {};
    auto* color = static_cast<MetalRenderSurface*>(m_Targets.color[0]);
    // Both bits of 0x82 are needed: flags of 0x80 give 0x80 after the mask, which is not equal,
    // and no mipmaps are built.
    if (color != nullptr && color->texture && (color->flags & 0x82) == 0x82)
    {
        metal::BlitCommandEncoder* blit = m_Context.commandBuffer->NewBlitCommandEncoder();
        blit->GenerateMipmaps(color->texture.Get());
        blit->EndEncoding();
        // This encoder is a raw pointer and not a MetalRef, so its reference is given back by
        // hand.
        blit->Release();
    }
    RebindBackBuffer();
}

// Because m_Targets now names the back buffer, setting the earlier render texture again counts as
// a change in SetRenderTargets and leads to a new pass.
void GfxDeviceMetal::RebindBackBuffer()
{
    m_Targets.depth = &m_BackDepth;
    m_Targets.color[0] = &m_BackColor;
    m_Targets.mipLevel = 0;
    m_Viewport = m_Scissor = RectInt{0, 0, m_BackColor.width, m_BackColor.height};
}

// ---- Viewport and scissor ----

namespace
{
// Metal's origin is the top left; the back buffer's rectangles come bottom-up.
RectInt FlipForBackBuffer(const RectInt& rect, const RenderSurfaceBase* surface)
{
    // Rectangles for render textures pass through unchanged.
    if (surface == nullptr || surface->isBackBuffer == 0)
        return rect;
    const int32_t height = surface->height;
    // With a height of 600, y 100 and height 200 the top is 600 - 100 - 200 = 300. Taking the
    // smaller of the two edges lets a negative height work as well, and the outer maximum cuts off
    // what lies above the surface.
    const int32_t top = std::max(0, std::min(height - rect.y - rect.height, height - rect.y));
    // Holds the flipped height, not an edge: in the same example 500 - 300 = 200. A rectangle of y
    // 0 and height 700 on 600 rows is cut to 600.
    const int32_t bottom = std::max(0, std::max(height - rect.y - rect.height, height - rect.y) - top);
    return RectInt{rect.x, top, rect.width, bottom};
}
} // namespace

void GfxDeviceMetal::ApplyViewportAndScissor()
{
    if (!m_Context.renderEncoder)
        return;
    m_Context.renderEncoder->SetViewport({double(m_Viewport.x), double(m_Viewport.y), double(m_Viewport.width),
                            double(m_Viewport.height), 0.0, 1.0});
    // Metal takes unsigned values here: without the maximum an x of -5 would turn into 4294967291.
    m_Context.renderEncoder->SetScissorRect({uint32_t(std::max(0, m_Scissor.x)), uint32_t(std::max(0, m_Scissor.y)),
                               uint32_t(std::max(0, m_Scissor.width)), uint32_t(std::max(0, m_Scissor.height))});
}

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    // The caller's rectangle is kept apart for GetViewport. The flip depends on the target bound
    // now, so targets must be set before the viewport.
    m_RequestedViewport = rect;
    m_Viewport = FlipForBackBuffer(rect, m_Targets.color[0]);
    // Without an encoder the rectangle waits in m_Viewport until BeginRenderPass applies it.
    if (m_Context.renderEncoder)
        m_Context.renderEncoder->SetViewport({double(m_Viewport.x), double(m_Viewport.y), double(m_Viewport.width),
                                double(m_Viewport.height), 0.0, 1.0});
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_RequestedScissor = rect;
    m_Scissor = FlipForBackBuffer(rect, m_Targets.color[0]);
    if (m_Context.renderEncoder)
        ApplyViewportAndScissor();
}

// Metal has no switch for the scissor test, so a rectangle over the whole surface stands for
// "off". It needs no flip, being the same from either end.
void GfxDeviceMetal::DisableScissor()
{
    const RenderSurfaceBase* color = m_Targets.color[0];
    m_Scissor = RectInt{0, 0, color->width, color->height};
    if (m_Context.renderEncoder)
        ApplyViewportAndScissor();
}

// ---- Clears ----

void GfxDeviceMetal::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    if (!m_Context.renderEncoder)
    {
        // Folded into the load actions of the pass it begins.
        BeginRenderPass(clearFlags, color, depth, stencil);
        return;
    }
    // Load actions take effect only as a pass begins, so a clear inside a running pass has to be
    // drawn.
    ClearWithQuad(clearFlags, color);
}

// ---- Readback and copies ----

namespace
{
// The image format a texture's pixels read back as; -1 for one without an image form.
int32_t ImageFormatForPixels(metal::PixelFormat format)
{
    // The linear and sRGB variants share an image format because their bytes have the same layout;
    // no colour conversion takes place.
    switch (format)
    {
    case metal::PixelFormat::RGBA8Unorm:
    case metal::PixelFormat::RGBA8Unorm_sRGB:
        return kTexFormatRGBA32;
    case metal::PixelFormat::RGBA16Float:
        return kTexFormatRGBAHalf;
    case metal::PixelFormat::RGBA32Float:
        return kTexFormatRGBAFloat;
    case metal::PixelFormat::BGRA8Unorm:
    case metal::PixelFormat::BGRA8Unorm_sRGB:
        return kTexFormatBGRA32;
    default:
        return -1;
    }
}
} // namespace

// Ends the pass, commits and waits, so the call stalls until the GPU is done. It can leave no
// command buffer behind, also when it fails, and its callers therefore call EnsureCommandBuffer
// before recording anything more.
bool GfxDeviceMetal::ReadPixels(MetalRenderSurface* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                                Image& pixels)
{
    // What was drawn is kept for the passes after the read.
    surface->loadAction = 0;
    // A value of 0 makes BeginRenderPass load the old contents.
    m_Targets.colorLoadAction[0] = 0;
    m_Targets.depthLoadAction = 0;
    if (m_Targets.depth != nullptr)
        m_Targets.depth->loadAction = 0;
    EndRenderPass();
    // The resolved texture is preferred, since a multisampled one cannot be read directly. It
    // holds the drawing only once the pass above has ended.
    metal::Texture* texture = surface->second ? surface->second.Get() : surface->texture.Get();
    if (texture == nullptr)
        return false;
    EnsureCommandBuffer();
    m_Context.commandBuffer->Commit();
    // GetBytes reads the texture's memory at once and does not wait for the GPU, so the recorded
    // work must be finished first.
    m_Context.commandBuffer->WaitUntilCompleted();
    m_Context.commandBuffer = {};
    // Rows are sized by the texture's own pixels; a format without an image form is refused.
    const int32_t format = ImageFormatForPixels(texture->Format());
    ROVED_CHECK(format >= 0, false, "Reading back pixels of format %s is not supported",
                metal::PixelFormatName(texture->Format()));
    x = std::clamp(x, 0, int32_t(texture->Width()));
    y = std::clamp(y, 0, int32_t(texture->Height()));
    // The size is cut to what is left after the origin: on a texture 100 wide, x 90 with width 20
    // reads 10 columns, and x 120 becomes 100 with width 0.
    width = std::clamp(width, 0, int32_t(texture->Width()) - x);
    height = std::clamp(height, 0, int32_t(texture->Height()) - y);
    pixels.Reformat(width, height, format, true);
    // The caller counts rows from the bottom, Metal from the top: y 100 and height 200 on a
    // surface 600 high start at row 300.
    const uint32_t top = uint32_t(surface->height - y - height);
    texture->GetBytes(pixels.pixels, size_t(pixels.rowBytes),
                      {uint32_t(x), top, 0, uint32_t(width), uint32_t(height), 1}, 0);
    // Metal gives the rows top-down; images keep the bottom row first.
    pixels.FlipY();
    return true;
}

bool GfxDeviceMetal::IsShaderActive(int32_t stage)
{
    return stage >= 0 && stage < 6 && m_Programs[stage] != nullptr;
}

// The destination must hold width * height * 4 bytes: 32-bit RGBA, rows packed without padding.
// The blit converts when the back buffer has another channel order.
bool GfxDeviceMetal::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, void* destination)
{
    // The shot is of the main display's buffers, whatever was bound last.
    if (const auto bind = GetMetalShellFunctions().bindMainDisplayRenderTarget)
        bind();
    Image pixels;
    const bool read = ReadPixels(&m_BackColor, x, y, width, height, pixels);
    if (read)
        BlitImage(ImageReference(width, height, width * 4, kTexFormatRGBA32, destination), pixels, kBlitModeCopy);
    EnsureCommandBuffer();
    return read;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference& destination, int32_t left, int32_t bottom, int32_t width,
                                   int32_t height, int32_t destinationX, int32_t destinationY)
{
    // Taken before ReadPixels, which ends the pass and thereby puts the back buffer in slot 0.
    auto* surface = static_cast<MetalRenderSurface*>(m_Targets.color[0]);
    Image pixels;
    const bool read = ReadPixels(surface, left, bottom, width, height, pixels);
    if (read)
        BlitImage(destination.GetSubImage(destinationX, destinationY, width, height), pixels, kBlitModeCopy);
    EnsureCommandBuffer();
    // The encoder that the remembered state was set on is gone.
    InvalidateState();
    return read;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int32_t x, int32_t y,
                                           int32_t width, int32_t height)
{
    // Does nothing outside a pass. The open pass also guarantees the command buffer that the blit
    // further down is recorded on.
    if (!m_Context.renderEncoder || color == nullptr)
        return;
    auto* source = static_cast<MetalRenderSurface*>(m_Targets.color[0]);
    auto* target = static_cast<MetalRenderSurface*>(color);
    metal::Texture* from = source->second ? source->second.Get() : source->texture.Get();
    if (from == nullptr || !target->texture)
        return;
    // A Metal texture copy moves raw pixels without converting them, so it is used only between
    // equal formats.
    if (from->Format() != target->texture->Format())
    {
        // Another format: the pixels go through the CPU, converted to the target's.
        GrabConverted(source, *target->texture, x, y, width, height);
        InvalidateState();
        return;
    }
    source->loadAction = 0;
    m_Targets.colorLoadAction[0] = 0;
    if (m_Targets.depth != nullptr)
        m_Targets.depth->loadAction = 0;
    m_Targets.depthLoadAction = 0;
    // Besides making room for the blit encoder, this ends the pass that fills the resolve texture,
    // so the copy recorded next sees what was drawn.
    EndRenderPass();
    metal::BlitCommandEncoder* blit = m_Context.commandBuffer->NewBlitCommandEncoder();
    blit->CopyFromTexture(from, 0, 0, {uint32_t(x), uint32_t(y), 0, uint32_t(width), uint32_t(height), 1},
                          target->texture.Get(), 0, 0, 0, 0);
    blit->EndEncoding();
    blit->Release();
    InvalidateState();
}

void GfxDeviceMetal::GrabConverted(MetalRenderSurface* source, metal::Texture& target, int32_t x, int32_t y,
                                   int32_t width, int32_t height)
{
    // Checked before the read, so a refused grab costs no GPU wait and leaves the pass open.
    const int32_t targetFormat = ImageFormatForPixels(target.Format());
    ROVED_CHECK_VOID(targetFormat >= 0, "Grabbing into a texture of format %s is not supported",
                     metal::PixelFormatName(target.Format()));
    Image pixels;
    const bool read = ReadPixels(source, x, y, width, height, pixels);
    // Needed before the early return too, as a failed read can have dropped the command buffer.
    EnsureCommandBuffer();
    if (!read)
        return;
    // Sized by what was really read, which can be less than asked for after clamping.
    Image converted(pixels.width, pixels.height, targetFormat);
    BlitImage(converted, pixels, kBlitModeCopy);
    // The texture takes its rows top-down.
    converted.FlipY();
    // A write by the CPU that takes effect at once and is not recorded in the command buffer. The
    // pixels go to the texture's origin at level 0, whatever x and y were.
    target.ReplaceRegion({0, 0, 0, uint32_t(converted.width), uint32_t(converted.height), 1}, 0, 0, converted.pixels,
                         size_t(converted.rowBytes));
}

// Only the pointer is kept, so the state object must stay alive for as long as it is set.
void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state)
{
    m_Blend = state;
}

void GfxDeviceMetal::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
}

bool GfxDeviceMetal::GetSRGBWrite()
{
    return m_SRGBWrite;
}

bool GfxDeviceMetal::GetWireframe()
{
    return m_Wireframe;
}

bool GfxDeviceMetal::GetWorldWinding()
{
    return m_MirroredWinding;
}

// Gives back the caller's own rectangle and not the flipped one, so that passing it to SetViewport
// again does not turn it over twice.
RectInt GfxDeviceMetal::GetViewport()
{
    return m_RequestedViewport;
}

bool GfxDeviceMetal::IsScissorEnabled()
{
    return false;
}

RectInt GfxDeviceMetal::GetScissorRect()
{
    return m_RequestedScissor;
}

RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderDepthSurface()
{
    return m_Targets.depth;
}

int32_t GfxDeviceMetal::GetActiveRenderTargetCount()
{
    return m_Targets.colorCount;
}

// Colour and depth surfaces share one struct, so the argument makes no difference.
size_t GfxDeviceMetal::RenderSurfaceStructMemorySize(bool)
{
    return sizeof(MetalRenderSurface);
}

void GfxDeviceMetal::SetRenderSurfaceFlags(RenderSurfaceBase*, uint32_t, uint32_t) {}

// Only lowers the flag; committing the work is left to PresentFrame.
void GfxDeviceMetal::EndFrame()
{
    m_InsideFrame = false;
}

bool GfxDeviceMetal::IsValidState()
{
    return true;
}

void GfxDeviceMetal::FinishRendering() {}

void GfxDeviceMetal::ReloadResources() {}
