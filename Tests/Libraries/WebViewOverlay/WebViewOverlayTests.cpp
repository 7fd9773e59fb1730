// The web-view overlay: pages loaded over HTTP from a local server and from files,
// the history, failures, the page drawn where the overlay stands and its links
// followed, the page's messages and what a destroyed overlay no longer answers.

#include "External/OpenGLES/EAGLContext.h"
#include "External/UIKit/UIInputScript.h"
#include "External/UIKit/UIScreen.h"
#include "Libraries/WebViewOverlay/WebViewOverlay.h"
#include "Runtime/iPhone/NativeMessageQueue.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// Each test gets its own local server and destroys its overlays at the end. The native message
// queue is shared by the whole process, so it is drained before a test starts and again by each
// call of Answers.
class WebViewOverlayTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterWebViewOverlayPlugin(); }
    void SetUp() override
    {
        // Messages left by an earlier test would otherwise be counted among this one's first
        // answers.
        GetNativeMessageQueue().TakeQueued();
        m_Server.Route("/page", [](HttpExchange& exchange) { exchange.Respond(200, "<p>page</p>"); });
        m_Server.Route("/moved",
                       [this](HttpExchange& exchange) {
                           // The target is built when the request arrives, from the address of the
                           // running server.
                           exchange.Respond(302, "", {{"Location", m_Server.URL("/page")}});
                       });
        ASSERT_TRUE(m_Server.IsRunning());
    }
    void TearDown() override
    {
        // Only overlays in this list are destroyed here, so a test that destroys one itself must
        // not create it through Make.
        for (void* overlay : m_Overlays)
            WebViewOverlayDestroy(overlay);
    }
    void* Make(const char* name)
    {
        m_Overlays.push_back(WebViewOverlayCreate(name, false, false));
        return m_Overlays.back();
    }
    // The answers once every load has ended: "Object.Method text".
    static Strings Answers()
    {
        // The loads run on other threads, so the queue is complete only after they have ended.
        // Taking the messages empties it: a second call returns only what came in between, which
        // is why the tests can compare the whole list each time.
        EXPECT_TRUE(WaitForWebViewOverlayLoads(10.0));
        Strings answers;
        for (const NativeMessage& message : GetNativeMessageQueue().TakeQueued())
            answers.push_back(message.objectName + "." + message.methodName + " " + message.value.text);
        return answers;
    }

    TestHttpServer m_Server;
    std::vector<void*> m_Overlays;
};
} // namespace

TEST_F(WebViewOverlayTest, PagesLoadIntoTheHistoryAndFailuresReachTheError)
{
    void* web = Make("Web");
    WebViewOverlayLoadURL(web, m_Server.URL("/moved").c_str());
    EXPECT_EQ(Answers(), Strings{"Web.CallOnLoaded " + m_Server.URL("/page")}) << "the address after the redirect";
    EXPECT_FALSE(WebViewOverlayCanGoBack(web));

    TemporaryFolder folder;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the overlay opens it.
    std::ofstream(folder / "local.html") << "<p>local</p>";
    const std::string fileURL = "file://" + (folder / "local.html");
    WebViewOverlayLoadURL(web, fileURL.c_str());
    EXPECT_EQ(Answers(), Strings{"Web.CallOnLoaded " + fileURL});
    EXPECT_TRUE(WebViewOverlayCanGoBack(web));
    // Going back loads the earlier page again and answers like any load, but only moves the
    // position: the local page stays ahead of it as the forward entry.
    WebViewOverlayGoBack(web);
    EXPECT_EQ(Answers(), Strings{"Web.CallOnLoaded " + m_Server.URL("/page")});
    EXPECT_TRUE(WebViewOverlayCanGoForward(web));
    EXPECT_FALSE(WebViewOverlayCanGoBack(web));

    WebViewOverlayLoadURL(web, m_Server.URL("/missing").c_str());
    const Strings missing = Answers();
    ASSERT_EQ(missing.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // what follows the status is left open.
    EXPECT_EQ(missing[0].rfind("Web.CallOnError HTTP 404", 0), 0u) << missing[0];
    // A server started and stopped again yields an address with a port that was free a moment ago,
    // so the connection fails without any outside host being involved.
    TestHttpServer closed;
    ASSERT_TRUE(closed.IsRunning());
    const std::string nobody = closed.URL("/page");
    closed.Stop();
    WebViewOverlayLoadURL(web, nobody.c_str());
    const Strings refused = Answers();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].rfind("Web.CallOnError ", 0), 0u) << refused[0];
    WebViewOverlayState state;
    ASSERT_TRUE(GetWebViewOverlayState(web, state));
    // The entries are still the redirected page and the local file, with the position on the
    // first; neither the 404 nor the failed connection touched them.
    EXPECT_EQ(state.history.size(), 2u) << "failed loads never enter the history";
    EXPECT_TRUE(WebViewOverlayCanGoForward(web)) << "nor cut its forward part";
}

