// The native picker's headless presenter: shows and hides on a phone and a pad,
// the answers it queues for the named game object, and its input statements.

#include "External/UIKit/UIDevice.h"
#include "External/UIKit/UIInputScript.h"
#include "External/UIKit/UIScreen.h"
#include "Libraries/NativePicker/NativePicker.h"
#include "Libraries/NativePicker/PickerPanel.h"
#include "Runtime/iPhone/NativeMessageQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// The picker, the message queue and the current device are shared by the whole process, so the
// fixture puts them back around each test. The NativePickerPanelTest cases further down use none
// of the three and do without it.
class NativePickerTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterNativePickerPlugin(); }
    void SetUp() override
    {
        // The reset comes before the queue is emptied, so an answer queued by the last test or by
        // the reset itself cannot show up in this test.
        ResetNativePicker();
        GetNativeMessageQueue().TakeQueued();
    }
    // Runs even when an ASSERT has ended the test early, so a pad test cannot leave the pad idiom
    // to the next one.
    void TearDown() override { UIDevice::CurrentDevice().SetUserInterfaceIdiom(UIUserInterfaceIdiomPhone); }

    // "Object.Method text" of each queued answer, taken.
    static Strings Answers()
    {
        Strings answers;
        // Taking empties the queue: each call of Answers() reports what was queued since the one
        // before, and a check that it is empty uses up what it finds.
        for (const NativeMessage& message : GetNativeMessageQueue().TakeQueued())
            answers.push_back(message.objectName + "." + message.methodName + " " + message.value.text);
        return answers;
    }
    static void ShowDate(int64_t seconds, const char* receiver = "Bridge", int32_t mode = 3)
    {
        // A date wheel has no rows, hence the null list with count 0; the starting value is in
        // seconds since 1970.
        NativePickerShow(mode, nullptr, 0, seconds, 10, 20, 100, 50, receiver);
    }
    static void ShowItems(const char* receiver = "Bridge")
    {
        // The null in the middle still takes up a row, so "blue" stays row 2.
        const char* items[] = {"red", nullptr, "blue"};
        NativePickerShow(0, items, 3, -1, 0, 0, 10, 10, receiver);
    }
};
} // namespace

TEST_F(NativePickerTest, APhonesDateWheelAnswersEachTurnAndASecondShowKeepsTheFirstsWheel)
{
    EXPECT_TRUE(NativePickerIsIphone());
    ShowDate(1477904700); // 2016-10-31 09:05 as universal time
    // Held by reference through the test: the checks after later shows and turns read the picker's
    // current state without asking for it again.
    const NativePickerState& state = GetNativePickerState();
    EXPECT_TRUE(state.shown);
    EXPECT_EQ(state.mode, 3);
    // A field of -1 keeps what the wheel has. From 09:05 to 10:30 is 85 minutes, and 1477904700 +
    // 5100 = 1477909800.
    NativePickerTurnDate(-1, -1, -1, 10, 30);
    EXPECT_EQ(Answers(), Strings{"Bridge.ItemPicked 1477909800"}) << "the date kept, 10:30 set";

    // Shown again before a hide: the first call's mode and value stay, the new
    // receiver hears the answers.
    ShowItems("Other");
    // ShowItems passed mode 0 and value -1; neither replaced the shown wheel's own.
    EXPECT_EQ(state.mode, 3);
    EXPECT_EQ(state.selected, 1477909800);
    // Now the time is the part kept: 10:30, 61 days after October 31, is 1477909800 + 61 * 86400 =
    // 1483180200.
    NativePickerTurnDate(2016, 12, 31, -1, -1);
    EXPECT_EQ(Answers(), Strings{"Other.ItemPicked 1483180200"});

    NativePickerTapOutside();
    EXPECT_TRUE(state.shown) << "a phone's panel stays until it is hidden";
    EXPECT_TRUE(Answers().empty()) << "a phone never cancels";
    NativePickerHide();
    EXPECT_FALSE(state.shown);
    NativePickerTurnDate(2017, 1, 1, 0, 0);
    EXPECT_TRUE(Answers().empty()) << "nothing to turn once hidden";
}

