/*
 * Drives OpenGL and OpenGL ES for the engine by turning device calls for states, targets,
 * textures, programs, buffers and draws into GL calls on the current context. Init or
 * InitOverTable picks the function table, and FinishInit then builds the state cache, surface
 * device, buffer helpers and context table the other methods rely on. Target changes are recorded
 * in the current context's framebuffer tracker and bound late, by ApplyPendingTarget. Draws pass
 * through BeforeDrawCall, which binds the target, makes the program current, and sends matrices
 * and constant buffers in that order. The state cache mirrors what GL holds, so code that changes
 * GL behind it must reset the matching record or call InvalidateState.
 */
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/GfxDeviceGLES/FramebufferCopiesGLES.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/FramePixels.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/FramebufferCopiesGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/TextureUploadGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Graphics/PluginEvents.h"
#include "Runtime/ShaderRuntime/ProgramData.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- Level names ----
std::string GetContextLevelName(GfxDeviceLevelGL level)
{
    // Levels count from 1, so the table is indexed with level - 1 and its order has to follow the
    // level values: level 1 gives "OpenGL ES 2.0" and level 13 gives "OpenGL 4.5".
    static const char* const kNames[13] = {
        "OpenGL ES 2.0", "OpenGL ES 3.0", "OpenGL ES 3.1", "OpenGL ES 3.1 AEP", "OpenGL 2.1 (deprecated)",
        "OpenGL 3.2",    "OpenGL 3.3",    "OpenGL 4.0",    "OpenGL 4.1",        "OpenGL 4.2",
        "OpenGL 4.3",    "OpenGL 4.4",    "OpenGL 4.5"};
    // Zero and values past the table get a plain name instead of an index outside the array.
    if (level <= 0 || level > 13)
        return " <OpenGL>";
    // The suffix depends on the command line, and level 5 is exempt from it. With the argument
    // given, level 3 reads " <OpenGL ES 3.1 (no extensions)>" while level 5 keeps its bare name.
    const bool clamped = HasCommandLineArgument("force-clamped") && level != 5;
    return Format(" <%s%s>", kNames[level - 1], clamped ? " (no extensions)" : "");
}

namespace gfxdevice_gles
{
// The cast is not checked and the pointer is dereferenced, so callers must pass a non-null surface
// that really is a RenderSurfaceGLES.
RenderSurfaceGLES& AsGLES(RenderSurfaceBase* surface)
{
    return *static_cast<RenderSurfaceGLES*>(surface);
}

// Back-buffer records describe the screen without GL objects of their own, yet
// the screen has storage.
bool HasStorage(const RenderSurfaceBase* surface)
{
    // A null surface has no storage. The back-buffer test comes first, since the storage test
    // alone would answer from GL objects the screen's record does not have.
    return surface && (surface->isBackBuffer || !IsSurfaceWithoutStorage(*surface));
}
} // namespace gfxdevice_gles

// ---- Lifetime ----
GfxDeviceGLES::GfxDeviceGLES() = default;

// Takes the device down in order of dependence: users of GL objects first, then buffers, pool,
// framebuffers, context table and state cache. The GL calls on the way need the context to be
// current still.
GfxDeviceGLES::~GfxDeviceGLES()
{
    // The back-buffer records are the trackers', not the base's allocations.
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    // m_GL is set only after the context check in Init or InitOverTable has passed, so a device
    // that failed there has nothing to release and tells no plug-in anything.
    if (!m_GL)
        return;
    // Plug-ins release what they made on the device while it is still whole.
    SendPluginDeviceEvent(nullptr, m_Renderer, kPluginDeviceEventShutdown);
    ReleaseBaseResources();
    // Skinning works on the storage behind the draw buffers, so it goes before the loop that
    // deletes those buffers.
    m_Skinning.reset();
    m_Compute.reset();
    // DeleteBuffer unlinks the buffer it is given, so asking for the first live one again moves
    // through the list until it is empty. Holding an iterator across the deletion would leave it
    // pointing at freed memory.
    for (GfxBufferKind kind : {kGfxBufferKindVertex, kGfxBufferKindIndex})
        while (GfxBuffer* buffer = GetFirstLiveBuffer(kind))
            DeleteBuffer(buffer);
    m_VertexDeclarations.ClearDeclarations();
    // This array is made by the first indirect draw on an ES level, so zero means there is none to
    // delete.
    if (m_IndirectVertexArray != 0)
        m_GL->glDeleteVertexArrays(1, &m_IndirectVertexArray);
    // The constant buffer cache and the buffer operations were both built over the buffer pool, so
    // they let go of it before the pool is released.
    m_ConstantBuffers.reset();
    m_BufferOps.reset();
    // The pooled GL buffers belong to this context: a later device must not
    // be handed their names.
    ReleaseBufferPool();
    // The framebuffers of the context still current; other contexts' went with them.
    if (FramebufferTrackerGLES* tracker = m_Contexts ? m_Contexts->GetCurrentFramebufferTracker() : nullptr)
    {
        // The blit program and the framebuffers are GL objects, so they are deleted while the
        // function table and the tracker still exist.
        tracker->GetBlitProgram().Destroy(*m_GL);
        tracker->DeleteFramebuffers();
    }
    // After InitOverTable the function table is borrowed and outlives the device. It must not keep
    // a pointer to the context table destroyed next, but a table some other device has installed
    // since is left in place.
    if (m_GL->GetContextTable() == m_Contexts.get())
        m_GL->SetContextTable(nullptr);
    m_Contexts.reset();
    m_State.reset();
    // Applies to a function table this device made itself. A borrowed one stays current, because
    // m_OwnGL is then null.
    if (m_OwnGL && GetCurrentGLApiTable() == m_OwnGL.get())
        SetCurrentGLApiTable(nullptr);
}

// Makes a function table of its own from the resolver and completes the set-up in FinishInit. A GL
// context must be current on the calling thread; without one it returns false before anything is
// made.
bool GfxDeviceGLES::Init(GfxDeviceLevelGL level, GLProcResolver resolver)
{
    if (!GetCurrentEAGLContext())
        return false;
    m_OwnGL = std::make_unique<GLApiTable>(resolver);
    m_GL = m_OwnGL.get();
    // An existing texture map is used without being owned, so texture ids mean the same to
    // everyone sharing it. The device makes and owns a map only if there is none.
    m_Textures = GetTextureIdMap();
    if (!m_Textures)
    {
        m_OwnTextures = std::make_unique<TextureIdMap>();
        m_Textures = m_OwnTextures.get();
    }
    m_Level = level;
    m_GL->Init(m_Caps, m_Level);
    return FinishInit();
}

// Sets the device up over a function table and texture map that belong to the caller. Both are
// kept by pointer and must outlive the device, whose destructor still calls through the table; the
// capabilities are copied.
bool GfxDeviceGLES::InitOverTable(GLApiTable& gl, const GraphicsCaps& caps, GfxDeviceLevelGL level,
                                  TextureIdMap& textures)
{
    if (!GetCurrentEAGLContext())
        return false;
    m_GL = &gl;
    m_Caps = caps;
    m_Level = level;
    m_Textures = &textures;
    // The borrowed table becomes the current one before FinishInit starts to issue GL calls.
    SetCurrentGLApiTable(m_GL);
    return FinishInit();
}

