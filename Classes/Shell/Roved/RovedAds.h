#pragma once

#include "Classes/Shell/PluginListeners.h"
#include "External/iAd/iAd.h"

#include <cstdint>
#include <memory>

// Ads over the game view for the managed ad types: a banner placed by a layout
// code, and a full-screen interstitial presented from a view controller. Their
// events reach managed code through the engine's pending-event flags; the player
// pauses while an ad takes the screen. Main thread only.
//
// Layout code: -1 manual; otherwise bits 0-1 the vertical place (0 top,
// 1 bottom, 2 centre, 3 the manual centre's y) and bits 2-3 the horizontal
// place (0 left, 1 right, 2 centre, 3 the manual centre's x). A banner of
// type 0 uses only bit 0 vertically and is always centred horizontally.
class RovedADBanner : public ADBannerViewDelegate
{
public:
    static constexpr int32_t kLayoutManual = -1;

    RovedADBanner(UIView& parent, int32_t layout, ADAdType type = ADAdTypeBanner);
    ~RovedADBanner() override;
    RovedADBanner(const RovedADBanner&) = delete;
    RovedADBanner& operator=(const RovedADBanner&) = delete;

    void LayoutBanner(int32_t layout);
    // The centre the manual layout uses.
    void PositionForUserLayout(CGPoint center);
    // A cleared flag keeps the view unhidden but moves it below the screen.
    void ShowBanner(bool show);
    const std::shared_ptr<ADBannerView>& View() const { return m_View; }
    bool AdVisible() const { return m_ShowingBanner; }

    void BannerViewDidLoadAd(ADBannerView& banner) override;
    void BannerViewDidFailToReceiveAd(ADBannerView& banner, const NSErrorRef& error) override;
    bool BannerViewActionShouldBegin(ADBannerView& banner, bool willLeaveApplication) override;
    void BannerViewActionDidFinish(ADBannerView& banner) override;

private:
    void InterfaceWillChangeOrientation();
    void InterfaceDidChangeOrientation();
    void LayoutBannerImpl();
    CGFloat LayoutXImpl(const UIView& parent) const;
    CGFloat LayoutYImpl(const UIView& parent) const;

    std::shared_ptr<ADBannerView> m_View;
    CGPoint m_UserLayoutCenter{};
    int32_t m_BannerLayout = 0;
    bool m_ShowingBanner = false;
    RovedViewControllerListener m_Listener;
};

// A full-screen ad: loaded when made, presented by the stored controller,
// loaded again after use, after an unload (with auto reload) or a failure. A
// failure reloads at once; further failures in a row wait 1, 2, 4 ... up to 64
// seconds first, so that an absent ad service is not asked on every turn.
class RovedInterstitialAd : public ADInterstitialAdDelegate
{
public:
    RovedInterstitialAd(UIViewController& presentController, bool autoReload);
    ~RovedInterstitialAd() override;
    RovedInterstitialAd(const RovedInterstitialAd&) = delete;
    RovedInterstitialAd& operator=(const RovedInterstitialAd&) = delete;

    void Show();
    void ReloadAD();
    // The current ad, null while unloaded.
    const std::shared_ptr<ADInterstitialAd>& Interstitial() const { return m_Interstitial; }

    void InterstitialAdDidLoad(ADInterstitialAd& ad) override;
    void InterstitialAdDidFail(ADInterstitialAd& ad, const NSErrorRef& error) override;
    bool InterstitialAdActionShouldBegin(ADInterstitialAd& ad, bool willLeaveApplication) override;
    void InterstitialAdActionDidFinish(ADInterstitialAd& ad) override;
    void InterstitialAdDidUnload(ADInterstitialAd& ad) override;

private:
    void LoadAD();
    void UnloadAD();
    void HandleReloadAD();
    void ViewWillAppear();
    void ViewDidDisappear();

    std::shared_ptr<ADInterstitialAd> m_Interstitial;
    UIViewController* m_PresentController;
    bool m_AutoReload;
    bool m_DidShowAd = false;
    bool m_Listening = false;
    // Failures since the last ad that loaded: after the first, reloads wait.
    int m_FailedLoads = 0;
    // Posted reloads outlive nothing: they check this flag first.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    RovedViewControllerListener m_Listener;
};

// What the managed ad objects' release calls do (null is ignored).
void DestroyBanner(RovedADBanner* banner);
void DestroyInterstitial(RovedInterstitialAd* ad);
