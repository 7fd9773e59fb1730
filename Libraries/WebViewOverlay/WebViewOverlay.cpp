/*
 * Shows web pages as pictures over the game view, driven through C entry points that take an
 * overlay's handle. A navigation queues a load on a background queue; its answer stores the page's
 * text, has PageView lay it out and draw it, hands the picture to the window and posts a message
 * to the overlay's game object. Taps and drags on the same place come back as followed links and
 * scrolling. One registry mutex serves the main and the loading threads; it is not recursive, so
 * the functions that lock it themselves must be called with it released.
 */
#include "Libraries/WebViewOverlay/WebViewOverlay.h"

#include "External/Foundation/NSURLConnection.h"
#include "External/ManagedRuntime/PluginImport.h"
#include "External/OpenGLES/EAGLContext.h"
#include "External/UIKit/UIInputScript.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UITouch.h"
#include "External/UIKit/UIView.h"
#include "Libraries/WebViewOverlay/PageScript.h"
#include "Libraries/WebViewOverlay/PageView.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iPhone/NativeMessageQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
constexpr const char* kLoadedMessage = "CallOnLoaded";
constexpr const char* kErrorMessage = "CallOnError";
constexpr const char* kFromPageMessage = "CallFromJS";
// An address that starts so is never loaded: "roved-app:hello" is posted to the game object as
// kFromPageMessage with the text "hello". The comparison is case-sensitive.
constexpr std::string_view kAppScheme = "roved-app:";
// A page's text beyond this is refused: the view lays out and draws it whole.
constexpr size_t kMaxPageBytes = 4u << 20;

struct Overlay
{
    WebViewOverlayState state;
    // Bumped by every navigation: a load that finds it changed was left.
    uint64_t navigation = 0;
    // Set once by the destroy while loads may still hold the overlay; Answer and DrawPageLocked
    // test it so that a late load neither reports nor draws.
    bool destroyed = false;
    // The page shown: its text and address, laid out at the overlay's size, and
    // how far down it is scrolled; the picture last drawn of it.
    std::string page, pageAddress;
    // The layout is kept between draws, so scrolling does not lay the page out again. Answer
    // resets it for a new page, and DrawPageLocked replaces it when the overlay's size changes.
    std::unique_ptr<PageView> view;
    // In pixels. It may run past the page's ends between a change and the next draw, which clamps
    // it.
    int32_t scroll = 0;
    // Const because a picture is not changed once made: each draw builds a new one and swaps the
    // pointer.
    std::shared_ptr<const EAGLWindowOverlay> picture;
    // Where a tap on the picture is taken, in a window.
    std::shared_ptr<UIView> touchView;
};

// The overlays, by handle; shared with the loads, never destroyed (a load may
// still finish while the process ends).
struct Registry
{
    // Covers the other members here and also the overlays' own state, page, scroll and picture.
    std::mutex mutex;
    std::condition_variable idle;
    std::map<void*, std::shared_ptr<Overlay>> overlays;
    // The map sorts by address, so the order in which overlays were made needs its own list.
    std::vector<void*> creationOrder;
    // Counts loads from the moment they are queued, not only the running ones, so a wait begun
    // right after a navigation sees it.
    int32_t loading = 0;
    // The connections of the loads running now, and whether loads are being
    // stopped for the engine's quit (loads still queued then start cancelled).
    std::vector<NSURLConnection*> connections;
    bool stopping = false;
};

Registry& Overlays()
{
    static auto* registry = new Registry;
    return *registry;
}

NSOperationQueue& Loader()
{
    static auto* queue = new NSOperationQueue("WebViewOverlay", 2);
    return *queue;
}

// Returns a shared owner, so the overlay outlives a destroy that comes between this lookup and its
// use. The lock is released on return; callers take it again for the state. An unknown or null
// handle gives null.
std::shared_ptr<Overlay> Find(void* handle)
{
    Registry& registry = Overlays();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.overlays.find(handle);
    return found == registry.overlays.end() ? nullptr : found->second;
}

