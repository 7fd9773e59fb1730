#pragma once

// The scenario vocabulary: every word an author writes in the sheets that the
// engine recognises, in one place. The readers, the tests and the author's
// reference in README.md all take their words from here (a test compares the
// reference with these tables).

#include <array>
#include <string_view>

namespace Zurad::AdvVocabulary
{
// ---- Expressions ----

// Operators in search order: the first whose text occurs at the read position is
// taken, so a text never begins with the whole text of a later entry's predecessor
// ("==" before "=", "+=" before "+"). Priority: the lower, the tighter; equal
// priorities group to the right (10-3-2 is 10-(3-2) = 9).
enum class OperatorKind : int
{
    LeftParenthesis,
    RightParenthesis,
    Comma,
    GreaterOrEqual,
    LessOrEqual,
    Greater,
    Less,
    Equal,
    NotEqual,
    And,
    Or,
    Assign,
    AddAssign,
    SubtractAssign,
    MultiplyAssign,
    DivideAssign,
    RemainderAssign,
    Not,
    Multiply,
    Divide,
    Remainder,
    Add,
    Subtract,
};

struct OperatorWord
{
    OperatorKind kind;
    std::string_view text;
    int priority;
    std::string_view meaning;
};

inline constexpr std::array<OperatorWord, 23> kOperators{{
    {OperatorKind::LeftParenthesis, "(", 0, "opens a group or a function's arguments"},
    {OperatorKind::RightParenthesis, ")", 0, "closes a group"},
    {OperatorKind::Comma, ",", 0, "separates function arguments"},
    {OperatorKind::GreaterOrEqual, ">=", 4, "greater or equal"},
    {OperatorKind::LessOrEqual, "<=", 4, "less or equal"},
    {OperatorKind::Greater, ">", 4, "greater"},
    {OperatorKind::Less, "<", 4, "less"},
    {OperatorKind::Equal, "==", 5, "equal (same kind of value, or two numbers)"},
    {OperatorKind::NotEqual, "!=", 5, "not equal"},
    {OperatorKind::And, "&&", 6, "logical and (both sides are always evaluated)"},
    {OperatorKind::Or, "||", 7, "logical or (both sides are always evaluated)"},
    {OperatorKind::Assign, "=", 8, "assign"},
    {OperatorKind::AddAssign, "+=", 8, "add (or append text) and assign"},
    {OperatorKind::SubtractAssign, "-=", 8, "subtract and assign"},
    {OperatorKind::MultiplyAssign, "*=", 8, "multiply and assign"},
    {OperatorKind::DivideAssign, "/=", 8, "divide and assign"},
    {OperatorKind::RemainderAssign, "%=", 8, "remainder and assign"},
    {OperatorKind::Not, "!", 1, "logical not"},
    {OperatorKind::Multiply, "*", 2, "multiply"},
    {OperatorKind::Divide, "/", 2, "divide (whole numbers: toward zero; by zero gives 0)"},
    {OperatorKind::Remainder, "%", 2, "remainder (sign of the left side; by zero gives the left side)"},
    {OperatorKind::Add, "+", 3, "add, or join texts"},
    {OperatorKind::Subtract, "-", 3, "subtract"},
}};

enum class FunctionKind : int
{
    RandomInt,
    RandomFloat,
    Ceil,
    CeilToInt,
    Floor,
    FloorToInt,
};

struct FunctionWord
{
    FunctionKind kind;
    std::string_view name;
    int argCount;
    std::string_view meaning;
};

inline constexpr std::array<FunctionWord, 6> kFunctions{{
    {FunctionKind::RandomInt, "Random", 2, "a whole number from the first to the second, both included"},
    {FunctionKind::RandomFloat, "RandomF", 2, "a decimal number from the first to the second"},
    {FunctionKind::Ceil, "Ceil", 1, "the smallest whole number not below, as a decimal number"},
    {FunctionKind::CeilToInt, "CeilToInt", 1, "the smallest whole number not below"},
    {FunctionKind::Floor, "Floor", 1, "the largest whole number not above, as a decimal number"},
    {FunctionKind::FloorToInt, "FloorToInt", 1, "the largest whole number not above"},
}};

// Separates the errors of one expression in its error text.
inline constexpr std::string_view kErrorSeparator = "\n";

// ---- Parameter sheets ----

// The sheet of plain parameters.
inline constexpr std::string_view kParamSheetName = "Param";
// A structure table's sheet is its name followed by this suffix ("Item{}").
inline constexpr std::string_view kStructSheetSuffix = "{}";
// Every member reference holds this marker: Table[entry].member ("Item[sword].count").
inline constexpr std::string_view kStructKeyMarker = "[";
// Both patterns are compiled ignoring white space inside them.
inline constexpr std::string_view kStructSheetNamePattern = R"(^ [^\[\]{}]+ \{\} $)";
inline constexpr std::string_view kStructKeyPattern = R"(^ ([^\[\]]+) \[ ([^\[\]]+) \] \. (.+) $)";
} // namespace Zurad::AdvVocabulary
