#pragma once

// The web-view overlay plug-in. Managed code calls the entry points by name
// (registered by RegisterWebViewOverlayPlugin) with the handle WebViewOverlayCreate
// gave; the answers go to the game object named at creation, through the
// send-message queue:
//   "CallOnLoaded"  the page's absolute address (after redirects), once loaded with
//                   a 2xx status
//   "CallOnError"   why loading failed (a transfer failure or a status outside 2xx)
//   "CallFromJS"    a message of the page, escaped as in an address: a navigation
//                   to "roved-app:TEXT" (the address's TEXT), or the input statement
//                   "web-message TEXT" (to the overlay made last that is visible)
// Loads run on a worker thread; a page left by a newer load, or an overlay
// destroyed meanwhile, answers nothing. Pages are laid out in points (HTML and
// CSS, without their own scripts); EvaluateJS runs its script against the page's
// title and address, and an address it assigns to `location` is navigated to (a
// "roved-app:" one is the page's message). A page's text over 4 MiB is refused
// with "CallOnError". A transparent overlay shows the game where the page paints
// nothing.

#include <cstdint>
#include <string>
#include <vector>

extern "C"
{
void* WebViewOverlayCreate(const char* gameObject, bool transparent, bool preferNewerEngine);
void WebViewOverlayDestroy(void* handle);
void WebViewOverlaySetMargins(void* handle, int32_t left, int32_t top, int32_t right, int32_t bottom);
void WebViewOverlaySetCenteredFrame(void* handle, int32_t x, int32_t y, int32_t width, int32_t height);
void WebViewOverlaySetVisibility(void* handle, bool visible);
void WebViewOverlayLoadURL(void* handle, const char* url);
void WebViewOverlayEvaluateJS(void* handle, const char* script);
bool WebViewOverlayCanGoBack(void* handle);
bool WebViewOverlayCanGoForward(void* handle);
void WebViewOverlayGoBack(void* handle);
void WebViewOverlayGoForward(void* handle);
}

// Registers the entry points and the input statement; once, before the input
// script is read.
void RegisterWebViewOverlayPlugin();

// What an overlay shows, as the web view keeps it.
struct WebViewOverlayState
{
    std::string gameObject;
    bool transparent = false;
    bool visible = false;
    // Margins from the four edges, or a centred frame.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool centred = false;
    int32_t frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
    // Loaded pages, and the one shown (-1: none).
    std::vector<std::string> history;
    int32_t current = -1;
    std::vector<std::string> scripts;
};
// The overlay's state (a copy); false for a handle that is not a live overlay.
bool GetWebViewOverlayState(void* handle, WebViewOverlayState& state);
int32_t LiveWebViewOverlayCount();
// The page as the overlay shows it now (its place on the game view, in pixels,
// and its pixels); false while it shows none (hidden, no page loaded, no room).
struct EAGLWindowOverlay;
bool GetWebViewOverlayPicture(void* handle, EAGLWindowOverlay& picture);
// A tap at a point of the game view, in pixels from its top left corner: the link
// under it, if the overlay shows one there, is followed ("roved-app:" ones are the
// page's message). In a window the overlay's own view takes the taps.
void WebViewOverlayTapAt(void* handle, int32_t x, int32_t y);
// Scrolls the page shown down by `pixels` (up when negative), within the page.
void WebViewOverlayScrollBy(void* handle, int32_t pixels);
// Cancels the running loads, drops the queued ones and returns once the loading
// threads hold nothing: the engine's quit, whose clean-up takes down the
// allocators those threads release through. Loads started later run again.
void StopWebViewOverlayLoads();
// Waits until no load is running (tests); false when time ran out first.
bool WaitForWebViewOverlayLoads(double seconds);
// The message as a page's "roved-app:" address carries it: every byte outside
// the unreserved characters percent-escaped.
std::string EscapeWebViewMessage(const std::string& text);
