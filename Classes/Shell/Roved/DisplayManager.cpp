/*
 * Keeps one connection for each screen, with its window, view and rendering surface, and takes
 * them through each frame. Screen notifications add and remove connections; surfaces are made on
 * demand and rebuilt in stages when their size or settings change. Frame start, frame end and
 * presentation go only to connections that have a surface. A new resolution is merely recorded
 * when requested and is applied after a present. The functions at the end answer the engine, which
 * may need a further display's surface in the middle of a frame.
 */
#include "Classes/Shell/Roved/DisplayManager.h"

#include "Classes/Shell/Roved/DisplaySurfaceGLES.h"
#include "Classes/Shell/Roved/DisplaySurfaceMTL.h"
#include "Classes/Shell/Roved/GLESContextGlue.h"
#include "Classes/Shell/UI/RovedView.h"
#include "External/Foundation/NSNotificationCenter.h"
#include "External/OpenGLES/EAGLContext.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceGLES/DisplayGlueGLES.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/DisplayList.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

#include <algorithm>
#include <cmath>

// ---- Surfaces ----
bool BuildCacheBackedTarget(RovedDisplaySurfaceBase& surface)
{
    surface.cvTextureCache = NewTextureCache();
    if (!surface.cvTextureCache)
        return false;
    surface.cvTextureCacheTexture = NewCacheBackedTexture(surface.cvTextureCache, int32_t(surface.targetWidth),
                                                          int32_t(surface.targetHeight), surface.cvImageBuffer);
    if (surface.cvTextureCacheTexture)
        return true;
    // The buffer is set even when no texture could be made, so it and the cache are both undone.
    // ApplyRequestedResolution takes a non-null cache to mean that the target is cache-backed.
    surface.cvImageBuffer.reset();
    surface.cvTextureCache.reset();
    return false;
}

namespace
{
std::unique_ptr<DisplayManager> gDisplayManager;

// The screen notifications carry the screen as their object.
UIScreen* ScreenOf(const NSNotification& notification)
{
    // The cast is unchecked, so this fits only notifications posted with a UIScreen as their
    // object.
    return static_cast<UIScreen*>(const_cast<void*>(notification.object));
}

// Under a threaded device a render thread starts, ends and presents every
// display's frame: the main thread changes the displays and their surfaces
// only while it holds the device, the render thread waiting.
class RenderThreadHold
{
public:
    // A null m_Device means that nothing was taken and the destructor has nothing to give back:
    // either there is no device yet, or the caller is already on the device's thread.
    RenderThreadHold() : m_Device(FindGfxDevice())
    {
        if (m_Device != nullptr && !IsRealGfxDeviceThread())
            m_Device->AcquireThreadOwnership();
        else
            m_Device = nullptr;
    }
    ~RenderThreadHold()
    {
        if (m_Device != nullptr)
            m_Device->ReleaseThreadOwnership();
    }
    // A copy would release the ownership a second time.
    RenderThreadHold(const RenderThreadHold&) = delete;
    RenderThreadHold& operator=(const RenderThreadHold&) = delete;

private:
    GfxDevice* m_Device;
};
} // namespace

float ScreenScaleFactor(UIScreen* screen)
{
    const float scale = float(screen->NativeScale());
    // A NaN scale would spread into every pixel size computed from it, so it counts as 1.
    return std::isnan(scale) ? 1.0f : scale;
}

// ---- Connection ----
DisplayConnection::DisplayConnection(UIScreen* screen) : m_Screen(screen), m_Layer(std::make_unique<CAEAGLLayer>())
{
    // The mode's size serves only until a view is attached; from then on the view's bounds and
    // scale decide.
    m_ScreenSize = screen->CurrentMode().size;
    // A window backend shows the screen's layer in its window.
    m_Layer->window = screen->HostWindow();
}

DisplayConnection::~DisplayConnection()
{
    FreeSurface();
}

