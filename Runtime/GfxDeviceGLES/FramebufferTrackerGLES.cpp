/*
 * Turns render-target setups into GL framebuffer objects, caches them by the GL names they attach,
 * and binds them lazily. SetRenderTarget only records a request and finds its framebuffer;
 * ApplyPending later binds it, consumes the surfaces' load actions and clears or invalidates what
 * is not needed. Two setups carry the state: the requested one and the bound one, each with an
 * intact flag that turns false when one of its surfaces goes away, after which RestoreTarget picks
 * a replacement. Releasing a surface deletes the cached framebuffers that use its names, while the
 * back buffer's framebuffer is kept throughout.
 */
#include "Runtime/GfxDeviceGLES/FramebufferTrackerGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/ContextTableGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

namespace
{
const RenderSurfaceGLES& AsGLES(const RenderSurfaceBase& surface)
{
    // The cast is unchecked, so each surface handed to the tracker must really be a
    // RenderSurfaceGLES.
    return static_cast<const RenderSurfaceGLES&>(surface);
}

bool HasStorage(const RenderSurfaceBase* surface)
{
    // Null counts as no storage. A back buffer counts as stored even when its record holds no GL
    // names, because it is drawn through its own framebuffer.
    return surface && (surface->isBackBuffer || !IsSurfaceWithoutStorage(*surface));
}

// The label namespaces of textures, renderbuffers and framebuffers.
constexpr int32_t kLabelTexture = 8;
constexpr int32_t kLabelRenderbuffer = 9;
constexpr int32_t kLabelFramebuffer = 10;
constexpr int32_t kMaxLabelLength = 128;
} // namespace

// ---- Keys ----
RenderTargetKeyGLES RenderTargetKeyGLES::Of(const RenderTargetSetup& setup)
{
    RenderTargetKeyGLES key;
    // Only a lone colour without storage is dropped. The key then has a colour count of 0 and
    // equals that of a setup with no colour and the same depth, so both share one framebuffer.
    // With two or more colours the count stays, since the slot positions matter.
    const bool placeholderOnly = setup.colorCount == 1 && setup.color[0] && !HasStorage(setup.color[0]);
    key.colorCount = placeholderOnly ? 0 : uint32_t(std::clamp(setup.colorCount, 0, kMaxColorRenderTargets));
    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        // A null slot keeps texture 0 and renderbuffer 0 but still takes its place in the count.
        if (const RenderSurfaceBase* color = setup.color[i])
            key.color[i] = Color{color->textureID.id, AsGLES(*color).renderBuffer};
    }
    key.hasDepth = HasStorage(setup.depth);
    // Without a stored depth the three names stay 0, and neither the ordering nor the Uses tests
    // look at them.
    if (key.hasDepth)
    {
        key.depthTexture = setup.depth->textureID.id;
        key.depthRenderbuffer = AsGLES(*setup.depth).renderBuffer;
        key.stencilRenderbuffer = AsGLES(*setup.depth).stencilRenderBuffer;
    }
    key.mipLevel = uint32_t(setup.mipLevel);
    key.cubeFace = setup.cubemapFace;
    key.depthSlice = setup.depthSlice;
    return key;
}

bool RenderTargetKeyGLES::operator<(const RenderTargetKeyGLES& other) const
{
    // The map needs a strict weak ordering, and operator== is built from this one too. A field
    // added to the key must be compared here, or setups that differ only in it would share a
    // framebuffer.
    if (colorCount != other.colorCount)
        return colorCount < other.colorCount;
    // The counts are equal by now, so one bound serves both arrays. Slots past the count are not
    // compared.
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        if (color[i].texture != other.color[i].texture)
            return color[i].texture < other.color[i].texture;
        if (color[i].renderbuffer != other.color[i].renderbuffer)
            return color[i].renderbuffer < other.color[i].renderbuffer;
    }
    if (hasDepth != other.hasDepth)
        return hasDepth < other.hasDepth;
    if (hasDepth)
    {
        const auto mine = std::tie(depthRenderbuffer, depthTexture, stencilRenderbuffer);
        const auto theirs = std::tie(other.depthRenderbuffer, other.depthTexture, other.stencilRenderbuffer);
        if (mine != theirs)
            return mine < theirs;
    }
    if (mipLevel != other.mipLevel)
        return mipLevel < other.mipLevel;
    return std::tie(cubeFace, depthSlice) < std::tie(other.cubeFace, other.depthSlice);
}

bool RenderTargetKeyGLES::UsesTexture(uint32_t texture) const
{
    // Name 0 means no texture. Without this test it would match every key with a colour or depth
    // held in a renderbuffer, whose texture field is 0.
    if (texture == 0)
        return false;
    for (uint32_t i = 0; i < colorCount; ++i)
        if (color[i].texture == texture)
            return true;
    return hasDepth && depthTexture == texture;
}

