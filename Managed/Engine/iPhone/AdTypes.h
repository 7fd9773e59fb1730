#pragma once

// The managed ad types: thin objects over the platform's banner and interstitial
// ads. The engine fires their static events from its pending-event flags; a
// collected object releases its platform ad. Nothing here creates ads or assigns
// the handlers: scripts subscribe through the static slots.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine::iOS
{
struct AdEventHandler : System::MulticastDelegate
{
    void Invoke() { ri2var::InvokeDelegate<void>(this); }
    static void Describe(ri2var::ClassBuilder<AdEventHandler>& c);
};

namespace AdCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.iOS.ADBannerView::Native_DestroyBanner(System.IntPtr)", void(void*)>
    Native_DestroyBanner;
inline constexpr InternalCall<"RovedEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial(System.IntPtr)",
                              void(void*)>
    Native_DestroyInterstitial;
} // namespace AdCalls

struct ADBannerView : System::Object
{
    void* m_Ptr;

    static inline AdEventHandler* onBannerWasClicked;
    static inline AdEventHandler* onBannerWasLoaded;
    static inline AdEventHandler* onBannerFailedToLoad;

    void Finalize();
    static void FireBannerWasClicked();
    static void FireBannerWasLoaded();
    static void FireBannerFailedToLoad();

    static void Describe(ri2var::ClassBuilder<ADBannerView>& c);
};

struct ADInterstitialAd : System::Object
{
    void* m_Ptr;

    static inline AdEventHandler* onInterstitialWasLoaded;
    static inline AdEventHandler* onInterstitialWasViewed;

    void Finalize();
    static void FireInterstitialWasLoaded();
    static void FireInterstitialWasViewed();

    static void Describe(ri2var::ClassBuilder<ADInterstitialAd>& c);
};
} // namespace RovedEngine::iOS
