/*
 * Runs text input through the on-screen keyboard: one process-wide object holds a single-line
 * field and a multi-line view, and the free functions at the end are the engine's way in.
 * KeyboardOpen loads text and traits into one of the two editors, KeyboardShow attaches it still
 * hidden and makes it first responder, and the keyboard's notifications then place and reveal it.
 * Done, Cancel and the return key all end in Hide, which sets the done flag the engine can poll.
 * The engine's wish to hide the editor lives outside the object, so it can be made before a
 * keyboard exists.
 */
#include "Classes/Shell/UI/KeyboardDelegate.h"

#include "External/Foundation/NSNotificationCenter.h"
#include "External/UIKit/UIView.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iPhone/DeviceInfo.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/ShellEntryPoints.h"
#include "Runtime/iPhone/TouchInput.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
std::unique_ptr<KeyboardDelegate> gKeyboard;
// The engine's latest wish, read again at each SetKeyboardParams, so it carries over from one
// input to the next until Destroy.
bool gHideInputRequest = false;
// True from a new wish until UpdateInputHidden has turned it into m_InputHidden.
bool gHideInputChanged = false;

constexpr double kFieldToolbarHeight = 40;
// Taken off the keyboard's width to size the field: a keyboard 480 wide leaves a field of 326.
constexpr double kDoneAndCancelWidth = 154;

// ---- Emoji test ----

// Decodes one code point; malformed bytes count as U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& i)
{
    // Plain char may be signed; without the cast, bytes from 0x80 up would turn negative and fail
    // the lead-byte tests.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // The lead byte's high bits give the length: 0xE2 >> 4 is 14, so three bytes. A continuation
    // byte in the lead position matches nothing and gives 0.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    // Also catches a sequence cut off by the end of the text. Skipping a single byte lets decoding
    // resume at the next one, and i moves forward on both paths, which the callers' loops rely on
    // to end.
    if (length == 0 || i + length > text.size())
    {
        ++i;
        return 0xFFFD;
    }
    // The mask drops the length bits: for three bytes 0x7F >> 3 keeps the low four. E2 83 A3 gives
    // 0x2, then 0x83, then 0x20E3.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
        c = (c << 6) | (byte(i + k) & 0x3F);
    i += length;
    return c;
}

// Marks that join the character before them into one composed sequence.
bool ExtendsSequence(char32_t c)
{
    // Besides combining marks these are the variation selectors, the skin tones U+1F3FB to
    // U+1F3FF, the tag characters and the zero-width joiner U+200D.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || c == 0x200D;
}

// Both ends are included; a single symbol has first equal to last.
struct CodeRange
{
    char32_t first, last;
};

// Single symbols shown as emoji.
constexpr CodeRange kEmojiSymbols[] = {
    {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139},
    {0x2194, 0x2199}, {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328}, {0x23CF, 0x23CF}, {0x23E9, 0x23F3},
    {0x23F8, 0x23FA}, {0x25AA, 0x25AB}, {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x2604},
    {0x260E, 0x260E}, {0x2611, 0x2611}, {0x2614, 0x2615}, {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620},
    {0x2622, 0x2623}, {0x2626, 0x2626}, {0x262A, 0x262A}, {0x262E, 0x262F}, {0x2638, 0x263A}, {0x2648, 0x2653},
    {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B}, {0x267F, 0x267F},
    {0x2692, 0x2694}, {0x2696, 0x2697}, {0x2699, 0x2699}, {0x269B, 0x269C}, {0x26A0, 0x26A1}, {0x26AA, 0x26AB},
    {0x26B0, 0x26B1}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26C8, 0x26C8}, {0x26CE, 0x26CF}, {0x26D1, 0x26D1},
    {0x26D3, 0x26D4}, {0x26E9, 0x26EA}, {0x26F0, 0x26F5}, {0x26F7, 0x26FA}, {0x26FD, 0x26FD}, {0x2702, 0x2702},
    {0x2705, 0x2705}, {0x2708, 0x270D}, {0x270F, 0x270F}, {0x2712, 0x2712}, {0x2714, 0x2714}, {0x2716, 0x2716},
    {0x271D, 0x271D}, {0x2721, 0x2721}, {0x2728, 0x2728}, {0x2733, 0x2734}, {0x2744, 0x2744}, {0x2747, 0x2747},
    {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2763, 0x2764}, {0x2795, 0x2797},
    {0x27A1, 0x27A1}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2934, 0x2935}, {0x2B05, 0x2B07}, {0x2B1B, 0x2B1C},
    {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299},
};