bool RenderTargetKeyGLES::UsesRenderbuffer(uint32_t renderbuffer) const
{
    // The same guard as for textures: a colour held in a texture has renderbuffer 0 in its key.
    if (renderbuffer == 0)
        return false;
    for (uint32_t i = 0; i < colorCount; ++i)
        if (color[i].renderbuffer == renderbuffer)
            return true;
    // Depth and stencil may live in separate renderbuffers, and losing either one makes the
    // framebuffer unusable.
    return hasDepth && (depthRenderbuffer == renderbuffer || stencilRenderbuffer == renderbuffer);
}

bool RenderTargetKeyGLES::UsesSurface(const RenderSurfaceBase& surface) const
{
    const RenderSurfaceGLES& gles = AsGLES(surface);
    // The match goes by GL names, not by address, so another surface record that carries the same
    // texture or renderbuffer matches as well.
    return UsesTexture(surface.textureID.id) || UsesRenderbuffer(gles.renderBuffer) ||
           UsesRenderbuffer(gles.stencilRenderBuffer);
}

namespace
{
bool SetupUses(const RenderTargetSetup& setup, const RenderSurfaceBase& surface)
{
    // Addresses are compared first because a surface whose GL names are all 0 can be found in no
    // other way; the key test then catches other records that share its names.
    for (int32_t i = 0; i < setup.colorCount; ++i)
        if (setup.color[i] == &surface)
            return true;
    return setup.depth == &surface || RenderTargetKeyGLES::Of(setup).UsesSurface(surface);
}

// The setup without the surface: colours closed up, a matching depth cleared.
bool RemoveFromSetup(RenderTargetSetup& setup, const RenderSurfaceBase& surface)
{
    bool changed = false;
    // Closes the gaps in place: kept never runs ahead of i, so no unread slot is overwritten.
    // Removing B from {A, B, C} gives {A, C, null} and a count of 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < setup.colorCount; ++i)
    {
        if (setup.color[i] == &surface)
        {
            changed = true;
            continue;
        }
        setup.color[kept++] = setup.color[i];
    }
    for (int32_t i = kept; i < setup.colorCount; ++i)
        setup.color[i] = nullptr;
    setup.colorCount = kept;
    if (setup.depth == &surface)
    {
        setup.depth = nullptr;
        changed = true;
    }
    return changed;
}
} // namespace

// ---- Construction and the back buffer ----
FramebufferTrackerGLES::FramebufferTrackerGLES(GLApiTable& gl, ContextRecordGLES* record, Owner& owner)
    : m_GL(gl), m_Record(record), m_Owner(owner)
{
    // The setup points at this object's own m_BackColor and m_BackDepth, so a copied tracker would
    // refer to the surfaces of another one. Bound and requested both start as the back buffer, and
    // m_Pending starts true, so the first ApplyPending does a real bind.
    RebuildBackBufferSetup();
    m_Bound = m_Requested = m_BackBufferSetup;
}

void FramebufferTrackerGLES::RebuildBackBufferSetup()
{
    m_BackBufferSetup = RenderTargetSetup();
    m_BackBufferSetup.color[0] = &m_BackColor;
    m_BackBufferSetup.depth = &m_BackDepth;
    m_BackBufferSetup.colorCount = 1;
    m_BackBufferSetup.cubemapFace = -1;
}

void FramebufferTrackerGLES::InitBackBuffer(uint32_t framebuffer, RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    // The size already in the colour record is carried over, which lets OnContextActivated call
    // this again without losing the dimensions.
    ShellSurfaceDesc desc;
    desc.width = m_BackColor.width;
    desc.height = m_BackColor.height;
    desc.isBackBuffer = true;
    InitBackBufferSurface(m_BackColor, true, desc);
    InitBackBufferSurface(m_BackDepth, false, desc);
    RebuildBackBufferSetup();
    // Assignment replaces an entry already stored under this key, where emplace would keep the old
    // framebuffer name.
    m_Framebuffers[RenderTargetKeyGLES::Of(m_BackBufferSetup)] = framebuffer;
    m_BackBufferFramebuffer = framebuffer;
    color = &m_BackColor;
    depth = &m_BackDepth;
}

void FramebufferTrackerGLES::SetBackBufferSurfaces(const RenderSurfaceBase& color, const RenderSurfaceBase& depth,
                                                   uint32_t framebuffer)
{
    // These assignments copy only the base part of each record. The renderbuffer names belong to
    // the derived part and are taken separately below.
    static_cast<RenderSurfaceBase&>(m_BackColor) = color;
    static_cast<RenderSurfaceBase&>(m_BackDepth) = depth;
    // A source that is itself a back buffer contributes no renderbuffer, since it is reached
    // through the framebuffer passed in.
    m_BackColor.renderBuffer = color.isBackBuffer ? 0 : AsGLES(color).renderBuffer;
    m_BackDepth.renderBuffer = depth.isBackBuffer ? 0 : AsGLES(depth).renderBuffer;
    // The copies above brought the sources' flags along. Both must be 1 again, because
    // GetOrCreateFramebuffer and HasStorage recognise the back buffer by this flag.
    m_BackColor.isBackBuffer = m_BackDepth.isBackBuffer = 1;
    RebuildBackBufferSetup();
    m_Framebuffers[RenderTargetKeyGLES::Of(m_BackBufferSetup)] = framebuffer;
    m_BackBufferFramebuffer = framebuffer;
}

