#pragma once

// The engine's list of screens, as managed code sees it (RovedEngine.Display).
// Main thread only.

// The shell's screen set changed: the screens it has a connection for
// (IsDisplayAvailable), in the platform's screen order, become
// the managed display list at once, and the managed displays-updated listeners
// hear of it in the next frame, after the list is already replaced.
void UpdateDisplayListInEngine();
