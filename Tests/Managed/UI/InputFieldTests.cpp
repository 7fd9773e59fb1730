// The input field: content-type presets, the value's filters and limits (never
// splitting a surrogate pair), editing through the touch keyboard and in place
// through key events and the clipboard, and what it shows: masks, the window of
// a long value and the selection's rectangles.

#include "Managed/Engine/IMGUI/GUI.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/UI/Controls/DefaultControls.h"
#include "Managed/UI/Controls/InputField.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Graphics/Text.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/UI/Canvas.h"
#include "Tests/Managed/UI/UITestSupport.h"
#include "Tests/Runtime/TextRendering/TextTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace RovedEngine::UI;
namespace RE = RovedEngine;
using Strings = std::vector<std::string>;

namespace
{
// Drives one input field through a fake touch keyboard, a stubbed platform number and queued GUI
// events, then compares its value, its shown text and the events its listeners recorded here. With
// platform 8 an activated field goes through the touch keyboard; with 13 it is edited in place. An
// activation takes effect in the next frame, so the tests run one before they type, press keys or
// read focus. Key presses wait in the GUI event queue until the field is told to update, while
// typed characters go straight into it. The recorded events, the platform number and the queue are
// shared by the tests, so the fixture resets them around each one.
Strings gFieldEvents;
void FieldChanged(System::String* value)
{
    gFieldEvents.push_back("changed " + ri2var::StringToUTF8(value));
}
void FieldEnded(System::String* value)
{
    gFieldEvents.push_back("ended " + ri2var::StringToUTF8(value));
}

// The platform's one keyboard, as the shell's keyboard delegate keeps it.
class FieldKeyboard : public IPlatformServices
{
public:
    // Takes over the options' starting text and clears the end states of the last session, so a
    // field activated a second time in one test doesn't end at once on an old done or canceled
    // flag.
    void ShowKeyboard(const TouchScreenKeyboardRecord& options) override
    {
        text = options.text;
        secure = options.secure;
        active = true;
        done = canceled = false;
        ++opened;
    }
    std::string GetKeyboardText() override { return text; }
    // The field writes back through this when it shortens what was entered: after "xyz\n" with a
    // limit of 1 the keyboard holds "x".
    void SetKeyboardText(const std::string& value) override { text = value; }
    bool IsKeyboardActive() override { return active; }
    void SetKeyboardActive(bool value) override { active = value; }
    bool IsKeyboardDone() override { return done; }
    bool WasKeyboardCanceled() override { return canceled; }