void FramebufferTrackerGLES::AdoptBackBufferSurfaces(const RenderSurfaceBase& color, const RenderSurfaceBase& depth)
{
    static_cast<RenderSurfaceBase&>(m_BackColor) = color;
    static_cast<RenderSurfaceBase&>(m_BackDepth) = depth;
    m_BackColor.isBackBuffer = m_BackDepth.isBackBuffer = 1;
    RebuildBackBufferSetup();
    m_BackBufferFramebuffer = GetOrCreateFramebuffer(m_BackBufferSetup);
}

// ---- Framebuffers ----
void FramebufferTrackerGLES::RegisterFramebuffer(const RenderTargetSetup& setup, uint32_t framebuffer)
{
    // Replaces any framebuffer cached under the same key without deleting it. From here on the
    // cache treats the name as its own: unless it is the back buffer's, it is deleted when a
    // surface it uses is released or when DeleteFramebuffers runs.
    m_Framebuffers[RenderTargetKeyGLES::Of(setup)] = framebuffer;
}

uint32_t FramebufferTrackerGLES::GetOrCreateFramebuffer(const RenderTargetSetup& setup)
{
    // The screen is drawn through the shell's framebuffer whatever depth the
    // caller pairs it with: its records have no GL objects to attach.
    if (setup.color[0] && setup.color[0]->isBackBuffer)
        return m_BackBufferFramebuffer;
    // Load and store actions are not part of the key, so setups that differ only in those share
    // one framebuffer.
    const RenderTargetKeyGLES key = RenderTargetKeyGLES::Of(setup);
    if (auto found = m_Framebuffers.find(key); found != m_Framebuffers.end())
        return found->second;
    const uint32_t framebuffer = CreateFramebuffer(setup);
    m_Framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

uint32_t FramebufferTrackerGLES::GetColorFramebuffer(RenderSurfaceBase* color)
{
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    return GetOrCreateFramebuffer(setup);
}

uint32_t FramebufferTrackerGLES::GetDepthOnlyFramebuffer(RenderSurfaceBase* depth)
{
    RenderTargetSetup setup;
    setup.depth = depth;
    return GetOrCreateFramebuffer(setup);
}

const TextureRecordGLES* FramebufferTrackerGLES::RecordOf(const RenderSurfaceBase& surface)
{
    // Texture id 0 means the surface has no texture, and the null result sends the attach and
    // label code to the surface's renderbuffer.
    return surface.textureID.id ? static_cast<const TextureRecordGLES*>(m_Owner.Textures().Find(surface.textureID.id))
                                : nullptr;
}

int32_t FramebufferTrackerGLES::FormatRowOf(const RenderSurfaceBase& surface) const
{
    return AsGLES(surface).format;
}

bool FramebufferTrackerGLES::IsDepthStencilRow(int32_t row) const
{
    // Row 0 stands for no format and is answered before the translation table is read.
    return row != 0 && GLApiTable::IsDepthStencilFormat(m_GL.Translation().Format(row));
}

uint32_t FramebufferTrackerGLES::CreateFramebuffer(const RenderTargetSetup& setup)
{
    // Attaching needs the new framebuffer bound, so the current binding is saved here and put back
    // at the end. SetRenderTarget can therefore create framebuffers while the old target stays
    // bound, and m_BoundFramebuffer stays correct.
    const uint32_t previous = m_GL.GetFramebufferBinding(0);
    const uint32_t framebuffer = m_GL.CreateFramebuffer();
    m_GL.BindFramebuffer(0, framebuffer);
    const int32_t colorCount = std::clamp(setup.colorCount, 0, kMaxColorRenderTargets);
    GLenum drawBuffers[kMaxColorRenderTargets] = {};
    for (int32_t i = 0; i < colorCount; ++i)
    {
        const RenderSurfaceBase* color = setup.color[i];
        const bool stored = HasStorage(color);
        if (stored)
            AttachColor(setup, AsGLES(*color), GL_COLOR_ATTACHMENT0 + i);
        // GL ES requires entry i to be either colour attachment i or GL_NONE, so gaps are kept and
        // not closed up. With colours 0 and 2 stored and 1 null, the list is attachment 0,
        // GL_NONE, attachment 2.
        drawBuffers[i] = stored ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    if (HasStorage(setup.depth))
        AttachDepth(AsGLES(*setup.depth));
    const bool hasDrawBuffers = m_GL.Level() != kGfxLevelES2 && m_GL.glDrawBuffers;
    if (colorCount > 0 && hasDrawBuffers)
        m_GL.DrawBuffers(colorCount, drawBuffers);
    else if (colorCount == 0 && hasDrawBuffers)
    {
        // A new framebuffer object draws to colour attachment 0 by default, so a depth-only one
        // must be told to draw to none. A lone placeholder colour gets the same single GL_NONE
        // through the branch above, which is why the two can share a cache entry.
        const GLenum none = GL_NONE;
        m_GL.DrawBuffers(1, &none);
    }
    LabelFramebuffer(framebuffer, setup);
    m_GL.BindFramebuffer(0, previous);
    return framebuffer;
}

void FramebufferTrackerGLES::AttachColor(const RenderTargetSetup& setup, const RenderSurfaceGLES& surface,
                                         uint32_t attachment)
{
    const GLenum target = m_GL.Caps().framebufferTarget;
    const TextureRecordGLES* record = RecordOf(surface);
    // Without a usable texture, or with format row 0, the surface's renderbuffer is attached in
    // its place.
    if (!record || record->glName == 0 || surface.format == 0)
    {
        m_GL.glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, surface.renderBuffer);
        return;
    }
    const int32_t level = setup.mipLevel;
    // The texture's dimension picks the GL call. A cube takes one face, counted from positive X:
    // face 3 is negative Y, and a face of -1 is clamped to positive X. A 2D surface with more than
    // one sample uses the multisampled render-to-texture call where the GPU has it, and the plain
    // 2D call otherwise.
    if (surface.dimension == kTextureTarget3D || surface.dimension == kTextureTarget2DArray)
    {
        // Slice -1 asks for all slices as a layered attachment. Where the entry point is absent,
        // the fallback turns -1 into slice 0, because a layer index may not be negative.
        if (setup.depthSlice == -1 && m_GL.glFramebufferTexture)
            m_GL.glFramebufferTexture(target, attachment, record->glName, level);
        else
            m_GL.glFramebufferTextureLayer(target, attachment, record->glName, level, std::max(setup.depthSlice, 0));
    }
    else if (surface.dimension == kTextureTargetCube)
        m_GL.glFramebufferTexture2D(target, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(setup.cubemapFace, 0, 5),
                                    record->glName, level);
    else if (surface.samples > 1 && m_GL.FullCaps().hasMultisampledRenderToTexture &&
             m_GL.glFramebufferTexture2DMultisample)
        m_GL.glFramebufferTexture2DMultisample(target, attachment, GL_TEXTURE_2D, record->glName, level,
                                                  surface.samples);
    else
        m_GL.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, record->glName, level);
}

