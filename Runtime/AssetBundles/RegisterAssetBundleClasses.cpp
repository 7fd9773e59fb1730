/*
 * Registers the two asset bundle classes and connects the bundle manager to the scene manager as
 * its bundle registry. The connection is made and undone by the callbacks registered with
 * AssetBundle; AssetBundleManifest needs none.
 */
#include "Runtime/AssetBundles/RegisterAssetBundleClasses.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

void RegisterAssetBundleInternalCalls();

namespace
{
// Linked wherever this module's classes are registered.
[[maybe_unused]] const bool gInternalCallsAdded = (AddModuleInternalCalls(&RegisterAssetBundleInternalCalls), true);

void InstallSceneBundleRegistry()
{
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->SetBundleRegistry(&GetAssetBundleManager());
}

void InitializeAssetBundleClass()
{
    // Installs at once for a scene manager that already exists, and again from the callback for
    // one that is there only after the global managers have loaded.
    InstallSceneBundleRegistry();
    GetGlobalCallbacks().afterFirstGlobalManagersLoaded.Register(&InstallSceneBundleRegistry);
}

void CleanupAssetBundleClass()
{
    // Unregistering comes first, so that no later callback can put the registry back after it is
    // cleared.
    GetGlobalCallbacks().afterFirstGlobalManagersLoaded.Unregister(&InstallSceneBundleRegistry);
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->SetBundleRegistry(nullptr);
}
} // namespace

void RegisterRuntimeAssetBundlesClasses()
{
    RegisterClassCallback(AssetBundle::kClassID, &AssetBundle::RegisterClass, &InitializeAssetBundleClass, nullptr,
                          &CleanupAssetBundleClass);
    RegisterClassCallback(AssetBundleManifest::kClassID, &AssetBundleManifest::RegisterClass, nullptr, nullptr,
                          nullptr);
}