// Collects a transfer: follows redirects (the URL loading refuses the unsafe
// ones), keeps the status, and the failure if any.
class PageLoad : public NSURLConnectionDelegate
{
public:
    explicit PageLoad(std::string url) : finalURL(std::move(url)) {}
    // Set before the transfer runs, so that an oversized page can cancel its own connection.
    NSURLConnection* connection = nullptr;
    bool WillSendRequest(NSURLRequest& next, const NSURLResponse&) override
    {
        // Each redirect is judged against the address before it, since finalURL moves on with
        // every hop accepted. A refusal becomes the failure that Answer reports.
        if (const std::string refusal = NSURLRedirectRefusal(finalURL, next.url); !refusal.empty())
        {
            failure = refusal;
            return false;
        }
        finalURL = next.url;
        return true;
    }
    void DidReceiveResponse(const NSURLResponse& response) override
    {
        // A response without an HTTP status counts as 200, or Answer would take it for an error.
        // With no response at all the status stays 0, which is outside the range Answer accepts.
        status = response.isHTTP ? response.statusCode : 200;
        if (!response.url.empty())
            finalURL = response.url;
    }
    void DidReceiveData(const char* data, size_t size) override
    {
        if (!failure.empty())
            return;
        // Checked before the append, so the body never grows past the limit. Exactly 4194304 bytes
        // still pass; one more drops what was collected, and the failure set here makes later data
        // ignored. The message's shift turns the limit back into 4.
        if (body.size() + size > kMaxPageBytes)
        {
            failure = "the page is larger than " + std::to_string(kMaxPageBytes >> 20) + " MiB";
            body.clear();
            if (connection != nullptr)
                connection->Cancel();
            return;
        }
        body.append(data, size);
    }
    void DidSendBodyData(uint64_t, uint64_t) override {}
    void DidFail(int32_t, const std::string& description) override { failure = description; }
    void DidFinishLoading() override {}

    std::string finalURL;
    int64_t status = 0;
    std::string failure;
    std::string body;
};

// ---- The page shown ----

// The game view's size in pixels, which margins and frames are measured in.
EAGLWindowRect GameViewPixels()
{
    const UIScreen& screen = UIScreen::MainScreen();
    const CGRect bounds = screen.Bounds();
    // The screen's bounds are in points; the scale turns them into pixels, rounded to the nearest
    // so that a product just under a whole number does not lose a pixel.
    return EAGLWindowRect{0, 0, int32_t(std::lround(bounds.size.width * screen.Scale())),
                          int32_t(std::lround(bounds.size.height * screen.Scale()))};
}

// Where the overlay stands on the game view, in pixels from its top left corner.
EAGLWindowRect PlaceOf(const WebViewOverlayState& state)
{
    // Worked out anew at each call, so a change of the view's size is followed at the next draw or
    // tap. With a view of 1000 by 2000, a centred frame of 600 by 400 offset by (50, 100) stands
    // at x 200 + 50 = 250 and y 800 - 100 = 700.
    const EAGLWindowRect view = GameViewPixels();
    EAGLWindowRect place;
    if (state.centred)
    {
        // Only the size is held within the view; the offsets may still push the frame partly
        // outside it.
        place.width = std::clamp(state.frameWidth, 0, view.width);
        place.height = std::clamp(state.frameHeight, 0, view.height);
        // Offset to the right by x and upward by y.
        place.x = (view.width - place.width) / 2 + state.frameX;
        place.y = (view.height - place.height) / 2 - state.frameY;
    }
    else
    {
        place.x = state.left;
        place.y = state.top;
        // Margins that meet or cross give 0 rather than a negative size, and DrawPageLocked then
        // draws nothing. A view 1000 wide with margins 100 and 200 leaves 700.
        place.width = std::max(0, view.width - state.left - state.right);
        place.height = std::max(0, view.height - state.top - state.bottom);
    }
    return place;
}

std::string OverlayOwnerName(const Overlay& overlay)
{
    // The overlay's address makes the name unique among live overlays. The destroy must build the
    // same name that ShowPage used, or the picture would stay on the window.
    char name[48];
    std::snprintf(name, sizeof name, "web view %p", static_cast<const void*>(&overlay));
    return name;
}

