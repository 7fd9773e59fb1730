// The small support types of the engine interface: native references compared by
// pointer, the float limits, composite formatting and the data-only attributes.

#include "Managed/Engine/FloatLimits.h"
#include "Managed/Engine/InspectorAttributes.h"
#include "Managed/Engine/NativeRefBase.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

using RovedEngine::NativeRefBase;

namespace
{
class SupportTypesTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { StartScriptingRuntimeForTests(); }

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
    const Case cases[] = {
        {nullptr, nullptr, true}, {gone, nullptr, true},    {nullptr, gone, true},   {first, nullptr, false},
        {first, sameRecord, true}, {first, other, false},   {gone, NewRef(0), true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(NativeRefBase::op_Equality(cases[i].x, cases[i].y), cases[i].equal);
        EXPECT_EQ(NativeRefBase::op_Inequality(cases[i].x, cases[i].y), !cases[i].equal);
    }
    // Equals counts an object of another type as null.
    EXPECT_TRUE(first->Equals(reinterpret_cast<System::Object*>(sameRecord)));
    EXPECT_FALSE(first->Equals(reinterpret_cast<System::Object*>(ri2var::StringNew("x"))));
    EXPECT_TRUE(gone->Equals(reinterpret_cast<System::Object*>(ri2var::StringNew("x"))));
    EXPECT_EQ(NewRef(0x1'0000'0002)->GetHashCode(), 2);
}

TEST_F(SupportTypesTest, FloatLimitsHoldTheSmallestNormalAndDenormalAndFlushToZero)
{
    EXPECT_EQ(std::bit_cast<uint32_t>(RovedEngine::FloatLimits::Epsilon()), 0x00800000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(float(RovedEngine::FloatLimits::minDenormal)), 0x00000001u);
    EXPECT_TRUE(RovedEngine::FloatLimits::flushToZeroEnabled);
}

TEST_F(SupportTypesTest, FormattingAndAttributesKeepWhatTheyAreGiven)
{
    auto* args = ri2var::NewArray<System::Object*>(2);
    args->Data()[0] = reinterpret_cast<System::Object*>(ri2var::StringNew("a"));
    args->Data()[1] = ri2var::Box<int32_t>(7);
    EXPECT_EQ(Text(RovedEngine::StringFormatting::Format(ri2var::StringNew("{1}-{0}"), args)), "7-a");

    EXPECT_EQ(ri2var::New<RovedEngine::InspectorSpaceAttribute>()->size, 8.0f);
    EXPECT_EQ(ri2var::New<RovedEngine::InspectorSpaceAttribute>(3.5f)->size, 3.5f);
    auto* pair = ri2var::New<RovedEngine::InspectorIntPairAttribute>(3, 10);
    EXPECT_EQ(pair->first, 3);
    EXPECT_EQ(pair->second, 10);
    auto* rule = ri2var::New<RovedEngine::TypeRuleAttribute>(ri2var::StringNew("Sealed"));
    EXPECT_EQ(Text(ri2var::CallVirtual<&System::Object::ToString>(reinterpret_cast<System::Object*>(rule))), "Sealed");
}
