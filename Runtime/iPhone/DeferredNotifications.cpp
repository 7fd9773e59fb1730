#include "Runtime/iPhone/DeferredNotifications.h"

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Player/Player.h"

namespace
{
enum PendingEvent
{
    kDisplaysUpdated,
    kBannerClicked,
    kBannerLoaded,
    kBannerFailedToLoad,
    kInterstitialLoaded,
    kInterstitialViewed,
    kPause,
    kResume,
    kPendingEventCount
};

bool gPending[kPendingEventCount];
bool gPauseNotificationDeferred = false;

using CoreMethod = ScriptingMethodPtr CoreScriptingClasses::*;

// The managed static method each event fires; the pause events are messages.
constexpr CoreMethod kEventMethods[kPendingEventCount] = {
    &CoreScriptingClasses::displayFireDisplaysUpdated,
    &CoreScriptingClasses::adBannerViewFireBannerWasClicked,
    &CoreScriptingClasses::adBannerViewFireBannerWasLoaded,
    &CoreScriptingClasses::adBannerViewFireBannerFailedToLoad,
    &CoreScriptingClasses::adInterstitialAdFireInterstitialWasLoaded,
    &CoreScriptingClasses::adInterstitialAdFireInterstitialWasViewed,
    nullptr,
    nullptr,
};

void InvokeStatic(CoreMethod method)
{
    const CoreScriptingClasses* classes = GetCoreScriptingClassesIfBuilt();
    if (classes == nullptr || classes->*method == nullptr)
        return;
    ScriptingInvocation invocation(classes->*method);
    invocation.Invoke(nullptr);
}
} // namespace

void NotifyDisplaysUpdated()
{
    gPending[kDisplaysUpdated] = true;
}

void NotifyBannerClicked()
{
    gPending[kBannerClicked] = true;
}

void NotifyBannerLoaded()
{
    gPending[kBannerLoaded] = true;
}

void NotifyBannerFailedToLoad()
{
    gPending[kBannerFailedToLoad] = true;
}

void NotifyInterstitialLoaded()
{
    gPending[kInterstitialLoaded] = true;
}

void NotifyInterstitialViewed()
{
    gPending[kInterstitialViewed] = true;
}

void DeferPauseNotification()
{
    gPending[kPause] = true;
    gPauseNotificationDeferred = true;
}

void DeferResumeNotification()
{
    gPending[kResume] = true;
    gPauseNotificationDeferred = true;
}

bool IsPauseNotificationDeferred()
{
    return gPauseNotificationDeferred;
}

void ClearPauseNotificationDeferral()
{
    gPauseNotificationDeferred = false;
}

void DispatchPendingShellEvents()
{
    for (int event = 0; event < kPendingEventCount; ++event)
    {
        if (!gPending[event])
            continue;
        gPending[event] = false;
        if (event == kPause || event == kResume)
            BroadcastApplicationPause(event == kPause);
        else
            InvokeStatic(kEventMethods[event]);
    }
}
