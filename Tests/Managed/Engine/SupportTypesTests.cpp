// The small support types of the engine interface: native references compared by
// pointer, the float limits, composite formatting and the data-only attributes.

#include "Managed/Engine/Mono/DelegateCompat.h"
#include "Managed/Engine/Math/FloatLimits.h"
#include "Managed/Engine/Mono/DataOnlyAttributes.h"
#include "Managed/Engine/Mono/NativeRefBase.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/Engine/UI/UIRecords.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>

using RovedEngine::NativeRefBase;

namespace
{
// A managed class whose static methods serve as delegate targets. Describe gives the runtime its
// name and both methods, so that reflection can report "Tick" by name. TakeInt exists for its
// parameter alone, which makes its signature unfit for a plain Action.
struct Ticker : System::Object
{
    // Static, so the count outlives a test; the test that reads it sets it to zero first.
    static inline int32_t s_Ticks;
    static void Tick() { ++s_Ticks; }
    static void TakeInt(int32_t) {}
    static void Describe(ri2var::ClassBuilder<Ticker>& c)
    {
        using Self = Ticker;
        c.Name("SupportTests", "Ticker").RI2VAR_METHOD(Tick).RI2VAR_METHOD(TakeInt);
    }
};

// The tests make managed strings, arrays and delegates, so the runtime is started once, before the
// first test of the suite.
class SupportTypesTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { StartScriptingRuntimeForTests(); }

    // Writes the address straight into the reference. The addresses are invented and serve only as
    // values to compare or hash; 0 makes a reference whose native record is gone.
    static NativeRefBase* NewRef(uintptr_t pointer)
    {
        auto* reference = ri2var::New<NativeRefBase>();
        reference->nativePtr = reinterpret_cast<void*>(pointer);
        return reference;
    }
    static std::string Text(System::String* text) { return ri2var::StringToUTF8(text); }
};
} // namespace

TEST_F(SupportTypesTest, NativeReferencesCompareByPointerAndAGoneRecordEqualsNull)
{
    NativeRefBase* gone = NewRef(0);
    NativeRefBase* first = NewRef(0x1234);
    NativeRefBase* sameRecord = NewRef(0x1234);
    NativeRefBase* other = NewRef(0x5678);
    struct Case
    {
        NativeRefBase* x;
        NativeRefBase* y;
        bool equal;
    };
    // Null and a reference holding 0 must be interchangeable on either side. The row with first
    // and sameRecord has two distinct managed objects that are equal because both hold 0x1234, and
    // the last row compares two separate gone references.
    const Case cases[] = {
        {nullptr, nullptr, true}, {gone, nullptr, true},    {nullptr, gone, true},   {first, nullptr, false},
        {first, sameRecord, true}, {first, other, false},   {gone, NewRef(0), true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(NativeRefBase::op_Equality(cases[i].x, cases[i].y), cases[i].equal);
        // Inequality is checked on the same pair, so the two operators cannot drift apart.
        EXPECT_EQ(NativeRefBase::op_Inequality(cases[i].x, cases[i].y), !cases[i].equal);
    }
    // Equals counts an object of another type as null.
    EXPECT_TRUE(first->Equals(reinterpret_cast<System::Object*>(sameRecord)));
    EXPECT_FALSE(first->Equals(reinterpret_cast<System::Object*>(ri2var::StringNew("x"))));
    // The string counts as null and gone holds a null pointer, so the two are equal; the same
    // string against first, whose pointer is set, is not.
    EXPECT_TRUE(gone->Equals(reinterpret_cast<System::Object*>(ri2var::StringNew("x"))));
    // The address has 1 in its upper 32 bits and 2 in its lower 32. A result of 2 shows that the
    // upper half is dropped; folding the halves together by XOR would give 3.
    EXPECT_EQ(NewRef(0x1'0000'0002)->GetHashCode(), 2);
}

TEST_F(SupportTypesTest, FloatLimitsHoldTheSmallestNormalAndDenormalAndFlushToZero)
{
    // Exponent field 1 with an empty mantissa, which is 2^-126, the smallest normal float.
    EXPECT_EQ(std::bit_cast<uint32_t>(RovedEngine::FloatLimits::Epsilon()), 0x00800000u);
    // Only the lowest mantissa bit is set, which is 2^-149. The bits are compared rather than the
    // floats, because a processor that flushes denormals may treat this value as equal to zero.
    EXPECT_EQ(std::bit_cast<uint32_t>(float(RovedEngine::FloatLimits::minDenormal)), 0x00000001u);
    EXPECT_TRUE(RovedEngine::FloatLimits::flushToZeroEnabled);
}

TEST_F(SupportTypesTest, FormattingAndAttributesKeepWhatTheyAreGiven)
{
    auto* args = ri2var::NewArray<System::Object*>(2);
    args->Data()[0] = reinterpret_cast<System::Object*>(ri2var::StringNew("a"));
    // The array holds object references, so the integer has to be boxed.
    args->Data()[1] = ri2var::Box<int32_t>(7);
    // The placeholders stand in reverse order: {1} takes the 7 and {0} the "a", which shows that
    // the index chooses the argument and not its position in the text.
    EXPECT_EQ(Text(RovedEngine::StringFormatting::Format(ri2var::StringNew("{1}-{0}"), args)), "7-a");

    // Made without an argument, the attribute falls back to a size of 8.
    EXPECT_EQ(ri2var::New<RovedEngine::InspectorSpaceAttribute>()->size, 8.0f);
    EXPECT_EQ(ri2var::New<RovedEngine::InspectorSpaceAttribute>(3.5f)->size, 3.5f);
    auto* pair = ri2var::New<RovedEngine::InspectorIntPairAttribute>(3, 10);
    EXPECT_EQ(pair->first, 3);
    EXPECT_EQ(pair->second, 10);
    auto* rule = ri2var::New<RovedEngine::TypeRuleAttribute>(ri2var::StringNew("Sealed"));
    // ToString is called virtually through an Object pointer, so the attribute's own text has to
    // come back and not a type name.
    EXPECT_EQ(Text(ri2var::CallVirtual<&System::Object::ToString>(reinterpret_cast<System::Object*>(rule))), "Sealed");
}

TEST_F(SupportTypesTest, DelegatesAreMadeFromTheMethodsReflectionNames)
{
    ri2var::ClassOf<Ticker>();
    auto* original = ri2var::MakeDelegate<System::Action<>, &Ticker::Tick>();
    System::Reflection::MethodInfo* method = RovedEngine::DelegateCompat::MethodOf(original);
    EXPECT_EQ(Text(method->get_Name()), "Tick");

    auto* actionType = reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<System::Action<>>()));
    auto* remade =
        reinterpret_cast<System::Action<>*>(RovedEngine::DelegateCompat::MakeDelegate(method, actionType, nullptr));
    // Starting from zero, a count of exactly 1 shows that the remade delegate reached Tick, and
    // only once.
    Ticker::s_Ticks = 0;
    remade->Invoke();
    EXPECT_EQ(Ticker::s_Ticks, 1);

    // A method whose parameters do not fit the delegate type is refused.
    System::Reflection::MethodInfo* takesInt =
        System::Reflection::MethodInfo::ForMethod(ri2var::MethodOf<&Ticker::TakeInt>());
    // TakeInt wants an int32 and Action<> passes nothing. Only the start of the text is compared,
    // so the check fixes the exception's type and leaves its message free.
    EXPECT_TRUE(ManagedExceptionOf([&] { RovedEngine::DelegateCompat::MakeDelegate(takesInt, actionType, nullptr); })
                    .starts_with("System.ArgumentException"));
}

