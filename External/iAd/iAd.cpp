/*
 * Loads ads for banners and interstitials and drives their taps and closing through delegates.
 * Both kinds start a fetch that runs on the kit's queue, checks the service's answer and posts the
 * outcome to the main run loop, where the loaded flag is set before the delegate hears of it. The
 * picture itself is not passed on, only whether there is one. Delegates are raw pointers, and an
 * outcome that finds no delegate is dropped.
 */
#include "External/iAd/iAd.h"

#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSURLConnection.h"
#include "External/UIKit/NSRunLoop.h"

#include <cstring>
#include <mutex>

const char* const ADErrorDomain = "ADErrorDomain";

namespace
{
constexpr int64_t kADErrorServerFailure = 2;
constexpr int64_t kADErrorInventoryUnavailable = 3;

// Guards the two variables below, since fetches read the URL on the kit's thread while other code
// may set it.
std::mutex gServiceMutex;
// Tells a URL not yet looked up from one that was looked up and found empty.
bool gServiceRead = false;
std::string gServiceURL;

NSOperationQueue& AdQueue()
{
    static NSOperationQueue queue("iAd", 1);
    return queue;
}

// Fetches an ad's picture on the kit's thread and reports on the main run loop:
// null error for a PNG, else why there is no ad.
void FetchAd(const std::string& path, std::function<void(NSErrorRef)> done)
{
    AdQueue().AddOperation(
        [path, done = std::move(done)]
        {
            NSErrorRef error;
            const std::string base = ADServiceURL();
            if (base.empty())
                error = MakeNSError(ADErrorDomain, kADErrorInventoryUnavailable, "No ad service is available.");
            else
            {
                // Exactly one slash joins the parts: base "host/ads" and path "interstitial" give
                // "host/ads/interstitial", as does base "host/ads/".
                const NSURLSynchronousResponse download = NSURLConnectionSendSynchronousRequest(
                    NSURLRequest{"GET", base + (base.back() == '/' ? "" : "/") + path, {}, {}});
                if (!download.failure.empty())
                    error = MakeNSError(ADErrorDomain, kADErrorServerFailure, download.failure);
                else if (download.statusCode != 200 || download.body.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
                    error = MakeNSError(ADErrorDomain, kADErrorInventoryUnavailable,
                                        "The ad service has no ad (" + std::to_string(download.statusCode) + ").");
            }
            // The owner's state and its delegate are touched only from this block, on the main run
            // loop.
            NSRunLoop::Main().PerformBlock([done, error] { done(error); });
        });
}
} // namespace

std::string ADServiceURL()
{
    std::lock_guard lock(gServiceMutex);
    if (!gServiceRead)
    {
        const PropertyValue* url = NSBundle::MainBundle().ObjectForInfoDictionaryKey("ADServiceURL");
        gServiceURL = url != nullptr ? url->StringValue() : std::string();
        gServiceRead = true;
    }
    return gServiceURL;
}

void ADSetServiceURL(const std::string& url)
{
    std::lock_guard lock(gServiceMutex);
    gServiceURL = url;
    // Marks the URL as read, so a later ADServiceURL keeps this value and does not replace it with
    // the bundle's.
    gServiceRead = true;
}

// ---- ADBannerView ----

ADBannerView::ADBannerView(ADAdType type) : m_Type(type) {}

ADBannerView::~ADBannerView()
{
    *m_Alive = false;
}

// Only going from no delegate to one starts a load. Swapping one delegate for another does not,
// and a load still under way then reports to the new one.
void ADBannerView::SetDelegate(ADBannerViewDelegate* delegate)
{
    const bool first = m_Delegate == nullptr;
    m_Delegate = delegate;
    if (first && delegate != nullptr)
        Reload();
}

void ADBannerView::Reload()
{
    // The callback holds a plain pointer to the banner, so it shares the m_Alive flag, which
    // outlives the banner and is cleared by its destructor. It must be tested before any member is
    // read.
    FetchAd("banner?type=" + std::to_string(int(m_Type)),
            [this, alive = m_Alive](NSErrorRef error)
            {
                if (!*alive || m_Delegate == nullptr)
                    return;
                m_Loaded = error == nullptr;
                if (error)
                    m_Delegate->BannerViewDidFailToReceiveAd(*this, error);
                else
                    m_Delegate->BannerViewDidLoadAd(*this);
            });
}

// A medium rectangle ignores the space offered; a banner takes its full width, so a space 768 wide
// gives 768 x 50.
CGSize ADBannerView::SizeThatFits(CGSize space) const
{
    if (m_Type == ADAdTypeMediumRectangle)
        return CGSize{300, 250};
    return CGSize{space.width, 50};
}

void ADBannerView::TouchesEnded(const UITouchSet&, const UIEvent&)
{
    // The delegate is asked last, so it hears only of taps on a loaded ad with no action running.
    // Once it agrees, further taps are ignored until FinishAction.
    if (m_Loaded && !m_InAction && m_Delegate != nullptr && m_Delegate->BannerViewActionShouldBegin(*this, false))
        m_InAction = true;
}

void ADBannerView::FinishAction()
{
    if (!m_InAction)
        return;
    m_InAction = false;
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewActionDidFinish(*this);
}

// ---- ADInterstitialAd ----

std::shared_ptr<ADInterstitialAd> ADInterstitialAd::Create(ADInterstitialAdDelegate* delegate)
{
    std::shared_ptr<ADInterstitialAd> ad(new ADInterstitialAd());
    ad->m_Delegate = delegate;
    // Load takes a weak pointer to the ad, which works only once a shared_ptr owns it, so it
    // cannot run in the constructor. The caller has to keep the result, or the ad is gone before
    // its outcome arrives.
    ad->Load();
    return ad;
}

ADInterstitialAd::~ADInterstitialAd()
{
    // The presenter also holds the shown controller, so without this it would stay up after the ad
    // is gone. A null presenter means it was already dismissed.
    if (m_Shown && m_Shown->PresentingViewController() != nullptr)
        m_Shown->DismissViewController(false);
}

void ADInterstitialAd::Load()
{
    FetchAd("interstitial",
            [weak = weak_from_this()](NSErrorRef error)
            {
                auto self = weak.lock();
                if (!self || self->m_Delegate == nullptr)
                    return;
                self->m_Loaded = error == nullptr;
                if (error)
                    self->m_Delegate->InterstitialAdDidFail(*self, error);
                else
                    self->m_Delegate->InterstitialAdDidLoad(*self);
            });
}

bool ADInterstitialAd::PresentFromViewController(UIViewController& controller)
{
    if (!m_Loaded || m_Shown)
        return false;
    m_Shown = std::make_shared<UIViewController>();
    m_Shown->SetView(std::make_shared<UIView>());
    controller.PresentViewController(m_Shown, true);
    return true;
}

void ADInterstitialAd::PerformAction()
{
    if (m_Shown && m_Delegate != nullptr)
        m_Delegate->InterstitialAdActionShouldBegin(*this, false);
}

void ADInterstitialAd::FinishAction()
{
    if (!m_Shown)
        return;
    // Kept through the dismissal: its view disappears as the game view comes back.
    std::shared_ptr<UIViewController> shown = std::move(m_Shown);
    shown->DismissViewController(true);
    // Load runs only from Create, so an ad that has been shown and closed cannot be presented
    // again; the next one needs a new object.
    m_Loaded = false;
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdActionDidFinish(*this);
}
