/*
 * Loads a chapter's sheets from asset files and sorts them into setting and scenario sheets.
 * LoadAsync reads the chapter list, then the books it names, then the files named by list sheets,
 * and gathers their sheets in _dataGridList. MakeGridList then rebuilds the two sorted lists from
 * the imported books and those loaded sheets, so it has to run after the coroutine has ended.
 * Asset files are held with the chapter as their user and let go as soon as their sheet has been
 * taken.
 */
#include "Game/ADV/Scenario/AdvChapterData.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Setting/AdvBootSetting.h"
#include "Managed/Engine/Core/Debug.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
String* ChapterVocabularyWord(std::string_view word)
{
    return Str(std::string(word));
}

// Rows above the grid's data top index are headings: with a top index of 1, row 0 is skipped and
// row 1 is the first read.
bool IsChapterDataRow(StringGrid* grid, StringGridRow* row)
{
    return row->get_RowIndex() >= grid->get_DataTopIndex() && !row->get_IsEmptyOrCommentOut();
}
} // namespace

// ---- Assets ----

void AdvSheetBookAsset::Ctor()
{
    ScriptableObject::Ctor();
    // MakeGridList walks this list without a null check, so a new book has to start with an empty
    // one.
    _sheets = New<StringGridList>();
}

void AdvSheetBookAsset::Describe(ClassBuilder<AdvSheetBookAsset>& c)
{
    using Self = AdvSheetBookAsset;
    c.Name("Zurad", "AdvSheetBookAsset")
        .Parent<RovedEngine::ScriptableObject>()
        .RI2VAR_FIELD(_kind, kFieldPrivate)
        .RI2VAR_FIELD(_sheets, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Sheets);
}

void AdvSheetDictionaryAsset::Ctor()
{
    ScriptableObject::Ctor();
    _sheets = New<StringGridDictionary>();
}

