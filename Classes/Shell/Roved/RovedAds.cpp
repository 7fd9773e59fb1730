/*
 * Places banner ads in a parent view and runs the load, show and reload cycle of full-screen ads,
 * passing their events to the engine as notifications. Changes to a banner's layout, position or
 * visibility are stored first and then applied by one shared layout step. A full-screen ad listens
 * to view controller events only from being shown until the view reappears, which pauses and
 * resumes the player. Work posted to the main run loop either owns what it touches or checks a
 * shared flag first.
 */
#include "Classes/Shell/Roved/RovedAds.h"

#include "Runtime/iPhone/ShellEntryPoints.h"

#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIScreen.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iPhone/DeferredNotifications.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/TouchInput.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Flexible width and flexible height.
constexpr uint32_t kFlexibleSize = 18;
// Reloads after failures in a row wait at most 2^6 = 64 seconds.
constexpr int kMaxRetryDoublings = 6;

enum Place : int32_t
{
    kPlaceStart = 0,
    kPlaceEnd = 1,
    kPlaceCentre = 2,
    kPlaceManual = 3,
};

// Moves the view without resizing it: a 320 by 50 view centred on (160, 455) gets its origin at
// (0, 430).
void SetCenter(UIView& view, CGPoint center)
{
    CGRect frame = view.Frame();
    frame.origin = CGPoint{center.x - frame.size.width / 2, center.y - frame.size.height / 2};
    view.SetFrame(frame);
}
} // namespace

// ---- RovedADBanner ----

RovedADBanner::RovedADBanner(UIView& parent, int32_t layout, ADAdType type)
{
    m_Listener.interfaceWillChangeOrientation = [this](const NSNotification&) { InterfaceWillChangeOrientation(); };
    m_Listener.interfaceDidChangeOrientation = [this](const NSNotification&) { InterfaceDidChangeOrientation(); };
    RegisterViewControllerListener(m_Listener);

    m_View = std::make_shared<ADBannerView>(type);
    m_View->SetContentScaleFactor(UIScreen::MainScreen().Scale());
    m_View->SetFrame(CGRect{{}, parent.Bounds().size});
    m_View->SetAutoresizingMask(kFlexibleSize);
    m_View->SetDelegate(this);

    m_BannerLayout = layout;
    m_ShowingBanner = false;
    // The view needs its parent before the first layout, which does nothing without a superview.
    parent.AddSubview(m_View);
    LayoutBannerImpl();
    RegisterTouchView(m_View.get(), kTouchViewOwnCoordinates);
}

RovedADBanner::~RovedADBanner()
{
    // Listener, touch view and delegate are detached while m_View is still set, so no event
    // reaches a half-destroyed banner. The posted block then takes over this object's reference
    // and keeps the view alive until it is removed from its parent.
    UnregisterViewControllerListener(m_Listener);
    UnregisterTouchView(m_View.get());
    m_View->SetDelegate(nullptr);
    NSRunLoop::Main().PerformBlock([view = std::move(m_View)] { view->RemoveFromSuperview(); });
}

void RovedADBanner::LayoutBanner(int32_t layout)
{
    m_BannerLayout = layout;
    LayoutBannerImpl();
}

void RovedADBanner::PositionForUserLayout(CGPoint center)
{
    m_UserLayoutCenter = center;
    LayoutBannerImpl();
}

void RovedADBanner::ShowBanner(bool show)
{
    // Unhidden for both values, since an orientation change may have hidden the view; the layout
    // alone moves it on or off the screen.
    m_View->SetHidden(false);
    m_ShowingBanner = show;
    LayoutBannerImpl();
}

CGFloat RovedADBanner::LayoutXImpl(const UIView& parent) const
{
    const CGFloat width = parent.Bounds().size.width;
    const bool rectangle = m_View->AdType() == ADAdTypeMediumRectangle;
    if (!rectangle)
        return width / 2;
    if (m_BannerLayout == kLayoutManual)
        return m_UserLayoutCenter.x;
    const CGFloat half = m_View->Bounds().size.width / 2;
    // Layout 9 is binary 1001: bits 2-3 give 2, the centre, and bits 0-1 give 1, the bottom. A 300
    // by 250 rectangle in a 768 by 1024 parent is then centred on (384, 899).
    switch ((m_BannerLayout >> 2) & 3)
    {
    case kPlaceStart:
        return half;
    case kPlaceEnd:
        return width - half;
    case kPlaceCentre:
        return width / 2;
    default:
        return m_UserLayoutCenter.x;
    }
}

