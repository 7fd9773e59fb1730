// The web view's bridge and screen over the overlay plug-in (a local server's
// pages, the page's messages, margins from the bars) and the slide menu and
// panel (curves over time, toggles during a move, the web view's margins).

#include "Managed/UI/Controls/Button.h"
#include "Game/App/Panels/SlidePanels.h"
#include "Game/App/Web/WebViewBridge.h"
#include "Game/App/Web/WebViewScreen.h"
#include "Libraries/WebViewOverlay/WebViewOverlay.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Tests/Game/App/AppTestSupport.h"
#include "Tests/Support/TestHttpServer.h"

#include <gtest/gtest.h>

using App::WebViewBridge;
using Strings = std::vector<std::string>;

namespace
{
// Drives a web view bridge, the screen built on it, a slide menu and a slide-up panel, and reads
// the results from the overlay plug-in's state and from object positions. Page loads go to a local
// HTTP server; the answers come back as callbacks that each append one line to gHeard, which is
// compared in order. The screen size comes from two globals put in place of the engine's getters,
// so a test can change it in mid-run. Loads need Settle before their outcome is read, and timed
// moves need StartTheClock once the components are added.
Strings gHeard;
void Heard(const char* what, System::String* text)
{
    gHeard.push_back(std::string(what) + " " + ri2var::StringToUTF8(text));
}
void OnMessage(System::String* text)
{
    Heard("message", text);
}
void OnError(System::String* text)
{
    Heard("error", text);
}
void OnLoaded(System::String* text)
{
    Heard("loaded", text);
}

int32_t gScreenHeight = 1334;
int32_t gScreenWidth = 750;
int32_t FakeHeight()
{
    return gScreenHeight;
}
int32_t FakeWidth()
{
    return gScreenWidth;
}

class WebTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        gHeard.clear();
        m_WebObject = &MakeObject("WebScreen");
        m_Bridge = Add<WebViewBridge>(*m_WebObject);
        m_Server.Route("/page", [](HttpExchange& exchange) { exchange.Respond(200, "<p>page</p>"); });
        // The engine's screen getters now read the two globals; TearDown clears both cells so that
        // later tests do not get these sizes.
        RovedEngine::ScreenCalls::get_height.cell = &FakeHeight;
        RovedEngine::ScreenCalls::get_width.cell = &FakeWidth;
    }
    void TearDown() override
    {
        RovedEngine::ScreenCalls::get_height.cell = nullptr;
        RovedEngine::ScreenCalls::get_width.cell = nullptr;
        AppTest::TearDown();
    }
    // Game time moves by the frames' seconds from the third frame on.
    void StartTheClock()
    {
        // These frames also let components already added start up: the slide menu's width and the
        // panel's resting place are read only after them.
        RunFrame(0.1);
        RunFrame(0.1);
    }
    void InitWithCallbacks()
    {
        using Callback = WebViewBridge::TextCallback;
        // The first argument hears the page's messages, the fourth the failures and the fifth the
        // finished loads.
        m_Bridge->Init(ri2var::MakeDelegate<Callback, &OnMessage>(), false, nullptr,
                       ri2var::MakeDelegate<Callback, &OnError>(), ri2var::MakeDelegate<Callback, &OnLoaded>(), false);
    }
    static void Settle()
    {
        // Waits up to 10 s for pending loads, then delivers the messages, so that gHeard and the
        // history can be read on the next line.
        EXPECT_TRUE(WaitForWebViewOverlayLoads(10.0));
        DeliverMessages();
    }
    GameObject& Bar(const char* name, float height)
    {
        GameObject& bar = MakeRectObject(name, *m_Canvas, 0, 0, 750, height, false);
        return bar;
    }

    TestHttpServer m_Server;
    GameObject* m_WebObject = nullptr;
    WebViewBridge* m_Bridge = nullptr;
};
} // namespace

