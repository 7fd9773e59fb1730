/*
 * Holds the parse shared by the setting tables: a grid comes in through ParseGrid, is recorded,
 * and goes to the OnParseGrid of the actual class. For dictionary settings that walks the rows and
 * turns them into keyed entries, with TryContinueRow, ParseFromRow, CreateItem and ReadRow as the
 * steps a derived class can replace. These steps are called through CallVirtual, so a replacement
 * takes effect by being registered in the class's Describe. The localisation setting keeps no
 * entries and passes its grid to the language manager.
 */
#include "Game/ADV/Setting/AdvSettingBase.h"

#include "Game/ADV/Asset/StringGridTables.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Setting/AdvBootSetting.h"

using namespace ri2var;

namespace Zurad
{
// ---- IAdvSetting ----

StringGridList* IAdvSetting::get_GridList()
{
    // The interface methods hold no logic; each one looks up the implementation of the object's
    // actual class and calls that.
    return CallVirtual<&IAdvSetting::get_GridList>(this);
}

void IAdvSetting::ParseGrid(StringGrid* grid, AdvBootSetting* bootSetting)
{
    CallVirtual<&IAdvSetting::ParseGrid>(this, grid, bootSetting);
}

void IAdvSetting::DownloadAll()
{
    CallVirtual<&IAdvSetting::DownloadAll>(this);
}

void IAdvSetting::Describe(ClassBuilder<IAdvSetting>& c)
{
    using Self = IAdvSetting;
    c.Name("Zurad", "IAdvSetting")
        .Interface()
        .RI2VAR_METHOD(get_GridList)
        .RI2VAR_METHOD(ParseGrid)
        .RI2VAR_METHOD(DownloadAll);
}

// ---- AdvSettingBase ----

void AdvSettingBase::ParseGrid(StringGrid* grid, AdvBootSetting* bootSetting)
{
    // Checked first, so a null grid raises before anything is added to the grid list.
    if (grid == nullptr)
        RaiseNullReference();
    // Grids pile up over several calls, and one is recorded even if parsing it fails later.
    _gridList->Add(grid);
    // Has to come before OnParseGrid, which reads the grid's rows.
    grid->OnAfterDeserialize();
    CallVirtual<&AdvSettingBase::OnParseGrid>(this, grid, bootSetting);
}

void AdvSettingBase::OnParseGrid(StringGrid*, AdvBootSetting*)
{
    // Reached when a class registers no OnParseGrid of its own.
    RaiseMissingImplementation(this, MethodOf<&AdvSettingBase::OnParseGrid>());
}

void AdvSettingBase::Describe(ClassBuilder<AdvSettingBase>& c)
{
    using Self = AdvSettingBase;
    c.Name("Zurad", "AdvSettingBase")
        .Abstract()
        .Implements<IAdvSetting>()
        .RI2VAR_FIELD(_gridList, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_VIRTUAL(get_GridList)
        .RI2VAR_VIRTUAL(ParseGrid)
        .RI2VAR_VIRTUAL(DownloadAll)
        .RI2VAR_VIRTUAL(OnParseGrid, kMethodFamily);
}

// ---- AdvSettingDictionaryItem ----

bool AdvSettingDictionaryItem::InitFromStringGridRow(StringGridRow* row, AdvBootSetting* bootSetting)
{
    // Set before ReadRow, so the row is at hand while its cells are read. Character entries do not
    // come this way; their Init sets the row itself.
    _rowData = row;
    return CallVirtual<&AdvSettingDictionaryItem::ReadRow>(this, row, bootSetting);
}

// Refuses the row, so an item class that uses the default ParseFromRow needs its own ReadRow to
// get any entries.
bool AdvSettingDictionaryItem::ReadRow(StringGridRow*, AdvBootSetting*)
{
    return false;
}

void AdvSettingDictionaryItem::Describe(ClassBuilder<AdvSettingDictionaryItem>& c)
{
    using Self = AdvSettingDictionaryItem;
    c.Name("Zurad", "AdvSettingDictionaryItem")
        .Abstract()
        .RI2VAR_FIELD(_key, kFieldPrivate)
        .RI2VAR_FIELD(_rowData, kFieldPrivate)
        .RI2VAR_METHOD(get_Key)
        .RI2VAR_METHOD(set_Key)
        .RI2VAR_METHOD(get_RowData)
        .RI2VAR_METHOD(InitFromStringGridRow)
        .RI2VAR_VIRTUAL(ReadRow, kMethodFamily);
}

// ---- AdvSettingDictionaryCore ----

void AdvSettingDictionaryCore::OnParseGrid(StringGrid* grid, AdvBootSetting* bootSetting)
{
    // Starts at null for each grid, so nothing is inherited from the last row of an earlier sheet.
    AdvSettingDictionaryItem* last = nullptr;
    for (StringGridRow* row : *grid->get_Rows())
    {
        // Rows above the data are skipped: with a data top index of 2, rows 0 and 1 are passed
        // over.
        if (row->get_RowIndex() < grid->get_DataTopIndex() || row->get_IsEmptyOrCommentOut())
            continue;
        // Continuation is tried first, because a row that only extends the last entry would
        // otherwise be parsed as an entry of its own. The last entry stays the same, so several
        // such rows in a row all extend it.
        if (CallVirtual<&AdvSettingDictionaryCore::TryContinueRow>(this, last, row, bootSetting))
            continue;
        AdvSettingDictionaryItem* item =
            CallVirtual<&AdvSettingDictionaryCore::ParseFromRow>(this, last, row, bootSetting);
        // A refused row does not clear the last entry; rows after it still continue or inherit
        // from the last accepted one.
        if (item != nullptr)
            last = item;
    }
}

// By default every row stands for an entry of its own.
bool AdvSettingDictionaryCore::TryContinueRow(AdvSettingDictionaryItem*, StringGridRow*, AdvBootSetting*)
{
    return false;
}

// Makes an empty item of the derived class's type, lets it read the row, and adds it only if it
// was accepted and its key is new.
AdvSettingDictionaryItem* AdvSettingDictionaryCore::ParseFromRow(AdvSettingDictionaryItem*, StringGridRow* row,
                                                                 AdvBootSetting* bootSetting)
{
    AdvSettingDictionaryItem* item = CallVirtual<&AdvSettingDictionaryCore::CreateItem>(this);
    if (!item->InitFromStringGridRow(row, bootSetting))
        return nullptr;
    // An entry whose key cell was missing has been reported by the cell read; no
    // dictionary takes a null key.
    if (item->get_Key() == nullptr)
        return nullptr;
    // The first entry with a key wins; a later one is logged and dropped, leaving list and
    // dictionary untouched.
    if (_dictionary->ContainsKey(item->get_Key()))
    {
        RovedEngine::Debug::LogError(DuplicateKeyError(row, item->get_Key()));
        return nullptr;
    }
    AddData(item);
    return item;
}

// Gives null both for a null key and for a key no entry has, so callers can pass on a lookup
// result unchecked.
AdvSettingDictionaryItem* AdvSettingDictionaryCore::FindItem(String* key)
{
    AdvSettingDictionaryItem* item = nullptr;
    if (key != nullptr)
        _dictionary->TryGetValue(key, item);
    return item;
}

AdvSettingDictionaryItem* AdvSettingDictionaryCore::CreateItem()
{
    RaiseMissingImplementation(this, MethodOf<&AdvSettingDictionaryCore::CreateItem>());
}

void AdvSettingDictionaryCore::Describe(ClassBuilder<AdvSettingDictionaryCore>& c)
{
    using Self = AdvSettingDictionaryCore;
    c.Name("Zurad", "AdvSettingDictionaryCore")
        .Abstract()
        .Parent<AdvSettingBase>()
        .RI2VAR_FIELD(_list, kFieldPrivate)
        .RI2VAR_FIELD(_dictionary, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_List)
        .RI2VAR_METHOD(set_List)
        .RI2VAR_METHOD(get_Dictionary)
        .RI2VAR_METHOD(set_Dictionary)
        .RI2VAR_OVERRIDE(OnParseGrid, kMethodFamily)
        .RI2VAR_VIRTUAL(TryContinueRow, kMethodFamily)
        .RI2VAR_VIRTUAL(ParseFromRow, kMethodFamily)
        .RI2VAR_METHOD(AddData)
        .RI2VAR_VIRTUAL(CreateItem, kMethodFamily);
}

// ---- AdvLocalizeSetting ----

void AdvLocalizeSetting::OnParseGrid(StringGrid* grid, AdvBootSetting*)
{
    // Without a language manager the texts are not applied, though ParseGrid has already recorded
    // the grid.
    LanguageManager* manager = LanguageManager::get_Instance();
    if (manager != nullptr)
        manager->OverwriteData(grid);
}

void AdvLocalizeSetting::Describe(ClassBuilder<AdvLocalizeSetting>& c)
{
    using Self = AdvLocalizeSetting;
    c.Name("Zurad", "AdvLocalizeSetting").Parent<AdvSettingBase>().RI2VAR_OVERRIDE(OnParseGrid, kMethodFamily);
}
} // namespace Zurad