void AdvSheetDictionaryAsset::Describe(ClassBuilder<AdvSheetDictionaryAsset>& c)
{
    using Self = AdvSheetDictionaryAsset;
    c.Name("Zurad", "AdvSheetDictionaryAsset")
        .Parent<RovedEngine::ScriptableObject>()
        .RI2VAR_FIELD(_sheets, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(Add);
}

void AdvScenarioBooksAsset::Ctor()
{
    ScriptableObject::Ctor();
    _chapters = New<AdvChapterList>();
}

void AdvScenarioBooksAsset::Describe(ClassBuilder<AdvScenarioBooksAsset>& c)
{
    using Self = AdvScenarioBooksAsset;
    c.Name("Zurad", "AdvScenarioBooksAsset")
        .Parent<RovedEngine::ScriptableObject>()
        .RI2VAR_FIELD(_kind, kFieldPrivate)
        .RI2VAR_FIELD(_chapters, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Chapters);
}

// ---- AdvChapterData ----

void AdvChapterData::Ctor(String* name)
{
    _name = name;
    _importBooks = New<AdvSheetBookList>();
    _settingList = New<StringGridList>();
    _scenarioList = New<StringGridList>();
}

// Created on first use, so a chapter that never loaded a file yields an empty list in
// MakeGridList. Code here goes through the getter because the constructor leaves the field null.
StringGridList* AdvChapterData::get_DataGridList()
{
    if (_dataGridList == nullptr)
        _dataGridList = New<StringGridList>();
    return _dataGridList;
}

AdvScenarioDataList* AdvChapterData::get_ScenarioDataList()
{
    if (_scenarioDataList == nullptr)
        _scenarioDataList = New<AdvScenarioDataList>();
    return _scenarioDataList;
}

// The file is requested with this chapter as its user, so each non-null result needs one
// Unuse(this) later. Callers skip a null result, which drops that list entry and keeps the rest.
AssetFile* AdvChapterData::LoadListedFile(String* folder, String* name, int32_t version)
{
    String* path = ri2var::ConfinePath(folder, name, FilePathUtil::IsUri(folder));
    return path != nullptr ? AssetFileManager::LoadByPathAndVersion(path, version, this) : nullptr;
}

// Sheets are appended to _dataGridList, which is not cleared here, so a second run adds its sheets
// after those of the first.
ri2var::Coroutine AdvChapterData::LoadAsync(String* path, int32_t version)
{
    AssetFile* chapterFile = AssetFileManager::LoadByPathAndVersion(path, version, this);
    RovedEngine::Debug::Log(
        Concat({Str("Chapter "), _name, Str(" version "), ToText(chapterFile->get_Version()), Str(": loading")}));
    while (!chapterFile->get_IsLoadEnd())
        co_yield nullptr;
    String* folder = FilePathUtil::GetDirectoryPath(path);
    // The books are all requested before the first one is waited for, so their loads can overlap.
    // If the chapter file failed, this list stays empty and the code below runs straight through
    // to the release of that file.
    auto* books = New<System::Collections::Generic::List<AssetFile*>>();
    if (!chapterFile->get_IsLoadError())
    {
        StringGrid* list = chapterFile->get_Csv();
        for (StringGridRow* row : *list->get_Rows())
        {
            if (!IsChapterDataRow(list, row))
                continue;
            String* name = AdvParser::ParseCell<String*>(row, AdvColumnName::Book);
            int32_t bookVersion = AdvParser::ParseCell<int32_t>(row, AdvColumnName::Version);
            if (AssetFile* file = LoadListedFile(folder, OrEmpty(name), bookVersion))
                books->Add(file);
        }
    }
    auto* listed = New<System::Collections::Generic::List<AssetFile*>>();
    for (AssetFile* book : *books)
    {
        while (!book->get_IsLoadEnd())
            co_yield nullptr;
        if (!book->get_IsLoadError())
        {
            // The sheet name decides the role: a sheet with the list name only names further files
            // and is not kept itself; one with another name is chapter data.
            StringGrid* grid = book->get_Csv();
            if (Utf8(grid->get_SheetName()) != AdvVocabulary::kChapterListSheetName)
                get_DataGridList()->Add(grid);
            else
            {
                for (StringGridRow* row : *grid->get_Rows())
                {
                    if (!IsChapterDataRow(grid, row))
                        continue;
                    String* name = OrEmpty(AdvParser::ParseCell<String*>(row, AdvColumnName::FileName));
                    int32_t fileVersion = AdvParser::ParseCellOptional<int32_t>(row, AdvColumnName::Version, 0);
                    // The marker is looked for before the suffix goes on, so only the written name
                    // counts. A name without the marker becomes prefix + name + suffix, one with
                    // it becomes name + suffix.
                    if (!name->Contains(ChapterVocabularyWord(AdvVocabulary::kListedFileMarker)))
                        name = Concat({ChapterVocabularyWord(AdvVocabulary::kListedFilePrefix), name});
                    name = Concat({name, ChapterVocabularyWord(AdvVocabulary::kListedFileSuffix)});
                    if (AssetFile* file = LoadListedFile(folder, name, fileVersion))
                        listed->Add(file);
                }
            }
        }
        // Reached for failed books too, to match the request made in LoadListedFile.
        book->Unuse(this);
    }
    // These sheets follow those of all the books, wherever the list sheet stood: for books A, L
    // and B, where L lists x, the order is A, B, x. They are added whatever their sheet name, so a
    // list inside a list is not followed.
    for (AssetFile* file : *listed)
    {
        while (!file->get_IsLoadEnd())
            co_yield nullptr;
        if (!file->get_IsLoadError())
            get_DataGridList()->Add(file->get_Csv());
        file->Unuse(this);
    }
    chapterFile->Unuse(this);
    RovedEngine::Debug::Log(
        Concat({Str("Chapter "), _name, Str(" version "), ToText(chapterFile->get_Version()), Str(": loaded")}));
}

// Starts from new lists, so calling it again does not double the sheets, and a list fetched
// earlier through a getter keeps its old contents. Imported sheets are sorted before loaded ones.
void AdvChapterData::MakeGridList()
{
    _isInited = true;
    _settingList = New<StringGridList>();
    _scenarioList = New<StringGridList>();
    for (AdvSheetBookAsset* book : *_importBooks)
        for (StringGrid* grid : *book->get_Sheets())
            AddGrid(grid);
    for (StringGrid* grid : *get_DataGridList())
        AddGrid(grid);
}

// Touches the sorted lists only. A sheet added here directly is gone after the next MakeGridList
// unless an imported book or _dataGridList holds it as well.
void AdvChapterData::AddGrid(StringGrid* grid)
{
    AdvSettingDataManager::SortSheet(grid, _settingList, _scenarioList);
}

// Copies the list but shares the books, so later changes to the caller's list have no effect here.
// The sorted lists change only at the next MakeGridList.
void AdvChapterData::SetImportBooks(AdvSheetBookList* books)
{
    _importBooks = New<AdvSheetBookList>();
    for (AdvSheetBookAsset* book : *books)
        _importBooks->Add(book);
}

void AdvChapterData::Describe(ClassBuilder<AdvChapterData>& c)
{
    using Self = AdvChapterData;
    c.Name("Zurad", "AdvChapterData")
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_importBooks, kFieldPrivate)
        .RI2VAR_FIELD(_settingList, kFieldPrivate)
        .RI2VAR_FIELD(_scenarioList, kFieldPrivate)
        .RI2VAR_FIELD(_dataGridList, kFieldPrivate)
        .RI2VAR_FIELD(_scenarioDataList, kFieldPrivate)
        .RI2VAR_FIELD(_isInited, kFieldPrivate)
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_IsInited)
        .RI2VAR_METHOD(LoadAsync)
        .RI2VAR_METHOD(MakeGridList)
        .RI2VAR_METHOD(AddGrid);
}
} // namespace Zurad
