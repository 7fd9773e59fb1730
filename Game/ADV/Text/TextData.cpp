/*
 * Turns a tagged novel text into one record per shown character, then builds plain text and engine
 * markup from those records. TextParser does the whole scan in its constructor: Parse moves
 * position along, tags change the pending attributes or add characters, and each new record takes
 * a copy of the attributes as they stand. A refused tag stays in the text as ordinary characters.
 * TextData wraps a parser and sums up its speed attributes; get_RichText later walks the same
 * records and writes each one's markup index back into it. Parameter and format tags ask the
 * static CalcValueCallback, which must be set before such a text is parsed.
 */
#include "Game/ADV/Text/TextData.h"

#include "External/ManagedRuntime/Text.h"
#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/File/ColorUtil.h"
#include "Game/ADV/File/Language.h"

#include <exception>
#include <vector>

using namespace ri2var;

namespace Zurad
{
namespace
{
using AdvVocabulary::TextTagKind;

// NumberStyles::Any admits signs, exponents, group separators and surrounding spaces. A failed
// parse sets value to 0, so callers must go by the returned flag and not by the number.
bool ParseTextFloat(String* text, float& value)
{
    return System::Single::TryParse(text, System::Globalization::NumberStyles::Any, value);
}

// Exact, case-sensitive search of the vocabulary table. kind is written only on a match, so a
// caller may read it only after true is returned.
bool FindTextTag(std::u16string_view name, TextTagKind& kind)
{
    for (const auto& tag : AdvVocabulary::kTextTags)
    {
        // Equal lengths are settled first, so the character loop below can index both names with
        // one counter.
        if (tag.name.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = char16_t(tag.name[i]) == name[i];
        if (same)
        {
            kind = tag.kind;
            return true;
        }
    }
    return false;
}

// The pieces of a tag body between '=' signs, empty pieces dropped: the first two
// kept, all counted (a tag has a name and at most one argument). Kept on the stack:
// a page's every tag passes here at each build.
struct TagPieces
{
    std::u16string_view kept[2];
    size_t count = 0;
};

// Example: "a=5" gives the pieces a and 5 with count 2; "a==5" gives the same, as the empty piece
// is dropped; "a=b=c" keeps a and b but counts 3, which lets TryParseTag refuse it. The pieces are
// views into body and live no longer than its text.
TagPieces SplitTagBody(std::u16string_view body)
{
    TagPieces pieces;
    size_t start = 0;
    // Runs one step past the last character, so the end of the body closes the last piece just as
    // a '=' would.
    for (size_t i = 0; i <= body.size(); ++i)
    {
        if (i < body.size() && body[i] != u'=')
            continue;
        if (i > start)
        {
            if (pieces.count < 2)
                pieces.kept[pieces.count] = body.substr(start, i - start);
            // Counts beyond the two kept pieces too; count can therefore exceed the size of kept
            // and must not be used to index it unchecked.
            ++pieces.count;
        }
        start = i + 1;
    }
    return pieces;
}
} // namespace

void Describe(ClassBuilder<TextEventType>& c)
{
    c.Name("Zurad", "TextEventType");
}

// ---- TextCharAttributes ----

bool TextCharAttributes::TrySetSize(String* text)
{
    // The flag follows the parse: an argument that is no number also turns off a size already in
    // force, besides leaving the tag unaccepted.
    isSize = System::Int32::TryParse(text, size);
    return isSize;
}

bool TextCharAttributes::TrySetColor(String* text)
{
    isColor = ColorUtil::TryParseColor(text, color);
    // colorText keeps the spelling from the tag, which get_RichText writes out again; color is the
    // parsed value used for comparing and drawing. Both must come from the same argument.
    if (isColor)
        colorText = text;
    return isColor;
}

bool TextCharAttributes::TrySetRuby(String* text)
{
    if (String::IsNullOrEmpty(text))
        return false;
    // isRuby lasts until the end tag, while isRubyTop and rubyText are cleared after the first
    // ordinary character, so that character alone carries the reading for the whole span.
    isRuby = isRubyTop = true;
    rubyText = text;
    return true;
}

// Emphasis is stored as a kind of ruby: the mark goes in rubyText and isRuby is set along with
// isEmphasis, so code that handles ruby meets it as well.
bool TextCharAttributes::TrySetEmphasis(String* text)
{
    if (String::IsNullOrEmpty(text))
        return false;
    rubyText = text;
    // Length is counted in UTF-16 units, so a mark that needs a surrogate pair has length 2 and is
    // refused.
    if (text->get_Length() != 1)
        return false;
    isEmphasis = isRubyTop = isRuby = true;
    return true;
}

bool TextCharAttributes::TrySetSpeed(String* text)
{
    isSpeed = ParseTextFloat(text, speed);
    return isSpeed;
}

bool TextCharAttributes::TrySetInterval(String* text)
{
    isInterval = ParseTextFloat(text, interval);
    return isInterval;
}

// Gives 3 for bold with italic, 2 for italic, 1 for bold. A style set by tags replaces
// defaultStyle outright and is not combined with it. The combined case has to be tested first, or
// the italic test would catch it.
int32_t TextCharAttributes::GetFontStyle(int32_t defaultStyle) const
{
    if (isBold && isItalic)
        return 3;
    if (isItalic)
        return 2;
    if (isBold)
        return 1;
    return defaultStyle;
}

// Registers the fields in the order the struct declares them; a field added to one list belongs at
// the same place in the other.
void TextCharAttributes::Describe(ClassBuilder<TextCharAttributes>& c)
{
    using Self = TextCharAttributes;
    c.Name("Zurad", "TextCharAttributes")
        .RI2VAR_FIELD(color)
        .RI2VAR_FIELD(colorText)
        .RI2VAR_FIELD(size)
        .RI2VAR_FIELD(rubyText)
        .RI2VAR_FIELD(speed)
        .RI2VAR_FIELD(interval)
        .RI2VAR_FIELD(isColor)
        .RI2VAR_FIELD(isSize)
        .RI2VAR_FIELD(isBold)
        .RI2VAR_FIELD(isItalic)
        .RI2VAR_FIELD(isLineBreakEscape)
        .RI2VAR_FIELD(isRubyTop)
        .RI2VAR_FIELD(isRuby)
        .RI2VAR_FIELD(isEmphasis)
        .RI2VAR_FIELD(isSuperscript)
        .RI2VAR_FIELD(isSubscript)
        .RI2VAR_FIELD(isUnderlineTop)
        .RI2VAR_FIELD(isUnderline)
        .RI2VAR_FIELD(isStrikeTop)
        .RI2VAR_FIELD(isStrike)
        .RI2VAR_FIELD(isGroupTop)
        .RI2VAR_FIELD(isGroup)
        .RI2VAR_FIELD(isEmoji)
        .RI2VAR_FIELD(emojiKey)
        .RI2VAR_FIELD(isDash)
        .RI2VAR_FIELD(dashSize)
        .RI2VAR_FIELD(isSpace)
        .RI2VAR_FIELD(spaceSize)
        .RI2VAR_FIELD(isSpeed)
        .RI2VAR_FIELD(isInterval)
        .RI2VAR_FIELD(isEventTop)
        .RI2VAR_FIELD(isEvent)
        .RI2VAR_FIELD(eventArg)
        .RI2VAR_FIELD(eventType);
}

// kFieldPrivate concerns the registration only: in C++ these members are public, and TextData
// reads attributes and writes richTextIndex directly.
void TextCharData::Describe(ClassBuilder<TextCharData>& c)
{
    using Self = TextCharData;
    c.Name("Zurad", "TextCharData")
        .RI2VAR_FIELD(character, kFieldPrivate)
        .RI2VAR_FIELD(richTextIndex, kFieldPrivate)
        .RI2VAR_FIELD(attributes, kFieldPrivate)
        .RI2VAR_METHOD(get_Char)
        .RI2VAR_METHOD(IsLineBreak)
        .RI2VAR_METHOD(TrySetInterval);
}

// ---- TextParser ----

void TextParser::Ctor(String* text, bool isParamOnly)
{
    Ctor(text, isParamOnly, nullptr);
}

void TextParser::Ctor(String* text, bool isParamOnly, TextCharList* spares)
{
    // Set before Parse, since MakeCharData draws on the spares from the first character on. Each
    // spare taken is overwritten in place, so the text it came from must no longer be used.
    spareChars = spares;
    spareCharsTaken = 0;
    originalText = OrEmpty(text);
    this->isParamOnly = isParamOnly;
    // Made at the text's length: a parsed character takes at least one character of
    // the text, unless a parameter or format tag expands (the list then grows). A
    // list grown one character at a time leaves its outgrown arrays behind.
    charList = New<TextCharList>(originalText->get_Length());
    this->attributes = TextCharAttributes{};
    Parse();
    // The spares matter only during the scan; dropping the reference keeps this parser from
    // holding the earlier text's list alive.
    spareChars = nullptr;
}

void TextParser::Parse()
{
    std::u16string_view text = View(originalText);
    try
    {
        // The loop header does not advance: an accepted escape or tag moves position past itself,
        // and otherwise one character is added and position moves by 1. A new branch must move it
        // too, or the loop would not end.
        for (position = 0; size_t(position) < text.size();)
        {
            if (TryParseLineBreakEscape(text) || TryParseTag(text))
                continue;
            // Also reached by a '<' whose tag was refused. Only that '<' is consumed, so the scan
            // goes on inside the refused tag and shows its characters one by one.
            AddChar(text[size_t(position)]);
            ++position;
        }
    }
    catch (const Ri2VarExceptionWrapper& error)
    {
        // A broken tag ends the scan; what was read so far stays.
        System::Exception* exception = error.GetException();
        errorMsg = Concat({errorMsg, exception->get_Message(), exception->get_StackTrace()});
    }
}

bool TextParser::TryParseLineBreakEscape(std::u16string_view text)
{
    // A break needs two characters, so the last character of the text cannot start one. "\r\n"
    // becomes a single '\n' record with the escape flag; a lone '\n' or '\r' goes through AddChar
    // and gets no such flag.
    size_t p = size_t(position);
    if (p + 1 >= text.size())
        return false;
    std::u16string_view pair = text.substr(p, 2);
    if (pair != AdvVocabulary::kLineBreakEscape && pair != u"\r\n")
        return false;
    AddLineBreak();
    position += 2;
    return true;
}

// ---- Special characters ----

void TextParser::AddLineBreak()
{
    // Works on a copy, so the escape flag stays with this one record and does not spread to the
    // characters after it.
    TextCharAttributes attributes = this->attributes;
    attributes.isLineBreakEscape = true;
    charList->Add(MakeCharData(u'\n', attributes));
}

// The emoji takes one record whose character is a placeholder square; the key in its attributes
// says which emoji it stands for. An empty key refuses the tag, which then shows as text.
bool TextParser::TryAddEmoji(String* key)
{
    if (String::IsNullOrEmpty(key))
        return false;
    TextCharAttributes emoji = this->attributes;
    emoji.isEmoji = true;
    emoji.emojiKey = key;
    AddSpecialChar(u'\u25A1', emoji);
    return true;
}

// Unlike a space, a dash is not refused for a missing or unreadable length: it falls back to a
// dashSize of 1.
void TextParser::AddDash(String* length)
{
    TextCharAttributes dash = this->attributes;
    dash.isDash = true;
    if (!System::Int32::TryParse(length, dash.dashSize))
        dash.dashSize = 1;
    AddSpecialChar(u'\u2014', dash);
}

bool TextParser::TryAddSpace(String* width)
{
    TextCharAttributes space = this->attributes;
    // Parses straight into the local copy, so a refused width leaves the parser's pending
    // attributes unchanged.
    if (!System::Int32::TryParse(width, space.spaceSize))
        return false;
    space.isSpace = true;
    AddSpecialChar(u' ', space);
    return true;
}

// Acts backwards: the interval goes to the record added last, not to the text that follows. With
// no record yet there is nothing to carry it, and the tag is refused.
bool TextParser::TryAddInterval(String* seconds)
{
    return charList->get_Count() > 0 && charList->get_Item(charList->get_Count() - 1)->TrySetInterval(seconds);
}

// Expects position to lie inside the text, as Parse's loop condition ensures. Example: "<a=5>"
// starting at 3 closes at 7, its body "a=5" is 3 characters long, and position becomes 8 if the
// tag is accepted.
bool TextParser::TryParseTag(std::u16string_view text)
{
    size_t p = size_t(position);
    if (text[p] != u'<')
        return false;
    size_t close = text.find(u'>', p + 1);
    // Without a closing '>' the '<' is plain text, not an error.
    if (close == std::u16string_view::npos)
        return false;
    const TagPieces pieces = SplitTagBody(text.substr(p + 1, close - p - 1));
    if (pieces.count == 0 || pieces.count > 2)
        return false;
    String* argument = pieces.count == 2 ? Str(pieces.kept[1]) : ri2var::StringEmpty();
    bool accepted =
        this->isParamOnly ? ParseTagParamOnly(pieces.kept[0], argument) : ParseTag(pieces.kept[0], argument);
    // position moves only on acceptance; on refusal Parse still finds the '<' there and adds it as
    // a character.
    if (accepted)
        position = int32_t(close + 1);
    return accepted;
}

// Returning false means the tag is shown as written, which covers unknown names as well as
// arguments the setters refuse. End tags do not check that a span is open, so a stray one is
// accepted and disappears from the text.
bool TextParser::ParseTag(std::u16string_view name, String* argument)
{
    TextTagKind kind;
    if (!FindTextTag(name, kind))
        return false;
    // A reference, not a copy: the changes made here apply to the characters parsed afterwards,
    // while records already added keep their own copies.
    TextCharAttributes& a = this->attributes;
    switch (kind)
    {
    case TextTagKind::Bold:
        a.SetBold();
        return true;
    case TextTagKind::BoldEnd:
        a.ClearBold();
        return true;
    case TextTagKind::Italic:
        a.SetItalic();
        return true;
    case TextTagKind::ItalicEnd:
        a.ClearItalic();
        return true;
    case TextTagKind::Color:
        return a.TrySetColor(argument);
    case TextTagKind::ColorEnd:
        a.ResetColor();
        return true;
    case TextTagKind::Size:
        return a.TrySetSize(argument);
    case TextTagKind::SizeEnd:
        a.ResetSize();
        return true;
    case TextTagKind::Ruby:
        return a.TrySetRuby(argument);
    case TextTagKind::RubyEnd:
        a.ResetRuby();
        return true;
    case TextTagKind::Emphasis:
        return a.TrySetEmphasis(argument);
    case TextTagKind::EmphasisEnd:
        a.ResetEmphasis();
        return true;
    case TextTagKind::Superscript:
        a.SetSuperscript();
        return true;
    case TextTagKind::SuperscriptEnd:
        a.ClearSuperscript();
        return true;
    case TextTagKind::Subscript:
        a.SetSubscript();
        return true;
    case TextTagKind::SubscriptEnd:
        a.ClearSubscript();
        return true;
    case TextTagKind::Underline:
        a.SetUnderline();
        return true;
    case TextTagKind::UnderlineEnd:
        a.ClearUnderline();
        return true;
    case TextTagKind::Strike:
        a.SetStrike();
        return true;
    case TextTagKind::StrikeEnd:
        a.ClearStrike();
        return true;
    case TextTagKind::Group:
        a.SetGroup();
        return true;
    case TextTagKind::GroupEnd:
        a.ClearGroup();
        return true;
    // Emoji, dash and space add a record at once instead of changing the pending attributes, so
    // they need no end tag.
    case TextTagKind::Emoji:
        return TryAddEmoji(argument);
    case TextTagKind::Dash:
        AddDash(argument);
        return true;
    case TextTagKind::Space:
        return TryAddSpace(argument);
    // The tag is accepted even if no value is found: GetParamText then notes an error and returns
    // an empty text, so nothing is shown in its place.
    case TextTagKind::Param:
        AddString(GetParamText(argument));
        return true;
    case TextTagKind::EventA:
        a.SetEvent(TextEventType::CustomA, argument);
        return true;
    case TextTagKind::EventB:
        a.SetEvent(TextEventType::CustomB, argument);
        return true;
    case TextTagKind::Sound:
        a.SetEvent(TextEventType::Sound, argument);
        return true;
    // A single event can be in force at a time: a new one replaces kind and argument, and each of
    // the three end tags ends whichever is running. eventArg and eventType keep their last values,
    // so they mean something only while isEvent is set.
    case TextTagKind::EventAEnd:
    case TextTagKind::EventBEnd:
    case TextTagKind::SoundEnd:
        a.isEvent = false;
        return true;
    case TextTagKind::Speed:
        return a.TrySetSpeed(argument);
    case TextTagKind::SpeedEnd:
        a.ResetSpeed();
        return true;
    case TextTagKind::Interval:
        return TryAddInterval(argument);
    case TextTagKind::Format:
        AddString(FormatText(argument));
        return true;
    }
    return false;
}

// Expands just the parameter and format tags. Refusing the others keeps them in the output as
// written, so the expanded text can be parsed again for display.
bool TextParser::ParseTagParamOnly(std::u16string_view name, String* argument)
{
    TextTagKind kind;
    if (!FindTextTag(name, kind))
        return false;
    if (kind == TextTagKind::Param)
        AddString(GetParamText(argument));
    else if (kind == TextTagKind::Format)
        AddString(FormatText(argument));
    else
        return false;
    return true;
}

void TextParser::AddChar(char16_t character)
{
    // The record must be made before the top flags are cleared. In an underlined "ab", a gets
    // isUnderline and isUnderlineTop, b only isUnderline.
    charList->Add(MakeCharData(character, this->attributes));
    this->attributes.ClearTopFlags();
}

TextCharData* TextParser::MakeCharData(char16_t character, const TextCharAttributes& attributes)
{
    // Spares are used up from the front: with 3 spares and 5 characters, the first three are
    // reused and two are newly made. Spares left over are not touched.
    if (spareChars == nullptr || spareCharsTaken >= spareChars->get_Count())
        return New<TextCharData>(character, attributes);
    TextCharData* data = spareChars->get_Item(spareCharsTaken++);
    // Running the constructor again overwrites character and attributes and sets richTextIndex
    // back to -1, so nothing of the earlier text remains in the record.
    data->Ctor(character, attributes);
    return data;
}

// Leaves the pending top flags alone, unlike AddChar, so they are still set for the next ordinary
// character.
void TextParser::AddSpecialChar(char16_t character, const TextCharAttributes& attributes)
{
    charList->Add(MakeCharData(character, attributes));
}

// Adds the characters directly without scanning them, so a '<' inside a parameter's value is shown
// and does not start a tag.
void TextParser::AddString(String* text)
{
    for (char16_t character : View(text))
        AddChar(character);
}

// The first message stands alone and later ones follow on new lines: "A" then "B" gives "A\nB".
// Adding a message does not stop the scan.
void TextParser::AddErrorMsg(String* message)
{
    errorMsg = String::IsNullOrEmpty(errorMsg) ? message : Concat({errorMsg, Str("\n"), message});
}

String* TextParser::GetParamText(String* argument)
{
    if (CalcValueCallback == nullptr)
    {
        AddErrorMsg(LanguageErrorMessages::Format(LanguageErrorMessage::NovelTextParseError, {}));
        return ri2var::StringEmpty();
    }
    ExpressionValue value = CalcValueCallback->Invoke(argument);
    // An empty value is reported with the argument's name, which tells the writer of the text
    // which parameter to look for.
    if (value.IsEmpty())
    {
        AddErrorMsg(LanguageErrorMessages::Format(LanguageErrorMessage::TextValueMissing, {argument}));
        return ri2var::StringEmpty();
    }
    return value.ToText();
}

// The argument is a format text followed by parameter names, split at ':' with empty pieces
// dropped. Example: "{0}/{1}:a:b" formats "{0}/{1}" with the values of a and b. Since ':' always
// splits, the format text cannot hold one itself.
String* TextParser::FormatText(String* argument)
{
    std::u16string_view text = View(argument);
    std::vector<std::u16string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i < text.size() && text[i] != u':')
            continue;
        if (i > start)
            pieces.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    // The exception is caught in Parse, so the scan stops at this tag and the text after it is
    // left out. This check also keeps pieces.size() - 1 below from wrapping around.
    if (pieces.empty())
        ri2var::Throw<System::FormatException>("The format tag needs a format text.");
    if (CalcValueCallback == nullptr)
    {
        AddErrorMsg(LanguageErrorMessages::Format(LanguageErrorMessage::NovelTextParseError, {}));
        return ri2var::StringEmpty();
    }
    auto* values = NewArray<System::Object*>(uintptr_t(pieces.size() - 1));
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        ExpressionValue value = CalcValueCallback->Invoke(Str(pieces[i]));
        // Index 0 of pieces is the format, so piece i fills slot i - 1. A missing value becomes
        // null, which String::Format writes as nothing; no error is noted for it here.
        values->Data()[i - 1] = value.IsEmpty() ? nullptr : reinterpret_cast<System::Object*>(value.ToText());
    }
    return String::Format(Str(pieces[0]), values);
}

