// The on-screen keyboard as scripts see it (RovedEngine.TouchScreenKeyboard over
// the engine's platform layer and the shell's keyboard delegate), driven by the
// system keyboard stand-in: typing, return, cancel, emoji refusal, destruction
// on the main thread and off it, and the delegate's own states.

#include "Classes/Shell/UI/KeyboardDelegate.h"
#include "External/ManagedRuntime/Runtime.h"
#include "External/UIKit/UIKeyboard.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"
#include "Managed/Engine/Input/TouchScreenKeyboard.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Runtime/Input/TouchScreenKeyboardRecords.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/TouchInput.h"
#include "Runtime/iPhone/iPhonePlatformServices.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using RovedEngine::TouchScreenKeyboard;
using RovedEngine::TouchScreenKeyboardType;

// Opens keyboards the way a script does, plays the system's side through UIKeyboard, and compares
// what the script object reads back with what the shared delegate reports. A test opens with some
// text, has the pending keyboard shown, then types, presses keys or taps bar items, and checks the
// text and the done, cancelled and active states. The platform services, the registered root view
// and the delegate are shared by the whole process, so they are set up or torn down around each
// test. The script objects hold a native record that Destroy gives up, while the delegate goes on
// living.
class KeyboardTest : public testing::Test
{
protected:
    // Runs once, before the first SetUp, because each test makes runtime strings and keyboard
    // objects.
    static void SetUpTestSuite() { StartScriptingRuntimeForTests(); }

    void SetUp() override
    {
        InstallIPhonePlatformServices();
        m_Root = std::make_shared<UIView>(UIScreen::MainScreen().Bounds());
        // Only a raw pointer is registered; m_Root keeps the view alive, so the registration has
        // to end before the fixture does.
        SetRovedView(m_Root.get());
    }
    void TearDown() override
    {
        // The delegate outlives the script's keyboard objects, even destroyed ones, so it has to
        // be dropped here or its text and state would carry into the next test. It goes first,
        // while the root view still exists.
        KeyboardDelegate::Destroy();
        SetRovedView(nullptr);
        SetPlatformServices(nullptr);
    }

    static TouchScreenKeyboard* Open(const char* text, TouchScreenKeyboardType type = TouchScreenKeyboardType::Default)
    {
        // The last two arguments are autocorrection and multi-line, so this helper opens the
        // single-line field without autocorrection. Tests that need the text view, or the state
        // before showing, call the script's Open themselves.
        TouchScreenKeyboard* keyboard = TouchScreenKeyboard::Open(ri2var::StringNew(text), type, false, false);
        // The repaint shows what the script opened.
        ShowPendingKeyboard();
        return keyboard;
    }
    // Reads through the script's getter and not the delegate: after Destroy the two differ, the
    // getter giving an empty string while the delegate still holds the text.
    static std::string Text(TouchScreenKeyboard* keyboard) { return ri2var::StringToUTF8(keyboard->get_text()); }

    std::shared_ptr<UIView> m_Root;
};
} // namespace

// Typing appends to the opening text, "abc" and "def" giving "abcdef", and must not count as done
// by itself. Return ends the input, and the text stays readable after the keyboard has gone.
TEST_F(KeyboardTest, TypedTextIsReadBackAndReturnClosesAsDone)
{
    TouchScreenKeyboard* keyboard = Open("abc");
    EXPECT_TRUE(keyboard->get_active());
    EXPECT_TRUE(TouchScreenKeyboard::get_visible());
    EXPECT_TRUE(UIKeyboard::IsShown());
    UIKeyboard::Type("def");
    EXPECT_EQ("abcdef", Text(keyboard));
    EXPECT_FALSE(keyboard->get_done());

    UIKeyboard::PressReturn();
    EXPECT_TRUE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_FALSE(TouchScreenKeyboard::get_visible());
    EXPECT_FALSE(UIKeyboard::IsShown());
    EXPECT_EQ("abcdef", Text(keyboard));
}