// Shared second half of both ways to initialize. The order matters: the state cache and surface
// device come first, then the context record, then the back buffer described in that record, and
// plug-ins hear of the device last.
bool GfxDeviceGLES::FinishInit()
{
    // These are the renderer numbers CreateGfxDeviceGLES accepts: 8 for ES 2, 11 for ES 3 and
    // later, 17 for desktop levels. A level of no such group leaves the number as it was.
    m_Renderer = m_Level == kGfxLevelES2 ? 8 : IsES3OrLater(m_Level) ? 11 : IsDesktopLevel(m_Level) ? 17 : m_Renderer;
    // The surface hooks set below lead to SetTextures and DeleteTexture, which both use the state
    // cache, so the cache has to exist before any surface is made.
    m_State.emplace(*m_GL);
    m_Surfaces.reset(new SurfaceDeviceGLES{*m_GL, *m_Textures, m_Caps, {}, {}, {}});
    m_BufferOps = std::make_unique<DrawBufferOpsGLES>(*m_GL, GetBufferPool());
    m_ConstantBuffers = std::make_unique<ConstantBufferCacheGLES>(GetBufferPool());
    // GPU skinning reads and writes the GL storage behind the draw path's buffers.
    m_BufferStorage = [](GfxBuffer* buffer) -> DataBufferGLES*
    { return buffer ? DrawBufferStateOf(buffer)->data : nullptr; };
    // Surface storage binds and deletes through the device, so its unit records
    // never name a texture GL no longer has there.
    m_Surfaces->bindTexture = [this](TextureID texture)
    {
        TextureBinding binding;
        binding.texture = texture;
        SetTextures(2 /* fragment stage */, 1, &binding);
    };
    // Surface storage shares DeleteTexture with ordinary textures, so its map entry, record and
    // unit bindings are all dropped in one place.
    m_Surfaces->deleteTexture = [this](TextureID texture) { DeleteTexture(texture); };
    UseDefaultSurfaceHooks(*m_Surfaces);

    // The master record, for the context current now; the screen until the
    // shell names its framebuffer is the context's default one at the size GL
    // reports.
    m_Contexts = std::make_unique<ContextTableGLES>(static_cast<FramebufferTrackerGLES::Owner&>(*this));
    // Activates the master record first, because SetBackBufferFramebuffer below writes to the
    // tracker of the current record.
    RecreateBackBuffer(int32_t(ContextTableGLES::kMasterHandle));
    // GL returns the viewport as x, y, width, height. Elements 2 and 3 are therefore the size: 0,
    // 0, 1280, 720 makes a back buffer of 1280 by 720.
    int32_t viewport[4] = {};
    m_GL->glGetIntegerv(GL_VIEWPORT, viewport);
    SetBackBufferFramebuffer(0, viewport[2], viewport[3]);

    const int32_t major = m_GL->GetInteger(GL_MAJOR_VERSION);
    const int32_t minor = m_GL->GetInteger(GL_MINOR_VERSION);
    LogString("OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    // The " ES " part is chosen by level and the version comes from the context, giving for
    // example "OpenGL ES 3.0" or "OpenGL 4.1".
    LogString(Format("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
                     m_Level <= kGfxLevelES31AEP ? " ES " : " ", major, minor, GetContextLevelName(m_Level).c_str(),
                     int32_t(reinterpret_cast<uintptr_t>(GetCurrentEAGLContext()))));
    m_State->InitSpecialStates();
    InvalidateState();
    m_Threadable = true;
    m_DepthBias = m_SlopeDepthBias = 0.0f;
    // Sent last, when the device can already serve the plug-ins. The destructor sends the matching
    // shutdown event.
    SendPluginDeviceEvent(nullptr, m_Renderer, kPluginDeviceEventInitialize);
    return true;
}

// Maps a renderer type to a context level and returns an initialized device the caller owns. The
// result is null for an unknown type or when Init finds no current context.
GfxDeviceGLES* CreateGfxDeviceGLES(int32_t rendererType, int32_t selectedRenderingAPI)
{
    GfxDeviceLevelGL level = 0;
    if (rendererType == 8)
        level = kGfxLevelES2;
    else if (rendererType == 11)
    {
        // APIs 2 to 5 map to levels 1 to 4, so 4 becomes level 3, named "OpenGL ES 3.1" above. Any
        // other value asks for the highest ES level.
        const int32_t api = selectedRenderingAPI;
        level = api >= 2 && api <= 5 ? api - 1 : kGfxLevelES31AEP;
    }
    else if (rendererType == 17)
        level = kGfxLevelDesktopLast;
    if (level == 0)
        return nullptr;
    auto* device = new GfxDeviceGLES();
    if (!device->Init(level))
    {
        // Init fails before m_GL is set, so this destructor call returns early and touches no GL.
        delete device;
        return nullptr;
    }
    return device;
}

// A plug-in issues raw GL calls, so the target the engine asked for must really be bound by now.
// GL keeps an error until it is read; checking here keeps earlier errors apart from those
// AfterPluginEvent finds.
void GfxDeviceGLES::BeforePluginEvent()
{
    ApplyPendingTarget();
    m_GL->CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", __LINE__);
}

void GfxDeviceGLES::AfterPluginEvent()
{
    m_GL->CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "Runtime/GfxDevice/opengles/GfxDeviceGLES", __LINE__);
    // The plug-in may have changed any GL state, so no cached record can be relied on after it
    // returns.
    InvalidateState();
}

// Makes the device forget what it believes GL holds, so that later calls send their state again
// instead of skipping it as unchanged. Needed after anything else has used the context.
void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    // 7 sets all three transform bits, so each program receives its matrices again at its next
    // draw.
    MarkTransformsChanged(7);
    m_State->ResetToDefaults();
    // The front face follows from two flags the device keeps, not from the cached states, so it is
    // sent again after the reset.
    m_GL->glFrontFace(m_UserBackfaceMode == m_Winding ? GL_CW : GL_CCW);
    Tracker().InvalidateState();
}

// Makes the record of a context current and points the device at that record's back buffer. The
// handle is only compared with the master handle; any other value stands for the context current
// on this thread.
void GfxDeviceGLES::RecreateBackBuffer(int32_t handle)
{
    // The master handle is a key for the table that merely travels as a pointer. It is not the
    // address of an object.
    void* native = handle == int32_t(ContextTableGLES::kMasterHandle) ? reinterpret_cast<void*>(handle)
                                                                      : GetCurrentEAGLContext();
    // Read before Activate changes the current record, because the comparison below has to tell a
    // real switch from activating the same record again.
    const ContextRecordGLES* before = m_Contexts->Current();
    ContextRecordGLES& record = m_Contexts->Activate(*m_GL, native);
    m_State->ResetToDefaults();
    // Back in a context: its bindings are unknown again, and the surfaces
    // released meanwhile lose their framebuffers here.
    if (&record != before)
        record.framebuffers->OnContextActivated();
    GenerateMipsOfPendingRenderTextures();
    // Each record's tracker has back-buffer surfaces of its own, so pointers from the previous
    // context must not be kept.
    m_BackBufferColor = record.framebuffers->BackBufferColor();
    m_BackBufferDepth = record.framebuffers->BackBufferDepth();
}

// Without a handler to ask, the context counts as valid.
bool GfxDeviceGLES::IsValidState()
{
    return m_ContextHandlers.isValid == nullptr || m_ContextHandlers.isValid();
}

// Returns false only if the handler cannot tell whether the contexts were lost. With no handler,
// lost stays false and just the cached state is dropped.
bool GfxDeviceGLES::HandleInvalidState()
{
    bool lost = false;
    if (m_ContextHandlers.queryLost != nullptr && !m_ContextHandlers.queryLost(&lost))
        return false;
    if (lost)
        ReloadResources();
    // Done even when nothing was lost: something made the state doubtful, and sending it again is
    // enough to recover.
    InvalidateState();
    return true;
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    if (m_ContextHandlers.makeCurrent != nullptr)
        m_ContextHandlers.makeCurrent();
}

// What was issued reaches the GPU before another thread takes the context.
void GfxDeviceGLES::ReleaseThreadOwnership()
{
    m_GL->glFlush();
    if (m_ContextHandlers.clearCurrent != nullptr)
        m_ContextHandlers.clearCurrent();
}

// ---- Render states ----
const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const DeviceBlendState& state)
{
    return m_State->GetBlendState(state);
}
const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const DeviceDepthState& state)
{
    // Just the write switch and the compare function take part. Any non-zero depthWrite counts as
    // true, so 1 and 2 ask for the same state.
    return m_State->GetDepthState(state.depthWrite != 0, state.depthFunc);
}
const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const DeviceStencilState& state)
{
    return m_State->GetStencilState(state);
}
const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const DeviceRasterState& state)
{
    return m_State->GetRasterState(state);
}

// Replaces the state where colour must not be written: a target without storage gets a variant
// with write mask 0, and a state that already has mask 0 becomes the common no-colour state. The
// state may not be null when the target has storage or there is none.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    // Looks at the requested target, not the bound one, since binding is put off until the next
    // draw or copy.
    RenderSurfaceBase* color = Tracker().Requested().color[0];
    if (color && !gfxdevice_gles::HasStorage(color))
        state = m_State->GetBlendStateWithWriteMask(state, 0);
    else if (state->renderTargetWriteMask == 0)
        state = m_State->NoColorWriteState();
    ApplyBlendStateGLES(*m_GL, *m_State, state);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    // With a depth surface that has no storage, depth testing and writing are switched off
    // whatever the caller's state says. With no depth surface at all the state passes unchanged.
    const RenderSurfaceBase* depth = Tracker().Requested().depth;
    if (depth && !gfxdevice_gles::HasStorage(depth))
        state = m_State->DepthOffState();
    ApplyDepthStateGLES(*m_GL, *m_State, state);
}

// Derives the state really applied from the caller's in two steps, first the global bias and then
// the forced cull mode. The second starts from the result of the first, so both can hold at once.
void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    m_RequestedRaster = state;
    if (m_DepthBias != 0.0f || m_SlopeDepthBias != 0.0f)
        state = m_State->GetRasterStateWithBias(state, m_DepthBias, m_SlopeDepthBias);
    // -1 means no cull mode is forced. A state that already has the forced mode needs no variant.
    if (m_ForceCullMode != -1 && state->cullMode != m_ForceCullMode)
    {
        // Cached states are shared and constant, so the change is made on a copy and the cache is
        // asked for the matching state.
        DeviceRasterState forced = *state;
        forced.cullMode = m_ForceCullMode;
        state = m_State->GetRasterState(forced);
    }
    ApplyRasterStateGLES(*m_GL, *m_State, state);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    // Both the state pointer and the reference must match to skip the call, because the same state
    // with another reference is a different GL setting.
    if (state == m_State->currentStencil && stencilRef == m_State->stencilReference)
        return;
    m_State->currentStencil = state;
    m_State->stencilReference = stencilRef;
    m_GL->SetStencilState(state, stencilRef);
}

// Stores the values without touching GL. They take effect with the next SetRasterState, which
// builds the biased variant.
void GfxDeviceGLES::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_DepthBias = bias;
    m_SlopeDepthBias = slopeBias;
}