TEST_F(SupportTypesTest, TheSimpleVertexFacesTheCameraInOpaqueWhite)
{
    using RovedEngine::UIVertex;
    const UIVertex& vertex = UIVertex::simpleVertex;
    EXPECT_EQ(vertex.normal.z, -1.0f);
    EXPECT_EQ(vertex.position.x + vertex.position.y + vertex.position.z, 0.0f);
    // Compared as one array, so a failure prints all four channels together.
    EXPECT_EQ((std::array<uint8_t, 4>{vertex.color.r, vertex.color.g, vertex.color.b, vertex.color.a}),
              (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(vertex.color.a, UIVertex::defaultColor.a);
    EXPECT_EQ(vertex.tangent.x, UIVertex::defaultTangent.x);
    EXPECT_EQ(vertex.tangent.w, -1.0f);
    EXPECT_EQ(vertex.texCoord0.x + vertex.texCoord0.y + vertex.texCoord1.x + vertex.texCoord1.y, 0.0f);
}

// An event argument passes when null or of the expected class (a subclass too);
// any other raises ArgumentException naming both types.
TEST_F(SupportTypesTest, AnEventArgumentMustBeNullOrOfTheExpectedClass)
{
    using RovedEngine::EventCallBase;
    EventCallBase::CheckArgument<System::String*>(nullptr);
    EventCallBase::CheckArgument<System::String*>(reinterpret_cast<System::Object*>(ri2var::StringNew("text")));
    EventCallBase::CheckArgument<System::Object*>(reinterpret_cast<System::Object*>(ri2var::StringNew("text")));
    // If the call below does not throw, this text stays and the last comparison fails with a
    // readable reason.
    std::string message = "(nothing raised)";
    try
    {
        EventCallBase::CheckArgument<System::String*>(ri2var::Box<int32_t>(3));
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        // Native code catches a wrapper, so the type is checked on the managed exception inside
        // it.
        EXPECT_TRUE(ri2var::IsInstance<System::ArgumentException>(
            reinterpret_cast<System::Object*>(wrapper.GetException())));
        message = ri2var::ExceptionGetMessage(wrapper.GetException());
    }
    EXPECT_EQ(message, "Passed argument of type System.Int32 does not fit this event, which expects System.String.");
}