// One composed sequence, seen as UTF-16: its first unit, its second unit (0
// when it has one) and its length in units.
bool SequenceIsEmoji(const std::vector<char32_t>& sequence)
{
    const char32_t first = sequence.front();
    // Above U+FFFF the first code point alone decides, whatever follows it: U+1F600 counts,
    // U+20000 does not.
    if (first >= 0x10000)
        return first >= 0x1D000 && first <= 0x1F9FF;
    size_t units = 0;
    for (char32_t c : sequence)
        units += c >= 0x10000 ? 2 : 1;
    // A second code point above U+FFFF would be a surrogate pair in UTF-16, which can never equal
    // the mark tested next, so it is treated as none.
    const char32_t second = sequence.size() > 1 && sequence[1] < 0x10000 ? sequence[1] : 0;
    // A keycap: "1" followed by U+20E3 is two units and counts, although the digit itself is not
    // in the table.
    if (units >= 2 && second == 0x20E3)
        return true;
    // Looks at the first code point only, so U+2764 counts both alone and with a variation
    // selector after it.
    return std::any_of(std::begin(kEmojiSymbols), std::end(kEmojiSymbols),
                       [&](const CodeRange& range) { return first >= range.first && first <= range.last; });
}

} // namespace

// Splits the text into composed sequences and stops at the first emoji. Empty text has none.
bool ContainsEmoji(std::string_view utf8)
{
    std::vector<char32_t> sequence;
    size_t i = 0;
    while (i < utf8.size())
    {
        sequence.clear();
        sequence.push_back(NextCodePoint(utf8, i));
        while (i < utf8.size())
        {
            // Decoded from a copy of the index, so a character that does not extend this sequence
            // is left to start the next one.
            size_t next = i;
            const char32_t c = NextCodePoint(utf8, next);
            if (!ExtendsSequence(c))
                break;
            sequence.push_back(c);
            i = next;
            // A joiner glues the following character to the sequence too.
            if (c == 0x200D && i < utf8.size())
                sequence.push_back(NextCodePoint(utf8, i));
        }
        if (SequenceIsEmoji(sequence))
            return true;
    }
    return false;
}

// ---- KeyboardDelegate ----

void KeyboardDelegate::Initialize()
{
    ROVED_CHECK_VOID(!gKeyboard, "[KeyboardDelegate Initialize] called after creating keyboard");
    // The pointer is assigned only after the constructor has finished, so the constructor's own
    // check for an existing keyboard still finds it null.
    gKeyboard.reset(new KeyboardDelegate());
}

// Creates the keyboard on first use. Entries that must not create one ask Exists first.
KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (!gKeyboard)
        Initialize();
    return *gKeyboard;
}

bool KeyboardDelegate::Exists()
{
    return gKeyboard != nullptr;
}

void KeyboardDelegate::Destroy()
{
    // Later calls to Instance build a fresh object, and clearing the flags keeps an old hide wish
    // from reaching it.
    gKeyboard.reset();
    gHideInputRequest = false;
    gHideInputChanged = false;
}