// Takes effect at once, unlike the global bias, by applying the last requested raster state again.
// If none has been set yet, the mode waits for the first SetRasterState.
void GfxDeviceGLES::SetForceCullMode(int32_t cullMode)
{
    if (cullMode == m_ForceCullMode)
        return;
    m_ForceCullMode = cullMode;
    // The caller's own state, not the forced variant made from it: lifting the
    // force must bring its cull mode back.
    if (m_RequestedRaster)
        SetRasterState(m_RequestedRaster);
}

// Each flag turns the winding round, so two of them cancel out: both off or both on gives GL_CW,
// exactly one on gives GL_CCW.
void GfxDeviceGLES::ApplyFrontFace()
{
    m_GL->glFrontFace(m_UserBackfaceMode == m_Winding ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (m_UserBackfaceMode == enable)
        return;
    m_UserBackfaceMode = enable;
    ApplyFrontFace();
}

// Flipping happens often between objects, so an unchanged value returns before any GL call.
void GfxDeviceGLES::SetWorldWinding(bool flipped)
{
    if (m_Winding == flipped)
        return;
    m_Winding = flipped;
    ApplyFrontFace();
}

// ---- Matrices, viewport, scissor ----
void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    // Bit 0 stands for the world matrix, bit 1 for the view and bit 2 for the projection.
    // UploadBuiltinMatrices uses the bits to decide which products to send again.
    MarkTransformsChanged(1);
}
void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    // 3 sets the view bit and the world bit, so values built from the world matrix alone are sent
    // again as well.
    MarkTransformsChanged(3);
}
void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    MarkTransformsChanged(4);
}

// The device's copy answers GetViewport, while the tracker gets the rectangle to apply it together
// with the target.
void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    Tracker().SetViewport(rect);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    // The flag mirrors the GL switch and saves a repeated Enable. DisableScissor goes through the
    // same cache object, so the two stay in step.
    if (!m_State->scissorEnabled)
    {
        m_GL->Enable(kCapScissorTest);
        m_State->scissorEnabled = true;
    }
    Tracker().SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    m_State->DisableScissor();
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    Tracker().Clear(clearFlags, color, stencil, depth);
}

// The writes a clear needs are forced on through the current states, which
// stay current: the next set operation of the caller's own state re-applies it.
void GfxDeviceGLES::ClearWithWritesEnabled(bool color, bool depth, bool stencil, const float colorValue[4],
                                           int32_t stencilValue, float depthValue)
{
    uint32_t bits = 0;
    if (color)
    {
        // glClear obeys the colour, depth and stencil write masks. Under a state with writes off,
        // the clear would leave the buffer as it was.
        ApplyBlendStateGLES(*m_GL, *m_State, m_State->GetBlendStateWithWriteMask(nullptr, 15));
        bits |= GL_COLOR_BUFFER_BIT;
        if (m_Caps.gles.hasCoverageSample)
            bits |= GL_COVERAGE_BUFFER_BIT_NV;
    }
    if (depth)
    {
        ApplyDepthStateGLES(*m_GL, *m_State, m_State->GetDepthStateWithWrite(nullptr, true));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil)
    {
        // A negative recorded reference is raised to 0. Going through SetStencilState also updates
        // the record, so the caller's own state differs from it and is sent when next set.
        SetStencilState(m_State->GetStencilStateWithWriteMask(nullptr, 255), std::max(m_State->stencilReference, 0));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    m_GL->Clear(bits, colorValue, false, stencilValue, depthValue);
    if (FramePixels::Recording())
        RecordInspectedClear(bits);
}

// ---- Render targets ----
void GfxDeviceGLES::SetBackBufferFramebuffer(uint32_t framebuffer, int32_t width, int32_t height)
{
    // Describes the screen in two temporary surfaces and hands them to the tracker. The device
    // then keeps pointers to the tracker's records, not to these locals, which end with the call.
    FramebufferTrackerGLES& tracker = Tracker();
    RenderSurfaceGLES color;
    RenderSurfaceGLES depth;
    ShellSurfaceDesc desc;
    desc.width = width;
    desc.height = height;
    desc.isBackBuffer = true;
    InitBackBufferSurface(color, true, desc);
    InitBackBufferSurface(depth, false, desc);
    // Asked before the surfaces are replaced, because afterwards the requested target would be
    // compared with the new description.
    const bool drawingToScreen = tracker.Requested().color[0] == tracker.BackBufferColor();
    tracker.SetBackBufferSurfaces(color, depth, framebuffer);
    m_BackBufferColor = tracker.BackBufferColor();
    m_BackBufferDepth = tracker.BackBufferDepth();
    if (drawingToScreen)
    {
        RenderTargetSetup screen;
        screen.color[0] = m_BackBufferColor;
        screen.depth = m_BackBufferDepth;
        screen.colorCount = 1;
        // The screen's key and surface pointer may be the same as before although framebuffer or
        // size changed. Without the flag, SetRenderTargets would return early and keep the old
        // binding and viewport.
        screen.flags = kRenderTargetFlagForceApply;
        SetRenderTargets(screen);
    }
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The tracker takes over surfaces only as a pair. The base device is told in either case.
    if (color && depth)
        Tracker().AdoptBackBufferSurfaces(*color, *depth);
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

// Records a new target without binding it. A request equal to the current one is dropped unless
// the force flag is set, and is then not counted as a change either.
void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& setup)
{
    FramebufferTrackerGLES& tracker = Tracker();
    // Stored before the early return, so the face is right even when the target itself has not
    // changed.
    m_ActiveCubeFace = setup.cubemapFace;
    // Equal keys are not enough: the first colour surface must also be the same record, since the
    // screen and other surfaces are told apart by pointer.
    if (RenderTargetKeyGLES::Of(setup) == RenderTargetKeyGLES::Of(tracker.Requested()) &&
        setup.color[0] == tracker.Requested().color[0] && (setup.flags & kRenderTargetFlagForceApply) == 0)
        return;
    m_Stats.renderTargetChanges++;
    tracker.SetRenderTarget(setup);
    // A new target brings its own viewport and scissor, so the device's copies are read back from
    // the tracker.
    m_Viewport = tracker.RequestedViewport();
    m_Scissor = tracker.RequestedScissor();
}

// Binds the target last recorded by SetRenderTargets. Code that draws to the active target or
// reads it calls this first; otherwise it would work on the previous framebuffer.
void GfxDeviceGLES::ApplyPendingTarget()
{
    Tracker().ApplyPending();
}

void GfxDeviceGLES::OnPendingTargetBound()
{
    if (FramePixels::Recording())
        BeginInspectedPass();
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index)
{
    const RenderTargetSetup& requested = Tracker().Requested();
    // An index outside the bound colour targets gives null, so callers can probe without knowing
    // the count.
    return index >= 0 && index < requested.colorCount ? requested.color[index] : nullptr;
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!source || !destination)
        return;
    ApplyPendingTarget();
    ResolveColorSurfaceGLES(*this, gfxdevice_gles::AsGLES(source), gfxdevice_gles::AsGLES(destination));
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase* depth)
{
    if (!depth)
        return;
    // The barrier precedes the copy so that a compute shader's writes to the depth texture are
    // finished before it is used.
    ImmediateTextureBarrier(kBarrierFramebuffer, depth->textureID);
    ApplyPendingTarget();
    ResolveDepthIntoTextureGLES(*this, gfxdevice_gles::AsGLES(depth));
}

// ---- Mipmaps of render textures ----
void GfxDeviceGLES::RemovePendingMipmap(const RenderSurfaceBase* surface)
{
    // The list holds bare pointers that GenerateMipsOfPendingRenderTextures dereferences, so a
    // surface must leave it before being freed. Duplicates go too, and an absent surface changes
    // nothing.
    std::erase(m_PendingMipmaps, surface);
}

void GfxDeviceGLES::GenerateMipsOfPendingRenderTextures()
{
    for (RenderSurfaceBase* surface : m_PendingMipmaps)
    {
        // A surface without a texture id, or whose texture has no GL name, is passed over. The
        // list is emptied afterwards either way, so such a surface is not tried again later.
        const auto* record = surface->textureID.id
                                 ? static_cast<const TextureRecordGLES*>(m_Textures->Find(surface->textureID.id))
                                 : nullptr;
        if (record && record->glName != 0)
            m_GL->GenerateMipmaps(record->glName, surface->dimension);
    }
    m_PendingMipmaps.clear();
}

// ---- Framebuffer copy services ----
int32_t GfxDeviceGLES::SurfaceFormatRow(const RenderSurfaceBase& surface) const
{
    // The screen's row is derived from the context's default colour format and the sRGB flag.
    // Other surfaces carry the row they were created with.
    if (surface.isBackBuffer)
        return m_GL->Translation().RowOfRenderTextureFormat(m_Caps.gles.defaultColorFormat,
                                                            (surface.flags & kSurfaceFlagSRGB) != 0);
    return static_cast<const RenderSurfaceGLES&>(surface).format;
}