void FramebufferTrackerGLES::AttachDepth(const RenderSurfaceGLES& surface)
{
    const GLenum target = m_GL.Caps().framebufferTarget;
    const bool stencilWanted = IsDepthStencilRow(surface.format);
    const TextureRecordGLES* record = RecordOf(surface);
    if (record && record->glName != 0)
    {
        m_GL.glFramebufferTexture2D(target, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, record->glName, 0);
        // Depth textures take a stencil attachment from ES 3.0 on.
        if (stencilWanted && m_GL.Level() != kGfxLevelES2)
        {
            // A separate stencil renderbuffer takes precedence. Without one the depth texture
            // holds both parts and is attached a second time, at the stencil point.
            if (surface.stencilRenderBuffer != 0)
                m_GL.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                               surface.stencilRenderBuffer);
            else
                m_GL.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, record->glName, 0);
        }
        else
            m_GL.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        return;
    }
    m_GL.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface.renderBuffer);
    // With depth renderbuffer 7 and separate stencil 9, stencil gets 9; with no separate one it
    // gets 7, the packed buffer; a format without stencil gets 0, which leaves the point empty.
    const uint32_t stencil =
        stencilWanted ? (surface.stencilRenderBuffer != 0 ? surface.stencilRenderBuffer : surface.renderBuffer) : 0;
    m_GL.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
}

