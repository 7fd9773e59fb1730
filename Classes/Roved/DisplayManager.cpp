/*
 * Keeps one connection per attached screen and drives the drawing surface of each. The manager
 * registers the screens present at its creation, follows connect and disconnect notifications, and
 * passes frame start, frame end and present on to the connections that have a surface. A
 * connection goes from window and view to a surface, whose GL buffers RecreateSurface builds or
 * rebuilds in stages. The free functions at the end answer the engine's queries through the single
 * manager instance, and asking for a screen's rendering size can itself create the view and
 * surface.
 */
#include "Classes/Roved/DisplayManager.h"

#include "Classes/Roved/DisplaySurfaceGLES.h"
#include "Classes/Roved/GLESContextGlue.h"
#include "External/Foundation/NSNotificationCenter.h"
#include "External/OpenGLES/EAGLContext.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDeviceGLES/DisplayGlueGLES.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/DisplayList.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

#include <algorithm>
#include <cmath>

namespace
{
// Made by Initialize, or by the first Instance call if that comes earlier; Initialize checks that
// no manager exists yet.
std::unique_ptr<DisplayManager> gDisplayManager;

// The screen notifications carry the screen as their object.
UIScreen* ScreenOf(const NSNotification& notification)
{
    return static_cast<UIScreen*>(const_cast<void*>(notification.object));
}
} // namespace

float ScreenScaleFactor(UIScreen* screen)
{
    // A screen without a usable scale reports NaN, which would spoil every size multiplied by it,
    // so it counts as 1.
    const float scale = float(screen->NativeScale());
    return std::isnan(scale) ? 1.0f : scale;
}

// ---- Connection ----
DisplayConnection::DisplayConnection(UIScreen* screen) : m_Screen(screen), m_Layer(std::make_unique<CAEAGLLayer>())
{
    // The mode's size holds until a view is attached; from then on the size is worked out from the
    // view's bounds and scale.
    m_ScreenSize = screen->CurrentMode().size;
    // A window backend shows the screen's layer in its window.
    m_Layer->window = screen->HostWindow();
}