uint32_t GfxDeviceGLES::FramebufferOfSurface(RenderSurfaceBase* surface)
{
    return surface->isColor ? Tracker().GetColorFramebuffer(surface) : Tracker().GetDepthOnlyFramebuffer(surface);
}

// Binds the current target again after a copy has bound framebuffers of its own. If a change is
// pending this is left out, because ApplyPending will bind the new target anyway.
void GfxDeviceGLES::RevalidateFramebuffer()
{
    FramebufferTrackerGLES& tracker = Tracker();
    if (!tracker.IsPending())
        tracker.BindTarget(FramebufferTrackerGLES::kTargetBound);
}

// Does nothing until compute has been used: without m_Compute there can be no tracked shader write
// to wait for. The recorded write time lets the barrier code judge whether waiting is needed.
void GfxDeviceGLES::ImmediateTextureBarrier(int32_t barrierKind, TextureID texture)
{
    const auto* record = texture.id && m_Compute ? static_cast<const TextureRecordGLES*>(m_Textures->Find(texture.id))
                                                 : nullptr;
    if (record)
        m_Compute->Barriers().ImmediateMemoryBarrier(barrierKind, record->writeTime);
}

// Draws into whatever framebuffer is bound and, unlike BlitTexture, leaves a pending target
// pending. False means the blit program could not be built and nothing was drawn.
bool GfxDeviceGLES::DrawTextureRect(TextureID source, int32_t textureWidth, int32_t textureHeight, int32_t sourceX,
                                    int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, int32_t destinationX,
                                    int32_t destinationY, int32_t destinationWidth, int32_t destinationHeight)
{
    BlitProgramGLES& blit = Tracker().GetBlitProgram();
    if (!blit.Create(*m_GL, *m_State, 1, false))
        return false;
    BlitProgramGLES::Target target{*m_GL, *m_State, *m_Textures};
    blit.BlitRect(target, textureWidth, textureHeight, source, sourceX, sourceY, sourceWidth, sourceHeight,
                  destinationX, destinationY, destinationWidth, destinationHeight);
    return true;
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceBase*& surface)
{
    if (surface)
        Tracker().DiscardContents(*surface);
}

RenderSurfaceBase* GfxDeviceGLES::AllocRenderSurface(bool color)
{
    return AllocRenderSurfaceGLES(color);
}

void GfxDeviceGLES::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    FreeRenderSurfaceGLES(static_cast<RenderSurfaceGLES*>(surface));
}

bool GfxDeviceGLES::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t colorFormat)
{
    // The sRGB flag is part of the choice of row, so the same colour format can lead to two
    // different GL formats.
    const bool srgb = (surface->flags & kSurfaceFlagSRGB) != 0;
    const int32_t row = m_GL->Translation().RowOfRenderTextureFormat(colorFormat, srgb);
    return CreateColorSurfaceGLES(*m_Surfaces, gfxdevice_gles::AsGLES(surface), row);
}

bool GfxDeviceGLES::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    return CreateDepthSurfaceGLES(*m_Surfaces, gfxdevice_gles::AsGLES(surface),
                                  GLTranslationTables::RowOfDepthFormat(depthFormat));
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (!surface)
        return;
    // The context table goes along because framebuffers in other contexts may refer to the surface
    // too, and GL framebuffers cannot be deleted from a context that does not own them.
    Tracker().ReleaseSurface(*surface, m_Contexts.get());
    // Releasing a surface that is in use can change the requested target, so the viewport and
    // scissor are read back as in SetRenderTargets.
    m_Viewport = Tracker().RequestedViewport();
    m_Scissor = Tracker().RequestedScissor();
}

void GfxDeviceGLES::ReleaseSurfaceStorage(RenderSurfaceBase* surface)
{
    ReleaseSurfaceStorageGLES(*m_Surfaces, gfxdevice_gles::AsGLES(surface));
}

void GfxDeviceGLES::AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    // The destination takes the source's texture by id and gets no copy of the pixels. If either
    // surface is missing the call is ignored.
    if (destination && source)
        AliasRenderSurfaceGLES(*m_Surfaces, gfxdevice_gles::AsGLES(destination), source->textureID);
}

// ---- Textures ----
void GfxDeviceGLES::SetTextures(int32_t, int32_t count, const TextureBinding* bindings)
{
    // GL texture units are shared by all shader stages, so the stage argument is not needed and
    // the unit in each binding decides alone.
    for (int32_t i = 0; i < count; ++i)
    {
        const auto* record = static_cast<const TextureRecordGLES*>(m_Textures->Find(bindings[i].texture.id));
        // A texture a compute shader wrote waits for that write before sampling.
        if (record && record->writeTime != 0)
            Compute().TextureSampled(*record);
        // A texture never uploaded binds nothing rather than a stale name.
        m_State->SetTexture(record ? record->glName : 0, record ? record->dimension : kTextureTarget2D,
                            uint32_t(bindings[i].textureUnit), DeviceStateGLES::kNoInlineSampler);
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                                     int32_t anisoLevel, bool hasMipMap, int32_t, float mipBias, int32_t usageMode)
{
    // Dimensions outside this range have no sampler settings here, so the call is dropped before a
    // record is made for them.
    if (dimension < kTextureTarget2D || dimension > kTextureTarget2DArray)
        return;
    TextureRecordGLES* record = FindOrCreateTextureRecordGLES(*m_Textures, texture);
    // Parameters may arrive before the pixels. The GL texture is then made here, and the later
    // upload finds the record with its name.
    if (record->glName == 0)
    {
        record->glName = m_GL->GenTexture();
        record->dimension = dimension;
    }
    // GL has no trilinear filter without mipmaps.
    if (filterMode == 2 && !hasMipMap)
        filterMode = 1;
    m_GL->BindTextureOnUnit(0, record->glName, dimension);
    // The usage mode is a shadow map's sampling: 0 compares against the
    // reference, 1 reads raw depth, anything else leaves the comparison alone.
    m_GL->SetTextureSamplerState(dimension, filterMode, wrapMode, anisoLevel, hasMipMap, usageMode, mipBias, -1);
    // Unit 0 is the working unit for parameters, uploads and deletions, which bind to it behind
    // the cache. Resetting its record keeps a later SetTexture from skipping a bind it needs.
    m_State->ResetTextureUnit(0);
}

// The record an upload fills, with a GL texture of the dimension; a texture a
// compute shader wrote waits for that write before it is replaced.
TextureRecordGLES& GfxDeviceGLES::PrepareUploadRecord(TextureID texture, int32_t dimension)
{
    // The map owns the record and DeleteTexture frees it, so the reference returned holds only
    // until the texture is deleted.
    TextureRecordGLES* record = FindOrCreateTextureRecordGLES(*m_Textures, texture);
    record->dimension = dimension;
    if (record->writeTime != 0)
        Compute().TextureUpdated(*record);
    return *record;
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, int32_t dimension, const void* data, size_t size, int32_t width,
                                    int32_t height, int32_t format, int32_t mipCount, uint32_t, int32_t,
                                    int32_t colorSpace)
{
    // A dimension of 0 means the caller named none and is taken as a plain 2D texture.
    TextureRecordGLES& record = PrepareUploadRecord(texture, dimension == 0 ? kTextureTarget2D : dimension);
    UploadTextureConverted(*m_GL, record, format, data, size, 0, width, height, 1, mipCount, colorSpace);
    m_State->ResetTextureUnit(0);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const void* data, size_t size, int32_t mipLevel,
                                           int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                           int32_t colorSpace)
{
    const auto* record = static_cast<const TextureRecordGLES*>(m_Textures->Find(texture.id));
    // A partial upload needs storage from an earlier full one. An unknown or never created texture
    // is ignored and not created here.
    if (!record || record->glName == 0)
        return;
    UploadTextureSubImageConverted(*m_GL, *record, format, data, size, mipLevel, x, y, width, height, colorSpace);
    m_State->ResetTextureUnit(0);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const void* data, size_t size, int32_t faceDataSize,
                                      int32_t edgeSize, int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace)
{
    TextureRecordGLES& record = PrepareUploadRecord(texture, kTextureTargetCube);
    // The face size is raised to 0 before the cast, because a negative value such as -1 would turn
    // into an enormous size_t. Width and height are both the edge, as cube faces are square.
    UploadTextureConverted(*m_GL, record, format, data, size, size_t(std::max(faceDataSize, 0)), edgeSize, edgeSize,
                               1, mipCount, colorSpace);
    m_State->ResetTextureUnit(0);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const void* data, size_t size, int32_t width, int32_t height,
                                    int32_t depth, int32_t format, int32_t mipCount, uint32_t)
{
    TextureRecordGLES& record = PrepareUploadRecord(texture, kTextureTarget3D);
    // Volumes come without a colour space argument, so 0 is passed in its place.
    UploadTextureConverted(*m_GL, record, format, data, size, 0, width, height, depth, mipCount, 0);
    m_State->ResetTextureUnit(0);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    auto* record = static_cast<TextureRecordGLES*>(m_Textures->Find(texture.id));
    if (!record)
        return;
    // Cleared first, while the id still leads to a record.
    ForgetSparseTexture(texture);
    // GL may hand the name to the next texture made: no unit may still think
    // it holds it.
    for (uint32_t unit = 0; unit < uint32_t(DeviceStateGLES::kTextureUnits); ++unit)
        if (record->glName != 0 && m_GL->GetBoundTexture(unit) == record->glName)
            m_State->ResetTextureUnit(unit);
    m_GL->DeleteTexture(record->glName);
    // The entry leaves the map before the record is freed, so no lookup can return a dangling
    // pointer. The GL name was read from the record before that.
    m_Textures->Erase(texture.id);
    delete record;
    m_State->ResetTextureUnit(0);
}

// ---- Texture copies ----
bool GfxDeviceGLES::FindCopyRecords(TextureID source, TextureID destination, const TextureRecordGLES*& from,
                                    const TextureRecordGLES*& to)
{
    // Looks up both ends of a copy and refuses it with a message unless both have a GL texture.
    // The out pointers are fit for use only if the result is true, as either may be null
    // otherwise.
    from = static_cast<const TextureRecordGLES*>(m_Textures->Find(source.id));
    to = static_cast<const TextureRecordGLES*>(m_Textures->Find(destination.id));
    ROVED_CHECK(from && from->glName != 0, false,
                "Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture that "
                "is not created yet?");
    ROVED_CHECK(to && to->glName != 0, false,
                "Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture "
                "that is not created yet?");
    const FormatDescGLES& fromFormat = m_GL->Translation().Format(from->format);
    const FormatDescGLES& toFormat = m_GL->Translation().Format(to->format);
    // Formats need not be equal, just their block sizes, since the copy moves raw blocks without
    // conversion. Two formats with blocks of 4 can be copied into each other; 4 into 8 is refused.
    ROVED_CHECK(fromFormat.blockSize == toFormat.blockSize, false,
                "Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal "
                "formats: src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
                int(fromFormat.internalFormat), int(fromFormat.blockSize), int(toFormat.internalFormat),
                int(toFormat.blockSize));
    return true;
}

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination)
{
    const TextureRecordGLES* from = nullptr;
    const TextureRecordGLES* to = nullptr;
    if (!FindCopyRecords(source, destination, from, to))
        return;
    // The record's depth means slices for a volume and layers otherwise. A volume of depth 16 is
    // copied as one element 16 deep, and an array of depth 6 as six elements of depth 1.
    const bool volume = to->dimension == kTextureTarget3D;
    const int32_t elements = volume ? 1 : std::max(from->depth, 1);
    m_GL->CopyTextureImage(from->glName, from->dimension, 0, 0, 0, 0, 0, to->glName, to->dimension, 0, 0, 0, 0, 0,
                           elements, std::max(from->mipCount, 1), from->width, from->height, volume ? from->depth : 1);
    FramePixels::Copied("texture copy", from->width, from->height);
}