// A cancel sets both flags, so a script that looks at done alone cannot tell it from a normal
// finish. The typed part is dropped: "abcxyz" goes back to "abc".
TEST_F(KeyboardTest, CancelReportsDoneAndCancelledWithTheOpeningText)
{
    TouchScreenKeyboard* keyboard = Open("abc");
    UIKeyboard::Type("xyz");
    UIKeyboard::PressCancel();
    EXPECT_TRUE(keyboard->get_done());
    EXPECT_TRUE(keyboard->get_wasCanceled());
    EXPECT_EQ("abc", Text(keyboard));

    // The next open starts afresh.
    TouchScreenKeyboard* next = Open("");
    // Both flags were true for the keyboard before, which was never destroyed; they must not leak
    // into the new one.
    EXPECT_FALSE(next->get_done());
    EXPECT_FALSE(next->get_wasCanceled());
}

TEST_F(KeyboardTest, TheFieldLosingTheKeysToAnotherEditorEndsItsInputAsDone)
{
    // Only the single-line field reports the end of its editing.
    for (const bool multiline : {false, true})
    {
        SCOPED_TRACE(multiline ? "multi-line" : "single-line");
        TouchScreenKeyboard* keyboard =
            TouchScreenKeyboard::Open(ri2var::StringNew("abc"), TouchScreenKeyboardType::Default, false, multiline);
        ShowPendingKeyboard();
        UIKeyboard::Type("d");
        UITextField other;
        other.BecomeFirstResponder();
        // Single-line expects done to be true and multi-line false, yet in both cases the "d"
        // typed before the loss is kept.
        EXPECT_EQ(!multiline, keyboard->get_done());
        EXPECT_FALSE(keyboard->get_wasCanceled());
        EXPECT_EQ("abcd", Text(keyboard));
        other.ResignFirstResponder();
        // In the multi-line round nothing has ended the input yet, so it is closed here by the
        // script.
        keyboard->set_active(false);
    }
}

TEST_F(KeyboardTest, TextWithAnEmojiOrKeycapIsRefusedWhole)
{
    // Each row is typed in one piece, and one refused character rejects the whole piece. The rows
    // at U+1F9C0 and U+1FAC0 mark the two sides of the upper limit.
    const struct
    {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"hello", true},
        {"h\xC3\xA9llo \xE6\x97\xA5\xE6\x9C\xAC", true}, // accented and CJK letters
        {"ok \xF0\x9F\x98\x80", false},                  // U+1F600
        {"1\xE2\x83\xA3", false},                        // digit and combining keycap
        {"\xC2\xA9 2016", false},                        // U+00A9
        {"\xE2\x9D\xA4\xEF\xB8\x8F", false},             // U+2764 with a variation selector
        {"\xF0\x9D\x84\x9E", false},                     // U+1D11E, in the refused plane block
        {"\xF0\x9F\xA7\x80", false},                     // U+1F9C0, the last block
        {"\xF0\x9F\xAB\x80", true},                      // U+1FAC0, past it
        {"arrow \xE2\x86\x92", true},                    // U+2192 is not in the list
    };
    for (const auto& c : cases)
    {
        // Starting from an empty field makes a refusal visible as an empty result: "ok " followed
        // by U+1F600 must leave "", not "ok ".
        TouchScreenKeyboard* keyboard = Open("");
        UIKeyboard::Type(c.typed);
        EXPECT_EQ(c.accepted ? std::string(c.typed) : std::string(), Text(keyboard)) << c.typed;
        // The check is also asked directly, so a failure shows whether the detection or the
        // field's use of it went wrong.
        EXPECT_EQ(!c.accepted, ContainsEmoji(c.typed)) << c.typed;
        keyboard->Destroy();
    }
}

