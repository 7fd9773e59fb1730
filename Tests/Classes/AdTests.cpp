// Ads over the game view: where a layout code puts a banner and a medium
// rectangle, what hiding and failed loads do, and how an interstitial that
// cannot load tries again.

#include "Classes/Shell/Roved/RovedAds.h"
#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/iPhone/AdTypes.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/iPhone/DeferredNotifications.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "Tests/External/UIKit/UIKitTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
CGPoint Center(const UIView& view)
{
    const CGRect frame = view.Frame();
    return CGPoint{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
}

class AdBannerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ADSetServiceURL("");
        parent = std::make_shared<UIView>(CGRect{{0, 0}, {667, 375}});
    }
    std::shared_ptr<UIView> parent;
};
} // namespace

TEST_F(AdBannerTest, LayoutCodesPlaceTheBannerAndTheMediumRectangle)
{
    const struct
    {
        const char* what;
        ADAdType type;
        int32_t layout;
        CGPoint center;
    } cases[] = {
        {"rectangle bottom-right", ADAdTypeMediumRectangle, 5, {667 - 150, 375 - 125}},
        {"banner bottom, always centred", ADAdTypeBanner, 5, {333.5, 375 - 25}},
        {"rectangle top-left", ADAdTypeMediumRectangle, 0, {150, 125}},
        {"rectangle centred", ADAdTypeMediumRectangle, 2 | 8, {333.5, 187.5}},
        {"banner top: only bit 0 counts", ADAdTypeBanner, 2, {333.5, 25}},
        {"rectangle at the manual point", ADAdTypeMediumRectangle, RovedADBanner::kLayoutManual, {100, 90}},
        {"banner at the manual y, centred", ADAdTypeBanner, RovedADBanner::kLayoutManual, {333.5, 90}},
        {"rectangle's manual x, bottom", ADAdTypeMediumRectangle, 1 | 12, {100, 375 - 125}},
    };
    for (const auto& c : cases)
    {
        RovedADBanner banner(*parent, c.layout, c.type);
        banner.PositionForUserLayout(CGPoint{100, 90});
        banner.ShowBanner(true);
        const CGPoint center = Center(*banner.View());
        EXPECT_DOUBLE_EQ(center.x, c.center.x) << c.what;
        EXPECT_DOUBLE_EQ(center.y, c.center.y) << c.what;
        EXPECT_TRUE(banner.AdVisible());
    }
}

namespace
{
int gBannerFailures = 0;

struct BannerListener : System::Object
{
    static void Failed() { ++gBannerFailures; }
    static void Describe(ri2var::ClassBuilder<BannerListener>& c)
    {
        using Self = BannerListener;
        c.Name("AdTests", "BannerListener").RI2VAR_METHOD(Failed);
    }
};
} // namespace

TEST_F(AdBannerTest, AHiddenBannerStaysUnhiddenBelowTheScreenAndAFailedLoadHidesIt)
{
    RovedADBanner banner(*parent, 1, ADAdTypeBanner);
    EXPECT_FALSE(banner.AdVisible());
    EXPECT_GE(banner.View()->Frame().origin.y, 375) << "below the screen until shown";
    banner.ShowBanner(true);
    banner.ShowBanner(false);
    EXPECT_FALSE(banner.View()->IsHidden());
    EXPECT_GE(banner.View()->Frame().origin.y, 375);

    banner.ShowBanner(true);
    StartScriptingRuntimeForTests();
    GetCoreScriptingClasses();
    DispatchPendingShellEvents();
    gBannerFailures = 0;
    RovedEngine::iOS::ADBannerView::onBannerFailedToLoad =
        ri2var::MakeDelegate<RovedEngine::iOS::AdEventHandler, &BannerListener::Failed>();
    ConsoleCapture console;
    banner.BannerViewDidFailToReceiveAd(*banner.View(), MakeNSError(ADErrorDomain, 3, "No ad service is available."));
    EXPECT_EQ(console.Text(), "ADBannerView error: No ad service is available.\n");
    EXPECT_FALSE(banner.AdVisible());
    EXPECT_GE(banner.View()->Frame().origin.y, 375);
    // Inside the ad's callback the failure only raises its flag; the frame fires
    // the scripts' event once.
    EXPECT_EQ(gBannerFailures, 0);
    DispatchPendingShellEvents();
    DispatchPendingShellEvents();
    EXPECT_EQ(gBannerFailures, 1);
    RovedEngine::iOS::ADBannerView::onBannerFailedToLoad = nullptr;
}

TEST(AdInterstitialTest, AFailedLoadReloadsAtOnceThenBacksOffWhileTheServiceStaysAway)
{
    ADSetServiceURL("");
    ConsoleCapture console;
    std::unique_ptr<RovedInterstitialAd> ad;
    std::shared_ptr<UIViewController> controller;
    RecordingDelegate::Hooks hooks;
    hooks.didFinishLaunching = [&](UIApplication&)
    {
        controller = std::make_shared<UIViewController>();
        controller->SetView(std::make_shared<UIView>());
        ad = std::make_unique<RovedInterstitialAd>(*controller, false);
        // The script counts display-link ticks.
        StartDisplayLink(1, [](CADisplayLink&) {});
    };
    HeadlessConfiguration configuration;
    // Paced by the clock: the kit answers from a thread of its own.
    configuration.pacing = HeadlessPacing::Clock;
    std::string error;
    ASSERT_TRUE(configuration.script.Add("200 quit", error)) << error;
    RunApplication(hooks, std::make_unique<HeadlessBackend>(std::move(configuration)));

    size_t failures = 0;
    for (size_t at = console.Text().find("ADInterstitialAd error: No ad service is available.\n");
         at != std::string::npos; at = console.Text().find("ADInterstitialAd error:", at + 1))
        ++failures;
    // Each failure is a load of its own. In 3.3 seconds: failing at once, again
    // at once, then after 1 and 2 more seconds; a reload without pause would
    // fail on nearly every turn.
    EXPECT_GE(failures, 3u);
    EXPECT_LE(failures, 5u);
    ad.reset();
}
