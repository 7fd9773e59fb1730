#pragma once

// Opening a URL on the desktop: the desktop's opener program ("xdg-open") is
// started with the URL as its one argument, straight from an argument vector and
// never through a shell, so nothing in the URL is read as a command. The caller
// checks the URL first; this only hands it over.

#include <string>
#include <vector>

// The argument vector that opens the URL: the opener, then the URL as it is.
std::vector<std::string> DesktopOpenerArguments(const std::string& url);

// Starts the opener on the URL without waiting for it (its exit is collected on
// a thread of its own); false when it could not be started.
bool OpenWithDesktopOpener(const std::string& url);
