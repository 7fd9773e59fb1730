/*
 * Turns JSON text into a tree of values and prints such a tree as indented text. Parse creates one
 * reader, whose ReadValue picks the string, number, list or map reader by the deciding character;
 * lists and maps call ReadValue again for their contents. Each reader gets a start position and
 * hands back through end the position after what it consumed, so reading moves forward over one
 * shared character array. ReadValue and the list and map readers raise _lineCount at the line ends
 * they pass, and Parse puts that count into the error message.
 */
#include "Game/Marot2DCore/Json.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"

#include <string>

using namespace ri2var;

namespace Marot2D
{
namespace
{
// Carries only the reason; Parse catches the exception and adds the line count. Because it never
// returns, callers may end a switch case or a non-void function with it.
[[noreturn]] void JsonError(const char* message)
{
    Throw<System::Exception>(message);
}

// Sets the kind alone; the caller fills the one field that belongs to it.
Marot2DJsonValue* NewValue(int32_t kind)
{
    auto* value = New<Marot2DJsonValue>();
    value->_kind = kind;
    return value;
}

// Gets the low byte from At, so a character such as U+0130 (low byte 0x30) counts as the digit 0.
bool IsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// Points into the managed string without copying, so the text must not be null and must outlive
// the view.
std::u16string_view View(String* text)
{
    return std::u16string_view(text->Chars(), size_t(text->get_Length()));
}
} // namespace

// ---- Values ----

String* Marot2DJsonValue::ToString(String* indent)
{
    std::u16string text;
    // A null piece adds nothing instead of being dereferenced.
    auto append = [&text](String* piece)
    {
        if (piece != nullptr)
            text.append(View(piece));
    };
    auto appendUtf8 = [&append](const char* piece) { append(Str(piece)); };
    // Scalars return at once and ignore the indent. Strings come back without quotes or escapes,
    // so the printed text need not parse back into the same tree.
    switch (_kind)
    {
    case kString:
        return _string;
    case kNumber:
        return CallVirtual<&System::Object::ToString>(Box(_number));
    case kBoolean:
        return Str(_boolean ? "True" : "False");
    default:
        break;
    }
    String* inner = String::Concat(indent, Str(Vocabulary::kJsonIndentStep));
    // JSON null is a null pointer in the tree, so it must be tested before ToString is called on
    // it.
    auto appendValue = [&](Marot2DJsonValue* value)
    {
        if (value == nullptr)
            appendUtf8("null");
        else
            append(value->ToString(inner));
    };
    append(indent);
    appendUtf8(_kind == kList ? Vocabulary::kJsonListOpen : Vocabulary::kJsonMapOpen);
    appendUtf8(Vocabulary::kJsonLineEnd);
    if (_kind == kList)
        for (Marot2DJsonValue* element : *_list)
        {
            append(inner);
            appendValue(element);
            appendUtf8(Vocabulary::kJsonLineEnd);
        }
    else
        _map->ForEach(
            [&](String* key, Marot2DJsonValue* value)
            {
                append(inner);
                append(key);
                appendUtf8(Vocabulary::kJsonKeySeparator);
                appendValue(value);
                appendUtf8(Vocabulary::kJsonLineEnd);
            });
    append(indent);
    appendUtf8(_kind == kList ? Vocabulary::kJsonListClose : Vocabulary::kJsonMapClose);
    return StringNewUTF16(text.data(), int32_t(text.size()));
}

// The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2. Strings and booleans are not
// converted; they give the default.
int32_t Marot2DJsonValue::ToInt(int32_t defaultValue)
{
    if (_kind != kNumber)
        return defaultValue;
    return TruncateToInt32(_number);
}

float Marot2DJsonValue::ToFloat(float defaultValue)
{
    return _kind == kNumber ? float(_number) : defaultValue;
}

// Hands out the tree's own list, not a copy, so changes to it change the tree. Elements may be
// null, one for each JSON null.
List<Marot2DJsonValue*>* Marot2DJsonValue::GetVector(List<Marot2DJsonValue*>* defaultValue)
{
    return _kind == kList ? _list : defaultValue;
}

// Null can mean a JSON null element as well as a value that is not a list; IsList tells the two
// apart.
Marot2DJsonValue* Marot2DJsonValue::Get(int32_t index)
{
    return _kind == kList ? _list->get_Item(index) : nullptr;
}

Dictionary<String*, Marot2DJsonValue*>* Marot2DJsonValue::GetMap(Dictionary<String*, Marot2DJsonValue*>* defaultValue)
{
    return _kind == kMap ? _map : defaultValue;
}

Marot2DJsonValue* Marot2DJsonValue::Get(String* key)
{
    return _kind == kMap ? _map->get_Item(key) : nullptr;
}

// Builds a new list on each call, so the caller may change it without touching the map. A value
// that is not a map gives null, not an empty list.
List<String*>* Marot2DJsonValue::KeySet()
{
    if (_kind != kMap)
        return nullptr;
    auto* keys = New<List<String*>>();
    _map->ForEach([keys](String* key, Marot2DJsonValue*) { keys->Add(key); });
    return keys;
}

// ToString, ToInt, ToFloat and Get are overloaded, so each is registered by its signature; the
// name alone would not say which one is meant.
void Marot2DJsonValue::Describe(ClassBuilder<Marot2DJsonValue>& c)
{
    using Self = Marot2DJsonValue;
    c.Name("Marot2D", "Marot2DJsonValue")
        .RI2VAR_FIELD(_kind, kFieldPrivate)
        .RI2VAR_FIELD(_string, kFieldPrivate)
        .RI2VAR_FIELD(_number, kFieldPrivate)
        .RI2VAR_FIELD(_boolean, kFieldPrivate)
        .RI2VAR_FIELD(_list, kFieldPrivate)
        .RI2VAR_FIELD(_map, kFieldPrivate)
        .Override<Overload<Self, String*()>(&Self::ToString)>("ToString")
        .RI2VAR_OVERLOAD(ToString, String * (String*))
        .RI2VAR_OVERLOAD(ToInt, int32_t(int32_t))
        .RI2VAR_OVERLOAD(ToInt, int32_t())
        .RI2VAR_OVERLOAD(ToFloat, float(float))
        .RI2VAR_OVERLOAD(ToFloat, float())
        .RI2VAR_METHOD(GetVector)
        .RI2VAR_OVERLOAD(Get, Marot2DJsonValue * (int32_t))
        .RI2VAR_METHOD(GetMap)
        .RI2VAR_OVERLOAD(Get, Marot2DJsonValue * (String*))
        .RI2VAR_METHOD(KeySet);
}

// ---- Reader ----

void Marot2DJson::Ctor(ri2var::Array<char16_t>* chars)
{
    // The array is kept, not copied, so it must stay unchanged while the parse runs.
    _chars = chars;
    // At does no bounds test of its own; the loops compare against _count before they call it.
    _count = int32_t(chars->Length());
}

// Copies the text into a new character array, the form the reader works on, and goes on with the
// other overload.
Marot2DJsonValue* Marot2DJson::Parse(String* text)
{
    if (text == nullptr)
        RaiseNullReference();
    auto* chars = NewArray<char16_t>(uintptr_t(text->get_Length()));
    std::copy_n(text->Chars(), text->get_Length(), chars->Data());
    return Parse(chars);
}

// Each call has its own reader, so no position or line count carries over from an earlier parse.
// Only the first value is read; text after it is not looked at.
Marot2DJsonValue* Marot2DJson::Parse(ri2var::Array<char16_t>* chars)
{
    if (chars == nullptr)
        RaiseNullReference();
    auto* json = New<Marot2DJson>();
    json->Ctor(chars);
    try
    {
        int32_t end = 0;
        json->_root = json->ReadValue(0, end, 0);
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        // The reader is created outside the try block, so its line count is still at hand here.
        // The caught exception becomes the inner one of the new exception, which keeps the
        // original cause.
        System::Exception* caught = wrapper.GetException();
        const std::string message = std::string(Vocabulary::kJsonErrorPrefix) + std::to_string(json->_lineCount) +
                                    Vocabulary::kJsonErrorSeparator + ExceptionGetMessage(caught);
        Raise(New<System::Exception>(Str(message.c_str()), caught));
    }
    return json->_root;
}

Marot2DJsonValue* Marot2DJson::ReadValue(int32_t position, int32_t& end, int32_t nesting)
{
    // The root has nesting 0 and each list or map passes nesting + 1, so 256 is still read and 257
    // raises. This bounds the recursion on the native stack.
    if (nesting > kMaxNesting)
        JsonError(Vocabulary::kJsonTooDeep);
    for (int32_t i = position; i < _count; ++i)
    {
        const uint8_t c = At(i);
        switch (c)
        {
        case '\t':
        case '\v':
        case '\f':
        case '\r':
        case ' ':
            continue;
        case '\n':
            ++_lineCount;
            continue;
        case '"':
        {
            Marot2DJsonValue* value = NewValue(Marot2DJsonValue::kString);
            value->_string = ReadString(i + 1, end);
            return value;
        }
        case '[':
            return ReadList(i + 1, end, nesting);
        case '{':
            return ReadMap(i + 1, end, nesting);
        case 't':
        case 'n':
        case 'f':
        {
            // Only the first letter is compared, then the whole length is stepped over: "tree"
            // reads as true. A text of just "tru" raises, since 0 + 4 is more than its 3
            // characters.
            const int32_t length = c == 'f' ? 5 : 4;
            if (i + length > _count)
                JsonError(Vocabulary::kJsonLiteralCut);
            end = i + length;
            if (c == 'n')
                return nullptr;
            Marot2DJsonValue* value = NewValue(Marot2DJsonValue::kBoolean);
            value->_boolean = c == 't';
            return value;
        }
        case ',':
            JsonError(Vocabulary::kJsonCommaForValue);
        default:
            if (c == '-' || c == '.' || IsDigit(c))
                return ReadNumber(i, end);
            continue; // letters, ':', ']', '}' and the rest are skipped
        }
    }
    // Moving end to the end of the text makes an enclosing list or map find no separator and raise
    // its "not closed" error.
    end = _count;
    return nullptr;
}

// Starts after the opening quote. Without escapes the result is one slice of the source; otherwise
// the runs between escapes are collected. For a\nb, "a" is added at the backslash, then the line
// feed, and runStart moves to "b", which the closing quote adds.
String* Marot2DJson::ReadString(int32_t position, int32_t& end)
{
    const char16_t* chars = _chars->Data();
    std::u16string text;
    bool escaped = false;
    int32_t runStart = position;
    for (int32_t i = position; i < _count;)
    {
        const uint8_t c = At(i);
        if (c == '"')
        {
            end = i + 1;
            if (!escaped)
                return StringNewUTF16(chars + position, i - position);
            text.append(chars + runStart, size_t(i - runStart));
            return StringNewUTF16(text.data(), int32_t(text.size()));
        }
        if (c != '\\')
        {
            ++i;
            continue;
        }
        // Must come before the switch, which reads the character after the backslash.
        if (i + 1 >= _count)
            JsonError(Vocabulary::kJsonBackslashAtEnd);
        text.append(chars + runStart, size_t(i - runStart));
        escaped = true;
        switch (At(i + 1))
        {
        case '"':
        case '/':
        case '\\':
            // Takes the full character from the array, because At would give only its low byte.
            text.push_back(chars[i + 1]);
            break;
        case 'b':
            text.push_back(u'\b');
            break;
        case 'f':
            text.push_back(u'\f');
            break;
        case 'n':
            text.push_back(u'\n');
            break;
        case 'r':
            text.push_back(u'\r');
            break;
        case 't':
            text.push_back(u'\t');
            break;
        case 'u':
            JsonError(Vocabulary::kJsonUnicodeEscape);
        default:
            break; // the backslash and the character are dropped
        }
        // Steps over the backslash and the escaped character together, so an escaped quote does
        // not end the string.
        i += 2;
        runStart = i;
    }
    JsonError(Vocabulary::kJsonStringNotClosed);
}

// For "-12.5" the digits give 1, then 12, the fraction adds 0.1 x 5, and the sign is applied last.
// A lone "-" or "." counts as zero. Reading stops at an exponent, so "1e5" gives 1.
Marot2DJsonValue* Marot2DJson::ReadNumber(int32_t position, int32_t& end)
{
    int32_t i = position;
    const bool negative = At(i) == '-';
    if (negative)
        ++i;
    double value = 0.0;
    for (; i < _count && IsDigit(At(i)); ++i)
        value = value * 10.0 + double(At(i) - '0');
    if (i < _count && At(i) == '.')
    {
        // The weight of the next decimal place: 0.1, then 0.01, and so on.
        double scale = 0.1;
        for (++i; i < _count && IsDigit(At(i)); ++i)
        {
            value += scale * double(At(i) - '0');
            scale *= 0.1;
        }
    }
    end = i;
    Marot2DJsonValue* number = NewValue(Marot2DJsonValue::kNumber);
    number->_number = negative ? -value : value;
    return number;
}

Marot2DJsonValue* Marot2DJson::ReadList(int32_t position, int32_t& end, int32_t nesting)
{
    Marot2DJsonValue* list = NewValue(Marot2DJsonValue::kList);
    list->_list = New<List<Marot2DJsonValue*>>();
    // "[]" (blanks between allowed) is an empty list.
    int32_t i = position;
    // Looks ahead for "]" because ReadValue skips that character and would take whatever follows
    // it as the first element.
    while (i < _count && (At(i) == ' ' || At(i) == '\t' || At(i) == '\r' || At(i) == '\n'))
        ++i;
    if (i < _count && At(i) == ']')
    {
        // Line ends are counted here only for an empty list. Otherwise ReadValue passes the same
        // blanks again from position, and counting them in the look-ahead would count them twice.
        for (int32_t k = position; k < i; ++k)
            _lineCount += At(k) == '\n' ? 1 : 0;
        end = i + 1;
        return list;
    }
    for (i = position;;)
    {
        int32_t valueEnd = i;
        // A JSON null is added as a null element, so later elements keep their index.
        list->_list->Add(ReadValue(i, valueEnd, nesting + 1));
        // Whatever stands between the value and the next separator is skipped, such as the "e5"
        // left over from "1e5".
        for (i = valueEnd; i < _count && At(i) != ',' && At(i) != ']'; ++i)
            _lineCount += At(i) == '\n' ? 1 : 0;
        if (i >= _count)
            JsonError(Vocabulary::kJsonArrayNotClosed);
        // Steps past the separator in both cases: after "]" that is the list's end, after a comma
        // the start of the next value.
        if (At(i++) == ']')
        {
            end = i;
            return list;
        }
    }
}

Marot2DJsonValue* Marot2DJson::ReadMap(int32_t position, int32_t& end, int32_t nesting)
{
    Marot2DJsonValue* map = NewValue(Marot2DJsonValue::kMap);
    map->_map = New<Dictionary<String*, Marot2DJsonValue*>>();
    for (int32_t i = position;;)
    {
        // Looks for the next key. A "}" here ends the map, which covers both "{}" and a comma
        // before the closing brace.
        for (; i < _count && At(i) != '"'; ++i)
        {
            if (At(i) == '}')
            {
                end = i + 1;
                return map;
            }
            if (At(i) == ':')
                JsonError(Vocabulary::kJsonColonBeforeKey);
            _lineCount += At(i) == '\n' ? 1 : 0;
        }
        if (i >= _count)
            JsonError(Vocabulary::kJsonObjectNotClosed);
        int32_t keyEnd = i;
        String* key = ReadString(i + 1, keyEnd);
        // Only a colon leads on to the value; a "}" before it means the key has none and raises.
        for (i = keyEnd; i < _count && At(i) != ':'; ++i)
        {
            if (At(i) == '}')
                JsonError(Vocabulary::kJsonKeyWithoutColon);
            _lineCount += At(i) == '\n' ? 1 : 0;
        }
        if (i >= _count)
            JsonError(Vocabulary::kJsonKeyWithoutColon);
        int32_t valueEnd = i + 1;
        // Add raises on a key already present, so {"a":1,"a":2} fails instead of keeping either
        // value, and Parse reports it with the line count.
        map->_map->Add(key, ReadValue(i + 1, valueEnd, nesting + 1));
        for (i = valueEnd; i < _count && At(i) != ',' && At(i) != '}'; ++i)
            _lineCount += At(i) == '\n' ? 1 : 0;
        if (i >= _count)
            JsonError(Vocabulary::kJsonObjectNotClosed);
        if (At(i++) == '}')
        {
            end = i;
            return map;
        }
    }
}

void Marot2DJson::Describe(ClassBuilder<Marot2DJson>& c)
{
    using Self = Marot2DJson;
    c.Name("Marot2D", "Marot2DJson")
        .RI2VAR_FIELD(_chars, kFieldPrivate)
        .RI2VAR_FIELD(_count, kFieldPrivate)
        .RI2VAR_FIELD(_lineCount, kFieldPrivate)
        .RI2VAR_FIELD(_root, kFieldPrivate)
        .RI2VAR_OVERLOAD(Parse, Marot2DJsonValue * (ri2var::Array<char16_t>*))
        .RI2VAR_OVERLOAD(Parse, Marot2DJsonValue * (String*))
        .RI2VAR_METHOD(GetLineCount);
}
} // namespace Marot2D
