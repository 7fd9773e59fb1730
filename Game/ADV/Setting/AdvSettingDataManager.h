#pragma once

// The setting data: the boot setting, the setting tables the scenario parts read
// (the default parameters, the layers), and the chapters loaded so far. Sheets
// reach their tables by sheet name.

#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Scenario/AdvChapterData.h"
#include "Game/ADV/Setting/AdvBootSetting.h"
#include "Game/ADV/Setting/AdvCharacterSetting.h"
#include "Game/ADV/Setting/AdvLayerSetting.h"
#include "Game/ADV/Setting/AdvSoundSetting.h"
#include "Game/ADV/Setting/AdvTextureSetting.h"

namespace Zurad
{
using AdvSettingList = System::Collections::Generic::List<AdvSettingBase*>;

struct AdvSettingDataManager : System::Object
{
    AdvBootSetting* _bootSetting;
    AdvParamManager* _defaultParam;
    AdvLayerSetting* _layerSetting;
    AdvCharacterSetting* _characterSetting;
    AdvLocalizeSetting* _localizeSetting;
    AdvChapterList* _chapters;
    AdvScenarioBooksAsset* _scenarioBooksAsset;
    AdvTextureSetting* _textureSetting;
    AdvSoundSetting* _soundSetting;
    AdvSceneGallerySetting* _sceneGallerySetting;
    AdvSettingList* _allSettings;

    void Ctor();
    AdvBootSetting* get_BootSetting() { return _bootSetting; }
    AdvParamManager* get_DefaultParam() { return _defaultParam; }
    AdvLayerSetting* get_LayerSetting() { return _layerSetting; }
    AdvCharacterSetting* get_CharacterSetting() { return _characterSetting; }
    AdvChapterList* get_Chapters() { return _chapters; }
    AdvScenarioBooksAsset* get_ScenarioBooksAsset() { return _scenarioBooksAsset; }
    void set_ScenarioBooksAsset(AdvScenarioBooksAsset* asset) { _scenarioBooksAsset = asset; }
    AdvTextureSetting* get_TextureSetting() { return _textureSetting; }
    AdvSoundSetting* get_SoundSetting() { return _soundSetting; }
    AdvSceneGallerySetting* get_SceneGallerySetting() { return _sceneGallerySetting; }
    AdvLocalizeSetting* get_LocalizeSetting() { return _localizeSetting; }
    // Every table, in one fixed order: layer, character, texture, sound,
    // parameters, scene gallery, localisation.
    AdvSettingList* get_AllSettings();

    // The boot setting under the resource folder, then the setting sheets of the
    // project's chapters, then those of the chapters loaded so far.
    void BootInit(String* resourceDir);
    // Every table queues the files it names for preloading.
    void DownloadAll();
    AdvChapterData* FindChapter(String* name);
    void AddChapter(AdvChapterData* chapter) { _chapters->Add(chapter); }
    // Sorts the chapter's sheets and gives every setting sheet to its table.
    void ImportChapterSettings(AdvChapterData* chapter);
    static bool IsSettingSheetName(String* sheetName);
    static bool IsReservedSheetName(String* sheetName);
    static bool IsParamSheetName(String* sheetName) { return AdvParamManager::IsParamSheetName(sheetName); }
    static bool IsScenarioSheetName(String* sheetName)
    {
        return !IsReservedSheetName(sheetName) && !IsSettingSheetName(sheetName);
    }
    // The table a setting sheet goes to; null (logged) for a name of no table.
    AdvSettingBase* FindSettingFromSheetName(String* sheetName);

    static void Describe(ri2var::ClassBuilder<AdvSettingDataManager>& c);
};
} // namespace Zurad
