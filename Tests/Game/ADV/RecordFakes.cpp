/*
 * Describes the two fakes to the ri2var class system, so that code under test can reach them
 * through the interfaces and the base class named here, and gives the keyed item its row parsing.
 */
#include "Tests/Game/ADV/RecordFakes.h"

namespace AdvTests
{
void FakeRectTransform::Describe(ri2var::ClassBuilder<FakeRectTransform>& c)
{
    using Self = FakeRectTransform;
    c.Name("AdvTests", "FakeRectTransform")
        .Implements<Zurad::IAdvLocalTransform>()
        .Implements<Zurad::IAdvRectTransform>()
        .RI2VAR_METHOD(get_localPosition)
        .RI2VAR_METHOD(set_localPosition)
        .RI2VAR_METHOD(get_localEulerAngles)
        .RI2VAR_METHOD(set_localEulerAngles)
        .RI2VAR_METHOD(get_localScale)
        .RI2VAR_METHOD(set_localScale)
        .RI2VAR_METHOD(get_anchoredPosition)
        .RI2VAR_METHOD(set_anchoredPosition)
        .RI2VAR_METHOD(get_anchorMin)
        .RI2VAR_METHOD(set_anchorMin)
        .RI2VAR_METHOD(get_anchorMax)
        .RI2VAR_METHOD(set_anchorMax)
        .RI2VAR_METHOD(get_sizeDelta)
        .RI2VAR_METHOD(set_sizeDelta)
        .RI2VAR_METHOD(get_pivot)
        .RI2VAR_METHOD(set_pivot);
}

bool FakeKeyedItem::ParseFromStringGridRow(Zurad::StringGridRow* row)
{
    // A row without a Key value gives null here, and the false returned below reports that the row
    // is not to be kept. The override must be registered in Describe to be found by a call through
    // the base class.
    set_Key(row->ParseCellOptional<Zurad::String*>(Zurad::Str("Key"), nullptr));
    return get_Key() != nullptr;
}

void FakeKeyedItem::Describe(ri2var::ClassBuilder<FakeKeyedItem>& c)
{
    using Self = FakeKeyedItem;
    c.Name("AdvTests", "FakeKeyedItem").Parent<Zurad::StringGridKeyedItem>().RI2VAR_OVERRIDE(ParseFromStringGridRow);
}
} // namespace AdvTests
