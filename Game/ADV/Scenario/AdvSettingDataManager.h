#pragma once

// The setting data: the boot setting, the setting tables the scenario parts read
// (the default parameters, the layers), the books of sheets built into the
// project or imported while the app runs, and the chapters loaded so far. Sheets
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
using AdvSettingList = System::Collections::Generic::List<IAdvSetting*>;

// A named book of sheets: its grids sorted into setting and scenario sheets
// when it is initialised (reserved sheets are reported and dropped).
struct AdvImportBook : System::Object
{
    String* _name;
    StringGridList* _sources;
    StringGridList* _extraGrids;
    StringGridList* _settingSheets;
    StringGridList* _scenarioSheets;
    bool _isInited;

    void Ctor(String* name);
    String* get_Name() { return _name; }
    StringGridList* get_Sources() { return _sources; }
    StringGridList* get_ExtraGrids() { return _extraGrids; }
    StringGridList* get_SettingSheets() { return _settingSheets; }
    StringGridList* get_ScenarioSheets() { return _scenarioSheets; }
    bool get_IsInited() { return _isInited; }
    void Init();
    static void Describe(ri2var::ClassBuilder<AdvImportBook>& c);
};
using AdvImportBookList = System::Collections::Generic::List<AdvImportBook*>;

// The project asset listing the books built into it.
struct AdvSettingDataAsset : RovedEngine::ScriptableObject
{
    AdvImportBookList* _importBooks;

    void Ctor() { _importBooks = ri2var::New<AdvImportBookList>(); }
    AdvImportBookList* get_ImportBooks() { return _importBooks; }
    static void Describe(ri2var::ClassBuilder<AdvSettingDataAsset>& c);
};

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
    AdvImportBookList* _importedBooks;
    AdvSettingDataAsset* _settingData;

    void Ctor();
    AdvImportBookList* get_ImportedBooks() { return _importedBooks; }
    AdvSettingDataAsset* get_SettingData() { return _settingData; }
    void set_SettingData(AdvSettingDataAsset* asset) { _settingData = asset; }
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
    // project's books and of the books imported so far, then those of the
    // project's chapters and of the chapters loaded so far.
    void BootInit(String* resourceDir);
    // Initialises the book and gives each of its setting sheets to its table; a
    // book read twice hands its sheets over twice.
    void ImportBook(AdvImportBook* book);
    // The first imported book of that name (ordinal), or null.
    AdvImportBook* FindImportedBook(String* name);
    // Every table queues the files it names for preloading.
    void DownloadAll();
    AdvChapterData* FindChapter(String* name);
    void AddChapter(AdvChapterData* chapter) { _chapters->Add(chapter); }
    // Sorts the chapter's sheets and gives every setting sheet to its table.
    void ImportChapterSettings(AdvChapterData* chapter);
    static bool IsSettingSheetName(String* sheetName);
    static bool IsReservedSheetName(String* sheetName);
    static bool IsFirstReservedSheetName(String* sheetName);
    // Where a grid of a book or chapter goes: reserved sheets are reported and
    // dropped, setting sheets and scenario sheets go to their lists.
    static void SortSheet(StringGrid* grid, StringGridList* settingSheets, StringGridList* scenarioSheets);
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
