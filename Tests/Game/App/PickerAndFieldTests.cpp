// The native picker's managed bridge (seconds since 1970, the rectangle, the
// callbacks of the last show, the answers' parsing), the date-and-time field
// that opens the wheel at its label's value, and the picker demo's layout.

#include "Game/App/Picker/NativePickerBridge.h"
#include "Game/App/Picker/PickerDemoScreen.h"
#include "Game/App/Schedule/DateTimeFields.h"
#include "External/UIKit/UIDevice.h"
#include "External/UIKit/UIScreen.h"
#include "Libraries/NativePicker/NativePicker.h"
#include "Managed/UI/Graphics/Text.h"
#include "Tests/Game/App/AppTestSupport.h"

#include <gtest/gtest.h>

using App::NativePickerBridge;
using Strings = std::vector<std::string>;

namespace
{
// The callbacks are plain functions with no object to write to, so they log here in the order they
// run. SetUp empties it for each test.
Strings gPicked;
void FirstPicked(int64_t value)
{
    gPicked.push_back("first " + std::to_string(value));
}
void SecondPicked(int64_t value)
{
    gPicked.push_back("second " + std::to_string(value));
}
void SecondCanceled()
{
    gPicked.push_back("second canceled");
}

class PickerTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        gPicked.clear();
        // The object carries the receiver name, under which the plug-in's queued answers reach the
        // bridge.
        GameObject& object = MakeObject(App::kNativePickerReceiverName);
        m_Bridge = Add<NativePickerBridge>(object);
    }
    // MakeDelegate takes the function as a template argument, so a pointer known only at run time
    // has to be matched by hand. A pointer other than FirstPicked yields the SecondPicked
    // delegate.
    static NativePickerBridge::PickedCallback* Picked(void (*function)(int64_t))
    {
        return function == &FirstPicked ? ri2var::MakeDelegate<NativePickerBridge::PickedCallback, &FirstPicked>()
                                        : ri2var::MakeDelegate<NativePickerBridge::PickedCallback, &SecondPicked>();
    }
    NativePickerBridge* m_Bridge = nullptr;
};

System::DateTime At(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s)
{
    return NativePickerBridge::MakeDateTime(y, mo, d, h, mi, s);
}
} // namespace

TEST_F(PickerTest, SecondsSince1970TruncateTowardZeroAndComeBackWhole)
{
    EXPECT_EQ(NativePickerBridge::ToUnixSeconds(NativePickerBridge::MakeDate(1970, 1, 1)), 0);
    // This is half a second before 1970, or -0.5: truncation gives 0 where rounding down would
    // give -1.
    EXPECT_EQ(NativePickerBridge::ToUnixSeconds(At(1969, 12, 31, 23, 59, 59).AddMilliseconds(500)), 0);
    EXPECT_EQ(NativePickerBridge::ToUnixSeconds(At(1969, 12, 31, 23, 59, 59)), -1);
    const System::DateTime halloween = At(2016, 10, 31, 9, 5, 0);
    // Day 17105 since 1970 times 86400 is 1477872000, and 9:05 adds 32700 seconds.
    EXPECT_EQ(NativePickerBridge::ToUnixSeconds(halloween), 1477904700);
    EXPECT_EQ(NativePickerBridge::FromUnixSeconds(1477904700).get_Ticks(), halloween.get_Ticks());
    EXPECT_EQ(NativePickerBridge::MakeTime(14, 45, 0).get_Ticks(), At(1970, 1, 1, 14, 45, 0).get_Ticks());
    EXPECT_THROW(NativePickerBridge::MakeDate(2015, 2, 29), ri2var::Ri2VarExceptionWrapper);
}

TEST_F(PickerTest, ShowsSendWholePixelsAndTheLastShowsCallbacksHearTheAnswers)
{
    auto* items = ri2var::NewArray<System::String*>(2);
    items->Data()[0] = ri2var::StringNew("a");
    items->Data()[1] = ri2var::StringNew("b");
    m_Bridge->ShowItemPicker(items, RovedEngine::Rect{10.9f, 20.5f, 100.99f, 50.2f}, Picked(&FirstPicked), nullptr);
    // A reference to the live state, so the checks after later shows read the new values through
    // it.
    const NativePickerState& state = GetNativePickerState();
    EXPECT_EQ(state.selected, -1) << "no preselection";
    EXPECT_EQ(state.items, (Strings{"a", "b"}));

    // A pad shows the anchor it was given, in points: the pixels 10, 20, 100, 50 were sent.
    UIDevice::CurrentDevice().SetUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    m_Bridge->ShowItemPicker(items, 1, RovedEngine::Rect{10.9f, 20.5f, 100.99f, 50.2f}, Picked(&FirstPicked), nullptr);
    const float scale = float(UIScreen::MainScreen().Scale());
    // The state is in points; times the scale it gives the pixels back, with 10.9 cut to 10 and
    // 100.99 to 100, not rounded to 11 and 101.
    EXPECT_FLOAT_EQ(state.x * scale, 10);
    EXPECT_FLOAT_EQ(state.y * scale, 20);
    EXPECT_FLOAT_EQ(state.width * scale, 100);
    EXPECT_FLOAT_EQ(state.height * scale, 50);
    EXPECT_EQ(state.selected, 1);

    // A second show before the answer: the answer goes to the second's callbacks.
    m_Bridge->ShowItemPicker(items, 0, RovedEngine::Rect{}, Picked(&SecondPicked),
                             ri2var::MakeDelegate<NativePickerBridge::CanceledCallback, &SecondCanceled>());
    // Neither earlier show was answered, so FirstPicked must stay silent even though its shows
    // came first.
    NativePickerSelectRow(1);
    NativePickerTapOutside();
    DeliverMessages();
    EXPECT_EQ(gPicked, Strings{"second 1"}) << "a pick, then outside: no cancel";
    m_Bridge->ShowItemPicker(items, RovedEngine::Rect{}, Picked(&SecondPicked),
                             ri2var::MakeDelegate<NativePickerBridge::CanceledCallback, &SecondCanceled>());
    // No row was selected since this show, so the same tap now counts as a cancel.
    NativePickerTapOutside();
    DeliverMessages();
    EXPECT_EQ(gPicked, (Strings{"second 1", "second canceled"}));
    // The idiom belongs to the shared device object, so a pad left here would carry over into
    // later tests.
    UIDevice::CurrentDevice().SetUserInterfaceIdiom(UIUserInterfaceIdiomPhone);

    // An answer that is no number raises, and no callback hears it.
    gPicked.clear();
    EXPECT_THROW(m_Bridge->ItemPicked(ri2var::StringNew("12x")), ri2var::Ri2VarExceptionWrapper);
    EXPECT_TRUE(gPicked.empty());
    EXPECT_THROW(m_Bridge->ShowItemPicker(nullptr, RovedEngine::Rect{}, nullptr, nullptr), ri2var::Ri2VarExceptionWrapper);
}

