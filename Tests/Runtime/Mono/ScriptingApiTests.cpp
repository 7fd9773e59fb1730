// The engine's narrow surface over the runtime: method search, raisers, strings,
// and the layouts it reads.

#include "External/ManagedRuntime/Collections.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingArguments.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"

#include <gtest/gtest.h>

#include <string>

using namespace MonoTests;

namespace
{
// Exercises the scripting API against a runtime that is brought up once for the suite, with the
// classes of MonoTests.dll as subjects. The fixture turns a found method into a short text and a
// C++ throw into an exception object, so several tests can be tables of inputs and expected
// answers. One test goes the whole way round: it invokes a managed method that calls back into
// EngineRaise, which raises, and the exception comes out of the invocation. gRaisedText is the
// state that this path shares with its test.
std::string gRaisedText;

void EngineRaise(ScriptingStringPtr text)
{
    // Kept before the raise, which leaves the function by a throw. The test can then tell the text
    // that arrived from the text that ended up in the exception.
    gRaisedText = ScriptingStringToUTF8(text);
    // Passed through "%s" so that a percent sign in the text is not read as a conversion.
    RaiseArgumentException("%s", gRaisedText.c_str());
}

class ScriptingApiTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureRuntime();
        // RaiseThroughEngine reaches EngineRaise through this registration. Without it the call
        // would raise a MissingMethodException and gRaisedText would stay empty.
        RegisterInternalCall(MonoTests::EngineCalls::EngineRaise, &EngineRaise);
    }

    static ScriptingClassPtr Class(const char* name)
    {
        return ScriptingClassFromName(ScriptingGetImageByFileName("MonoTests.dll"), "MonoTests", name);
    }

    // The declaring class and parameter count of the method found, or "none".
    static std::string Found(const char* className, const char* name, int32_t count, int32_t flags)
    {
        ScriptingMethodPtr method = ScriptingClassFindMethod(Class(className), name, count, flags);
        if (method == nullptr)
            return "none";
        // The class is the one that declares the method, so an inherited method shows its base:
        // Work with one parameter, static in Derived, reads "Derived/1/static", while the instance
        // one without parameters reads "Base/0".
        return std::string(ScriptingClassGetName(ScriptingMethodGetClass(method))) + "/" +
               std::to_string(ScriptingMethodGetParameterCount(method)) +
               (ScriptingMethodIsInstance(method) ? "" : "/static");
    }

    // Takes a plain function pointer, so the lambdas given to it cannot capture. The conversion
    // has to happen inside the handler, because catch (...) names no object and only the exception
    // being handled can be asked for. Null means that nothing was thrown.
    static ScriptingExceptionPtr Raised(void (*raise)())
    {
        try
        {
            raise();
        }
        catch (...)
        {
            return ToScripting(ri2var::ExceptionFromCurrent());
        }
        return nullptr;
    }
};
} // namespace