void GfxDeviceGLES::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                       TextureID destination, int32_t destinationElement, int32_t destinationMip)
{
    const TextureRecordGLES* from = nullptr;
    const TextureRecordGLES* to = nullptr;
    if (!FindCopyRecords(source, destination, from, to))
        return;
    // Sizes halve per mip level and stop at 1. Mip 7 of a 256 by 64 texture is 2 by 1, since 64 >>
    // 7 would be 0.
    m_GL->CopyTextureImage(from->glName, from->dimension, sourceElement, sourceMip, 0, 0, 0, to->glName, to->dimension,
                           destinationElement, destinationMip, 0, 0, 0, 1, 1, std::max(1, from->width >> sourceMip),
                           std::max(1, from->height >> sourceMip), 1);
    FramePixels::Copied("texture copy", std::max(1, from->width >> sourceMip), std::max(1, from->height >> sourceMip));
}

void GfxDeviceGLES::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                                      int32_t sourceY, int32_t width, int32_t height, TextureID destination,
                                      int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                                      int32_t destinationY)
{
    const TextureRecordGLES* from = nullptr;
    const TextureRecordGLES* to = nullptr;
    if (!FindCopyRecords(source, destination, from, to))
        return;
    // Here the size comes from the caller and not from the source record, so the rectangle has to
    // fit the chosen mip level of both textures.
    m_GL->CopyTextureImage(from->glName, from->dimension, sourceElement, sourceMip, sourceX, sourceY, 0, to->glName,
                           to->dimension, destinationElement, destinationMip, destinationX, destinationY, 0, 1, 1,
                           width, height, 1);
    FramePixels::Copied("texture copy", width, height);
}

// ---- Programs ----
GpuProgram* GfxDeviceGLES::CreateGpuProgram(int32_t programType, const GpuProgramSource& source,
                                            CreateGpuProgramOutput& output)
{
    // Only the GLSL program types of this range are built here; all others go to the base device.
    if (programType < kGpuProgramGLES31AEP || programType > kGpuProgramGLCore43)
        return GfxDevice::CreateGpuProgram(programType, source, output);
    // The parameter block is allocated here and handed out through the output, while
    // CreateGlslProgram fills it from the source.
    output.parameters = new GpuProgramParameters();
    return CreateGlslProgram(source.text, *output.parameters, nullptr,
                             source.shaderName.empty() ? nullptr : source.shaderName.c_str());
}

GlslGpuProgramGLES* GfxDeviceGLES::CreateGlslProgram(const std::string& source, GpuProgramParameters& parameters,
                                                     GpuNameSet* names, const char* shaderName)
{
    auto* program = new GlslGpuProgramGLES(*m_GL, *m_State, source, parameters, names, shaderName);
    // The list of constant buffers is known once the program is built. Registering them without
    // data announces id and size, so that a later lookup such as the one in UploadBuiltinMatrix
    // can find them.
    for (const GpuConstantBuffer& buffer : parameters.GetConstantBuffers())
        UpdateConstantBuffer(buffer.name, size_t(buffer.size), nullptr);
    return program;
}

void GfxDeviceGLES::UpdateConstantBuffer(int32_t id, size_t size, const void* data)
{
    m_ConstantBuffers->Register(uint32_t(id), uint32_t(size), data);
}

// A GLSL program holds all its stages in one linked object, which arrives in the vertex slot; the
// other slots are not read. Values are sent at once if given; otherwise the program is just
// remembered for SetShaderPropertiesCopied.
void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const programs[6], const GpuProgramParameters* const parameters[6],
                                         const uint8_t* const values[6])
{
    constexpr int kVertexStage = 1;
    GpuProgram* given = programs ? programs[kVertexStage] : nullptr;
    // The kind is checked before the cast, because another kind of program would not be a
    // GlslGpuProgramGLES.
    auto* program = given != nullptr && given->GetKind() == GpuProgram::kCombinedProgramKind
                        ? static_cast<GlslGpuProgramGLES*>(given)
                        : nullptr;
    const GpuProgramParameters* block = parameters ? parameters[kVertexStage] : nullptr;
    // Program and parameters are set together and cleared together. The draw path relies on this
    // and reads the parameters after testing the program alone.
    if (!program || !block)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
        return;
    }
    m_CurrentProgram = program;
    m_CurrentParameters = block;
    if (values && values[kVertexStage])
    {
        UniformUploadTargetGLES target{*m_GL, *m_State, *m_ConstantBuffers, *this, m_Compute.get()};
        ApplyGlslProgramValues(target, *program, *block, values[kVertexStage]);
    }
}

void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& sheet)
{
    if (!m_CurrentProgram || !m_CurrentParameters)
        return;
    dynamic_array<uint8_t>& scratch = GetParameterScratch();
    // The scratch array is shared and reused to avoid an allocation per call. It is emptied first
    // because the values are read from its start, and its contents hold only until the next use.
    scratch.clear();
    WriteParameterValuesFromSheet(*m_CurrentParameters, sheet, scratch);
    UniformUploadTargetGLES target{*m_GL, *m_State, *m_ConstantBuffers, *this, m_Compute.get()};
    ApplyGlslProgramValues(target, *m_CurrentProgram, *m_CurrentParameters, scratch.data());
}

bool GfxDeviceGLES::IsShaderActive(int32_t stage)
{
    return m_CurrentProgram && m_CurrentProgram->HasStage(stage);
}

void GfxDeviceGLES::DestroySubProgram(Shading::SubProgram* subProgram)
{
    // The device holds a bare pointer to the current program, so it forgets it before the
    // sub-program's owner can free it.
    if (subProgram && m_CurrentProgram && subProgram->GetGpuProgram() == m_CurrentProgram)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
    }
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    // Cleared before the base call destroys the program, so no later draw or property update
    // follows a dangling pointer.
    if (program != nullptr && program == m_CurrentProgram)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
    }
    GfxDevice::DestroyGpuProgram(program);
}

bool GfxDeviceGLES::BlitTexture(TextureID source)
{
    BlitProgramGLES& blit = Tracker().GetBlitProgram();
    // The program is built before the target is applied, so a failure returns with the pending
    // target untouched.
    if (!blit.Create(*m_GL, *m_State, 1, false))
        return false;
    ApplyPendingTarget();
    BlitProgramGLES::Target target{*m_GL, *m_State, *m_Textures};
    blit.Blit(target, source);
    FramePixels::Copied("texture blit", m_Viewport.width, m_Viewport.height);
    return true;
}