    // Tests assign this directly to play the user's typing; the field picks it up in the next
    // frame.
    std::string text;
    bool secure = false;
    bool active = false;
    bool done = false;
    bool canceled = false;
    int32_t opened = 0;
};

// A global, since the platform call is replaced by a plain function pointer that can't carry the
// fixture along.
int32_t gFieldPlatform = 8;
int32_t FieldPlatform()
{
    return gFieldPlatform;
}

// Separate modifier bits, handed to Key as they are.
constexpr int32_t kFieldShift = 1;
constexpr int32_t kFieldControl = 2;

class UIInputFieldTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        gFieldEvents.clear();
        gFieldPlatform = 8;
        RE::ApplicationCalls::get_platform.cell = &FieldPlatform;
        // The services point into the fixture itself, so TearDown has to take the pointer back
        // before the fixture is destroyed.
        SetPlatformServices(&m_Keyboard);
        // The queue outlives a test; a key left in it would be delivered to the next test's field.
        GetGUIEventManager().Clear();
        m_Canvas = &MakeCanvasObject("Canvas");
        m_EventSystem = Add<EventSystem>(MakeObject("EventSystem"));
        m_Font = TextRenderingPrivate::CreateDynamicFont(ReadFontFile(kDejaVuSansPath), 16);
        // Made last, because the field's text needs the font that was just created.
        m_Field = MakeField(Wrap(m_Font));
    }
    void TearDown() override
    {
        GetGUIEventManager().Clear();
        RE::ApplicationCalls::get_platform.cell = nullptr;
        SetPlatformServices(nullptr);
        EventSystem::set_current(nullptr);
        UITest::TearDown();
        // The field's text still uses the font, so the font goes only after the base class has
        // torn down the scene.
        TextRenderingPrivate::DestroyDynamicFont(m_Font);
    }
    // Gives the native font the scripting wrapper that the code-side text component expects.
    static RE::Font* Wrap(TextRenderingPrivate::Font* font)
    {
        return reinterpret_cast<RE::Font*>(GetOrCreateScriptingWrapper(font));
    }
    // A default input field on the canvas, its text in the font, listened to.
    InputField* MakeField(RE::Font* font)
    {
        RE::GameObject* root = DefaultControls::CreateInputField(DefaultControls::Resources{});
        root->GetComponent<RE::RectTransform>()->SetParent(CodeCanvas(), false);
        InputField* field = root->GetComponent<InputField>();
        field->get_textComponent()->set_font(font);
        field->get_onValueChanged()->AddListener(ri2var::MakeDelegate<RE::EventCallbackN<System::String*>, &FieldChanged>());
        field->get_onEndEdit()->AddListener(ri2var::MakeDelegate<RE::EventCallbackN<System::String*>, &FieldEnded>());
        return field;
    }
    // Focused in place (no touch keyboard): the activation lands in the next late update.
    void FocusInPlace()
    {
        // Has to change before the activation lands, or the field would open the touch keyboard
        // instead.
        gFieldPlatform = 13;
        m_Field->ActivateInputField();
        RunFrame();
        ASSERT_TRUE(m_Field->get_isFocused());
        // Drops what was reported before the test's own steps, such as the "changed" event of a
        // value set before focusing, so a later check for no events means what it says.
        gFieldEvents.clear();
    }
    // Only queues the press; the field sees nothing until Deliver. The character stays 0 for keys
    // that stand for no text, such as arrows and Backspace.
    void Key(int32_t keyCode, int32_t modifiers = 0, char16_t character = 0)
    {
        GUIEventRecord record(0);
        record.type = kGUIEventKeyDown;
        record.keyCode = uint16_t(keyCode);
        record.modifiers = modifiers;
        record.character = character;
        GetGUIEventManager().QueueEvent(record);
    }
    // One update handles every queued key in order: two Shift+Right presses queued together move
    // the selection's end by two.
    void Deliver() { m_Field->OnUpdateSelected(ri2var::New<BaseEventData>(m_EventSystem)); }
    // Appends one code unit at a time, past the event queue, so a surrogate pair reaches the field
    // as two separate halves.
    void Type(const char16_t* text)
    {
        for (const char16_t* c = text; *c != 0; ++c)
            m_Field->Append(*c);
    }
    // The value as UTF-16 units, the same units that caret positions and the character limit count
    // in.
    std::u16string Value() { return TextUnits::UnitsOf(m_Field->get_text()); }
    // What the label displays, which differs from the value for a password or a value too long for
    // its field.
    std::string Shown() { return ri2var::StringToUTF8(m_Field->get_textComponent()->get_text()); }

    FieldKeyboard m_Keyboard;
    GameObject* m_Canvas = nullptr;
    EventSystem* m_EventSystem = nullptr;
    TextRenderingPrivate::Font* m_Font = nullptr;
    InputField* m_Field = nullptr;
};

// ---- Obsolete screen mapping ----

