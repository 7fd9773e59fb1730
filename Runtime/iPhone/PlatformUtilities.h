#pragma once

// The platform's idle timer (the screen dims and locks after a while without
// touches). Outside a running application the setting is only remembered.
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
