/*
 * Runs managed regular expressions through PCRE2 on UTF-16 text. Constructing a Regex compiles its
 * pattern into _code; Match runs that code from a start position and copies the resulting offset
 * pairs into a Match and its Group objects, with the Match itself as group 0. IsMatch goes through
 * the same path and keeps only the success flag. Compiled code and match blocks share one
 * allocator context.
 */
#include "External/ManagedRuntime/Regex.h"

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Runtime.h"

// Must come before the include: it makes the unsuffixed PCRE2 names mean the 16-bit library, whose
// lengths and offsets count the same UTF-16 units as String.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <string>

using namespace ri2var;

namespace System::Text::RegularExpressions
{
namespace
{
// Compiled patterns and match blocks live on the collected heap: a pattern
// is kept alive by the Regex object pointing at it and freed with it, so no
// native memory waits for a finalizer that the end of the process never runs.
void* PcreAllocate(size_t size, void*)
{
    return AllocateScanned(size);
}

void PcreFree(void* block, void*)
{
    if (block != nullptr)
        FreeScanned(block);
}

pcre2_general_context* PcreMemory()
{
    // Created once on first use and kept for the life of the process; the compile context and the
    // match blocks take their allocator from it.
    static pcre2_general_context* const context = pcre2_general_context_create(&PcreAllocate, &PcreFree, nullptr);
    return context;
}

pcre2_compile_context* PcreCompileContext()
{
    // Passing this context to pcre2_compile is what places compiled code on the collected heap;
    // with a null context PCRE2 would use malloc.
    static pcre2_compile_context* const context = pcre2_compile_context_create(PcreMemory());
    return context;
}

// Starts from the Unicode flags and adds one PCRE2 flag for each of the five options tested; other
// options leave the flags unchanged. IgnoreCase with Singleline adds PCRE2_CASELESS and
// PCRE2_DOTALL.
uint32_t PcreCompileOptions(RegexOptions options)
{
    // Strings may carry lone surrogates: such code units never match, instead of
    // making the whole match fail.
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    auto has = [options](RegexOptions flag) { return (int32_t(options) & int32_t(flag)) != 0; };
    if (has(RegexOptions::IgnoreCase))
        flags |= PCRE2_CASELESS;
    if (has(RegexOptions::Multiline))
        flags |= PCRE2_MULTILINE;
    if (has(RegexOptions::ExplicitCapture))
        flags |= PCRE2_NO_AUTO_CAPTURE;
    // Singleline lets the dot match a newline, while Multiline above changes where ^ and $ match,
    // so the two can be combined.
    if (has(RegexOptions::Singleline))
        flags |= PCRE2_DOTALL;
    if (has(RegexOptions::IgnorePatternWhitespace))
        flags |= PCRE2_EXTENDED;
    return flags;
}

PCRE2_SPTR PcreUnits(String* text)
{
    // Nothing is copied: PCRE2 reads the string's own characters, so the string must stay alive
    // during the call. Callers pass the length separately, so an embedded null does not end the
    // text.
    return reinterpret_cast<PCRE2_SPTR>(text->Chars());
}

// Turns one offset pair into a group: offsets 3 and 5 give index 3, length 2 and a copy of those
// two units. An unset start returns before input is touched, so callers may pass a null input with
// it. A capture that matched empty text still counts as a success, with length 0.
Group* NewCaptureGroup(String* input, PCRE2_SIZE start, PCRE2_SIZE end)
{
    auto* group = New<Group>();
    group->_value = StringEmpty();
    if (start == PCRE2_UNSET)
        return group;
    group->_success = true;
    group->_index = int32_t(start);
    group->_length = int32_t(end - start);
    group->_value = StringNewUTF16(input->Chars() + start, group->_length);
    return group;
}

// Gives a failed match the same shape as a successful one: with two capture groups the array has
// three slots, the match followed by two unsuccessful groups, so readers need no null test.
void FillUnsuccessfulMatch(RegularExpressions::Match* match, uint32_t groupCount)
{
    match->_value = StringEmpty();
    auto* groups = NewArray<Group*>(groupCount + 1);
    (*groups)[0] = match;
    for (uint32_t i = 1; i <= groupCount; ++i)
        (*groups)[i] = NewCaptureGroup(nullptr, PCRE2_UNSET, PCRE2_UNSET);
    match->_groupCollection = New<GroupCollection>();
    match->_groupCollection->_groups = groups;
}
} // namespace

Group* GroupCollection::get_Item(int32_t number)
{
    if (number >= 0 && number < get_Count())
        return (*_groups)[number];
    // A number out of range gives a new unsuccessful group with an empty value instead of raising.
    return NewCaptureGroup(nullptr, PCRE2_UNSET, PCRE2_UNSET);
}

void Regex::Ctor(String* pattern, RegexOptions options)
{
    if (pattern == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: pattern");
    _pattern = pattern;
    _options = options;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    _code = pcre2_compile(PcreUnits(pattern), PCRE2_SIZE(pattern->get_Length()), PcreCompileOptions(options),
                          &errorCode, &errorOffset, PcreCompileContext());
    if (_code == nullptr)
    {
        PCRE2_UCHAR16 buffer[256];
        // The result is negative when the text does not fit the buffer or the code is unknown; the
        // length is then taken as 0 below.
        int length = pcre2_get_error_message(errorCode, buffer, 256);
        std::string message =
            "Invalid pattern '" + StringToUTF8(pattern) + "' at offset " + std::to_string(errorOffset) + ": " +
            StringToUTF8(StringNewUTF16(reinterpret_cast<const char16_t*>(buffer), length < 0 ? 0 : length));
        Throw<ArgumentException>(message.c_str());
    }
}

void Regex::Finalize()
{
    pcre2_code_free(static_cast<pcre2_code*>(_code));
    // Cleared so that a second run frees nothing, since pcre2_code_free ignores null.
    _code = nullptr;
}

RegularExpressions::Match* Regex::Match(String* input, int32_t startAt)
{
    if (input == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: input");
    // A start equal to the length is allowed, since a pattern can match empty text at the end.
    if (startAt < 0 || startAt > input->get_Length())
        RaiseArgumentOutOfRange("startat");
    auto* code = static_cast<pcre2_code*>(_code);
    uint32_t captureCount = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captureCount);
    auto* match = New<RegularExpressions::Match>();
    // Sized from the pattern, so there is room for every pair and a successful match does not
    // return 0 for lack of space.
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, PcreMemory());
    // The whole input is passed with a start offset, not a substring, so lookbehind sees the text
    // before startAt, ^ does not treat startAt as the beginning, and indexes count from the start
    // of input.
    int result =
        pcre2_match(code, PcreUnits(input), PCRE2_SIZE(input->get_Length()), PCRE2_SIZE(startAt), 0, data, nullptr);
    // Negative results cover both no match and matching errors such as an exceeded limit; either
    // way the caller gets an unsuccessful match, not an exception.
    if (result <= 0)
    {
        pcre2_match_data_free(data);
        FillUnsuccessfulMatch(match, captureCount);
        return match;
    }
    // These offsets point into the match block, so every group must be built before the block is
    // freed below.
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data);
    // A temporary group that does the copying; its fields move to the match, which has to be item
    // 0 itself.
    Group* whole = NewCaptureGroup(input, offsets[0], offsets[1]);
    match->_success = true;
    match->_index = whole->_index;
    match->_length = whole->_length;
    match->_value = whole->_value;
    // The size comes from the pattern, not the result. For (a)|(b)|(c) on "b" the result is 3:
    // group 1 has unset offsets, group 2 is set, and group 3 lies past the pairs returned.
    auto* groups = NewArray<Group*>(captureCount + 1);
    (*groups)[0] = match;
    // Groups past the highest one that took part are unset (result counts the pairs set).
    for (uint32_t i = 1; i <= captureCount; ++i)
        (*groups)[i] = i < uint32_t(result) ? NewCaptureGroup(input, offsets[2 * i], offsets[2 * i + 1])
                                            : NewCaptureGroup(input, PCRE2_UNSET, PCRE2_UNSET);
    pcre2_match_data_free(data);
    match->_groupCollection = New<GroupCollection>();
    match->_groupCollection->_groups = groups;
    return match;
}

