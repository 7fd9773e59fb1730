#include "Runtime/Misc/PlayerServices.h"

void CreatePlayerPersistentManager(const std::string&) {}
void DestroyPlayerPersistentManager() {}
void StartBatchDeleteThread() {}
void StopBatchDeleteThread() {}
void InitializeBuiltinResources() {}
void CleanupBuiltinResources() {}
void UpdatePreloading() {}
void StopPreloadManager() {}
void DestroyPreloadManager() {}
void CreateAndActivateFirstScene() {}
void LoadFirstLevel(bool) {}
void DestroyGameObject(GameObject&) {}
