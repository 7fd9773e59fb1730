// The walks of the math value types that other classes' walks hold as fields.

#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct MathValues
{
    Vector2f vector2{1.0f, -2.0f};
    Vector3f vector3{3.0f, 4.5f, -6.0f};
    Vector4f vector4{7.0f, 8.0f, 9.0f, 10.0f};
    Quaternionf rotation{0.0f, 0.6f, 0.0f, 0.8f};
    ColorRGBAf color{0.25f, 0.5f, 0.75f, 1.0f};
    Rectf rect{-1.0f, 2.0f, 30.0f, 40.0f};
    AABB bounds{Vector3f{1.0f, 2.0f, 3.0f}, Vector3f{0.5f, 0.25f, 0.125f}};

    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(vector2, "vector2");
        transfer.Transfer(vector3, "vector3", 0x800);
        transfer.Transfer(vector4, "vector4");
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(color, "color");
        transfer.Transfer(rect, "rect");
        transfer.Transfer(bounds, "bounds");
    }
};

void ExpectSameValues(const MathValues& expected, const MathValues& actual)
{
    EXPECT_EQ(expected.vector2, actual.vector2);
    EXPECT_EQ(expected.vector3, actual.vector3);
    EXPECT_EQ(expected.vector4, actual.vector4);
    EXPECT_EQ(expected.rotation, actual.rotation);
    EXPECT_EQ(expected.color, actual.color);
    EXPECT_EQ(expected.rect, actual.rect);
    EXPECT_EQ(expected.bounds, actual.bounds);
}

// A destination that shares no value with the defaults above.
MathValues Zeroed()
{
    MathValues values;
    values.vector2 = Vector2f{};
    values.vector3 = Vector3f{};
    values.vector4 = Vector4f{};
    values.rotation = Quaternionf{0.0f, 0.0f, 0.0f, 0.0f};
    values.color = ColorRGBAf{};
    values.rect = Rectf{};
    values.bounds = AABB::zero;
    return values;
}

using ValueTypeTransferTest = SerializeTest;
} // namespace

TEST_F(ValueTypeTransferTest, TypeTreesNameTheFieldsWithTheirFlagsAndVersions)
{
    MathValues values;
    const TypeTree tree = StructTypeTree(values, "MathValues");
    const TypeTreeIterator root = tree.Root();

    struct Expected
    {
        const char* path;
        const char* type;
        const char* children;
        uint32_t metaFlags;
        int32_t version;
        int32_t byteSize;
    };
    // The vectors, the quaternion and the float colour mark their own node for
    // flow-style text, not their children; the rect carries version 2.
    const Expected cases[] = {
        {"vector2", "Vector2f", "x y", kFieldFlowMappingFlag, 1, 8},
        {"vector2.y", "float", "", 0, 1, 4},
        {"vector3", "Vector3f", "x y z", 0x800 | kFieldFlowMappingFlag, 1, 12},
        {"vector3.z", "float", "", 0x800, 1, 4},
        {"vector4", "Vector4f", "x y z w", kFieldFlowMappingFlag, 1, 16},
        {"rotation", "Quaternionf", "x y z w", kFieldFlowMappingFlag, 1, 16},
        {"color", "ColorRGBA", "r g b a", kFieldFlowMappingFlag, 1, 16},
        {"color.a", "float", "", kFieldHiddenFlag, 1, 4},
        {"rect", "Rectf", "x y width height", 0, 2, 16},
        {"bounds", "AABB", "m_Center m_Extent", 0, 1, 24},
        {"bounds.m_Extent", "Vector3f", "x y z", kFieldFlowMappingFlag, 1, 12},
        {"bounds.m_Extent.x", "float", "", 0, 1, 4},
    };
    for (const Expected& expected : cases)
    {
        SCOPED_TRACE(expected.path);
        const TypeTreeIterator node = FindTypeTreeNodeByPath(root, expected.path);
        ASSERT_TRUE(node);
        EXPECT_STREQ(expected.type, node.GetType());
        EXPECT_EQ(expected.children, TypeTreeChildNames(node));
        EXPECT_EQ(expected.metaFlags, node.GetNode().m_MetaFlag);
        EXPECT_EQ(expected.version, node.GetNode().m_Version);
        EXPECT_EQ(expected.byteSize, node.GetNode().m_ByteSize);
    }
    EXPECT_EQ(108, root.GetNode().m_ByteSize) << "plain floats, no padding";
}