// The frames given here are only starting values; PositionInput sets the real ones once the
// keyboard's frame is known.
KeyboardDelegate::KeyboardDelegate()
    : m_TextViewView(std::make_shared<UIView>(CGRect{{0, 480}, {480, 30}})),
      m_TextFieldView(std::make_shared<UIView>(CGRect{{0, 0}, {120, 30}}))
{
    m_TextView.SetDelegate(this);
    m_TextField.SetDelegate(this);
    m_TextViewView->SetHidden(true);
    CreateToolbarResult viewToolbar = CreateToolbarWithView(nullptr);
    m_ViewToolbar = std::move(viewToolbar.toolbar);
    m_ViewToolbarItems = std::move(viewToolbar.items);
    CreateToolbarResult fieldToolbar = CreateToolbarWithView(m_TextFieldView);
    m_FieldToolbar = std::move(fieldToolbar.toolbar);
    m_FieldToolbarItems = std::move(fieldToolbar.items);
    // The field's bar is the edit view until SetKeyboardParams chooses one.
    m_EditView = m_FieldToolbar.get();
    RegisterTouchView(m_TextViewView.get(), kTouchViewIgnored);
    // A second delegate hears nothing of the keyboard: it would fight the first.
    ROVED_CHECK_VOID(!gKeyboard, "You can have only one instance of KeyboardDelegate");

    // The handlers capture this, so the destructor has to remove them before the object goes.
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    center.AddObserver(
        this,
        [this](const NSNotification& note)
        {
            auto frame = note.userInfo.find(kUIKeyboardFrameEndUserInfoKey);
            // A notification without an end frame is ignored. An entry of a type other than CGRect
            // would make any_cast throw.
            if (frame != note.userInfo.end())
                KeyboardDidShow(std::any_cast<CGRect>(frame->second));
        },
        UIKeyboardDidShowNotification);
    center.AddObserver(
        this, [this](const NSNotification&) { SystemHideKeyboard(); }, UIKeyboardWillHideNotification);
    center.AddObserver(
        this, [this](const NSNotification&) { KeyboardDidHide(); }, UIKeyboardDidHideNotification);
    center.AddObserver(
        this,
        [this](const NSNotification& note)
        {
            auto frame = note.userInfo.find(kUIKeyboardFrameEndUserInfoKey);
            if (frame != note.userInfo.end())
                KeyboardDidChangeFrame(std::any_cast<CGRect>(frame->second));
        },
        UIKeyboardDidChangeFrameNotification);
    // The field's editing ending any other way (another editor taking the keys)
    // ends the input as Done would.
    center.AddObserver(
        this, [this](const NSNotification&) { TextInputDone(); }, UITextFieldTextDidEndEditingNotification,
        &m_TextField);
}

KeyboardDelegate::~KeyboardDelegate()
{
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);
    // The views were registered by raw pointer, so they are taken out while the members still own
    // them.
    UnregisterTouchView(m_FieldToolbar.get());
    UnregisterTouchView(m_ViewToolbar.get());
    UnregisterTouchView(m_TextViewView.get());
    m_FieldToolbar->RemoveFromSuperview();
    m_ViewToolbar->RemoveFromSuperview();
    m_TextViewView->RemoveFromSuperview();
}

// Prepares an input without showing it. The order matters: the old input is closed first, and the
// flags are reset last.
void KeyboardDelegate::SetKeyboardParams(const KeyboardOpenParams& params)
{
    // Must come before m_InputView changes, because Hide acts on the current editor.
    if (Active())
        Hide();
    // Kept apart from the editor's text so that GetText can return it after a cancel.
    m_InitialText = params.text != nullptr ? params.text : "";
    m_Multiline = params.multiline;
    m_InputView = m_Multiline ? static_cast<UITextEditor*>(&m_TextView) : &m_TextField;
    m_EditView = m_Multiline ? m_TextViewView.get() : m_FieldToolbar.get();
    // ShouldHideInput reads this below, so it has to be set before that call.
    m_KeyboardType = params.keyboardType;
    UITextEditor& editor = Editor();
    editor.SetText(m_InitialText);
    editor.traits.keyboardType = params.keyboardType;
    editor.traits.autocorrectionType = params.autocorrectionType;
    editor.traits.secureTextEntry = params.secure;
    editor.traits.keyboardAppearance = params.keyboardAppearance;
    // Addresses are not sentences.
    editor.traits.autocapitalizationType = params.keyboardType == 3 || params.keyboardType == 7 ? 0 : 2;
    if (!m_Multiline)
        editor.placeholder = params.placeholder != nullptr ? params.placeholder : "";
    ShouldHideInput(gHideInputRequest);
    // Hide above may have set m_Done for the previous input; the new one starts neither done nor
    // cancelled.
    m_Done = false;
    m_Canceled = false;
}

