#pragma once

#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/ShellEntryPoints.h"

#include "Classes/Shell/PluginListeners.h"
#include "Classes/Shell/Roved/CVTextureCache.h"
#include "External/Metal/MetalStandIn.h"
#include "External/UIKit/CGGeometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CAEAGLLayer;
class EAGLContext;
class UIScreen;
class UIView;
class UIWindow;
struct RovedDisplaySurfaceGLES;
struct RovedDisplaySurfaceMTL;

// The rendering surface of one screen: its GPU objects and the engine's handles
// that wrap them. Extended by the API's own structure.
struct RovedDisplaySurfaceBase
{
    RenderBufferHandle engineColorBuffer = nullptr;
    RenderBufferHandle engineDepthBuffer = nullptr;
    RenderBufferHandle systemColorBuffer = nullptr; // only while a separate target exists
    RenderBufferHandle systemDepthBuffer = nullptr; // a size-only placeholder
    // The video texture cache a pixel-buffer target is made through, when
    // useTextureCache asked for one and the cache could be made.
    CVTextureCacheRef cvTextureCache;
    CVTextureCacheTextureRef cvTextureCacheTexture;
    CVPixelBufferRef cvImageBuffer;
    uint32_t targetWidth = 0, targetHeight = 0;
    uint32_t systemWidth = 0, systemHeight = 0;
    int32_t sampleCount = 0;
    int32_t useTextureCache = 0;
    int32_t srgb = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t screenshotEnabled = 0;
    int32_t api = 0;
};

// Makes the surface's pixel-buffer target through a new texture cache; false,
// with nothing kept, when the cache or its texture cannot be made (the caller
// then makes a plain texture).
bool BuildCacheBackedTarget(RovedDisplaySurfaceBase& surface);

// One screen's window, view and rendering surface.
class DisplayConnection
{
public:
    explicit DisplayConnection(UIScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    void CreateWithWindowAndView(std::shared_ptr<UIWindow> window, std::shared_ptr<UIView> view);
    void CreateView(bool rendering, bool showRightAway = true);
    void ShouldShowWindow(bool show);
    void InitRendering();
    void RecreateSurface(const RenderingSurfaceParams& params);
    void RequestRenderingResolution(CGSize size);
    // The surface's present, then a resolution asked for since the last one.
    void Present();
    // The API's present alone (the render thread's part under a threaded device);
    // false without a surface to present.
    bool PresentSurface();
    // Rebuilds the surface at the requested resolution, if one was asked for (main thread).
    void ApplyRequestedResolution();

    UIScreen* Screen() const { return m_Screen; }
    UIWindow* Window() const { return m_Window.get(); }
    UIView* View() const { return m_View.get(); }
    CGSize ScreenSize() const { return m_ScreenSize; }
    CGSize RequestedRenderingSize() const { return m_RequestedRenderingSize; }
    RovedDisplaySurfaceBase* Surface() const { return m_Surface; }
    RovedDisplaySurfaceGLES* SurfaceGLES() const;
    RovedDisplaySurfaceMTL* SurfaceMTL() const;
    CAEAGLLayer* Layer() const { return m_Layer.get(); }

private:
    void RecreateSurfaceGLES(const RenderingSurfaceParams& params);
    void RecreateSurfaceMTL(const RenderingSurfaceParams& params);
    void FreeSurface();

    UIScreen* m_Screen;
    std::shared_ptr<UIWindow> m_Window;
    std::shared_ptr<UIView> m_View;
    // The OpenGL ES layer behind the view (on Metal the view has a layer of its own).
    std::unique_ptr<CAEAGLLayer> m_Layer;
    CGSize m_ScreenSize;
    RovedDisplaySurfaceBase* m_Surface = nullptr;
    bool m_NeedRecreateSurface = false;
    CGSize m_RequestedRenderingSize{-1, -1};
};

// The process's displays: one connection per screen, and the per-frame start,
// end and present of every display that has a surface. Screens plugged in or
// out while the app runs are heard through the platform's screen
// notifications, and the engine is told the new list each time.
class DisplayManager
{
public:
    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    // Reports a second call and keeps the existing instance.
    static void Initialize();
    static DisplayManager& Instance();
    // Drops every connection (tests, process end).
    static void Shutdown();

    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    uint64_t DisplayCount() const { return m_Connections.size(); }
    bool DisplayAvailable(UIScreen* screen) const { return Display(screen) != nullptr; }
    DisplayConnection* Display(UIScreen* screen) const;
    void EnumerateDisplays(const std::function<void(DisplayConnection&)>& block);
    // Hands the engine the screens that have a connection.
    void UpdateDisplayListInRoved();
    void StartFrameRendering();
    void EndFrameRendering();
    void Present();
    // Present's two parts, for a present that runs on a render thread.
    void PresentSurfaces();
    void ApplyRequestedResolutions();

private:
    DisplayManager();
    void RegisterScreen(UIScreen* screen);
    void ScreenDidConnect(UIScreen* screen);
    void ScreenDidDisconnect(UIScreen* screen);

    std::vector<std::pair<UIScreen*, std::unique_ptr<DisplayConnection>>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
};

// nativeScale when the screen has one (1.0 for NaN), else scale.
float ScreenScaleFactor(UIScreen* screen);

// The engine's display queries.
uint32_t RequestDisplayCount();
void EnsureDisplaySurface(DisplayConnection& connection);
EAGLContext* GetMainDisplayGLESContext();
