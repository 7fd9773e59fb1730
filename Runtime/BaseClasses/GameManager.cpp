/*
 * Registers the three manager base classes and defines what they share: taking a manager out of
 * the manager context before deletion, network hooks that do nothing by default, and names read
 * from class registration.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"

ROVED_IMPLEMENT_OBJECT_CLASS(GameManager, "GameManager", true)
ROVED_IMPLEMENT_OBJECT_CLASS(GlobalGameManager, "GlobalGameManager", true)
ROVED_IMPLEMENT_OBJECT_CLASS(LevelGameManager, "LevelGameManager", true)

GameManager::GameManager(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}

GameManager::~GameManager() = default;

void GameManager::CleanupBeforeDelete()
{
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
    {
        // The loop goes on after a match, so a manager held by several slots leaves none of them
        // dangling. Slots that hold another manager keep it.
        if (context.managers[slot] == this)
            context.managers[slot] = nullptr;
    }
}

void GameManager::NetworkShutdown() {}

void GameManager::NetworkUpdate() {}

GlobalGameManager::GlobalGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}

GlobalGameManager::~GlobalGameManager() = default;

const char* GlobalGameManager::GetName() const
{
    return GetClassNameOfObject(this);
}

LevelGameManager::LevelGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}

LevelGameManager::~LevelGameManager() = default;

const char* LevelGameManager::GetName() const
{
    return GetClassNameOfObject(this);
}
