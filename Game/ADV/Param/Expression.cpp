/*
 * Turns an expression written as text into tokens and computes its value, handing assignments out
 * through a setter. The parser's constructor splits the text, checks that operands and operators
 * balance, reorders the tokens so that operators follow their operands, and evaluates once. Later
 * evaluations reuse the stored token list and only read the variables again through a getter.
 * Operator tokens are shared by the whole process, while values, variables and function calls get
 * tokens of their own. Managed exceptions raised during the calculation are caught in Calc and
 * added to the parser's error text, so a caller must look there and not only at the result.
 */
#include "Game/ADV/Param/Expression.h"

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Text.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Utilities/Random.h"

#include <cmath>
#include <limits>
#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
using AdvVocabulary::FunctionKind;
using AdvVocabulary::OperatorKind;
using TokenType = ExpressionToken::TokenType;

[[noreturn]] void RaiseExpressionError(String* message)
{
    // When Calc is running, its catch block turns this exception into error text, so the helpers
    // below can give up at any depth without passing a status back.
    Throw<System::InvalidOperationException>(Utf8(message).c_str());
}

[[noreturn]] void RaiseNotApplicable(ExpressionToken* op)
{
    // The message names the operator by its own text, which is why shared tokens carry a name.
    RaiseExpressionError(LanguageErrorMessages::Format(LanguageErrorMessage::OperatorNotApplicable, {op->get_Name()}));
}

// ---- Shared tokens ----

ExpressionToken* NewSharedToken(std::string_view text, TokenType type, int32_t priority, int32_t operation)
{
    // One operator token may sit in the token lists of many parsers at once, so nothing may write
    // to it after the tables are built. Evaluation keeps to this by storing values only in
    // variable tokens and in new value tokens.
    auto* token = New<ExpressionToken>();
    token->_name = Str(std::string(text));
    token->_type = type;
    token->_priority = priority;
    token->_operation = operation;
    return token;
}

TokenType OperatorTokenType(const AdvVocabulary::OperatorWord& word)
{
    // The type decides how ToRPN and Calc treat a word. An operator added to the vocabulary counts
    // as Binary, taking two operands, unless it is listed here.
    switch (word.kind)
    {
    case OperatorKind::LeftParenthesis:
        return TokenType::LeftParenthesis;
    case OperatorKind::RightParenthesis:
        return TokenType::RightParenthesis;
    case OperatorKind::Comma:
        return TokenType::Comma;
    case OperatorKind::Not:
        return TokenType::Unary;
    case OperatorKind::Assign:
    case OperatorKind::AddAssign:
    case OperatorKind::SubtractAssign:
    case OperatorKind::MultiplyAssign:
    case OperatorKind::DivideAssign:
    case OperatorKind::RemainderAssign:
        return TokenType::Substitution;
    default:
        return TokenType::Binary;
    }
}

// The operator tokens in table order, then unary plus and minus; built once for
// the process.
ri2var::Array<ExpressionToken*>* SharedTokens()
{
    if (ExpressionToken::OperatorTable == nullptr)
    {
        // The two extra slots hold unary plus and minus. They are spelled like their binary forms,
        // so they stay past the end of the vocabulary, where FindOperator does not look, and
        // Tokenize swaps them in by position in the text.
        auto* array = NewArray<ExpressionToken*>(AdvVocabulary::kOperators.size() + 2);
        size_t i = 0;
        for (const auto& word : AdvVocabulary::kOperators)
            (*array)[i++] = NewSharedToken(word.text, OperatorTokenType(word), word.priority, int32_t(word.kind));
        // Indexing by kind works only while the vocabulary lists its operators in the order of the
        // OperatorKind values. GetOperator relies on the same match.
        const auto& add = AdvVocabulary::kOperators[size_t(OperatorKind::Add)];
        const auto& subtract = AdvVocabulary::kOperators[size_t(OperatorKind::Subtract)];
        (*array)[i++] = NewSharedToken(add.text, TokenType::Unary, 1, ExpressionToken::kUnaryPlus);
        (*array)[i++] = NewSharedToken(subtract.text, TokenType::Unary, 1, ExpressionToken::kUnaryMinus);
        // Stored only once filled, so an exception halfway leaves the field null and the next call
        // builds the table again.
        ExpressionToken::OperatorTable = array;
    }
    return ExpressionToken::OperatorTable;
}

// The built-in function tokens, by name, built once for the process.
ri2var::Array<ExpressionToken*>* FunctionTokens()
{
    if (ExpressionToken::FunctionTable == nullptr)
    {
        auto* array = NewArray<ExpressionToken*>(AdvVocabulary::kFunctions.size());
        size_t i = 0;
        for (const auto& entry : AdvVocabulary::kFunctions)
        {
            // These entries serve as a lookup table for TryGetFunction. CreateToken copies the
            // operation and argument count into a new token instead of handing out the entry.
            ExpressionToken* token = NewSharedToken(entry.name, TokenType::Function, 0, int32_t(entry.kind));
            token->_argCount = entry.argCount;
            (*array)[i++] = token;
        }
        ExpressionToken::FunctionTable = array;
    }
    return ExpressionToken::FunctionTable;
}