String* TextParser::get_PlainText()
{
    // Built on first request and kept. Each record adds exactly one UTF-16 unit, so an index into
    // the plain text is also an index into charList; emoji, dashes and spaces appear as their
    // placeholder characters.
    if (plainText == nullptr)
    {
        std::u16string text;
        for (TextCharData* data : *charList)
            text += data->get_Char();
        plainText = Str(std::u16string_view(text));
    }
    return plainText;
}

// Uses a throwaway parser, so errors met while expanding are lost with it. Line break escapes are
// resolved in this mode too and come out as '\n'.
String* TextParser::ExpandParameters(String* text)
{
    return New<TextParser>(text, true)->get_PlainText();
}

// Example: text "ab", name "t" and argument "5" give "<t=5>ab</t>". The parts are joined as they
// are, so a '>' in the argument would close the tag early when parsed.
String* TextParser::MakeTagText(String* text, String* tagName, String* argument)
{
    return Concat({Str("<"), tagName, Str("="), argument, Str(">"), text, Str("</"), tagName, Str(">")});
}

// Ctor is overloaded, so each registration names its full signature through Overload to pick one
// of them.
void TextParser::Describe(ClassBuilder<TextParser>& c)
{
    using Self = TextParser;
    c.Name("Zurad", "TextParser")
        .RI2VAR_FIELD(charList, kFieldPrivate)
        .RI2VAR_FIELD(errorMsg, kFieldPrivate)
        .RI2VAR_FIELD(originalText, kFieldPrivate)
        .RI2VAR_FIELD(plainText, kFieldPrivate)
        .RI2VAR_FIELD(position, kFieldPrivate)
        .RI2VAR_FIELD(attributes, kFieldPrivate)
        .RI2VAR_FIELD(isParamOnly, kFieldPrivate)
        .RI2VAR_FIELD(spareChars, kFieldPrivate)
        .RI2VAR_FIELD(spareCharsTaken, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(CalcValueCallback)
        .Constructor<Overload<Self, void(String*, bool)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(String*, bool, TextCharList*)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_PlainText)
        .RI2VAR_METHOD(get_ErrorMsg)
        .RI2VAR_METHOD(ExpandParameters)
        .RI2VAR_METHOD(MakeTagText);
}

