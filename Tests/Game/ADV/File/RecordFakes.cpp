/*
 * Takes a row's Key cell as the item's key, turns down rows without one, and registers that
 * override with the class builder.
 */
#include "Tests/Game/ADV/File/RecordFakes.h"

namespace AdvTests
{
bool FakeKeyedItem::ParseFromStringGridRow(Zurad::StringGridRow* row)
{
    set_Key(row->ParseCellOptional<Zurad::String*>(Zurad::Str("Key"), nullptr));
    return get_Key() != nullptr;
}

void FakeKeyedItem::Describe(ri2var::ClassBuilder<FakeKeyedItem>& c)
{
    using Self = FakeKeyedItem;
    c.Name("AdvTests", "FakeKeyedItem").Parent<Zurad::StringGridKeyedItem>().RI2VAR_OVERRIDE(ParseFromStringGridRow);
}
} // namespace AdvTests
