/*
 * Hands the resource manager's class ID and registration function to the class registry.
 */
#include "Runtime/Misc/RegisterMiscClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Misc/ResourceManager.h"

void RegisterRuntimeMiscClasses()
{
    RegisterClassCallback(ResourceManager::kClassID, &ResourceManager::RegisterClass, nullptr, nullptr, nullptr);
}