// ---- TextData ----

void TextData::Ctor(String* text)
{
    Ctor(text, nullptr);
}

void TextData::Ctor(String* text, TextCharList* spares)
{
    parser = New<TextParser>(text, false, spares);
    containsSpeedTag = false;
    // Starts true and is narrowed by each record, so an empty text counts as having no wait.
    isNoWaitAll = true;
    for (TextCharData* data : *parser->get_CharList())
    {
        const TextCharAttributes& attributes = data->attributes;
        // Judged by the characters, not the tags: a speed tag with no character after it does not
        // count. isNoWaitAll needs a speed of exactly 0 on every record, so one line break outside
        // the speed span is enough to make it false.
        containsSpeedTag |= attributes.isSpeed;
        isNoWaitAll &= attributes.isSpeed && attributes.speed == 0;
    }
}

namespace
{
// Colours differ as the engine compares them: by the squared distance of their channels.
bool RichColorsDiffer(const RovedEngine::Color& a, const RovedEngine::Color& b)
{
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    // The limit equals a difference of about 0.00001 in a single channel, so one step of an 8-bit
    // channel (1/255, about 0.004) already counts as another colour.
    return dr * dr + dg * dg + db * db + da * da >= 9.9999994e-11f;
}

// The text generator's markup.
constexpr std::u16string_view kRichBoldEnd = u"</b>";
constexpr std::u16string_view kRichItalicEnd = u"</i>";
constexpr std::u16string_view kRichSizeEnd = u"</size>";
constexpr std::u16string_view kRichColorEnd = u"</color>";
// After an escaped line break: keeps an otherwise empty line its height.
constexpr char16_t kRichLineBreakFiller = u'\u200B';
} // namespace