TEST_F(WebViewOverlayTest, ThePageTalksThroughItsSchemeAndTheInputStatement)
{
    void* hidden = Make("Hidden");
    void* shown = Make("Shown");
    // Only this overlay is made visible, so a message from the input script, which names no
    // overlay, has one possible receiver. The hidden one was created first, so picking simply the
    // first overlay would fail the test.
    WebViewOverlaySetVisibility(shown, true);
    WebViewOverlaySetMargins(shown, 0, 211, 0, 0);
    // An address with the page's own scheme is not fetched: the part after the colon becomes the
    // message, and nothing reports a loaded page.
    WebViewOverlayLoadURL(shown, "roved-app:a%20b");
    EXPECT_EQ(Answers(), Strings{"Shown.CallFromJS a%20b"}) << "still escaped: the bridge decodes it";

    UIInputScript script;
    std::string error;
    // The second statement has no message text, so the whole script is refused. The valid first
    // statement must not remain either: the event read below as number 0 has to be the one with
    // the exclamation mark.
    ASSERT_TRUE(script.Add("3 web-message hi there; 4 web-message", error) == false);
    ASSERT_TRUE(script.Add("3 web-message hi there!", error)) << error;
    // The event's delivery is called directly, without playing the script. The typed text arrives
    // escaped like a page's own message, the space as %20 and the exclamation mark as %21.
    script.Events()[0].accessory->deliver(script.Events()[0].url);
    EXPECT_EQ(Answers(), Strings{"Shown.CallFromJS hi%20there%21"}) << "to the overlay shown";

    WebViewOverlayState state;
    ASSERT_TRUE(GetWebViewOverlayState(shown, state));
    EXPECT_EQ(state.top, 211);
    // The same state object is filled again, now from the hidden overlay.
    EXPECT_TRUE(GetWebViewOverlayState(hidden, state));
    EXPECT_FALSE(state.visible);
}

TEST_F(WebViewOverlayTest, ADestroyedOverlayAnswersNothingAndTakesNoCalls)
{
    m_Server.Route("/slow",
                   [](HttpExchange& exchange)
                   {
                       // The reply is held back so that the overlay is destroyed while its load is
                       // still under way.
                       exchange.Stall(0.3);
                       exchange.Respond(200, "late");
                   });
    // Created without Make, because TearDown would otherwise destroy it a second time.
    void* web = WebViewOverlayCreate("Gone", false, false);
    // Compared as a difference, so other overlays alive in the process do not matter.
    const int32_t live = LiveWebViewOverlayCount();
    WebViewOverlayLoadURL(web, m_Server.URL("/slow").c_str());
    WebViewOverlayDestroy(web);
    EXPECT_EQ(LiveWebViewOverlayCount(), live - 1);
    // Answers first waits for the load to end, so a late message would have been queued by now.
    EXPECT_TRUE(Answers().empty());
    // The handle is stale from here on: a setter has to ignore it, and the questions answer false.
    WebViewOverlaySetMargins(web, 1, 2, 3, 4);
    EXPECT_FALSE(WebViewOverlayCanGoBack(web));
    WebViewOverlayState state;
    EXPECT_FALSE(GetWebViewOverlayState(web, state));
}