// ---- Arithmetic ----

int32_t WrapInt(int64_t value)
{
    // Keeps the low 32 bits and reads them as a signed number. For example 2147483647 + 1 arrives
    // as 2147483648 and leaves as -2147483648.
    return int32_t(uint32_t(uint64_t(value)));
}

// Whole-number arithmetic that never traps: overflow wraps, division by zero gives
// 0 and the remainder by zero the left side.
bool TryIntArithmetic(int32_t operation, int32_t a, int32_t b, int32_t& result)
{
    // The operands are widened to 64 bits before the operation, since signed overflow in 32 bits
    // is undefined in C++. The widest product still fits. Assigning forms share the case of their
    // plain operator, so a += b computes exactly what a + b does. False means the operation is not
    // arithmetic, and the result is then left alone.
    switch (OperatorKind(operation))
    {
    case OperatorKind::Add:
    case OperatorKind::AddAssign:
        result = WrapInt(int64_t(a) + b);
        return true;
    case OperatorKind::Subtract:
    case OperatorKind::SubtractAssign:
        result = WrapInt(int64_t(a) - b);
        return true;
    case OperatorKind::Multiply:
    case OperatorKind::MultiplyAssign:
        result = WrapInt(int64_t(a) * b);
        return true;
    case OperatorKind::Divide:
    case OperatorKind::DivideAssign:
        // Truncates toward zero: 7 / 2 gives 3 and -7 / 2 gives -3. The smallest int divided by -1
        // is 2147483648 in 64 bits and wraps back to -2147483648.
        result = b == 0 ? 0 : WrapInt(int64_t(a) / b);
        return true;
    case OperatorKind::Remainder:
    case OperatorKind::RemainderAssign:
        // The remainder takes the sign of the left side, so -7 % 2 gives -1.
        result = b == 0 ? a : int32_t(int64_t(a) % b);
        return true;
    default:
        return false;
    }
}

bool TryFloatArithmetic(int32_t operation, float a, float b, float& result)
{
    // Unlike the whole-number version there is no test for a zero divisor: floating point gives an
    // infinity or NaN there and does not trap.
    switch (OperatorKind(operation))
    {
    case OperatorKind::Add:
    case OperatorKind::AddAssign:
        result = a + b;
        return true;
    case OperatorKind::Subtract:
    case OperatorKind::SubtractAssign:
        result = a - b;
        return true;
    case OperatorKind::Multiply:
    case OperatorKind::MultiplyAssign:
        result = a * b;
        return true;
    case OperatorKind::Divide:
    case OperatorKind::DivideAssign:
        result = a / b;
        return true;
    case OperatorKind::Remainder:
    case OperatorKind::RemainderAssign:
        // Keeps the sign of the left side, as the int remainder does: -7.5 and 2 give -1.5.
        result = std::fmod(a, b);
        return true;
    default:
        return false;
    }
}

template <typename T> bool TryOrdering(int32_t operation, T a, T b, bool& result)
{
    // Tried after the arithmetic, so false here means that the operation is neither arithmetic nor
    // an ordering. With a NaN on either side all four comparisons give false.
    switch (OperatorKind(operation))
    {
    case OperatorKind::GreaterOrEqual:
        result = a >= b;
        return true;
    case OperatorKind::LessOrEqual:
        result = a <= b;
        return true;
    case OperatorKind::Greater:
        result = a > b;
        return true;
    case OperatorKind::Less:
        result = a < b;
        return true;
    default:
        return false;
    }
}

bool IsAdd(int32_t operation)
{
    return OperatorKind(operation) == OperatorKind::Add || OperatorKind(operation) == OperatorKind::AddAssign;
}