void KeyboardDelegate::Show()
{
    ShowUI();
}

void KeyboardDelegate::ShowUI()
{
    UIView& edit = EditView();
    // Stays hidden until PositionInput has a keyboard frame to place it by; otherwise it would
    // appear at its old position.
    edit.SetHidden(true);
    // Without a root view nothing is attached, yet the editor is still asked to become first
    // responder. shared_from_this works because both possible edit views are made with
    // make_shared.
    if (UIView* root = GetRovedView())
        root->AddSubview(edit.shared_from_this());
    Editor().BecomeFirstResponder();
}

// The done flag is set here and not in HideUI, which StartReorientation also uses for an input
// that is to continue.
void KeyboardDelegate::Hide()
{
    HideUI();
    m_Done = true;
}

void KeyboardDelegate::HideUI()
{
    // Active tests both this state and the first responder, so both are given up here.
    m_VisibleState = kHiddenByApp;
    Editor().ResignFirstResponder();
    EditView().RemoveFromSuperview();
    EditView().SetHidden(true);
}

bool KeyboardDelegate::Active() const
{
    // kOpening counts as active, which covers the time between KeyboardMarkOpening and the
    // keyboard's appearance. In the other states the first responder decides, so an input whose
    // keyboard the system hid can still be active.
    if (m_VisibleState == kOpening || m_VisibleState == kShown)
        return true;
    return Editor().IsFirstResponder();
}

std::string KeyboardDelegate::GetText() const
{
    return m_Canceled ? m_InitialText : Editor().Text();
}

void KeyboardDelegate::SetText(const std::string& text)
{
    // m_InitialText is left alone, so a later cancel still returns the text the input opened with.
    Editor().SetText(text);
}

// The smallest rectangle around keyboard and editor: a keyboard at y 300, 180 high, with a bar at
// y 260, 40 high, gives y 260 and height 220 at equal widths.
CGRect KeyboardDelegate::QueryArea() const
{
    if (IsEditViewHidden())
        return m_Area;
    const CGRect edit = EditView().Frame();
    const double left = std::min(m_Area.origin.x, edit.origin.x);
    const double top = std::min(m_Area.origin.y, edit.origin.y);
    const double right = std::max(m_Area.origin.x + m_Area.size.width, edit.origin.x + edit.size.width);
    const double bottom = std::max(m_Area.origin.y + m_Area.size.height, edit.origin.y + edit.size.height);
    return CGRect{{left, top}, {right - left, bottom - top}};
}

bool KeyboardDelegate::IsEditViewHidden() const
{
    return EditView().IsHidden();
}

// The argument is unused: KeyboardSetInputHidden has already stored the value in
// gHideInputRequest.
void KeyboardDelegate::SetInputHiddenRequest(bool)
{
    UpdateInputHidden();
}

void KeyboardDelegate::UpdateInputHidden()
{
    // Without a new wish, the m_InputHidden worked out by SetKeyboardParams stands.
    if (gHideInputChanged)
    {
        ShouldHideInput(gHideInputRequest);
        gHideInputChanged = false;
    }
    // Hiding the field's bar hides its Done button too; the return key still ends the input
    // through ShouldReturn.
    m_TextField.traits.returnKeyType = m_InputHidden ? 9 : 0;
    // This is what reveals the editor that ShowUI attached hidden.
    EditView().SetHidden(m_InputHidden);
}

// The number and phone pads always show what is typed.
void KeyboardDelegate::ShouldHideInput(bool requested)
{
    // KeyboardOpen limits the type to 0 to 7, so 4, 5 and 6 are the ones that ignore the wish.
    const bool typeMayHide = m_KeyboardType <= 3 || m_KeyboardType == 7;
    m_InputHidden = requested && typeMayHide;
}