TEST_F(NativePickerTest, APadsPopoverCancelsOnlyWhenDismissedWithoutAPick)
{
    UIDevice::CurrentDevice().SetUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    EXPECT_FALSE(NativePickerIsIphone());
    const NativePickerState& state = GetNativePickerState();

    ShowItems();
    EXPECT_EQ(state.items, (Strings{"red", "", "blue"})) << "a null item is empty text";
    // The anchor is passed in pixels and stored in points, so each number is divided by the
    // screen's scale.
    const float scale = float(UIScreen::MainScreen().Scale());
    // Shown over the popover that is still up. Unlike on the phone, the new call's list wins, here
    // an empty one.
    NativePickerShow(0, nullptr, 0, -1, 10, 20, 100, 50, "Bridge");
    EXPECT_FLOAT_EQ(state.x, 10 / scale);
    EXPECT_FLOAT_EQ(state.height, 50 / scale);
    EXPECT_TRUE(state.items.empty()) << "a pad's show takes the new rows";

    ShowItems();
    NativePickerSelectRow(2);
    NativePickerSelectRow(7); // no such row
    // The tap closes the popover but queues no cancel, because row 2 was picked during this show.
    NativePickerTapOutside();
    EXPECT_EQ(Answers(), Strings{"Bridge.ItemPicked 2"});
    EXPECT_FALSE(state.shown);

    // A new show forgets the earlier pick; otherwise the tap below would close it without a
    // cancel.
    ShowItems();
    NativePickerHide();
    EXPECT_TRUE(state.shown) << "hiding leaves a pad's popover up";
    NativePickerTapOutside();
    // The first tap has closed the popover, so this one finds nothing to cancel.
    NativePickerTapOutside();
    EXPECT_EQ(Answers(), Strings{"Bridge.PickerCanceled "}) << "once, with empty text";
}

TEST_F(NativePickerTest, TheInputStatementsReadTheirArguments)
{
    UIInputScript script;
    std::string error;
    // pick takes a date, a time or both. 2016-02-29 is accepted because 2016 is a leap year; the
    // same day in 2015 is refused below.
    EXPECT_TRUE(script.Add("1 pick 2016-10-31 10:30; 2 pick 10:30; 3 pick 2016-02-29; 4 pick-row 3; 5 picker-outside",
                           error))
        << error;
    ASSERT_EQ(script.Events().size(), 5u);
    // The event carries the argument text alone, without the number and the verb in front of it.
    EXPECT_EQ(script.Events()[0].url, "2016-10-31 10:30");
    struct Case
    {
        const char* statement;
        const char* said;
    };
    for (const Case& c : {Case{"1 pick 2015-02-29", "line 1: pick: needs a real date"},
                          Case{"1 pick 25:00", "line 1: pick: needs a real date"},
                          Case{"1 pick-row -1", "line 1: pick-row: needs a row number from 0"},
                          Case{"1 picker-outside now", "line 1: picker-outside: takes no arguments"}})
    {
        // Each case gets a script of its own, so one refused statement cannot affect the next.
        UIInputScript refused;
        EXPECT_FALSE(refused.Add(c.statement, error)) << c.statement;
        // rfind with position 0 matches at the very start or not at all, so this checks a prefix:
        // the message may go on after the expected words.
        EXPECT_EQ(error.rfind(c.said, 0), 0u) << error;
    }

    // Delivered, a statement turns the wheel shown.
    ShowDate(0, "Bridge", 1);
    // Delivered by hand, without playing the script. The statement sets both date and time, so
    // nothing of the wheel's starting value 0 is left in the answer.
    script.Events()[0].accessory->deliver(script.Events()[0].url);
    EXPECT_EQ(Answers(), Strings{"Bridge.ItemPicked 1477909800"});
}

