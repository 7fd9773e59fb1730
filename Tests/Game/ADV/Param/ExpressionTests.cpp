// Expressions over parameters: one table of results and errors, then the
// behaviours that need state (assignments, conditions, the trial evaluation).

#include "Game/ADV/Param/AdvParamManager.h"
#include "Tests/Game/ADV/ParamTestSupport.h"

#include <climits>
#include <cmath>
#include <set>

using namespace Zurad;
using namespace AdvTests;

namespace
{
// Runs expression texts through a parameter manager built from a sheet, and checks the value, its
// kind, the error text and the parameters afterwards. Two tables cover results and refusals; the
// other tests follow assignments, conditions, random numbers and single tokens. CreateExpression
// parses the text and tries it without assigning, so errors can stand before any calculation, and
// CalcExpression then performs it. The expression object carries the messages, so tests keep it
// after the value is known.
class ExpressionTest : public AdvTest
{
protected:
    // Every test gets a new manager, so parameters start at the sheet's values (n is 3, s is "ab",
    // f is 1.5) and no assignment reaches another test.
    void SetUp() override
    {
        AdvTest::SetUp();
        m_Manager = ManagerFromSheets({{"Param", kParamSheet}});
    }

    // Parses and calculates in one step. The value goes out through result, and the expression is
    // returned so that the caller can read its error text.
    ExpressionParser* Evaluate(const std::string& text, ExpressionValue& result)
    {
        ExpressionParser* expression = m_Manager->CreateExpression(Str(text));
        result = m_Manager->CalcExpression(expression);
        return expression;
    }

    AdvParamManager* m_Manager = nullptr;
};

// One row of the result table; kind decides whether number or string is compared.
struct ResultCase
{
    const char* text;
    ExpressionValueKind kind;
    double number; // the int, float or bool (0/1) result
    const char* string = "";
};

TEST_F(ExpressionTest, ResultsFollowTheTypeRulesOfEachOperator)
{
    using K = ExpressionValueKind;
    // Integer division cuts towards zero: -7/2 is -3, which leaves the remainder -1. Grouping to
    // the right makes 10-3-2 into 10-(3-2) = 9 and 8/4/2 into 8/(4/2) = 4. In the white space row
    // the literal is split before the 3, because a hex escape would otherwise take that digit in
    // as its own.
    const ResultCase cases[] = {
        {"7/2", K::Int, 3},
        {"-7/2", K::Int, -3},
        {"-7%2", K::Int, -1},
        {"7/2.0", K::Float, 3.5},
        {"5/0", K::Int, 0},
        {"5%0", K::Int, 5},
        {"5.0/0", K::Float, INFINITY},
        {"2147483647+1", K::Int, double(INT_MIN)},
        {"10-3-2", K::Int, 9}, // equal priorities group to the right
        {"8/4/2", K::Int, 4},
        {"2+3*4", K::Int, 14},
        {"2\xE2\x80\xAF+\xE1\x9A\x80" "3", K::Int, 5}, // any white space separates: U+202F, U+1680
        {"(2+3)*4", K::Int, 20},
        {"1+\"a\"", K::String, 0, "1a"},
        {"1.5+\"a\"", K::String, 0, "1.5a"},
        {"\"a\"+\"b\"", K::String, 0, "ab"},
        {"true==true", K::Bool, 1},
        {"1==1.0", K::Bool, 1},
        {"1!=2", K::Bool, 1},
        {"3>=3 && 2<1 || !false", K::Bool, 1},
        {"1e5", K::Float, 100000},
        {"Ceil(1.2)", K::Float, 2},
        {"CeilToInt(1.2)", K::Int, 2},
        {"Floor(-1.5)", K::Float, -2},
        {"FloorToInt(-1.5)", K::Int, -2},
        {"Random(1,1)", K::Int, 1},
        {"n*2+f", K::Float, 7.5},
        {"s+n", K::String, 0, "ab3"},
        {"1 2 +", K::Int, 3}, // postfix order passes the operand count
    };
    for (const ResultCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        ExpressionValue value;
        ExpressionParser* expression = Evaluate(c.text, value);
        EXPECT_EQ(Utf8(expression->get_ErrorMsg()), "");
        // This has to stop the test on a mismatch, since the switch reads the field that belongs
        // to the expected kind.
        ASSERT_EQ(value.kind, c.kind);
        switch (c.kind)
        {
        case K::Int:
            EXPECT_EQ(value.intValue, int32_t(c.number));
            break;
        case K::Float:
            // Exact comparison also serves the infinity row: infinity equals itself, while a
            // tolerance check would subtract the two and get no number.
            EXPECT_EQ(value.floatValue, float(c.number));
            break;
        case K::Bool:
            EXPECT_EQ(value.boolValue, c.number != 0);
            break;
        default:
            EXPECT_EQ(Utf8(value.stringValue), c.string);
            break;
        }
    }
}

// One row of the refusal table; message is the number that MessageText turns into the expected
// text.
struct ErrorCase
{
    const char* text;
    int message;
};

TEST_F(ExpressionTest, RefusedOperationsGiveNothingAndTheirMessage)
{
    const ErrorCase cases[] = {
        {"\"a\"-1", 30}, {"1==\"1\"", 30},  {"true+1", 30}, {"-\"a\"", 30}, {"!1", 30},       {"x+1", 22},    {"", 24},
        {"(1+2)-1", 24}, {"Ceil(1,2)", 24}, {"1 2", 24},    {"3=4", 29},    {"n+=\"a\"", 29}, {"s=true", 29},
    };
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        ExpressionValue value;
        ExpressionParser* expression = Evaluate(c.text, value);
        EXPECT_TRUE(value.IsEmpty());
        // The message is searched for, not compared whole, because the error text can hold more
        // than one.
        EXPECT_NE(Utf8(expression->get_ErrorMsg()).find(MessageText(c.message)), std::string::npos)
            << Utf8(expression->get_ErrorMsg());
    }
    // The table holds a refused n+="a", so n still being 3 shows that refusal changes nothing.
    EXPECT_EQ(ParamText(m_Manager, "n"), "3");
}