TEST_F(WebTest, TheBridgeGuardsItsCallsAndPassesTheOverlaysAnswersOn)
{
    m_Bridge->SetVisibility(true);
    EXPECT_FALSE(m_Bridge->get_Visibility()) << "no overlay yet";
    EXPECT_FALSE(m_Bridge->CanGoBack());

    InitWithCallbacks();
    WebViewOverlayState state;
    ASSERT_TRUE(GetWebViewOverlayState(m_Bridge->handle, state));
    EXPECT_EQ(state.gameObject, "WebScreen");
    m_Bridge->LoadUrl(ri2var::StringNew(""));
    m_Bridge->LoadUrl(nullptr);
    Settle();
    EXPECT_TRUE(gHeard.empty()) << "an empty address never reaches the overlay";

    m_Bridge->LoadUrl(ri2var::StringNew(m_Server.URL("/page").c_str()));
    Settle();
    m_Bridge->LoadUrl(ri2var::StringNew(m_Server.URL("/missing").c_str()));
    // This server is started only to get an address on a port that is then closed, so the
    // connection fails instead of being answered with a status. The Settle after it still belongs
    // to the 404 load and keeps the two errors in a known order.
    TestHttpServer closed;
    const std::string nobody = closed.URL("/page");
    closed.Stop();
    Settle();
    m_Bridge->LoadUrl(ri2var::StringNew(nobody.c_str()));
    Settle();
    m_Bridge->CallFromJS(ri2var::StringNew("a%20b"));
    ASSERT_EQ(gHeard.size(), 4u);
    EXPECT_EQ(gHeard[0], "loaded " + m_Server.URL("/page"));
    EXPECT_EQ(gHeard[1].rfind("error HTTP 404", 0), 0u) << gHeard[1];
    EXPECT_EQ(gHeard[2].rfind("error ", 0), 0u) << "a closed port: " << gHeard[2];
    EXPECT_EQ(gHeard[3], "message a b");

    // Each Init replaces the overlay instead of leaving one behind.
    const int32_t live = LiveWebViewOverlayCount();
    InitWithCallbacks();
    InitWithCallbacks();
    EXPECT_EQ(LiveWebViewOverlayCount(), live);
    void* handle = m_Bridge->handle;
    m_Bridge->OnDestroy();
    EXPECT_FALSE(GetWebViewOverlayState(handle, state));
    EXPECT_EQ(m_Bridge->handle, nullptr);
}

TEST_F(WebTest, TheScreensMarginsFollowItsBarsOnTheScreensHeight)
{
    auto* bars = ri2var::NewArray<RovedEngine::GameObject*>(2);
    bars->Data()[0] = Managed(Bar("TopBar", 88));
    bars->Data()[1] = Managed(Bar("TabBar", 40));
    // The bars are 88 + 40 = 128 units on a layout 1334 high, so a 1334 screen gives 128; at 2208
    // the sum is 128 * 2208 / 1334 = 211.86 and the fraction is dropped.
    EXPECT_EQ(App::WebViewScreen::BarMargin(bars, 1334), 128);
    EXPECT_EQ(App::WebViewScreen::BarMargin(bars, 2208), 211);

    auto* screen = Add<App::WebViewScreen>(*m_WebObject);
    screen->pageIndex = 1;
    screen->topBars = bars;
    // The taller screen lasts only for Open. The height is back at 1334 when the margin is read,
    // so 211 shows it was worked out on opening and then kept.
    gScreenHeight = 2208;
    screen->Open();
    gScreenHeight = 1334;
    WebViewOverlayState state;
    ASSERT_TRUE(GetWebViewOverlayState(m_Bridge->handle, state));
    EXPECT_EQ(state.top, 211);
    EXPECT_EQ(state.bottom, 0);
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(screen->get_TopMargin(), 211);

    screen->SetOpen(false);
    ASSERT_TRUE(GetWebViewOverlayState(m_Bridge->handle, state));
    EXPECT_FALSE(state.visible) << "closed: hidden, the overlay kept";
    EXPECT_THROW(screen->GoBack(), ri2var::Ri2VarExceptionWrapper) << "no page open";

    EXPECT_EQ(ri2var::StringToUTF8(App::AppLinks::GetPageUrl(0)), "");
    EXPECT_EQ(ri2var::StringToUTF8(App::AppLinks::GetPageUrl(6)), ri2var::StringToUTF8(App::AppLinks::GetPageUrl(5)));
    EXPECT_EQ(ri2var::StringToUTF8(App::AppSceneNames::ForLinkType(9)), "");
}

