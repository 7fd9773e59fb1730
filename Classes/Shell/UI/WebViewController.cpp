/*
 * Keeps the state of a page view. Load checks and records a URL, DidFailLoadWithError swaps the
 * stored text for an error page, and Close hides the view and resumes the player.
 */
#include "Classes/Shell/UI/WebViewController.h"

#include "Classes/Shell/ShellRuntime.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/iPhonePlatformServices.h"

std::string EscapeHTML(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the input: the & that begins a reference added here is never read again, so it
    // is not escaped a second time.
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The description comes from the failed load (a server, a URL): it is text, never markup.
std::string WebViewErrorPage(std::string_view description)
{
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + EscapeHTML(description) +
           "</font></center></html>";
}

WebViewController::~WebViewController()
{
    m_Shown = false;
}

void WebViewController::Load(const std::string& url)
{
    // A refused URL returns before any field changes, so a page shown earlier keeps its URL and
    // text.
    if (!IsURLAllowedToOpen(url))
    {
        ShellLog("WebViewController: refused to load \"%s\"\n", url.c_str());
        return;
    }
    m_Shown = true;
    m_URL = url;
    m_HTML.clear();
    RecordPlatformRequest("WebView " + url);
}

void WebViewController::Close()
{
    m_Shown = false;
    // The player is asked for its state only once engineReady is set, and one that is already
    // running is left alone.
    if (engineReady && IsPlayerPaused())
        SetPlayerPaused(false);
}

void WebViewController::DidFailLoadWithError(std::string_view description)
{
    m_HTML = WebViewErrorPage(description);
}