TEST_F(ExpressionTest, AssignmentsConvertInTheParameterButYieldTheRawValue)
{
    ExpressionValue value;
    Evaluate("n=2.9", value);
    ASSERT_TRUE(value.IsFloat());
    // The expression yields the 2.9 that was assigned, while the integer parameter keeps 2.
    EXPECT_FLOAT_EQ(value.floatValue, 2.9f);
    EXPECT_EQ(ParamText(m_Manager, "n"), "2");

    // Both sides of a logical operator run: the assignment happens.
    ExpressionParser* both = Evaluate("false && (seen=true)", value);
    EXPECT_EQ(Utf8(both->get_ErrorMsg()), "");
    EXPECT_EQ(ParamText(m_Manager, "seen"), "True");
    // An assignment made before an error stays made.
    Evaluate("false && (n=1)", value);
    // The assignment yields the number 1, which && does not accept, so the whole result is empty;
    // by then n has already been set. The assignment to seen above yields a bool and passes.
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_EQ(ParamText(m_Manager, "n"), "1");

    // n is 1 from the step before, so it becomes 5 and s becomes "ab5".
    Evaluate("n+=4", value);
    Evaluate("s+=n", value);
    EXPECT_EQ(ParamText(m_Manager, "s"), "ab5");
    // Both operands are integers, so 5/2 is already 2 before it reaches the float parameter.
    Evaluate("f=n/2", value);
    EXPECT_EQ(ParamText(m_Manager, "f"), "2");

    // A refused compound assignment leaves the parameter as it was.
    Evaluate("n+=\"a\"", value);
    EXPECT_EQ(ParamText(m_Manager, "n"), "5");
}

TEST_F(ExpressionTest, AnAssignmentToALiteralNeverChangesTheLiteral)
{
    ExpressionParser* expression = m_Manager->CreateExpression(Str("(3=4)+n"));
    // The same expression is calculated twice, so a literal changed by the first run would also be
    // met by the second.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(m_Manager->CalcExpression(expression).IsEmpty());
        // The literal 3 is still a Value token holding 3.
        bool sawThree = false;
        for (ExpressionToken* token : *expression->get_Tokens())
            sawThree |= token->get_Type() == ExpressionToken::TokenType::Value && token->get_Value().intValue == 3;
        EXPECT_TRUE(sawThree);
    }
}