void DisplayConnection::FreeSurface()
{
    if (!m_Surface)
        return;
    // m_Surface is a base pointer, and its api field tells which concrete type to free and delete.
    if (m_Surface->api == kRenderingAPIMetal)
    {
        RovedDisplaySurfaceMTL* surface = SurfaceMTL();
        FreeScreenLayerMTL(*surface);
        FreeTargetBuffersMTL(*surface);
        FreeDepthBufferMTL(*surface);
        FreeEngineBuffersMTL(*surface);
        // The layer belongs to the view, so the surface only lets go of its pointer.
        surface->layer = nullptr;
        delete surface;
    }
    else
    {
        RovedDisplaySurfaceGLES* surface = SurfaceGLES();
        {
            // GL objects can be deleted only while a context that holds them is current. The inner
            // block ends before the delete, so the guard, which was given the surface, is finished
            // before the surface goes.
            ScopedCurrentContext current(surface);
            // Without the GL glue RecreateSurfaceGLES builds nothing, so there are no buffers to
            // free.
            if (DisplayGlueGLES::Get())
            {
                FreeScreenBuffersGLES(*surface);
                FreeTargetBuffersGLES(*surface);
                FreeDepthBufferGLES(*surface);
                FreeEngineBuffersGLES(*surface);
            }
            surface->layer = nullptr;
        }
        delete surface;
    }
    m_Surface = nullptr;
}

void DisplayConnection::CreateWithWindowAndView(std::shared_ptr<UIWindow> window, std::shared_ptr<UIView> view)
{
    m_Window = std::move(window);
    m_View = std::move(view);
    const CGRect bounds = m_View->Bounds();
    const float scale = float(m_View->ContentScaleFactor());
    // The bounds are rounded to whole points before scaling: a width of 375.4 at scale 3 gives 375
    // * 3 = 1125, not 1126.2.
    m_ScreenSize =
        CGSize{std::nearbyint(float(bounds.size.width)) * scale, std::nearbyint(float(bounds.size.height)) * scale};
}