// Numbers with numbers, and texts joined by an add; nothing for other pairs.
bool TryArithmetic(int32_t operation, ExpressionValue a, ExpressionValue b, ExpressionValue& result)
{
    // Two ints stay ints, so 7 / 2 is 3. This test must come before the one for numbers in
    // general, which would also accept them and give 3.5.
    if (a.IsInt() && b.IsInt())
    {
        int32_t number = 0;
        bool ordered = false;
        if (TryIntArithmetic(operation, a.intValue, b.intValue, number))
            result = ExpressionValue::FromInt(number);
        else if (TryOrdering(operation, a.intValue, b.intValue, ordered))
            result = ExpressionValue::FromBool(ordered);
        else
            return false;
        return true;
    }
    // Reached when at least one side is a float; the other is converted, so 7 / 2.0 is 3.5. Ints
    // beyond 16777216 can lose their last digits in that conversion.
    if (a.IsNumber() && b.IsNumber())
    {
        float left = ExpressionCast::ToFloat(a);
        float right = ExpressionCast::ToFloat(b);
        float number = 0;
        bool ordered = false;
        if (TryFloatArithmetic(operation, left, right, number))
            result = ExpressionValue::FromFloat(number);
        else if (TryOrdering(operation, left, right, ordered))
            result = ExpressionValue::FromBool(ordered);
        else
            return false;
        return true;
    }
    // A number next to a text is written out and joined, so "Lv" + 3 gives "Lv3". A bool or an
    // empty value does not join, and the caller reports the operator as not applicable.
    bool joinable = (a.IsString() || a.IsNumber()) && (b.IsString() || b.IsNumber());
    if (joinable && (a.IsString() || b.IsString()) && IsAdd(operation))
    {
        result = ExpressionValue::FromString(Concat({a.ToText(), b.ToText()}));
        return true;
    }
    return false;
}

bool TryEquality(ExpressionValue a, ExpressionValue b, bool& equal)
{
    // Ints are compared exactly and mixed numbers as floats, so 1 equals 1.0. Kinds that cannot be
    // compared, such as a bool and an int, return false from the function itself, which CalcBinary
    // turns into an error and not into "not equal".
    if (a.IsInt() && b.IsInt())
        equal = a.intValue == b.intValue;
    else if (a.IsNumber() && b.IsNumber())
        equal = ExpressionCast::ToFloat(a) == ExpressionCast::ToFloat(b);
    else if (a.IsBool() && b.IsBool())
        equal = a.boolValue == b.boolValue;
    else if (a.IsString() && b.IsString())
        equal = View(a.stringValue) == View(b.stringValue);
    else
        return false;
    return true;
}
} // namespace

// ---- ExpressionValue ----

String* ExpressionValue::ToText() const
{
    // A string comes back without quotes, and a null string or an empty value as the empty text,
    // so joining never meets a null.
    switch (kind)
    {
    case ExpressionValueKind::Bool:
        return Str(boolValue ? "True" : "False");
    case ExpressionValueKind::Int:
        return System::Int32::ToString(intValue);
    case ExpressionValueKind::Float:
        return System::Single::ToString(floatValue);
    case ExpressionValueKind::String:
        return OrEmpty(stringValue);
    default:
        return StringEmpty();
    }
}

const char* ExpressionValue::TypeName() const
{
    // Gives the runtime's type names for the cast messages below.
    switch (kind)
    {
    case ExpressionValueKind::Bool:
        return "System.Boolean";
    case ExpressionValueKind::Int:
        return "System.Int32";
    case ExpressionValueKind::Float:
        return "System.Single";
    case ExpressionValueKind::String:
        return "System.String";
    default:
        return "null";
    }
}

void Describe(ClassBuilder<ExpressionValueKind>& c)
{
    c.Name("Zurad", "ExpressionValueKind");
}

void ExpressionValue::Describe(ClassBuilder<ExpressionValue>& c)
{
    using Self = ExpressionValue;
    c.Name("Zurad", "ExpressionValue")
        .RI2VAR_FIELD(kind)
        .RI2VAR_FIELD(boolValue)
        .RI2VAR_FIELD(intValue)
        .RI2VAR_FIELD(floatValue)
        .RI2VAR_FIELD(stringValue);
}

// ---- ExpressionCast ----

int32_t ExpressionCast::ToInt(ExpressionValue value)
{
    // Floats are truncated toward zero, 2.9 to 2 and -2.9 to -2. A bool, a string or an empty
    // value raises InvalidCastException.
    if (value.IsInt())
        return value.intValue;
    if (value.IsFloat())
    {
        float f = value.floatValue;
        // NaN and out-of-range floats are dealt with before the cast, because casting them to an
        // int is undefined in C++.
        if (std::isnan(f))
            return 0;
        // The limit is 2 to the power 31, which a float holds exactly; the largest int, one less,
        // has no exact float. The lower test is strict because -2147483648 itself still fits.
        if (f >= 2147483648.0f)
            return std::numeric_limits<int32_t>::max();
        if (f < -2147483648.0f)
            return std::numeric_limits<int32_t>::min();
        return int32_t(f);
    }
    std::string message = std::string("Cannot convert a value of type ") + value.TypeName() + " to System.Int32.";
    Throw<System::InvalidCastException>(message.c_str());
}

float ExpressionCast::ToFloat(ExpressionValue value)
{
    // The way in for mixed arithmetic and for function arguments, so a function that takes floats
    // also accepts ints. Other kinds raise InvalidCastException.
    if (value.IsFloat())
        return value.floatValue;
    if (value.IsInt())
        return float(value.intValue);
    std::string message = std::string("Cannot convert a value of type ") + value.TypeName() + " to System.Single.";
    Throw<System::InvalidCastException>(message.c_str());
}

