/*
 * Supplies the lookup, row parsing and duplicate-key text shared by tables read from grids. A
 * keyed item stores its row and hands it to the parse of its derived class, and the dictionary
 * finds a grid by key among its stored entries.
 */
#include "Game/ADV/Asset/StringGridTables.h"

#include "Managed/Engine/Math/Color.h"

using namespace ri2var;

namespace Zurad
{
void StringGridDictionaryKeyValue::Describe(ClassBuilder<StringGridDictionaryKeyValue>& c)
{
    using Self = StringGridDictionaryKeyValue;
    c.Name("Zurad", "StringGridDictionaryKeyValue")
        .Parent<SerializableDictionaryKeyValue>()
        .Serializable()
        .RI2VAR_FIELD(_grid, kFieldPrivate);
}

bool StringGridDictionary::TryGetGrid(String* key, StringGrid*& grid)
{
    // Cleared first, so the caller gets null and not a stale grid when the key is missing.
    grid = nullptr;
    SerializableDictionaryKeyValue* entry = nullptr;
    if (!TryGetEntry(key, entry))
        return false;
    // The cast holds because Add wraps each grid in this entry type.
    grid = static_cast<StringGridDictionaryKeyValue*>(entry)->get_Grid();
    return true;
}

void StringGridDictionary::Describe(ClassBuilder<StringGridDictionary>& c)
{
    c.Name("Zurad", "StringGridDictionary").Parent<SerializableDictionaryBase>().Serializable();
}

void StringGridLoadList::Describe(ClassBuilder<StringGridLoadList>& c)
{
    using Self = StringGridLoadList;
    c.Name("Zurad", "StringGridLoadList")
        .RI2VAR_FIELD(_grids, kFieldPrivate)
        .RI2VAR_FIELD(_isLoadEnd, kFieldPrivate)
        .RI2VAR_FIELD(_flag2, kFieldPrivate);
}

bool StringGridKeyedItem::InitFromStringGridRow(StringGridRow* row)
{
    // Stored before the parse so that a derived parse can already read it through get_RowData.
    _rowData = row;
    // The C++ method is not virtual, so a direct call would always reach the base version and
    // return false.
    return CallVirtual<&StringGridKeyedItem::ParseFromStringGridRow>(this, row);
}

bool StringGridKeyedItem::ParseFromStringGridRow(StringGridRow*)
{
    return false;
}

void StringGridKeyedItem::Describe(ClassBuilder<StringGridKeyedItem>& c)
{
    using Self = StringGridKeyedItem;
    c.Name("Zurad", "StringGridKeyedItem")
        .Abstract()
        .RI2VAR_FIELD(_key, kFieldPrivate)
        .RI2VAR_FIELD(_rowData, kFieldPrivate)
        .RI2VAR_METHOD(InitFromStringGridRow)
        .RI2VAR_VIRTUAL(ParseFromStringGridRow);
}

String* DuplicateKeyError(StringGridRow* row, String* key)
{
    return row->ToErrorString(
        Concat({ColorUtil::AddColorTag(key, RovedEngine::Color::get_red()), Str(" is already declared.")}));
}
} // namespace Zurad