DisplayConnection::~DisplayConnection()
{
    // GL names can only be deleted with their own context current, so the guard selects the
    // surface's context first. Its inner scope ends before the delete, which puts the previous
    // context back while the surface still holds its own. Without the device's GL the buffer calls
    // are skipped, since they use its function table unchecked.
    if (auto* surface = SurfaceGLES())
    {
        {
            ScopedCurrentContext current(surface);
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
    else
        delete m_Surface;
}

void DisplayConnection::CreateWithWindowAndView(std::shared_ptr<UIWindow> window, std::shared_ptr<UIView> view)
{
    m_Window = std::move(window);
    m_View = std::move(view);
    const CGRect bounds = m_View->Bounds();
    const float scale = float(m_View->ContentScaleFactor());
    // Bounds are in points and the surface in pixels: a view of 375 x 667 points at scale 2 gives
    // 750 x 1334.
    m_ScreenSize =
        CGSize{std::nearbyint(float(bounds.size.width)) * scale, std::nearbyint(float(bounds.size.height)) * scale};
}

void DisplayConnection::CreateView(bool rendering, bool showRightAway)
{
    // The main screen's window and view must be handed in through CreateWithWindowAndView; this
    // path makes them for the other screens.
    ROVED_CHECK_VOID(m_Screen != &UIScreen::MainScreen(),
                     "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    // A connection keeps its first view, so calling this again changes nothing, not even whether
    // the window is shown.
    if (m_View)
        return;
    (void)rendering; // every view renders through the connection's layer
    auto window = std::make_shared<UIWindow>(m_Screen->Bounds());
    window->SetScreen(m_Screen);
    auto view = std::make_shared<UIView>(m_Screen->Bounds());
    view->SetContentScaleFactor(ScreenScaleFactor(m_Screen));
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
    // Hiding also takes the window off its screen, and showing puts it back, so both properties
    // change together.
    m_Window->SetHidden(!show);
    m_Window->SetScreen(show ? m_Screen : nullptr);
}

RovedDisplaySurfaceGLES* DisplayConnection::SurfaceGLES() const
{
    // No surface passes the check too: callers get null until InitRendering has made one.
    ROVED_VERIFY(!m_Surface || m_Surface->api != kRenderingAPIMetal, "_surface->api != apiMetal");
    return static_cast<RovedDisplaySurfaceGLES*>(m_Surface);
}

void DisplayConnection::InitRendering()
{
    if (m_Surface)
        return;
    const int32_t api = RovedSelectedRenderingAPI();
    // Metal surfaces come with the Metal device; only OpenGL ES ones exist here.
    if (api != kRenderingAPIOpenGLES2 && api != kRenderingAPIOpenGLES3)
        return;
    auto* surface = new RovedDisplaySurfaceGLES();
    surface->layer = m_Layer.get();
    // The context joins the share group of the main shared context, so textures and renderbuffers
    // made in one can be used in the other. With no parent the context is null, which
    // RecreateSurface tests before it builds.
    surface->context = NewSharedContext(GLESContextGetMainShared());
    surface->api = api;
    m_Surface = surface;
}

bool DisplayConnection::SystemBuffersExist() const
{
    const auto* surface = SurfaceGLES();
    return surface && surface->systemFramebuffer != 0;
}

void DisplayConnection::RecreateSurface(const RenderingSurfaceParams& p)
{
    // Makes the surface on the first call and leaves an existing one alone.
    InitRendering();
    RovedDisplaySurfaceGLES* s = SurfaceGLES();
    // Without the device's GL (its context failed) there is nothing to build with.
    if (!s || !s->context || !DisplayGlueGLES::Get())
        return;
    const float scale = m_View ? float(m_View->ContentScaleFactor()) : ScreenScaleFactor(m_Screen);
    // Without a view the size stays as the constructor took it from the screen's mode, already in
    // pixels.
    if (m_View)
        m_ScreenSize = CGSize{m_View->Bounds().size.width * scale, m_View->Bounds().size.height * scale};
    const uint32_t newSystemWidth = uint32_t(m_ScreenSize.width);
    const uint32_t newSystemHeight = uint32_t(m_ScreenSize.height);
    const RenderingFlagsGLES& flags = GetRenderingFlagsGLES();

    // These comparisons need the old values, so they must all be made before the fields are
    // overwritten below.
    const bool systemSizeChanged = s->systemWidth != newSystemWidth || s->systemHeight != newSystemHeight;
    const bool msaaChanged = flags.msaaSupported && s->sampleCount != p.sampleCount;
    // A render size of 0 or less means the screen's size. With an old target of 640 on a system
    // width of 1280, a request of 0 counts as a change and the target becomes 1280; a request of
    // 640 does not.
    const bool targetSizeChanged = (p.renderWidth > 0 && uint32_t(p.renderWidth) != s->targetWidth) ||
                                   (p.renderHeight > 0 && uint32_t(p.renderHeight) != s->targetHeight) ||
                                   (p.renderWidth <= 0 && s->targetWidth != s->systemWidth) ||
                                   (p.renderHeight <= 0 && s->targetHeight != s->systemHeight);
    const bool textureCacheChanged = s->useTextureCache != p.useTextureCache;
    const bool depthChanged = s->disableDepthAndStencil != p.disableDepthAndStencil;

    s->disableDepthAndStencil = p.disableDepthAndStencil;
    s->systemWidth = newSystemWidth;
    s->systemHeight = newSystemHeight;
    s->targetWidth = p.renderWidth > 0 ? uint32_t(p.renderWidth) : s->systemWidth;
    s->targetHeight = p.renderHeight > 0 ? uint32_t(p.renderHeight) : s->systemHeight;
    // Stored as 0 where multisampling is unsupported, whatever was asked; msaaChanged leaves that
    // case out, so the difference does not cause a rebuild on each call.
    s->sampleCount = flags.msaaSupported ? p.sampleCount : 0;
    s->useTextureCache = p.useTextureCache;
    s->srgb = p.srgb;

    // The layer gets its pixel size before the screen stage, which takes the colour storage from
    // this layer.
    m_Layer->pixelWidth = s->systemWidth;
    m_Layer->pixelHeight = s->systemHeight;
    bool anyStage = false;
    // The stages run in this order because later ones lean on earlier ones: the screen stage sets
    // the colour format the multisampled target uses, and depth is attached to whichever
    // framebuffer the first two leave for drawing.
    if (systemSizeChanged || !SystemBuffersExist())
    {
        BuildScreenBuffersGLES(*s);
        anyStage = true;
    }
    if (systemSizeChanged || targetSizeChanged || msaaChanged || textureCacheChanged)
    {
        BuildTargetBuffersGLES(*s);
        anyStage = true;
    }
    // Depth has the target's size and sample count, so it is rebuilt when either changes. A new
    // system size counts as well, since freeing the screen buffers can delete the depth
    // renderbuffer with them.
    if (systemSizeChanged || targetSizeChanged || msaaChanged || depthChanged)
    {
        BuildDepthBufferGLES(*s);
        anyStage = true;
    }
    // The engine's handles name the GL objects, so any rebuilt stage means wrapping them anew.
    if (anyStage)
        WrapEngineBuffersGLES(*s);
}

void DisplayConnection::RequestRenderingResolution(CGSize size)
{
    // Only noted here; Present applies it after showing a frame. Several requests before that
    // leave just the last one in force.
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

void DisplayConnection::Present()
{
    RovedDisplaySurfaceGLES* s = SurfaceGLES();
    if (!s || !DisplayGlueGLES::Get())
        return;
    PreparePresentGLES(*s);
    PresentScreenGLES(*s);
    // The resize waits until the finished frame is on the screen, because rebuilding frees the
    // buffers that frame was drawn in. The other settings are carried over from the surface.
    if (m_NeedRecreateSurface)
    {
        RenderingSurfaceParams params;
        params.sampleCount = s->sampleCount;
        params.renderWidth = int32_t(m_RequestedRenderingSize.width);
        params.renderHeight = int32_t(m_RequestedRenderingSize.height);
        params.srgb = s->srgb;
        params.disableDepthAndStencil = s->disableDepthAndStencil;
        params.useTextureCache = s->cvTextureCache != nullptr;
        RecreateSurface(params);
        m_NeedRecreateSurface = false;
        // Stores the size really in use: a request of 0 x 0 on a 1920 x 1080 screen reads 1920 x
        // 1080 afterwards.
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
    for (UIScreen* screen : UIScreen::Screens())
        RegisterScreen(screen);
    // A plain pointer into the list. Each connection is held by its own unique_ptr, so the pointer
    // stays good when the list grows. It is null if the main screen was not among the screens.
    m_MainDisplay = Display(&UIScreen::MainScreen());
}

DisplayManager::~DisplayManager()
{
    // The observers captured this manager's address, so they must be gone before it is.
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);
}

void DisplayManager::Initialize()
{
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
    RegisterScreen(screen);
    UpdateDisplayListInRoved();
}

void DisplayManager::ScreenDidDisconnect(UIScreen* screen)
{
    auto found = std::find_if(m_Connections.begin(), m_Connections.end(),
                              [screen](const auto& entry) { return entry.first == screen; });
    // An unknown screen is passed over, but the engine's display list is still refreshed below.
    if (found != m_Connections.end())
    {
        // Cameras must stop targeting the buffers before they are freed with the connection.
        if (const RovedDisplaySurfaceBase* surface = found->second->Surface())
            ReleaseDisplayRenderBuffers(surface->engineColorBuffer, surface->engineDepthBuffer);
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
    for (const auto& [screen, connection] : m_Connections)
        if (connection->Surface())
            block(*connection);
}

void DisplayManager::StartFrameRendering()
{
    EnumerateDisplays(
        [](DisplayConnection& connection)
        {
            if (auto* surface = connection.SurfaceGLES())
                BeginDisplayFrameGLES(*surface);
        });
}

void DisplayManager::EndFrameRendering()
{
    EnumerateDisplays(
        [](DisplayConnection& connection)
        {
            if (auto* surface = connection.SurfaceGLES())
                EndDisplayFrameGLES(*surface);
        });
}

void DisplayManager::Present()
{
    EnumerateDisplays([](DisplayConnection& connection) { connection.Present(); });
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
    // CreateView refuses the main screen, so its view must exist before this is called for it.
    if (!connection.View())
        connection.CreateView(true);
    const auto* surface = connection.SurfaceGLES();
    // A surface whose buffers were never built counts as missing. The default parameters ask for
    // no render size of their own, apart from the project's depth setting.
    if (!surface || surface->systemFramebuffer == 0)
    {
        RenderingSurfaceParams params;
        params.disableDepthAndStencil = GetDisableDepthAndStencilSetting();
        connection.RecreateSurface(params);
        // Building a second display touches its own context, so the main display's context is made
        // current again and its frame begun before the engine goes on drawing.
        if (DisplayConnection* main = DisplayManager::Instance().MainDisplay())
            if (auto* mainSurface = main->SurfaceGLES())
            {
                EAGLContext::SetCurrentContext(mainSurface->context.get());
                BeginDisplayFrameGLES(*mainSurface);
            }
    }
}

void GetDisplayRenderingSize(UIScreen* screen, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = DisplayManager::Instance().Display(screen);
    // For an unknown screen, or when no surface could be made, width and height are left
    // untouched, so the caller should set them beforehand.
    if (!connection)
        return;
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

EAGLContext* GetMainDisplayGLESContext()
{
    // Null until the main display has a surface; NewTextureCache then falls back on the current
    // context.
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    auto* surface = main ? main->SurfaceGLES() : nullptr;
    return surface ? surface->context.get() : nullptr;
}