TEST_F(ScriptingApiTest, FindMethodFollowsTheFlagRules)
{
    struct Case
    {
        const char* className;
        const char* name;
        int32_t count;
        int32_t flags;
        const char* expected;
    };
    // A count of -1 accepts any number of parameters, and the flags are bits that combine. With 2
    // | 4 a method must be static and without parameters: the static Work takes one parameter and
    // the Work without parameters is an instance method, so the answer is "none".
    const Case cases[] = {
        {"Derived", "Work", -1, 0, "Derived/1/static"}, // first of the name, most derived class first
        {"Derived", "Work", -1, 1, "Base/0"},           // instance only: the static one is skipped
        {"Derived", "Work", 1, 1, "Base/1"},            // with the parameter count
        {"Derived", "Work", -1, 2, "Derived/1/static"}, // static only
        {"Derived", "Work", -1, 4, "Base/0"},           // no parameters only
        {"Derived", "Work", -1, 2 | 4, "none"},
        {"Derived", "Helper", -1, 1, "none"}, // Helper is static
        {"Derived", "OnlyInBase", -1, 0, "Base/0"},
        {"Derived", "OnlyInBase", -1, 8, "none"}, // this class only
        {"Derived", "Pick", -1, 0, "Derived/1"},  // the open generic definition is skipped
        {"Derived", "Missing", -1, 0, "none"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
        EXPECT_EQ(Found(c.className, c.name, c.count, c.flags), c.expected);
    }
}

TEST_F(ScriptingApiTest, RaiserCutsLongMessagesAt5119Characters)
{
    // All 6000 characters reach EngineRaise and 5119 remain in the exception's message, so the 881
    // lost are cut by the raiser and not by the string conversion before it.
    const std::string text(6000, 'x');
    ScriptingInvocation invocation(Class("Calls"), "RaiseThroughEngine");
    // The exception is the expected result here, so it is not logged as well.
    invocation.logException = false;
    invocation.arguments.AddString(text.c_str());
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(gRaisedText.size(), 6000u);
    auto* managed = reinterpret_cast<System::Exception*>(ToManaged(exception));
    EXPECT_TRUE(ri2var::IsInstance<System::ArgumentException>(managed));
    EXPECT_EQ(ri2var::ExceptionGetMessage(managed), std::string(5119, 'x'));
}

TEST_F(ScriptingApiTest, RaisersCreateTheirExceptionClasses)
{
    struct Case
    {
        void (*raise)();
        const char* fullName;
        const char* message;
    };
    // The first row shows that messages are formatted, "n %d" with 1 giving "n 1". The last two
    // differ only in the message for a null: empty for an object, "(null)" for a plain pointer.
    const Case cases[] = {
        {[] { RaiseNullReferenceException("n %d", 1); }, "System.NullReferenceException", "n 1"},
        {[] { RaiseInvalidOperationException("op"); }, "System.InvalidOperationException", "op"},
        {[] { RaiseInvalidCastException("cast"); }, "System.InvalidCastException", "cast"},
        {[] { RaiseSecurityException("sec"); }, "System.Security.SecurityException", "sec"},
        {[] { RaiseRovedException("engine"); }, "RovedEngine.RovedException", "engine"},
        {[] { RaiseSystemException("System", "NotSupportedException", "ns"); }, "System.NotSupportedException", "ns"},
        {[] { RaiseNullReferenceForObject(nullptr); }, "System.NullReferenceException", ""},
        {[] { RaiseNullReferenceIfNull(static_cast<int*>(nullptr)); }, "System.NullReferenceException", "(null)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fullName);
        ScriptingExceptionPtr exception = Raised(c.raise);
        // Ends the test at a raiser that threw nothing, since the lines below read the exception.
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(ri2var::ClassGetFullName(ScriptingObjectGetClass(exception)), c.fullName);
        EXPECT_EQ(ri2var::ExceptionGetMessage(reinterpret_cast<System::Exception*>(ToManaged(exception))), c.message);
    }
    // The RovedException carries the engine's HResult.
    auto* roved = reinterpret_cast<System::Exception*>(ToManaged(Raised([] { RaiseRovedException("x"); })));
    EXPECT_EQ(roved->_HResult, -2147467261);

    // The argument's name is read from ParamName and not from the message, which is why the
    // pointer is cast to ArgumentException, the class with that property.
    auto* argumentNull =
        reinterpret_cast<System::ArgumentException*>(ToManaged(Raised([] { RaiseArgumentNullException("target"); })));
    EXPECT_TRUE(ri2var::IsInstance<System::ArgumentNullException>(argumentNull));
    EXPECT_EQ(ri2var::StringToUTF8(argumentNull->get_ParamName()), "target");
}

TEST_F(ScriptingApiTest, StringsConvertWithNullAndEmptyAsEmpty)
{
    EXPECT_EQ(ScriptingStringToUTF8(nullptr), "");
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingStringNew("")), "");
    // The first four bytes are a single character outside the basic plane. A managed string holds
    // it as two UTF-16 units, which must be joined again on the way back.
    EXPECT_EQ(ScriptingStringToUTF8(ScriptingStringNew("\xF0\x9F\x98\x80 ok")), "\xF0\x9F\x98\x80 ok");
    ScriptingStringPtr slot = nullptr;
    // These helpers take the address of the reference, as the slot may hold null and
    // ICallStringStore has to write to it.
    EXPECT_TRUE(ICallStringIsNull(&slot));
    EXPECT_EQ(ICallStringToUTF8(&slot), "");
    // The length decides and not the terminator: 2 of "abc" gives "ab".
    ICallStringStore(&slot, ScriptingStringNewWithLength("abc", 2));
    EXPECT_FALSE(ICallStringIsNull(&slot));
    EXPECT_EQ(ICallStringToUTF8(&slot), "ab");
}

