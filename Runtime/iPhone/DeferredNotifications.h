#pragma once

// Platform events that reach the engine when scripts must not run (inside the
// application's callbacks, just before the player pauses) only raise a pending
// flag; the frame delivers each pending event once, at a fixed point, with the
// scripts in their normal frame context. Main thread only.

void NotifyDisplaysUpdated();
void NotifyBannerClicked();
void NotifyBannerLoaded();
void NotifyBannerFailedToLoad();
void NotifyInterstitialLoaded();
void NotifyInterstitialViewed();
// "OnApplicationPause" with true (or false) is sent in the next frame instead of
// by SetPlayerPaused, which clears the deferral.
void DeferPauseNotification();
void DeferResumeNotification();
bool IsPauseNotificationDeferred();
void ClearPauseNotificationDeferral();

// Delivers every pending event once, in a fixed order: displays updated, the ad
// events, pause, resume.
void DispatchPendingShellEvents();
