#pragma once

// The lenient JSON reader of the Marot2D framework files: text into a tree of
// Marot2DJsonValue with typed accessors that fall back to defaults. Only the low
// 8 bits of a character decide (white space, syntax, digits, escapes, literal
// letters); strings keep their full characters. Numbers have no exponent,
// "\u" escapes are refused, literals are known by their first letter, JSON null
// is no value object, and "[]" is an empty list. Values nest at most
// kMaxNesting deep. Every error is a System.Exception naming the line.

#include "Game/Marot2DCore/Marot2DCommon.h"

namespace Marot2D
{
struct Marot2DJsonValue : System::Object
{
    enum Kind : int32_t
    {
        kString,
        kNumber,
        kBoolean,
        kList,
        kMap,
    };

    int32_t _kind;
    String* _string;
    double _number;
    bool _boolean;
    List<Marot2DJsonValue*>* _list;
    Dictionary<String*, Marot2DJsonValue*>* _map;

    String* ToString() { return ToString(Str("")); }
    // A string gives its own text; lists and maps one entry per line.
    String* ToString(String* indent);
    int32_t ToInt(int32_t defaultValue);
    int32_t ToInt() { return ToInt(0); }
    float ToFloat(float defaultValue);
    float ToFloat() { return ToFloat(0.0f); }
    List<Marot2DJsonValue*>* GetVector(List<Marot2DJsonValue*>* defaultValue);
    // The element; null when this is not a list (an index outside raises).
    Marot2DJsonValue* Get(int32_t index);
    Dictionary<String*, Marot2DJsonValue*>* GetMap(Dictionary<String*, Marot2DJsonValue*>* defaultValue);
    // The entry; null when this is not a map (a missing key raises KeyNotFoundException).
    Marot2DJsonValue* Get(String* key);
    List<String*>* KeySet();
    bool IsString() { return _kind == kString; }
    bool IsNumber() { return _kind == kNumber; }
    bool IsBoolean() { return _kind == kBoolean; }
    bool IsList() { return _kind == kList; }
    bool IsMap() { return _kind == kMap; }

    static void Describe(ri2var::ClassBuilder<Marot2DJsonValue>& c);
};

struct Marot2DJson : System::Object
{
    static constexpr int32_t kMaxNesting = 256;

    ri2var::Array<char16_t>* _chars;
    int32_t _count;
    int32_t _lineCount;
    Marot2DJsonValue* _root;

    // The root value, or null (JSON null, or nothing but blanks).
    static Marot2DJsonValue* Parse(ri2var::Array<char16_t>* chars);
    static Marot2DJsonValue* Parse(String* text);
    int32_t GetLineCount() { return _lineCount; }

    static void Describe(ri2var::ClassBuilder<Marot2DJson>& c);

private:
    void Ctor(ri2var::Array<char16_t>* chars);
    // The value from position (null for JSON null or the end); end receives the
    // position after it.
    Marot2DJsonValue* ReadValue(int32_t position, int32_t& end, int32_t nesting);
    String* ReadString(int32_t position, int32_t& end);
    Marot2DJsonValue* ReadNumber(int32_t position, int32_t& end);
    Marot2DJsonValue* ReadList(int32_t position, int32_t& end, int32_t nesting);
    Marot2DJsonValue* ReadMap(int32_t position, int32_t& end, int32_t nesting);
    uint8_t At(int32_t position) { return uint8_t(_chars->Data()[position] & 0xFF); }
};
} // namespace Marot2D