// The engine's quit stops the loads: the running ones are cancelled, the queued one
// never starts, none answers, and the overlay loads again afterwards.
TEST_F(WebViewOverlayTest, StoppingTheLoadsCancelsThemWithoutAnswers)
{
    m_Server.Route("/hang",
                   [](HttpExchange& exchange)
                   {
                       // Twice the 30 seconds allowed below, so a stop that waited for the replies
                       // instead of cancelling them would fail the test.
                       exchange.Stall(60.0);
                       exchange.Respond(200, "never");
                   });
    void* web = Make("Quit");
    // Two loading threads: the third load waits in the queue.
    for (int i = 0; i < 3; ++i)
        WebViewOverlayLoadURL(web, m_Server.URL("/hang").c_str());
    const auto start = std::chrono::steady_clock::now();
    StopWebViewOverlayLoads();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // With no time to wait, this holds only if the stop itself has left no load running or queued.
    EXPECT_TRUE(WaitForWebViewOverlayLoads(0.0));
    EXPECT_TRUE(GetNativeMessageQueue().TakeQueued().empty());

    // Stopping is not final: the next load must find working threads again, and its answer must be
    // the only one.
    WebViewOverlayLoadURL(web, m_Server.URL("/page").c_str());
    EXPECT_EQ(Answers(), (Strings{"Quit.CallOnLoaded " + m_Server.URL("/page")}));
}

namespace
{
// The game view in pixels, as the overlay measures its margins.
EAGLWindowRect GameView()
{
    // The screen's bounds are in points, while margins and pictures are in pixels, hence the
    // scale.
    const UIScreen& screen = UIScreen::MainScreen();
    return EAGLWindowRect{0, 0, int32_t(std::lround(screen.Bounds().size.width * screen.Scale())),
                          int32_t(std::lround(screen.Bounds().size.height * screen.Scale()))};
}

bool IsRed(const EAGLWindowOverlay& picture, int32_t x, int32_t y)
{
    const uint8_t* p = &picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
    return p[0] == 255 && p[1] == 0 && p[2] == 0;
}
} // namespace

