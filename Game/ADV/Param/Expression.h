#pragma once

// Expressions over parameters: parsed once into postfix tokens, evaluated any
// number of times with a caller's getter (name -> value, nothing when undeclared)
// and setter (name, value -> accepted). Errors never escape: they collect in the
// parser's error text and the evaluation gives nothing.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Param/ExpressionValue.h"

namespace Zurad
{
using ExpressionGetter = System::Func<ExpressionValue, String*>;
using ExpressionSetter = System::Func<bool, String*, ExpressionValue>;

// Conversions of evaluation and of parameter assignment; other kinds raise
// InvalidCastException.
struct ExpressionCast : System::Object
{
    // A float is truncated toward zero, saturated at the int range; NaN gives 0.
    static int32_t ToInt(ExpressionValue value);
    static float ToFloat(ExpressionValue value);
    static void Describe(ri2var::ClassBuilder<ExpressionCast>& c);
};

struct ExpressionToken : System::Object
{
    enum class TokenType : int32_t
    {
        LeftParenthesis = 0,
        RightParenthesis = 1,
        Comma = 2,
        Unary = 3,
        Binary = 4,
        Substitution = 5,
        Value = 6,
        Variable = 7,
        Function = 8,
    };

    // The operation of operator and function tokens; -1 for values and variables.
    static constexpr int32_t kUnaryPlus = 100;
    static constexpr int32_t kUnaryMinus = 101;

    // The operator tokens (then unary plus and minus) and the built-in function
    // tokens, each made on first use and shared by every parser.
    static inline ri2var::Array<ExpressionToken*>* OperatorTable;
    static inline ri2var::Array<ExpressionToken*>* FunctionTable;

    String* _name;
    TokenType _type;
    int32_t _priority;
    ExpressionValue _value;
    int32_t _argCount;
    int32_t _operation;

    String* get_Name() { return _name; }
    TokenType get_Type() { return _type; }
    int32_t get_Priority() { return _priority; }
    ExpressionValue get_Value() { return _value; }
    int32_t get_ArgCount() { return _argCount; }

    static bool IsOperatorChar(char16_t c);
    // The first operator of the table whose text stands at the index, or null.
    static ExpressionToken* FindOperator(String* text, int32_t index);
    static ExpressionToken* GetUnaryPlus();
    static ExpressionToken* GetUnaryMinus();
    static ExpressionToken* GetOperator(AdvVocabulary::OperatorKind kind);
    // A value, a function or a variable from one word.
    static ExpressionToken* CreateToken(String* word);
    static ExpressionToken* NewValue(ExpressionValue value);
    static bool TryParseString(String* word, String*& text);
    static bool TryGetFunction(String* word, int32_t& function, int32_t& argCount);

    static ExpressionValue CalcUnary(ExpressionToken* op, ExpressionValue value);
    static ExpressionValue CalcBinary(ExpressionToken* op, ExpressionValue left, ExpressionValue right);
    static ExpressionValue CalcSubstitution(ExpressionToken* op, ExpressionValue left, ExpressionValue right);
    static ExpressionValue OperateFunction(ExpressionToken* function, ri2var::Array<ExpressionValue>* arguments);

    static void Describe(ri2var::ClassBuilder<ExpressionToken>& c);
};
void Describe(ri2var::ClassBuilder<ExpressionToken::TokenType>& c);

using ExpressionTokenList = System::Collections::Generic::List<ExpressionToken*>;

struct ExpressionParser : System::Object
{
    String* _exp;
    String* _errorMsg;
    ExpressionTokenList* _tokens;

    // Parses, then evaluates once (as a condition when isBoolean) so that the
    // creator sees undeclared names and refused assignments in the error text.
    void Ctor(String* exp, ExpressionGetter* getter, ExpressionSetter* setter, bool isBoolean);
    void Ctor(String* exp, ExpressionGetter* getter, ExpressionSetter* setter) { Ctor(exp, getter, setter, false); }

    String* get_Exp() { return _exp; }
    String* get_ErrorMsg() { return _errorMsg; }
    ExpressionTokenList* get_Tokens() { return _tokens; }
    bool get_HasError() { return !String::IsNullOrEmpty(_errorMsg); }
    void AddErrorMsg(String* message);

    ExpressionValue CalcExp(ExpressionGetter* getter, ExpressionSetter* setter);
    // A bool result; anything else adds an error and gives false.
    bool CalcExpBoolean(ExpressionGetter* getter, ExpressionSetter* setter);

    ExpressionTokenList* Tokenize(String* exp);
    bool CheckTokens(ExpressionTokenList* tokens);
    ExpressionTokenList* ToRPN(ExpressionTokenList* tokens);

    static void Describe(ri2var::ClassBuilder<ExpressionParser>& c);

private:
    void Parse(String* exp);
    ExpressionValue Calc(ExpressionSetter* setter);
};
} // namespace Zurad
