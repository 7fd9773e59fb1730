#pragma once

#include <string>
#include <string_view>

// A page shown over the game with a close button. There is no web engine here:
// the page's URL is checked and recorded, and what the view would show is kept
// as text. Closing resumes the player. Nothing in the app opens one; the app's
// pages use the web-view overlay plug-in.
class WebViewController
{
public:
    ~WebViewController();

    // Shows the view and loads the URL (http, https and mailto only).
    void Load(const std::string& url);
    // The close button: the view goes away and the player runs again.
    void Close();
    // The load failed: an error page with the description, escaped for HTML.
    void DidFailLoadWithError(std::string_view description);

    bool IsShown() const { return m_Shown; }
    const std::string& LoadedURL() const { return m_URL; }
    const std::string& LoadedHTML() const { return m_HTML; }

private:
    bool m_Shown = false;
    std::string m_URL;
    std::string m_HTML;
};

// The text with &, <, >, " and ' written as HTML character references.
std::string EscapeHTML(std::string_view text);
// The error page the web view shows for a failed load.
std::string WebViewErrorPage(std::string_view description);
