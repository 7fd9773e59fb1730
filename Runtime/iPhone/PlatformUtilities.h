#pragma once

#include <cstdint>

// The platform's idle timer (the screen dims and locks after a while without
// touches). Outside a running application the setting is only remembered.
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

// The capture kit's media type of a capture kind: 1 AVMediaTypeVideo (the
// camera), 2 AVMediaTypeAudio (the microphone); null for any other kind.
const char* MediaTypeForCaptureKind(int32_t kind);

// Whether the app may capture the kind: 0 not asked yet, 1 allowed, 2 refused,
// restricted or not a capture kind, as the capture kit's authorisation says.
int32_t GetCaptureAuthorizationStatus(int32_t kind);