// A null native handle marks a destroyed keyboard, and the getters must answer without it. Done
// reads false too, so a script waiting for done on such an object would never see it.
TEST_F(KeyboardTest, ADestroyedKeyboardReadsEmptyAndInactiveAndIgnoresWrites)
{
    TouchScreenKeyboard* keyboard = Open("abc");
    keyboard->Destroy();
    EXPECT_EQ(nullptr, keyboard->nativeKeyboard);
    EXPECT_EQ("", Text(keyboard));
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    // The getter would read empty whether or not this write got through, which is why the last
    // check asks the delegate, where "abc" must be untouched.
    keyboard->set_text(ri2var::StringNew("ignored"));
    // A repeated Destroy has to be harmless.
    keyboard->Destroy();
    EXPECT_EQ("abc", KeyboardDelegate::Instance().GetText());
}

TEST_F(KeyboardTest, ADestroyOffTheMainThreadLeavesTheRecordToTheMainThread)
{
    TouchScreenKeyboard* keyboard = Open("abc");
    // Taken as a baseline, since records orphaned earlier may still be waiting; only the increase
    // by one belongs to this test.
    const size_t before = CountOrphanedKeyboardRecords();
    // As the collector's finalizer thread would.
    std::thread finalizer([keyboard] { keyboard->Destroy(); });
    // The join comes before the handle is read, so the other thread's write to it is finished and
    // visible.
    finalizer.join();
    EXPECT_EQ(nullptr, keyboard->nativeKeyboard);
    EXPECT_EQ(before + 1, CountOrphanedKeyboardRecords());
    FreeOrphanedKeyboardRecords();
    // Freeing empties the whole list, so the expected count is zero and not the earlier baseline.
    EXPECT_EQ(0u, CountOrphanedKeyboardRecords());
}

TEST_F(KeyboardTest, VisibleStatesFollowTheSystemKeyboard)
{
    KeyboardDelegate& delegate = KeyboardDelegate::Instance();
    // Skips the fixture's Open, which shows the keyboard at once and would hide the opening state.
    // A script already sees the keyboard as active in that state.
    TouchScreenKeyboard* keyboard =
        TouchScreenKeyboard::Open(ri2var::StringNew("a"), TouchScreenKeyboardType::Default, false, false);
    EXPECT_EQ(KeyboardDelegate::kOpening, delegate.VisibleState());
    EXPECT_TRUE(keyboard->get_active());
    ShowPendingKeyboard();
    EXPECT_EQ(KeyboardDelegate::kShown, delegate.VisibleState());
    // The keyboard's area sits at the bottom of the root view, the field's
    // toolbar just above it.
    const CGRect area = delegate.QueryArea();
    // The 40 points are the toolbar's height. Origin and height add up to the view's full height,
    // so the area reaches exactly to the bottom edge.
    EXPECT_EQ(m_Root->Bounds().size.height - UIKeyboard::kHeight - 40, area.origin.y);
    EXPECT_EQ(UIKeyboard::kHeight + 40, area.size.height);

    keyboard->set_active(false);
    // Hiding by the script ends in this state too, and counts as done.
    EXPECT_EQ(KeyboardDelegate::kHiddenBySystem, delegate.VisibleState());
    EXPECT_TRUE(keyboard->get_done());
    EXPECT_EQ(0, delegate.QueryArea().size.height);
}

TEST_F(KeyboardTest, HiddenInputShowsForNumberAndPhonePadsOnly)
{
    TouchScreenKeyboard::set_hideInput(true);
    const struct
    {
        TouchScreenKeyboardType type;
        bool hidden;
    } cases[] = {{TouchScreenKeyboardType::Default, true},       {TouchScreenKeyboardType::URL, true},
                 {TouchScreenKeyboardType::NumberPad, false},    {TouchScreenKeyboardType::PhonePad, false},
                 {TouchScreenKeyboardType::NamePhonePad, false}, {TouchScreenKeyboardType::EmailAddress, true}};
    for (const auto& c : cases)
    {
        // Each type is opened over the one before without closing it, so the hidden state has to
        // be worked out anew at every opening.
        Open("", c.type);
        EXPECT_EQ(c.hidden, KeyboardDelegate::Instance().IsInputHidden()) << int(c.type);
        EXPECT_EQ(c.hidden, KeyboardDelegate::Instance().IsEditViewHidden()) << int(c.type);
    }
    // The setting is static and TearDown does not touch it, so it must be put back here or later
    // tests would open with hidden input.
    TouchScreenKeyboard::set_hideInput(false);
}

