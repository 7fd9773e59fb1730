#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/BlitProgramGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"

#include <cstdint>
#include <map>
#include <vector>

class ContextTableGLES;
class DeviceStateGLES;
class GLApiTable;
class TextureIdMap;
struct ContextRecordGLES;

// What a render-target setup attaches, for comparing setups and keying the
// framebuffer objects made for them. A single colour surface without storage
// (the placeholder of a depth-only target) counts as no colour, and a depth
// surface without storage as no depth.
struct RenderTargetKeyGLES
{
    struct Color
    {
        uint32_t texture = 0;
        uint32_t renderbuffer = 0;
    };
    uint32_t colorCount = 0;
    Color color[kMaxColorRenderTargets] = {};
    bool hasDepth = false;
    uint32_t depthRenderbuffer = 0;
    uint32_t depthTexture = 0;
    uint32_t stencilRenderbuffer = 0;
    uint32_t mipLevel = 0;
    int32_t cubeFace = -1;
    int32_t depthSlice = 0;

    static RenderTargetKeyGLES Of(const RenderTargetSetup& setup);
    // Colour count, each colour's texture then renderbuffer, depth presence, the
    // depth objects when both have depth, the mip level, then face and slice.
    bool operator<(const RenderTargetKeyGLES& other) const;
    bool operator==(const RenderTargetKeyGLES& other) const { return !(*this < other) && !(other < *this); }
    bool UsesTexture(uint32_t texture) const;
    bool UsesRenderbuffer(uint32_t renderbuffer) const;
    bool UsesSurface(const RenderSurfaceBase& surface) const;
};

// One GL context's render targets: framebuffer objects made for the engine's
// render-target setups and cached by what they attach, bound lazily before the
// next draw, clear, resolve or readback, with the load and store actions the
// GPU families want (invalidated attachments on Adreno, cleared ones on PowerVR
// and Mali). It also keeps the context's back-buffer surfaces and the built-in
// blit program, and drops the framebuffers of surfaces that go away.
class FramebufferTrackerGLES
{
public:
    // What the tracker asks of the device that owns it.
    class Owner
    {
    public:
        virtual DeviceStateGLES& State() = 0;
        virtual TextureIdMap& Textures() = 0;
        // Render textures whose mipmaps wait until they are no longer drawn to.
        virtual void AppendPendingMipmap(RenderSurfaceBase* surface) = 0;
        virtual void RemovePendingMipmap(const RenderSurfaceBase* surface) = 0;
        virtual void GenerateMipsOfPendingRenderTextures() = 0;
        virtual void ClearWithWritesEnabled(bool color, bool depth, bool stencil, const float colorValue[4],
                                            int32_t stencilValue, float depthValue) = 0;
        virtual void ReleaseSurfaceStorage(RenderSurfaceBase* surface) = 0;
        // A pending target was just bound (before its load actions run).
        virtual void OnPendingTargetBound() = 0;

    protected:
        ~Owner() = default;
    };

    // Which setup BeginTarget and BindTarget take.
    enum TargetKind : int32_t
    {
        kTargetBackBuffer = 0,
        kTargetRequested = 1,
        kTargetBound = 2,
    };
    static constexpr uint8_t kLoadActionDontCare = 2;
    static constexpr uint8_t kStoreActionDiscard = 1;

    FramebufferTrackerGLES(GLApiTable& gl, ContextRecordGLES* record, Owner& owner);
    FramebufferTrackerGLES(const FramebufferTrackerGLES&) = delete;
    FramebufferTrackerGLES& operator=(const FramebufferTrackerGLES&) = delete;

    // ---- Back buffer ----
    // Back-buffer records of no GL objects of their own, drawn through the framebuffer.
    void InitBackBuffer(uint32_t framebuffer, RenderSurfaceBase*& color, RenderSurfaceBase*& depth);
    void SetBackBufferSurfaces(const RenderSurfaceBase& color, const RenderSurfaceBase& depth, uint32_t framebuffer);
    void AdoptBackBufferSurfaces(const RenderSurfaceBase& color, const RenderSurfaceBase& depth);
    RenderSurfaceBase* BackBufferColor() { return &m_BackColor; }
    RenderSurfaceBase* BackBufferDepth() { return &m_BackDepth; }
    uint32_t BackBufferFramebuffer() const { return m_BackBufferFramebuffer; }