// Draws the page at the overlay's place (the lock is held): the picture stays
// null while the overlay is hidden, has no page or no room.
void DrawPageLocked(Overlay& overlay)
{
    const EAGLWindowRect place = PlaceOf(overlay.state);
    if (!overlay.state.visible || overlay.destroyed || overlay.pageAddress.empty() || place.width <= 0 ||
        place.height <= 0)
    {
        overlay.picture.reset();
        return;
    }
    if (overlay.view == nullptr || overlay.view->Width() != place.width || overlay.view->Height() != place.height)
        overlay.view = std::make_unique<PageView>(overlay.page, overlay.pageAddress, place.width, place.height,
                                                  float(UIScreen::MainScreen().Scale()));
    // The one place where scrolling is limited, so callers may add any distance first. A page 3000
    // high in a place 1000 high stops at 2000. The content is at least as high as the view, which
    // keeps the upper bound from going below 0, as std::clamp requires.
    overlay.scroll = std::clamp(overlay.scroll, 0, overlay.view->ContentHeight() - place.height);
    auto picture = std::make_shared<EAGLWindowOverlay>();
    picture->place = place;
    picture->width = place.width;
    picture->height = place.height;
    // A transparent web view shows the game where the page paints nothing.
    picture->rgba = overlay.view->Draw(overlay.scroll, overlay.state.transparent);
    picture->opaque = !overlay.state.transparent;
    overlay.picture = std::move(picture);
}

// Draws the page again and shows it over the window's frame, when there is a window.
void ShowPage(const std::shared_ptr<Overlay>& overlay)
{
    // Published under the lock: a load's picture drawn on a loading thread can never
    // land after the main thread hid or destroyed the overlay.
    std::lock_guard<std::mutex> lock(Overlays().mutex);
    // Takes the lock itself, so callers must have let go of it. A hidden or destroyed overlay
    // leaves a null picture, and that null is passed on to the window as well.
    DrawPageLocked(*overlay);
    if (EAGLWindow* window = UIScreen::MainScreen().HostWindow())
        EAGLSetWindowOverlay(*window, OverlayOwnerName(*overlay), overlay->picture);
}

void Navigate(const std::shared_ptr<Overlay>& overlay, const std::string& url, bool keepInHistory);

// A tap at (x, y) of the game view's pixels: the link under it is followed.
void TapAt(const std::shared_ptr<Overlay>& overlay, int32_t x, int32_t y)
{
    std::string link;
    {
        // The lock ends with this block because Navigate takes it again, and a second lock on the
        // same thread would hang. The place is half-open: from x 250 at width 600, taps at 250 to
        // 849 count.
        std::lock_guard<std::mutex> lock(Overlays().mutex);
        const EAGLWindowRect place = PlaceOf(overlay->state);
        if (overlay->view == nullptr || !overlay->state.visible || x < place.x || y < place.y ||
            x >= place.x + place.width || y >= place.y + place.height)
            return;
        // LinkAt wants the point relative to the overlay's corner, and the scroll separately.
        link = overlay->view->LinkAt(x - place.x, y - place.y, overlay->scroll);
    }
    if (!link.empty())
        Navigate(overlay, link, true);
}

void ScrollBy(const std::shared_ptr<Overlay>& overlay, int32_t pixels)
{
    {
        std::lock_guard<std::mutex> lock(Overlays().mutex);
        // Positive moves further down the page. The sum is not limited here; the draw that follows
        // does it.
        overlay->scroll += pixels;
    }
    ShowPage(overlay);
}