TEST_F(KeyboardTest, TouchesOnTheKeyboardToolbarNeverReachTheEngine)
{
    InitTouchInput();
    Open("");
    UIView* toolbar = nullptr;
    // The loop keeps the last subview, which is the topmost one.
    for (const std::shared_ptr<UIView>& view : m_Root->Subviews())
        toolbar = view.get();
    ASSERT_NE(nullptr, toolbar);
    std::shared_ptr<UITouch> touch = UITouch::Synthesize(toolbar->shared_from_this(), CGPoint{5, 5}, 1.0);
    HandleTouchesBegan({touch}, UIEvent(1.0, {touch}));
    // Touches are counted per frame; without this step a count of zero would prove nothing about
    // the toolbar.
    UpdateTouchesForFrame();
    EXPECT_EQ(0u, GetReportedTouchCount());
    ShutdownInput();
}

TEST_F(KeyboardTest, OpeningOptionsBecomeTheEditorsTraits)
{
    EXPECT_TRUE(TouchScreenKeyboard::get_isSupported());
    // The four-argument rows pass autocorrection on and leave the rest to defaults; the others use
    // the long form with autocorrection off, secure entry and alert on, and a placeholder.
    // Capitalization depends on the type alone: 0 for URL and e-mail, 2 for the other two.
    const struct
    {
        bool fourArguments;
        TouchScreenKeyboardType type;
        bool multiline;
        int64_t capitalization;
    } cases[] = {
        {true, TouchScreenKeyboardType::Default, false, 2},
        {false, TouchScreenKeyboardType::URL, false, 0},
        {false, TouchScreenKeyboardType::EmailAddress, true, 0},
        {false, TouchScreenKeyboardType::NumberPad, false, 2},
    };
    for (const auto& c : cases)
    {
        if (c.fourArguments)
            TouchScreenKeyboard::Open(ri2var::StringNew("t"), c.type, true, c.multiline);
        else
            TouchScreenKeyboard::Open(ri2var::StringNew("t"), c.type, false, c.multiline, true, true,
                                      ri2var::StringNew("name"));
        // Nothing has been shown yet: the traits must be in place as soon as Open returns.
        const UITextEditor& editor = KeyboardDelegate::Instance().ActiveEditor();
        // Compared as plain numbers, so the script enum's values must stay equal to the editor's
        // keyboard types.
        EXPECT_EQ(int64_t(c.type), editor.traits.keyboardType) << int(c.type);
        EXPECT_EQ(c.capitalization, editor.traits.autocapitalizationType) << int(c.type);
        EXPECT_EQ(!c.fourArguments, editor.traits.secureTextEntry) << int(c.type);
        EXPECT_EQ(c.fourArguments ? 0 : 1, editor.traits.keyboardAppearance) << int(c.type);
        EXPECT_EQ(c.fourArguments ? 0 : 1, editor.traits.autocorrectionType) << int(c.type);
        if (!c.multiline)
        {
            EXPECT_EQ(c.fourArguments ? "" : "name", editor.placeholder) << int(c.type);
        }
        EXPECT_EQ("t", editor.Text());
    }
}

