// Virtual and interface dispatch, and invocation through the argument-pointer block.

#include "Tests/External/ManagedRuntime/TestClasses.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ri2var;
using namespace RuntimeTests;

namespace
{
class DispatchTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureRuntime(); }

    static std::string Text(System::Object* string) { return StringToUTF8(reinterpret_cast<System::String*>(string)); }
};
} // namespace

// CallVirtual takes a method named on the base class and runs the override of the object's own
// class, so the same &Animal::Speak gives "..." for the Animal and "Woof" for the Dog.
TEST_F(DispatchTest, VirtualCallsReachTheMostDerivedOverride)
{
    Animal* animal = New<Animal>(StringNew("Cat"), 4);
    Animal* dog = New<Dog>(StringNew("Rex"), 4);
    EXPECT_EQ(StringToUTF8(CallVirtual<&Animal::Speak>(animal)), "...");
    EXPECT_EQ(StringToUTF8(CallVirtual<&Animal::Speak>(dog)), "Woof");
    // A plain C++ call is the non-virtual base call.
    EXPECT_EQ(StringToUTF8(dog->Animal::Speak()), "...");

    const Method* speak = OwnMethod(ClassOf<Animal>(), "Speak");
    // The lookup goes from the base declaration to the override; for an object of the declaring
    // class it gives the same method back.
    EXPECT_EQ(ObjectGetVirtualMethod(dog, speak), OwnMethod(ClassOf<Dog>(), "Speak"));
    EXPECT_EQ(ObjectGetVirtualMethod(animal, speak), speak);
    // System.Object's virtuals dispatch the same way.
    EXPECT_EQ(StringToUTF8(CallVirtual<&System::Object::ToString>(animal)), "RuntimeTests.Animal");
    // Equals is named on System::Object but reaches the string's override, which compares the
    // text.
    EXPECT_TRUE(CallVirtual<&System::Object::Equals>(StringNew("a"), StringNew("a")));
}

