#pragma once

// Grids kept by name (storable in assets), and the base of items built from one
// grid row each.

#include "Game/ADV/Data/StringGrid.h"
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
} // namespace Zurad