// In a window, the overlay's place takes the person's taps (a tap follows a link)
// and drags (they scroll the page); no touch there reaches the game's view.
class PageTouchView final : public UIView
{
public:
    // The overlay owns this view through touchView, so a strong pointer back would keep both alive
    // for ever. The handlers do nothing once the overlay is gone.
    explicit PageTouchView(std::weak_ptr<Overlay> overlay) : UIView(CGRect{}), m_Overlay(std::move(overlay)) {}
    const char* ClassName() const override { return "WebViewOverlayPageView"; }
    void TouchesBegan(const UITouchSet& touches, const UIEvent&) override
    {
        if (!touches.empty())
            m_Last = m_Start = touches.front()->LocationInView(nullptr);
    }
    void TouchesMoved(const UITouchSet& touches, const UIEvent&) override
    {
        const std::shared_ptr<Overlay> overlay = m_Overlay.lock();
        if (touches.empty() || overlay == nullptr)
            return;
        const CGPoint at = touches.front()->LocationInView(nullptr);
        // Each move scrolls by the step since the last one, turned from points into pixels. A
        // finger going up 10 points at scale 2 gives +20, so the page follows the finger.
        ScrollBy(overlay, int32_t(std::lround((m_Last.y - at.y) * UIScreen::MainScreen().Scale())));
        m_Last = at;
    }
    // Left empty so that a cancelled touch follows no link; what it scrolled already stays
    // scrolled.
    void TouchesCancelled(const UITouchSet&, const UIEvent&) override {}
    void TouchesEnded(const UITouchSet& touches, const UIEvent&) override
    {
        const std::shared_ptr<Overlay> overlay = m_Overlay.lock();
        if (touches.empty() || overlay == nullptr)
            return;
        const CGPoint at = touches.front()->LocationInView(nullptr);
        // A drag is no tap.
        if (std::abs(at.x - m_Start.x) > 4 || std::abs(at.y - m_Start.y) > 4)
            return;
        // Touch points are in points, while TapAt takes the game view's pixels.
        const CGFloat scale = UIScreen::MainScreen().Scale();
        TapAt(overlay, int32_t(at.x * scale), int32_t(at.y * scale));
    }

private:
    std::weak_ptr<Overlay> m_Overlay;
    CGPoint m_Start{}, m_Last{};
};

// Keeps the touch view on the overlay's place while it is shown in a window
// (main thread: the entry points' callers).
void PlaceTouchView(const std::shared_ptr<Overlay>& overlay)
{
    UIWindow* window = UIWindow::KeyWindow();
    if (UIScreen::MainScreen().HostWindow() == nullptr || window == nullptr)
        return;
    EAGLWindowRect place;
    bool shown = false;
    {
        // Only the place and the flag are read under the lock. The touch view itself is handled
        // outside it, which is why this must stay on the main thread.
        std::lock_guard<std::mutex> lock(Overlays().mutex);
        place = PlaceOf(overlay->state);
        // Unlike the picture, the touch view does not wait for a page: a visible overlay takes
        // touches even while its first load is running.
        shown = overlay->state.visible && !overlay->destroyed;
    }
    if (!shown)
    {
        if (overlay->touchView != nullptr)
            overlay->touchView->RemoveFromSuperview();
        overlay->touchView.reset();
        return;
    }
    if (overlay->touchView == nullptr)
    {
        overlay->touchView = std::make_shared<PageTouchView>(overlay);
        window->AddSubview(overlay->touchView);
    }
    const CGFloat scale = UIScreen::MainScreen().Scale();
    // The place is in pixels and frames are in points: 750 pixels at scale 2 become 375 points.
    overlay->touchView->SetFrame(
        CGRect{{place.x / scale, place.y / scale}, {place.width / scale, place.height / scale}});
}

