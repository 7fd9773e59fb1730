// The engine API's plain records (HostData, HumanBone) crossing to native code, and
// what its attribute classes hold.

#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Networking/HostData.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace RovedEngine;

namespace
{
class RecordsAndAttributesTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { StartScriptingRuntimeForTests(); }
};

// HumanBone's native layout: two texts, then the limit record field by field.
struct NativeHumanBone
{
    // Order and sizes must follow the managed record exactly, since the marshalling writes into
    // this struct as raw memory.
    char* boneName;
    char* humanName;
    float min[3];
    float max[3];
    float center[3];
    float axisLength;
    // A four-byte integer like the record's own flag, not a one-byte bool, which would change the
    // layout.
    int32_t useDefaultValues;
};
} // namespace

TEST_F(RecordsAndAttributesTest, HostDataIsRefusedAtTheBorderAndReadsItsIntegerFlagsAsBools)
{
    HostData* host = ri2var::New<HostData>();
    // Any nonzero value reads as true, not just 1. The setter, in contrast, stores exactly 1 for
    // true.
    host->m_Nat = 7;
    EXPECT_TRUE(host->get_useNat());
    host->set_passwordProtected(true);
    EXPECT_EQ(host->m_PasswordProtected, 1);
    host->set_useNat(false);
    EXPECT_FALSE(host->get_useNat());

    const char* refusal = "MarshalDirectiveException: Cannot marshal field 'm_IP' of type 'HostData'.";
    // Even asking for the size is refused, so a caller learns of it before it has allocated a
    // buffer.
    EXPECT_EQ(RaisedManagedException([] { ri2var::MarshalNativeSize(ri2var::ClassOf<HostData>()); }), refusal);
    // Filled with a nonzero pattern so that a stray write shows up, including one that writes
    // zeros.
    std::vector<char> native(256, '\x5A');
    const std::vector<char> untouched = native;
    EXPECT_EQ(RaisedManagedException([&] { ri2var::MarshalToNative(host, native.data()); }), refusal);
    EXPECT_EQ(RaisedManagedException([&] { ri2var::MarshalFromNative(native.data(), host); }), refusal);
    // The refusal comes before the first byte is written, so the buffer is not left half
    // converted.
    EXPECT_EQ(native, untouched);
}

TEST_F(RecordsAndAttributesTest, HumanBoneConvertsFieldByFieldAndItsReleaseFreesTheTexts)
{
    ri2var::Class* klass = ri2var::ClassOf<HumanBone>();
    // Must hold before the struct is handed over as a buffer: with a larger native size
    // MarshalToNative would write past its end.
    ASSERT_EQ(ri2var::MarshalNativeSize(klass), sizeof(NativeHumanBone));
    HumanBone bone{};
    bone.m_BoneName = ri2var::StringNew("Hips");
    bone.m_HumanName = nullptr;
    // The values run in the order min, max, center, axis length, flag. So max[1] is 5 and
    // center[2] is 9 in the checks below.
    bone.limit = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 0.5f, 1};
    System::Object* boxed = ri2var::Box(bone);

    NativeHumanBone native{};
    ri2var::MarshalToNative(boxed, &native);
    ASSERT_NE(native.boneName, nullptr);
    EXPECT_STREQ(native.boneName, "Hips");
    // A null text crosses as a null pointer and not as an empty string, and it comes back as null
    // as well.
    EXPECT_EQ(native.humanName, nullptr);
    EXPECT_EQ(native.max[1], 5.0f);
    EXPECT_EQ(native.center[2], 9.0f);
    EXPECT_EQ(native.axisLength, 0.5f);
    EXPECT_EQ(native.useDefaultValues, 1);

    // Changed on the native side only, so finding -1 in the result proves that the values were
    // read from the struct.
    native.min[0] = -1.0f;
    // The conversion fills an existing object, so an empty bone is boxed first and unboxed again
    // afterwards.
    System::Object* back = ri2var::Box(HumanBone{});
    ri2var::MarshalFromNative(&native, back);
    const HumanBone read = ri2var::Unbox<HumanBone>(back);
    EXPECT_EQ(ri2var::StringToUTF8(read.m_BoneName), "Hips");
    EXPECT_EQ(read.m_HumanName, nullptr);
    EXPECT_EQ(read.limit.m_Min.x, -1.0f);
    EXPECT_EQ(read.limit.m_Center.z, 9.0f);

    // The text in boneName was allocated by MarshalToNative and has to be given back through this
    // call. It also sets the pointers to null, so they do not dangle.
    ri2var::MarshalReleaseNative(klass, &native);
    EXPECT_EQ(native.boneName, nullptr);
    EXPECT_EQ(native.humanName, nullptr);
}

TEST_F(RecordsAndAttributesTest, AttributesHoldTheirArgumentsAndDefaults)
{
    EXPECT_EQ(ri2var::New<StructAlignmentAttribute>()->alignment, 1);

    // One required type fills the first of the three slots.
    System::Type* objectType =
        reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<RovedEngine::Object>()));
    auto* required = ri2var::New<RequiresComponentsAttribute>(objectType);
    EXPECT_EQ(required->get_requiredType(), objectType);
    EXPECT_EQ(required->m_Type1, nullptr);
    EXPECT_EQ(required->m_Type2, nullptr);

    auto* range = ri2var::New<InspectorRangeAttribute>(0.25f, 4.0f);
    EXPECT_EQ(range->min, 0.25f);
    EXPECT_EQ(range->max, 4.0f);
    // A derived attribute counts as an instance of its base, so code that looks for the base finds
    // the range too.
    EXPECT_TRUE(ri2var::IsInstance<InspectorPropertyAttribute>(range));

    auto* former = ri2var::New<Serialization::FormerlySerializedAsAttribute>(ri2var::StringNew("m_Old"));
    EXPECT_EQ(ri2var::StringToUTF8(former->get_formerName()), "m_Old");

    // The class stores only a description of each attribute. The object itself is made by
    // CreateAttributeInstance below.
    const std::vector<ri2var::CustomAttribute>& obsolete = ri2var::ClassOf<SerializePrivateVariables>()->attributes;
    // ASSERT stops the test here if the list is empty, before obsolete[0] is read.
    ASSERT_EQ(obsolete.size(), 1u);
    auto* message = ri2var::Cast<System::ObsoleteAttribute>(ri2var::CreateAttributeInstance(obsolete[0]));
    EXPECT_EQ(ri2var::StringToUTF8(message->get_Message()),
              "Use SerializeField on the private variables that you want to be serialized instead");
}
