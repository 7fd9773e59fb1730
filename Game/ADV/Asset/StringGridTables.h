#pragma once

// Grids kept by name (storable in assets), the base of items built from one
// grid row each, and what every table read from grid rows shares: the walk over
// the data rows, the duplicate-key message and the loading of grid files.

#include "Game/ADV/File/StringGrid.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileSettings.h"
#include "Game/ADV/File/BinaryUtil.h"

namespace Zurad
{
struct StringGridDictionaryKeyValue : SerializableDictionaryKeyValue
{
    StringGrid* _grid;

    void Ctor(String* key, StringGrid* grid)
    {
        InitKey(key);
        _grid = grid;
    }
    String* get_Name() { return get_Key(); }
    StringGrid* get_Grid() { return _grid; }
    static void Describe(ri2var::ClassBuilder<StringGridDictionaryKeyValue>& c);
};

struct StringGridDictionary : SerializableDictionaryBase
{
    // A key already present is reported and the grid is not added.
    void Add(String* key, StringGrid* grid) { SerializableDictionaryBase::Add(ri2var::New<StringGridDictionaryKeyValue>(key, grid)); }
    bool TryGetGrid(String* key, StringGrid*& grid);
    static void Describe(ri2var::ClassBuilder<StringGridDictionary>& c);
};

// Base of the items of keyed tables: each built from one row by its own parse.
struct StringGridKeyedItem : System::Object
{
    String* _key;
    StringGridRow* _rowData;

    String* get_Key() { return _key; }
    void set_Key(String* key) { _key = key; }
    StringGridRow* get_RowData() { return _rowData; }
    // Keeps the row and returns the item's own parse of it (virtual ParseFromStringGridRow).
    bool InitFromStringGridRow(StringGridRow* row);
    bool ParseFromStringGridRow(StringGridRow* row);
    static void Describe(ri2var::ClassBuilder<StringGridKeyedItem>& c);
};

// ---- Reading tables from grids ----

// Every data row of the grid (below its header row) that is neither empty nor
// commented out, in order.
template <typename F> void ForEachDataRow(StringGrid* grid, F&& visit)
{
    for (StringGridRow* row : *grid->get_Rows())
        if (row->get_RowIndex() >= grid->get_DataTopIndex() && !row->get_IsEmptyOrCommentOut())
            visit(row);
}

// The row's error text for a key an earlier row already declared (the key in red).
String* DuplicateKeyError(StringGridRow* row, String* key);

using AssetFilePathInfoList = System::Collections::Generic::List<AssetFilePathInfo*>;

// Loads the grid files in list order for the user, waiting a frame at a time,
// and hands each grid that loaded to the visitor (in list order, each after all
// earlier ones). A file that fails is skipped once its failure is reported (the
// manager goes on retrying it in the background, so waiting for its end could
// hold the table forever). Every file is released after.
template <typename F> ri2var::Coroutine LoadGridFiles(AssetFilePathInfoList* files, System::Object* user, F visit)
{
    auto* loading = ri2var::New<AssetFileList>();
    for (AssetFilePathInfo* entry : *files)
        loading->Add(AssetFileManager::LoadByPathAndVersion(entry->get_Path(), entry->get_Version(), user));
    for (AssetFile* file : *loading)
    {
        while (!file->get_IsLoadEnd() && !file->get_IsLoadError())
            co_yield nullptr;
        if (file->get_IsLoadEnd() && !file->get_IsLoadError())
            visit(file->get_Csv());
        file->Unuse(user);
    }
}

// The grids of a list of grid files, loaded through the asset-file manager.
struct StringGridLoadList : System::Object
{
    System::Collections::Generic::List<StringGrid*>* _grids;
    bool _isLoadEnd;
    bool _flag2; // kept for the caller, never read here

    void Ctor() { _grids = ri2var::New<System::Collections::Generic::List<StringGrid*>>(); }
    System::Collections::Generic::List<StringGrid*>* get_Grids() { return _grids; }
    bool get_IsLoadEnd() { return _isLoadEnd; }
    void set_IsLoadEnd(bool value) { _isLoadEnd = value; }
    bool get_Flag2() { return _flag2; }
    void set_Flag2(bool value) { _flag2 = value; }
    void Clear() { _grids->Clear(); }
    void Add(StringGrid* grid) { _grids->Add(grid); }
    // Loads the files in order and keeps the grid of each that loaded; ends with
    // is-load-end set.
    ri2var::Coroutine LoadAsync(AssetFilePathInfoList* files)
    {
        _isLoadEnd = false;
        Clear();
        co_yield LoadGridFiles(files, this, [this](StringGrid* grid) { Add(grid); });
        _isLoadEnd = true;
    }
    static void Describe(ri2var::ClassBuilder<StringGridLoadList>& c);
};
} // namespace Zurad
