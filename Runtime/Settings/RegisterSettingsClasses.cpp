#include "Runtime/Settings/RegisterSettingsClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"

void RegisterRuntimeSettingsClasses()
{
    RegisterClassCallback(PlayerSettings::kClassID, &PlayerSettings::RegisterClass, &PlayerSettings::InitializeClass,
                          &PlayerSettings::ApplyDefaultCursor, nullptr);
    RegisterClassCallback(RuntimeInitializeOnLoadManager::kClassID, &RuntimeInitializeOnLoadManager::RegisterClass,
                          &RuntimeInitializeOnLoadManager::InitializeClass, nullptr,
                          &RuntimeInitializeOnLoadManager::CleanupClass);
    RegisterClassCallback(ResourceManager::kClassID, &ResourceManager::RegisterClass, nullptr, nullptr, nullptr);
}