namespace
{
// A game view as an older shell named its class.
class OldGameView final : public UIView
{
public:
    using UIView::UIView;
    const char* ClassName() const override { return "EAGLView"; }
};
} // namespace

TEST_F(NativePickerTest, OnAPhoneThePanelSlidesIntoTheGameViewFoundInTheKeyWindowAndLeavesIt)
{
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 400, 300));
    // A plain view stands first in the window, so taking the first subview would put the panel in
    // the wrong place.
    window->AddSubview(std::make_shared<UIView>(CGRectMake(0, 0, 10, 10)));
    auto game = std::make_shared<OldGameView>(CGRectMake(0, 0, 400, 300));
    window->AddSubview(game);
    window->MakeKeyAndVisible();
    // SetUp's reset ran before this window existed; this one runs with it as the key window.
    ResetNativePicker();

    ShowItems();
    const auto& panels = game->Subviews();
    ASSERT_EQ(panels.size(), 1u) << "the panel is in the game view";
    // Read right after the show with no time passed: headless, the panel is already at its resting
    // place.
    const CGRect frame = panels[0]->Frame();
    EXPECT_EQ(frame.size.width, 400) << "as wide as the game view";
    EXPECT_EQ(frame.origin.y + frame.size.height, 300) << "along its bottom edge";
    EXPECT_TRUE(GetNativePickerState().shown);

    NativePickerHide();
    EXPECT_TRUE(game->Subviews().empty());
    EXPECT_FALSE(GetNativePickerState().shown);
    // The window and the game view end with this test, so the picker is reset while they are still
    // alive.
    ResetNativePicker();
}

// The item wheel asks its controller for its rows: one component, a row per item,
// titled by the item; the settled row's title and index are what the delegate
// hears, and a row past the last is not one the wheel can settle on.
TEST_F(NativePickerTest, TheItemWheelsRowsAreTheItemsAndASettledRowAnswersItsTitle)
{
    // Declared before the controller, which is given its plain address: locals are destroyed in
    // reverse order, so the delegate outlasts the controller here.
    struct Heard final : NativePickerViewControllerDelegate
    {
        void didSelectedValue(const std::string& value, int64_t index) override
        {
            said.push_back(value + " " + std::to_string(index));
        }
        Strings said;
    } heard;
    auto controller = std::make_shared<NativePickerViewController>();
    controller->initPickerViewController();
    controller->setItemList({"red", "", "blue"});
    controller->setDelegate(&heard);
    // An ASSERT, since the next line dereferences the picker that initPickerViewController made.
    ASSERT_NE(controller->picker(), nullptr);
    UIView& wheel = *controller->picker();
    EXPECT_EQ(controller->numberOfComponentsInPickerView(wheel), 1);
    // The empty title counts as a row like the others.
    EXPECT_EQ(controller->pickerViewNumberOfRowsInComponent(wheel, 0), 3);
    EXPECT_EQ(controller->pickerViewTitleForRow(wheel, 2, 0), "blue");
    controller->pickerViewDidSelectRow(wheel, 2, 0);
    EXPECT_EQ(heard.said, Strings{"blue 2"});

    ShowItems();
    // The refused row goes first, which also shows that it does not stop the valid pick after it.
    NativePickerSelectRow(3);
    NativePickerSelectRow(1);
    EXPECT_EQ(Answers(), Strings{"Bridge.ItemPicked 1"}) << "row 3 is past the last";
}

// ---- The panel as a window shows it ----

