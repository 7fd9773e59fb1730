#pragma once

// A chapter: a group of sheet books added while the app runs (downloaded through
// the asset files) or present in the project. Its sheets are sorted into setting
// and scenario sheets; the data manager builds scenario data from the latter.
// Also the two assets imported books are kept in.

#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/Asset/StringGridTables.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Managed/Engine/Mono/ScriptableObject.h"

namespace Zurad
{
using StringGridList = System::Collections::Generic::List<StringGrid*>;
using AdvScenarioDataList = System::Collections::Generic::List<AdvScenarioData*>;

// One imported spreadsheet book.
struct AdvSheetBookAsset : RovedEngine::ScriptableObject
{
    int32_t _kind;
    StringGridList* _sheets;

    void Ctor();
    StringGridList* get_Sheets() { return _sheets; }
    static void Describe(ri2var::ClassBuilder<AdvSheetBookAsset>& c);
};

// Sheets kept by sheet name in a project asset (a duplicate name is logged).
struct AdvSheetDictionaryAsset : RovedEngine::ScriptableObject
{
    StringGridDictionary* _sheets;

    void Ctor();
    KeyValueList* get_List() { return _sheets->get_List(); }
    void Clear() { _sheets->Clear(); }
    void Add(String* sheetName, StringGrid* grid) { _sheets->Add(sheetName, grid); }
    static void Describe(ri2var::ClassBuilder<AdvSheetDictionaryAsset>& c);
};

using AdvSheetBookList = System::Collections::Generic::List<AdvSheetBookAsset*>;

struct AdvChapterData : System::Object
{
    String* _name;
    AdvSheetBookList* _importBooks;
    StringGridList* _settingList;
    StringGridList* _scenarioList;
    StringGridList* _dataGridList;
    AdvScenarioDataList* _scenarioDataList;
    bool _isInited;

    void Ctor(String* name);
    String* get_Name() { return _name; }
    AdvSheetBookList* get_ImportBooks() { return _importBooks; }
    StringGridList* get_SettingList() { return _settingList; }
    StringGridList* get_ScenarioList() { return _scenarioList; }
    StringGridList* get_DataGridList();
    AdvScenarioDataList* get_ScenarioDataList();
    bool get_IsInited() { return _isInited; }
    void set_IsInited(bool value) { _isInited = value; }

    // Loads the chapter file and the books it lists (one level of list sheets),
    // a frame at a time; files that fail to load are left out.
    ri2var::Coroutine LoadAsync(String* path, int32_t version);
    void MakeGridList();
    void AddGrid(StringGrid* grid);
    void SetImportBooks(AdvSheetBookList* books);

    static void Describe(ri2var::ClassBuilder<AdvChapterData>& c);

private:
    // The file of a name written in a list, or null when the name leaves the folder.
    AssetFile* LoadListedFile(String* folder, String* name, int32_t version);
};

using AdvChapterList = System::Collections::Generic::List<AdvChapterData*>;

// The chapters of a project.
struct AdvScenarioBooksAsset : RovedEngine::ScriptableObject
{
    int32_t _kind;
    AdvChapterList* _chapters;

    void Ctor();
    AdvChapterList* get_Chapters() { return _chapters; }
    static void Describe(ri2var::ClassBuilder<AdvScenarioBooksAsset>& c);
};
} // namespace Zurad
