/*
 * Fills the manager context from a data file in two passes and reports trouble as text. The first
 * pass gives up at the first manager that is absent or of the wrong class, while the second leaves
 * null in such a slot and goes on. Both turn a path and a local ID into an instance ID and
 * dereference that. The second pass then loads the assets named by the preload data and the file
 * holding it, and fails if either the preload data or that file cannot be loaded.
 */
#include "Runtime/Loading/GlobalManagerLoading.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Loading/PreloadData.h"

namespace
{
// The object of that local file ID in the file, when it is a game manager.
GameManager* LoadManagerFromFile(const char* path, int64_t localFileID)
{
    PersistentManager* files = GetPersistentManagerPtr();
    if (files == nullptr)
        return nullptr;
    Object* object = DereferenceInstanceID(files->GetInstanceIDForPath(path, localFileID));
    if (object == nullptr || !object->IsDerivedFrom(ClassID::GameManager))
        return nullptr;
    return static_cast<GameManager*>(object);
}

std::string ManagerLoadFailure(int32_t classID, int slot)
{
    return Format("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with "
                  "mismatching\r\neditor and platform support versions.",
                  Object::GetClassNameByClassID(classID), slot);
}

// The manager stored for a slot of the second pass. Another manager in the slot's
// place (damaged data) would be taken for the slot's class: none is answered.
GameManager* LoadRemainingManager(const char* path, int slot, int32_t expected)
{
    // Local IDs in the file run one ahead of the slots, so slot 10 is read from ID 11.
    GameManager* manager = LoadManagerFromFile(path, slot + 1);
    ROVED_CHECK(manager == nullptr || manager->IsDerivedFrom(expected), nullptr, "%s",
                ManagerLoadFailure(expected, slot).c_str());
    return manager;
}
} // namespace

std::string LoadGlobalManagersFirstPass(const char* path)
{
    ManagerContext& context = GetManagerContext();
    for (const int slot : {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot,
                           kQualitySettingsSlot, kRuntimeInitializeOnLoadManagerSlot})
    {
        const int32_t expected = context.classIDs[slot];
        GameManager* manager = LoadManagerFromFile(path, slot + 1);
        context.managers[slot] = manager;
        // One failure ends the pass: slots filled before it keep their managers, and the later
        // ones in the list are not tried.
        if (manager == nullptr || !manager->IsDerivedFrom(expected))
            return ManagerLoadFailure(expected, slot);
    }
    return std::string();
}

std::string LoadRemainingGlobalManagers(const char* path, const char* assetsPath, int32_t slotMask)
{
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kFirstLevelSlot; ++slot)
    {
        const int32_t expected = context.classIDs[slot];
        // Slots outside the mask are not touched, so what they held before stays. A mask of 5
        // (binary 101) selects slots 0 and 2.
        if ((uint32_t(slotMask) & (1u << slot)) != 0 && expected != -1)
            SetManagerBySlot(slot, LoadRemainingManager(path, slot, expected));
    }

    PersistentManager* files = GetPersistentManagerPtr();
    Object* preloadData =
        files != nullptr ? DereferenceInstanceID(files->GetInstanceIDForPath(assetsPath, 1)) : nullptr;
    // A null persistent manager also ends here, which is why files is used below without another
    // check.
    if (preloadData == nullptr || !preloadData->IsDerivedFrom(ClassID::PreloadData))
        return "PreloadData is missing. It should always be there.";

    // The listed assets first, then the whole file; both are integrated together.
    dynamic_array<int32_t> assets(kMemTempAlloc);
    static_cast<PreloadData*>(preloadData)->GetAssetInstanceIDs(assets);
    LoadProgress progress;
    files->LoadObjectsThreaded(assets.data(), int32_t(assets.size()), progress);
    if (files->LoadFileContents(assetsPath) != 0)
        return "PlayerInitEngineGraphics: Loading game manager assets failed";
    return std::string();
}
