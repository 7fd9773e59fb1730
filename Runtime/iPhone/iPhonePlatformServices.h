#pragma once

#include <string>
#include <vector>

// The device's answers to the scripting calls (touches, the keyboard, URLs,
// language, reachability, vibration, the activity indicator, the user defaults),
// installed when the engine runtime starts.
void InstallIPhonePlatformServices();

// Whether a URL may go to the system: http, https and mailto only, with no
// control characters, spaces or shell metacharacters in it.
bool IsURLAllowedToOpen(const std::string& url);

// The platform requests of this run, in order: "OpenURL <url>" (also handed to
// the application to open), and those that have no device to act on them,
// "WebView <url>", "Vibrate", "StartActivityIndicator", "StopActivityIndicator".
// Each is also logged.
void RecordPlatformRequest(std::string request);
const std::vector<std::string>& GetRecordedPlatformRequests();
void ClearRecordedPlatformRequests();
