#pragma once

#include "External/Foundation/NSError.h"
#include "External/UIKit/UIView.h"
#include "External/UIKit/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

// The platform's ad kit: banner views and full-screen interstitial ads whose
// pictures come as PNGs from the ad service the bundle names ("ADServiceURL"
// in Info.txt): GET banner?type=0|1 and GET interstitial. Without a service, or
// when it cannot be reached, a load fails with the error's text. Loading runs on
// the kit's thread; every delegate call arrives on the main run loop.

extern const char* const ADErrorDomain;

std::string ADServiceURL();
// Tools and tests point the kit at their own service.
void ADSetServiceURL(const std::string& url);

enum ADAdType : int32_t
{
    ADAdTypeBanner = 0,
    ADAdTypeMediumRectangle = 1,
};

class ADBannerView;

class ADBannerViewDelegate
{
public:
    virtual ~ADBannerViewDelegate() = default;
    virtual void BannerViewDidLoadAd(ADBannerView& banner) = 0;
    virtual void BannerViewDidFailToReceiveAd(ADBannerView& banner, const NSErrorRef& error) = 0;
    // A tap on a loaded ad: false cancels the action.
    virtual bool BannerViewActionShouldBegin(ADBannerView& banner, bool willLeaveApplication) = 0;
    virtual void BannerViewActionDidFinish(ADBannerView& banner) = 0;
};

// A banner (320 x 50 points, as wide as its superview) or a medium rectangle
// (300 x 250). It loads an ad when it gets a delegate, and again after a failure
// when asked.
class ADBannerView : public UIView
{
public:
    explicit ADBannerView(ADAdType type);
    ~ADBannerView() override;

    ADAdType AdType() const { return m_Type; }
    void SetDelegate(ADBannerViewDelegate* delegate);
    bool IsBannerLoaded() const { return m_Loaded; }
    // The size the banner takes inside a space of that size.
    CGSize SizeThatFits(CGSize space) const;
    // The person taps the ad, and later closes what it opened.
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void FinishAction();
    // Loads an ad again.
    void Reload();

private:
    ADAdType m_Type;
    ADBannerViewDelegate* m_Delegate = nullptr;
    bool m_Loaded = false;
    bool m_InAction = false;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

class ADInterstitialAd;

class ADInterstitialAdDelegate
{
public:
    virtual ~ADInterstitialAdDelegate() = default;
    virtual void InterstitialAdDidLoad(ADInterstitialAd& ad) = 0;
    virtual void InterstitialAdDidFail(ADInterstitialAd& ad, const NSErrorRef& error) = 0;
    virtual bool InterstitialAdActionShouldBegin(ADInterstitialAd& ad, bool willLeaveApplication) = 0;
    virtual void InterstitialAdActionDidFinish(ADInterstitialAd& ad) = 0;
    virtual void InterstitialAdDidUnload(ADInterstitialAd& ad) = 0;
};

// A full-screen ad, loaded when it is made; presented by a view controller.
class ADInterstitialAd : public std::enable_shared_from_this<ADInterstitialAd>
{
public:
    static std::shared_ptr<ADInterstitialAd> Create(ADInterstitialAdDelegate* delegate);
    ~ADInterstitialAd();

    void SetDelegate(ADInterstitialAdDelegate* delegate) { m_Delegate = delegate; }
    bool IsLoaded() const { return m_Loaded; }
    // Shows the ad over the controller; false when it is not loaded.
    bool PresentFromViewController(UIViewController& controller);
    // The shown ad's view controller, null when not shown.
    UIViewController* PresentedController() const { return m_Shown.get(); }
    // The person taps the ad, and later closes it.
    void PerformAction();
    void FinishAction();

private:
    ADInterstitialAd() = default;
    void Load();

    ADInterstitialAdDelegate* m_Delegate = nullptr;
    bool m_Loaded = false;
    std::shared_ptr<UIViewController> m_Shown;
};