TEST_F(UIInputFieldTest, TheObsoleteScreenMappingUsesTheTextsOwnPlane)
{
    RE::Transform* text = m_Field->get_textComponent()->get_transform();
    // The text's position is the origin of the local points below: screen (130, 10) less (100, 50)
    // gives (30, -40).
    text->set_position(RE::Vector3{100, 50, 0});
    // The render mode is changed on the native canvas, so the wrapper is followed back to it.
    auto* canvas = static_cast<UI::Canvas*>(ScriptingWrapperGetNativeSelf(
        reinterpret_cast<ScriptingObjectPtr>(m_Field->get_textComponent()->get_canvas())));
    struct Case
    {
        const char* what;
        int32_t renderMode;
        RE::Vector2 screen;
        RE::Vector2 local;
    };
    for (const Case& c : {
             // Over the screen: straight through the text's inverse transform.
             Case{"overlay, at the text", UI::Canvas::kScreenOverlay, {100, 50}, {0, 0}},
             Case{"overlay, off the text", UI::Canvas::kScreenOverlay, {130, 10}, {30, -40}},
             // In the world without a camera there is no ray to follow.
             Case{"world, no camera", UI::Canvas::kWorld, {130, 10}, {0, 0}},
         })
    {
        canvas->SetRenderMode(c.renderMode);
        const RE::Vector2 local = m_Field->ScreenToLocal(c.screen);
        EXPECT_NEAR(local.x, c.local.x, 1e-3f) << c.what;
        EXPECT_NEAR(local.y, c.local.y, 1e-3f) << c.what;
    }
    // Off any canvas the point is given back as it came.
    m_Field->get_textComponent()->m_Canvas = nullptr;
    // Taking the field off the canvas as well leaves no canvas among its parents to be found in
    // place of the cleared pointer.
    m_Field->get_transform()->SetParent(nullptr, false);
    const RE::Vector2 unchanged = m_Field->ScreenToLocal(RE::Vector2{7, 9});
    EXPECT_EQ(unchanged.x, 7);
    EXPECT_EQ(unchanged.y, 9);
    // So is it without a text component at all.
    m_Field->set_textComponent(nullptr);
    const RE::Vector2 bare = m_Field->ScreenToLocal(RE::Vector2{7, 9});
    EXPECT_EQ(bare.x, 7);
    EXPECT_EQ(bare.y, 9);
}

// ---- Content types and the value ----

TEST_F(UIInputFieldTest, ContentTypesFilterTheValueAndHandSettingsToCustom)
{
    m_Field->set_contentType(InputField::ContentType::IntegerNumber);
    EXPECT_EQ(m_Field->get_keyboardType(), RE::TouchScreenKeyboardType::NumberPad);
    // The filter drops single characters, not the whole value: the letter goes and the digits on
    // both sides of it stay.
    m_Field->set_text(ri2var::StringNew("12a3"));
    EXPECT_EQ(Value(), u"123");

    m_Field->set_contentType(InputField::ContentType::Standard);
    m_Field->set_characterLimit(3);
    m_Field->set_text(ri2var::StringNew("abcdef"));
    EXPECT_EQ(Value(), u"abc");
    // A negative limit is stored as 0, and 0 means no limit.
    m_Field->set_characterLimit(-4);
    EXPECT_EQ(m_Field->get_characterLimit(), 0);

    // The standard type allows every line type, so this change leaves the preset in force, unlike
    // the keyboard type below.
    m_Field->set_lineType(InputField::LineType::MultiLineNewline);
    EXPECT_EQ(m_Field->get_contentType(), InputField::ContentType::Standard);
    m_Field->set_contentType(InputField::ContentType::EmailAddress);
    // The email preset brings its own keyboard type, so choosing another by hand means the preset
    // no longer describes the field.
    m_Field->set_keyboardType(RE::TouchScreenKeyboardType::Default);
    EXPECT_EQ(m_Field->get_contentType(), InputField::ContentType::Custom);
}

TEST_F(UIInputFieldTest, OnlyANewValueIsReportedAndALowerLimitCutsOnlyLaterValues)
{
    m_Field->set_text(ri2var::StringNew("abcdef"));
    gFieldEvents.clear();
    m_Field->set_text(ri2var::StringNew("abcdef"));
    EXPECT_TRUE(gFieldEvents.empty()) << "the value it already has";

    // Lowering the limit neither trims the present value nor reports a change; the limit applies
    // when the next value is set.
    m_Field->set_characterLimit(2);
    EXPECT_EQ(Value(), u"abcdef");
    m_Field->set_text(ri2var::StringNew("xyz"));
    EXPECT_EQ(Value(), u"xy");
    // A null value is stored as the empty string and reported as a change to it.
    m_Field->set_text(nullptr);
    EXPECT_EQ(Value(), u"");
    EXPECT_EQ(gFieldEvents, (Strings{"changed xy", "changed "}));
}