TEST_F(KeyboardTest, AHardwareKeyboardHidesTheEditorWhileInputStaysActive)
{
    TouchScreenKeyboard* keyboard = Open("abc");
    // Makes sure there is an area to lose, so that the empty one below is a real change.
    ASSERT_NE(0, KeyboardDelegate::Instance().QueryArea().size.height);
    UIKeyboard::SetHardwareKeyboardAttached(true);
    EXPECT_TRUE(KeyboardDelegate::Instance().IsEditViewHidden());
    EXPECT_EQ(CGRect{}, KeyboardDelegate::Instance().QueryArea());
    EXPECT_TRUE(keyboard->get_active());
    // Keys still reach the hidden editor, and the script reads "abcd" as usual.
    UIKeyboard::Type("d");
    EXPECT_EQ("abcd", Text(keyboard));

    // Detaching brings the editor and its area back without a new Open.
    UIKeyboard::SetHardwareKeyboardAttached(false);
    EXPECT_NE(0, KeyboardDelegate::Instance().QueryArea().size.height);
    EXPECT_FALSE(KeyboardDelegate::Instance().IsEditViewHidden());
}

// Done and Cancel are items of the bar above the keyboard: the single-line bar
// holds the field first, the text view's bar only the two buttons; tapping one
// closes the keyboard as the return key or the system's cancel would.
TEST_F(KeyboardTest, TheToolbarsDoneAndCancelItemsCloseTheKeyboard)
{
    KeyboardDelegate& delegate = KeyboardDelegate::Instance();
    const std::vector<std::shared_ptr<UIBarButtonItem>>& fieldItems = delegate.FieldToolbar().Items();
    // The sizes are asserted before indexing, since a shorter bar would be read past its end.
    ASSERT_EQ(3u, fieldItems.size());
    EXPECT_EQ(&delegate.TextFieldView(), fieldItems[0]->CustomView());
    EXPECT_EQ(&delegate.FieldToolbar(), delegate.TextFieldView().Superview());
    const std::vector<std::shared_ptr<UIBarButtonItem>>& viewItems = delegate.ViewToolbar().Items();
    ASSERT_EQ(2u, viewItems.size());
    EXPECT_EQ(UIBarButtonSystemItemDone, viewItems[0]->SystemItemKind());
    EXPECT_EQ(UIBarButtonSystemItemCancel, viewItems[1]->SystemItemKind());

    const struct
    {
        bool multiline;
        UIBarButtonSystemItem tapped;
        bool canceled;
        const char* textAfter;
    } cases[] = {
        {false, UIBarButtonSystemItemDone, false, "abcdef"},
        {false, UIBarButtonSystemItemCancel, true, "abc"},
        {true, UIBarButtonSystemItemDone, false, "abcdef"},
        {true, UIBarButtonSystemItemCancel, true, "abc"},
    };
    for (const auto& c : cases)
    {
        TouchScreenKeyboard* keyboard =
            TouchScreenKeyboard::Open(ri2var::StringNew("abc"), TouchScreenKeyboardType::Default, false, c.multiline);
        ShowPendingKeyboard();
        UIKeyboard::Type("def");
        UIToolbar& bar = c.multiline ? delegate.ViewToolbar() : delegate.FieldToolbar();
        // Looked up by kind and not by index, because the field takes the first place in the
        // single-line bar and shifts the buttons by one.
        UIBarButtonItem* item = bar.FindSystemItem(c.tapped);
        ASSERT_NE(nullptr, item);
        item->Tap();
        EXPECT_TRUE(keyboard->get_done()) << c.multiline << c.tapped;
        EXPECT_EQ(c.canceled, keyboard->get_wasCanceled()) << c.multiline << c.tapped;
        EXPECT_FALSE(UIKeyboard::IsShown()) << c.multiline << c.tapped;
        EXPECT_EQ(c.textAfter, Text(keyboard)) << c.multiline << c.tapped;
        keyboard->Destroy();
    }
}