// Opened without openOnStart the page comes 0.3 s later; each second the back and
// forward buttons follow the view's history; a screen without both is never refreshed.
TEST_F(WebTest, TheScreenOpensAfterItsDelayAndItsButtonsFollowTheHistory)
{
    constexpr double kFrame = 0.05;
    m_Server.Route("/second", [](HttpExchange& exchange) { exchange.Respond(200, "<p>second</p>"); });
    const auto button = [&](const char* name)
    {
        GameObject& object = MakeRectObject(name, *m_Canvas, 0, 0, 100, 50, false);
        return Managed(object)->AddComponent<RovedEngine::UI::Button>();
    };
    RovedEngine::UI::Button* back = button("Back");
    RovedEngine::UI::Button* forward = button("Forward");
    auto* screen = Add<App::WebViewScreen>(*m_WebObject);
    screen->pageIndex = 1;
    screen->backButton = back->get_gameObject();
    screen->forwardButton = forward->get_gameObject();
    StartTheClock();
    const auto frames = [&](double seconds)
    {
        // The small tolerance stops rounding in the sum of 0.05 steps from adding a frame: 1.2 s
        // is meant to be 24 frames.
        for (double passed = 0; passed < seconds - 1e-9; passed += kFrame)
            RunFrame(kFrame);
    };

    screen->SetOpen(true);
    frames(0.2);
    EXPECT_EQ(m_Bridge->handle, nullptr) << "not yet at 0.2 s";
    frames(0.15);
    ASSERT_NE(m_Bridge->handle, nullptr) << "opened after 0.3 s";

    m_Bridge->LoadUrl(ri2var::StringNew(m_Server.URL("/page").c_str()));
    Settle();
    m_Bridge->LoadUrl(ri2var::StringNew(m_Server.URL("/second").c_str()));
    Settle();
    // Both buttons start opposite to the history, where /second is the newest page, so only a
    // refresh can put them right; 1.2 s is long enough for the one due each second.
    back->set_interactable(false);
    forward->set_interactable(true);
    frames(1.2);
    EXPECT_TRUE(back->get_interactable());
    EXPECT_FALSE(forward->get_interactable());
    screen->GoBack();
    Settle();
    frames(1.2);
    EXPECT_TRUE(forward->get_interactable());

    // A screen with only a forward button, its page open: the refresh leaves the button alone.
    GameObject& other = MakeObject("OtherScreen");
    auto* otherBridge = Add<WebViewBridge>(other);
    auto* lone = Add<App::WebViewScreen>(other);
    RovedEngine::UI::Button* loneForward = button("LoneForward");
    lone->pageIndex = 1;
    lone->forwardButton = loneForward->get_gameObject();
    lone->openOnStart = true;
    frames(0.1);
    otherBridge->LoadUrl(ri2var::StringNew(m_Server.URL("/page").c_str()));
    Settle();
    otherBridge->LoadUrl(ri2var::StringNew(m_Server.URL("/second").c_str()));
    Settle();
    otherBridge->GoBack();
    Settle();
    // The view can go forward, so a refresh would switch the button on. It is switched off first,
    // and 2.5 s covers at least two refreshes, so finding it still off means none touched it.
    ASSERT_TRUE(otherBridge->CanGoForward());
    loneForward->set_interactable(false);
    frames(2.5);
    EXPECT_FALSE(loneForward->get_interactable());
}

