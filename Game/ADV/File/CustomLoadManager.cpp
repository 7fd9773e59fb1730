/*
 * Lets a registered callback supply the asset file for a path. CreateFile hands the request to the
 * delegate and returns what it put in the output argument; the Describe methods register the
 * component and its nested delegate type with the runtime.
 */
#include "Game/ADV/File/CustomLoadManager.h"

#include "Game/ADV/File/AssetFileSettings.h"
#include "Managed/Engine/ComponentMenuAttribute.h"

namespace Zurad
{
using ri2var::ClassBuilder;
using ri2var::kFieldPrivate;

AssetFile* CustomLoadManager::CreateFile(String* path, AssetFileManagerSettings* settings,
                                         StringGridRow* settingData)
{
    // Stays null when no callback is set or when the callback leaves it alone, so callers must be
    // ready for a null result.
    AssetFile* file = nullptr;
    if (_onCreateFile != nullptr)
        _onCreateFile->Invoke(path, settings, settingData, file);
    return file;
}

void CustomLoadManager::FileCreator::Describe(ClassBuilder<FileCreator>& c)
{
    c.Name("Zurad", "CustomLoadManager/FileCreator").Parent<System::MulticastDelegate>();
}

void CustomLoadManager::Describe(ClassBuilder<CustomLoadManager>& c)
{
    using Self = CustomLoadManager;
    c.Name("Zurad", "CustomLoadManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/File/CustomLoadManager")
        .RI2VAR_FIELD(_onCreateFile, kFieldPrivate)
        .Method<&Self::get_OnCreateFile>("get_OnCreateFile")
        .Method<&Self::set_OnCreateFile>("set_OnCreateFile")
        .Method<&Self::CreateFile>("CreateFile");
}
} // namespace Zurad