CGFloat RovedADBanner::LayoutYImpl(const UIView& parent) const
{
    const CGFloat height = parent.Bounds().size.height;
    const CGFloat bannerHeight = m_View->Bounds().size.height;
    // Tested before the manual layout, so a banner that is not showing leaves the screen in every
    // layout. With height 480 and a 50 high banner the centre is 530 and the top edge 505, below
    // the parent.
    if (!m_ShowingBanner)
        return height + bannerHeight;
    if (m_BannerLayout == kLayoutManual)
        return m_UserLayoutCenter.y;
    // Other types keep only bit 0, so layout 2 means centre for a rectangle but top for them.
    const int32_t place = m_View->AdType() == ADAdTypeMediumRectangle ? (m_BannerLayout & 3) : (m_BannerLayout & 1);
    switch (place)
    {
    case kPlaceStart:
        return bannerHeight / 2;
    case kPlaceEnd:
        return height - bannerHeight / 2;
    case kPlaceCentre:
        return height / 2;
    default:
        return m_UserLayoutCenter.y;
    }
}

void RovedADBanner::LayoutBannerImpl()
{
    UIView* parent = m_View->Superview();
    if (parent == nullptr)
        return;
    // The fitted size first, so that the edges are measured with the banner's own size.
    const CGSize fitted = m_View->SizeThatFits(parent->Bounds().size);
    const CGPoint origin = m_View->Bounds().origin;
    m_View->SetBounds(CGRect{origin, fitted});
    SetCenter(*m_View, CGPoint{LayoutXImpl(*parent), LayoutYImpl(*parent)});
    parent->SetNeedsLayout();
    parent->LayoutIfNeeded();
}

void RovedADBanner::InterfaceWillChangeOrientation()
{
    m_View->SetHidden(true);
}

void RovedADBanner::InterfaceDidChangeOrientation()
{
    // A banner that was not showing stays hidden after the turn until ShowBanner is called.
    if (m_ShowingBanner)
        m_View->SetHidden(false);
    LayoutBannerImpl();
}

bool RovedADBanner::BannerViewActionShouldBegin(ADBannerView&, bool willLeaveApplication)
{
    // An ad that leaves the application does not pause the player here.
    if (!willLeaveApplication)
        SetPlayerPaused(true);
    return true;
}

void RovedADBanner::BannerViewActionDidFinish(ADBannerView&)
{
    SetPlayerPaused(false);
    NotifyBannerClicked();
}

void RovedADBanner::BannerViewDidLoadAd(ADBannerView&)
{
    NotifyBannerLoaded();
}

void RovedADBanner::BannerViewDidFailToReceiveAd(ADBannerView&, const NSErrorRef& error)
{
    PrintConsole("ADBannerView error: %s\n", error ? error->localizedDescription.c_str() : "");
    // A later successful load only notifies; the banner stays off the screen until
    // ShowBanner(true).
    m_ShowingBanner = false;
    NotifyBannerFailedToLoad();
    LayoutBannerImpl();
}

// ---- RovedInterstitialAd ----

RovedInterstitialAd::RovedInterstitialAd(UIViewController& presentController, bool autoReload)
    : m_PresentController(&presentController), m_AutoReload(autoReload)
{
    // The callbacks are only prepared here; Show registers them. The controller is kept as a plain
    // pointer and must outlive any call to Show.
    m_Listener.viewDidDisappear = [this](const NSNotification&) { ViewDidDisappear(); };
    m_Listener.viewWillAppear = [this](const NSNotification&) { ViewWillAppear(); };
    LoadAD();
}

RovedInterstitialAd::~RovedInterstitialAd()
{
    *m_Alive = false;
    if (m_Listening)
        UnregisterViewControllerListener(m_Listener);
    UnloadAD();
}

void RovedInterstitialAd::LoadAD()
{
    // The old ad may still be held by someone who got it from Interstitial(), so it is cut off
    // from this object before being replaced.
    if (m_Interstitial)
        m_Interstitial->SetDelegate(nullptr);
    m_Interstitial = ADInterstitialAd::Create(this);
}

