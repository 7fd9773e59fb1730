#pragma once

// Keyed tables filled from the data rows of string grids, handed to them or
// loaded from grid files through the asset files. StringGridKeyedTable<T> keeps
// its grids and rebuilds its entries from them (rows may continue the entry
// before them); SerializableGridTable<T> is a serializable dictionary whose
// entries come from rows. On a duplicate key the first entry stays.

#include "Game/ADV/Asset/StringGridTables.h"

namespace Zurad
{
// ---- StringGridKeyedTable ----

template <typename T> struct StringGridKeyedTable : System::Object
{
    using Entries = System::Collections::Generic::List<T*>;
    using EntryTable = System::Collections::Generic::Dictionary<String*, T*>;
    using GridList = System::Collections::Generic::List<StringGrid*>;

    GridList* _gridList;
    EntryTable* _dictionary;
    Entries* _list;
    bool _isLoadEnd;
    bool _isInUpdateHooks;

    void Ctor()
    {
        _dictionary = ri2var::New<EntryTable>();
        _list = ri2var::New<Entries>();
    }
    GridList* get_GridList()
    {
        if (_gridList == nullptr)
            _gridList = ri2var::New<GridList>();
        return _gridList;
    }
    EntryTable* get_Dictionary() { return _dictionary; }
    Entries* get_List() { return _list; }
    bool get_IsLoadEnd() { return _isLoadEnd; }

    void Clear()
    {
        get_GridList()->Clear();
        _dictionary->Clear();
        _list->Clear();
    }
    // A key already present is logged and the entry replaces the earlier one in
    // the dictionary (the list keeps both); the rows never reach it that way.
    void AddData(T* entry)
    {
        if (_dictionary->ContainsKey(entry->get_Key()))
            RovedEngine::Debug::LogError(
                Concat({Str("The key \""), entry->get_Key(), Str("\" is already in the table")}));
        _dictionary->set_Item(entry->get_Key(), entry);
        _list->Add(entry);
    }
    bool TryGetValue(String* key, T*& entry)
    {
        entry = nullptr;
        return key != nullptr && _dictionary->TryGetValue(key, entry);
    }
    bool ContainsKey(String* key) { return key != nullptr && _dictionary->ContainsKey(key); }
    void AddGrid(StringGrid* grid) { get_GridList()->Add(grid); }

    // The entries again from every held grid. Called from an update hook (a table
    // that parses once its grids are loaded), it parses without calling the hooks
    // again, which would never end.
    void ParseGridList()
    {
        _dictionary->Clear();
        _list->Clear();
        bool callHooks = !_isInUpdateHooks;
        if (callHooks)
            CallUpdateHook<&StringGridKeyedTable::OnStartUpdate>();
        for (StringGrid* grid : *get_GridList())
        {
            grid->OnAfterDeserialize();
            ri2var::CallVirtual<&StringGridKeyedTable::ParseGrid>(this, grid);
        }
        if (callHooks)
            CallUpdateHook<&StringGridKeyedTable::OnEndUpdate>();
    }
    void ParseGrid(StringGrid* grid)
    {
        T* last = nullptr;
        ForEachDataRow(grid,
                       [&](StringGridRow* row)
                       {
                           if (ri2var::CallVirtual<&StringGridKeyedTable::TryContinueRow>(this, last, row))
                               return;
                           if (T* entry = ri2var::CallVirtual<&StringGridKeyedTable::ParseFromRow>(this, last, row))
                               last = entry;
                       });
    }
    bool TryContinueRow(T*, StringGridRow*) { return false; }
    T* ParseFromRow(T*, StringGridRow* row)
    {
        T* entry = ri2var::New<T>();
        if (!entry->InitFromStringGridRow(row) || entry->get_Key() == nullptr)
            return nullptr;
        if (_dictionary->ContainsKey(entry->get_Key()))
        {
            RovedEngine::Debug::LogError(DuplicateKeyError(row, entry->get_Key()));
            return nullptr;
        }
        ri2var::CallVirtual<&StringGridKeyedTable::AddData>(this, entry);
        return entry;
    }
    void OnStartUpdate() {}
    void OnEndUpdate() {}

    // Loads the grid files into the grid list (not parsed here: a table that
    // wants entries calls ParseGridList from its OnEndUpdate).
    ri2var::Coroutine LoadAsync(AssetFilePathInfoList* files)
    {
        _isLoadEnd = false;
        ri2var::CallVirtual<&StringGridKeyedTable::Clear>(this);
        CallUpdateHook<&StringGridKeyedTable::OnStartUpdate>();
        GridList* grids = get_GridList();
        co_yield LoadGridFiles(files, this, [grids](StringGrid* grid) { grids->Add(grid); });
        CallUpdateHook<&StringGridKeyedTable::OnEndUpdate>();
        _isLoadEnd = true;
    }

    template <auto Hook> void CallUpdateHook()
    {
        _isInUpdateHooks = true;
        try
        {
            ri2var::CallVirtual<Hook>(this);
        }
        catch (...)
        {
            _isInUpdateHooks = false;
            throw;
        }
        _isInUpdateHooks = false;
    }

    static void Describe(ri2var::ClassBuilder<StringGridKeyedTable>& c)
    {
        using Self = StringGridKeyedTable;
        c.Name("Zurad", "StringGridKeyedTable`1")
            .template GenericInstance<T*>()
            .template Field<&Self::_gridList>("_gridList", ri2var::kFieldPrivate)
            .template Field<&Self::_dictionary>("_dictionary", ri2var::kFieldPrivate)
            .template Field<&Self::_list>("_list", ri2var::kFieldPrivate)
            .template Field<&Self::_isLoadEnd>("_isLoadEnd", ri2var::kFieldPrivate)
            .template Field<&Self::_isInUpdateHooks>("_isInUpdateHooks", ri2var::kFieldPrivate)
            .template Constructor<&Self::Ctor>()
            .template Method<&Self::get_GridList>("get_GridList")
            .template Method<&Self::get_Dictionary>("get_Dictionary")
            .template Method<&Self::get_List>("get_List")
            .template Method<&Self::get_IsLoadEnd>("get_IsLoadEnd")
            .template Virtual<&Self::Clear>("Clear")
            .template Virtual<&Self::AddData>("AddData")
            .template Method<&Self::TryGetValue>("TryGetValue")
            .template Method<&Self::ContainsKey>("ContainsKey")
            .template Method<&Self::ParseGridList>("ParseGridList")
            .template Method<&Self::AddGrid>("AddGrid")
            .template Virtual<&Self::ParseGrid>("ParseGrid")
            .template Virtual<&Self::TryContinueRow>("TryContinueRow", ri2var::kMethodFamily)
            .template Virtual<&Self::ParseFromRow>("ParseFromRow", ri2var::kMethodFamily)
            .template Virtual<&Self::OnStartUpdate>("OnStartUpdate", ri2var::kMethodFamily)
            .template Virtual<&Self::OnEndUpdate>("OnEndUpdate", ri2var::kMethodFamily);
    }
};

// ---- SerializableGridTable ----

// T: an entry of a serializable dictionary with InitFromStringGridRow (row ->
// false to reject the row).
template <typename T> struct SerializableGridTable : SerializableDictionaryBase
{
    bool _isLoadEnd;

    bool get_IsLoadEnd() { return _isLoadEnd; }

    void ParseGrid(StringGrid* grid)
    {
        ForEachDataRow(grid,
                       [&](StringGridRow* row)
                       {
                           T* entry = ri2var::New<T>();
                           if (!entry->InitFromStringGridRow(row) || entry->get_Key() == nullptr)
                               return;
                           if (ContainsKey(entry->get_Key()))
                               RovedEngine::Debug::LogError(DuplicateKeyError(row, entry->get_Key()));
                           else
                               Add(entry);
                       });
    }
    void OnStartLoad() {}
    void OnEndLoad() {}
    T* Find(String* key)
    {
        SerializableDictionaryKeyValue* entry = nullptr;
        return key != nullptr && TryGetEntry(key, entry) ? static_cast<T*>(entry) : nullptr;
    }

    // The files are parsed in list order, each after all earlier ones, so the
    // earlier file wins a duplicate key.
    ri2var::Coroutine LoadAsync(AssetFilePathInfoList* files)
    {
        _isLoadEnd = false;
        Clear();
        ri2var::CallVirtual<&SerializableGridTable::OnStartLoad>(this);
        co_yield LoadGridFiles(files, this,
                               [this](StringGrid* grid)
                               { ri2var::CallVirtual<&SerializableGridTable::ParseGrid>(this, grid); });
        ri2var::CallVirtual<&SerializableGridTable::OnEndLoad>(this);
        _isLoadEnd = true;
    }

    static void Describe(ri2var::ClassBuilder<SerializableGridTable>& c)
    {
        using Self = SerializableGridTable;
        c.Name("Zurad", "SerializableGridTable`1")
            .template Parent<SerializableDictionaryBase>()
            .template GenericInstance<T*>()
            .Serializable()
            .template Field<&Self::_isLoadEnd>("_isLoadEnd", ri2var::kFieldPrivate)
            .template Method<&Self::get_IsLoadEnd>("get_IsLoadEnd")
            .template Virtual<&Self::ParseGrid>("ParseGrid")
            .template Virtual<&Self::OnStartLoad>("OnStartLoad", ri2var::kMethodFamily)
            .template Virtual<&Self::OnEndLoad>("OnEndLoad", ri2var::kMethodFamily);
    }
};
} // namespace Zurad
