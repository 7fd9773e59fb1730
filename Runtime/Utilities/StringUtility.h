#pragma once

#include "Runtime/Core/Utility/CoreStringUtility.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LabeledString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The engine's small text routines. Texts are byte strings; case folding is ASCII
// only ('A'-'Z' to 'a'-'z') and no locale is consulted. StrICmp, ToLowerAscii and
// FormatByteCount come from CoreStringUtility.h.

// Difference of the first differing bytes (unsigned), 0 when equal.
int StrCmp(const char* a, const char* b);
bool StartsWith(const char* text, const char* prefix);
// False when the text is shorter than the suffix.
bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength);

// Decimal text to a number: leading spaces and a sign are accepted, the digits end
// at the first non-digit, and no digits give 0. Overflow wraps.
int32_t StringToInt(const char* text);
uint64_t StringToUInt64(const char* text);
// An optional sign, digits, and an optional '.' with fraction digits; no exponent,
// spaces or special values. consumed (when given) receives the characters used.
float SimpleStringToFloat(const char* text, int* consumed = nullptr);

std::string IntToString(int32_t value);
std::string UnsignedIntToString(uint32_t value);
std::string UInt64ToString(uint64_t value);
// printf-style into a temporary-label string; output beyond 10,239 characters is cut.
LabeledString FormatToLabeledString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Value of a hexadecimal digit (either case); 0 for any other character.
int HexDigitValue(char c);
// byteCount pairs of hexadecimal digits to bytes. The text is not validated.
void HexStringToBytes(const char* text, size_t byteCount, uint8_t* bytes);
// Two lowercase hexadecimal digits per byte into chars (2 × count characters, no NUL).
void BytesToHex(const void* bytes, size_t count, char* chars);
std::string BytesToHexString(const void* bytes, size_t count);

// Human-readable size ("Unknown", "%lld B", KB, MB, GB), as FormatByteCount.
LabeledString FormatBytes(int64_t bytes);

std::string Concat(const char* a, const char* b);
std::string Concat(const std::string& a, const char* b);
// The C text followed by the string (all of it, embedded NULs included).
std::string CStringConcatString(const char* text, const std::string& string);
// a, the separator only when both a and b are non-empty, then b.
TempEngineString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b);
// A copy with ASCII 'A'-'Z' turned into 'a'-'z'.
std::string ToLower(std::string_view text);
// A copy with ASCII 'a'-'z' turned into 'A'-'Z'.
std::string ToUpper(std::string_view text);
// The text without leading and trailing characters from the set.
std::string Trim(std::string_view text, std::string_view characters);
// Appends the non-empty pieces between separators. With maxParts >= 2 the text
// after the (maxParts - 1)th piece's separator becomes the last piece whole;
// maxParts 1 gives the whole text; maxParts <= 0 means no limit.
void Split(std::string_view text, char separator, std::vector<std::string>& out, int maxParts = 0);
// The non-empty pieces between separators of the first length bytes.
std::vector<std::string> SplitAt(const char* text, size_t length, char separator);

// Number of 32-bit words holding n bits.
constexpr uint32_t WordsForBits(uint32_t n)
{
    return (n + 31) >> 5;
}

// The text the immediate-mode GUI copies to and pastes from; starts empty.
std::string GetClipboardText();
void SetClipboardText(const std::string& text);
