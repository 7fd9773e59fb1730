/*
 * Keeps two histories and saves them: the highest page read under a label, held in a dictionary,
 * and the choices taken, held in a list. Adding to either looks for an existing entry first, so a
 * label has one entry and a choice that already matches is not stored again. Both records start
 * with a version number, and a number other than the known one ends the read before the held data
 * is touched. Writing and reading must handle the values in the same order, since nothing in the
 * stream names them.
 */
#include "Game/ADV/Engine/AdvHistorySaveData.h"

#include "Game/ADV/Engine/AdvSelectionManager.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Debug.h"

#include <algorithm>

using namespace ri2var;

namespace Zurad
{
namespace
{
void LogUnknownHistoryVersion(int32_t version)
{
    RovedEngine::Debug::LogError(
        LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
}

bool IsReservedHistoryKey(String* key)
{
    // The comparison is exact, so a key that differs only in case is an ordinary key.
    return Utf8(key) == AdvSelectedHistorySaveData::kReservedKey;
}
} // namespace

// ---- AdvReadHistorySaveData ----

void AdvReadHistorySaveData::AddReadPage(String* label, int32_t pageNo)
{
    SerializableDictionaryKeyValue* entry = nullptr;
    if (_data->TryGetEntry(label, entry))
    {
        // The entry is changed in place and only ever rises: with 5 stored, page 3 leaves 5 and
        // page 7 makes it 7.
        auto* page = static_cast<SerializableDictionaryKeyValueInt*>(entry);
        page->_value = std::max(page->_value, pageNo);
        return;
    }
    _data->Add(label, pageNo);
}

bool AdvReadHistorySaveData::CheckReadPage(String* label, int32_t pageNo)
{
    int32_t highest = 0;
    // A label with no entry is unread even for page 0, which the initial 0 alone would let
    // through. With 5 stored, page 5 passes and page 6 fails.
    return _data->TryGetValue(label, highest) && highest >= pageNo;
}

void AdvReadHistorySaveData::Write(BinaryWriter* writer)
{
    writer->Write(kVersion);
    _data->Write(writer);
}

void AdvReadHistorySaveData::Read(BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    if (version != kVersion)
    {
        LogUnknownHistoryVersion(version);
        return;
    }
    _data->Read(reader);
}

void AdvReadHistorySaveData::Describe(ClassBuilder<AdvReadHistorySaveData>& c)
{
    using Self = AdvReadHistorySaveData;
    c.Name("Zurad", "AdvReadHistorySaveData")
        .RI2VAR_FIELD(_data, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(AddReadPage)
        .RI2VAR_METHOD(CheckReadPage)
        .RI2VAR_METHOD(Write)
        .RI2VAR_METHOD(Read);
}

// ---- AdvSelectedHistoryData ----

void AdvSelectedHistoryData::Ctor(AdvSelection* selection)
{
    _historyKey = OrEmpty(selection->get_HistoryKey());
    _text = OrEmpty(selection->get_Text());
    _label = OrEmpty(selection->get_Label());
}

void AdvSelectedHistoryData::Ctor(BinaryReader* reader, int32_t version)
{
    // Set before the version check, so a refused entry holds empty strings, not nulls. The version
    // is the one at the head of the list; entries carry none of their own.
    _historyKey = StringEmpty();
    _text = StringEmpty();
    _label = StringEmpty();
    if (version != AdvSelectedHistorySaveData::kVersion)
    {
        LogUnknownHistoryVersion(version);
        return;
    }
    _historyKey = reader->ReadString();
    _text = reader->ReadString();
    _label = reader->ReadString();
}

bool AdvSelectedHistoryData::Match(AdvSelection* selection)
{
    String* historyKey = OrEmpty(selection->get_HistoryKey());
    // Text and label decide only when both sides lack a key. With a key on one side alone, the
    // last line compares it with an empty string and fails.
    if (String::IsNullOrEmpty(_historyKey) && String::IsNullOrEmpty(historyKey))
        return TextEquals(_text, OrEmpty(selection->get_Text())) && TextEquals(_label, OrEmpty(selection->get_Label()));
    return TextEquals(_historyKey, historyKey);
}

void AdvSelectedHistoryData::Write(BinaryWriter* writer)
{
    writer->Write(_historyKey);
    writer->Write(_text);
    writer->Write(_label);
}

void AdvSelectedHistoryData::Describe(ClassBuilder<AdvSelectedHistoryData>& c)
{
    using Self = AdvSelectedHistoryData;
    c.Name("Zurad", "AdvSelectedHistoryData")
        .RI2VAR_FIELD(_historyKey, kFieldPrivate)
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .RI2VAR_FIELD(_label, kFieldPrivate)
        .RI2VAR_METHOD(get_HistoryKey)
        .RI2VAR_METHOD(set_HistoryKey)
        .RI2VAR_METHOD(get_Text)
        .RI2VAR_METHOD(set_Text)
        .RI2VAR_METHOD(get_Label)
        .RI2VAR_METHOD(set_Label)
        .RI2VAR_METHOD(Match)
        .RI2VAR_METHOD(Write);
}

// ---- AdvSelectedHistorySaveData ----

void AdvSelectedHistorySaveData::AddData(AdvSelection* selection)
{
    // The reserved key needs its own test here: Check answers false for it, which would otherwise
    // pass for "not stored yet" and add it.
    if (IsReservedHistoryKey(selection->get_HistoryKey()) || Check(selection))
        return;
    _dataList->Add(New<AdvSelectedHistoryData>(selection));
}

bool AdvSelectedHistorySaveData::Check(AdvSelection* selection)
{
    if (IsReservedHistoryKey(selection->get_HistoryKey()))
        return false;
    for (AdvSelectedHistoryData* data : *_dataList)
        if (data->Match(selection))
            return true;
    return false;
}

void AdvSelectedHistorySaveData::Write(BinaryWriter* writer)
{
    writer->Write(kVersion);
    writer->Write(_dataList->get_Count());
    for (AdvSelectedHistoryData* data : *_dataList)
        data->Write(writer);
}

void AdvSelectedHistorySaveData::Read(BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    if (version != kVersion)
    {
        LogUnknownHistoryVersion(version);
        return;
    }
    // A fresh list replaces the old one, so choices held before the load are dropped, not merged.
    _dataList = New<AdvSelectedHistoryList>();
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
        _dataList->Add(New<AdvSelectedHistoryData>(reader, version));
}

void AdvSelectedHistorySaveData::Describe(ClassBuilder<AdvSelectedHistorySaveData>& c)
{
    using Self = AdvSelectedHistorySaveData;
    c.Name("Zurad", "AdvSelectedHistorySaveData")
        .RI2VAR_FIELD(_dataList, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(AddData)
        .RI2VAR_METHOD(Check)
        .RI2VAR_METHOD(Write)
        .RI2VAR_METHOD(Read);
}
} // namespace Zurad