bool Regex::IsMatch(String* input)
{
    return Match(input)->get_Success();
}

bool Regex::IsMatch(String* input, String* pattern)
{
    // Compiles the pattern anew on each call, so a caller testing many inputs does less work by
    // keeping a Regex. An invalid pattern raises before input is looked at.
    return New<Regex>(pattern)->IsMatch(input);
}

void Describe(ClassBuilder<RegexOptions>& c)
{
    c.Name("System.Text.RegularExpressions", "RegexOptions");
}

void Group::Describe(ClassBuilder<Group>& c)
{
    using Self = Group;
    c.Name("System.Text.RegularExpressions", "Group")
        .RI2VAR_FIELD(_success, kFieldPrivate)
        .RI2VAR_FIELD(_index, kFieldPrivate)
        .RI2VAR_FIELD(_length, kFieldPrivate)
        .RI2VAR_FIELD(_value, kFieldPrivate)
        .RI2VAR_METHOD(get_Success)
        .RI2VAR_METHOD(get_Index)
        .RI2VAR_METHOD(get_Length)
        .RI2VAR_METHOD(get_Value)
        .RI2VAR_OVERRIDE(ToString);
}

void GroupCollection::Describe(ClassBuilder<GroupCollection>& c)
{
    using Self = GroupCollection;
    c.Name("System.Text.RegularExpressions", "GroupCollection")
        .RI2VAR_FIELD(_groups, kFieldPrivate)
        .RI2VAR_METHOD(get_Count)
        .RI2VAR_METHOD(get_Item);
}

void Match::Describe(ClassBuilder<RegularExpressions::Match>& c)
{
    using Self = RegularExpressions::Match;
    // The success flag, index, length and value are described by Group, the parent, so only the
    // field that Match adds is listed.
    c.Name("System.Text.RegularExpressions", "Match")
        .Parent<Group>()
        .RI2VAR_FIELD(_groupCollection, kFieldPrivate)
        .RI2VAR_METHOD(get_Groups);
}

void Regex::Describe(ClassBuilder<Regex>& c)
{
    using Self = Regex;
    // Ctor is overloaded, so each cast picks the signature to register.
    c.Name("System.Text.RegularExpressions", "Regex")
        .RI2VAR_FIELD(_pattern, kFieldPrivate)
        .RI2VAR_FIELD(_options, kFieldPrivate)
        .RI2VAR_FIELD(_code, kFieldPrivate)
        .Constructor<static_cast<void (Regex::*)(String*)>(&Regex::Ctor)>()
        .Constructor<static_cast<void (Regex::*)(String*, RegexOptions)>(&Regex::Ctor)>()
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily)
        .RI2VAR_METHOD(get_Options)
        .RI2VAR_OVERRIDE(ToString)
        .RI2VAR_OVERLOAD(IsMatch, bool(String*))
        .RI2VAR_OVERLOAD(Match, RegularExpressions::Match * (String*))
        .RI2VAR_OVERLOAD(Match, RegularExpressions::Match * (String*, int32_t));
}
} // namespace System::Text::RegularExpressions