// What a finished load tells the page's game object; nothing for a page left.
void Answer(const std::shared_ptr<Overlay>& overlay, uint64_t navigation, bool keepInHistory, const PageLoad& load)
{
    // Runs on a loading thread. The text and message are chosen under the lock, but the drawing
    // and posting come after it, since ShowPage locks again. A failed load leaves the old page,
    // its scroll and the history untouched.
    std::string message, text;
    {
        std::lock_guard<std::mutex> lock(Overlays().mutex);
        // Tested under the same lock that Navigate uses to raise the number, so of two overlapping
        // loads only the later one can replace the page.
        if (overlay->destroyed || overlay->navigation != navigation)
            return;
        if (!load.failure.empty())
        {
            message = kErrorMessage;
            text = load.failure;
        }
        else if (load.status < 200 || load.status > 299)
        {
            message = kErrorMessage;
            text = "HTTP " + std::to_string(load.status) + " " +
                   NSHTTPURLResponseLocalizedStringForStatusCode(load.status);
        }
        else
        {
            message = kLoadedMessage;
            text = load.finalURL;
            overlay->page = load.body;
            overlay->pageAddress = load.finalURL;
            overlay->view.reset();
            overlay->scroll = 0;
            WebViewOverlayState& state = overlay->state;
            if (keepInHistory)
            {
                // A new page drops the entries ahead of the current one, as browsers do. With A,
                // B, C and current 0, loading D leaves A, D and current 1. A current of -1 resizes
                // to 0, so the page becomes the first entry.
                state.history.resize(size_t(state.current + 1));
                state.history.push_back(load.finalURL);
                state.current = int32_t(state.history.size()) - 1;
            }
            else if (state.current >= 0)
                state.history[size_t(state.current)] = load.finalURL;
        }
    }
    ShowPage(overlay);
    PostNativeMessage(overlay->state.gameObject.c_str(), message.c_str(), text.c_str());
}

// Lists the load's connection so that a quit can cancel it; false when loads are
// being stopped.
bool StartConnection(NSURLConnection& connection)
{
    // The flag is tested and the connection listed under one lock. A stop therefore either finds
    // the connection in the list and cancels it, or has set the flag first and the load never
    // runs.
    Registry& registry = Overlays();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (registry.stopping)
        return false;
    registry.connections.push_back(&connection);
    return true;
}

// The list holds plain pointers to connections on the loading threads' stacks, so each must leave
// it before its connection goes out of scope.
void EndConnection(NSURLConnection& connection)
{
    Registry& registry = Overlays();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::erase(registry.connections, &connection);
}

void FinishLoading()
{
    // Runs for every queued load, including one that StartConnection turned away; otherwise the
    // count would never return to 0 and waits would run to their time limit.
    Registry& registry = Overlays();
    std::lock_guard<std::mutex> lock(registry.mutex);
    --registry.loading;
    registry.idle.notify_all();
}

// Starts loading the address: a new page (kept in the history once loaded) or a
// page of the history (keepInHistory false: the history moved already).
void Navigate(const std::shared_ptr<Overlay>& overlay, const std::string& url, bool keepInHistory)
{
    if (url.compare(0, kAppScheme.size(), kAppScheme) == 0)
    {
        // The page's message to the app, still escaped as the address has it.
        PostNativeMessage(overlay->state.gameObject.c_str(), kFromPageMessage, url.substr(kAppScheme.size()).c_str());
        return;
    }
    uint64_t navigation = 0;
    {
        Registry& registry = Overlays();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Raising the number makes any earlier load of this overlay stale. That load still runs to
        // its end, but its Answer does nothing.
        navigation = ++overlay->navigation;
        ++registry.loading;
    }
    LogString("web view: loading " + url);
    // The operation holds the overlay by shared pointer, so a destroy meanwhile cannot free it
    // under the load.
    Loader().AddOperation(
        [overlay, url, navigation, keepInHistory]
        {
            NSURLRequest request;
            request.url = url;
            PageLoad load(url);
            NSURLConnection connection(request, load);
            load.connection = &connection;
            if (StartConnection(connection))
            {
                connection.Run();
                EndConnection(connection);
                // A load cancelled by the quit answers nothing; one the page's size
                // cancelled answers its failure.
                if (!connection.IsCancelled() || !load.failure.empty())
                    Answer(overlay, navigation, keepInHistory, load);
            }
            FinishLoading();
        });
}

