#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace
{
const char kInvalidHeader[] = "Fatal error while reading file. Header is invalid!";

// Appends one recursive-encoded node record (format "other": six integers).
void AppendRecord(std::vector<uint8_t>& out, const std::string& type, const std::string& name, int32_t byteSize,
                  uint32_t children)
{
    out.insert(out.end(), type.begin(), type.end());
    out.push_back(0);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    const int32_t fields[] = {byteSize, 0, 0, 1, 0, int32_t(children)};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(fields);
    out.insert(out.end(), bytes, bytes + sizeof(fields));
}

// A chain of nodes, each the only child of the one before.
std::vector<uint8_t> NestedChain(int depth)
{
    std::vector<uint8_t> out;
    for (int level = 0; level < depth; ++level)
        AppendRecord(out, "Nested", "n", -1, level + 1 < depth ? 1 : 0);
    return out;
}

bool Decode(const std::vector<uint8_t>& bytes, int32_t version, bool swap, TypeTree& tree, size_t* consumed = nullptr)
{
    const uint8_t* cursor = bytes.data();
    const bool read = ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), version, swap);
    if (consumed != nullptr)
        *consumed = size_t(cursor - bytes.data());
    return read;
}

class TypeTreeDecodeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSerializeTestSetup();
        SerializeFixture* fixture = CreateTestObject<SerializeFixture>(SerializeFixtureClassID::Current);
        GenerateTypeTree(*fixture, m_Tree, 0);
        DeleteObject(fixture);
    }

    TypeTree m_Tree;
};
} // namespace

TEST_F(TypeTreeDecodeTest, EveryEncodingDecodesInEitherByteOrder)
{
    for (int32_t version : {2, 3, 5, 9, 10, 11, 12, 17})
    {
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "format " << version << (bigEndian ? " big" : " little"));
            std::vector<uint8_t> bytes;
            AppendTypeTree(m_Tree, uint32_t(version), bigEndian, bytes);
            bytes.push_back(0xAB); // what follows the tree stays unread

            TypeTree decoded;
            size_t consumed = 0;
            ASSERT_TRUE(Decode(bytes, version, bigEndian, decoded, &consumed));
            EXPECT_EQ(bytes.size() - 1, consumed);
            ASSERT_EQ(m_Tree.GetNodeCount(), decoded.GetNodeCount());
            for (int32_t i = 0; i < m_Tree.GetNodeCount(); ++i)
            {
                const TypeTreeIterator expected(&m_Tree, i);
                const TypeTreeIterator actual(&decoded, i);
                EXPECT_STREQ(expected.GetName(), actual.GetName());
                EXPECT_STREQ(expected.GetType(), actual.GetType());
                EXPECT_EQ(expected.GetNode().m_ByteSize, actual.GetNode().m_ByteSize);
                EXPECT_EQ(expected.GetNode().m_Level, actual.GetNode().m_Level);
                EXPECT_EQ(expected.GetNode().m_IsArray, actual.GetNode().m_IsArray);
                EXPECT_EQ(expected.GetNode().m_Version, actual.GetNode().m_Version);
                // Format 3 stores neither indices nor metaflags.
                EXPECT_EQ(version == 3 ? 0u : expected.GetNode().m_MetaFlag, actual.GetNode().m_MetaFlag);
                EXPECT_EQ(version == 3 ? -1 : expected.GetNode().m_Index, actual.GetNode().m_Index);
            }
            if (version != 3)
            {
                EXPECT_TRUE(IsSameTypeTree(m_Tree.Root(), decoded.Root()));
            }
        }
    }
}

TEST_F(TypeTreeDecodeTest, RecursiveRecordsHaveTheWidthOfTheirFormat)
{
    TypeTree single;
    single.SetTypeString(single.Root(), "int");
    single.SetNameString(single.Root(), "x");
    const size_t names = 4 + 2; // "int" and "x" with terminators
    for (const auto& [version, integers] : std::vector<std::pair<uint32_t, size_t>>{{2, 7}, {3, 4}, {4, 6}, {11, 6}})
    {
        std::vector<uint8_t> bytes;
        AppendTypeTree(single, version, false, bytes);
        EXPECT_EQ(names + 4 * integers, bytes.size()) << "format " << version;
    }

    // Old files name 32-bit integers differently.
    std::vector<uint8_t> old;
    AppendRecord(old, "Base", "Base", 8, 2);
    AppendRecord(old, "SInt32", "a", 4, 0);
    AppendRecord(old, "UInt32", "b", 4, 0);
    TypeTree decoded;
    ASSERT_TRUE(Decode(old, 5, false, decoded));
    EXPECT_STREQ("int", FindTypeTreeNodeByPath(decoded.Root(), "a").GetType());
    EXPECT_STREQ("unsigned int", FindTypeTreeNodeByPath(decoded.Root(), "b").GetType());
}

TEST_F(TypeTreeDecodeTest, TreesTooDeepOrTooWideAreAnInvalidHeader)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
    };
    std::vector<uint8_t> wide;
    AppendRecord(wide, "Base", "Base", -1, 5001);
    std::vector<uint8_t> widest;
    AppendRecord(widest, "Base", "Base", -1, 5000);
    for (int i = 0; i < 5000; ++i)
        AppendRecord(widest, "int", "v", 4, 0);
    const Case cases[] = {
        {"49 levels below the root", NestedChain(50), true},
        {"50 levels below the root", NestedChain(51), false},
        {"5,000 children", widest, true},
        {"5,001 children", wide, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        TypeTree tree;
        EXPECT_EQ(c.read, Decode(c.bytes, 5, false, tree));
        EXPECT_EQ(c.read ? 0u : 1u, log.CountContaining(kInvalidHeader));
    }
}