void ExpressionCast::Describe(ClassBuilder<ExpressionCast>& c)
{
    using Self = ExpressionCast;
    c.Name("Zurad", "ExpressionCast").RI2VAR_METHOD(ToInt).RI2VAR_METHOD(ToFloat);
}

// ---- ExpressionToken ----

bool ExpressionToken::IsOperatorChar(char16_t c)
{
    switch (c)
    {
    case u'!':
    case u'%':
    case u'&':
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u',':
    case u'-':
    case u'/':
    case u'<':
    case u'=':
    case u'>':
    case u'|':
        return true;
    default:
        // White space counts along with the operator characters; in Tokenize it ends a word in the
        // same way.
        return String::IsWhiteSpace(c);
    }
}

ExpressionToken* ExpressionToken::FindOperator(String* text, int32_t index)
{
    // The index must not lie beyond the end of the text, or substr throws.
    std::u16string_view rest = View(text).substr(size_t(index));
    ri2var::Array<ExpressionToken*>* tokens = SharedTokens();
    // The first word in table order that matches wins. A word that begins with a shorter one, as
    // >= begins with >, must therefore come earlier in the vocabulary, or it would never be found.
    // The loop stops before the two unary tokens.
    for (size_t i = 0; i < AdvVocabulary::kOperators.size(); ++i)
    {
        std::string_view word = AdvVocabulary::kOperators[i].text;
        if (rest.size() < word.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < word.size() && same; ++k)
            same = rest[k] == char16_t(word[k]);
        if (same)
            return (*tokens)[i];
    }
    return nullptr;
}

ExpressionToken* ExpressionToken::GetOperator(OperatorKind kind)
{
    // Returns the shared token itself, so Tokenize can compare operators by pointer.
    return (*SharedTokens())[size_t(kind)];
}

ExpressionToken* ExpressionToken::GetUnaryPlus()
{
    return (*SharedTokens())[AdvVocabulary::kOperators.size()];
}

ExpressionToken* ExpressionToken::GetUnaryMinus()
{
    return (*SharedTokens())[AdvVocabulary::kOperators.size() + 1];
}

ExpressionToken* ExpressionToken::NewValue(ExpressionValue value)
{
    auto* token = New<ExpressionToken>();
    token->_name = StringEmpty();
    token->_type = TokenType::Value;
    token->_value = value;
    // -1 marks a token with no operator or function behind it.
    token->_operation = -1;
    return token;
}

bool ExpressionToken::TryParseString(String* word, String*& text)
{
    std::u16string_view v = View(word);
    text = nullptr;
    // The length test keeps a single quote mark from serving as both the opening and the closing
    // one. Two quote marks alone give the empty string.
    if (v.size() < 2 || v.front() != u'"' || v.back() != u'"')
        return false;
    text = Str(v.substr(1, v.size() - 2));
    return true;
}

bool ExpressionToken::TryGetFunction(String* word, int32_t& function, int32_t& argCount)
{
    ri2var::Array<ExpressionToken*>* table = FunctionTokens();
    // On a miss both outputs keep their former values, so a caller must check the return value
    // before using them.
    for (size_t i = 0; i < table->Length(); ++i)
    {
        ExpressionToken* entry = (*table)[i];
        if (ri2var::StringEquals(entry->_name, word))
        {
            function = entry->_operation;
            argCount = entry->_argCount;
            return true;
        }
    }
    return false;
}

ExpressionToken* ExpressionToken::CreateToken(String* word)
{
    int32_t intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
    String* text = nullptr;
    int32_t function = 0;
    int32_t argCount = 0;
    ExpressionToken* token = nullptr;
    // The order of the tests decides what a word means. A whole number too large for an int falls
    // through to float: 2147483648 becomes a float value. Quoted digits fail the number tests and
    // become a string. A variable is what remains, so a parameter whose name reads as a number, a
    // bool or a built-in function cannot be reached from an expression.
    if (System::Int32::TryParse(word, intValue))
        token = NewValue(ExpressionValue::FromInt(intValue));
    else if (System::Single::TryParse(word, floatValue))
        token = NewValue(ExpressionValue::FromFloat(floatValue));
    else if (System::Boolean::TryParse(word, boolValue))
        token = NewValue(ExpressionValue::FromBool(boolValue));
    else if (TryParseString(word, text))
        token = NewValue(ExpressionValue::FromString(text));
    else if (TryGetFunction(word, function, argCount))
    {
        token = New<ExpressionToken>();
        token->_type = TokenType::Function;
        token->_operation = function;
        token->_argCount = argCount;
    }
    else
    {
        token = New<ExpressionToken>();
        token->_type = TokenType::Variable;
        token->_operation = -1;
    }
    // Set for all kinds, replacing the empty name from NewValue. The getter and setter find
    // parameters by it, and errors quote it.
    token->_name = word;
    return token;
}