// A framebuffer of attachments that all carry one label takes it too, so that
// GL debuggers name it after its render texture.
void FramebufferTrackerGLES::LabelFramebuffer(uint32_t framebuffer, const RenderTargetSetup& setup)
{
    if (!m_GL.Caps().hasDebugLabel || !m_GL.glGetObjectLabel)
        return;
    // Reads the label of the object that is really attached: the texture if there is one,
    // otherwise the renderbuffer. A surface with neither yields an empty string.
    auto labelOf = [this](const RenderSurfaceBase& surface)
    {
        char text[kMaxLabelLength] = {};
        int32_t length = 0;
        const TextureRecordGLES* record = RecordOf(surface);
        if (record && record->glName != 0)
            m_GL.GetObjectLabel(kLabelTexture, record->glName, kMaxLabelLength, &length, text);
        else if (AsGLES(surface).renderBuffer != 0)
            m_GL.GetObjectLabel(kLabelRenderbuffer, AsGLES(surface).renderBuffer, kMaxLabelLength, &length, text);
        // The clamp keeps the string constructor inside the buffer whatever length was reported.
        return std::string(text, size_t(std::clamp(length, 0, kMaxLabelLength)));
    };
    std::string label;
    bool first = true;
    // The first stored surface sets the label and each later one must equal it. Colour "Shadow"
    // with depth "Shadow" names the framebuffer "Shadow"; an unlabelled depth next to it leaves
    // the framebuffer without a name.
    auto agree = [&](const RenderSurfaceBase& surface)
    {
        std::string own = labelOf(surface);
        if (first)
        {
            label = own;
            first = false;
            return true;
        }
        return own == label;
    };
    for (int32_t i = 0; i < setup.colorCount; ++i)
        if (HasStorage(setup.color[i]) && !agree(*setup.color[i]))
            return;
    if (HasStorage(setup.depth) && !agree(*setup.depth))
        return;
    if (!label.empty())
        m_GL.SetObjectLabel(kLabelFramebuffer, framebuffer, int32_t(label.size()), label.c_str());
}

// ---- Targets ----
void FramebufferTrackerGLES::RunPendingDiscards()
{
    // Works on the bound setup, so it must run while that setup's framebuffer is still the current
    // one: invalidation acts on whatever is bound. Each store action is reset as it is read, so a
    // discard takes effect once.
    bool discard[kMaxColorRenderTargets] = {};
    bool any = false;
    for (int32_t i = 0; i < m_Bound.colorCount; ++i)
    {
        RenderSurfaceBase* color = m_Bound.color[i];
        if (color && color->storeAction == kStoreActionDiscard)
        {
            color->storeAction = 0;
            discard[i] = any = true;
        }
    }
    bool depth = false;
    if (m_Bound.depth && m_Bound.depth->storeAction == kStoreActionDiscard)
    {
        m_Bound.depth->storeAction = 0;
        depth = any = true;
    }
    if (any)
        InvalidateAttachments(discard, depth);
}

void FramebufferTrackerGLES::SetRenderTarget(const RenderTargetSetup& setup)
{
    // Comes before the new request is recorded, as the last moment at which the outgoing target's
    // discards are handled.
    RunPendingDiscards();
    m_Requested = setup;
    // A caller may set a colour and leave the count at 0. Without this the key would leave the
    // colour out and a framebuffer without it would be made.
    if (m_Requested.colorCount == 0 && m_Requested.color[0])
        m_Requested.colorCount = 1;
    m_RequestedIntact = true;
    m_Pending = true;
    // The viewport and scissor go back to the full size of the first colour, or of the depth if
    // there is no colour, or to 0 by 0 if there is neither. Callers that want another rectangle
    // must set it after the target.
    const RenderSurfaceBase* first = m_Requested.color[0] ? m_Requested.color[0] : m_Requested.depth;
    m_RequestedViewport = RectInt{0, 0, first ? first->width : 0, first ? first->height : 0};
    m_RequestedScissor = m_RequestedViewport;
    // The framebuffer is found or created now, but the bind waits for ApplyPending, so a target
    // replaced before anything is drawn costs no bind.
    m_RequestedFramebuffer = GetOrCreateFramebuffer(m_Requested);
}

void FramebufferTrackerGLES::BeginTarget(TargetKind which, bool contentsNotNeeded)
{
    // Works on a copy, so the load actions set below do not alter the stored back-buffer setup.
    RenderTargetSetup setup = which == kTargetBackBuffer ? m_BackBufferSetup
                              : which == kTargetRequested ? m_Requested
                                                          : m_Bound;
    if (contentsNotNeeded)
    {
        // ApplyPending reads the load action on the surfaces, not the one in the setup, so both
        // are set. Of the colours, only the first is marked.
        setup.colorLoadAction[0] = setup.depthLoadAction = kLoadActionDontCare;
        if (setup.color[0])
            setup.color[0]->loadAction = kLoadActionDontCare;
        if (setup.depth)
            setup.depth->loadAction = kLoadActionDontCare;
    }
    SetRenderTarget(setup);
}

// The bound kind matches neither branch: it binds the recorded framebuffer again without changing
// the setup, which helps after other code has moved the GL binding.
void FramebufferTrackerGLES::BindTarget(TargetKind which)
{
    if (which == kTargetBackBuffer)
    {
        m_Bound = m_BackBufferSetup;
        m_BoundFramebuffer = m_BackBufferFramebuffer;
    }
    else if (which == kTargetRequested)
    {
        m_Bound = m_Requested;
        m_BoundFramebuffer = m_RequestedFramebuffer;
    }
    m_BoundIntact = true;
    m_GL.BindFramebuffer(0, m_BoundFramebuffer);
    ApplyViewportAndScissor();
}

