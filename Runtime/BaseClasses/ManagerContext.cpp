#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

namespace
{
// Zero-initialised before any static initialiser runs.
ManagerContext gManagerContext;

const char* const kSlotClassNames[ManagerContext::kSlotCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshAreas",
    "Physics2DSettings",
    "RovedAdsSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "RovedAnalyticsManager",
    "RovedConnectSettings",
    "SceneSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

bool IsValidSlot(int slot)
{
    return slot >= 0 && slot < ManagerContext::kSlotCount;
}
} // namespace

ManagerContext& GetManagerContext()
{
    return gManagerContext;
}

const char* GetManagerSlotClassName(int slot)
{
    return IsValidSlot(slot) ? kSlotClassNames[slot] : "";
}

void InitializeManagerContextClassIDs()
{
    for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
        gManagerContext.classIDs[slot] = -1;
    for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
        gManagerContext.classIDs[slot] = Object::GetClassIDByName(kSlotClassNames[slot]);
}

GameManager* GetManagerBySlot(int slot)
{
    return IsValidSlot(slot) ? gManagerContext.managers[slot] : nullptr;
}

GameManager* GetManagerPtrBySlot(int slot)
{
    return GetManagerBySlot(slot);
}

bool HasManagerInSlot(int slot)
{
    return GetManagerBySlot(slot) != nullptr;
}

void SetManagerBySlot(int slot, GameManager* manager)
{
    if (IsValidSlot(slot))
        gManagerContext.managers[slot] = manager;
}
