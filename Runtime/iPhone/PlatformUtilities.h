#pragma once

#include <cstdint>

// The platform's idle timer (the screen dims and locks after a while without
// touches). Outside a running application the setting is only remembered.
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

// Whether the app may capture: kind 1 camera, 2 microphone. 0 not asked yet,
// 1 allowed, 2 refused or not a capture kind. The camera answers as the capture
// kit's authorisation says; the microphone is always allowed.
int32_t GetCaptureAuthorizationStatus(int32_t kind);
