// How the input field changes its value and its selection: caret positions, key
// events, insertion and deletion, the clipboard, the built-in character filters,
// word and line movement, and selection with the pointer.

#include "Managed/Engine/IMGUI/GUI.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Managed/UI/Controls/InputField.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Graphics/Text.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <string>

namespace RovedEngine::UI
{
using namespace ri2var;
using TextUnits::StringOf;
using TextUnits::UnitsOf;

namespace
{

// The field's constants: the select-all command, the decimal point, the name
// filter's apostrophe and the punctuation an e-mail address may hold.
constexpr char kSelectAllCommand[] = "SelectAll";
constexpr char16_t kDecimalPoint[] = u".";
constexpr char16_t kApostrophe[] = u"'";
constexpr char16_t kEmailSpecialCharacters[] = u"!#$%&'*+-/=?^_`{|}~";

bool Contains(const std::u16string& text, std::u16string_view part)
{
    return text.find(part) != std::u16string::npos;
}

// Letters and their cases by Unicode, whatever the process's own locale.
locale_t UnicodeLocale()
{
    // Created once and kept for the life of the process. newlocale returns a null handle where
    // C.UTF-8 is not installed, so each helper below checks for that and falls back to plain ASCII
    // rules.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}
bool IsLetter(char16_t c)
{
    // Setting bit 0x20 folds ASCII capitals onto small letters, 'A' (0x41) to 'a' (0x61), so one
    // range test covers both cases.
    return UnicodeLocale() != locale_t(0) ? iswalpha_l(wint_t(c), UnicodeLocale()) != 0
                                          : ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
}
bool IsLower(char16_t c)
{
    return UnicodeLocale() != locale_t(0) ? iswlower_l(wint_t(c), UnicodeLocale()) != 0 : (c >= u'a' && c <= u'z');
}
bool IsUpper(char16_t c)
{
    return UnicodeLocale() != locale_t(0) ? iswupper_l(wint_t(c), UnicodeLocale()) != 0 : (c >= u'A' && c <= u'Z');
}
char16_t ToUpper(char16_t c)
{
    if (UnicodeLocale() == locale_t(0))
        return IsLower(c) ? char16_t(c - 0x20) : c;
    const wint_t upper = towupper_l(wint_t(c), UnicodeLocale());
    // A mapping beyond 0xFFFF would not fit in one UTF-16 unit, so the character is then kept as
    // it was.
    return upper <= 0xFFFF ? char16_t(upper) : c;
}
char16_t ToLower(char16_t c)
{
    if (UnicodeLocale() == locale_t(0))
        return IsUpper(c) ? char16_t(c + 0x20) : c;
    const wint_t lower = towlower_l(wint_t(c), UnicodeLocale());
    return lower <= 0xFFFF ? char16_t(lower) : c;
}
bool IsAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}
// Reads the unit nearest to index, so a caret at the end of the text yields the last unit: index 2
// in "ab" gives 'b'. The text must not be empty, because there is then no unit to clamp to;
// callers test for that first.
char16_t At(const std::u16string& text, int32_t index)
{
    const int32_t last = int32_t(text.size()) - 1;
    return text[size_t(index < 0 ? 0 : (index > last ? last : index))];
}
} // namespace

// ---- Positions ----

int32_t InputField::CompositionLength()
{
    System::String* composition = Input::get_compositionString();
    return composition == nullptr ? 0 : composition->get_Length();
}

System::String* InputField::CompositionString()
{
    System::String* composition = Input::get_compositionString();
    return composition == nullptr ? StringNew("") : composition;
}

// The length itself is a valid position, the caret after the last unit. For "abc", 5 becomes 3 and
// -1 becomes 0.
int32_t InputField::ClampPosition(int32_t position)
{
    const int32_t length = m_Text->get_Length();
    return position < 0 ? 0 : (position > length ? length : position);
}

// Placing both ends on one position leaves nothing selected.
void InputField::set_caretPosition(int32_t value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

void InputField::set_selectionAnchorPosition(int32_t value)
{
    // While an input method is composing text, requests to move either end are silently dropped.
    if (CompositionLength() != 0)
        return;
    m_CaretPosition = ClampPosition(value);
}

void InputField::set_selectionFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_CaretSelectPosition = ClampPosition(value);
}

// ---- Key events ----

void InputField::OnUpdateSelected(BaseEventData* eventData)
{
    if (!m_AllowInput)
        return;
    bool consumed = false;
    // Drains the queued events into one reused Event object, so nothing may keep a reference to it
    // past its own round. When a key press finishes editing, the loop stops and later events stay
    // in the queue.
    while (Event::PopEvent(m_ProcessingEvent))
    {
        if (m_ProcessingEvent->get_rawType() == int32_t(EventType::KeyDown))
        {
            consumed = true;
            if (ProcessEvent(m_ProcessingEvent) == EditState::Finish)
            {
                DeactivateInputField();
                break;
            }
        }
        const int32_t type = m_ProcessingEvent->get_type();
        // Select-all can also arrive as an editor command rather than a key press, so it is
        // matched here by name, apart from the shortcut in KeyPressed.
        if ((type == int32_t(EventType::ValidateCommand) || type == int32_t(EventType::ExecuteCommand)) &&
            System::String::op_Equality(m_ProcessingEvent->get_commandName(), StringNew(kSelectAllCommand)))
        {
            SelectAll();
            consumed = true;
        }
    }
    // One refresh after the loop covers all events handled in this call, including those whose
    // handlers, such as MoveLeft or SelectAll, do not refresh the label themselves.
    if (consumed)
        UpdateLabel();
    eventData->Use();
}

InputField::EditState InputField::ProcessEvent(Event* event)
{
    return KeyPressed(event);
}

// Works in two stages. The switch handles editing keys and shortcuts and returns; whatever breaks
// out of it is treated as typed text and goes through Append. Finish makes OnUpdateSelected
// deactivate the field.
InputField::EditState InputField::KeyPressed(Event* event)
{
    const int32_t modifiers = event->get_modifiers();
    const int32_t platform = Application::get_platform();
    // Platforms 0 and 1 take Command as the shortcut key, all others Control.
    const int32_t shortcut = platform == 0 || platform == 1 ? kModifierCommand : kModifierControl;
    const bool shift = (modifiers & kModifierShift) != 0;
    const bool ctrl = (modifiers & shortcut) != 0;
    // Alt and Shift are excluded so that combinations which type a character, such as Control with
    // Alt on some keyboard layouts, still reach the insertion code. Word movement uses the looser
    // ctrl flag, so Shift can extend a selection by whole words.
    const bool shortcutOnly = ctrl && (modifiers & (kModifierAlt | kModifierShift)) == 0;
    switch (event->get_keyCode())
    {
    case kKeyBackspace: Backspace(); return EditState::Continue;
    case kKeyDelete: ForwardSpace(); return EditState::Continue;
    case kKeyHome: MoveTextStart(shift); return EditState::Continue;
    case kKeyEnd: MoveTextEnd(shift); return EditState::Continue;
    case kKeyUp: MoveUp(shift, true); return EditState::Continue;
    case kKeyDown: MoveDown(shift, true); return EditState::Continue;
    case kKeyRight: MoveRight(shift, ctrl); return EditState::Continue;
    case kKeyLeft: MoveLeft(shift, ctrl); return EditState::Continue;
    // The flag is raised before Finish is returned, so it is already set when OnUpdateSelected
    // calls DeactivateInputField.
    case kKeyEscape: m_WasCanceled = true; return EditState::Finish;
    case kKeyReturn:
    case kKeyKeypadEnter:
        // Only MultiLineNewline lets Return fall through and be inserted as a line break; in the
        // other line types it ends editing.
        if (m_LineType != LineType::MultiLineNewline)
            return EditState::Finish;
        break;
    case 'a':
        if (shortcutOnly)
        {
            SelectAll();
            return EditState::Continue;
        }
        break;
    case 'c':
        if (shortcutOnly)
        {
            // A password field puts an empty string on the clipboard instead of its text,
            // replacing what was there.
            GUIUtility::set_systemCopyBuffer(m_InputType != InputType::Password ? GetSelectedString() : StringNew(""));
            return EditState::Continue;
        }
        break;
    case 'v':
        if (shortcutOnly)
        {
            // Pasting goes through Append, so each pasted unit meets the same filter and character
            // limit as a typed one. Returning here keeps the letter 'v' itself out of the text.
            CallVirtual<Overload<InputField, void(System::String*)>(&InputField::Append)>(
                this, GUIUtility::get_systemCopyBuffer());
            return EditState::Continue;
        }
        break;
    case 'x':
        if (shortcutOnly)
        {
            // The copy has to come first, since DeleteSelection collapses the selection that
            // GetSelectedString reads.
            GUIUtility::set_systemCopyBuffer(m_InputType != InputType::Password ? GetSelectedString() : StringNew(""));
            DeleteSelection();
            SendOnValueChanged();
            UpdateLabel();
            return EditState::Continue;
        }
        break;
    default: break;
    }
    char16_t c = event->get_character();
    if (get_multiLine())
    {
        // Carriage return and character 3 are both stored as a line feed, so the text holds one
        // kind of line break from typing.
        if (c == u'\r' || c == 3)
            c = u'\n';
    }
    else
    {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            return EditState::Continue;
        if (c == 3)
            c = u'\n';
    }
    if (IsValidChar(c))
        CallVirtual<Overload<InputField, void(char16_t)>(&InputField::Append)>(this, c);
    // A key event without a character may still have changed the text being composed, so the label
    // is redrawn to show it.
    if (c == 0 && CompositionLength() > 0)
        UpdateLabel();
    return EditState::Continue;
}

bool InputField::IsValidChar(char16_t c)
{
    // 127 is the ASCII delete control, not text. Tab and line feed are accepted without asking the
    // font, which need not have glyphs for them; all else must exist in it.
    if (c == 127)
        return false;
    if (c == u'\t' || c == u'\n')
        return true;
    return m_TextComponent->get_font()->HasCharacter(c);
}

// ---- Insertion and deletion ----

void InputField::Append(System::String* input)
{
    if (m_ReadOnly || TouchKeyboardEditing() || input == nullptr)
        return;
    // Control characters other than tab and line breaks are dropped. The rest go one by one
    // through the virtual character overload, so an override sees each of them, and a long paste
    // raises the change event once for each unit inserted.
    for (char16_t c : UnitsOf(input))
        if (c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            CallVirtual<Overload<InputField, void(char16_t)>(&InputField::Append)>(this, c);
}

void InputField::Append(char16_t input)
{
    if (m_ReadOnly || TouchKeyboardEditing())
        return;
    // A filter may swap the character for another, such as a capital, or return 0 to refuse it.
    const char16_t c = Filter(input);
    if (c != 0)
        Insert(c);
}

// A custom validator replaces the built-in rules entirely; the two are never combined. Either one
// sees the text and caret as they are before Insert removes the selection.
char16_t InputField::Filter(char16_t c)
{
    if (m_OnValidateInput != nullptr)
        return m_OnValidateInput->Invoke(m_Text, CaretPositionInternal(), c);
    if (m_CharacterValidation != CharacterValidation::None)
        return Validate(m_Text, CaretPositionInternal(), c);
    return c;
}

// Only stores the new value. Raising the change event and moving the caret are left to the
// callers.
void InputField::ReplaceText(const std::u16string& value)
{
    m_Text = StringOf(value);
}

// A limit reached leaves no room for a pair's second half either: a high
// surrogate that would fill the last unit is dropped with its partner.
void InputField::Insert(char16_t c)
{
    if (m_ReadOnly)
        return;
    // Must run before the text and caret are read, since it changes both. It also frees room under
    // the limit: with a limit of 5 and "ell" selected in "hello", typing 'a' leaves "ho", then
    // gives "hao".
    DeleteSelection();
    std::u16string text = UnitsOf(m_Text);
    const size_t at = size_t(ClampPosition(m_CaretPosition));
    // A pair's second half only ever follows its first.
    const bool closesPair = c >= 0xDC00 && c <= 0xDFFF;
    // The halves of a pair arrive in separate calls. The first leaves the caret just after itself,
    // where the second looks for it, so if the first was refused the second is refused too.
    if (closesPair && (at == 0 || text[at - 1] < 0xD800 || text[at - 1] > 0xDBFF))
        return;
    if (m_CharacterLimit > 0)
    {
        // The inner minimum keeps the unsigned subtraction from wrapping when the text is already
        // over the limit: limit 5 with 7 units gives room 0. With 4 units room is 1, enough for a
        // plain character but not for a pair.
        const size_t room = size_t(m_CharacterLimit) - std::min(size_t(m_CharacterLimit), text.size());
        const bool opensPair = c >= 0xD800 && c <= 0xDBFF;
        if (room == 0 || (opensPair && room < 2))
            return;
    }
    text.insert(at, 1, c);
    ReplaceText(text);
    // Both ends go just past the new unit, so the next typed character follows it.
    const int32_t next = CaretPositionInternal() + 1;
    SetCaretPositionInternal(next);
    SetCaretSelectPositionInternal(next);
    SendOnValueChanged();
}

// Removes the text between the two ends, whichever comes first, and moves the later end onto the
// earlier one. With ends 5 and 2, units 2 to 4 go and both ends stand at 2. No change event is
// raised here; callers do that.
void InputField::DeleteSelection()
{
    if (m_ReadOnly || !HasSelection())
        return;
    const int32_t a = CaretPositionInternal();
    const int32_t b = CaretSelectPositionInternal();
    std::u16string text = UnitsOf(m_Text);
    const size_t from = size_t(std::min(a, b));
    const size_t to = std::min(size_t(std::max(a, b)), text.size());
    text.erase(from, to - std::min(from, to));
    ReplaceText(text);
    if (a < b)
        SetCaretSelectPositionInternal(a);
    else
        SetCaretPositionInternal(b);
}

void InputField::Backspace()
{
    if (m_ReadOnly)
        return;
    if (HasSelection())
        DeleteSelection();
    else
    {
        const int32_t position = CaretPositionInternal();
        // At the start of the text there is nothing to erase, so no change event is raised.
        if (position <= 0)
            return;
        std::u16string text = UnitsOf(m_Text);
        // The number of units is asked for rather than taken as one, so that a surrogate pair goes
        // as a whole. The caret then moves back by the same count.
        const size_t count = TextUnits::UnitsBefore(text, size_t(position));
        text.erase(size_t(position) - count, count);
        ReplaceText(text);
        const int32_t next = position - int32_t(count);
        SetCaretPositionInternal(next);
        SetCaretSelectPositionInternal(next);
    }
    SendOnValueChangedAndUpdateLabel();
}

void InputField::ForwardSpace()
{
    if (m_ReadOnly)
        return;
    if (HasSelection())
        DeleteSelection();
    else
    {
        const int32_t position = CaretPositionInternal();
        std::u16string text = UnitsOf(m_Text);
        if (size_t(position) >= text.size())
            return;
        // The caret stays where it is, because only text after it disappears. At the end of the
        // text the method has already returned without an event.
        text.erase(size_t(position), TextUnits::UnitsAt(text, size_t(position)));
        ReplaceText(text);
    }
    SendOnValueChangedAndUpdateLabel();
}

System::String* InputField::GetSelectedString()
{
    if (!HasSelection())
        return StringNew("");
    // The ends may be in either order, but Substring needs a start and a length: ends 5 and 2 give
    // Substring(2, 3).
    const int32_t from = std::min(CaretPositionInternal(), CaretSelectPositionInternal());
    const int32_t to = std::max(CaretPositionInternal(), CaretSelectPositionInternal());
    return m_Text->Substring(from, to - from);
}

// ---- Character filters ----

char16_t InputField::Validate(System::String* text, int32_t pos, char16_t ch)
{
    if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
        return ch;
    const std::u16string value = UnitsOf(text);
    switch (m_CharacterValidation)
    {
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
    {
        // Nothing may go in front of a leading minus: with "-12" and the caret at 0, even a digit
        // is refused.
        if (pos == 0 && !value.empty() && value[0] == u'-')
            return 0;
        if (ch >= u'0' && ch <= u'9')
            return ch;
        if (ch == u'.')
            return m_CharacterValidation == CharacterValidation::Decimal && !Contains(value, kDecimalPoint) ? ch : 0;
        // A minus is accepted if either end of the selection is at the start. In "12" with the
        // caret at 2 it is refused, but after SelectAll the focus is at 0, so it is accepted and
        // replaces the text.
        if (ch == u'-')
            return pos != 0 && CaretPositionInternal() != 0 && CaretSelectPositionInternal() != 0 ? 0 : ch;
        return 0;
    }
    case CharacterValidation::Alphanumeric: return IsAsciiLetterOrDigit(ch) ? ch : 0;
    case CharacterValidation::Name:
    {
        // When typing at the end, both lookups clamp to the last character. An empty text counts
        // as following a space, so its first letter is made a capital and a leading space or
        // apostrophe is refused.
        const char16_t before = value.empty() ? u' ' : At(value, pos);
        const char16_t after = value.empty() ? u'\n' : At(value, pos + 1);
        if (IsLetter(ch))
        {
            if (IsLower(ch) && before == u' ')
                return ToUpper(ch);
            // Capitals survive only at the start of a word or after an apostrophe: typing "JOHN"
            // yields "John", while in "O'B" the B is kept.
            if (IsUpper(ch) && before != u' ' && before != u'\'')
                return ToLower(ch);
            return ch;
        }
        if (ch == u' ')
            return before == u' ' || before == u'\'' || after == u' ' || after == u'\'' ? 0 : ch;
        // The whole name may hold one apostrophe at most.
        if (ch == u'\'')
            return before == u' ' || before == u'\'' || after == u'\'' || Contains(value, kApostrophe) ? 0 : ch;
        return 0;
    }
    case CharacterValidation::EmailAddress:
    {
        if (IsAsciiLetterOrDigit(ch))
            return ch;
        if (ch == u'@' && !Contains(value, u"@"))
            return ch;
        if (std::u16string_view(kEmailSpecialCharacters).find(ch) != std::u16string_view::npos)
            return ch;
        // Two dots may not stand side by side: after "a." the lookup clamps to the last character,
        // finds a dot and refuses another.
        if (ch == u'.')
            return value.empty() || (At(value, pos) != u'.' && At(value, pos + 1) != u'.') ? ch : 0;
        return 0;
    }
    default: return ch;
    }
}

// ---- Caret movement ----

void InputField::MoveTo(int32_t position, bool shift)
{
    if (shift)
        SetCaretSelectPositionInternal(position);
    else
    {
        SetCaretPositionInternal(position);
        SetCaretSelectPositionInternal(position);
    }
}

void InputField::SelectAll()
{
    // The anchor goes to the end and the focus to the start, so a following shifted arrow key
    // moves the front edge of the selection.
    SetCaretPositionInternal(m_Text->get_Length());
    SetCaretSelectPositionInternal(0);
}

void InputField::MoveTextStart(bool shift)
{
    MoveTo(0, shift);
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    MoveTo(m_Text->get_Length(), shift);
    UpdateLabel();
}

// Finds the next separator and returns the position after it. In "hello world" with the focus at
// 0, the space at 5 gives 6; with no separator left, the result is the end of the text.
int32_t InputField::FindNextWordBegin()
{
    const int32_t length = m_Text->get_Length();
    if (CaretSelectPositionInternal() + 1 >= length)
        return length;
    const std::u16string text = UnitsOf(m_Text);
    const size_t found = text.find_first_of(std::u16string_view(s_Separators->Data(), 6),
                                            size_t(CaretSelectPositionInternal() + 1));
    return found == std::u16string::npos ? length : int32_t(found) + 1;
}

int32_t InputField::FindPrevWordBegin()
{
    if (CaretSelectPositionInternal() - 2 < 0)
        return 0;
    const std::u16string text = UnitsOf(m_Text);
    // Starting two units back skips a separator directly before the caret, which would otherwise
    // hold it in place. In "hello world", 11 finds the space at 5 and goes to 6, and from 6 the
    // search starts at 4 and ends at 0.
    const size_t found = text.find_last_of(std::u16string_view(s_Separators->Data(), 6),
                                           size_t(CaretSelectPositionInternal() - 2));
    return found == std::u16string::npos ? 0 : int32_t(found) + 1;
}

void InputField::MoveRight(bool shift, bool word)
{
    // With a selection, a plain arrow key only collapses it to its right edge and takes no further
    // step: a selection from 2 to 5 leaves the caret at 5. MoveLeft does the same with the left
    // edge.
    if (HasSelection() && !shift)
    {
        const int32_t end = std::max(CaretPositionInternal(), CaretSelectPositionInternal());
        MoveTo(end, false);
        return;
    }
    MoveTo(word ? FindNextWordBegin() : CaretSelectPositionInternal() + 1, shift);
}

void InputField::MoveLeft(bool shift, bool word)
{
    if (HasSelection() && !shift)
    {
        const int32_t start = std::min(CaretPositionInternal(), CaretSelectPositionInternal());
        MoveTo(start, false);
        return;
    }
    MoveTo(word ? FindPrevWordBegin() : CaretSelectPositionInternal() - 1, shift);
}

void InputField::MoveUp(bool shift, bool toLineStart)
{
    // Unlike the sideways moves, this collapses and then still moves, so the line above is counted
    // from the upper edge of the selection. A single-line field jumps to the start instead.
    if (HasSelection() && !shift)
        MoveTo(std::min(CaretPositionInternal(), CaretSelectPositionInternal()), false);
    MoveTo(get_multiLine() ? LineUpCharacterPosition(CaretSelectPositionInternal(), toLineStart) : 0, shift);
}

void InputField::MoveDown(bool shift, bool toLineEnd)
{
    // Collapses to the lower edge first, so the move starts from the last selected line.
    if (HasSelection() && !shift)
        MoveTo(std::max(CaretPositionInternal(), CaretSelectPositionInternal()), false);
    MoveTo(get_multiLine() ? LineDownCharacterPosition(CaretSelectPositionInternal(), toLineEnd)
                           : m_Text->get_Length(),
           shift);
}

// ---- Lines of a layout ----

namespace
{
int32_t LineOf(List<UILineInfo>* lines, int32_t index)
{
    const int32_t count = lines->get_Count();
    for (int32_t line = 0; line < count - 1; ++line)
        if (lines->get_Item(line + 1).firstCharIndex > index)
            return line;
    return std::max(count - 1, 0);
}
int32_t LineEnd(TextGenerator* generator, List<UILineInfo>* lines, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < lines->get_Count())
        return lines->get_Item(line + 1).firstCharIndex - 1;
    return generator->get_visibleCharacterCount();
}
} // namespace

int32_t InputField::LineUpCharacterPosition(int32_t original, bool toLineStart)
{
    TextGenerator* generator = m_InputTextGenerator;
    if (generator == nullptr || original >= generator->get_characterCount())
        return 0;
    List<UICharInfo>* characters = generator->get_characters();
    List<UILineInfo>* lines = generator->get_lines();
    const float x = characters->get_Item(original).cursorPosition.x;
    const int32_t line = LineOf(lines, original);
    if (line <= 0)
        return toLineStart ? 0 : original;
    const int32_t lineStart = lines->get_Item(line).firstCharIndex;
    // Keeps the caret's column by taking the first character above whose x is not left of the
    // current one. If the upper line is shorter, its last position is used.
    for (int32_t i = lines->get_Item(line - 1).firstCharIndex; i < lineStart - 1; ++i)
        if (characters->get_Item(i).cursorPosition.x >= x)
            return i;
    return lineStart - 1;
}

int32_t InputField::LineDownCharacterPosition(int32_t original, bool toLineEnd)
{
    TextGenerator* generator = m_InputTextGenerator;
    // A caret after the last visible character has no line below it, so it goes to the end of the
    // text.
    if (generator == nullptr || original >= generator->get_visibleCharacterCount())
        return m_Text->get_Length();
    List<UICharInfo>* characters = generator->get_characters();
    List<UILineInfo>* lines = generator->get_lines();
    const float x = characters->get_Item(original).cursorPosition.x;
    const int32_t line = LineOf(lines, original);
    if (line + 1 >= lines->get_Count())
        return toLineEnd ? m_Text->get_Length() : original;
    const int32_t end = LineEnd(generator, lines, line + 1);
    for (int32_t i = lines->get_Item(line + 1).firstCharIndex; i < end; ++i)
        if (characters->get_Item(i).cursorPosition.x >= x)
            return i;
    return end;
}

// ---- Pointer selection ----

bool InputField::MayDrag(PointerEventData* eventData)
{
    return IsActive() && Virtual().IsInteractable() && eventData->button == PointerEventData::InputButton::Left &&
           m_TextComponent != nullptr && m_Keyboard == nullptr;
}

void InputField::OnBeginDrag(PointerEventData* eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnEndDrag(PointerEventData* eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

void InputField::OnPointerDown(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    if (EventSystem* eventSystem = EventSystem::get_current(); eventSystem != nullptr)
        eventSystem->SetSelectedGameObject(get_gameObject(), eventData);
    // Read before the base class handles the press. The click places the caret only if input was
    // already allowed; otherwise it just selects the field.
    const bool wasFocused = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    if (TouchKeyboardEditing() && (m_Keyboard == nullptr || !m_Keyboard->get_active()))
    {
        CallVirtual<&Selectable::OnSelect>(this, static_cast<BaseEventData*>(eventData));
        return;
    }
    if (wasFocused)
    {
        Vector2 local{};
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(),
                                                                 eventData->position,
                                                                 eventData->get_pressEventCamera(), local);
        // The hit test counts within the drawn part of the text, so the offset of that part is
        // added: a start of 10 and a hit on 3 give 13.
        const int32_t at = GetCharacterIndexFromPosition(local) + m_DrawStart;
        SetCaretPositionInternal(at);
        SetCaretSelectPositionInternal(at);
    }
    UpdateLabel();
    eventData->Use();
}

void InputField::OnDrag(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    Vector2 local{};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(), eventData->position,
                                                             eventData->get_pressEventCamera(), local);
    // Only the focus follows the pointer; the anchor stays where it was when the drag began.
    SetCaretSelectPositionInternal(GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryDirty();
    m_DragOutOfBounds = !RectTransformUtility::RectangleContainsScreenPoint(
        m_TextComponent->get_rectTransform(), eventData->position, eventData->get_pressEventCamera());
    // One coroutine at a time: the handle is set while it runs, and the coroutine clears it on
    // leaving its loop.
    if (m_DragOutOfBounds && m_DragCoroutine == nullptr)
        m_DragCoroutine = StartCoroutine(MouseDragOutsideRect(eventData));
    eventData->Use();
}

ri2var::Coroutine InputField::MouseDragOutsideRect(PointerEventData* eventData)
{
    // Keeps extending the selection while the pointer rests outside the text, when no further drag
    // events need arrive. OnEndDrag or a drag back inside clears a flag, which is noticed at the
    // next round.
    while (m_UpdateDrag && m_DragOutOfBounds)
    {
        Vector2 local{};
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(),
                                                                 eventData->position,
                                                                 eventData->get_pressEventCamera(), local);
        Rect area = m_TextComponent->get_rectTransform()->get_rect();
        if (get_multiLine())
        {
            if (local.y > area.get_yMax())
                MoveUp(true, true);
            else if (local.y < area.get_yMin())
                MoveDown(true, true);
        }
        else if (local.x < area.get_xMin())
            MoveLeft(true, false);
        else if (local.x > area.get_xMax())
            MoveRight(true, false);
        UpdateLabel();
        // The wait sets the scrolling speed, about ten lines or twenty characters a second, in
        // real time.
        co_yield New<WaitForRealSeconds>(get_multiLine() ? 0.1f : 0.05f);
    }
    m_DragCoroutine = nullptr;
}

int32_t InputField::GetCharacterIndexFromPosition(Vector2 pos)
{
    TextGenerator* generator = m_TextComponent->get_generator();
    List<UILineInfo>* lines = generator->get_lines();
    const int32_t lineCount = lines->get_Count();
    if (lineCount == 0)
        return 0;
    const float unit = m_TextComponent->get_pixelsPerUnit();
    int32_t line = 0;
    if (get_multiLine())
    {
        // Line metrics are in the generator's pixels, so y is scaled up to them; further down, the
        // character metrics are scaled down to local units instead.
        const float y = pos.y * unit;
        float previousBottom = 0;
        // Stays at lineCount if the point lies below every line, which then yields the end of the
        // visible text.
        line = lineCount;
        for (int32_t i = 0; i < lineCount; ++i)
        {
            const UILineInfo info = lines->get_Item(i);
            const float top = info.top;
            const float bottom = top - float(info.lineHeight);
            if (y > top)
            {
                // The point is in the gap above line i, and the nearer line wins. With the
                // previous bottom at -20 and this top at -24 the middle is -22, so -21 picks the
                // line before and -23 this one. Above the first line the result can be -1, handled
                // below as index 0.
                line = y > top - 0.5f * (top - previousBottom) ? i - 1 : i;
                break;
            }
            if (y > bottom)
            {
                line = i;
                break;
            }
            previousBottom = bottom;
        }
    }
    if (line < 0)
        return 0;
    if (line >= lineCount)
        return generator->get_visibleCharacterCount();
    List<UICharInfo>* characters = generator->get_characters();
    const int32_t start = lines->get_Item(line).firstCharIndex;
    const int32_t end = LineEnd(generator, lines, line);
    for (int32_t i = start; i < end && i < generator->get_visibleCharacterCount(); ++i)
    {
        const UICharInfo info = characters->get_Item(i);
        const float left = info.cursorPosition.x / unit;
        const float width = info.advance / unit;
        // The caret goes to whichever edge of the character is nearer. For one from 10 to 18, x 13
        // gives its own index and x 15 moves on to the next.
        if (pos.x - left < left + width - pos.x)
            return i;
    }
    return end;
}
} // namespace RovedEngine::UI