// ---- Frames ----
// Each frame starts on the back buffer, whose last contents are not needed.
void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    FramebufferTrackerGLES& tracker = Tracker();
    for (RenderSurfaceBase* surface : {m_BackBufferColor, m_BackBufferDepth})
        if (surface)
            surface->loadAction = FramebufferTrackerGLES::kLoadActionDontCare;
    // The old key and colour surface are kept to count a target change only if the frame really
    // starts on another target, by the same test as in SetRenderTargets. The load actions are set
    // beforehand so that binding can honour them.
    const RenderTargetKeyGLES before = RenderTargetKeyGLES::Of(tracker.Requested());
    const RenderSurfaceBase* beforeColor = tracker.Requested().color[0];
    tracker.BeginTarget(FramebufferTrackerGLES::kTargetBackBuffer, true);
    if (!(RenderTargetKeyGLES::Of(tracker.Requested()) == before) || tracker.Requested().color[0] != beforeColor)
        m_Stats.renderTargetChanges++;
    m_Viewport = tracker.RequestedViewport();
    m_Scissor = tracker.RequestedScissor();
    BeginInspectedFrame();
    if (m_DisplayFrame.start)
        m_DisplayFrame.start();
}

// Depth and stencil of the back buffer are not kept past the frame.
void GfxDeviceGLES::EndFrame()
{
    // Has to come before the frame is presented: the driver then knows it need not write depth and
    // stencil back to memory, which saves bandwidth on tile-based GPUs.
    Tracker().InvalidateBackBufferDepth();
    m_InsideFrame = false;
    if (m_DisplayFrame.end)
        m_DisplayFrame.end();
}

void GfxDeviceGLES::PresentFrame()
{
    // The shell's display surface presents; it reads the back buffer through
    // the read binding (screenshots among others).
    m_GL->BindFramebuffer(1, Tracker().BackBufferFramebuffer());
    if (m_DisplayFrame.present)
        m_DisplayFrame.present();
    // Buffers drawn from this frame count as in flight from here on; a frame
    // that drew nothing leaves the pool (and its fences) alone.
    if (m_DrewThisFrame)
        GetBufferPool().AdvanceFrame();
    // DrawBuffers sets the flag again with the next frame's first draw.
    m_DrewThisFrame = false;
}

void GfxDeviceGLES::FinishRendering()
{
    // Waits until the GPU has completed everything issued so far, whereas Flush below merely hands
    // the commands over and returns.
    m_GL->glFinish();
}

void GfxDeviceGLES::Flush()
{
    m_GL->glFlush();
}

// Reads the active target as 8-bit RGBA, so the destination must hold width * height * 4 bytes:
// 100 by 50 pixels need 20000. Missing memory or an empty rectangle returns false without touching
// GL.
bool GfxDeviceGLES::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, void* destination)
{
    if (!destination || width <= 0 || height <= 0)
        return false;
    ApplyPendingTarget();
    // Only an error of the read itself answers false.
    while (m_GL->glGetError() != GL_NO_ERROR)
    {
    }
    // glReadPixels reads from the read binding, which may differ from the draw binding, so the
    // framebuffer being drawn to is bound for reading as well.
    m_GL->BindFramebuffer(1, m_GL->GetFramebufferBinding(0));
    // Alignment 1 makes the rows follow each other without padding, whatever was set before.
    m_GL->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_GL->glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    FramePixels::Copied("read into memory", width, height);
    return m_GL->glGetError() == GL_NO_ERROR;
}

bool GfxDeviceGLES::ReadbackImage(ImageReference& destination, int32_t left, int32_t bottom, int32_t width,
                                  int32_t height, int32_t destinationX, int32_t destinationY)
{
    if (width <= 0 || height <= 0)
        return false;
    // The pixels come from the active target, so a recorded change has to be bound before the
    // read.
    ApplyPendingTarget();
    return ReadbackImageGLES(*this, destination, left, bottom, width, height, destinationX, destinationY);
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int32_t x, int32_t y,
                                          int32_t width, int32_t height)
{
    // The screen is never a grab's destination.
    if (!color || color->isBackBuffer || width <= 0 || height <= 0)
        return;
    ApplyPendingTarget();
    GrabIntoRenderTextureGLES(*this, gfxdevice_gles::AsGLES(color), x, y, width, height);
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    DynamicVBOFactory factory = GetDynamicVBOFactory();
    // With no factory registered, callers still get an object that refuses the work instead of a
    // null pointer.
    if (!factory)
        return NewRefusingDynamicVBO();
    // Mappable buffers take chunks from a few large stream buffers; without
    // mapping every chunk gets a buffer of its own size.
    if (m_GL->Caps().hasMapBufferRange)
        return factory(*this, 2, 0x100000, 0x10000);
    return factory(*this, 1, 0, 0);
}

// The contexts were lost with everything made in them: the engine uploads its
// textures and render textures again (shaders cannot be reloaded here), the
// records are emptied, not freed, and the master context is taken up again.
void GfxDeviceGLES::ReloadResources()
{
    // These programs belonged to the lost contexts, so skinning has to drop its names before
    // anything uses them again.
    if (m_Skinning)
        m_Skinning->ReleaseTransformFeedbackPrograms();
    ReloadGfxResources(kReloadTextures | kReloadShaders | kReloadRenderTextures);
    FramebufferTrackerGLES& tracker = Tracker();
    // Framebuffer and size are saved now because ReleaseAll empties the records that hold them.
    // SetBackBufferFramebuffer puts them back once the master record is active again.
    const uint32_t framebuffer = tracker.BackBufferFramebuffer();
    const int32_t width = tracker.BackBufferColor()->width;
    const int32_t height = tracker.BackBufferColor()->height;
    m_Contexts->ReleaseAll();
    RecreateBackBuffer(int32_t(ContextTableGLES::kMasterHandle));
    SetBackBufferFramebuffer(framebuffer, width, height);
    InvalidateState();
}

int32_t GfxDeviceGLES::GetDefaultRTFormat()
{
    return m_Caps.gles.defaultColorFormat;
}

// Half-float colour where it can be rendered to.
int32_t GfxDeviceGLES::GetDefaultHDRRTFormat()
{
    constexpr int32_t kRenderTextureFormatARGBHalf = 2;
    return m_Caps.supportsRenderTextureFormat[kRenderTextureFormatARGBHalf] ? kRenderTextureFormatARGBHalf
                                                                              : GetDefaultRTFormat();
}

void GfxDeviceGLES::BlendBarrier()
{
    // Advanced blend equations without coherent support give undefined results where draws
    // overlap, unless a barrier separates them. With coherent support, or without the feature,
    // none is needed, and the entry point may be missing.
    if (m_Caps.hasBlendAdvanced && !m_Caps.hasBlendAdvancedCoherent && m_GL->glBlendBarrier)
        m_GL->glBlendBarrier();
}

void GfxDeviceGLES::SetStereoTarget(int32_t eye)
{
    // Zero means the left eye and any other value the right. These buffer names exist on the
    // default framebuffer only, so that one must be bound.
    const GLenum buffer = eye != 0 ? GL_BACK_RIGHT : GL_BACK_LEFT;
    m_GL->DrawBuffers(1, &buffer);
}

void GfxDeviceGLES::SetLineSmoothing(bool enable)
{
    // OpenGL ES 2 and later have no line smoothing switch, and enabling an unknown capability
    // raises a GL error.
    if (!IsDesktopLevel(m_Level))
        return;
    if (enable)
        m_GL->Enable(kCapLineSmooth);
    else
        m_GL->Disable(kCapLineSmooth);
}

// ---- Buffers ----
GfxBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    auto* buffer = NewWithLabel<IndexBufferGLES>(kMemGfxDevice);
    // Linked buffers can be found by the destructor, which deletes those still alive at the end.
    LinkBuffer(buffer);
    return buffer;
}

GfxBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    auto* buffer = NewWithLabel<VertexBufferGLES>(kMemGfxDevice);
    LinkBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                                 uint32_t)
{
    ROVED_CHECK_VOID(buffer != nullptr, "UpdateBuffer was given no buffer");
    m_BufferOps->Update(*buffer, usage, mode, size, data);
}

// Opens a range for writing and returns the memory to fill, or null without a buffer.
// EndBufferWrite must follow, with the number of bytes really written.
void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    ROVED_CHECK(buffer != nullptr, nullptr, "BeginBufferWrite was given no buffer");
    return m_BufferOps->BeginWrite(*buffer, offset, size);
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    ROVED_CHECK_VOID(buffer != nullptr, "EndBufferWrite was given no buffer");
    m_BufferOps->EndWrite(*buffer, bytesWritten);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return;
    // Unlinked first, so the list of live buffers never holds a freed one; the destructor's loop
    // depends on this to come to an end.
    UnlinkBuffer(buffer);
    // The memory was allocated as one of the two concrete types, so it must be destroyed as that
    // same type and under the same label.
    if (buffer->GetKind() == kGfxBufferKindIndex)
        DeleteWithLabel(static_cast<IndexBufferGLES*>(buffer), kMemGfxDevice);
    else
        DeleteWithLabel(static_cast<VertexBufferGLES*>(buffer), kMemGfxDevice);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}

