#pragma once

// Novel text: a tagged string parsed once into one record per visible character,
// each carrying the display attributes in force where it stood. The page reveal
// reads the speed and interval attributes; the views read the rest. Tag names are
// the vocabulary's (Game/ADV/AdvVocabulary.h).

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Game/ADV/Param/ExpressionValue.h"
#include "Managed/Engine/Math/Color.h"

#include <string>

namespace Zurad
{
enum class TextEventType : int32_t
{
    Sound = 0,
    CustomA = 1,
    CustomB = 2,
};
void Describe(ri2var::ClassBuilder<TextEventType>& c);

// The attributes of one character (copied, never shared).
struct TextCharAttributes
{
    RovedEngine::Color color;
    String* colorText;
    int32_t size;
    String* rubyText;
    float speed;
    float interval;
    bool isColor;
    bool isSize;
    bool isBold;
    bool isItalic;
    bool isLineBreakEscape;
    bool isRubyTop;
    bool isRuby;
    bool isEmphasis;
    bool isSuperscript;
    bool isSubscript;
    bool isUnderlineTop;
    bool isUnderline;
    bool isStrikeTop;
    bool isStrike;
    bool isGroupTop;
    bool isGroup;
    bool isEmoji;
    String* emojiKey;
    bool isDash;
    int32_t dashSize;
    bool isSpace;
    int32_t spaceSize;
    bool isSpeed;
    bool isInterval;
    bool isEventTop;
    bool isEvent;
    String* eventArg;
    TextEventType eventType;

    // The span flags a tag pair turns on and off; a span's first character also
    // gets its top flag.
    void SetBold() { isBold = true; }
    void ClearBold() { isBold = false; }
    void SetItalic() { isItalic = true; }
    void ClearItalic() { isItalic = false; }
    void SetSuperscript() { isSuperscript = true; }
    void ClearSuperscript() { isSuperscript = false; }
    void SetSubscript() { isSubscript = true; }
    void ClearSubscript() { isSubscript = false; }
    void SetUnderline() { isUnderline = isUnderlineTop = true; }
    void ClearUnderline() { isUnderline = false; }
    void SetStrike() { isStrike = isStrikeTop = true; }
    void ClearStrike() { isStrike = false; }
    void SetGroup() { isGroup = isGroupTop = true; }
    void ClearGroup() { isGroup = false; }
    bool TrySetSize(String* text);
    void ResetSize()
    {
        isSize = false;
        size = 0;
    }
    bool TrySetColor(String* text);
    void ResetColor()
    {
        isColor = false;
        color = RovedEngine::Color{1, 1, 1, 1};
    }
    bool TrySetRuby(String* text);
    void ResetRuby()
    {
        isRuby = false;
        rubyText = nullptr;
    }
    // The text replaces the ruby text before its length is checked.
    bool TrySetEmphasis(String* text);
    void ResetEmphasis()
    {
        isRuby = false;
        isEmphasis = false;
        rubyText = nullptr;
    }
    void SetEvent(TextEventType kind, String* argument)
    {
        isEvent = true;
        isEventTop = true;
        eventArg = argument;
        eventType = kind;
    }
    bool TrySetSpeed(String* text);
    void ResetSpeed()
    {
        isSpeed = false;
        speed = 0;
    }
    bool TrySetInterval(String* text);
    // Span starts belong to the first character of their span only.
    void ClearTopFlags()
    {
        isRubyTop = isUnderlineTop = isStrikeTop = isEventTop = isGroupTop = false;
        rubyText = nullptr;
    }

    int32_t GetSize(int32_t defaultSize) const { return isSize ? size : defaultSize; }
    RovedEngine::Color GetColor(RovedEngine::Color defaultColor) const { return isColor ? color : defaultColor; }
    int32_t GetFontStyle(int32_t defaultStyle) const;
    bool IsSuperOrSubscript() const { return isSuperscript || isSubscript; }

    static void Describe(ri2var::ClassBuilder<TextCharAttributes>& c);
};

struct TextCharData : System::Object
{
    char16_t character;
    int32_t richTextIndex;
    TextCharAttributes attributes;