    // ---- Framebuffers ----
    void RegisterFramebuffer(const RenderTargetSetup& setup, uint32_t framebuffer);
    uint32_t GetOrCreateFramebuffer(const RenderTargetSetup& setup);
    uint32_t GetColorFramebuffer(RenderSurfaceBase* color);
    uint32_t GetDepthOnlyFramebuffer(RenderSurfaceBase* depth);
    size_t CachedFramebufferCount() const { return m_Framebuffers.size(); }

    // ---- Targets ----
    void SetRenderTarget(const RenderTargetSetup& setup);
    void BeginTarget(TargetKind which, bool contentsNotNeeded);
    void BindTarget(TargetKind which);
    // Before every draw, clear, resolve, readback and plug-in event.
    void ApplyPending();
    bool IsPending() const { return m_Pending; }
    const RenderTargetSetup& Requested() const { return m_Requested; }
    const RenderTargetSetup& Bound() const { return m_Bound; }
    uint32_t BoundFramebuffer() const { return m_BoundFramebuffer; }
    // GL bindings changed behind the tracker: everything is sent again.
    void InvalidateState();
    void OnContextActivated();
    void RestoreTarget();

    void SetViewport(const RectInt& rect);
    void SetScissor(const RectInt& rect);
    const RectInt& RequestedViewport() const { return m_RequestedViewport; }
    const RectInt& RequestedScissor() const { return m_RequestedScissor; }

    // Flags: 1 colour, 2 depth, 4 stencil.
    void Clear(uint32_t flags, const float color[4], int32_t stencil, float depth);
    void DiscardContents(RenderSurfaceBase& surface);
    void InvalidateBackBufferDepth();
    void InvalidateAttachments(const bool colorFlags[kMaxColorRenderTargets], bool depth);

    // ---- Surfaces that go away ----
    // The surface's framebuffers here, and (with the other trackers' table)
    // everywhere; then its GL storage.
    void ReleaseSurface(RenderSurfaceBase& surface, ContextTableGLES* contexts);
    // A surface released while another context was current: dropped from the
    // setups now, its framebuffers released when this context is next active.
    void ForgetSurface(const RenderSurfaceBase& surface);
    void ReleaseFramebuffersUsingTexture(uint32_t texture);
    void ReleaseFramebuffersUsingRenderbuffer(uint32_t renderbuffer);
    // The context was lost: every framebuffer and the blit program are dropped
    // without GL calls.
    void Forget();
    // The device goes away: every framebuffer made here is deleted.
    void DeleteFramebuffers();

    BlitProgramGLES& GetBlitProgram() { return m_BlitProgram; }
    int32_t GetValue() const { return m_Value; }

private:
    void RebuildBackBufferSetup();
    uint32_t CreateFramebuffer(const RenderTargetSetup& setup);
    void AttachColor(const RenderTargetSetup& setup, const RenderSurfaceGLES& surface, uint32_t attachment);
    void AttachDepth(const RenderSurfaceGLES& surface);
    void LabelFramebuffer(uint32_t framebuffer, const RenderTargetSetup& setup);
    const TextureRecordGLES* RecordOf(const RenderSurfaceBase& surface);
    int32_t FormatRowOf(const RenderSurfaceBase& surface) const;
    bool IsDepthStencilRow(int32_t row) const;
    // The framebuffers whose keys pass the test, detached and deleted.
    template <typename Uses> void ReleaseFramebuffersWhere(Uses uses);
    void RunPendingDiscards();
    void ApplyViewportAndScissor();
    bool ClearsDiscardedTargets() const;

    GLApiTable& m_GL;
    ContextRecordGLES* m_Record;
    Owner& m_Owner;
    std::map<RenderTargetKeyGLES, uint32_t> m_Framebuffers;
    RenderTargetSetup m_BackBufferSetup;
    RenderTargetSetup m_Bound;
    RenderTargetSetup m_Requested;
    uint32_t m_BoundFramebuffer = 0;
    uint32_t m_RequestedFramebuffer = 0;
    RectInt m_RequestedViewport;
    RectInt m_RequestedScissor;
    bool m_RequestedIntact = false;
    bool m_BoundIntact = false;
    bool m_Pending = true;
    BlitProgramGLES m_BlitProgram;
    RenderSurfaceGLES m_BackColor;
    RenderSurfaceGLES m_BackDepth;
    uint32_t m_BackBufferFramebuffer = 0;
    std::vector<uint32_t> m_ReleasedTextures;
    std::vector<uint32_t> m_ReleasedRenderbuffers;
    int32_t m_Value = 0;
};