// A page shown is drawn at the overlay's margins; a tap on a "roved-app:" link is the
// page's message, one on another link loads that page; a drag scrolls.
TEST_F(WebViewOverlayTest, AShownPageIsDrawnAtItsPlaceAndTapsFollowItsLinks)
{
    m_Server.Route("/drawn",
                   [](HttpExchange& exchange)
                   {
                       // Laid out in points from the top: red from 0 to 30, the message link from
                       // 30 to 60, the page link from 60 to 90. The tall last block makes the page
                       // longer than the view, so that it can scroll.
                       exchange.Respond(200,
                                        "<body style='margin:0'><div style='height:30px; background:#ff0000'></div>"
                                        "<div style='height:30px'><a href='roved-app:tapped%20it'>app</a></div>"
                                        "<div style='height:30px'><a href='/page'>next</a></div>"
                                        "<div style='height:2000px'></div></body>");
                   });
    void* web = Make("Web");
    WebViewOverlayLoadURL(web, m_Server.URL("/drawn").c_str());
    EXPECT_EQ(Answers(), Strings{"Web.CallOnLoaded " + m_Server.URL("/drawn")});
    EAGLWindowOverlay picture;
    EXPECT_FALSE(GetWebViewOverlayPicture(web, picture)) << "hidden";

    WebViewOverlaySetVisibility(web, true);
    WebViewOverlaySetMargins(web, 10, 20, 30, 40);
    ASSERT_TRUE(GetWebViewOverlayPicture(web, picture));
    const EAGLWindowRect view = GameView();
    // The margins are left, top, right and bottom: the width loses 10 + 30 = 40 and the height 20
    // + 40 = 60.
    EXPECT_EQ(picture.place, (EAGLWindowRect{10, 20, view.width - 40, view.height - 60}));
    ASSERT_EQ(picture.rgba.size(), size_t(picture.width) * size_t(picture.height) * 4);
    // The page is laid out in points, as on the phone: its 30-point block is 30
    // points of the screen high, whatever the screen's pixels to the point.
    const int32_t scale = int32_t(UIScreen::MainScreen().Scale());
    const auto at = [&](int32_t points) { return points * scale; };
    // The two rows lie just either side of the block's edge at 30 points. At a scale of 2 they are
    // pixel rows 58 and 62, with the edge at 60.
    EXPECT_TRUE(IsRed(picture, at(5), at(29)));
    EXPECT_FALSE(IsRed(picture, at(5), at(31)));

    // Taps are given in pixels of the game view, not of the overlay, so a point of the page needs
    // the left margin 10 and the top margin 20 added. (5, 5) lies outside both.
    WebViewOverlayTapAt(web, 5, 5);                   // outside the overlay: the game's
    WebViewOverlayTapAt(web, 10 + at(5), 20 + at(5)); // on the block: no link
    EXPECT_TRUE(Answers().empty());
    // 40 points down is inside the second block, and 8 points across is on its short link text.
    WebViewOverlayTapAt(web, 10 + at(8), 20 + at(30 + 10));
    EXPECT_EQ(Answers(), Strings{"Web.CallFromJS tapped%20it"});

    // Scrolling is in pixels too, so 30 points bring the block's lower edge exactly to the top.
    // The picture has to be fetched again after each change.
    WebViewOverlayScrollBy(web, at(30));
    ASSERT_TRUE(GetWebViewOverlayPicture(web, picture));
    EXPECT_FALSE(IsRed(picture, 5, 5)) << "scrolled past the block";
    // Far more than was scrolled down, so the offset has to stop at 0 rather than go negative.
    WebViewOverlayScrollBy(web, -1000);
    ASSERT_TRUE(GetWebViewOverlayPicture(web, picture));
    EXPECT_TRUE(IsRed(picture, 5, 5)) << "back at the top, no further";

    // The page is back at the top, so its layout positions hold again: 70 points down is in the
    // third block. The link is relative and is resolved against the page's address.
    WebViewOverlayTapAt(web, 10 + at(8), 20 + at(60 + 10));
    EXPECT_EQ(Answers(), Strings{"Web.CallOnLoaded " + m_Server.URL("/page")});
    EXPECT_TRUE(WebViewOverlayCanGoBack(web));
    ASSERT_TRUE(GetWebViewOverlayPicture(web, picture));
    EXPECT_FALSE(IsRed(picture, 5, 5)) << "the next page is shown";

    WebViewOverlaySetVisibility(web, false);
    EXPECT_FALSE(GetWebViewOverlayPicture(web, picture));
}

TEST_F(WebViewOverlayTest, APageTooLargeToLayOutIsRefused)
{
    // 5 << 20 is 5,242,880 bytes, above the limit of 4,194,304. The server still answers 200, so
    // the refusal comes from the overlay and not from a failed request.
    m_Server.Route("/huge", [](HttpExchange& exchange) { exchange.Respond(200, std::string(5u << 20, 'x')); });
    void* web = Make("Web");
    WebViewOverlayLoadURL(web, m_Server.URL("/huge").c_str());
    EXPECT_EQ(Answers(), Strings{"Web.CallOnError the page is larger than 4 MiB"});
    WebViewOverlayState state;
    ASSERT_TRUE(GetWebViewOverlayState(web, state));
    // A refused page counts as a failed load and leaves no entry.
    EXPECT_TRUE(state.history.empty());
}