void KeyboardDelegate::KeyboardDidShow(const CGRect& endFrame)
{
    UIView* root = GetRovedView();
    // Converted into the root view's coordinates, in which the editor is placed; without a root
    // the frame is used as it came.
    const CGRect frame = root != nullptr ? root->ConvertRectFromView(endFrame, nullptr) : endFrame;
    PositionInput(frame);
    m_VisibleState = kShown;
}

// Below the root view the keyboard is gone from the screen (a hardware keyboard
// took over): the editor hides, while the text input itself stays active.
void KeyboardDelegate::KeyboardDidChangeFrame(const CGRect& endFrame)
{
    UIView* root = GetRovedView();
    const CGRect frame = root != nullptr ? root->ConvertRectFromView(endFrame, nullptr) : endFrame;
    const double bottom = root != nullptr ? root->Bounds().size.height : endFrame.origin.y + endFrame.size.height;
    // With a root 480 high, a keyboard whose top is at 480 hides the editor, and one at 264
    // positions it.
    if (frame.origin.y >= bottom)
        SystemHideKeyboard();
    else
        PositionInput(frame);
}

void KeyboardDelegate::KeyboardDidHide()
{
    // A hide notice arriving while a new input is opening must not undo that opening.
    if (m_VisibleState != kOpening)
        m_VisibleState = kHiddenBySystem;
}

void KeyboardDelegate::SystemHideKeyboard()
{
    EditView().SetHidden(true);
    // With the editor hidden QueryArea returns just this, so the covered area becomes empty.
    m_Area = CGRect{};
}

void KeyboardDelegate::PositionInput(const CGRect& keyboard)
{
    const double x = keyboard.origin.x, y = keyboard.origin.y;
    if (m_Multiline)
    {
        const double height = ScreenDPIForGeneration(GetDeviceGeneration()) > 300.0f ? 75 : 100;
        // The editor's lower edge meets the keyboard's top: with y 300 and height 75 it spans 225
        // to 300.
        m_TextViewView->SetFrame(CGRect{{0, y - height}, {keyboard.size.width, height}});
    }
    else
    {
        m_FieldToolbar->SetFrame(CGRect{{0, y - kFieldToolbarHeight}, {keyboard.size.width, kFieldToolbarHeight}});
        // The field keeps its place and height and leaves room for Done and Cancel.
        CGRect field = m_TextFieldView->Frame();
        field.size.width = keyboard.size.width - kDoneAndCancelWidth;
        m_TextFieldView->SetFrame(field);
    }
    m_Area = CGRect{{x, y}, keyboard.size};
    // Comes after the frames are set, so the editor is shown only in its new place.
    UpdateInputHidden();
}

bool KeyboardDelegate::ShouldBeginEditing(UITextEditor& editor)
{
    // The multi-line editor has no bar of its own: Done and Cancel ride on the keyboard.
    if (&editor == &m_TextView)
        m_TextView.SetInputAccessoryView(m_ViewToolbar);
    return true;
}

bool KeyboardDelegate::ShouldChangeText(std::string_view replacement)
{
    // One emoji rejects the whole replacement, including the plain text around it. An empty
    // replacement passes.
    return !ContainsEmoji(replacement);
}

bool KeyboardDelegate::ShouldReturn()
{
    TextInputDone();
    return true;
}

void KeyboardDelegate::Cancel()
{
    TextInputCancel();
}

void KeyboardDelegate::TextInputDone()
{
    Hide();
}

// A cancel also reports done.
void KeyboardDelegate::TextInputCancel()
{
    // Set before Hide, so once that raises the done flag GetText already returns the opening text.
    m_Canceled = true;
    Hide();
}