// While focused the field shows its pressed look once; later presses show it
// highlighted, until focus ends.
TEST_F(UIInputFieldTest, AFocusedFieldShowsPressedOnlyOnce)
{
    FocusInPlace();
    // Enters the state without a fade, runs a frame so the tint reaches the renderer, and returns
    // the red channel, which stands for the whole colour.
    auto shownRed = [this](Selectable::SelectionState state)
    {
        m_Field->TransitionToState(state, true);
        RunFrame();
        return m_Field->get_targetGraphic()->get_canvasRenderer()->GetColor().r;
    };
    const ColorBlock colors = m_Field->get_colors();
    EXPECT_FLOAT_EQ(shownRed(Selectable::SelectionState::Pressed), colors.m_PressedColor.r);
    EXPECT_FLOAT_EQ(shownRed(Selectable::SelectionState::Pressed), colors.m_HighlightedColor.r);
    // Even the normal state looks highlighted while the field keeps focus.
    EXPECT_FLOAT_EQ(shownRed(Selectable::SelectionState::Normal), colors.m_HighlightedColor.r);
    // Losing focus resets the one-time pressed look, so the next press shows it again.
    m_Field->DeactivateInputField();
    EXPECT_FLOAT_EQ(shownRed(Selectable::SelectionState::Pressed), colors.m_PressedColor.r);
}

TEST_F(UIInputFieldTest, LimitsAndDeletionsNeverSplitASurrogatePair)
{
    const std::u16string smile = u"\U0001F600"; // two code units
    // "ab" and the pair make four units. A plain cut at three would keep half the pair, so the cut
    // falls back to two.
    m_Field->set_characterLimit(3);
    m_Field->set_text(TextUnits::StringOf(u"ab" + smile));
    EXPECT_EQ(Value(), u"ab") << "a pair that would not fit is left out whole";

    gFieldPlatform = 13;
    // Lifts the limit again, as the next value needs four units.
    m_Field->set_characterLimit(0);
    m_Field->set_text(TextUnits::StringOf(u"a" + smile + u"b"));
    FocusInPlace();
    // Position 3 is just behind the pair, which fills units 1 and 2; Backspace has to remove both.
    m_Field->set_caretPosition(3);
    Key(8); // Backspace
    Deliver();
    EXPECT_EQ(Value(), u"ab");
    m_Field->set_text(TextUnits::StringOf(u"a" + smile + u"b"));
    // Position 1 is just before the pair, so Delete has to remove the two units that follow.
    m_Field->set_caretPosition(1);
    Key(127); // Delete
    Deliver();
    EXPECT_EQ(Value(), u"ab");

    m_Field->set_text(TextUnits::StringOf(u"ab"));
    // One unit is free. The first half would fit by count, but the second would then be refused,
    // so neither is taken.
    m_Field->set_characterLimit(3);
    m_Field->set_caretPosition(2);
    Type(smile.c_str());
    EXPECT_EQ(Value(), u"ab") << "the pair's first half alone would fill the limit";
}

// ---- The touch keyboard ----

TEST_F(UIInputFieldTest, TheTouchKeyboardFillsTheFieldAndCancelRestoresTheValue)
{
    m_Field->set_text(ri2var::StringNew("Ann"));
    gFieldEvents.clear();
    // The click only asks for activation; the keyboard opens in the frame that follows.
    m_Field->OnPointerClick([&] {
        auto* data = ri2var::New<PointerEventData>(m_EventSystem);
        data->button = PointerEventData::InputButton::Left;
        return data;
    }());
    RunFrame();
    ASSERT_EQ(m_Keyboard.opened, 1);
    EXPECT_EQ(m_Keyboard.text, "Ann");
    m_Keyboard.text = "Bob";
    RunFrame();
    EXPECT_EQ(Value(), u"Bob");
    // Canceling goes back to the value the field had when it was activated, not to the last text
    // polled from the keyboard.
    m_Keyboard.canceled = true;
    m_Keyboard.active = false;
    RunFrame();
    EXPECT_EQ(Value(), u"Ann");
    // The restored value is reported as a change before the end event, so a listener to either one
    // finishes with "Ann".
    EXPECT_EQ(gFieldEvents, (Strings{"changed Bob", "changed Ann", "ended Ann"}));
    EXPECT_TRUE(m_Field->get_wasCanceled());
}