// ---- Draws ----
void GfxDeviceGLES::MarkTransformsChanged(uint32_t bits)
{
    // Raises one counter per set bit instead of setting a flag, so each program can compare with
    // the values it saw last. Bits 3 raise counters 0 and 1 and leave 2 alone.
    for (int i = 0; i < 3; ++i)
        if (bits & (1u << i))
            ++m_TransformGeneration[i];
}

// Sends one matrix to where the current program expects it, either into a cached constant buffer
// or as a plain uniform. It needs current parameters, which callers ensure by checking the program
// first.
void GfxDeviceGLES::UploadBuiltinMatrix(int32_t slot, const Matrix4x4f& matrix)
{
    const GpuBuiltinMatrixSlot& entry = m_CurrentParameters->GetBuiltinMatrix(slot);
    // Keys 0 and -1 both mean that the matrix is a plain uniform outside any constant buffer.
    if (entry.constantBufferKey != -1 && entry.constantBufferKey != 0)
    {
        for (const GpuConstantBuffer& buffer :
             const_cast<GpuProgramParameters*>(m_CurrentParameters)->GetConstantBuffers())
        {
            // The key packs the low 16 bits of the name with the size above them: name 0x12345 and
            // size 0x40 give 0x2345 | 0x400000 = 0x402345. The name's higher bits take no part.
            if (((buffer.name & 0xFFFF) | (buffer.size << 16)) != entry.constantBufferKey)
                continue;
            const int32_t cached =
                m_ConstantBuffers->Find(uint32_t(buffer.name), buffer.bindIndex, uint32_t(buffer.size));
            // Inside a constant buffer the location is a byte offset. The data goes to the cached
            // copy and reaches GL when BeforeDrawCall updates and binds the buffers.
            if (cached >= 0)
                m_ConstantBuffers->SetData(cached, size_t(entry.location), matrix.m_Data, sizeof(matrix.m_Data));
            return;
        }
        // Must not fall through to the uniform calls below: the location is an offset here and
        // would name an unrelated uniform.
        return;
    }
    // Some programs declare the matrix as an array of four vec4 columns. GL rejects a matrix
    // upload to such a uniform, so the columns are sent as vectors.
    if (entry.columnArray)
        m_GL->glUniform4fv(entry.location, 4, matrix.m_Data);
    else
        m_GL->glUniformMatrix4fv(entry.location, 1, GL_FALSE, matrix.m_Data);
}

void GfxDeviceGLES::UploadBuiltinMatrices()
{
    // Uniform values belong to a program: what changed is judged against what
    // this program last received, so switching programs re-sends nothing that
    // the program already holds.
    GlslGpuProgramGLES& program = *m_CurrentProgram;
    // Bit i is set if transform i has moved on since this program's last upload. Recording the new
    // count at once is right, because whatever depends on it is sent below.
    uint32_t changed = 0;
    for (int i = 0; i < 3; ++i)
        if (program.transformsSeen[i] != m_TransformGeneration[i])
        {
            changed |= 1u << i;
            program.transformsSeen[i] = m_TransformGeneration[i];
        }
    if (changed == 0)
        return;
    // A negative location means the program does not use that matrix, which saves the product or
    // inverse as well as the upload.
    auto uses = [this](int32_t slot) { return m_CurrentParameters->GetBuiltinMatrix(slot).location >= 0; };
    const Matrix4x4f& modelView = GetWorldViewMatrix();
    // Slot 0 combines world, view and projection, so any change at all makes it stale. After a
    // projection change alone, changed is 4 and this is the only slot sent.
    if (uses(0))
    {
        Matrix4x4f mvp;
        MultiplyMatrices4x4(GetDeviceProjectionMatrix(), modelView, mvp);
        UploadBuiltinMatrix(0, mvp);
    }
    // Slots 1, 4 and 5 derive from world and view together, so either of those bits calls for
    // them.
    if (changed & 3)
    {
        if (uses(1))
            UploadBuiltinMatrix(1, modelView);
        if (uses(4))
        {
            // Transpose works in place, so it is given a copy and the device's own world-view
            // matrix stays as it is.
            Matrix4x4f transposed = modelView;
            UploadBuiltinMatrix(4, transposed.Transpose());
        }
        if (uses(5))
        {
            // The inverse transpose keeps normals perpendicular to surfaces under uneven scaling.
            // The affine inverse is enough because world and view hold no projection.
            Matrix4x4f inverse;
            InvertAffineMatrix(modelView, inverse);
            UploadBuiltinMatrix(5, inverse.Transpose());
        }
    }
    // Slots 2 and 3 hold the world matrix and its inverse, so they depend on bit 0 alone.
    if (changed & 1)
    {
        if (uses(2))
            UploadBuiltinMatrix(2, m_WorldMatrix);
        if (uses(3))
        {
            Matrix4x4f inverse;
            InvertAffineMatrix(m_WorldMatrix, inverse);
            UploadBuiltinMatrix(3, inverse);
        }
    }
}

void GfxDeviceGLES::FlushComputeStateBeforeDraw()
{
    // Random-write targets bound for the draw and pending memory barriers; a
    // device that never touched compute has nothing to flush.
    if (m_Compute)
    {
        // A buffer in a random-write slot counts through the counter the
        // current shader's buffer parameter of that index names.
        uint64_t counters[ComputeResourcesGLES::kRandomWriteSlots];
        size_t count = 0;
        if (m_CurrentParameters)
            for (const GpuBufferParameter& buffer : m_CurrentParameters->GetBuffers())
            {
                // The local array has a fixed size, so further buffer parameters are left out.
                // Only the filled part is passed on, as the rest is uninitialized.
                if (count == std::size(counters))
                    break;
                counters[count++] = ComputeResourcesGLES::CounterDescriptionOf(buffer.value, buffer.type);
            }
        m_Compute->BeforeDraw(std::span<const uint64_t>(counters, count), m_NextDrawIndirect);
    }
    // The flag applies to one draw. It is cleared even without compute, so it cannot carry over to
    // a later direct draw.
    m_NextDrawIndirect = false;
}

// ---- Opaque sources ----
namespace gfxdevice_gles
{
bool Blends(const DeviceBlendState* state)
{
    if (!state)
        return false;
    const BlendStateGLES& s = DeviceStateGLES::BlendRecord(state);
    // Factors one and zero for both colour and alpha replace the destination, which is the same as
    // no blending. Any other combination counts as blending.
    return !(s.srcColor == GL_ONE && s.dstColor == GL_ZERO && s.srcAlpha == GL_ONE && s.dstAlpha == GL_ZERO);
}
} // namespace gfxdevice_gles

// Switching on just sets the flag, and the next draw decides whether blending can be left off.
// Switching off restores blending at once, provided it was suspended and the current state blends.
void GfxDeviceGLES::SetOpaqueSource(bool opaque)
{
    m_OpaqueSource = opaque;
    if (opaque || !m_BlendSuspended)
        return;
    m_BlendSuspended = false;
    if (gfxdevice_gles::Blends(m_State->currentBlend))
        m_GL->Enable(kCapBlend);
}

// Source alpha over (or one, one minus source alpha) with additive equations
// writes a fragment of alpha 1 as it is: blending is left off for it.
void GfxDeviceGLES::SuspendBlendForOpaqueSource()
{
    // The cache keeps the caller's blend state while GL has blending off, and m_BlendSuspended
    // records the difference. SetOpaqueSource needs both to restore the right setting.
    const DeviceBlendState* blend = m_State->currentBlend;
    if (!gfxdevice_gles::Blends(blend) || m_BlendSuspended)
        return;
    const BlendStateGLES& record = DeviceStateGLES::BlendRecord(blend);
    auto keepsOpaqueSource = [](uint16_t source, uint16_t destination)
    { return (source == GL_SRC_ALPHA || source == GL_ONE) && destination == GL_ONE_MINUS_SRC_ALPHA; };
    // With source 0.8, alpha 1 and destination 0.3 the sum is 0.8 * 1 + 0.3 * (1 - 1) = 0.8, the
    // source itself. Another equation or factor would let the destination show through, so
    // blending stays on.
    if (record.colorOp != GL_FUNC_ADD || record.alphaOp != GL_FUNC_ADD ||
        !keepsOpaqueSource(record.srcColor, record.dstColor) || !keepsOpaqueSource(record.srcAlpha, record.dstAlpha))
        return;
    m_GL->Disable(kCapBlend);
    m_BlendSuspended = true;
}

// Brings GL up to date just before a draw. The order is part of the contract: target first, then
// program, then matrices, then constant buffers, because each step builds on the one before.
void GfxDeviceGLES::BeforeDrawCall()
{
    ApplyPendingTarget();
    if (m_OpaqueSource)
        SuspendBlendForOpaqueSource();
    if (m_CurrentProgram && m_CurrentProgram->GetProgramName() != 0)
    {
        // A blit or a program build may have made another program current.
        m_State->SetActiveProgram(m_CurrentProgram->GetProgramName(), m_CurrentProgram->UsesTessellation(),
                                  m_CurrentProgram->GetPatchVertices());
        // glUniform calls act on the program in use, so the matrices can be sent only after
        // SetActiveProgram.
        UploadBuiltinMatrices();
    }
    // Comes after the matrices, since those may have been written into the cached constant buffers
    // and would otherwise reach the GPU one draw late.
    m_ConstantBuffers->UpdateAndBind();
    FlushComputeStateBeforeDraw();
}