ExpressionValue ExpressionToken::CalcUnary(ExpressionToken* op, ExpressionValue value)
{
    // Not takes a bool only and the signs take numbers only; other pairings fall through to the
    // error at the end.
    if (op->_operation == int32_t(OperatorKind::Not) && value.IsBool())
        return ExpressionValue::FromBool(!value.boolValue);
    if (op->_operation == kUnaryPlus && value.IsNumber())
        return value;
    // Negated in 64 bits because the smallest int has no positive counterpart; it wraps back to
    // itself.
    if (op->_operation == kUnaryMinus && value.IsInt())
        return ExpressionValue::FromInt(WrapInt(-int64_t(value.intValue)));
    if (op->_operation == kUnaryMinus && value.IsFloat())
        return ExpressionValue::FromFloat(-value.floatValue);
    RaiseNotApplicable(op);
}

ExpressionValue ExpressionToken::CalcBinary(ExpressionToken* op, ExpressionValue left, ExpressionValue right)
{
    ExpressionValue result;
    switch (OperatorKind(op->_operation))
    {
    case OperatorKind::Equal:
    case OperatorKind::NotEqual:
    {
        bool equal = false;
        if (!TryEquality(left, right, equal))
            RaiseNotApplicable(op);
        return ExpressionValue::FromBool(OperatorKind(op->_operation) == OperatorKind::Equal ? equal : !equal);
    }
    case OperatorKind::And:
    case OperatorKind::Or:
        // Calc has already worked out both sides, so there is no short cut: the right side must be
        // a bool even when the left one settles the answer, and any assignment inside it has been
        // made.
        if (!left.IsBool() || !right.IsBool())
            RaiseNotApplicable(op);
        return ExpressionValue::FromBool(OperatorKind(op->_operation) == OperatorKind::And
                                             ? left.boolValue && right.boolValue
                                             : left.boolValue || right.boolValue);
    case OperatorKind::Multiply:
    case OperatorKind::Divide:
    case OperatorKind::Remainder:
    case OperatorKind::Add:
    case OperatorKind::Subtract:
    case OperatorKind::GreaterOrEqual:
    case OperatorKind::LessOrEqual:
    case OperatorKind::Greater:
    case OperatorKind::Less:
        if (!TryArithmetic(op->_operation, left, right, result))
            RaiseNotApplicable(op);
        return result;
    default:
        RaiseNotApplicable(op);
    }
}

ExpressionValue ExpressionToken::CalcSubstitution(ExpressionToken* op, ExpressionValue left, ExpressionValue right)
{
    // Plain assignment ignores the old value and does not compare kinds; whether the parameter
    // accepts the new value is for the setter to say in Calc.
    if (OperatorKind(op->_operation) == OperatorKind::Assign)
        return right;
    ExpressionValue result;
    // Compound forms compute from the old value, so with a at 5, a += 2 gives 7. The type test
    // keeps plain binary operators from being used as assignments.
    if (op->_type != TokenType::Substitution || !TryArithmetic(op->_operation, left, right, result))
        RaiseNotApplicable(op);
    return result;
}

ExpressionValue ExpressionToken::OperateFunction(ExpressionToken* function, ri2var::Array<ExpressionValue>* arguments)
{
    // There is no count check here: Calc sizes the array from the token's argument count, so the
    // count in the vocabulary must cover the indexes used below.
    auto argument = [arguments](int32_t i) { return (*arguments)[size_t(i)]; };
    switch (FunctionKind(function->_operation))
    {
    case FunctionKind::RandomInt:
        // One is added to the upper bound, so arguments 1 and 6 reach Range as 1 and 7. The sum is
        // made in 64 bits and wrapped to avoid undefined overflow. Float arguments are truncated
        // by ToInt first.
        return ExpressionValue::FromInt(RovedEngine::Random::Range(
            ExpressionCast::ToInt(argument(0)), WrapInt(int64_t(ExpressionCast::ToInt(argument(1))) + 1)));
    case FunctionKind::RandomFloat:
        return ExpressionValue::FromFloat(
            RovedEngine::Random::Range(ExpressionCast::ToFloat(argument(0)), ExpressionCast::ToFloat(argument(1))));
    case FunctionKind::Ceil:
        // The result stays a float, so a later division keeps its fraction; the ToInt variants
        // give an int, and dividing that by another int truncates.
        return ExpressionValue::FromFloat(std::ceil(ExpressionCast::ToFloat(argument(0))));
    case FunctionKind::CeilToInt:
        return ExpressionValue::FromInt(RovedEngine::Mathf::CeilToInt(ExpressionCast::ToFloat(argument(0))));
    case FunctionKind::Floor:
        return ExpressionValue::FromFloat(std::floor(ExpressionCast::ToFloat(argument(0))));
    case FunctionKind::FloorToInt:
        return ExpressionValue::FromInt(RovedEngine::Mathf::FloorToInt(ExpressionCast::ToFloat(argument(0))));
    }
    // Reached only when the operation matches no case above, since each case returns.
    RaiseExpressionError(Concat({Str("Unknown function: "), function->get_Name()}));
}