TEST_F(DispatchTest, BoxedPrimitivesWriteTheirValue)
{
    struct Case
    {
        System::Object* boxed;
        const char* text;
    };
    // Floats are written with up to 7 significant digits and doubles with up to 15, so 3.14159265f
    // ends as 3.141593. Scientific notation starts when the whole part needs more digits than
    // that, as 1e15 does with 16 while 123456789012345 has 15, or below 0.0001. The smallest int
    // is written as a subtraction because 2147483648 does not fit in int. The last DateTime is the
    // final tick of year 9999, whose fraction of a second is dropped.
    const Case cases[] = {
        {Box(int32_t(17)), "17"},
        {Box(int32_t(-2147483647 - 1)), "-2147483648"},
        {Box(uint64_t(18446744073709551615ull)), "18446744073709551615"},
        {Box(uint8_t(200)), "200"},
        {Box(true), "True"},
        {Box(false), "False"},
        {Box(char16_t(u'x')), "x"},
        {Box(1.5f), "1.5"},
        {Box(0.1f), "0.1"},
        {Box(1.0f), "1"},
        {Box(1e10f), "1E+10"},
        {Box(3.14159265f), "3.141593"},
        {Box(0.1), "0.1"},
        {Box(3.14159265358979), "3.14159265358979"},
        {Box(1e15), "1E+15"},
        {Box(123456789012345.0), "123456789012345"},
        {Box(0.0001), "0.0001"},
        {Box(0.00001), "1E-05"},
        {Box(-2.5e-300), "-2.5E-300"},
        {Box(int64_t(-4294967296)), "-4294967296"},
        {Box(System::DateTime::FromTicks(0)), "01/01/0001 00:00:00"},
        // 2000-02-29 13:05:09, a leap day.
        {Box(System::DateTime::FromTicks((730'178LL * 86'400 + 13 * 3600 + 5 * 60 + 9) * 10'000'000)),
         "02/29/2000 13:05:09"},
        {Box(System::DateTime::FromTicksUtc(3'155'378'975'999'999'999LL)), "12/31/9999 23:59:59"},
        {Box(1.0 / 0.0), "Infinity"},
        {Box(-1.0f / 0.0f), "-Infinity"},
        {Box(std::nanf("")), "NaN"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(StringToUTF8(CallVirtual<&System::Object::ToString>(test.boxed)), test.text);
}

TEST_F(DispatchTest, InterfaceMethodsDispatchToTheImplementation)
{
    Dog* dog = New<Dog>(StringNew("Rex"), 4);
    IGreeter* greeter = As<IGreeter>(dog);
    ASSERT_NE(greeter, nullptr);
    EXPECT_EQ(StringToUTF8(greeter->Greet(StringNew("Ann"))), "Hello, Ann");
    EXPECT_EQ(As<IGreeter>(StringNew("x")), nullptr);

    const Method* greet = OwnMethod(ClassOf<IGreeter>(), "Greet");
    // Dog inherits the interface implementation, so the method found is Animal's.
    EXPECT_EQ(ObjectGetVirtualMethod(dog, greet), OwnMethod(ClassOf<Animal>(), "Greet"));
    // An interface call on an object whose class lacks it is a managed exception, not a crash.
    auto* notAGreeter = reinterpret_cast<IGreeter*>(StringNew("x"));
    // The cast skips the check that As makes, so the exception has to come from the interface
    // call's own lookup.
    EXPECT_THROW(notAGreeter->Greet(nullptr), Ri2VarExceptionWrapper);
}

TEST_F(DispatchTest, InvokerPassesValuesByAddressAndObjectsDirectly)
{
    Animal* animal = New<Animal>(StringNew("Rex"), 4);
    int32_t a = 40, b = 2;
    // Each slot holds the address of a value, so the locals must live until the call returns.
    void* arguments[] = {&a, &b};
    System::Object* result = RuntimeInvoke(OwnMethod(ClassOf<Animal>(), "Add"), animal, arguments, nullptr);
    EXPECT_EQ(Unbox<int32_t>(result), 42);

    // By-reference value: the callee changes the caller's value.
    Point point{1.0f, 2.0f};
    float factor = 3.0f;
    // By-reference and by-value arguments look alike in the block: both are addresses. The
    // callee's signature decides whether the caller's variable is changed in place, here point.x
    // from 1 to 3.
    void* scaleArguments[] = {&point, &factor};
    result = RuntimeInvoke(OwnMethod(ClassOf<Animal>(), "Scale"), animal, scaleArguments, nullptr);
    EXPECT_FLOAT_EQ(Unbox<float>(result), 9.0f);
    EXPECT_FLOAT_EQ(point.x, 3.0f);

    // For a reference type the slot is the object pointer itself, not the address of a variable
    // that holds it.
    void* greetArguments[] = {StringNew("Bo")};
    EXPECT_EQ(Text(RuntimeInvoke(OwnMethod(ClassOf<Animal>(), "Greet"), animal, greetArguments, nullptr)), "Hello, Bo");
    int32_t value = 21;
    void* staticArguments[] = {&value};
    EXPECT_EQ(Unbox<int32_t>(RuntimeInvoke(OwnMethod(ClassOf<Animal>(), "Twice"), nullptr, staticArguments, nullptr)),
              42);
    animal->m_Position = Point{5.0f, 6.0f};
    System::Object* position = RuntimeInvoke(OwnMethod(ClassOf<Animal>(), "GetPosition"), animal, nullptr, nullptr);
    EXPECT_EQ(Unbox<Point>(position).y, 6.0f);
}

TEST_F(DispatchTest, ExceptionsComeBackThroughTheExceptionSlot)
{
    Animal* animal = New<Animal>(StringNew("Rex"), 4);
    void* arguments[] = {StringNew("broken")};
    // Starts as a non-null junk pointer: the slot need not be cleared beforehand, and the checks
    // below hold only if the call wrote to it.
    System::Object* exception = reinterpret_cast<System::Object*>(1);
    System::Object* result = RuntimeInvoke(OwnMethod(ClassOf<Animal>(), "Fail"), animal, arguments, &exception);
    EXPECT_EQ(result, nullptr);
    ASSERT_TRUE(IsInstance<System::InvalidOperationException>(exception));
    EXPECT_EQ(ExceptionGetMessage(reinterpret_cast<System::Exception*>(exception)), "broken");

    // A null target of an instance method raises NullReferenceException.
    RuntimeInvoke(OwnMethod(ClassOf<Animal>(), "Greet"), nullptr, arguments, &exception);
    // The slot still held the InvalidOperationException, so this also shows that it was
    // overwritten.
    EXPECT_TRUE(IsInstance<System::NullReferenceException>(exception));
    // Without an exception slot the exception propagates.
    EXPECT_THROW(RuntimeInvoke(OwnMethod(ClassOf<Animal>(), "Fail"), animal, arguments, nullptr),
                 Ri2VarExceptionWrapper);
}

TEST_F(DispatchTest, ACheckedReferenceRaisesNullReferenceOnUseAndStandsForItsPointer)
{
    static_assert(sizeof(Ref<Animal>) == sizeof(Animal*), "laid out as the pointer field it stands for");
    Ref<Animal> missing;
    try
    {
        // The arrow raises before Speak is entered, so the next line is reached only if the null
        // check did not happen.
        missing->Speak();
        ADD_FAILURE() << "called through null";
    }
    catch (const Ri2VarExceptionWrapper& failure)
    {
        EXPECT_TRUE(IsInstance<System::NullReferenceException>(failure.GetException()));
    }
    EXPECT_TRUE(missing == nullptr);

    Dog* dog = New<Dog>(StringNew("Rex"), 4);
    Ref<Animal> rex = dog;
    // A call through the reference is a plain C++ call and runs Animal's Speak even for a Dog;
    // CallVirtual would give "Woof".
    EXPECT_EQ(StringToUTF8(rex->Speak()), "...");
    Animal* plain = rex;
    EXPECT_EQ(plain, dog);
    // Fields and results declared as one are of the managed class.
    EXPECT_EQ(TypeOf<Ref<Animal>>(), TypeOf<Animal*>());
}

TEST_F(DispatchTest, ConvertingInvokeUnboxesValueArguments)
{
    Animal* animal = New<Animal>(StringNew("Rex"), 4);
    // Every argument is an object here, with values boxed; RuntimeInvoke would want the addresses
    // of the ints instead.
    void* arguments[] = {Box(int32_t(7)), Box(int32_t(8))};
    System::Object* exception = nullptr;
    System::Object* result =
        RuntimeInvokeConverting(OwnMethod(ClassOf<Animal>(), "Add"), animal, arguments, 2, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Unbox<int32_t>(result), 15);

    // Add takes two arguments, so a count of 1 is refused although the array holds two.
    RuntimeInvokeConverting(OwnMethod(ClassOf<Animal>(), "Add"), animal, arguments, 1, &exception);
    EXPECT_TRUE(IsInstance<System::ArgumentException>(exception));
    // The string "7" is not parsed to fit the int parameter; only a box of the right type is
    // unboxed.
    void* wrongType[] = {StringNew("7"), Box(int32_t(8))};
    RuntimeInvokeConverting(OwnMethod(ClassOf<Animal>(), "Add"), animal, wrongType, 2, &exception);
    EXPECT_TRUE(IsInstance<System::InvalidCastException>(exception));
}

TEST_F(DispatchTest, AbstractInterfaceMethodsInvokeTheTargetsImplementation)
{
    Dog* dog = New<Dog>(StringNew("Rex"), 4);
    void* arguments[] = {StringNew("Ann")};
    // The interface method has no body of its own; RuntimeInvoke resolves it on the target, so no
    // ObjectGetVirtualMethod call is needed first.
    System::Object* result = RuntimeInvoke(OwnMethod(ClassOf<IGreeter>(), "Greet"), dog, arguments, nullptr);
    EXPECT_EQ(Text(result), "Hello, Ann");
}