namespace
{
// The player's game view.
class RovedGameView final : public UIView
{
public:
    using UIView::UIView;
    const char* ClassName() const override { return "RovedView"; }
};

// A press released at a point of the window, on the view hit there.
UIView* PressAt(UIWindow& window, CGPoint point)
{
    UIView* hit = window.HitTest(point);
    if (hit != nullptr)
    {
        // The touch is delivered as ended without a began before it; the panel acts on the
        // release.
        const std::shared_ptr<UITouch> touch = UITouch::Synthesize(hit->shared_from_this(), point, 0);
        hit->TouchesEnded(UITouchSet{touch}, UIEvent(0, UITouchSet{touch}));
    }
    // The press may have taken the hit view out of the window, so callers just compare this
    // pointer to see whose press it was.
    return hit;
}
} // namespace

TEST_F(NativePickerTest, APressOnTheShownPanelSettlesTheRowOrTurnsTheColumnUnderIt)
{
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 400, 300));
    auto game = std::make_shared<RovedGameView>(CGRectMake(0, 0, 400, 300));
    window->AddSubview(game);
    window->MakeKeyAndVisible();
    ResetNativePicker();
    const char* items[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    NativePickerShow(0, items, 10, 8, 0, 0, 10, 10, "Bridge");
    UIView& panel = *game->Subviews().at(0);
    // Headless the panel is drawn nowhere: a press there is the game's.
    EXPECT_EQ(game.get(), window->HitTest(CGPoint{200, 100}));
    // Set once for the whole test: the panel still takes presses after the hides and shows below.
    panel.SetUserInteractionEnabled(true); // as in a window

    // From the panel's top (y 84), rows of 36 points: the last six rows show
    // (row 8 cannot be third), then, with row 4 selected, rows 2 to 7.
    EXPECT_NE(game.get(), PressAt(*window, CGPoint{200, 84 + 36 * 0 + 10}));
    PressAt(*window, CGPoint{200, 84 + 36 * 5 + 10});
    EXPECT_EQ(Answers(), (Strings{"Bridge.ItemPicked 4", "Bridge.ItemPicked 7"}));
    // Needed before showing other content: on a phone a second show keeps the first one's wheel.
    NativePickerHide();
    ShowItems();
    PressAt(*window, CGPoint{200, 84 + 36 * 3 + 10}); // past the third and last row
    EXPECT_TRUE(Answers().empty());
    NativePickerHide();

    // The date and time wheel (2016-10-31 09:05): five columns of 80 points,
    // thirds of 72 points: the one below above the band, the one above below it.
    ShowDate(1477904700);
    // x 360 / 80 is column 4, the minute, and y 20 lies in the upper third: one minute less,
    // 1477904640.
    PressAt(*window, CGPoint{360, 84 + 20});  // minute down: 09:04
    // x 200 / 80 is column 2, the day. Going from the 31st to the 1st stays in October, so the
    // answer drops by 30 days, 2592000 seconds.
    PressAt(*window, CGPoint{200, 84 + 200}); // day up: the 31st goes round to the 1st
    PressAt(*window, CGPoint{200, 84 + 100}); // the band: nothing
    EXPECT_EQ(Answers(), (Strings{"Bridge.ItemPicked 1477904640", "Bridge.ItemPicked 1475312640"}));
    NativePickerHide();
    ResetNativePicker();
}

