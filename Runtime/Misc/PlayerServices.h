#pragma once

#include <string>

class GameObject;
class PreloadManagerOperation;

// Where the player's start-up and shutdown meet the content-loading layer: the
// persistent manager, the deletion thread, the built-in resources, the preload
// manager, the scene manager and the game-object utility. Each does nothing while
// the service it stands for is absent.

// The player's persistent manager, with the built-in resource files mapped into
// the application folder.
void CreatePlayerPersistentManager(const std::string& applicationFolder);
void DestroyPlayerPersistentManager();

void StartBatchDeleteThread();
void StopBatchDeleteThread();

void InitializeBuiltinResources();
void CleanupBuiltinResources();

// Integrates finished background loads within the frame's time budget.
void UpdatePreloading();
void StopPreloadManager();
void DestroyPreloadManager();

// The empty scene the first level loads into.
void CreateAndActivateFirstScene();
// "level0" with "sharedassets0.assets" as the player's first scene: loaded now
// (null returned), or queued and its operation returned (the caller owns one
// reference).
PreloadManagerOperation* LoadFirstLevel(bool async);

// Destroys the game object with its hierarchy after the engine's checks.
void DestroyGameObject(GameObject& gameObject);
