#pragma once

#include "External/Foundation/NSNotificationCenter.h"

#include <functional>
#include <memory>
#include <vector>

// How plug-ins and shell components hook into the app without subclassing the
// application controller. A listener sets only the handlers it needs;
// registration subscribes exactly those. Main thread only.

using NotificationHandler = std::function<void(const NSNotification&)>;

// The application's lifecycle notifications.
struct LifeCycleListener
{
    NotificationHandler didFinishLaunching;
    NotificationHandler didBecomeActive;
    NotificationHandler willResignActive;
    NotificationHandler didEnterBackground;
    NotificationHandler willEnterForeground;
    NotificationHandler willTerminate;
};

// The shell's view notifications ("kRovedViewWillAppear", ...).
struct RovedViewControllerListener
{
    NotificationHandler viewDidLayoutSubviews;
    NotificationHandler viewDidDisappear;
    NotificationHandler viewWillDisappear;
    NotificationHandler viewDidAppear;
    NotificationHandler viewWillAppear;
    NotificationHandler interfaceWillChangeOrientation;
    NotificationHandler interfaceDidChangeOrientation;
};

// The listener is observed under its address until unregistered; it must live
// that long.
void RegisterLifeCycleListener(const LifeCycleListener& listener);
void UnregisterLifeCycleListener(const LifeCycleListener& listener);
void RegisterViewControllerListener(const RovedViewControllerListener& listener);
void UnregisterViewControllerListener(const RovedViewControllerListener& listener);

// A plug-in whose own threads release through the engine's allocators stops them
// here before the engine quits (its clean-up takes those allocators down); the
// stops run in the order registered. Registered once, at process start.
void RegisterPluginWorkersStop(void (*stop)());
// Runs the registered stops (the engine's quit calls it before its clean-up).
void StopPluginWorkers();

struct RovedDisplaySurfaceBase;

// What the main display's surface is rebuilt with; a render delegate may change it.
struct RenderingSurfaceParams
{
    int32_t sampleCount = 0;
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    bool srgb = false;
    bool disableDepthAndStencil = false;
    bool useTextureCache = false;
};

// The one render plug-in delegate of the application controller: it hears about
// the main display's surface and, once the display exists, the lifecycle.
class RenderPluginDelegate
{
public:
    virtual ~RenderPluginDelegate();

    // Once, when graphics start; registers the lifecycle handlers.
    virtual void MainDisplayInited(RovedDisplaySurfaceBase* surface);
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams& /*params*/) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnFrameResolved() {}

    // The main display's surface, owned by its display.
    RovedDisplaySurfaceBase* MainDisplaySurface() const { return m_MainDisplaySurface; }
    // The lifecycle handlers this delegate listens with (empty by default).
    LifeCycleListener& LifeCycle() { return m_LifeCycle; }

private:
    RovedDisplaySurfaceBase* m_MainDisplaySurface = nullptr;
    LifeCycleListener m_LifeCycle;
    bool m_Registered = false;
};

// Several render delegates behind one: each call goes to every delegate in order.
class RenderPluginArrayDelegate final : public RenderPluginDelegate
{
public:
    explicit RenderPluginArrayDelegate(std::vector<std::shared_ptr<RenderPluginDelegate>> delegateArray);

    // Each delegate registers its own lifecycle handlers when it is told of the
    // display, in this order, so each hears every notification once, in order.
    void MainDisplayInited(RovedDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams& params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;

    const std::vector<std::shared_ptr<RenderPluginDelegate>>& DelegateArray() const { return m_DelegateArray; }

private:
    std::vector<std::shared_ptr<RenderPluginDelegate>> m_DelegateArray;
};