void RegisterStatements()
{
    UIInputScript::RegisterAccessory(
        UIInputAccessory{"web-message", "FRAME web-message TEXT   the page shown sends TEXT to the app",
                         [](const std::string& arguments, std::string& error)
                         {
                             // Refuses a statement without text, with the reason in error.
                             if (!arguments.empty())
                                 return true;
                             error = "needs the message's text";
                             return false;
                         },
                         [](const std::string& arguments)
                         {
                             // The overlay made last among those shown.
                             std::shared_ptr<Overlay> target;
                             {
                                 Registry& registry = Overlays();
                                 std::lock_guard<std::mutex> lock(registry.mutex);
                                 // Walks from oldest to newest and lets each visible overlay
                                 // replace the one before, so the newest visible one remains.
                                 for (void* handle : registry.creationOrder)
                                     if (const auto found = registry.overlays.find(handle);
                                         found != registry.overlays.end() && found->second->state.visible)
                                         target = found->second;
                             }
                             if (target == nullptr)
                             {
                                 LogString("web view: no page is shown to send \"" + arguments + "\"");
                                 return;
                             }
                             // Escaped so that the text arrives in the form a page's own message
                             // has: "hi there" is sent as "hi%20there".
                             PostNativeMessage(target->state.gameObject.c_str(), kFromPageMessage,
                                               EscapeWebViewMessage(arguments).c_str());
                         }});
}

template <typename F> void WithOverlay(void* handle, F&& change)
{
    // The change runs with the lock held, so it must not call anything that locks the registry.
    // For an unknown handle it does not run at all, so callers set their default result
    // beforehand.
    if (std::shared_ptr<Overlay> overlay = Find(handle))
    {
        std::lock_guard<std::mutex> lock(Overlays().mutex);
        change(overlay->state);
    }
}

// A change of where or whether the overlay shows: the page is drawn again there.
template <typename F> void MoveOverlay(void* handle, F&& change)
{
    std::shared_ptr<Overlay> overlay = Find(handle);
    if (overlay == nullptr)
        return;
    {
        // The lock covers only the change; both calls after it lock for themselves. Since the
        // touch view is moved too, this belongs on the main thread.
        std::lock_guard<std::mutex> lock(Overlays().mutex);
        change(overlay->state);
    }
    ShowPage(overlay);
    PlaceTouchView(overlay);
}
} // namespace

// ---- The entry points ----

extern "C" void* WebViewOverlayCreate(const char* gameObject, bool transparent, bool)
{
    auto overlay = std::make_shared<Overlay>();
    overlay->state.gameObject = gameObject != nullptr ? gameObject : "";
    overlay->state.transparent = transparent;
    // The handle is the overlay's address, used only as a key for lookups. It must be read before
    // the pointer is moved into the map.
    void* handle = overlay.get();
    Registry& registry = Overlays();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.overlays[handle] = std::move(overlay);
    registry.creationOrder.push_back(handle);
    return handle;
}

extern "C" void WebViewOverlayDestroy(void* handle)
{
    Registry& registry = Overlays();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.overlays.find(handle);
    if (found == registry.overlays.end())
        return;
    // Keeps the overlay alive past the erase below, as its name and touch view are still needed. A
    // handle already destroyed is not found and changes nothing.
    const std::shared_ptr<Overlay> overlay = found->second;
    overlay->destroyed = true;
    overlay->picture.reset();
    registry.overlays.erase(found);
    std::erase(registry.creationOrder, handle);
    // Cleared under the same lock that ShowPage draws under: a draw on a loading thread either
    // finishes before this or finds the overlay destroyed and shows nothing.
    if (EAGLWindow* window = UIScreen::MainScreen().HostWindow())
        EAGLSetWindowOverlay(*window, OverlayOwnerName(*overlay), nullptr);
    if (overlay->touchView != nullptr)
        overlay->touchView->RemoveFromSuperview();
    overlay->touchView.reset();
}

extern "C" void WebViewOverlaySetMargins(void* handle, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    MoveOverlay(handle,
                [&](WebViewOverlayState& state)
                {
                    // Whichever of the two placing calls came last decides the mode. The other
                    // mode's numbers stay in the state but are not read by PlaceOf.
                    state.centred = false;
                    state.left = left;
                    state.top = top;
                    state.right = right;
                    state.bottom = bottom;
                });
}