// Above the keyboard the single-line bar spans its width and the field leaves
// 154 points of it to Done and Cancel.
TEST_F(KeyboardTest, TheFieldLeavesRoomForDoneAndCancel)
{
    Open("abc");
    KeyboardDelegate& delegate = KeyboardDelegate::Instance();
    const CGRect keyboard = UIKeyboard::Frame();
    EXPECT_EQ(keyboard.size.width, delegate.FieldToolbar().Frame().size.width);
    // On a keyboard 320 points wide, for example, the field would get 166.
    EXPECT_EQ(keyboard.size.width - 154, delegate.TextFieldView().Frame().size.width);
    EXPECT_EQ(30, delegate.TextFieldView().Frame().size.height);
}

// The multi-line editor's Done and Cancel ride on the keyboard: the bar is the
// text view's input accessory, shown along the keyboard's top while it edits,
// and the area the engine hears of covers it. The field brings its own bar.
TEST_F(KeyboardTest, TheTextViewsBarRidesOnTheKeyboard)
{
    KeyboardDelegate& delegate = KeyboardDelegate::Instance();
    // The screen's height can stand for the root view's because the fixture makes that view with
    // the screen's bounds.
    const double screenHeight = UIScreen::MainScreen().Bounds().size.height;
    for (const bool multiline : {false, true})
    {
        SCOPED_TRACE(multiline ? "multi-line" : "single-line");
        TouchScreenKeyboard* keyboard =
            TouchScreenKeyboard::Open(ri2var::StringNew("abc"), TouchScreenKeyboardType::Default, false, multiline);
        ShowPendingKeyboard();
        const UIView* accessory = delegate.ActiveEditor().InputAccessoryView();
        const CGRect frame = UIKeyboard::Frame();
        if (multiline)
        {
            ASSERT_EQ(&delegate.ViewToolbar(), accessory);
            EXPECT_FALSE(delegate.ViewToolbar().IsHidden());
            EXPECT_EQ(frame.origin.y, delegate.ViewToolbar().Frame().origin.y) << "along the keyboard's top";
            // An accessory counts as part of the keyboard's frame, so the 40 points are added here
            // but not for the single-line field, whose bar lies outside it.
            EXPECT_EQ(UIKeyboard::kHeight + 40, frame.size.height);
        }
        else
        {
            EXPECT_EQ(nullptr, accessory);
            EXPECT_EQ(UIKeyboard::kHeight, frame.size.height);
        }
        const CGRect area = delegate.QueryArea();
        EXPECT_EQ(screenHeight, area.origin.y + area.size.height);
        // For the text view the frame's top already includes the bar, so the editor needs 30
        // points above that; the field's 40-point bar above a bare keyboard meets the same limit.
        EXPECT_LE(area.origin.y, frame.origin.y - 30) << "the editor sits above the keyboard and its bar";
        keyboard->set_active(false);
        EXPECT_FALSE(UIKeyboard::IsShown());
        if (multiline)
        {
            EXPECT_TRUE(delegate.ViewToolbar().IsHidden()) << "gone with the keyboard";
        }
        keyboard->Destroy();
    }
}

TEST_F(KeyboardTest, ASecondDelegateIsRefusedAndTheFirstKeepsServing)
{
    TouchScreenKeyboard* keyboard = Open("abc");
    // Capture starts after the first delegate is in use, so the message can only come from the
    // second.
    LogCapture log;
    {
        // The inner scope ends the second delegate before the checks that follow. Neither its
        // making nor its destruction may detach the first: "d" is typed while both exist, return
        // is pressed when only the first is left.
        KeyboardDelegate second;
        EXPECT_TRUE(log.Contains("You can have only one instance of KeyboardDelegate"));
        // The refused one hears nothing of the system keyboard.
        UIKeyboard::Type("d");
    }
    EXPECT_EQ("abcd", Text(keyboard));
    UIKeyboard::PressReturn();
    EXPECT_TRUE(keyboard->get_done());
}