TEST_F(WebTest, TheSlideMenuPushesThePageAsideAndTogglesSkipWhatStillMoves)
{
    GameObject& menu = MakeRectObject("Menu", *m_Canvas, 0, 0, 600, 100, false);
    GameObject& page = MakeRectObject("Page", *m_Canvas, 0, 0, 100, 100, false);
    auto* webScreen = Add<App::WebViewScreen>(*m_WebObject);
    webScreen->TopMargin = 211;
    InitWithCallbacks();
    GameObject& slideObject = MakeObject("Slide");
    auto* slide = Add<App::SlideMenu>(slideObject);
    slide->menuItem = Managed(menu);
    slide->items->Add(Managed(page));
    slide->webView = m_Bridge;
    slide->webViewScreen = webScreen;
    StartTheClock();
    ASSERT_EQ(slide->menuWidth, 600);

    gScreenWidth = 1242;
    auto pageX = [&] { return Managed(page)->get_transform()->get_localPosition().x; };
    const float start = pageX();
    slide->Toggle();
    // Half of the 0.3 s move puts the page at 600 * 0.5 = 300. The two later frames reach 0.35 s,
    // and the page stops at 600 without overshooting.
    RunFrame(0.15);
    EXPECT_NEAR(pageX() - start, 300, 1e-3f) << "halfway at 0.15 s on a linear curve";
    slide->Toggle(); // ignored: everything still moves
    RunFrame(0.1);
    RunFrame(0.1);
    EXPECT_NEAR(pageX() - start, 600, 1e-3f);
    WebViewOverlayState state;
    ASSERT_TRUE(GetWebViewOverlayState(m_Bridge->handle, state));
    // The menu's 600 units on the 750 wide layout become 600 * 1242 / 750 = 993.6 pixels on this
    // screen. Margins are whole numbers, so 993 is used, while webViewOffset keeps the fraction.
    // The right margin is the negative of the left, which shifts the view without narrowing it.
    EXPECT_EQ(state.left, 993);
    EXPECT_EQ(state.top, 211);
    EXPECT_EQ(state.right, -993);
    EXPECT_EQ(state.bottom, 0);
    EXPECT_NEAR(slide->webViewOffset, 993.6f, 1e-3f);

    slide->Toggle();
    for (int32_t frame = 0; frame < 4; ++frame)
        RunFrame(0.1);
    ASSERT_TRUE(GetWebViewOverlayState(m_Bridge->handle, state));
    EXPECT_EQ(state.left, 0);
    EXPECT_NEAR(pageX(), start, 1e-3f);

    // A move cut short (its object switched off) no longer blocks later toggles.
    slide->Toggle();
    RunFrame(0.1);
    slideObject.SetActive(false);
    slideObject.SetActive(true);
    EXPECT_FALSE(slide->moving->get_Item(0));
    // SetUp does not reset the width, so it goes back to the usual 750 here.
    gScreenWidth = 750;
}

TEST_F(WebTest, TheSlideUpPanelRestsAScreenBelowItsAnchorAndRisesByItsHeight)
{
    // The panel finds its anchor by this name, so the anchor has to exist before the panel's first
    // frame.
    GameObject& anchor = MakeRectObject(App::SlideUpPanel::PanelAnchorName, *m_Canvas, 0, 400, 10, 10, false);
    GameObject& panelObject = MakeRectObject("Form", *m_Canvas, 0, 0, 300, 250, false);
    auto* panel = Add<App::SlideUpPanel>(panelObject);
    StartTheClock();
    const float anchorY = Managed(anchor)->get_transform()->get_position().y;
    auto panelY = [&] { return Managed(panelObject)->get_transform()->get_position().y; };
    // With the screen 1334 high the panel rests 1334 below its anchor; opening then lifts it by
    // its own height, 250, and not back up to the anchor.
    EXPECT_NEAR(panelY(), anchorY - float(gScreenHeight), 1e-3f);
    const float rest = panelY();
    panel->Toggle();
    RunFrame(0.15);
    panel->Toggle(); // ignored while it moves
    RunFrame(0.2);
    EXPECT_NEAR(panelY() - rest, 250, 1e-3f);
    EXPECT_TRUE(panel->isOpen);
    panel->Toggle();
    RunFrame(0.1);
    RunFrame(0.3);
    EXPECT_NEAR(panelY(), rest, 1e-3f);
}