    void Ctor(char16_t character, const TextCharAttributes& attributes)
    {
        this->character = character;
        this->attributes = attributes;
        richTextIndex = -1;
    }
    char16_t get_Char() { return this->character; }
    int32_t get_RichTextIndex() { return richTextIndex; }
    TextCharAttributes get_CustomInfo() { return this->attributes; }
    bool IsLineBreak() { return this->character == u'\n' || this->character == u'\r'; }
    bool TrySetInterval(String* text) { return this->attributes.TrySetInterval(text); }

    static void Describe(ri2var::ClassBuilder<TextCharData>& c);
};
using TextCharList = System::Collections::Generic::List<TextCharData*>;

// Text to value for the parameter and format tags; an empty value counts as missing.
using TextValueCallback = System::Func<ExpressionValue, String*>;

struct TextParser : System::Object
{
    TextCharList* charList;
    String* errorMsg;
    String* originalText;
    String* plainText;
    int32_t position;
    TextCharAttributes attributes;
    bool isParamOnly;
    // Parsed characters of an earlier text, made over in order before new ones are made.
    TextCharList* spareChars;
    int32_t spareCharsTaken;

    // The multicast hook the engine adds its parameter lookup to when it boots.
    static inline TextValueCallback* CalcValueCallback = nullptr;

    void Ctor(String* text, bool isParamOnly);
    // As above, the parsed characters taken from spares (an earlier text's, which
    // then belong to this text) while any are left.
    void Ctor(String* text, bool isParamOnly, TextCharList* spares);
    String* get_PlainText();
    TextCharList* get_CharList() { return charList; }
    String* get_ErrorMsg() { return errorMsg; }
    String* get_SourceText() { return originalText; }
    int32_t get_Length() { return charList->get_Count(); }

    static String* ExpandParameters(String* text);
    static String* MakeTagText(String* text, String* tagName, String* argument);

    static void Describe(ri2var::ClassBuilder<TextParser>& c);

private:
    void Parse();
    bool TryParseLineBreakEscape(std::u16string_view text);
    bool TryParseTag(std::u16string_view text);
    bool ParseTag(std::u16string_view name, String* argument);
    bool ParseTagParamOnly(std::u16string_view name, String* argument);
    void AddChar(char16_t character);
    TextCharData* MakeCharData(char16_t character, const TextCharAttributes& attributes);
    void AddLineBreak();
    bool TryAddEmoji(String* key);
    void AddDash(String* length);
    bool TryAddSpace(String* width);
    bool TryAddInterval(String* seconds);
    void AddSpecialChar(char16_t character, const TextCharAttributes& attributes);
    void AddString(String* text);
    void AddErrorMsg(String* message);
    String* GetParamText(String* argument);
    String* FormatText(String* argument);
};

struct TextData : System::Object
{
    String* richText;
    TextParser* parser;
    bool containsSpeedTag;
    bool isNoWaitAll;

    void Ctor(String* text);
    // A new text whose parsed characters are made over from spares, the parsed
    // characters of a text its owner has done with: a text shown again and again
    // (a novel text laid out anew) leaves none to the collector.
    void Ctor(String* text, TextCharList* spares);
    String* get_SourceText() { return parser->get_SourceText(); }
    String* get_PlainText() { return parser->get_PlainText(); }
    TextCharList* get_CharList() { return parser->get_CharList(); }
    int32_t get_Length() { return parser->get_Length(); }
    String* get_ErrorMsg() { return parser->get_ErrorMsg(); }
    bool get_ContainsSpeedTag() { return containsSpeedTag; }
    bool get_IsNoWaitAll() { return isNoWaitAll; }
    // The text in the engine text generator's markup (bold, italic, size, colour),
    // built on first request; each character learns its index in it.
    String* get_RichText();

    static String* AddTag(String* text, String* tagName, String* argument)
    {
        return TextParser::MakeTagText(text, tagName, argument);
    }
    static String* MakeLogText(String* text) { return TextParser::ExpandParameters(text); }

    static void Describe(ri2var::ClassBuilder<TextData>& c);
};
} // namespace Zurad
