#pragma once

// The bases of the setting tables: a table keeps every sheet it was built from and
// parses each into itself; keyed tables turn each data row into one entry, kept
// in sheet order and indexed by key (the first of a key stays).

#include "Game/ADV/File/StringGrid.h"
#include "Managed/Engine/Core/Debug.h"

namespace Zurad
{
struct AdvBootSetting;
using StringGridList = System::Collections::Generic::List<StringGrid*>;

// What the setting data manager drives every table through.
struct IAdvSetting : System::Object
{
    StringGridList* get_GridList();
    void ParseGrid(StringGrid* grid, AdvBootSetting* bootSetting);
    void DownloadAll();
    static void Describe(ri2var::ClassBuilder<IAdvSetting>& c);
};

struct AdvSettingBase : System::Object
{
    StringGridList* _gridList;

    void Ctor() { _gridList = ri2var::New<StringGridList>(); }
    StringGridList* get_GridList() { return _gridList; }
    // Keeps the grid, links its rows back to it, then the table's own parse.
    void ParseGrid(StringGrid* grid, AdvBootSetting* bootSetting);
    // Tables that own files queue them for download; nothing by default.
    void DownloadAll() {}
    void OnParseGrid(StringGrid* grid, AdvBootSetting* bootSetting);
    IAdvSetting* AsSetting() { return reinterpret_cast<IAdvSetting*>(this); }

    static void Describe(ri2var::ClassBuilder<AdvSettingBase>& c);
};

// One entry of a keyed table, read from one row.
struct AdvSettingDictionaryItem : System::Object
{
    String* _key;
    StringGridRow* _rowData;

    String* get_Key() { return _key; }
    void set_Key(String* key) { _key = key; }
    StringGridRow* get_RowData() { return _rowData; }
    // Keeps the row, then the entry's own read; false drops the row.
    bool InitFromStringGridRow(StringGridRow* row, AdvBootSetting* bootSetting);
    bool ReadRow(StringGridRow* row, AdvBootSetting* bootSetting);

    static void Describe(ri2var::ClassBuilder<AdvSettingDictionaryItem>& c);
};

// The untyped half of the keyed tables: the row walk and the containers.
struct AdvSettingDictionaryCore : AdvSettingBase
{
    using ItemList = System::Collections::Generic::List<AdvSettingDictionaryItem*>;
    using ItemTable = System::Collections::Generic::Dictionary<String*, AdvSettingDictionaryItem*>;

    ItemList* _list;
    ItemTable* _dictionary;

    void Ctor()
    {
        AdvSettingBase::Ctor();
        _list = ri2var::New<ItemList>();
        _dictionary = ri2var::New<ItemTable>();
    }
    ItemList* get_List() { return _list; }
    void set_List(ItemList* list) { _list = list; }
    ItemTable* get_Dictionary() { return _dictionary; }
    void set_Dictionary(ItemTable* dictionary) { _dictionary = dictionary; }
    // Every data row that is neither empty nor commented out: taken by the last
    // entry (TryContinueRow) or made into a new one (ParseFromRow).
    void OnParseGrid(StringGrid* grid, AdvBootSetting* bootSetting);
    bool TryContinueRow(AdvSettingDictionaryItem* last, StringGridRow* row, AdvBootSetting* bootSetting);
    // A new entry from the row; a rejected row or a key already present gives null
    // (the duplicate is logged and the first entry stays).
    AdvSettingDictionaryItem* ParseFromRow(AdvSettingDictionaryItem* last, StringGridRow* row,
                                           AdvBootSetting* bootSetting);
    // Appends without testing the key: callers test first.
    void AddData(AdvSettingDictionaryItem* item)
    {
        _list->Add(item);
        _dictionary->Add(item->get_Key(), item);
    }
    AdvSettingDictionaryItem* FindItem(String* key);
    // A new, empty entry of the table's type.
    AdvSettingDictionaryItem* CreateItem();

    static void Describe(ri2var::ClassBuilder<AdvSettingDictionaryCore>& c);
};

// A keyed table of entries of type T (with a constructor without arguments).
template <typename T> struct AdvSettingDictionaryBase : AdvSettingDictionaryCore
{
    AdvSettingDictionaryItem* CreateItem() { return ri2var::New<T>(); }
    T* Find(String* key) { return static_cast<T*>(FindItem(key)); }
    T* At(int32_t index) { return static_cast<T*>(_list->get_Item(index)); }
    int32_t get_Count() { return _list->get_Count(); }

    static void Describe(ri2var::ClassBuilder<AdvSettingDictionaryBase>& c)
    {
        c.Name("Zurad", "AdvSettingDictionaryBase`1").template Parent<AdvSettingDictionaryCore>();
        c.template GenericInstance<T*>();
        c.template Override<&AdvSettingDictionaryBase::CreateItem>("CreateItem");
    }
};

// Sheets of localised texts: each goes to the language manager, when there is one.
struct AdvLocalizeSetting : AdvSettingBase
{
    void OnParseGrid(StringGrid* grid, AdvBootSetting* bootSetting);
    static void Describe(ri2var::ClassBuilder<AdvLocalizeSetting>& c);
};
} // namespace Zurad