extern "C" void WebViewOverlaySetCenteredFrame(void* handle, int32_t x, int32_t y, int32_t width, int32_t height)
{
    MoveOverlay(handle,
                [&](WebViewOverlayState& state)
                {
                    state.centred = true;
                    state.frameX = x;
                    state.frameY = y;
                    state.frameWidth = width;
                    state.frameHeight = height;
                });
}

extern "C" void WebViewOverlaySetVisibility(void* handle, bool visible)
{
    MoveOverlay(handle, [&](WebViewOverlayState& state) { state.visible = visible; });
}

extern "C" void WebViewOverlayLoadURL(void* handle, const char* url)
{
    // A null or empty address is ignored. The history grows only once the load succeeds, so a
    // failed address leaves no entry.
    if (std::shared_ptr<Overlay> overlay = Find(handle); overlay != nullptr && url != nullptr && url[0] != '\0')
        Navigate(overlay, url, true);
}

extern "C" void WebViewOverlayEvaluateJS(void* handle, const char* script)
{
    const std::shared_ptr<Overlay> overlay = Find(handle);
    if (overlay == nullptr)
        return;
    std::string page, address;
    {
        // The script gets copies of the page and address, so the lock is not held while it runs
        // and loads can still answer.
        std::lock_guard<std::mutex> lock(Overlays().mutex);
        overlay->state.scripts.emplace_back(script != nullptr ? script : "");
        page = overlay->page;
        address = overlay->pageAddress;
    }
    const PageScriptResult result = RunPageScript(script != nullptr ? script : "", page, address);
    if (!result.error.empty())
        WarningString("web view: the page's script failed: " + result.error);
    // A navigation the script asks for is resolved against the page's address; before any page has
    // loaded it is used as it stands. It then counts as a new page in the history.
    if (!result.navigation.empty())
        Navigate(overlay, address.empty() ? result.navigation : ResolvePageAddress(address, result.navigation), true);
}

extern "C" bool WebViewOverlayCanGoBack(void* handle)
{
    bool can = false;
    WithOverlay(handle, [&](WebViewOverlayState& state) { can = state.current > 0; });
    return can;
}

extern "C" bool WebViewOverlayCanGoForward(void* handle)
{
    bool can = false;
    // With three entries, current 1 gives 2 < 3 and so true, and current 2 gives false. An empty
    // history with current -1 gives 0 < 0, false.
    WithOverlay(handle, [&](WebViewOverlayState& state) { can = state.current + 1 < int32_t(state.history.size()); });
    return can;
}

namespace
{
void GoBy(void* handle, int32_t step)
{
    std::shared_ptr<Overlay> overlay = Find(handle);
    if (overlay == nullptr)
        return;
    std::string url;
    {
        std::lock_guard<std::mutex> lock(Overlays().mutex);
        WebViewOverlayState& state = overlay->state;
        const int32_t target = state.current + step;
        if (target < 0 || target >= int32_t(state.history.size()))
            return;
        // The position moves before the load ends, so two quick steps back from entry 2 reach
        // entry 0, and the load of entry 1 is left. If the load fails, the position stays where it
        // moved. A step beyond either end does nothing.
        state.current = target;
        url = state.history[size_t(target)];
    }
    Navigate(overlay, url, false);
}
} // namespace

extern "C" void WebViewOverlayGoBack(void* handle)
{
    GoBy(handle, -1);
}

extern "C" void WebViewOverlayGoForward(void* handle)
{
    GoBy(handle, 1);
}