TEST_F(ValueTypeTransferTest, ValuesRoundTripInBothByteOrdersAndThroughTheConvertingRead)
{
    MathValues written;
    const std::vector<uint8_t> bytes = WriteStructBytes(written);
    ASSERT_EQ(108u, bytes.size());
    float firstFloat;
    std::memcpy(&firstFloat, bytes.data(), sizeof firstFloat);
    EXPECT_EQ(1.0f, firstFloat) << "vector2.x comes first";

    MathValues native = Zeroed();
    EXPECT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, native));
    ExpectSameValues(written, native);

    const TypeTree tree = StructTypeTree(written, "MathValues");
    std::vector<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    ASSERT_NE(bytes, swapped);
    MathValues fromSwapped = Zeroed();
    EXPECT_TRUE(ReadStructBytes<SwappedBinaryReadTransfer>(swapped, fromSwapped));
    ExpectSameValues(written, fromSwapped);

    for (const bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "native");
        MathValues converted = Zeroed();
        EXPECT_EQ(108u, ConvertStructBytes(swap ? swapped : bytes, tree, converted, "MathValues",
                                           swap ? uint32_t(kTransferSwapEndianness) : 0u));
        ExpectSameValues(written, converted);
    }
}

namespace
{
struct ProbeValue
{
    SphericalHarmonicsL2 sh;
    template <class T> void Transfer(T& transfer) { transfer.Transfer(sh, "sh"); }
};

// A stored layout that lost the last coefficients: the converting read keeps them.
struct FirstCoefficientOnly
{
    float first = 2.5f;
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    template <class T> void Transfer(T& transfer) { transfer.Transfer(first, "sh[ 0]"); }
};
struct ShortProbeValue
{
    FirstCoefficientOnly sh;
    template <class T> void Transfer(T& transfer) { transfer.Transfer(sh, "sh"); }
};
} // namespace

TEST_F(ValueTypeTransferTest, SphericalHarmonicsAreTwentySevenNamedFloats)
{
    ProbeValue written;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        written.sh.sh[i] = float(i) + 0.5f;
    const TypeTree tree = StructTypeTree(written, "ProbeValue");
    const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), "sh");
    ASSERT_TRUE(node);
    EXPECT_STREQ("SphericalHarmonicsL2", node.GetType());
    EXPECT_EQ(108, node.GetNode().m_ByteSize);
    const std::string names = TypeTreeChildNames(node);
    EXPECT_EQ(0u, names.find("sh[ 0] sh[ 1] sh[ 2]"));
    EXPECT_NE(std::string::npos, names.find("sh[ 9] sh[10]"));
    EXPECT_EQ(names.size() - 6, names.rfind("sh[26]"));
    EXPECT_STREQ("float", FindTypeTreeNodeByPath(tree.Root(), "sh.sh[26]").GetType());

    const std::vector<uint8_t> bytes = WriteStructBytes(written);
    ASSERT_EQ(108u, bytes.size());
    ProbeValue native;
    EXPECT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, native));
    EXPECT_EQ(written.sh, native.sh);
    std::vector<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    ProbeValue fromSwapped;
    EXPECT_TRUE(ReadStructBytes<SwappedBinaryReadTransfer>(swapped, fromSwapped));
    EXPECT_EQ(written.sh, fromSwapped.sh);
    ProbeValue converted;
    ConvertStructBytes(bytes, tree, converted, "ProbeValue");
    EXPECT_EQ(written.sh, converted.sh);

    ShortProbeValue shortValue;
    ProbeValue partial = written;
    ConvertStructBytes(WriteStructBytes(shortValue), StructTypeTree(shortValue, "ProbeValue"), partial, "ProbeValue");
    EXPECT_EQ(2.5f, partial.sh.sh[0]);
    EXPECT_EQ(written.sh.sh[26], partial.sh.sh[26]) << "absent coefficients keep their value";
}