TEST_F(ScriptingApiTest, UnsupportedEnumMessageNamesTypeFieldAndClass)
{
    // The field is looked up through Derived, yet the message names Base, the class that declares
    // it.
    EXPECT_EQ(FormatUnsupportedEnumTypeMessage(ScriptingClassGetField(Class("Derived"), "m_Mode")),
              "Unsupported enum type 'MonoTests.Mode' used for field 'm_Mode' in class 'Base'");
}

TEST_F(ScriptingApiTest, GenericListIsRecognisedAndItsItemsFieldFound)
{
    using System::Collections::Generic::List;
    ScriptingClassPtr list = ri2var::ClassOf<List<int32_t>>();
    EXPECT_TRUE(ScriptingClassIsGenericList(list));
    EXPECT_FALSE(ScriptingClassIsGenericList(Class("Base")));
    ScriptingFieldPtr items = ScriptingGenericListItemsField(list);
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(ScriptingFieldGetName(items), "_items");
    // A class that is no list gets null, so callers can ask without checking the class first.
    EXPECT_EQ(ScriptingGenericListItemsField(Class("Base")), nullptr);
    // The fields found by their place are the named ones, in lists of values and
    // of references alike.
    struct Place
    {
        ScriptingFieldPtr (*find)(ScriptingClassPtr);
        const char* name;
    };
    for (const Place& place : {Place{&ScriptingGenericListItemsField, "_items"},
                               Place{&ScriptingGenericListSizeField, "_size"},
                               Place{&ScriptingGenericListVersionField, "_version"}})
    {
        for (ScriptingClassPtr klass : {list, ri2var::ClassOf<List<System::Object*>>()})
            EXPECT_EQ(place.find(klass), ScriptingClassGetField(klass, place.name)) << place.name;
        EXPECT_EQ(place.find(Class("Base")), nullptr) << place.name;
    }

    // The engine fills a list through the array and the size field.
    auto* managed = ri2var::New<List<int32_t>>();
    managed->Add(5);
    // The offset counts from the start of the object, so adding it to the object's address gives
    // the place of the array reference, which is then read.
    auto* array = reinterpret_cast<ScriptingArrayPtr>(
        *reinterpret_cast<System::Object**>(reinterpret_cast<char*>(managed) + ScriptingFieldGetOffset(items)));
    // The 4 is the size of an int32_t element in bytes.
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingArrayElementPtr(array, 0, 4)), 5);
    // This is the capacity after the first Add and not the number of items, which is 1. Code that
    // reads a list through its array needs the size field to know where the items end.
    EXPECT_EQ(ScriptingArrayLength(array), 4u);
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0u);
}

TEST_F(ScriptingApiTest, ClassByNameSearchesTheCoreLibraryFirstAndNestedTypesAreListed)
{
    // The first argument names no image of the test, yet both a core library class and one from
    // MonoTests.dll are found.
    EXPECT_EQ(ScriptingFindClassByName("ignored", "System", "String"),
              ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "String"));
    EXPECT_EQ(ScriptingFindClassByName("ignored", "MonoTests", "Base"), Class("Base"));
    std::vector<ScriptingClassPtr> nested;
    ScriptingClassGetNestedTypes(Class("Derived"), nested);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_STREQ(ScriptingClassGetName(nested[0]), "Inner");
    EXPECT_EQ(ScriptingClassGetNestingClass(nested[0]), Class("Derived"));
    // The 1 is the rank, which gives one pair of brackets in the name.
    EXPECT_EQ(ScriptingTypeGetName(ScriptingClassGetType(ScriptingArrayClassGet(Class("Base"), 1))),
              "MonoTests.Base[]");
}