void Describe(ClassBuilder<ExpressionToken::TokenType>& c)
{
    c.Name("Zurad", "ExpressionTokenType");
}

void ExpressionToken::Describe(ClassBuilder<ExpressionToken>& c)
{
    using Self = ExpressionToken;
    c.Name("Zurad", "ExpressionToken")
        .RI2VAR_STATIC_FIELD(OperatorTable, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(FunctionTable, kFieldPrivate)
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .RI2VAR_FIELD(_priority, kFieldPrivate)
        .RI2VAR_FIELD(_value, kFieldPrivate)
        .RI2VAR_FIELD(_argCount, kFieldPrivate)
        .RI2VAR_FIELD(_operation, kFieldPrivate)
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_Type)
        .RI2VAR_METHOD(get_Priority)
        .RI2VAR_METHOD(get_ArgCount)
        .RI2VAR_METHOD(IsOperatorChar)
        .RI2VAR_METHOD(CreateToken);
}

// ---- ExpressionParser: parsing ----

void ExpressionParser::Ctor(String* exp, ExpressionGetter* getter, ExpressionSetter* setter, bool isBoolean)
{
    // A null text is treated as empty. That yields no operands, so CheckTokens reports a structure
    // error and nothing is evaluated.
    _exp = OrEmpty(exp);
    _errorMsg = StringEmpty();
    Parse(_exp);
    if (get_HasError())
        return;
    // Evaluating once here brings undeclared names and mismatched kinds to light at creation. The
    // result is dropped and only the error text stays. Assignments in the text do go to the given
    // setter, so a caller that wants a mere check must pass a setter that changes nothing.
    if (isBoolean)
        CalcExpBoolean(getter, setter);
    else
        CalcExp(getter, setter);
}

void ExpressionParser::AddErrorMsg(String* message)
{
    // Messages pile up in order. Errors of later evaluations are appended too, and only the
    // constructor empties the text.
    if (String::IsNullOrEmpty(_errorMsg))
        _errorMsg = message;
    else
        _errorMsg = Concat({_errorMsg, Str(std::string(AdvVocabulary::kErrorSeparator)), message});
}

void ExpressionParser::Parse(String* exp)
{
    ExpressionTokenList* tokens = Tokenize(exp);
    if (!CheckTokens(tokens))
        AddErrorMsg(LanguageErrorMessages::Format(LanguageErrorMessage::ExpressionStructureError, {}));
    // Runs even after a failed check, so that _tokens is set and errors found while reordering are
    // reported as well.
    _tokens = ToRPN(tokens);
}

ExpressionTokenList* ExpressionParser::Tokenize(String* exp)
{
    auto* tokens = New<ExpressionTokenList>();
    // The whole text is wrapped in a pair of parentheses. ToRPN depends on it: the opening one
    // keeps its stack from being empty at the first operator, and the closing one moves the last
    // waiting operators to the output.
    tokens->Add(ExpressionToken::GetOperator(OperatorKind::LeftParenthesis));
    std::u16string word;
    auto flushWord = [&]
    {
        if (!word.empty())
            tokens->Add(ExpressionToken::CreateToken(Str(std::u16string_view(word))));
        word.clear();
    };
    std::u16string_view text = View(exp);
    for (int32_t i = 0; i < int32_t(text.size());)
    {
        if (String::IsWhiteSpace(text[size_t(i)]))
        {
            flushWord();
            ++i;
            continue;
        }
        ExpressionToken* op = ExpressionToken::FindOperator(exp, i);
        if (op == nullptr)
        {
            word += text[size_t(i)];
            ++i;
            continue;
        }
        // The word before the operator must become a token first, because the next test looks at
        // the last token. In a-3 that is the variable a, so the minus stays binary; in -3 it is
        // the added opening parenthesis, so the minus is unary.
        flushWord();
        ExpressionToken* last = tokens->get_Item(tokens->get_Count() - 1);
        bool afterOperand = last->_type == TokenType::Value || last->_type == TokenType::Variable;
        if (!afterOperand && op == ExpressionToken::GetOperator(OperatorKind::Add))
            op = ExpressionToken::GetUnaryPlus();
        else if (!afterOperand && op == ExpressionToken::GetOperator(OperatorKind::Subtract))
            op = ExpressionToken::GetUnaryMinus();
        tokens->Add(op);
        // Advances by the length of the operator's name, which the unary tokens share with their
        // binary forms. An empty word in the vocabulary would match anywhere and keep this loop
        // from ending.
        i += int32_t(View(op->_name).size());
    }
    flushWord();
    tokens->Add(ExpressionToken::GetOperator(OperatorKind::RightParenthesis));
    return tokens;
}