TEST_F(UIInputFieldTest, ALineBreakFromTheKeyboardEndsAMultiLineSubmitField)
{
    m_Field->set_lineType(InputField::LineType::MultiLineSubmit);
    m_Field->ActivateInputField();
    RunFrame();
    // The break acts as the submit key: the text before it becomes the value, "cd" is dropped and
    // the field loses focus.
    m_Keyboard.text = "ab\ncd";
    RunFrame();
    EXPECT_EQ(Value(), u"ab");
    EXPECT_FALSE(m_Field->get_isFocused());
    EXPECT_EQ(gFieldEvents.back(), "ended ab");

    // The text kept before the break still keeps to the limit.
    m_Field->set_text(ri2var::StringNew(""));
    m_Field->set_characterLimit(1);
    m_Field->ActivateInputField();
    RunFrame();
    // Two cuts follow one another: the break leaves "xyz", then the limit leaves "x". The result
    // also goes back to the keyboard, so both agree.
    m_Keyboard.text = "xyz\n";
    RunFrame();
    EXPECT_EQ(Value(), u"x");
    EXPECT_EQ(m_Keyboard.text, "x");
}

// ---- In place ----

TEST_F(UIInputFieldTest, BuiltInFiltersShapeTypedCharacters)
{
    gFieldPlatform = 13;
    m_Field->set_contentType(InputField::ContentType::IntegerNumber);
    m_Field->set_text(ri2var::StringNew("-5"));
    m_Field->set_caretPosition(0);
    Type(u"7");
    EXPECT_EQ(Value(), u"-5") << "nothing goes before a leading minus";
    // Behind the minus a digit is welcome again, and it lands at the caret, before the 5.
    m_Field->set_caretPosition(1);
    Type(u"7");
    EXPECT_EQ(Value(), u"-75");

    m_Field->set_contentType(InputField::ContentType::Name);
    m_Field->set_text(ri2var::StringNew(""));
    // The first letter of each word is raised. An apostrophe doesn't start a new word, so the "n"
    // after it stays small.
    Type(u"john o'neil");
    EXPECT_EQ(Value(), u"John O'neil");
    // Of these four characters only the first space is kept; the other three each find a space
    // before them.
    Type(u"  ''");
    EXPECT_EQ(Value(), u"John O'neil ") << "no space or apostrophe after a space";
}

TEST_F(UIInputFieldTest, KeysMoveTheSelectionAndEditWithoutStrayEvents)
{
    m_Field->set_text(ri2var::StringNew("abcdef"));
    FocusInPlace();
    EXPECT_EQ(m_Field->get_selectionAnchorPosition(), 6) << "focusing in place selects everything";
    EXPECT_EQ(m_Field->get_selectionFocusPosition(), 0);

    m_Field->set_caretPosition(2);
    // With Shift the anchor stays at 2 and the focus end walks right to 4.
    Key(275, kFieldShift);
    Key(275, kFieldShift);
    Deliver();
    EXPECT_EQ(m_Field->get_selectionAnchorPosition(), 2);
    EXPECT_EQ(m_Field->get_selectionFocusPosition(), 4);
    // Without Shift the key collapses the selection to its right end, 4, and doesn't step on to 5.
    Key(275);
    Deliver();
    EXPECT_EQ(m_Field->get_selectionAnchorPosition(), 4);
    EXPECT_EQ(m_Field->get_selectionFocusPosition(), 4);

    m_Field->set_caretPosition(0);
    Key(8);
    Deliver();
    EXPECT_TRUE(gFieldEvents.empty()) << "Backspace at the start changes nothing";

    // Emptied first, so that "bc" can only have come from the cut below.
    RE::GUIUtility::set_systemCopyBuffer(ri2var::StringNew(""));
    m_Field->set_readOnly(true);
    m_Field->set_selectionAnchorPosition(1);
    m_Field->set_selectionFocusPosition(3);
    // Positions 1 to 3 of "abcdef" hold "bc". The read-only value stays whole, yet one change
    // event carrying that same value is sent.
    Key('x', kFieldControl, u'x');
    Deliver();
    EXPECT_EQ(ri2var::StringToUTF8(RE::GUIUtility::get_systemCopyBuffer()), "bc");
    EXPECT_EQ(gFieldEvents, Strings{"changed abcdef"}) << "a read-only cut copies and still reports once";

    Key(27); // Escape
    Deliver();
    EXPECT_FALSE(m_Field->get_isFocused());
}

