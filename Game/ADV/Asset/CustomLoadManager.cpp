/*
 * Lets a callback set by the game supply the file object for a path, and registers the callback
 * type and its component with the runtime.
 */
#include "Game/ADV/Asset/CustomLoadManager.h"

#include "Game/ADV/Asset/AssetFileSettings.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"

namespace Zurad
{
using ri2var::ClassBuilder;
using ri2var::kFieldPrivate;

AssetFile* CustomLoadManager::CreateFile(String* path, AssetFileManagerSettings* settings,
                                         StringGridRow* settingData)
{
    // Starts as null and is passed by reference, so a callback that declines the path can leave it
    // alone. Without a callback the result is null too, and the caller treats both cases alike.
    AssetFile* file = nullptr;
    if (_findCallback != nullptr)
        _findCallback->Invoke(path, settings, settingData, file);
    return file;
}

void FindAssetFileCallback::Describe(ClassBuilder<FindAssetFileCallback>& c)
{
    c.Name("Zurad", "FindAssetFileCallback").Parent<System::MulticastDelegate>();
}

void CustomLoadManager::Describe(ClassBuilder<CustomLoadManager>& c)
{
    using Self = CustomLoadManager;
    c.Name("Zurad", "CustomLoadManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/File/CustomLoadManager")
        .RI2VAR_FIELD(_findCallback, kFieldPrivate)
        .Method<&Self::get_FindCallback>("get_FindCallback")
        .Method<&Self::set_FindCallback>("set_FindCallback")
        .Method<&Self::CreateFile>("CreateFile");
}
} // namespace Zurad