// A script run in the page reads its title and address and navigates by assigning
// an address to its location: a "roved-app:" one is the page's message.
TEST_F(WebViewOverlayTest, AScriptInThePageReadsItAndNavigatesThroughItsLocation)
{
    m_Server.Route("/titled", [](HttpExchange& exchange) {
        // The bare ampersand has to reach the script as it stands; it is also a character that
        // encodeURIComponent must escape.
        exchange.Respond(200, "<html><head><title>Sale & news</title></head><body>hi</body></html>");
    });
    void* web = Make("Web");
    WebViewOverlayLoadURL(web, m_Server.URL("/titled").c_str());
    EXPECT_EQ(Answers(), Strings{"Web.CallOnLoaded " + m_Server.URL("/titled")});

    // The title's spaces become %20 and its ampersand %26, and the message keeps them escaped. The
    // page itself stays loaded, which the next script relies on when it looks for its address.
    WebViewOverlayEvaluateJS(web, "window.location = 'roved-app:' + encodeURIComponent(document.title);");
    EXPECT_EQ(Answers(), Strings{"Web.CallFromJS Sale%20%26%20news"});
    // Assigning to href navigates just as assigning to location does. The relative name replaces
    // the last part of the path, so /titled gives /page.
    WebViewOverlayEvaluateJS(web, "if (location.href.indexOf('/titled') > 0) location.href = 'page';");
    EXPECT_EQ(Answers(), Strings{"Web.CallOnLoaded " + m_Server.URL("/page")}) << "relative to the page";
    EXPECT_TRUE(WebViewOverlayCanGoBack(web));

    // The capture has to exist before the script runs. The failure is looked for straight after
    // the call, with no wait.
    LogCapture log;
    WebViewOverlayEvaluateJS(web, "document.body.innerHTML = 'x';");
    EXPECT_TRUE(log.Contains("web view: the page's script failed: TypeError")) << "no document tree";
    EXPECT_TRUE(Answers().empty());
    WebViewOverlayState state;
    ASSERT_TRUE(GetWebViewOverlayState(web, state));
    // The script that failed is recorded like the two that worked.
    EXPECT_EQ(state.scripts.size(), 3u);
}

// A transparent web view lets the game show where its page paints nothing.
TEST_F(WebViewOverlayTest, ATransparentViewIsClearWhereThePagePaintsNothing)
{
    m_Server.Route("/block", [](HttpExchange& exchange) {
        exchange.Respond(200, "<body style='margin:0'><div style='height:30px; background:#ff0000'></div></body>");
    });
    for (const bool transparent : {false, true})
    {
        SCOPED_TRACE(transparent);
        // Make creates opaque overlays only, so this one is created directly and added to the list
        // for TearDown to destroy.
        void* web = WebViewOverlayCreate("Web", transparent, false);
        m_Overlays.push_back(web);
        WebViewOverlayLoadURL(web, m_Server.URL("/block").c_str());
        EXPECT_EQ(Answers(), Strings{"Web.CallOnLoaded " + m_Server.URL("/block")});
        WebViewOverlaySetVisibility(web, true);
        EAGLWindowOverlay picture;
        ASSERT_TRUE(GetWebViewOverlayPicture(web, picture));
        EXPECT_EQ(picture.opaque, !transparent);
        // The fourth byte of a pixel is its alpha.
        const auto alpha = [&](int32_t x, int32_t y)
        { return picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4 + 3]; };
        EXPECT_TRUE(IsRed(picture, 2, 2));
        EXPECT_EQ(alpha(2, 2), 255);
        // The last rows are far below the 30-point block, where the page paints nothing: clear in
        // the transparent view, filled in the opaque one.
        EXPECT_EQ(alpha(2, picture.height - 2), transparent ? 0 : 255) << "below the block";
    }
}