// ---- Display ----

TEST_F(UIInputFieldTest, APasswordShowsOneAsteriskPerCodeUnitAndNeverItsValue)
{
    m_Field->set_contentType(InputField::ContentType::Password);
    // Two letters and a pair are four code units, hence four asterisks although three characters
    // are seen.
    m_Field->set_text(TextUnits::StringOf(u"pw\U0001F600"));
    EXPECT_EQ(Shown(), "****");
    EXPECT_EQ(ri2var::StringToUTF8(m_Field->DescribeValue()), "****");
    // The platform is still 8 here, so focusing opens the touch keyboard, which must be told to
    // hide its text too.
    m_Field->ActivateInputField();
    RunFrame();
    EXPECT_TRUE(m_Keyboard.secure);
    EXPECT_EQ(Shown(), "****");
}

// Ten equal letters in a text 5 letters wide.
TEST_F(UIInputFieldTest, ALongSingleLineValueShowsAWindowAroundTheCaret)
{
    // A font with a single hand-made letter, 20 wide at size 32, keeps the widths below exact
    // whatever a real font would measure.
    auto* font = static_cast<TextRenderingPrivate::Font*>(
        Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    font->ResetToDefaults();
    font->m_FontSize = 32;
    font->AddCharacterInfoEntry(uint16_t('a'), Rectf{0, 0, 0.1f, 0.1f}, Rectf{0, 10, 20, -10}, 20, 32, 0, 1.0f, false);
    m_Field = MakeField(Wrap(font));
    // At the font's own size a letter is 20 wide on the canvas.
    m_Field->get_textComponent()->set_fontSize(32);
    // The text stretches with its field, which is 160 wide, so a size delta of -60 leaves 100:
    // room for five letters of 20.
    m_Field->get_textComponent()->get_rectTransform()->set_sizeDelta(RE::Vector2{100 - 160, -13});
    ASSERT_FLOAT_EQ(m_Field->get_textComponent()->get_rectTransform()->get_rect().width, 100);
    m_Field->set_text(ri2var::StringNew("aaaaaaaaaa"));
    gFieldPlatform = 13;
    m_Field->ActivateInputField();
    RunFrame();
    // The caret goes to 10, so the window is the last five letters, 5 to 10.
    m_Field->MoveTextEnd(false);
    EXPECT_EQ(m_Field->m_DrawStart, 5);
    EXPECT_EQ(m_Field->m_DrawEnd, 10);
    // Position 4 lies one letter left of the window, which shifts just far enough to include it: 4
    // to 9.
    m_Field->set_caretPosition(4);
    m_Field->ForceLabelUpdate();
    EXPECT_EQ(m_Field->m_DrawStart, 4);
    EXPECT_EQ(m_Field->m_DrawEnd, 9);
    EXPECT_EQ(Shown(), "aaaaa");
}

// A press on a focused field puts the caret at the character under it; a drag
// held left of a single-line field extends the selection one character every
// 0.05 s of real time, also while the game's clock stands still.
TEST_F(UIInputFieldTest, APressPlacesTheCaretAndADragOutsideStepsTheSelectionInRealTime)
{
    auto* font = static_cast<TextRenderingPrivate::Font*>(
        Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    font->ResetToDefaults();
    font->m_FontSize = 32;
    font->AddCharacterInfoEntry(uint16_t('a'), Rectf{0, 0, 0.1f, 0.1f}, Rectf{0, 10, 20, -10}, 20, 32, 0, 1.0f, false);
    m_Field = MakeField(Wrap(font));
    m_Field->get_textComponent()->set_fontSize(32);
    m_Field->get_textComponent()->get_rectTransform()->set_sizeDelta(RE::Vector2{100 - 160, -13});
    m_Field->set_text(ri2var::StringNew("aaaaaaaaaaaaaaaaaaaa"));
    gFieldPlatform = 13;
    m_Field->ActivateInputField();
    RunFrame();
    // With the caret at 20 the window covers letters 15 to 20, so a place in the shown text is 15
    // less than its place in the value.
    m_Field->MoveTextEnd(false);
    ASSERT_EQ(m_Field->m_DrawStart, 15);
    RenderCanvases(); // the shown characters' places

    // Screen points of the text's rectangle (the canvas draws in screen space).
    RE::Vector3 corners[4];
    auto* cornerArray = ri2var::NewArray<RE::Vector3>(4);
    m_Field->get_textComponent()->get_rectTransform()->FillWorldCorners(cornerArray);
    std::copy(cornerArray->Data(), cornerArray->Data() + 4, corners);
    // The first two corners are the lower and upper left ones, so their mean is the height of the
    // text's middle.
    const float middleY = (corners[0].y + corners[1].y) / 2;
    auto* press = ri2var::New<PointerEventData>(m_EventSystem);
    press->button = PointerEventData::InputButton::Left;
    // Letters start at 0, 20 and 40 from the left edge. 41 is just past the third start, so the
    // caret goes before shown letter 2, which is 17 in the value.
    press->position = RE::Vector2{corners[0].x + 41, middleY}; // nearer the third letter's left edge
    m_Field->OnPointerDown(press);
    EXPECT_EQ(m_Field->get_caretPosition(), 15 + 2);
    EXPECT_EQ(m_Field->get_selectionAnchorPosition(), m_Field->get_selectionFocusPosition());

    // Stops the game's clock; a routine that waited on scaled time would take no further step.
    m_Time->SetTimeScale(0.0f);
    press->position = RE::Vector2{corners[0].x - 30, middleY};
    m_Field->OnBeginDrag(press);
    // The drag first puts the selection's end at the window's left edge, 15, and the routine's
    // first step then takes it to 14.
    m_Field->OnDrag(press);
    // The routine steps once at once, then every second frame of 0.03 s.
    EXPECT_EQ(m_Field->get_selectionFocusPosition(), 15 - 1);
    // One frame of 0.03 s falls short of 0.05 s and two pass it. The wait starts afresh after each
    // step, so ten frames give five steps, 14 down to 9, not the six that 0.3 s would hold.
    for (int frame = 0; frame < 10; ++frame)
        RunFrame(0.03);
    EXPECT_EQ(m_Field->get_selectionFocusPosition(), 15 - 1 - 5);
    EXPECT_EQ(m_Field->get_selectionAnchorPosition(), 17) << "the press keeps the other end";
    m_Field->OnEndDrag(press);
    // Two frames are enough for one more step if the routine were still running.
    RunFrame(0.03);
    RunFrame(0.03);
    EXPECT_EQ(m_Field->get_selectionFocusPosition(), 15 - 1 - 5) << "the routine ended with the drag";
    m_Time->SetTimeScale(1.0f);
}

TEST_F(UIInputFieldTest, ASelectionOverThreeLinesDrawsThreeRectangles)
{
    // Set before the value, so that the line breaks are kept in it.
    m_Field->set_lineType(InputField::LineType::MultiLineNewline);
    // Tall enough for all three lines to be shown; a line outside the window would get no
    // rectangle.
    m_Field->get_textComponent()->get_rectTransform()->set_sizeDelta(RE::Vector2{0, 200});
    m_Field->set_text(ri2var::StringNew("ab\ncd\nef"));
    FocusInPlace();
    // Position 1 is before "b" and 7 is between "e" and "f", so the selection takes part of the
    // first and last lines and all of the middle one.
    m_Field->set_selectionAnchorPosition(1);
    m_Field->set_selectionFocusPosition(7);
    m_Field->ForceLabelUpdate();
    RenderCanvases();
    ASSERT_NE(m_Field->m_Mesh, nullptr);
    // Four vertices for each rectangle, one rectangle per line.
    EXPECT_EQ(m_Field->m_Mesh->get_vertices()->get_Length(), 12);
}
} // namespace