TEST_F(PickerTest, AFieldOpensAtItsLabelWritesThePickAndReopensAtIt)
{
    GameObject& labelObject = MakeChild("StartLabel");
    RovedEngine::UI::Text* label = AddLabel(labelObject, "2016-10-31 09:05");
    auto* field = Add<App::DateTimeField>(labelObject);
    field->label = Managed(labelObject);

    field->TogglePicker();
    const NativePickerState& state = GetNativePickerState();
    ASSERT_TRUE(state.shown);
    EXPECT_EQ(state.mode, 3);
    EXPECT_EQ(state.selected, 1477904700);
    // A -1 leaves that part of the date as it was, so just the hour and minute change.
    NativePickerTurnDate(-1, -1, -1, 10, 30);
    DeliverMessages();
    EXPECT_EQ(ri2var::StringToUTF8(label->get_text()), "2016-10-31 10:30");

    field->TogglePicker();
    // The pick above left the wheel open, which is why this press closes it.
    EXPECT_FALSE(state.shown) << "the second press closes";
    field->TogglePicker();
    EXPECT_TRUE(state.shown);
    // This is 85 minutes after the first value: 1477904700 + 5100.
    EXPECT_EQ(state.selected, 1477909800) << "the third opens at the written value";

    // Closed first, so that the next press opens the wheel and has to parse the label.
    field->ClosePicker();
    label->set_text(ri2var::StringNew("31/10/2016 9:05"));
    const int32_t shows = state.shows;
    EXPECT_THROW(field->TogglePicker(), ri2var::Ri2VarExceptionWrapper);
    EXPECT_EQ(state.shows, shows) << "an unparsable label shows nothing";
    // The label is parsed before the flag is set, so a failed open leaves the field ready for
    // another press.
    EXPECT_FALSE(field->pickerShown);

    const RovedEngine::Rect anchor = App::DateTimeField::AnchorRect(750);
    EXPECT_EQ(anchor.x, 187.5f);
    // 750 / 14 is 53.57, cut to 53, while the quarter width of 187.5 keeps its fraction.
    EXPECT_EQ(anchor.y, 53);
    EXPECT_EQ(anchor.width, 375);
    EXPECT_EQ(anchor.height, 53);
}

TEST_F(PickerTest, ThePickerDemoStacksItsControlsOneFourteenthOfTheWidthApart)
{
    const RovedEngine::Rect first = App::PickerDemoScreen::ControlRect(750, 0);
    EXPECT_EQ(first.x, 187.5f);
    EXPECT_EQ(first.y, 53);
    EXPECT_EQ(first.width, 375);
    EXPECT_EQ(first.height, 53);
    // 848 is 16 x 53: the step is cut to a whole number before it is multiplied, since 16 x 53.57
    // would give 857.
    EXPECT_EQ(App::PickerDemoScreen::ControlRect(750, App::PickerDemoScreen::kControls - 1).y, 848);

    GameObject& object = MakeObject("Demo");
    auto* demo = Add<App::PickerDemoScreen>(object);
    demo->OnItemPicked(2);
    EXPECT_EQ(ri2var::StringToUTF8(demo->itemText), "Cherry");
    EXPECT_THROW(demo->OnItemPicked(3), ri2var::Ri2VarExceptionWrapper) << "an answer outside the list";
    // The index is checked before the text is written, so the failed pick leaves the earlier one.
    EXPECT_EQ(ri2var::StringToUTF8(demo->itemText), "Cherry");
    // The time travels as seconds of 1 January 1970, here 14 x 3600 + 45 x 60 = 53100.
    demo->OnFixedTimePicked(NativePickerBridge::ToUnixSeconds(NativePickerBridge::MakeTime(14, 45, 0)));
    EXPECT_EQ(ri2var::StringToUTF8(demo->fixedTimeText), "14:45");
}
