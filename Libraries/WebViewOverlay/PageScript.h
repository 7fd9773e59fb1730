#pragma once

// A script run in a page as the web view shows it: the page's title and address
// to read (`document.title`, `location.href`), and a navigation to ask for by
// assigning an address to `location`, `location.href` or `window.location` (a
// "roved-app:" one being the page's message to the app). There is no document
// tree to change: the page is laid out without scripts.

#include <string>

struct PageScriptResult
{
    // The address the script navigated to, as it wrote it; empty for none.
    std::string navigation;
    // Why the script failed (its error's text); empty when it ran to its end.
    std::string error;
};

PageScriptResult RunPageScript(const std::string& script, const std::string& pageText, const std::string& address);