TEST(NativePickerPanelTest, AColumnTurnsRoundWithinItsFieldAndKeepsTheDayInTheMonth)
{
    // No field carries into the next: minute 0 turned down gives 59 with the hour unchanged. A day
    // the new month lacks becomes that month's last, so January 31 gives February 29 in 2016. The
    // year does not go round but stops at 9999.
    const struct
    {
        PickerDate from;
        PickerField field;
        int32_t step;
        PickerDate to;
    } cases[] = {
        {{2016, 10, 31, 9, 0}, PickerField::Minute, -1, {2016, 10, 31, 9, 59}},
        {{2016, 10, 31, 23, 5}, PickerField::Hour, 1, {2016, 10, 31, 0, 5}},
        {{2016, 1, 31, 9, 5}, PickerField::Month, 1, {2016, 2, 29, 9, 5}},
        {{2016, 12, 1, 9, 5}, PickerField::Month, 1, {2016, 1, 1, 9, 5}},
        {{2016, 2, 29, 9, 5}, PickerField::Year, -1, {2015, 2, 28, 9, 5}},
        {{9999, 2, 1, 9, 5}, PickerField::Year, 1, {9999, 2, 1, 9, 5}},
        {{2015, 2, 28, 9, 5}, PickerField::Day, 1, {2015, 2, 1, 9, 5}},
    };
    for (const auto& c : cases)
    {
        const PickerDate to = TurnPickerField(c.from, c.field, c.step);
        // Compared as lists so that a failure prints all five fields.
        EXPECT_EQ(std::vector<int32_t>({c.to.year, c.to.month, c.to.day, c.to.hour, c.to.minute}),
                  std::vector<int32_t>({to.year, to.month, to.day, to.hour, to.minute}))
            << int(c.field) << " by " << c.step;
    }
    // One second before 1970 must round down to the previous day and minute; dividing towards zero
    // would land on 1970-01-01.
    const PickerDate before = PickerDateOf(-1);
    EXPECT_EQ(std::vector<int32_t>({1969, 12, 31, 23, 59}),
              std::vector<int32_t>({before.year, before.month, before.day, before.hour, before.minute}));
}