void FramebufferTrackerGLES::ApplyViewportAndScissor()
{
    DeviceStateGLES& state = m_Owner.State();
    state.SetViewport(m_RequestedViewport);
    state.SetScissorRect(m_RequestedScissor);
}

// PowerVR and Mali keep tile memory of a target whose contents are not needed
// when it is cleared at once; Adreno wants it invalidated instead.
bool FramebufferTrackerGLES::ClearsDiscardedTargets() const
{
    const GraphicsCapsGLES& gles = m_GL.Caps();
    return gles.isPowerVR || gles.isMali;
}

void FramebufferTrackerGLES::ApplyPending()
{
    if (!m_Pending)
        return;
    // The bind has to come first, since the invalidation and the clears below act on the bound
    // framebuffer.
    BindTarget(kTargetRequested);
    m_Owner.OnPendingTargetBound();
    // Runs before this target's own surfaces are queued below; otherwise their mipmaps would be
    // generated before anything was drawn to them.
    m_Owner.GenerateMipsOfPendingRenderTextures();
    bool depthNotNeeded = false;
    if (m_Bound.depth)
    {
        // Load actions are used up here. Left in place, they would throw away the surface's
        // contents again at the next bind.
        depthNotNeeded = m_Bound.depth->loadAction == kLoadActionDontCare;
        m_Bound.depth->loadAction = 0;
    }
    bool discard[kMaxColorRenderTargets] = {};
    for (int32_t i = 0; i < m_Bound.colorCount; ++i)
    {
        RenderSurfaceBase* color = m_Bound.color[i];
        if (!color)
            continue;
        discard[i] = color->loadAction == kLoadActionDontCare;
        color->loadAction = 0;
        if ((color->flags & kSurfaceFlagMipmaps) && (color->flags & 0x80))
            m_Owner.AppendPendingMipmap(color);
    }
    if (m_GL.Caps().isAdreno)
        InvalidateAttachments(discard, depthNotNeeded);
    if (ClearsDiscardedTargets() && (discard[0] || depthNotNeeded))
    {
        // Only the first colour and the depth can trigger this clear. If just the depth is
        // unwanted, the colour argument is false and the colour contents survive; the depth is
        // cleared to 1 and the stencil to 0.
        static const float kClearColor[4] = {0, 0, 0, 1};
        m_Owner.ClearWithWritesEnabled(discard[0] && HasStorage(m_Bound.color[0]),
                                       depthNotNeeded && HasStorage(m_Bound.depth),
                                       depthNotNeeded && HasStorage(m_Bound.depth), kClearColor, 0, 1.0f);
    }
    // Cleared last, so during the owner's calls above IsPending still returns true and SetViewport
    // or SetScissor would only record their rectangle.
    m_Pending = false;
}

void FramebufferTrackerGLES::InvalidateAttachments(const bool colorFlags[kMaxColorRenderTargets], bool depth)
{
    if (!m_GL.Caps().hasInvalidateFramebuffer || !m_GL.glInvalidateFramebuffer)
        return;
    // GL names the buffers of framebuffer 0 by GL_COLOR, GL_DEPTH and GL_STENCIL, and rejects
    // attachment names there. A back buffer drawn through a non-zero framebuffer takes the
    // attachment names like any other.
    const bool defaultFramebuffer = m_BoundFramebuffer == 0;
    // Room for every colour plus one depth and one stencil entry.
    GLenum list[kMaxColorRenderTargets + 2] = {};
    int32_t count = 0;
    for (int32_t i = 0; i < m_Bound.colorCount && i < kMaxColorRenderTargets; ++i)
        if (colorFlags[i])
            list[count++] = defaultFramebuffer ? GL_COLOR : GL_COLOR_ATTACHMENT0 + i;
    if (depth)
    {
        // For framebuffer 0 the depth is listed only if the bound depth surface has a format row
        // with the depth flag; a framebuffer object needs no such check.
        const bool depthKnown =
            !defaultFramebuffer ||
            (m_Bound.depth && FormatRowOf(*m_Bound.depth) != 0 &&
             (m_GL.Translation().Format(FormatRowOf(*m_Bound.depth)).flags & kFormatFlagDepth) != 0);
        if (depthKnown)
        {
            list[count++] = defaultFramebuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
            list[count++] = defaultFramebuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        }
    }
    if (count > 0)
        m_GL.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, list);
}

void FramebufferTrackerGLES::InvalidateBackBufferDepth()
{
    // Does nothing while another target is bound, since the invalidation would hit that target's
    // depth.
    if (!m_GL.Caps().hasInvalidateFramebuffer || m_BoundFramebuffer != m_BackBufferFramebuffer)
        return;
    const bool noColor[kMaxColorRenderTargets] = {};
    InvalidateAttachments(noColor, true);
}

