/*
 * Shows a local HTML page in the web-view overlay, fitted between a screen's top bars and its
 * bottom bar. Scene names and page addresses share one table in AppLinks, which AppSceneNames
 * reads for scene changes and WebViewScreen reads for its page. Open creates the overlay through
 * the bridge on the same object, loads the page and sets the margins, while a coroutine started in
 * Start keeps the history buttons up to date. The bridge field doubles as the open state:
 * SetOpen(false) clears it, after which the refresh skips its work and GoBack and GoForward raise.
 */
#include "Game/App/Web/WebViewScreen.h"

#include "Game/App/AppText.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/Mono/Coroutine.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/Transform/RectTransform.h"

using namespace ri2var;

namespace App
{
namespace
{
// The order is the link type less one: type 1 is "AppTitle" and type 8 is "ListCounters". Moving a
// name changes where existing buttons lead.
constexpr const char* kSceneNames[AppLinks::kSceneCount] = {"AppTitle",      "AppSchedule",  "AppWeb",
                                                            "AppChatLog",    "ListSliders",  "ListTexts",
                                                            "ListScrolling", "ListCounters"};
// Pages 1 to 6; the last two are one page.
constexpr const char* kPageFiles[] = {"news.html", "events.html", "shop.html", "help.html", "about.html", "about.html"};
constexpr const char kInitText[] = "web view screen";
constexpr float kOpenDelaySeconds = 0.3f;
constexpr float kRefreshSeconds = 1.0f;

std::string PageAddress(const char* file)
{
    return "file://" + Utf8(RovedEngine::Application::get_streamingAssetsPath()) + "/" + AppLinks::kPageFolder + "/" +
           file;
}
} // namespace

Array<System::String*>* AppLinks::get_Links()
{
    // The table is built on first use and then shared; callers receive the array itself, so
    // writing to it would change the links for everyone.
    if (s_Links == nullptr)
    {
        auto* links = NewArray<System::String*>(kLinkCount);
        for (int32_t i = 0; i < kSceneCount; ++i)
            links->Data()[i] = Str(kSceneNames[i]);
        // One file name is read for each page slot, so kPageFiles must have at least kLinkCount -
        // kFirstPage entries.
        for (int32_t i = 0; i < kLinkCount - kFirstPage; ++i)
            links->Data()[kFirstPage + i] = Str(PageAddress(kPageFiles[i]));
        s_Links = links;
    }
    return s_Links;
}

System::String* AppLinks::GetPageUrl(int32_t pageIndex)
{
    // Pages count from 1, so page 1 is the entry at kFirstPage. Anything outside the range gives
    // an empty address, which Open takes as nothing to show.
    if (pageIndex < 1 || pageIndex > kLinkCount - kFirstPage)
        return Str("");
    return get_Links()->Data()[kFirstPage + pageIndex - 1];
}

void AppLinks::Describe(ClassBuilder<AppLinks>& c)
{
    using Self = AppLinks;
    c.Name(kAppNamespace, "AppLinks")
        .RI2VAR_STATIC_FIELD(s_Links, kFieldPrivate)
        .RI2VAR_METHOD(get_Links)
        .RI2VAR_METHOD(GetPageUrl);
}

System::String* AppSceneNames::ForLinkType(int32_t type)
{
    // Types count from 1 as well: 8 is the last scene, while 0 and 9 give an empty name.
    if (type < 1 || type > AppLinks::kSceneCount)
        return Str("");
    return AppLinks::get_Links()->Data()[type - 1];
}

void AppSceneNames::Describe(ClassBuilder<AppSceneNames>& c)
{
    using Self = AppSceneNames;
    c.Name(kAppNamespace, "AppSceneNames").RI2VAR_METHOD(ForLinkType);
}

// ---- WebViewScreen ----

void WebViewScreen::Start()
{
    if (openOnStart)
        Open();
    // Both buttons are needed; with just one set, neither selectable is fetched and the refresh
    // leaves the buttons alone.
    if (RovedEngine::Object::op_Implicit(backButton) && RovedEngine::Object::op_Implicit(forwardButton))
    {
        backSelectable = backButton->GetComponent<RovedEngine::UI::Selectable>();
        forwardSelectable = forwardButton->GetComponent<RovedEngine::UI::Selectable>();
    }
    StartCoroutine(RefreshLoop());
}

Coroutine WebViewScreen::RefreshLoop()
{
    for (;;)
    {
        // The wait comes first, so the buttons keep their initial state for about a second after
        // Start.
        co_yield New<RovedEngine::WaitForSeconds>(kRefreshSeconds);
        RefreshHistoryButtons();
    }
}

void WebViewScreen::RefreshHistoryButtons()
{
    if (!RovedEngine::Object::op_Implicit(bridge) || !RovedEngine::Object::op_Implicit(backSelectable) ||
        !RovedEngine::Object::op_Implicit(forwardSelectable))
        return;
    backSelectable->set_interactable(bridge->CanGoBack());
    forwardSelectable->set_interactable(bridge->CanGoForward());
}

int32_t WebViewScreen::BarMargin(Array<RovedEngine::GameObject*>* bars, int32_t screenHeight)
{
    int32_t sum = 0;
    for (int32_t i = 0; bars != nullptr && i < bars->get_Length(); ++i)
    {
        RovedEngine::GameObject* bar = bars->Data()[i];
        RovedEngine::RectTransform* rect = bar->GetComponent<RovedEngine::RectTransform>();
        // Each height loses its fraction before it is added. The value of sizeDelta.y equals the
        // bar's height when its anchors do not stretch vertically.
        sum += int32_t(rect->get_sizeDelta().y);
    }
    // The sum is scaled from layout units to screen pixels, widened to 64 bits so that the product
    // cannot overflow. If the layout were 1000 high, bars adding up to 120 would take 180 pixels
    // of a 1500-pixel screen.
    return int32_t(int64_t(sum) * screenHeight / kLayoutScreenHeight);
}

void WebViewScreen::Open()
{
    System::String* url = AppLinks::GetPageUrl(pageIndex);
    if (url->get_Length() == 0)
        return;
    bridge = get_gameObject()->GetComponent<WebViewBridge>();
    if (bridge == nullptr)
        RaiseNullReference();
    // Init replaces an overlay left from an earlier Open, so the page starts with a new history.
    // No callbacks are given, so the bridge drops the overlay's messages for this screen.
    bridge->Init(nullptr, false, Str(kInitText), nullptr, nullptr, false);
    bridge->LoadUrl(url);
    bridge->SetVisibility(true);
    const int32_t screenHeight = RovedEngine::Screen::get_height();
    TopMargin = topBars != nullptr ? BarMargin(topBars, screenHeight) : 0;
    Array<RovedEngine::GameObject*>* bottom = nullptr;
    if (RovedEngine::Object::op_Implicit(bottomBar))
    {
        // The single bar is wrapped in an array so that BarMargin can measure it like the top
        // bars.
        bottom = NewArray<RovedEngine::GameObject*>(1);
        bottom->Data()[0] = bottomBar;
    }
    bottomMargin = bottom != nullptr ? BarMargin(bottom, screenHeight) : 0;
    Log("web view margins: top " + std::to_string(TopMargin) + ", bottom " + std::to_string(bottomMargin) +
        ", screen height " + std::to_string(screenHeight));
    // The margins are worked out once per Open from the screen height at that moment; a later
    // change of height is not followed.
    bridge->SetMargins(0, TopMargin, 0, bottomMargin);
}

Coroutine WebViewScreen::OpenLater()
{
    co_yield New<RovedEngine::WaitForSeconds>(kOpenDelaySeconds);
    Open();
}

void WebViewScreen::SetOpen(bool open)
{
    if (open)
    {
        // Screens that open on start reopen at once; the others wait 0.3 seconds in OpenLater.
        if (openOnStart)
            Open();
        else
            StartCoroutine(OpenLater());
        return;
    }
    if (bridge == nullptr)
        RaiseNullReference();
    // Closing hides the overlay without destroying it; it lasts until the next Init or the
    // bridge's OnDestroy. With the field cleared, closing again before another Open raises.
    bridge->SetVisibility(false);
    bridge = nullptr;
}

void WebViewScreen::GoBack()
{
    if (bridge == nullptr)
        RaiseNullReference();
    bridge->GoBack();
}

void WebViewScreen::GoForward()
{
    if (bridge == nullptr)
        RaiseNullReference();
    bridge->GoForward();
}

void WebViewScreen::Describe(ClassBuilder<WebViewScreen>& c)
{
    using Self = WebViewScreen;
    // What the scene supplies is left serializable, while the bridge, the selectables and the
    // margins are found or computed at run time and are not.
    c.Name(kAppNamespace, "WebViewScreen")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(pageIndex)
        .RI2VAR_FIELD(backButton)
        .RI2VAR_FIELD(forwardButton)
        .RI2VAR_FIELD(openOnStart)
        .RI2VAR_FIELD(backSelectable, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(forwardSelectable, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(bridge, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(topBars)
        .RI2VAR_FIELD(bottomBar)
        .RI2VAR_FIELD(TopMargin, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(bottomMargin, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Open)
        .RI2VAR_METHOD(SetOpen)
        .RI2VAR_METHOD(GoBack)
        .RI2VAR_METHOD(GoForward)
        .RI2VAR_METHOD(get_TopMargin)
        .RI2VAR_METHOD(OnPageShown)
        .RI2VAR_METHOD(OnPageHidden)
        .RI2VAR_METHOD(RefreshLoop, kMethodPrivate)
        .RI2VAR_METHOD(OpenLater, kMethodPrivate);
}
} // namespace App