// A bar above the keyboard with the view (when given), Done and Cancel. Touches
// on it belong to the keyboard, never to the game.
KeyboardDelegate::CreateToolbarResult KeyboardDelegate::CreateToolbarWithView(const std::shared_ptr<UIView>& view)
{
    CreateToolbarResult result;
    result.toolbar = std::make_shared<UIToolbar>(CGRect{{0, 160}, {320, kFieldToolbarHeight}});
    // Registered by raw pointer; the constructor moves the bar into a member, and the destructor
    // unregisters it.
    RegisterTouchView(result.toolbar.get(), kTouchViewIgnored);
    result.toolbar->SetHidden(false);
    if (view)
        result.items.push_back(UIBarButtonItem::WithCustomView(view));
    // The button actions capture this, so they must not fire after the delegate is destroyed.
    result.items.push_back(UIBarButtonItem::SystemItem(UIBarButtonSystemItemDone, [this] { TextInputDone(); }));
    result.items.push_back(UIBarButtonItem::SystemItem(UIBarButtonSystemItemCancel, [this] { TextInputCancel(); }));
    result.toolbar->SetItems(result.items);
    return result;
}

void KeyboardDelegate::StartReorientation()
{
    if (!gKeyboard || !gKeyboard->Active())
        return;
    gKeyboard->HideUI();
    // Remembers that the rotation took the keyboard away, so FinishReorientation reopens only an
    // input that was active. The typed text stays in the editor meanwhile.
    gKeyboard->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (!gKeyboard || !gKeyboard->m_Rotating)
        return;
    gKeyboard->ShowUI();
    gKeyboard->m_Rotating = false;
}

// ---- Engine entries ----
// What the engine calls (Runtime/iPhone/ShellEntryPoints.h).

void KeyboardOpen(int32_t type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                  const char* placeholder)
{
    KeyboardOpenParams params;
    params.text = text;
    params.placeholder = placeholder;
    // A type out of range falls back to 0, so 9 opens the same keyboard as 0.
    params.keyboardType = type >= 0 && type <= 7 ? type : 0;
    // The sense is inverted: autocorrection on is 0, off is 1.
    params.autocorrectionType = autocorrection ? 0 : 1;
    params.keyboardAppearance = alert ? 1 : 0;
    params.multiline = multiline;
    params.secure = secure;
    KeyboardDelegate::Instance().SetKeyboardParams(params);
}

void KeyboardMarkOpening()
{
    // Creates the keyboard when there is none. The state lasts until the keyboard has shown or
    // HideUI runs.
    KeyboardDelegate::Instance().SetVisibleState(KeyboardDelegate::kOpening);
}

void KeyboardShow()
{
    if (KeyboardDelegate::Exists())
        KeyboardDelegate::Instance().Show();
}

void KeyboardHide()
{
    if (KeyboardDelegate::Exists())
        KeyboardDelegate::Instance().Hide();
}

void KeyboardSetText(const char* text)
{
    KeyboardDelegate::Instance().SetText(text != nullptr ? text : "");
}

const char* KeyboardGetText()
{
    // Static so that the returned pointer outlives the call. The next call overwrites the text, so
    // a caller that needs it longer must copy it.
    static std::string text;
    text = KeyboardDelegate::Exists() ? KeyboardDelegate::Instance().GetText() : std::string();
    return text.c_str();
}

bool KeyboardIsActive()
{
    // Exists is tested first so that polling never creates a keyboard.
    return KeyboardDelegate::Exists() && KeyboardDelegate::Instance().Active();
}

bool KeyboardIsDone()
{
    return KeyboardDelegate::Exists() && KeyboardDelegate::Instance().Done();
}

bool KeyboardWasCanceled()
{
    return KeyboardDelegate::Exists() && KeyboardDelegate::Instance().Canceled();
}

void KeyboardSetInputHidden(bool hidden)
{
    gHideInputRequest = hidden;
    gHideInputChanged = true;
    // With no active input the wish just waits in the flags, and the next KeyboardOpen applies it
    // through SetKeyboardParams.
    if (KeyboardIsActive())
        KeyboardDelegate::Instance().SetInputHiddenRequest(hidden);
}
