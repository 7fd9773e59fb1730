#pragma once

#include <cstdint>
#include <string>

class PreloadManagerOperation;

// The player's entry points, called by the platform layer in this order:
// RuntimeInitialize, SetCommandLine, PlayerInitEngineNoGraphics,
// PlayerInitEngineGraphics, PlayerLoadFirstLevel, one PlayerLoop per frame (with
// pause, focus and quit notifications between frames), PlayerCleanup and
// RuntimeCleanup. All run on the main thread. A failing entry point prints one
// line to the console and returns false; the platform layer then exits with
// status 1.

enum PlayerPauseState : int32_t
{
    kPlayerRunning = 0,
    kPlayerPaused = 1,
    // Backgrounded, paused by the application, or quitting.
    kPlayerPausedByApplication = 2,
};

// Once per process, before anything else: the main thread, the command line,
// the allocators, the file system and every static initialiser.
void RuntimeInitialize(int argc, const char* const* argv);
void RuntimeCleanup();
bool IsRuntimeInitialized();

// dataFolder is the application folder joined with "Data".
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
bool PlayerInitEngineGraphics();
// False when the first scene's level file gave it nothing to load (the error is
// logged; the scene is there, empty): the platform layer decides whether to go on.
bool PlayerLoadFirstLevel();
// "level0" with "sharedassets0.assets" as the player's first scene: loaded now
// (null returned), or queued and its operation returned (the caller owns one
// reference).
PreloadManagerOperation* LoadFirstLevel(bool async);

void SetPlayerPause(int32_t state, bool notify);
void SetPlayerFocus(bool focused);
// "OnApplicationPause" with the flag to every game object active in the hierarchy.
void BroadcastApplicationPause(bool paused);
int32_t GetPlayerPauseState();

// The quit: false (and running again) when a script cancelled an unforced quit.
bool PlayerCleanup(bool forceQuit);

bool InitializeEngineNoGraphics();
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
void CleanupEngine();
void CleanupEngineGraphics();
// Destroys every object in passes: scene roots (those with hide flag 4 last),
// then everything but the game managers (hide flag 4 last), then the managers
// from the last manager-context slot down, then whatever is left.
void CleanupAllObjects();
bool RequestPlayerQuit(bool force);
void CleanupAfterLevelLoad();
