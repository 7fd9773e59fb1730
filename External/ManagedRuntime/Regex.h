#pragma once

// System.Text.RegularExpressions: patterns compiled once by PCRE2 (16-bit code
// units, the managed string's own form) and matched against managed strings.
// The options keep their managed values; a pattern PCRE2 refuses raises
// ArgumentException with PCRE2's description and the offset.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Text.h"

namespace System::Text::RegularExpressions
{
enum class RegexOptions : int32_t
{
    None = 0,
    IgnoreCase = 1,
    Multiline = 2,
    ExplicitCapture = 4,
    Singleline = 16,
    IgnorePatternWhitespace = 32,
};
constexpr RegexOptions operator|(RegexOptions a, RegexOptions b)
{
    return RegexOptions(int32_t(a) | int32_t(b));
}
void Describe(ri2var::ClassBuilder<RegexOptions>& c);

// One capture: where it starts, how long it is, and its text ("" when the group
// took no part in the match).
struct Group : Object
{
    bool _success;
    int32_t _index;
    int32_t _length;
    String* _value;

    bool get_Success() { return _success; }
    int32_t get_Index() { return _index; }
    int32_t get_Length() { return _length; }
    String* get_Value() { return _value; }
    String* ToString() { return _value; }
    static void Describe(ri2var::ClassBuilder<Group>& c);
};

struct GroupCollection : Object
{
    ri2var::Array<Group*>* _groups;

    int32_t get_Count() { return int32_t(_groups->Length()); }
    // A number past the last group gives an unsuccessful group, as the class library does.
    Group* get_Item(int32_t number);
    static void Describe(ri2var::ClassBuilder<GroupCollection>& c);
};

// A match is its group 0 with every group of the pattern beside it.
struct Match : Group
{
    GroupCollection* _groupCollection;

    GroupCollection* get_Groups() { return _groupCollection; }
    static void Describe(ri2var::ClassBuilder<Match>& c);
};

struct Regex : Object
{
    String* _pattern;
    RegexOptions _options;
    void* _code; // pcre2_code_16, freed by the finalizer

    void Ctor(String* pattern) { Ctor(pattern, RegexOptions::None); }
    void Ctor(String* pattern, RegexOptions options);
    void Finalize();

    RegexOptions get_Options() { return _options; }
    String* ToString() { return _pattern; }
    bool IsMatch(String* input);
    // The first match at or after the start, or an unsuccessful one.
    RegularExpressions::Match* Match(String* input) { return Match(input, 0); }
    RegularExpressions::Match* Match(String* input, int32_t startAt);
    static bool IsMatch(String* input, String* pattern);

    static void Describe(ri2var::ClassBuilder<Regex>& c);
};
} // namespace System::Text::RegularExpressions