String* TextData::get_RichText()
{
    // An empty result counts as not built, so for an empty text the short loop below runs again at
    // each call.
    if (!String::IsNullOrEmpty(richText))
        return richText;
    // These values index kClosing, ends and begins, so all four must keep the same order. It is
    // also the order in which tags opening at one character are written.
    enum RichTag
    {
        kRichColor,
        kRichSize,
        kRichItalic,
        kRichBold,
    };
    constexpr std::u16string_view kClosing[] = {kRichColorEnd, kRichSizeEnd, kRichItalicEnd, kRichBoldEnd};
    std::u16string rich;
    std::vector<RichTag> open;
    // Zeroed, so the first character is compared with no attributes at all and opens every tag it
    // needs.
    TextCharAttributes prev{};
    for (TextCharData* data : *parser->get_CharList())
    {
        const TextCharAttributes& cur = data->attributes;
        // Compares parsed colours, not spellings, so two ways of writing one colour share a tag. A
        // changed value is entered in both ends and begins: going from size 20 to 30 writes
        // "</size><size=30>".
        bool colorChanged = prev.isColor && cur.isColor && RichColorsDiffer(prev.color, cur.color);
        bool sizeChanged = prev.isSize && cur.isSize && prev.size != cur.size;
        bool ends[4] = {(prev.isColor && !cur.isColor) || colorChanged, (prev.isSize && !cur.isSize) || sizeChanged,
                        prev.isItalic && !cur.isItalic, prev.isBold && !cur.isBold};
        bool begins[4] = {(cur.isColor && !prev.isColor) || colorChanged, (cur.isSize && !prev.isSize) || sizeChanged,
                          cur.isItalic && !prev.isItalic, cur.isBold && !prev.isBold};
        // Closing a tag closes the ones opened after it; those still in force open again.
        auto anyEnding = [&]
        {
            for (RichTag tag : open)
                if (ends[tag])
                    return true;
            return false;
        };
        // Markup must nest, so tags are popped from the back until none that ends is left. If x is
        // coloured and bold and y only bold, bold is closed first, then colour, and bold opens
        // again: "<color=..><b>x</b></color><b>y</b>". Clearing ends[tag] after each pop is what
        // lets the loop finish.
        while (anyEnding())
        {
            RichTag tag = open.back();
            open.pop_back();
            rich += kClosing[tag];
            if (!ends[tag])
                begins[tag] = true;
            ends[tag] = false;
        }
        if (begins[kRichColor])
        {
            rich += u"<color=";
            rich += View(cur.colorText);
            rich += u">";
            open.push_back(kRichColor);
        }
        if (begins[kRichSize])
        {
            rich += u"<size=";
            rich += View(ToText(cur.size));
            rich += u">";
            open.push_back(kRichSize);
        }
        if (begins[kRichItalic])
        {
            rich += u"<i>";
            open.push_back(kRichItalic);
        }
        if (begins[kRichBold])
        {
            rich += u"<b>";
            open.push_back(kRichBold);
        }
        // Taken after the opening tags and before the character, so it points at the character
        // itself: a bold first character follows "<b>" and gets index 3.
        data->richTextIndex = int32_t(rich.size());
        rich += data->get_Char();
        // The filler has no record of its own; the next character's index simply lies one further
        // on.
        if (cur.isLineBreakEscape)
            rich += kRichLineBreakFiller;
        prev = cur;
    }
    // Closes what is still in force after the last character, innermost first.
    while (!open.empty())
    {
        rich += kClosing[open.back()];
        open.pop_back();
    }
    richText = Str(std::u16string_view(rich));
    return richText;
}

// The two constructors are told apart by signature through Overload; get_RichText is registered as
// a plain method although its first call does the building.
void TextData::Describe(ClassBuilder<TextData>& c)
{
    using Self = TextData;
    c.Name("Zurad", "TextData")
        .RI2VAR_FIELD(richText, kFieldPrivate)
        .RI2VAR_FIELD(parser, kFieldPrivate)
        .RI2VAR_FIELD(containsSpeedTag, kFieldPrivate)
        .RI2VAR_FIELD(isNoWaitAll, kFieldPrivate)
        .Constructor<Overload<Self, void(String*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(String*, TextCharList*)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_SourceText)
        .RI2VAR_METHOD(get_PlainText)
        .RI2VAR_METHOD(get_Length)
        .RI2VAR_METHOD(get_ErrorMsg)
        .RI2VAR_METHOD(get_ContainsSpeedTag)
        .RI2VAR_METHOD(get_IsNoWaitAll)
        .RI2VAR_METHOD(get_RichText);
}
} // namespace Zurad
