#pragma once

// What the system save data remembers across plays: how far every label was read,
// and which choices were taken.

#include "Game/ADV/File/BinaryUtil.h"

namespace Zurad
{
struct AdvSelection;

// The highest page read per label; every page up to it counts as read.
struct AdvReadHistorySaveData : System::Object
{
    SerializableDictionaryInt* _data;

    static constexpr int32_t kVersion = 0;

    void Ctor() { _data = ri2var::New<SerializableDictionaryInt>(); }
    void AddReadPage(String* label, int32_t pageNo);
    bool CheckReadPage(String* label, int32_t pageNo);
    void Write(BinaryWriter* writer);
    // An unknown version is logged and keeps what the record held.
    void Read(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvReadHistorySaveData>& c);
};

// One taken choice: by its key when it has one, else by its text and jump label.
struct AdvSelectedHistoryData : System::Object
{
    String* _historyKey;
    String* _text;
    String* _label;

    // The entry of a taken choice: its key, text and jump label.
    void Ctor(AdvSelection* selection);
    // An entry read from a record of the given version (only 0 is known).
    void Ctor(BinaryReader* reader, int32_t version);
    String* get_HistoryKey() { return _historyKey; }
    void set_HistoryKey(String* key) { _historyKey = key; }
    String* get_Text() { return _text; }
    void set_Text(String* text) { _text = text; }
    String* get_Label() { return _label; }
    void set_Label(String* label) { _label = label; }
    bool Match(AdvSelection* selection);
    void Write(BinaryWriter* writer);

    static void Describe(ri2var::ClassBuilder<AdvSelectedHistoryData>& c);
};

using AdvSelectedHistoryList = System::Collections::Generic::List<AdvSelectedHistoryData*>;

struct AdvSelectedHistorySaveData : System::Object
{
    AdvSelectedHistoryList* _dataList;

    static constexpr int32_t kVersion = 0;
    // A choice carrying this key is never remembered.
    static constexpr const char* kReservedKey = "NoHistory";

    void Ctor() { _dataList = ri2var::New<AdvSelectedHistoryList>(); }
    AdvSelectedHistoryList* get_DataList() { return _dataList; }
    void AddData(AdvSelection* selection);
    // Whether the choice was taken before.
    bool Check(AdvSelection* selection);
    void Write(BinaryWriter* writer);
    void Read(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvSelectedHistorySaveData>& c);
};
} // namespace Zurad