void RovedInterstitialAd::UnloadAD()
{
    if (m_Interstitial)
        m_Interstitial->SetDelegate(nullptr);
    m_Interstitial.reset();
}

void RovedInterstitialAd::HandleReloadAD()
{
    UnloadAD();
    // Without auto reload the ad stays null until ReloadAD is called.
    if (m_AutoReload)
        LoadAD();
}

void RovedInterstitialAd::ReloadAD()
{
    UnloadAD();
    LoadAD();
}

void RovedInterstitialAd::Show()
{
    if (!m_Listening)
    {
        // Registered before presenting, so that the disappearance of the game's view is already
        // heard and pauses the player.
        RegisterViewControllerListener(m_Listener);
        m_Listening = true;
    }
    m_DidShowAd = true;
    if (m_Interstitial)
        m_Interstitial->PresentFromViewController(*m_PresentController);
}

void RovedInterstitialAd::ViewDidDisappear()
{
    SetPlayerPaused(true);
}

void RovedInterstitialAd::ViewWillAppear()
{
    SetPlayerPaused(false);
    if (m_Listening)
    {
        // Listening ends with the first reappearance, so later view changes unrelated to an ad do
        // not pause the player.
        UnregisterViewControllerListener(m_Listener);
        m_Listening = false;
    }
}

bool RovedInterstitialAd::InterstitialAdActionShouldBegin(ADInterstitialAd&, bool)
{
    NotifyInterstitialViewed();
    return true;
}

void RovedInterstitialAd::InterstitialAdDidLoad(ADInterstitialAd&)
{
    m_FailedLoads = 0;
    NotifyInterstitialLoaded();
}

void RovedInterstitialAd::InterstitialAdDidFail(ADInterstitialAd&, const NSErrorRef& error)
{
    PrintConsole("ADInterstitialAd error: %s\n", error ? error->localizedDescription.c_str() : "");
    // Counts failures in a row; only a successful load sets it back to 0.
    const int failuresBefore = m_FailedLoads++;
    if (failuresBefore == 0)
    {
        ReloadAD();
        return;
    }
    // Nothing to show until the reload: the failed ad goes now.
    UnloadAD();
    // The second failure has failuresBefore 1 and waits 1 second, the third 2 seconds, the eighth
    // 64; the cap keeps it at 64 from there on.
    const double delay = double(1 << std::min(failuresBefore - 1, kMaxRetryDoublings));
    NSRunLoop::Main().PerformAfterDelay(delay,
                                        [this, alive = m_Alive]
                                        {
                                            // The flag is read first because this object may be
                                            // gone by now; the block's own copy keeps the flag
                                            // alive. If ReloadAD has made an ad in the meantime,
                                            // that ad is kept.
                                            if (*alive && !m_Interstitial)
                                                LoadAD();
                                        });
}

void RovedInterstitialAd::InterstitialAdDidUnload(ADInterstitialAd&)
{
    HandleReloadAD();
}

void RovedInterstitialAd::InterstitialAdActionDidFinish(ADInterstitialAd&)
{
    // One Show leads to at most one reload from here, even if the finish is reported twice.
    if (!m_DidShowAd)
        return;
    m_DidShowAd = false;
    // Posted, so that the ad is not released while its own callback is still running.
    NSRunLoop::Main().PerformBlock(
        [this, alive = m_Alive]
        {
            if (*alive)
                HandleReloadAD();
        });
}

// ---- Release from managed code ----

void DestroyAdBanner(void* banner)
{
    // A cast from void* adjusts nothing, so the pointer must have been a RovedADBanner* when it
    // was handed out, not a pointer to its delegate base.
    DestroyBanner(static_cast<RovedADBanner*>(banner));
}

void DestroyInterstitialAd(void* ad)
{
    DestroyInterstitial(static_cast<RovedInterstitialAd*>(ad));
}

void DestroyBanner(RovedADBanner* banner)
{
    delete banner;
}

void DestroyInterstitial(RovedInterstitialAd* ad)
{
    // Runs the destructor, which clears the shared flag, so reloads still waiting in the run loop
    // do nothing.
    delete ad;
}