void FramebufferTrackerGLES::DiscardContents(RenderSurfaceBase& surface)
{
    surface.loadAction = kLoadActionDontCare;
    bool inRequested = m_Requested.depth == &surface;
    for (int32_t i = 0; i < m_Requested.colorCount && !inRequested; ++i)
        inRequested = m_Requested.color[i] == &surface;
    // A store discard is kept only for a surface of the requested setup, where the next
    // SetRenderTarget can carry it out once that setup is bound. For others it is reset to 0, so
    // that no old request fires later.
    surface.storeAction = inRequested && m_GL.Caps().hasInvalidateFramebuffer ? kStoreActionDiscard : 0;
}

void FramebufferTrackerGLES::SetViewport(const RectInt& rect)
{
    // While a target is pending the rectangle is only recorded, and BindTarget applies it. Sending
    // it at once would change the viewport of the target still bound.
    m_RequestedViewport = rect;
    if (!m_Pending)
        m_Owner.State().SetViewport(rect);
}

void FramebufferTrackerGLES::SetScissor(const RectInt& rect)
{
    m_RequestedScissor = rect;
    if (!m_Pending)
        m_Owner.State().SetScissorRect(rect);
}

void FramebufferTrackerGLES::Clear(uint32_t flags, const float color[4], int32_t stencil, float depth)
{
    // A clear of the whole target stands for the clear its discarded contents
    // would get.
    if (ClearsDiscardedTargets() && m_Pending && m_Requested.color[0] && m_RequestedViewport.x == 0 &&
        m_RequestedViewport.y == 0 && m_RequestedViewport.width == m_Requested.color[0]->width &&
        m_RequestedViewport.height == m_Requested.color[0]->height)
    {
        // Must happen before ApplyPending, which would otherwise clear the target once for its
        // load action, just ahead of this clear. A 512 by 512 colour with viewport 0, 0, 512, 512
        // qualifies; a width of 256 does not, and the load actions stay.
        m_Requested.color[0]->loadAction = 0;
        if (m_Requested.depth)
            m_Requested.depth->loadAction = 0;
    }
    ApplyPending();
    const RenderSurfaceBase* depthSurface = m_Bound.depth;
    const bool depthStored = HasStorage(depthSurface);
    // Surfaces without storage are masked out here. Flags of 7 on a depth-only target clear just
    // depth and, if the format has it, stencil.
    const bool clearColor = (flags & 1) && HasStorage(m_Bound.color[0]);
    const bool clearDepth = (flags & 2) && depthStored;
    // A back buffer is taken to have stencil without a look at its format row.
    const bool clearStencil = (flags & 4) && depthStored &&
                              (depthSurface->isBackBuffer || IsDepthStencilRow(FormatRowOf(*depthSurface)));
    m_Owner.ClearWithWritesEnabled(clearColor, clearDepth, clearStencil, color, stencil, depth);
}

void FramebufferTrackerGLES::InvalidateState()
{
    m_Pending = true;
    // The real binding is read back because the recorded one can no longer be relied on. The
    // pending flag makes the next ApplyPending bind the requested framebuffer again, and the state
    // object drops its rectangles so that they are sent again.
    m_BoundFramebuffer = m_GL.GetFramebufferBinding(0);
    m_Owner.State().ForgetAppliedRectangles();
}

void FramebufferTrackerGLES::OnContextActivated()
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    // Passes its own framebuffer name back in, which registers the back buffer again even if
    // Forget has emptied the cache.
    InitBackBuffer(m_BackBufferFramebuffer, color, depth);
    m_Pending = true;
    m_BoundFramebuffer = m_GL.GetFramebufferBinding(0);
    m_Owner.State().ForgetAppliedRectangles();
    RestoreTarget();
    // Framebuffer objects are not shared between contexts, so names queued by ForgetSurface could
    // not be handled until this context became current. The target is restored first, so the bound
    // setup no longer lacks a surface when the framebuffers are deleted.
    for (uint32_t texture : m_ReleasedTextures)
        ReleaseFramebuffersUsingTexture(texture);
    for (uint32_t renderbuffer : m_ReleasedRenderbuffers)
        ReleaseFramebuffersUsingRenderbuffer(renderbuffer);
    // Swapping with an empty vector frees the memory as well as the entries.
    std::vector<uint32_t>().swap(m_ReleasedTextures);
    std::vector<uint32_t>().swap(m_ReleasedRenderbuffers);
}

void FramebufferTrackerGLES::RestoreTarget()
{
    // If only the bound setup is broken, the requested one is bound at once. If both are, the back
    // buffer is bound and requested. If only the requested one is, the back buffer is requested
    // and the bind waits. With both intact nothing happens.
    if (!m_BoundIntact)
    {
        if (m_RequestedIntact)
        {
            BindTarget(kTargetRequested);
            return;
        }
        // The bind comes before SetRenderTarget because that call walks the bound setup for
        // discards, and the setup must not hold the lost surface by then.
        BindTarget(kTargetBackBuffer);
        SetRenderTarget(m_BackBufferSetup);
    }
    else if (!m_RequestedIntact)
        SetRenderTarget(m_BackBufferSetup);
}

