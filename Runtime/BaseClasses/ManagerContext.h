#pragma once

#include <cstdint>

class GameManager;

// The slots of the manager context. In "globalgamemanagers" the manager of slot s
// is stored under local file ID s + 1; slots 23 to 26 hold the current scene's
// level managers.
enum ManagerContextSlot : int32_t
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshAreasSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kRovedAdsSettingsSlot = 17,
    kClusterInputManagerSlot = 18,
    kRuntimeInitializeOnLoadManagerSlot = 19,
    kCloudWebServicesManagerSlot = 20,
    kRovedAnalyticsManagerSlot = 21,
    kRovedConnectSettingsSlot = 22,
    kSceneSettingsSlot = 23,
    kRenderSettingsSlot = 24,
    kLightmapSettingsSlot = 25,
    kNavMeshSettingsSlot = 26,
};

// One global table through which code reaches every manager by slot.
struct ManagerContext
{
    static constexpr int kSlotCount = 27;
    static constexpr int kFirstLevelSlot = 23;

    GameManager* managers[kSlotCount];
    // The ClassID each slot expects; -1 when that class is not registered here.
    int32_t classIDs[kSlotCount];
};

ManagerContext& GetManagerContext();
// The class name whose ClassID a slot expects.
const char* GetManagerSlotClassName(int slot);
// Fills the expected ClassIDs from the class names (all -1 first).
void InitializeManagerContextClassIDs();

GameManager* GetManagerBySlot(int slot);
// The same value, for callers that expect the manager to be absent.
GameManager* GetManagerPtrBySlot(int slot);
bool HasManagerInSlot(int slot);
void SetManagerBySlot(int slot, GameManager* manager);
