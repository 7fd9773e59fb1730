#include "Runtime/Settings/RegisterSettingsClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Loading/ResourceLookup.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"

namespace
{
void FindResources(const std::string& path, std::vector<int32_t>& instanceIDs)
{
    ResourceManager* manager = GetResourceManager();
    if (manager == nullptr)
        return;
    const ResourceManager::Range range = manager->GetPathRange(path);
    for (auto entry = range.first; entry != range.second; ++entry)
        instanceIDs.push_back(entry->second.GetInstanceID());
}

void PreloadResourceDependencies(int32_t instanceID)
{
    if (ResourceManager* manager = GetResourceManager())
        manager->PreloadDependencies(instanceID);
}

Object* GetBuiltinResource(int32_t classID, const char* name)
{
    return GetBuiltinResourceManager().GetResource(classID, name);
}
} // namespace

void RegisterRuntimeSettingsClasses()
{
    // The Resources calls of managed code find their assets in these tables.
    ResourceLookup lookup;
    lookup.findResources = &FindResources;
    lookup.preloadDependencies = &PreloadResourceDependencies;
    lookup.getBuiltinResource = &GetBuiltinResource;
    SetResourceLookup(lookup);

    RegisterClassCallback(PlayerSettings::kClassID, &PlayerSettings::RegisterClass, &PlayerSettings::InitializeClass,
                          &PlayerSettings::ApplyDefaultCursor, &PlayerSettings::CleanupClass);
    RegisterClassCallback(RuntimeInitializeOnLoadManager::kClassID, &RuntimeInitializeOnLoadManager::RegisterClass,
                          &RuntimeInitializeOnLoadManager::InitializeClass, nullptr,
                          &RuntimeInitializeOnLoadManager::CleanupClass);
    RegisterClassCallback(ResourceManager::kClassID, &ResourceManager::RegisterClass, nullptr, nullptr, nullptr);
}