// ---- Surfaces that go away ----
template <typename Uses> void FramebufferTrackerGLES::ReleaseFramebuffersWhere(Uses uses)
{
    const uint32_t remembered = m_GL.GetFramebufferBinding(0);
    const GLenum target = m_GL.Caps().framebufferTarget;
    bool deletedRemembered = false;
    bool deletedAny = false;
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        // The back buffer's framebuffer is left alone whatever the test says, even for a test that
        // accepts everything.
        if (!uses(it->first, it->second) || it->second == m_BackBufferFramebuffer)
        {
            ++it;
            continue;
        }
        uint32_t name = it->second;
        m_GL.BindFramebuffer(0, name);
        // The key tells which points were filled. Attaching texture 0 empties a colour point
        // whether it held a texture or a renderbuffer.
        for (uint32_t i = 0; i < it->first.colorCount; ++i)
            m_GL.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        if (it->first.hasDepth)
        {
            m_GL.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            m_GL.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        deletedRemembered = deletedRemembered || name == remembered;
        deletedAny = true;
        uint32_t replacement = m_BackBufferFramebuffer;
        m_GL.DeleteFramebuffer(name, replacement);
        it = m_Framebuffers.erase(it);
    }
    // The earlier binding is put back only if the loop changed it and its framebuffer still
    // exists; binding a deleted name would be an error or create a new object.
    if (deletedAny && !deletedRemembered)
        m_GL.BindFramebuffer(0, remembered);
}

void FramebufferTrackerGLES::ReleaseSurface(RenderSurfaceBase& surface, ContextTableGLES* contexts)
{
    // The order matters: the surface's GL names are needed to find its framebuffers and setups, so
    // its storage goes last, after every tracker has let go of it and another target has been
    // restored.
    if (contexts)
        contexts->ForgetSurfaceInOtherContexts(surface);
    m_Owner.RemovePendingMipmap(&surface);
    ReleaseFramebuffersWhere([&surface](const RenderTargetKeyGLES& key, uint32_t)
                             { return key.UsesSurface(surface); });
    // The deletions may have changed the binding, so it is read back before RestoreTarget decides
    // what to bind.
    m_BoundFramebuffer = m_GL.GetFramebufferBinding(0);
    const bool requestedUsed = SetupUses(m_Requested, surface);
    m_RequestedIntact = !requestedUsed;
    m_BoundIntact = !SetupUses(m_Bound, surface);
    if (requestedUsed)
        LogMessage("RenderTexture warning: Destroying active render texture. Switching to main context.",
                   kLogModeError);
    RestoreTarget();
    m_Owner.ReleaseSurfaceStorage(&surface);
}

void FramebufferTrackerGLES::ForgetSurface(const RenderSurfaceBase& surface)
{
    // Makes no GL calls, as another context is current. The pointers leave the setups at once, and
    // just the GL names are queued, so the surface record itself need not outlive this call.
    if (RemoveFromSetup(m_Requested, surface))
        m_RequestedIntact = false;
    if (RemoveFromSetup(m_Bound, surface))
        m_BoundIntact = false;
    const RenderSurfaceGLES& gles = AsGLES(surface);
    if (surface.textureID.id != 0)
        m_ReleasedTextures.push_back(surface.textureID.id);
    for (uint32_t renderbuffer : {gles.renderBuffer, gles.stencilRenderBuffer})
        if (renderbuffer != 0)
            m_ReleasedRenderbuffers.push_back(renderbuffer);
}

void FramebufferTrackerGLES::ReleaseFramebuffersUsingTexture(uint32_t texture)
{
    ReleaseFramebuffersWhere([texture](const RenderTargetKeyGLES& key, uint32_t)
                             { return key.UsesTexture(texture); });
}

void FramebufferTrackerGLES::ReleaseFramebuffersUsingRenderbuffer(uint32_t renderbuffer)
{
    // Framebuffer 0 is the default framebuffer, which is no object that could be detached or
    // deleted.
    ReleaseFramebuffersWhere([renderbuffer](const RenderTargetKeyGLES& key, uint32_t framebuffer)
                             { return framebuffer != 0 && key.UsesRenderbuffer(renderbuffer); });
}

void FramebufferTrackerGLES::Forget()
{
    // Setups, intact flags and the back buffer's framebuffer name stay as they are; only the cache
    // and the blit program are emptied.
    m_Framebuffers.clear();
    m_BlitProgram.Forget();
}

void FramebufferTrackerGLES::DeleteFramebuffers()
{
    // The test accepts every entry, yet the back buffer's stays: a cache of four entries, one of
    // them the back buffer's, ends with one.
    ReleaseFramebuffersWhere([](const RenderTargetKeyGLES&, uint32_t) { return true; });
}
