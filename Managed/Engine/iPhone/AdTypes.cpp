/*
 * Passes platform ad events on to script handlers and ends a platform ad when its managed object
 * is collected. The Fire methods are static and read static slots, so a handler is told what
 * happened but not which ad it concerns. The finalisers hand the object's m_Ptr to the matching
 * native destroy call.
 */
#include "Managed/Engine/iPhone/AdTypes.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Mono/HandleHolder.h"

using namespace ri2var;

namespace RovedEngine::iOS
{
namespace
{
// An event without a subscriber is normal, so an empty slot is passed over and raises nothing.
void InvokeIfSet(AdEventHandler* handler)
{
    if (handler != nullptr)
        handler->Invoke();
}
} // namespace

void AdEventHandler::Describe(ClassBuilder<AdEventHandler>& c)
{
    c.Name("RovedEngine.iOS", "AdEventHandler").Parent<System::MulticastDelegate>().Sealed().Method<&AdEventHandler::Invoke>(
        "Invoke");
}

// Nothing else here destroys the banner, so a script that drops its last reference still has it
// until the collector finalises the object.
void ADBannerView::Finalize()
{
    FinalizeAfterRelease(this, [this] { AdCalls::Native_DestroyBanner(m_Ptr); });
}

void ADBannerView::FireBannerWasClicked()
{
    InvokeIfSet(onBannerWasClicked);
}

void ADBannerView::FireBannerWasLoaded()
{
    InvokeIfSet(onBannerWasLoaded);
}

void ADBannerView::FireBannerFailedToLoad()
{
    InvokeIfSet(onBannerFailedToLoad);
}

void ADBannerView::Describe(ClassBuilder<ADBannerView>& c)
{
    using Self = ADBannerView;
    c.Name("RovedEngine.iOS", "ADBannerView")
        .Sealed()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(onBannerWasClicked)
        .RI2VAR_STATIC_FIELD(onBannerWasLoaded)
        .RI2VAR_STATIC_FIELD(onBannerFailedToLoad)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(FireBannerWasClicked)
        .RI2VAR_METHOD(FireBannerWasLoaded)
        .RI2VAR_METHOD(FireBannerFailedToLoad);
}

// Needs the interstitial's own destroy call: m_Ptr is an untyped pointer, so the compiler would
// accept the banner's just as well.
void ADInterstitialAd::Finalize()
{
    FinalizeAfterRelease(this, [this] { AdCalls::Native_DestroyInterstitial(m_Ptr); });
}

void ADInterstitialAd::FireInterstitialWasLoaded()
{
    InvokeIfSet(onInterstitialWasLoaded);
}

void ADInterstitialAd::FireInterstitialWasViewed()
{
    InvokeIfSet(onInterstitialWasViewed);
}

void ADInterstitialAd::Describe(ClassBuilder<ADInterstitialAd>& c)
{
    using Self = ADInterstitialAd;
    c.Name("RovedEngine.iOS", "ADInterstitialAd")
        .Sealed()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(onInterstitialWasLoaded)
        .RI2VAR_STATIC_FIELD(onInterstitialWasViewed)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(FireInterstitialWasLoaded)
        .RI2VAR_METHOD(FireInterstitialWasViewed);
}
} // namespace RovedEngine::iOS
