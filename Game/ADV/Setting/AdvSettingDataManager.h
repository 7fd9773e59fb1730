#pragma once

// The setting data: the boot setting, the setting tables the scenario parts read
// (the default parameters, the layers), and the chapters loaded so far. Sheets
// reach their tables by sheet name.

#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Scenario/AdvChapterData.h"
#include "Game/ADV/Setting/AdvBootSetting.h"
#include "Game/ADV/Setting/AdvCharacterSetting.h"
#include "Game/ADV/Setting/AdvLayerSetting.h"

namespace Zurad
{
struct AdvSettingDataManager : System::Object
{
    AdvBootSetting* _bootSetting;
    AdvParamManager* _defaultParam;
    AdvLayerSetting* _layerSetting;
    AdvCharacterSetting* _characterSetting;
    AdvLocalizeSetting* _localizeSetting;
    AdvChapterList* _chapters;
    AdvScenarioBooksAsset* _scenarioBooksAsset;

    void Ctor();
    AdvBootSetting* get_BootSetting() { return _bootSetting; }
    AdvParamManager* get_DefaultParam() { return _defaultParam; }
    AdvLayerSetting* get_LayerSetting() { return _layerSetting; }
    AdvCharacterSetting* get_CharacterSetting() { return _characterSetting; }
    AdvChapterList* get_Chapters() { return _chapters; }
    AdvScenarioBooksAsset* get_ScenarioBooksAsset() { return _scenarioBooksAsset; }
    void set_ScenarioBooksAsset(AdvScenarioBooksAsset* asset) { _scenarioBooksAsset = asset; }

    void BootInit(String* resourceDir);
    AdvChapterData* FindChapter(String* name);
    void AddChapter(AdvChapterData* chapter) { _chapters->Add(chapter); }
    // Sorts the chapter's sheets and gives every setting sheet to its table.
    void ImportChapterSettings(AdvChapterData* chapter);
    static bool IsSettingSheetName(String* sheetName);
    static bool IsReservedSheetName(String* sheetName);
    // The table a setting sheet goes to, or null.
    AdvSettingBase* FindSettingFromSheetName(String* sheetName);

    static void Describe(ri2var::ClassBuilder<AdvSettingDataManager>& c);
};
} // namespace Zurad