void DisplayConnection::CreateView(bool rendering, bool showRightAway)
{
    ROVED_CHECK_VOID(m_Screen != &UIScreen::MainScreen(),
                     "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    // An existing view is kept, whatever the two arguments ask for this time.
    if (m_View)
        return;
    auto window = std::make_shared<UIWindow>(m_Screen->Bounds());
    window->SetScreen(m_Screen);
    std::shared_ptr<UIView> view;
    // On Metal, InitRendering takes its layer from a RovedRenderingView, so a display made with a
    // plain UIView gets no surface there.
    if (rendering)
        view = std::make_shared<RovedRenderingView>(m_Screen->Bounds(), ScreenScaleFactor(m_Screen));
    else
    {
        view = std::make_shared<UIView>(m_Screen->Bounds());
        view->SetContentScaleFactor(ScreenScaleFactor(m_Screen));
    }
    CreateWithWindowAndView(window, view);
    if (showRightAway)
    {
        m_Window->AddSubview(m_View);
        m_Window->MakeKeyAndVisible();
    }
}

void DisplayConnection::ShouldShowWindow(bool show)
{
    if (!m_Window)
        return;
    // Hiding also takes the window off its screen; showing puts it back on the one this connection
    // belongs to.
    m_Window->SetHidden(!show);
    m_Window->SetScreen(show ? m_Screen : nullptr);
}

RovedDisplaySurfaceGLES* DisplayConnection::SurfaceGLES() const
{
    // A missing surface passes the check and gives null, which callers test for; a Metal surface
    // fails it.
    ROVED_VERIFY(!m_Surface || m_Surface->api != kRenderingAPIMetal, "_surface->api != apiMetal");
    return static_cast<RovedDisplaySurfaceGLES*>(m_Surface);
}

RovedDisplaySurfaceMTL* DisplayConnection::SurfaceMTL() const
{
    ROVED_VERIFY(!m_Surface || m_Surface->api == kRenderingAPIMetal, "_surface->api == apiMetal");
    return static_cast<RovedDisplaySurfaceMTL*>(m_Surface);
}

void DisplayConnection::InitRendering()
{
    // An existing surface is left alone, so RecreateSurface can call this every time.
    if (m_Surface)
        return;
    const int32_t api = RovedSelectedRenderingAPI();
    if (api == kRenderingAPIMetal)
    {
        metal::Device* device = MetalDevice();
        // The view's own layer; the screen's window shows none here.
        const auto* view = dynamic_cast<const RovedRenderingView*>(m_View.get());
        metal::MetalLayer* layer = view != nullptr ? view->MetalLayer() : nullptr;
        // m_Surface stays null, so the next RecreateSurface tries again, by which time the device
        // and the layer may exist.
        if (device == nullptr || layer == nullptr)
            return;
        auto* surface = new RovedDisplaySurfaceMTL();
        surface->layer = layer;
        // The device is shared with the rest of the app, so a reference is added. The new queue
        // already comes with one owned by the caller, which is adopted; retaining it as well would
        // leak it.
        surface->device = metal::MetalRef<metal::Device>::Retaining(device);
        surface->commandQueue = metal::MetalRef<metal::CommandQueue>::Adopt(device->NewCommandQueue());
        surface->api = api;
        m_Surface = surface;
        return;
    }
    if (api != kRenderingAPIOpenGLES2 && api != kRenderingAPIOpenGLES3)
        return;
    auto* surface = new RovedDisplaySurfaceGLES();
    surface->layer = m_Layer.get();
    // The context is made from the main shared one, so the displays can use each other's textures
    // and buffers. RecreateSurfaceGLES checks for a null context before using it.
    surface->context = NewSharedContext(GLESContextGetMainShared());
    surface->api = api;
    m_Surface = surface;
}

namespace
{
// What recreateSurface: finds changed before it stores anything.
struct SurfaceChanges
{
    bool systemSize = false;
    bool msaa = false;
    bool targetSize = false;
    bool textureCache = false;
    bool depth = false;
};

// Compares every setting with the stored one before overwriting it, and returns what differed so
// that the caller rebuilds only those stages.
SurfaceChanges StoreSurfaceParams(RovedDisplaySurfaceBase& s, const RenderingSurfaceParams& p, CGSize screenSize)
{
    const uint32_t newSystemWidth = uint32_t(screenSize.width);
    const uint32_t newSystemHeight = uint32_t(screenSize.height);
    const bool msaaSupported = GetRenderingFlagsGLES().msaaSupported;
    SurfaceChanges changed;
    changed.systemSize = s.systemWidth != newSystemWidth || s.systemHeight != newSystemHeight;
    // Without multisampling support a different sample count is no change, and 0 is stored below
    // whatever was asked for.
    changed.msaa = msaaSupported && s.sampleCount != p.sampleCount;
    // A size of 0 or less means the screen's own size. With a screen and target width of 1170,
    // asking for 585 is a change, and asking for 0 afterwards is one too, since 585 is not 1170.
    // These tests still use the old screen size; a new one is reported by systemSize, which starts
    // the same stages.
    changed.targetSize = (p.renderWidth > 0 && uint32_t(p.renderWidth) != s.targetWidth) ||
                         (p.renderHeight > 0 && uint32_t(p.renderHeight) != s.targetHeight) ||
                         (p.renderWidth <= 0 && s.targetWidth != s.systemWidth) ||
                         (p.renderHeight <= 0 && s.targetHeight != s.systemHeight);
    changed.textureCache = s.useTextureCache != p.useTextureCache;
    changed.depth = s.disableDepthAndStencil != p.disableDepthAndStencil;

    s.disableDepthAndStencil = p.disableDepthAndStencil;
    s.systemWidth = newSystemWidth;
    s.systemHeight = newSystemHeight;
    // The system size must already be stored here, because a target without a requested size
    // copies it.
    s.targetWidth = p.renderWidth > 0 ? uint32_t(p.renderWidth) : s.systemWidth;
    s.targetHeight = p.renderHeight > 0 ? uint32_t(p.renderHeight) : s.systemHeight;
    s.sampleCount = msaaSupported ? p.sampleCount : 0;
    s.useTextureCache = p.useTextureCache;
    s.srgb = p.srgb;
    return changed;
}
} // namespace

void DisplayConnection::RecreateSurface(const RenderingSurfaceParams& p)
{
    // A render thread takes each frame's drawable into these buffers.
    const RenderThreadHold hold;
    InitRendering();
    // Still null when the selected API has no surface type, or when Metal lacks its device or
    // layer.
    if (!m_Surface)
        return;
    const float scale = m_View ? float(m_View->ContentScaleFactor()) : ScreenScaleFactor(m_Screen);
    // The view may have been resized since it was attached, so its size is read again;
    // StoreSurfaceParams cuts off any fraction of a pixel.
    if (m_View)
        m_ScreenSize = CGSize{m_View->Bounds().size.width * scale, m_View->Bounds().size.height * scale};
    if (m_Surface->api == kRenderingAPIMetal)
        RecreateSurfaceMTL(p);
    else
        RecreateSurfaceGLES(p);
}

void DisplayConnection::RecreateSurfaceMTL(const RenderingSurfaceParams& p)
{
    RovedDisplaySurfaceMTL* s = SurfaceMTL();
    const SurfaceChanges changed = StoreSurfaceParams(*s, p, m_ScreenSize);
    // Between frames no drawable is held, so the layer stage always runs.
    bool anyStage = false;
    if (changed.systemSize || !s->drawableTexture)
    {
        BuildScreenLayerMTL(*s);
        anyStage = true;
    }
    if (changed.systemSize || changed.targetSize || changed.msaa || changed.textureCache)
    {
        BuildTargetBuffersMTL(*s);
        anyStage = true;
    }
    // The depth buffer must match the colour target in size and sample count, so those changes
    // rebuild both. The texture cache setting concerns the colour target alone, and the depth
    // setting this stage alone.
    if (changed.systemSize || changed.targetSize || changed.msaa || changed.depth)
    {
        BuildDepthBufferMTL(*s);
        anyStage = true;
    }
    // The engine's buffers wrap the ones built above, so they are renewed last, after any stage
    // has replaced something.
    if (anyStage)
        WrapEngineBuffersMTL(*s);
}

void DisplayConnection::RecreateSurfaceGLES(const RenderingSurfaceParams& p)
{
    RovedDisplaySurfaceGLES* s = SurfaceGLES();
    // Without the device's GL (its context failed) there is nothing to build with.
    if (!s->context || !DisplayGlueGLES::Get())
        return;
    const SurfaceChanges changed = StoreSurfaceParams(*s, p, m_ScreenSize);
    // The layer gets its new pixel size before the screen buffers are built on it.
    m_Layer->pixelWidth = s->systemWidth;
    m_Layer->pixelHeight = s->systemHeight;
    bool anyStage = false;
    // A framebuffer of 0 means that nothing has been built yet, so the first call runs this stage
    // even if the sizes agree.
    if (changed.systemSize || s->systemFramebuffer == 0)
    {
        BuildScreenBuffersGLES(*s);
        anyStage = true;
    }
    if (changed.systemSize || changed.targetSize || changed.msaa || changed.textureCache)
    {
        BuildTargetBuffersGLES(*s);
        anyStage = true;
    }
    if (changed.systemSize || changed.targetSize || changed.msaa || changed.depth)
    {
        BuildDepthBufferGLES(*s);
        anyStage = true;
    }
    // When nothing changed, the engine keeps the buffers it already has.
    if (anyStage)
        WrapEngineBuffersGLES(*s);
}

void DisplayConnection::RequestRenderingResolution(CGSize size)
{
    // Nothing is rebuilt here, since a frame may be using the buffers. Of several requests before
    // the next present, the last one counts.
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

void DisplayConnection::Present()
{
    // The new size is applied only after a frame was really presented. PresentSurfaces and
    // ApplyRequestedResolutions offer the two halves separately, for callers that must not rebuild
    // while presenting.
    if (PresentSurface())
        ApplyRequestedResolution();
}

bool DisplayConnection::PresentSurface()
{
    RovedDisplaySurfaceBase* s = m_Surface;
    if (!s)
        return false;
    if (s->api == kRenderingAPIMetal)
    {
        PreparePresentMetal(*SurfaceMTL());
        PresentScreenMTL(*SurfaceMTL(), MetalCurrentCommandBuffer());
        return true;
    }
    if (!DisplayGlueGLES::Get())
        return false;
    PreparePresentGLES(*SurfaceGLES());
    PresentScreenGLES(*SurfaceGLES());
    return true;
}

void DisplayConnection::ApplyRequestedResolution()
{
    RovedDisplaySurfaceBase* s = m_Surface;
    if (s != nullptr && m_NeedRecreateSurface)
    {
        RenderingSurfaceParams params;
        params.sampleCount = s->sampleCount;
        params.renderWidth = int32_t(m_RequestedRenderingSize.width);
        params.renderHeight = int32_t(m_RequestedRenderingSize.height);
        params.srgb = s->srgb;
        params.disableDepthAndStencil = s->disableDepthAndStencil;
        // Read from the cache itself, not from the stored setting, so after BuildCacheBackedTarget
        // has failed the rebuild asks for no cache.
        params.useTextureCache = s->cvTextureCache != nullptr;
        RecreateSurface(params);
        m_NeedRecreateSurface = false;
        // RecreateSurface rebuilds the surface in place, so s is still valid. The request becomes
        // the size really in use: 0 by 0 on a screen of 1170 by 2532 turns into 1170 by 2532.
        m_RequestedRenderingSize = CGSize{CGFloat(s->targetWidth), CGFloat(s->targetHeight)};
    }
}

// ---- Manager ----
DisplayManager::DisplayManager()
{
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    center.AddObserver(
        this, [this](const NSNotification& note) { ScreenDidConnect(ScreenOf(note)); }, UIScreenDidConnectNotification);
    center.AddObserver(
        this, [this](const NSNotification& note) { ScreenDidDisconnect(ScreenOf(note)); },
        UIScreenDidDisconnectNotification);
    // The screens are registered without telling the engine: a query from it, such as
    // RequestDisplayCount, would go through Instance, and gDisplayManager is not set until this
    // constructor has returned.
    for (UIScreen* screen : UIScreen::Screens())
        RegisterScreen(screen);
    // Each connection has its own unique_ptr, so this pointer stays valid when further screens are
    // added.
    m_MainDisplay = Display(&UIScreen::MainScreen());
}

DisplayManager::~DisplayManager()
{
    // The observers capture this, so they must not outlive the manager.
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);
}

void DisplayManager::Initialize()
{
    // Instance creates the manager on first use, so this has to run before anything asks for it.
    ROVED_CHECK_VOID(!gDisplayManager, "[DisplayManager Initialize] called after creating handler");
    gDisplayManager.reset(new DisplayManager());
}

DisplayManager& DisplayManager::Instance()
{
    if (!gDisplayManager)
        gDisplayManager.reset(new DisplayManager());
    return *gDisplayManager;
}

void DisplayManager::Shutdown()
{
    // A later call to Instance would make a new manager with new connections.
    gDisplayManager.reset();
}

void DisplayManager::RegisterScreen(UIScreen* screen)
{
    m_Connections.emplace_back(screen, std::make_unique<DisplayConnection>(screen));
}

DisplayConnection* DisplayManager::Display(UIScreen* screen) const
{
    for (const auto& [key, connection] : m_Connections)
        if (key == screen)
            return connection.get();
    return nullptr;
}

void DisplayManager::ScreenDidConnect(UIScreen* screen)
{
    {
        // The render thread walks the connections, so it waits while one is added; the hold ends
        // before the engine refreshes its display list.
        const RenderThreadHold hold;
        RegisterScreen(screen);
    }
    UpdateDisplayListInRoved();
}

void DisplayManager::ScreenDidDisconnect(UIScreen* screen)
{
    auto found = std::find_if(m_Connections.begin(), m_Connections.end(),
                              [screen](const auto& entry) { return entry.first == screen; });
    if (found != m_Connections.end())
    {
        // Cameras must stop targeting the buffers before they are freed with the connection.
        if (const RovedDisplaySurfaceBase* surface = found->second->Surface())
            ReleaseDisplayRenderBuffers(surface->engineColorBuffer, surface->engineDepthBuffer);
        // Erasing destroys the connection, and its destructor frees the surface, so the render
        // thread has to wait for both.
        const RenderThreadHold hold;
        m_Connections.erase(found);
    }
    UpdateDisplayListInRoved();
}

void DisplayManager::UpdateDisplayListInRoved()
{
    UpdateDisplayListInEngine();
}

void DisplayManager::EnumerateDisplays(const std::function<void(DisplayConnection&)>& block)
{
    // Blocks may use Surface() without a test, because connections without one are skipped. A
    // block must not add or remove connections, which would upset this loop.
    for (const auto& [screen, connection] : m_Connections)
        if (connection->Surface())
            block(*connection);
}

namespace
{
// The API's frame-start step of one surface (OpenGL ES: nothing; Metal: the drawable).
void BeginDisplayFrame(DisplayConnection& connection)
{
    if (connection.Surface()->api == kRenderingAPIMetal)
        BeginDisplayFrameMTL(*connection.SurfaceMTL());
    else
        BeginDisplayFrameGLES(*connection.SurfaceGLES());
}
} // namespace

void DisplayManager::StartFrameRendering()
{
    EnumerateDisplays(&BeginDisplayFrame);
}

void DisplayManager::EndFrameRendering()
{
    EnumerateDisplays(
        [](DisplayConnection& connection)
        {
            if (connection.Surface()->api == kRenderingAPIMetal)
                EndDisplayFrameMTL(*connection.SurfaceMTL());
            else
                EndDisplayFrameGLES(*connection.SurfaceGLES());
        });
}

void DisplayManager::Present()
{
    EnumerateDisplays([](DisplayConnection& connection) { connection.Present(); });
}

void DisplayManager::PresentSurfaces()
{
    EnumerateDisplays([](DisplayConnection& connection) { connection.PresentSurface(); });
}

void DisplayManager::ApplyRequestedResolutions()
{
    // The render thread is held inside RecreateSurface, so a display without a pending request
    // costs no wait.
    EnumerateDisplays([](DisplayConnection& connection) { connection.ApplyRequestedResolution(); });
}

// ---- Engine queries ----
uint32_t RequestDisplayCount()
{
    return uint32_t(DisplayManager::Instance().DisplayCount());
}

bool IsDisplayAvailable(UIScreen* screen)
{
    return DisplayManager::Instance().DisplayAvailable(screen);
}

void EnsureDisplaySurface(DisplayConnection& connection)
{
    // A further display gets its view on first use; CreateView refuses the main screen, whose
    // window and view must be supplied beforehand.
    if (!connection.View())
        connection.CreateView(true);
    const RovedDisplaySurfaceBase* surface = connection.Surface();
    const bool onMetal = surface != nullptr && surface->api == kRenderingAPIMetal;
    // Tells whether the display can already be drawn to: on Metal the surface has a layer, on
    // OpenGL ES its screen framebuffer is built. With no surface at all, onMetal is false and the
    // null test keeps SurfaceGLES() from being dereferenced.
    const bool systemBuffers = onMetal ? connection.SurfaceMTL()->layer != nullptr
                                       : surface != nullptr && connection.SurfaceGLES()->systemFramebuffer != 0;
    if (systemBuffers)
        return;
    // The new surface joins the frames the render thread is drawing.
    const RenderThreadHold hold;
    // The render size is left at 0 by 0, so the target takes the screen's own size.
    RenderingSurfaceParams params;
    params.disableDepthAndStencil = GetDisableDepthAndStencilSetting();
    connection.RecreateSurface(params);
    if (connection.Surface() == nullptr)
        return;
    if (connection.Surface()->api == kRenderingAPIMetal)
    {
        // The engine is inside a frame: the new surface takes its drawable now.
        // Beginning the main display again would drop the drawable it renders into.
        BeginDisplayFrameMTL(*connection.SurfaceMTL());
        return;
    }
    // Building the new surface can leave its context current, while the engine goes on with the
    // main display's frame. The main context is therefore made current again and its frame start
    // repeated.
    if (DisplayConnection* main = DisplayManager::Instance().MainDisplay())
        if (auto* mainSurface = main->SurfaceGLES())
        {
            EAGLContext::SetCurrentContext(mainSurface->context.get());
            BeginDisplayFrameGLES(*mainSurface);
        }
}

void GetDisplayRenderingSize(UIScreen* screen, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = DisplayManager::Instance().Display(screen);
    // For an unknown screen, or when no surface could be made, width and height are left
    // untouched, so the caller must set them beforehand.
    if (!connection)
        return;
    // Asking for the size can thus create the display's view and surface. The answer is the
    // target's size, so a resolution requested but not yet applied does not show in it.
    EnsureDisplaySurface(*connection);
    if (const RovedDisplaySurfaceBase* surface = connection->Surface())
    {
        *width = int32_t(surface->targetWidth);
        *height = int32_t(surface->targetHeight);
    }
}

void StartDisplaysFrameRendering()
{
    DisplayManager::Instance().StartFrameRendering();
}

void BindMainDisplayRenderTarget()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    // Without a main display or its surface, the current render target stays as it is.
    if (const RovedDisplaySurfaceBase* surface = main != nullptr ? main->Surface() : nullptr)
        SetRenderTargetToBuffers(surface->engineColorBuffer, surface->engineDepthBuffer);
}

EAGLContext* GetMainDisplayGLESContext()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    // Only for OpenGL ES, as SurfaceGLES fails its check on a Metal surface. NewTextureCacheGLES
    // answers a null result by using the current context.
    auto* surface = main ? main->SurfaceGLES() : nullptr;
    return surface ? surface->context.get() : nullptr;
}
