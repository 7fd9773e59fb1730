/*
 * Sorts the sheets of books and chapters by name and hands each setting sheet to the table that
 * parses it. BootInit reads the boot setting, then walks books and chapters. ImportBook has the
 * book sort its own grids, which comes back here through SortSheet, and FindSettingFromSheetName
 * then picks the table for each setting sheet. The tables live as long as the manager's fields and
 * share one boot setting, which goes along with each grid. Name matching relies on the order of
 * the arrays in AdvVocabulary.
 */
#include "Game/ADV/Scenario/AdvSettingDataManager.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Scenario/AdvChapterData.h"
#include "Managed/Engine/Debug.h"

#include <initializer_list>
#include <iterator>
#include <string>

using namespace ri2var;

namespace Zurad
{
// ---- Books ----
void AdvImportBook::Ctor(String* name)
{
    _name = name;
    // Only the two input lists are made here. The sorted lists are made by Init, so read them
    // after it.
    _sources = New<StringGridList>();
    _extraGrids = New<StringGridList>();
}

// Runs in full on each call: fresh lists replace the sorted ones, so importing a book again does
// not double its sheets in them.
void AdvImportBook::Init()
{
    _isInited = true;
    _settingSheets = New<StringGridList>();
    _scenarioSheets = New<StringGridList>();
    // Sources go before extra grids, so within each sorted list the extra grids come last and are
    // parsed last.
    for (StringGridList* grids : {_sources, _extraGrids})
        for (StringGrid* grid : *grids)
            AdvSettingDataManager::SortSheet(grid, _settingSheets, _scenarioSheets);
}

// Only the name and the sources lack the not-serialized flag; the sorted lists are rebuilt by
// Init.
void AdvImportBook::Describe(ClassBuilder<AdvImportBook>& c)
{
    using Self = AdvImportBook;
    c.Name("Zurad", "AdvImportBook")
        .Serializable()
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_sources, kFieldPrivate)
        .RI2VAR_FIELD(_extraGrids, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_settingSheets, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_scenarioSheets, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isInited, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>();
}

void AdvSettingDataAsset::Describe(ClassBuilder<AdvSettingDataAsset>& c)
{
    using Self = AdvSettingDataAsset;
    c.Name("Zurad", "AdvSettingDataAsset")
        .Parent<RovedEngine::ScriptableObject>()
        .RI2VAR_FIELD(_importBooks, kFieldPrivate)
        .Constructor<&Self::Ctor>();
}

// ---- The manager ----
void AdvSettingDataManager::Ctor()
{
    // The two project assets are not created here: they come in through their setters, and
    // BootInit tests for them. The list of all settings is built on first request.
    _importedBooks = New<AdvImportBookList>();
    _bootSetting = New<AdvBootSetting>();
    _defaultParam = New<AdvParamManager>();
    _layerSetting = New<AdvLayerSetting>();
    _characterSetting = New<AdvCharacterSetting>();
    _localizeSetting = New<AdvLocalizeSetting>();
    _chapters = New<AdvChapterList>();
    _textureSetting = New<AdvTextureSetting>();
    _soundSetting = New<AdvSoundSetting>();
    _sceneGallerySetting = New<AdvSceneGallerySetting>();
}

// Built once from the tables made in Ctor and then reused, so a table field replaced after the
// first call would not show up in the list.
AdvSettingList* AdvSettingDataManager::get_AllSettings()
{
    if (_allSettings == nullptr)
    {
        _allSettings = New<AdvSettingList>();
        // The element type is spelled out because the pointers are of different classes, from
        // which a braced list cannot deduce one type.
        for (AdvSettingBase* setting : std::initializer_list<AdvSettingBase*>{
                 _layerSetting, _characterSetting, _textureSetting, _soundSetting, _defaultParam,
                 _sceneGallerySetting, _localizeSetting})
            _allSettings->Add(setting->AsSetting());
    }
    return _allSettings;
}

// The boot setting comes first because each later ParseGrid receives it. A second call parses all
// the books and chapters again.
void AdvSettingDataManager::BootInit(String* resourceDir)
{
    _bootSetting->BootInit(resourceDir);
    if (RovedEngine::Object::op_Implicit(_settingData))
        for (AdvImportBook* book : *_settingData->get_ImportBooks())
            ImportBook(book);
    // ImportBook does not add to this list; whoever imports a book must also add it for a later
    // BootInit to read it.
    for (AdvImportBook* book : *_importedBooks)
        ImportBook(book);
    if (RovedEngine::Object::op_Implicit(_scenarioBooksAsset))
        for (AdvChapterData* chapter : *_scenarioBooksAsset->get_Chapters())
            ImportChapterSettings(chapter);
    for (AdvChapterData* chapter : *_chapters)
        ImportChapterSettings(chapter);
}

void AdvSettingDataManager::DownloadAll()
{
    for (IAdvSetting* setting : *get_AllSettings())
        setting->DownloadAll();
}

// Searches only the chapters added through AddChapter, not those of the scenario books asset; null
// when none matches.
AdvChapterData* AdvSettingDataManager::FindChapter(String* name)
{
    for (AdvChapterData* chapter : *_chapters)
        if (TextEquals(chapter->get_Name(), name))
            return chapter;
    return nullptr;
}

void AdvSettingDataManager::ImportBook(AdvImportBook* book)
{
    book->Init();
    for (StringGrid* grid : *book->get_SettingSheets())
    {
        AdvSettingBase* setting = FindSettingFromSheetName(grid->get_SheetName());
        // A sheet without a table has been logged by the lookup; it is passed over and the
        // remaining sheets are still read.
        if (setting != nullptr)
            setting->AsSetting()->ParseGrid(grid, _bootSetting);
    }
}

AdvImportBook* AdvSettingDataManager::FindImportedBook(String* name)
{
    // Makes the missing list, so get_ImportedBooks gives a usable one after this call.
    if (_importedBooks == nullptr)
        _importedBooks = New<AdvImportBookList>();
    for (AdvImportBook* book : *_importedBooks)
        if (TextEquals(book->get_Name(), name))
            return book;
    return nullptr;
}

void AdvSettingDataManager::SortSheet(StringGrid* grid, StringGridList* settingSheets, StringGridList* scenarioSheets)
{
    // The grid's after-deserialize step runs before its name is read and before a table can parse
    // it.
    grid->OnAfterDeserialize();
    String* sheetName = grid->get_SheetName();
    // This test must come first: the second reserved name also passes IsSettingSheetName and would
    // otherwise land among the setting sheets. A grid with a null name passes neither test and
    // goes to the scenario sheets.
    if (IsReservedSheetName(sheetName))
    {
        RovedEngine::Debug::LogError(Concat({sheetName, Str(" is a reserved sheet name; the sheet is not used.")}));
        return;
    }
    (IsSettingSheetName(sheetName) ? settingSheets : scenarioSheets)->Add(grid);
}

// AddChapter only stores a chapter, so one added after BootInit needs this call for its settings
// to reach the tables.
void AdvSettingDataManager::ImportChapterSettings(AdvChapterData* chapter)
{
    chapter->MakeGridList();
    for (StringGrid* grid : *chapter->get_SettingList())
    {
        AdvSettingBase* setting = FindSettingFromSheetName(grid->get_SheetName());
        if (setting != nullptr)
            setting->AsSetting()->ParseGrid(grid, _bootSetting);
    }
}

bool AdvSettingDataManager::IsReservedSheetName(String* sheetName)
{
    if (sheetName == nullptr)
        return false;
    // The comparison is exact, so a name differing only in case is not reserved.
    std::string name = Utf8(sheetName);
    for (std::string_view reserved : AdvVocabulary::kReservedSheetNames)
        if (name == reserved)
            return true;
    return false;
}

bool AdvSettingDataManager::IsFirstReservedSheetName(String* sheetName)
{
    // Tied to position 0 of the reserved names; reordering that array changes the answer.
    return sheetName != nullptr && Utf8(sheetName) == AdvVocabulary::kReservedSheetNames[0];
}

bool AdvSettingDataManager::IsSettingSheetName(String* sheetName)
{
    if (sheetName == nullptr)
        return false;
    std::string name = Utf8(sheetName);
    if (name == AdvVocabulary::kReservedSheetNames[1])
        return true;
    for (std::string_view table : AdvVocabulary::kSettingTableNames)
        if (name == table)
            return true;
    // Parameter sheets are not in the table name array; the parameter manager decides by its own
    // rule.
    return AdvParamManager::IsParamSheetName(sheetName);
}

AdvSettingBase* AdvSettingDataManager::FindSettingFromSheetName(String* sheetName)
{
    if (sheetName != nullptr)
    {
        std::string name = Utf8(sheetName);
        // Must follow the order of kSettingTableNames, since the index of the matching name picks
        // the table: a match at index 2 returns the sound setting.
        AdvSettingBase* tables[] = {_characterSetting, _textureSetting,       _soundSetting,
                                    _layerSetting,     _sceneGallerySetting, _localizeSetting};
        // Checks the counts only. Two swapped entries would still compile and send sheets to the
        // wrong parser.
        static_assert(std::size(AdvVocabulary::kSettingTableNames) == std::size(tables));
        for (size_t i = 0; i < std::size(tables); ++i)
            if (name == AdvVocabulary::kSettingTableNames[i])
                return tables[i];
        if (AdvParamManager::IsParamSheetName(sheetName))
            return _defaultParam;
    }
    // Reached by a null name as well as by an unknown one.
    RovedEngine::Debug::LogError(LanguageAdvMessages::Format(LanguageAdvMessage::UnknownSettingSheet, {sheetName}));
    return nullptr;
}

void AdvSettingDataManager::Describe(ClassBuilder<AdvSettingDataManager>& c)
{
    using Self = AdvSettingDataManager;
    c.Name("Zurad", "AdvSettingDataManager")
        .RI2VAR_FIELD(_bootSetting, kFieldPrivate)
        .RI2VAR_FIELD(_defaultParam, kFieldPrivate)
        .RI2VAR_FIELD(_layerSetting, kFieldPrivate)
        .RI2VAR_FIELD(_characterSetting, kFieldPrivate)
        .RI2VAR_FIELD(_localizeSetting, kFieldPrivate)
        .RI2VAR_FIELD(_chapters, kFieldPrivate)
        .RI2VAR_FIELD(_scenarioBooksAsset, kFieldPrivate)
        .RI2VAR_FIELD(_textureSetting, kFieldPrivate)
        .RI2VAR_FIELD(_soundSetting, kFieldPrivate)
        .RI2VAR_FIELD(_sceneGallerySetting, kFieldPrivate)
        .RI2VAR_FIELD(_allSettings, kFieldPrivate)
        .RI2VAR_FIELD(_importedBooks, kFieldPrivate)
        .RI2VAR_FIELD(_settingData, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_ImportedBooks)
        .RI2VAR_METHOD(get_SettingData)
        .RI2VAR_METHOD(set_SettingData)
        .RI2VAR_METHOD(ImportBook)
        .RI2VAR_METHOD(FindImportedBook)
        .RI2VAR_METHOD(IsFirstReservedSheetName)
        .RI2VAR_METHOD(get_BootSetting)
        .RI2VAR_METHOD(get_DefaultParam)
        .RI2VAR_METHOD(get_LayerSetting)
        .RI2VAR_METHOD(BootInit)
        .RI2VAR_METHOD(FindChapter)
        .RI2VAR_METHOD(ImportChapterSettings)
        .RI2VAR_METHOD(IsSettingSheetName)
        .RI2VAR_METHOD(IsReservedSheetName)
        .RI2VAR_METHOD(get_TextureSetting)
        .RI2VAR_METHOD(get_SoundSetting)
        .RI2VAR_METHOD(get_SceneGallerySetting)
        .RI2VAR_METHOD(get_LocalizeSetting)
        .RI2VAR_METHOD(get_AllSettings)
        .RI2VAR_METHOD(DownloadAll)
        .RI2VAR_METHOD(IsParamSheetName)
        .RI2VAR_METHOD(IsScenarioSheetName)
        .RI2VAR_METHOD(FindSettingFromSheetName);
}
} // namespace Zurad