namespace gfxdevice_gles
{
// Counts whole primitives for the statistics. Ten triangle vertices make 3 and a strip of five
// also makes 3, while a strip of one is held at 0 instead of going negative. Topologies not listed
// count as 0.
int32_t PrimitiveCount(int32_t topology, int32_t count)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return count / 3;
    case kPrimitiveTriangleStrip:
        return std::max(count - 2, 0);
    case kPrimitiveQuads:
        // Quads count as two triangles each, and dividing first drops an incomplete quad: 10 / 4 *
        // 2 = 4.
        return count / 4 * 2;
    case kPrimitiveLines:
        return count / 2;
    case kPrimitiveLineStrip:
        return std::max(count - 1, 0);
    case kPrimitivePoints:
        return count;
    default:
        return 0;
    }
}

// Zero stands for a buffer with no GL storage yet, which is also the name GL reserves for no
// buffer.
uint32_t DataNameOf(GfxBuffer* buffer)
{
    const DrawBufferStateGLES* gles = DrawBufferStateOf(buffer);
    return gles && gles->data ? gles->data->GetName() : 0;
}

void RecordUseOf(GfxBuffer* buffer)
{
    DrawBufferStateGLES* gles = DrawBufferStateOf(buffer);
    if (gles && gles->data)
        gles->data->RecordUse();
}
} // namespace gfxdevice_gles

// Issues one GL draw per range from shared vertex streams. Attributes are set up once if GL can
// add a base vertex itself, otherwise again whenever the base vertex changes. Afterwards the
// buffers used are marked, so the pool knows they belong to this frame.
void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                const ChannelAssigns& channels)
{
    using namespace gfxdevice_gles;
    if (!declaration)
        return;
    // Without storage behind the index buffer GL would read the offsets as
    // client memory; a program that failed to build has nothing to draw with.
    const uint32_t indexName = DataNameOf(indexBuffer);
    if ((indexBuffer && indexName == 0) || (m_CurrentProgram && m_CurrentProgram->GetProgramName() == 0))
        return;
    const auto& layout = static_cast<const VertexDeclarationGLES&>(*declaration);
    // The largest count over all ranges lets one attribute set-up serve every range: counts of 24
    // and 100 give 100.
    uint32_t maxVertex = 0;
    for (int32_t i = 0; i < rangeCount; ++i)
        maxVertex = std::max(maxVertex, ranges[i].vertexCount);
    const bool baseVertexDraws = m_GL->Caps().hasBaseVertex;
    if (baseVertexDraws)
        SetupVertexAttributes(*m_GL, *this, channels, layout, streams, 0, streamCount, int32_t(maxVertex));
    BeforeDrawCall();

    // The program point size switch exists on desktop contexts only: ES always
    // takes the size the program writes.
    const bool switchPointSize = IsDesktopLevel(m_Level);
    constexpr int32_t kCapProgramPointSize = 26;
    // Starts below any real base vertex, so the first range always sets up the attributes.
    int64_t lastBaseVertex = -1;
    if (FramePixels::Recording())
        for (int32_t i = 0; i < rangeCount; ++i)
            RecordInspectedDraw(indexBuffer, streams, streamCount, ranges[i], layout.layout);
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        int32_t baseVertex = int32_t(range.baseVertex);
        if (!baseVertexDraws)
        {
            // Neighbouring ranges with the same base share a set-up. Bases 0, 0, 400 need two
            // set-ups, not three.
            if (int64_t(range.baseVertex) != lastBaseVertex)
            {
                SetupVertexAttributes(*m_GL, *this, channels, layout, streams, baseVertex, streamCount,
                                      int32_t(maxVertex));
                lastBaseVertex = range.baseVertex;
            }
            // The offset is already part of the attribute pointers, so passing it to the draw too
            // would apply it twice.
            baseVertex = 0;
        }
        // A mismatch is reported once and the draw still goes ahead; GL itself decides what
        // becomes of it.
        if (m_CurrentProgram && m_CurrentProgram->HasStage(3) &&
            m_CurrentProgram->GetGeometryInputTopology() != range.topology)
            LogMessageOnce("The given primitive topology does not match with the topology expected by the geometry "
                           "shader",
                           256, 0);
        const bool points = range.topology == kPrimitivePoints && switchPointSize;
        if (points)
            m_GL->Enable(kCapProgramPointSize);
        // A count of 0 means the draw is not instanced and is treated as one instance, also in the
        // statistics below.
        const int32_t instances = int32_t(std::max(range.instanceCount, 1u));
        int32_t count = 0;
        if (indexBuffer)
        {
            m_GL->BindElementArrayBuffer(indexName);
            m_GL->DrawElements(range.topology, range.firstIndexByte, int32_t(range.indexCount), baseVertex, instances);
            count = int32_t(range.indexCount);
        }
        else
        {
            m_GL->DrawArrays(range.topology, int32_t(range.firstVertex), int32_t(range.vertexCount), instances);
            count = int32_t(range.vertexCount);
        }
        if (points)
            m_GL->Disable(kCapProgramPointSize);

        GfxDeviceStats::DrawCounters& draws = m_Stats.draws;
        // 36 triangle indices drawn for 10 instances count as 12 * 10 = 120 primitives.
        const int32_t primitives = PrimitiveCount(range.topology, count) * instances;
        draws.drawCalls += 1;
        draws.triangles += primitives;
        draws.vertices += int32_t(range.vertexCount) * instances;
        // The whole call is one batch however many ranges it has: three ranges add three draw
        // calls and one batch.
        if (i == 0)
            draws.batches += 1;
    }

    // Tells PresentFrame to advance the buffer pool. The uses recorded below keep the pool from
    // reusing storage the GPU may still be reading.
    m_DrewThisFrame = true;
    RecordUseOf(indexBuffer);
    m_ConstantBuffers->RecordUse();
    for (int32_t s = 0; s < streamCount; ++s)
        RecordUseOf(streams[s].buffer);
}

// Draws without vertex or index buffers, so the shader has to make its vertices from the vertex
// index. Fewer than one instance is raised to one.
void GfxDeviceGLES::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    BeforeDrawCall();
    m_GL->DrawArrays(topology, 0, vertexCount, std::max(instanceCount, 1));
    FramePixels::DrewUncounted();
}

// Takes the draw's arguments from a compute buffer, starting at the byte offset. If the id is 0,
// compute was never used or the buffer has no storage, nothing is drawn.
void GfxDeviceGLES::DrawNullGeometryIndirect(int32_t topology, ComputeBufferID buffer, uint32_t offset)
{
    const ComputeBufferGLES* record = buffer != 0 && m_Compute ? m_Compute->FindBuffer(buffer) : nullptr;
    if (!record || !record->data)
        return;
    // Set before BeforeDrawCall, which passes it to the compute barriers and clears it. The
    // argument buffer may just have been written by a shader, and the draw must see that write.
    m_NextDrawIndirect = true;
    BeforeDrawCall();
    m_GL->BindDrawIndirectBuffer(record->data->GetName());
    // OpenGL ES refuses indirect draws on the default vertex array, which is
    // the one bound on ES levels: such draws get an empty array of their own.
    const bool ownArray = !IsDesktopLevel(m_Level);
    if (ownArray)
    {
        // Made at the first such draw and kept for later ones; the destructor deletes it.
        if (m_IndirectVertexArray == 0)
            m_IndirectVertexArray = m_GL->CreateVertexArray();
        m_GL->BindVertexArray(m_IndirectVertexArray);
    }
    m_GL->DrawArraysIndirect(topology, offset);
    FramePixels::DrewUncounted();
    // The default array is bound again because the attribute set-up of ordinary draws on ES levels
    // works on it.
    if (ownArray)
        m_GL->BindVertexArray(0);
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    m_SRGBWriteRequested = enable;
}

bool GfxDeviceGLES::GetSRGBWrite()
{
    return false;
}

void GfxDeviceGLES::SetWireframe(bool) {}

bool GfxDeviceGLES::GetWireframe()
{
    return false;
}

bool GfxDeviceGLES::GetWorldWinding()
{
    return m_Winding;
}

RectInt GfxDeviceGLES::GetViewport()
{
    // The last rectangle set by the caller or taken from the tracker at a target change, so no
    // query to GL is needed.
    return m_Viewport;
}

bool GfxDeviceGLES::IsScissorEnabled()
{
    return m_State->scissorEnabled;
}

RectInt GfxDeviceGLES::GetScissorRect()
{
    return m_Scissor;
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderDepthSurface()
{
    // This is the requested surface, which may not be bound yet if the target change is still
    // pending.
    return Tracker().Requested().depth;
}

int32_t GfxDeviceGLES::GetActiveRenderTargetCount()
{
    return Tracker().Requested().colorCount;
}

size_t GfxDeviceGLES::RenderSurfaceStructMemorySize(bool)
{
    // Colour and depth surfaces share one structure, so the argument makes no difference.
    return sizeof(RenderSurfaceGLES);
}

void GfxDeviceGLES::SetRenderSurfaceFlags(RenderSurfaceBase*, uint32_t, uint32_t) {}