TEST(NativePickerPanelTest, ThePictureHasTheSelectedRowOrTheDatesBandWithTextInIt)
{
    const auto pixel = [](const EAGLWindowOverlay& o, int32_t x, int32_t y)
    {
        // Rows of pixels from the top, four bytes each; the coordinates count from the picture's
        // own corner, not the window's.
        const uint8_t* p = &o.rgba[(size_t(y) * o.width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    const auto darkPixels = [](const EAGLWindowOverlay& o, int32_t top, int32_t bottom)
    {
        size_t dark = 0;
        // Counts pixels by their red byte alone, from row top up to but not including bottom.
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = 0; x < o.width; ++x)
                dark += o.rgba[(size_t(y) * o.width + x) * 4] < 0x60;
        return dark;
    };
    const EAGLWindowOverlay rows =
        DrawPickerPanel(PickerPanelContent{0, {"red", "green", "blue"}, 1}, CGPoint{0, 84}, CGSize{400, 216}, 2);
    // Place and picture are in pixels: at scale 2, y 84 becomes 168 and 400 by 216 becomes 800 by
    // 432.
    EXPECT_EQ(rows.place, (EAGLWindowRect{0, 168, 800, 432}));
    ASSERT_EQ(rows.rgba.size(), size_t(800) * 432 * 4);
    // A row is 36 * 2 = 72 pixels high, so row 1 covers 72 to 143. This sample at y 76 and the one
    // at y 140 are near its two ends.
    const std::vector<int> band = pixel(rows, 4, 36 * 2 + 4);
    EXPECT_NE(band, pixel(rows, 4, 4)) << "row 1 in the band, row 0 not";
    EXPECT_EQ(band, pixel(rows, 4, 36 * 4 - 4));
    EXPECT_EQ(band[3], 255) << "opaque";
    EXPECT_GT(darkPixels(rows, 72, 144), 50u) << "the selected row's title";
    EXPECT_EQ(darkPixels(rows, 216, 432), 0u) << "no rows past the third";

    const EAGLWindowOverlay wheel =
        DrawPickerPanel(PickerPanelContent{2, {}, 1477904700}, CGPoint{0, 0}, CGSize{400, 216}, 1);
    // At scale 1 the thirds are 72 pixels high: y 100 is in the middle one, y 30 in the upper.
    EXPECT_EQ(pixel(wheel, 4, 100), band) << "the band across the middle third";
    EXPECT_NE(pixel(wheel, 4, 30), band);
    EXPECT_GT(darkPixels(wheel, 72, 144), 50u) << "09 and 05 in the band";
}

TEST_F(NativePickerTest, APadsPopoverStandsAtItsAnchorAndAPressAroundItDismissesIt)
{
    UIDevice::CurrentDevice().SetUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 400, 300));
    auto game = std::make_shared<RovedGameView>(CGRectMake(0, 0, 400, 300));
    window->AddSubview(game);
    window->MakeKeyAndVisible();
    ResetNativePicker();
    const float scale = float(UIScreen::MainScreen().Scale());
    const char* items[] = {"red", "green", "blue"};
    // Anchored at (100, 40) to (140, 60) in points: the popover below it,
    // centred on it and kept inside the window.
    NativePickerShow(0, items, 3, -1, int32_t(100 * scale), int32_t(40 * scale), int32_t(40 * scale),
                     int32_t(20 * scale), "Bridge");
    ASSERT_EQ(window->Subviews().size(), 2u);
    // The last subview is the topmost: the backdrop lies over the game view and holds the panel.
    UIView& backdrop = *window->Subviews().back();
    ASSERT_EQ(backdrop.Subviews().size(), 1u);
    UIView& panel = *backdrop.Subviews()[0];
    EXPECT_EQ(panel.Frame().origin.x, 0) << "120 - 160 is kept inside";
    EXPECT_EQ(panel.Frame().origin.y, 60);
    // Headless it is drawn nowhere: presses are the game's.
    EXPECT_EQ(game.get(), PressAt(*window, CGPoint{380, 20}));
    // Both are needed: the panel takes presses on rows, the backdrop those around it.
    backdrop.SetUserInteractionEnabled(true); // as in a window
    panel.SetUserInteractionEnabled(true);

    PressAt(*window, CGPoint{100, 60 + 36 + 10});
    EXPECT_EQ(Answers(), Strings{"Bridge.ItemPicked 1"});
    // The panel covers x 0 to 320, so 380 is beside it, on the backdrop.
    PressAt(*window, CGPoint{380, 20});
    EXPECT_TRUE(Answers().empty()) << "picked: no cancel";
    EXPECT_FALSE(GetNativePickerState().shown);
    EXPECT_EQ(window->Subviews().size(), 1u) << "the popover is gone";
    EXPECT_EQ(game.get(), window->HitTest(CGPoint{380, 20}));

    // Shown again below the window's middle: above its anchor; dismissed without a pick.
    NativePickerShow(0, items, 3, -1, int32_t(100 * scale), int32_t(200 * scale), int32_t(40 * scale),
                     int32_t(20 * scale), "Bridge");
    // The panel is the same view as in the first show, so the reference still holds. Below the
    // anchor it would reach 220 + 216 = 436, past the window's 300.
    EXPECT_EQ(panel.Frame().origin.y, 0) << "200 - 216 is kept inside";
    PressAt(*window, CGPoint{380, 250});
    EXPECT_EQ(Answers(), Strings{"Bridge.PickerCanceled "});
    ResetNativePicker();
}

TEST(NativePickerPanelTest, ThePanelSlidesInEasingOutAndOutEasingInOverThreeTenthsOfASecond)
{
    // Halfway, at 0.15 s, easing out has covered 1 - 0.5 * 0.5 = 3/4 of the way (400 to 100) and
    // easing in 0.5 * 0.5 = 1/4 (400 to 300). Times before 0 or past 0.3 give the start or the
    // end.
    const struct
    {
        double elapsed;
        bool leaving;
        int32_t y; // from 400 to 0
    } cases[] = {
        {-0.1, false, 400}, {0, false, 400}, {0.15, false, 100}, {0.3, false, 0}, {1.0, false, 0},
        {0, true, 400},     {0.15, true, 300}, {0.3, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.y, PickerPanelSlideY(400, 0, c.elapsed, c.leaving)) << c.elapsed << (c.leaving ? " out" : " in");
}