bool ExpressionParser::CheckTokens(ExpressionTokenList* tokens)
{
    // Counts the values that evaluation would leave over, which must be exactly one. 1 + 2 * 3 has
    // three values and two binary operators, 3 - 2 = 1. A function with two arguments adds -1,
    // which balances the two values it takes. Only the totals are checked, not the order.
    int32_t count = 0;
    for (ExpressionToken* token : *tokens)
    {
        switch (token->_type)
        {
        case TokenType::Binary:
        case TokenType::Substitution:
            --count;
            break;
        case TokenType::Value:
        case TokenType::Variable:
            ++count;
            break;
        case TokenType::Function:
            count += 1 - token->_argCount;
            break;
        // A unary operator takes one value and gives one back; parentheses and commas do not touch
        // values.
        default:
            break;
        }
    }
    if (count == 1)
        return true;
    RovedEngine::Debug::LogError(System::Int32::ToString(count));
    return false;
}

ExpressionTokenList* ExpressionParser::ToRPN(ExpressionTokenList* tokens)
{
    // Values go straight to the output while operators wait on the stack until what follows shows
    // that their operands are complete. A call such as f(1, 2) comes out as 1 2 f.
    auto* output = New<ExpressionTokenList>();
    auto* stack = New<ExpressionTokenList>();
    auto top = [stack] { return stack->get_Item(stack->get_Count() - 1); };
    auto pop = [stack]
    {
        ExpressionToken* token = stack->get_Item(stack->get_Count() - 1);
        stack->RemoveAt(stack->get_Count() - 1);
        return token;
    };
    auto reportEmptyStack = [this](ExpressionToken* token) {
        AddErrorMsg(Concat({Str("Nothing left to group the operator with: "), token->_name}));
    };
    for (ExpressionToken* token : *tokens)
    {
        switch (token->_type)
        {
        case TokenType::LeftParenthesis:
            stack->Add(token);
            break;
        case TokenType::RightParenthesis:
            // Neither parenthesis reaches the output. With no opening one left the loop just
            // empties the stack, and a later operator or comma then reports the mismatch.
            while (stack->get_Count() > 0)
            {
                ExpressionToken* popped = pop();
                if (popped->_type == TokenType::LeftParenthesis)
                    break;
                output->Add(popped);
            }
            break;
        case TokenType::Comma:
        {
            // A comma completes the argument before it, so its waiting operators go out now. In
            // f(1 + 2, 3) this gives 1 2 + 3 f; otherwise the + would come after the 3 and add the
            // wrong pair.
            bool dropped = false;
            while (!dropped && (stack->get_Count() == 0 || top()->_type != TokenType::LeftParenthesis))
            {
                if (stack->get_Count() == 0)
                {
                    reportEmptyStack(token);
                    dropped = true;
                }
                else
                    output->Add(pop());
            }
            break;
        }
        case TokenType::Unary:
        case TokenType::Binary:
        case TokenType::Substitution:
        case TokenType::Function:
            // The added opening parenthesis is gone only if the text closes one too many. In 1) *
            // 2 the totals balance and CheckTokens passes, but the * finds an empty stack and is
            // reported here.
            if (stack->get_Count() == 0)
            {
                reportEmptyStack(token);
                break;
            }
            // A smaller priority number binds tighter, so such operators go out first. With *
            // numbered below +, 1 * 2 + 3 becomes 1 2 * 3 +, while in 1 + 2 * 3 the + has to wait,
            // giving 1 2 3 * +.
            while (stack->get_Count() > 0 && top()->_type != TokenType::LeftParenthesis &&
                   top()->_priority < token->_priority)
                output->Add(pop());
            stack->Add(token);
            break;
        case TokenType::Value:
        case TokenType::Variable:
            output->Add(token);
            break;
        }
    }
    return output;
}

// ---- ExpressionParser: evaluation ----

ExpressionValue ExpressionParser::CalcExp(ExpressionGetter* getter, ExpressionSetter* setter)
{
    // Variables are all read before the calculation starts, targets of assignments included, so
    // these must be declared too. The loop goes on after a miss to report all undeclared names
    // together, and Calc is then skipped so that no assignment is made. If a name occurs twice,
    // each token keeps the value read here, even when the expression assigns to the other.
    bool undeclared = false;
    for (ExpressionToken* token : *_tokens)
    {
        if (token->_type != TokenType::Variable)
            continue;
        token->_value = getter->Invoke(token->_name);
        if (token->_value.IsEmpty())
        {
            AddErrorMsg(LanguageErrorMessages::Format(LanguageErrorMessage::UndeclaredParameter, {token->_name}));
            undeclared = true;
        }
    }
    if (undeclared)
        return ExpressionValue::Empty();
    return Calc(setter);
}

