/*
 * Subscribes plug-in listeners to application and view notifications through tables that pair a
 * handler member with a notification name. Registering and unregistering walk the same table, with
 * the listener's address as the observer key. The render delegate builds on this: its first
 * main-display call registers its lifecycle handlers and its destructor removes them, while the
 * array delegate passes each call on to the delegates it holds. A separate process-wide list keeps
 * the functions that stop plug-in workers.
 */
#include "Classes/Shell/PluginListeners.h"

#include "External/UIKit/UIApplication.h"

namespace
{
// The handler is a pointer to member, so one constant table serves every listener object of the
// type; the object is supplied only when the table is walked.
template <typename Listener> struct ListenerRow
{
    NotificationHandler Listener::*handler;
    const char* notification;
};

const ListenerRow<LifeCycleListener> kLifeCycleRows[] = {
    {&LifeCycleListener::didFinishLaunching, UIApplicationDidFinishLaunchingNotification},
    {&LifeCycleListener::didBecomeActive, UIApplicationDidBecomeActiveNotification},
    {&LifeCycleListener::willResignActive, UIApplicationWillResignActiveNotification},
    {&LifeCycleListener::didEnterBackground, UIApplicationDidEnterBackgroundNotification},
    {&LifeCycleListener::willEnterForeground, UIApplicationWillEnterForegroundNotification},
    {&LifeCycleListener::willTerminate, UIApplicationWillTerminateNotification},
};

const ListenerRow<RovedViewControllerListener> kViewRows[] = {
    {&RovedViewControllerListener::viewDidLayoutSubviews, "kRovedViewDidLayoutSubviews"},
    {&RovedViewControllerListener::viewDidDisappear, "kRovedViewDidDisappear"},
    {&RovedViewControllerListener::viewWillDisappear, "kRovedViewWillDisappear"},
    {&RovedViewControllerListener::viewDidAppear, "kRovedViewDidAppear"},
    {&RovedViewControllerListener::viewWillAppear, "kRovedViewWillAppear"},
    {&RovedViewControllerListener::interfaceWillChangeOrientation, "kRovedInterfaceWillChangeOrientation"},
    {&RovedViewControllerListener::interfaceDidChangeOrientation, "kRovedInterfaceDidChangeOrientation"},
};

// N is deduced from the table, so a row added there takes part in both registering and
// unregistering with no count to keep in step.
template <typename Listener, size_t N>
void RegisterListenerRows(const Listener& listener, const ListenerRow<Listener> (&rows)[N])
{
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    for (const ListenerRow<Listener>& row : rows)
    {
        const NotificationHandler& handler = listener.*row.handler;
        // A handler still empty here is not subscribed, even if it is set later. A listener with
        // only willTerminate set adds one observer, not six.
        if (handler)
            center.AddObserver(&listener, handler, row.notification);
    }
}

template <typename Listener, size_t N>
void UnregisterListenerRows(const Listener& listener, const ListenerRow<Listener> (&rows)[N])
{
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    // Removes under every name in the table without looking at the handlers, which may have been
    // changed since registration.
    for (const ListenerRow<Listener>& row : rows)
        center.RemoveObserver(&listener, row.notification);
}
} // namespace

namespace
{
std::vector<void (*)()>& PluginWorkersStops()
{
    // Created on first use and never destroyed, so a stop can be registered from another file's
    // static initialiser whatever the initialisation order.
    static auto* stops = new std::vector<void (*)()>;
    return *stops;
}
} // namespace

void RegisterPluginWorkersStop(void (*stop)())
{
    PluginWorkersStops().push_back(stop);
}

void StopPluginWorkers()
{
    // The list is not emptied, so a second call runs every stop again.
    for (void (*stop)() : PluginWorkersStops())
        stop();
}

void RegisterLifeCycleListener(const LifeCycleListener& listener)
{
    RegisterListenerRows(listener, kLifeCycleRows);
}

void UnregisterLifeCycleListener(const LifeCycleListener& listener)
{
    UnregisterListenerRows(listener, kLifeCycleRows);
}

void RegisterViewControllerListener(const RovedViewControllerListener& listener)
{
    RegisterListenerRows(listener, kViewRows);
}

void UnregisterViewControllerListener(const RovedViewControllerListener& listener)
{
    UnregisterListenerRows(listener, kViewRows);
}

RenderPluginDelegate::~RenderPluginDelegate()
{
    // The notification centre knows the listener by the address of m_LifeCycle, so it must be
    // removed while that member still exists.
    if (m_Registered)
        UnregisterLifeCycleListener(m_LifeCycle);
}

void RenderPluginDelegate::MainDisplayInited(RovedDisplaySurfaceBase* surface)
{
    // The surface is replaced on every call, but the handlers are registered only on the first;
    // registering again would subscribe them twice.
    m_MainDisplaySurface = surface;
    if (m_Registered)
        return;
    RegisterLifeCycleListener(m_LifeCycle);
    m_Registered = true;
}

RenderPluginArrayDelegate::RenderPluginArrayDelegate(std::vector<std::shared_ptr<RenderPluginDelegate>> delegateArray)
    : m_DelegateArray(std::move(delegateArray))
{
}

void RenderPluginArrayDelegate::MainDisplayInited(RovedDisplaySurfaceBase* surface)
{
    RenderPluginDelegate::MainDisplayInited(surface);
    for (const std::shared_ptr<RenderPluginDelegate>& delegate : m_DelegateArray)
        delegate->MainDisplayInited(surface);
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams& params)
{
    // All delegates get the same params object, so each sees the changes of those before it: if
    // the first sets sampleCount to 4 and the second to 2, the caller gets 2.
    for (const std::shared_ptr<RenderPluginDelegate>& delegate : m_DelegateArray)
        delegate->OnBeforeMainDisplaySurfaceRecreate(params);
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    for (const std::shared_ptr<RenderPluginDelegate>& delegate : m_DelegateArray)
        delegate->OnAfterMainDisplaySurfaceRecreate();
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    for (const std::shared_ptr<RenderPluginDelegate>& delegate : m_DelegateArray)
        delegate->OnFrameResolved();
}