TEST_F(ExpressionTest, TheTrialEvaluationChecksWithoutAssigning)
{
    ExpressionParser* expression = m_Manager->CreateExpression(Str("n=7"));
    EXPECT_EQ(Utf8(expression->get_ErrorMsg()), "");
    // Creating the expression evaluated it once without assigning, so n keeps the sheet's 3 until
    // the calculation below.
    EXPECT_EQ(ParamText(m_Manager, "n"), "3");
    EXPECT_EQ(m_Manager->CalcExpressionInt(expression), 7);
    EXPECT_EQ(ParamText(m_Manager, "n"), "7");

    // The check-only evaluation refuses what does not parse and performs nothing.
    EXPECT_THROW(m_Manager->CalcExpressionCheckOnly(Str("1+")), ri2var::Ri2VarExceptionWrapper);
    // The result is what the assignment would yield, while n keeps the 7 set above.
    EXPECT_EQ(m_Manager->CalcExpressionCheckOnly(Str("n=9")).intValue, 9);
    EXPECT_EQ(ParamText(m_Manager, "n"), "7");
}

TEST_F(ExpressionTest, ConditionsOverUndeclaredNamesAreFalseWithBothMessages)
{
    ExpressionParser* condition = m_Manager->CreateExpressionBoolean(Str("x==1"));
    // A condition that cannot be worked out counts as false and does not throw; the reason is left
    // in the error text.
    EXPECT_FALSE(m_Manager->CalcExpressionBoolean(condition));
    std::string errors = Utf8(condition->get_ErrorMsg());
    EXPECT_NE(errors.find(MessageText(22)), std::string::npos);
    EXPECT_NE(errors.find(MessageText(23)), std::string::npos);
    // The whole error text is logged after every evaluation.
    EXPECT_GE(ErrorsContaining(MessageText(22)), 1u);

    EXPECT_TRUE(m_Manager->CalcExpressionBoolean(Str("n==3 && s==\"ab\"")));
    // A number is no condition.
    EXPECT_FALSE(m_Manager->CalcExpressionBoolean(Str("n")));
    // A bool is not taken as an integer either: the result is 0 and the failure is logged with the
    // expression's text.
    EXPECT_EQ(m_Manager->CalcExpressionInt(m_Manager->CreateExpression(Str("n==3"))), 0);
    // The condition that held above also contains n==3, so a count of 1 shows that it logged
    // nothing.
    EXPECT_EQ(ErrorsContaining("n==3"), 1u);
}

TEST_F(ExpressionTest, RandomIntegersCoverBothBounds)
{
    ExpressionParser* roll = m_Manager->CreateExpression(Str("Random(1,6)"));
    std::set<int32_t> seen;
    // The expression is parsed once and rolled anew at each calculation. With 400 rolls the chance
    // of missing one of the six numbers is about 1 in 10^31, so the test is steady in practice.
    for (int i = 0; i < 400; ++i)
        seen.insert(m_Manager->CalcExpression(roll).intValue);
    // Comparing the whole set also rules out results beyond the bounds, such as 0 or 7.
    EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ExpressionTest, WordsAndOperatorCharacters)
{
    // A quoted word with a space splits into two words, which are names.
    ExpressionParser* split = m_Manager->CreateExpression(Str("\"a b\""));
    // The two names stand side by side without an operator, which gives the same message as "1 2"
    // in the refusal table.
    EXPECT_NE(Utf8(split->get_ErrorMsg()).find(MessageText(24)), std::string::npos);
    // The dot has to stay part of a word, or 1.5 would be split in two.
    EXPECT_FALSE(ExpressionToken::IsOperatorChar(u'.'));
    EXPECT_FALSE(ExpressionToken::IsOperatorChar(u'"'));
    EXPECT_TRUE(ExpressionToken::IsOperatorChar(u'|'));
    EXPECT_TRUE(ExpressionToken::IsOperatorChar(u' '));
    // An exponent without digits is no number, so the word falls back to a name, whereas 1e5 reads
    // as a float.
    EXPECT_EQ(ExpressionToken::CreateToken(Str("1e"))->get_Type(), ExpressionToken::TokenType::Variable);
    // The word true is recognised in capitals as well.
    EXPECT_EQ(ExpressionToken::CreateToken(Str("TRUE"))->get_Value().boolValue, true);
}
} // namespace
