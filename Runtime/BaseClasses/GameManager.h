#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

// Engine-wide settings and services stored in data. Project-wide managers derive
// from GlobalGameManager and are read from "globalgamemanagers"; per-scene ones
// derive from LevelGameManager and come with each scene. Code reaches them through
// the manager context (ManagerContext.h).
class GameManager : public Object
{
    ROVED_DECLARE_OBJECT_CLASS(GameManager, Object, ClassID::GameManager)
public:
    GameManager(MemoryLabel label, ObjectCreationMode mode);
    ~GameManager() override;

    // Clears every manager-context slot that holds this manager.
    void CleanupBeforeDelete() override;

    // Called at quit and once per frame; only the network managers act on them.
    virtual void NetworkShutdown();
    virtual void NetworkUpdate();
};

class GlobalGameManager : public GameManager
{
    ROVED_DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager, ClassID::GlobalGameManager)
public:
    GlobalGameManager(MemoryLabel label, ObjectCreationMode mode);
    ~GlobalGameManager() override;
    // The registered class name of the manager.
    const char* GetName() const override;
};

class LevelGameManager : public GameManager
{
    ROVED_DECLARE_OBJECT_CLASS(LevelGameManager, GameManager, ClassID::LevelGameManager)
public:
    LevelGameManager(MemoryLabel label, ObjectCreationMode mode);
    ~LevelGameManager() override;
    // The registered class name of the manager.
    const char* GetName() const override;
};