TEST_F(TypeTreeDecodeTest, TruncatedOrUnterminatedTreesFailWithoutMessages)
{
    std::vector<uint8_t> blob;
    AppendTypeTree(m_Tree, 17, false, blob);
    std::vector<uint8_t> recursive;
    AppendTypeTree(m_Tree, 5, false, recursive);
    std::vector<uint8_t> unterminated = {'B', 'a', 's', 'e'};

    LogCapture log;
    for (size_t cut : {size_t(0), size_t(7), size_t(8), blob.size() / 2, blob.size() - 1})
    {
        TypeTree tree;
        EXPECT_FALSE(Decode(std::vector<uint8_t>(blob.begin(), blob.begin() + long(cut)), 17, false, tree))
            << "blob cut at " << cut;
    }
    for (size_t cut : {size_t(0), size_t(3), recursive.size() / 2, recursive.size() - 1})
    {
        TypeTree tree;
        EXPECT_FALSE(Decode(std::vector<uint8_t>(recursive.begin(), recursive.begin() + long(cut)), 5, false, tree))
            << "recursive cut at " << cut;
    }
    TypeTree tree;
    EXPECT_FALSE(Decode(unterminated, 5, false, tree));

    // A declared string size that runs past the end; a huge node count.
    std::vector<uint8_t> longStrings = blob;
    longStrings[4] = 0xFF;
    longStrings[5] = 0xFF;
    EXPECT_FALSE(Decode(longStrings, 17, false, tree));
    std::vector<uint8_t> manyNodes = blob;
    manyNodes[3] = 0x7F;
    EXPECT_FALSE(Decode(manyNodes, 17, false, tree));
    EXPECT_EQ(0u, log.Count());
}

TEST_F(TypeTreeDecodeTest, NamesOutsideTheBuffersReadAsEmpty)
{
    std::vector<uint8_t> blob;
    AppendTypeTree(m_Tree, 17, false, blob);
    // Node 0's name: an offset far past the string buffer; node 1's type: past the table.
    const uint32_t farOffset = 0x00FFFFFF;
    const uint32_t farCommon = 0x80FFFFFF;
    memcpy(blob.data() + 8 + 8, &farOffset, 4);
    memcpy(blob.data() + 8 + 24 + 4, &farCommon, 4);
    TypeTree tree;
    ASSERT_TRUE(Decode(blob, 17, false, tree));
    EXPECT_STREQ("", tree.Root().GetName());
    EXPECT_STREQ("", TypeTreeIterator(&tree, 1).GetType());
}

TEST_F(TypeTreeDecodeTest, RecursiveDecodesOnTwoThreadsStress)
{
    // Each decode guards its own nesting: deep trees decoded at the same time on
    // two threads never trip each other's limit.
    const std::vector<uint8_t> deep = NestedChain(49);
    LogCapture log;
    std::atomic<int> failures{0};
    auto decodeMany = [&]
    {
        for (int i = 0; i < 300; ++i)
        {
            TypeTree tree;
            if (!Decode(deep, 5, false, tree))
                ++failures;
        }
    };
    std::thread other(decodeMany);
    decodeMany();
    other.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0u, log.CountContaining(kInvalidHeader));
}

// Fields are matched by name and a field the tree does not describe keeps its
// default: a tree damaged into a shape no writer lays out would read as a valid
// object of defaults. Such a tree fails to decode.
TEST_F(TypeTreeDecodeTest, TreesNoWriterLaysOutFailToDecode)
{
    int32_t array = -1;
    int32_t container = -1;
    for (int32_t i = 0; i < m_Tree.GetNodeCount() && (array < 0 || container < 0); ++i)
    {
        if (m_Tree.GetNode(i).m_IsArray != 0 && array < 0)
            array = i;
        if (strcmp(TypeTreeIterator(&m_Tree, i).GetType(), "vector") == 0 && container < 0)
            container = i;
    }
    ASSERT_GE(array, 0);
    ASSERT_GE(container, 0);
    struct Case
    {
        const char* what;
        std::function<void(TypeTree&)> damage;
    };
    const Case cases[] = {
        {"an array node without its array flag", [&](TypeTree& t) { t.GetNode(array).m_IsArray = 0; }},
        {"an array whose first child is not its size",
         [&](TypeTree& t) { t.SetNameString(TypeTreeIterator(&t, array + 1), "count"); }},
        {"a vector holding no array", [&](TypeTree& t) { t.GetNode(container + 1).m_IsArray = 0; }},
        {"an array node of another type",
         [&](TypeTree& t) { t.SetTypeString(TypeTreeIterator(&t, array), "AssetBundle"); }},
        {"a node two levels below the one before", [&](TypeTree& t) { t.GetNode(2).m_Level += 2; }},
        {"a second root", [&](TypeTree& t) { t.GetNode(t.GetNodeCount() - 1).m_Level = 0; }},
        {"a size below -1", [&](TypeTree& t) { t.GetNode(1).m_ByteSize = -2147483426; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TypeTree damaged = m_Tree;
        c.damage(damaged);
        std::vector<uint8_t> bytes;
        AppendTypeTree(damaged, 17, false, bytes);
        TypeTree tree;
        EXPECT_FALSE(Decode(bytes, 17, false, tree));
    }
}