void RegisterWebViewOverlayPlugin()
{
    struct EntryPoint
    {
        const char* name;
        const void* function;
    };
    // Each name must match its function, as the cast to a plain pointer drops the signature and
    // the compiler cannot catch a mix-up.
    const EntryPoint entryPoints[] = {
        {"WebViewOverlayCreate", reinterpret_cast<const void*>(&WebViewOverlayCreate)},
        {"WebViewOverlayDestroy", reinterpret_cast<const void*>(&WebViewOverlayDestroy)},
        {"WebViewOverlaySetMargins", reinterpret_cast<const void*>(&WebViewOverlaySetMargins)},
        {"WebViewOverlaySetCenteredFrame", reinterpret_cast<const void*>(&WebViewOverlaySetCenteredFrame)},
        {"WebViewOverlaySetVisibility", reinterpret_cast<const void*>(&WebViewOverlaySetVisibility)},
        {"WebViewOverlayLoadURL", reinterpret_cast<const void*>(&WebViewOverlayLoadURL)},
        {"WebViewOverlayEvaluateJS", reinterpret_cast<const void*>(&WebViewOverlayEvaluateJS)},
        {"WebViewOverlayCanGoBack", reinterpret_cast<const void*>(&WebViewOverlayCanGoBack)},
        {"WebViewOverlayCanGoForward", reinterpret_cast<const void*>(&WebViewOverlayCanGoForward)},
        {"WebViewOverlayGoBack", reinterpret_cast<const void*>(&WebViewOverlayGoBack)},
        {"WebViewOverlayGoForward", reinterpret_cast<const void*>(&WebViewOverlayGoForward)},
    };
    for (const EntryPoint& entry : entryPoints)
        ri2var::RegisterPluginEntryPoint(entry.name, entry.function);
    RegisterStatements();
}

bool GetWebViewOverlayState(void* handle, WebViewOverlayState& state)
{
    bool found = false;
    WithOverlay(handle,
                [&](WebViewOverlayState& live)
                {
                    // Copied whole under the lock, so the caller's copy does not change with later
                    // loads. When false is returned the caller's state is left as it was.
                    state = live;
                    found = true;
                });
    return found;
}

bool GetWebViewOverlayPicture(void* handle, EAGLWindowOverlay& picture)
{
    const std::shared_ptr<Overlay> overlay = Find(handle);
    if (overlay == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(Overlays().mutex);
    // No picture means the overlay is hidden, has not loaded a page or has no room; the caller's
    // picture is then left as it was.
    if (overlay->picture == nullptr)
        return false;
    picture = *overlay->picture;
    return true;
}

void WebViewOverlayTapAt(void* handle, int32_t x, int32_t y)
{
    if (const std::shared_ptr<Overlay> overlay = Find(handle))
        TapAt(overlay, x, y);
}

void WebViewOverlayScrollBy(void* handle, int32_t pixels)
{
    if (const std::shared_ptr<Overlay> overlay = Find(handle))
        ScrollBy(overlay, pixels);
}

int32_t LiveWebViewOverlayCount()
{
    Registry& registry = Overlays();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Hidden overlays count; destroyed ones do not, even while a load still keeps one in memory.
    return int32_t(registry.overlays.size());
}

// A cancelled transfer ends at its next progress call (within about a second,
// connecting included), so the quit waits no longer than that for a page.
void StopWebViewOverlayLoads()
{
    Registry& registry = Overlays();
    {
        // The lock must be released before the wait below, because the loads need it to finish.
        // Cancelling under it ensures that no listed connection is gone, since a load must take
        // the lock to remove its own.
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.stopping = true;
        for (NSURLConnection* connection : registry.connections)
            connection->Cancel();
    }
    Loader().WaitUntilAllOperationsAreFinished();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Lowered again once the queue is empty, so that loads started later run normally.
    registry.stopping = false;
}

bool WaitForWebViewOverlayLoads(double seconds)
{
    Registry& registry = Overlays();
    std::unique_lock<std::mutex> lock(registry.mutex);
    // Gives true at once when nothing is loading and false when the time runs out first. It waits
    // for the loads of all overlays, and as each load answers before it is counted off, its
    // message has been posted by then.
    return registry.idle.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return registry.loading == 0; });
}

std::string EscapeWebViewMessage(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    // Read as unsigned, or bytes from 0x80 up could be negative and index outside the digits.
    // Multi-byte characters are escaped byte by byte: UTF-8 C3 A9 becomes "%C3%A9". The percent
    // sign itself becomes "%25", so the text can be unescaped without doubt.
    for (unsigned char c : text)
    {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved)
            escaped.push_back(char(c));
        else
        {
            escaped.push_back('%');
            escaped.push_back(kHex[c >> 4]);
            escaped.push_back(kHex[c & 15]);
        }
    }
    return escaped;
}