bool ExpressionParser::CalcExpBoolean(ExpressionGetter* getter, ExpressionSetter* setter)
{
    ExpressionValue result = CalcExp(getter, setter);
    // After a failed calculation the value is empty, so the message about a non-bool result is
    // added behind the first error. False can thus mean either a false condition or an error.
    if (result.IsBool())
        return result.boolValue;
    AddErrorMsg(LanguageErrorMessages::Format(LanguageErrorMessage::ExpressionNotBool, {}));
    return false;
}

ExpressionValue ExpressionParser::Calc(ExpressionSetter* setter)
{
    auto* stack = New<ExpressionTokenList>();
    auto pop = [stack]
    {
        // Catches what CheckTokens cannot see from totals, namely an operator that comes before
        // its operands in the list.
        if (stack->get_Count() == 0)
            RaiseExpressionError(LanguageErrorMessages::Format(LanguageErrorMessage::ExpressionStructureError, {}));
        ExpressionToken* token = stack->get_Item(stack->get_Count() - 1);
        stack->RemoveAt(stack->get_Count() - 1);
        return token;
    };
    // Turns managed exceptions, including those from casts and from the setter, into error text
    // and an empty result. Assignments already passed to the setter before the failure are not
    // undone.
    try
    {
        for (ExpressionToken* token : *_tokens)
        {
            switch (token->_type)
            {
            case TokenType::Value:
            case TokenType::Variable:
                stack->Add(token);
                break;
            case TokenType::Unary:
            {
                ExpressionValue operand = pop()->_value;
                stack->Add(ExpressionToken::NewValue(ExpressionToken::CalcUnary(token, operand)));
                break;
            }
            case TokenType::Binary:
            {
                // The right operand was pushed last, so it comes off first; swapping these two
                // lines would reverse subtraction, division and comparisons.
                ExpressionValue right = pop()->_value;
                ExpressionValue left = pop()->_value;
                stack->Add(ExpressionToken::NewValue(ExpressionToken::CalcBinary(token, left, right)));
                break;
            }
            case TokenType::Substitution:
            {
                ExpressionValue right = pop()->_value;
                ExpressionToken* target = pop();
                ExpressionValue value = ExpressionToken::CalcSubstitution(token, target->_value, right);
                // Only parameters take values: an assignment to a literal would change
                // that literal for every later evaluation.
                if (target->_type != TokenType::Variable || !setter->Invoke(target->_name, value))
                    RaiseExpressionError(LanguageErrorMessages::Format(LanguageErrorMessage::AssignmentRefused,
                                                                       {token->_name, value.ToText()}));
                // The target goes back on the stack with its new value, so an assignment is itself
                // a value: a = b = 3 sets b first and then a. Only this parser's token changes
                // here; the parameter itself is the setter's business.
                target->_value = value;
                stack->Add(target);
                break;
            }
            case TokenType::Function:
            {
                // The last argument is on top of the stack, so the array is filled from the end.
                // For arguments 1 and 6 the first pop puts 6 at index 1, and the function sees
                // them in written order.
                auto* arguments = NewArray<ExpressionValue>(size_t(token->_argCount));
                for (int32_t i = token->_argCount - 1; i >= 0; --i)
                    (*arguments)[size_t(i)] = pop()->_value;
                stack->Add(ExpressionToken::NewValue(ExpressionToken::OperateFunction(token, arguments)));
                break;
            }
            // Not reached for lists made by ToRPN, which never puts out parentheses or commas.
            default:
                break;
            }
        }
        // A leftover value means an operand that no operator used, and an empty stack means
        // nothing was computed.
        if (stack->get_Count() != 1)
            RaiseExpressionError(LanguageErrorMessages::Format(LanguageErrorMessage::ExpressionStructureError, {}));
        return stack->get_Item(0)->_value;
    }
    catch (const Ri2VarExceptionWrapper& error)
    {
        System::Exception* exception = error.GetException();
        String* message = exception->get_Message();
        RovedEngine::Debug::LogError(Concat({message, Str("\n"), _exp, Str("\n"), exception->get_StackTrace()}));
        AddErrorMsg(message);
        return ExpressionValue::Empty();
    }
}

void ExpressionParser::Describe(ClassBuilder<ExpressionParser>& c)
{
    using Self = ExpressionParser;
    c.Name("Zurad", "ExpressionParser")
        .RI2VAR_FIELD(_exp, kFieldPrivate)
        .RI2VAR_FIELD(_errorMsg, kFieldPrivate)
        .RI2VAR_FIELD(_tokens, kFieldPrivate)
        .RI2VAR_METHOD(get_Exp)
        .RI2VAR_METHOD(get_ErrorMsg)
        .RI2VAR_METHOD(AddErrorMsg)
        .RI2VAR_METHOD(CalcExp)
        .RI2VAR_METHOD(CalcExpBoolean);
}
} // namespace Zurad
