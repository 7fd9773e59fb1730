#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>

// ---- Fixture and stored structures ----

namespace
{
const char kOutOfBounds[] = "[Position out of bounds!]";

void FillFixture(SerializeFixture& fixture, int32_t referenceID)
{
    fixture.SetName("fixture name");
    fixture.m_Flag = true;
    fixture.m_Count = -123456;
    fixture.m_Text = "some text of 23 letters";
    fixture.m_Numbers = {1, -2, 300000};
    fixture.m_Words = {"", "a", "three"};
    fixture.m_Reference = PPtr<Object>(referenceID);
    fixture.m_Scale = 2.5f;
    fixture.m_Small = 0xBEEF;
    fixture.m_Entries = {{EngineString("k1"), 10}, {EngineString("key two"), -20}};
    fixture.m_Samples = {0.25f, -1.0f, 1e10f};
}

void ExpectSameFields(const SerializeFixture& expected, const SerializeFixture& actual)
{
    EXPECT_STREQ(expected.GetName(), actual.GetName());
    EXPECT_EQ(expected.m_Flag, actual.m_Flag);
    EXPECT_EQ(expected.m_Count, actual.m_Count);
    EXPECT_EQ(expected.m_Text.str(), actual.m_Text.str());
    EXPECT_EQ(expected.m_Numbers, actual.m_Numbers);
    EXPECT_EQ(expected.m_Words, actual.m_Words);
    EXPECT_EQ(expected.m_Reference.GetInstanceID(), actual.m_Reference.GetInstanceID());
    EXPECT_EQ(expected.m_Scale, actual.m_Scale);
    EXPECT_EQ(expected.m_Small, actual.m_Small);
    EXPECT_EQ(expected.m_Entries, actual.m_Entries);
    EXPECT_EQ(std::vector<float>(expected.m_Samples.begin(), expected.m_Samples.end()),
              std::vector<float>(actual.m_Samples.begin(), actual.m_Samples.end()));
}

template <class Reader> uint64_t ReadObjectBytes(const std::vector<uint8_t>& bytes, Object& object, uint32_t options)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    Reader transfer(options);
    transfer.GetCursor().Init(source, 0, bytes.size());
    if constexpr (Reader::kSwapsBytes)
        object.TransferSwappedRead(transfer);
    else
        object.TransferRead(transfer);
    return transfer.GetCursor().End();
}

class TransferTest : public SerializeTest
{
protected:
    SerializeFixture* NewFixture() { return New<SerializeFixture>(SerializeFixtureClassID::Current); }
};

// Plain structures for the encoding cases.
struct BoolThenInt
{
    bool flag = true;
    int32_t value = 0x01020304;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Transfer(value, "value");
    }
};

struct AlignedBoolThenInt
{
    bool flag = true;
    int32_t value = 0x01020304;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(value, "value");
    }
};

struct OneString
{
    std::string text;
    template <class T> void Transfer(T& transfer) { transfer.Transfer(text, "text"); }
};

struct OneReference
{
    PPtr<Object> reference;
    template <class T> void Transfer(T& transfer) { transfer.Transfer(reference, "reference"); }
};

struct ShortList
{
    std::vector<int16_t> values{1, 2};
    template <class T> void Transfer(T& transfer) { transfer.Transfer(values, "values"); }
};

struct Blob
{
    std::vector<uint8_t> bytes;
    int32_t after = 7;
    template <class T> void Transfer(T& transfer)
    {
        int32_t size = int32_t(bytes.size());
        transfer.TransferTypelessDataSize(size, "blob");
        if constexpr (T::kIsReading)
            bytes.resize(size_t(size));
        transfer.TransferTypelessDataBytes(size, bytes.data());
        transfer.Transfer(after, "after");
    }
};

struct FlaggedRoot
{
    bool flag = false;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(flag, "flag", 0x8000 | 0x1000);
        transfer.Align();
    }
};

struct Curves
{
    float m_CurveX = 0;
    std::vector<float> m_Curve;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_CurveX, "m_CurveX");
        transfer.Transfer(m_Curve, "m_Curve");
    }
};

struct Streamed
{
    StreamingInfo info;
    template <class T> void Transfer(T& transfer) { transfer.TransferStreamingInfo("m_StreamData", info); }
};
} // namespace

// ---- Encodings ----

TEST_F(TransferTest, FixtureRoundTripsThroughTheNativeAndTheSwappedReader)
{
    SerializeFixture* target = NewFixture();
    SerializeFixture* written = NewFixture();
    FillFixture(*written, target->GetInstanceID());

    FixtureReferenceTable references;
    references.Add(target->GetInstanceID(), 0, 42);
    const std::vector<uint8_t> native = WriteObjectBytes(*written, kTransferFileReferences);

    SerializeFixture* read = NewFixture();
    EXPECT_EQ(native.size(), ReadObjectBytes<BinaryReadTransfer>(native, *read, kTransferFileReferences));
    ExpectSameFields(*written, *read);

    // The same object stored big-endian, read back with every scalar reversed.
    TypeTree tree;
    GenerateTypeTree(*written, tree, 0);
    std::vector<uint8_t> swapped = native;
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    EXPECT_NE(native, swapped);
    SerializeFixture* swappedRead = NewFixture();
    EXPECT_EQ(swapped.size(),
              ReadObjectBytes<SwappedBinaryReadTransfer>(swapped, *swappedRead, kTransferFileReferences));
    ExpectSameFields(*written, *swappedRead);
}

TEST_F(TransferTest, ReferencesAreFileIdentifiersOnlyUnderTheFileOption)
{
    SerializeFixture* target = NewFixture();
    FixtureReferenceTable references;
    references.Add(target->GetInstanceID(), 2, 0x0102030405LL);

    OneReference data{PPtr<Object>(target->GetInstanceID())};
    const std::vector<uint8_t> mapped = WriteStructBytes(data, kTransferFileReferences);
    const std::vector<uint8_t> expected = {2, 0, 0, 0, 0x05, 0x04, 0x03, 0x02, 0x01, 0, 0, 0};
    EXPECT_EQ(expected, mapped);

    const std::vector<uint8_t> plain = WriteStructBytes(data);
    int32_t storedID;
    memcpy(&storedID, plain.data(), 4);
    EXPECT_EQ(target->GetInstanceID(), storedID) << "without the option the instance ID itself is stored";
    EXPECT_EQ(std::vector<uint8_t>(8, 0), std::vector<uint8_t>(plain.begin() + 4, plain.end()));

    OneReference read;
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(mapped, read, kTransferFileReferences));
    EXPECT_EQ(target->GetInstanceID(), read.reference.GetInstanceID());
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(plain, read));
    EXPECT_EQ(target->GetInstanceID(), read.reference.GetInstanceID());

    OneReference null;
    EXPECT_EQ(std::vector<uint8_t>(12, 0), WriteStructBytes(null, kTransferFileReferences));
}

TEST_F(TransferTest, TheWalkNotTheEncodingDecidesThePadding)
{
    BoolThenInt packed;
    EXPECT_EQ((std::vector<uint8_t>{1, 4, 3, 2, 1}), WriteStructBytes(packed));
    AlignedBoolThenInt aligned;
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0, 4, 3, 2, 1}), WriteStructBytes(aligned));

    OneString empty;
    EXPECT_EQ(std::vector<uint8_t>(4, 0), WriteStructBytes(empty));
    OneString five{"hello"};
    EXPECT_EQ((std::vector<uint8_t>{5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0}), WriteStructBytes(five));

    ShortList list;
    EXPECT_EQ((std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 2, 0}), WriteStructBytes(list));

    Streamed streamed;
    streamed.info = StreamingInfo{16, 32, EngineString("res")};
    EXPECT_EQ((std::vector<uint8_t>{16, 0, 0, 0, 32, 0, 0, 0, 3, 0, 0, 0, 'r', 'e', 's', 0}),
              WriteStructBytes(streamed));
    Streamed streamedRead;
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(WriteStructBytes(streamed), streamedRead));
    EXPECT_EQ(32u, streamedRead.info.size);
    EXPECT_EQ("res", streamedRead.info.path.str());
}

TEST_F(TransferTest, BlobsAreCountBytesAndPaddingAndAnEmptyOneEndsAfterItsCount)
{
    Blob blob;
    blob.bytes = {9, 8, 7, 6, 5};
    const std::vector<uint8_t> written = WriteStructBytes(blob);
    EXPECT_EQ((std::vector<uint8_t>{5, 0, 0, 0, 9, 8, 7, 6, 5, 0, 0, 0, 7, 0, 0, 0}), written);
    Blob read;
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(written, read));
    EXPECT_EQ(blob.bytes, read.bytes);
    EXPECT_EQ(7, read.after);

    // A reader meeting a size of 0 reads nothing more and does not align.
    const std::vector<uint8_t> empty = {0, 0, 0, 0, 7, 0, 0, 0};
    Blob emptyRead;
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(empty, emptyRead));
    EXPECT_TRUE(emptyRead.bytes.empty());
    EXPECT_EQ(7, emptyRead.after);
}

TEST_F(TransferTest, CorruptCountsAreRefusedBeforeAnythingIsSized)
{
    const std::vector<uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
    const std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0};
    const std::vector<uint8_t> oneTooMany = {3, 0, 0, 0, 1, 0, 2, 0}; // three shorts in four bytes
    for (const std::vector<uint8_t>* bytes : {&negative, &huge, &oneTooMany})
    {
        LogCapture log;
        ShortList list;
        EXPECT_FALSE(ReadStructBytes<BinaryReadTransfer>(*bytes, list));
        EXPECT_TRUE(list.values.empty());
        EXPECT_EQ(1u, log.CountContaining(kOutOfBounds)) << "one report, however the walk goes on";
    }
    for (const std::vector<uint8_t>* bytes : {&negative, &huge})
    {
        OneString text;
        EXPECT_FALSE(ReadStructBytes<SwappedBinaryReadTransfer>(*bytes, text));
        EXPECT_TRUE(text.text.empty());
        Blob blob;
        EXPECT_FALSE(ReadStructBytes<BinaryReadTransfer>(*bytes, blob));
        EXPECT_TRUE(blob.bytes.empty());
    }
}

// ---- Type trees ----

TEST_F(TransferTest, TypeTreeOfTheFixtureCarriesFlagsInternedNamesIndicesAndOffsets)
{
    SerializeFixture* fixture = NewFixture();
    TypeTree tree;
    GenerateTypeTree(*fixture, tree, 0);

    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Base", root.GetName());
    EXPECT_STREQ("SerializeFixture", root.GetType());
    EXPECT_EQ(2, root.GetNode().m_Version);
    EXPECT_EQ(-1, root.GetNode().m_ByteSize);
    EXPECT_EQ(uint32_t(kFieldChildAlignsFlag), root.GetNode().m_MetaFlag);

    const TypeTreeIterator name = FindTypeTreeNodeByPath(root, "m_Name");
    EXPECT_STREQ("string", name.GetType());
    EXPECT_EQ(uint32_t(kFieldHiddenFlag | kFieldChildAlignsFlag), name.GetNode().m_MetaFlag);
    const TypeTreeIterator nameArray = FindTypeTreeNodeByPath(root, "m_Name.Array");
    EXPECT_EQ(1, nameArray.GetNode().m_IsArray);
    EXPECT_EQ(uint32_t(kFieldHiddenFlag | kFieldAlignAfterFlag), nameArray.GetNode().m_MetaFlag);
    EXPECT_STREQ("size", nameArray.FirstChild().GetName());
    EXPECT_STREQ("char", FindTypeTreeNodeByPath(root, "m_Name.Array.data").GetType());

    const TypeTreeIterator flag = FindTypeTreeNodeByPath(root, "m_Flag");
    EXPECT_STREQ("bool", flag.GetType());
    EXPECT_EQ(1, flag.GetNode().m_ByteSize);
    EXPECT_EQ(uint32_t(kFieldAlignAfterFlag), flag.GetNode().m_MetaFlag);

    // Common names cost no storage: "int" is entry 222 of the table.
    const TypeTreeIterator count = FindTypeTreeNodeByPath(root, "m_Count");
    EXPECT_EQ(222u | TypeTree::kCommonStringBit, count.GetNode().m_Type);
    EXPECT_EQ(0u, count.GetNode().m_Name & TypeTree::kCommonStringBit) << "m_Count is the tree's own string";
    EXPECT_EQ(4, count.GetNode().m_ByteSize);
    EXPECT_EQ(int32_t(offsetof(SerializeFixture, m_Count)), count.GetByteOffset());

    const TypeTreeIterator reference = FindTypeTreeNodeByPath(root, "m_Reference");
    EXPECT_STREQ("PPtr<Object>", reference.GetType());
    EXPECT_EQ(12, reference.GetNode().m_ByteSize);
    const TypeTreeIterator pathID = FindTypeTreeNodeByPath(root, "m_Reference.m_PathID");
    EXPECT_STREQ("SInt64", pathID.GetType());
    EXPECT_EQ(uint32_t(kFieldHiddenFlag | kFieldStrongReferenceFlag), pathID.GetNode().m_MetaFlag)
        << "children inherit their parent's flags";

    const TypeTreeIterator samples = FindTypeTreeNodeByPath(root, "m_Samples.Array.data");
    EXPECT_STREQ("float", samples.GetType());

    // Indices count the fields in walk order.
    for (int32_t i = 0; i < tree.GetNodeCount(); ++i)
        EXPECT_EQ(i, tree.GetNode(i).m_Index);
}

TEST_F(TransferTest, TypeTreeBuildingRules)
{
    FlaggedRoot data;

    TypeTree tree;
    TypeTreeTransfer transfer(tree, kTransferUnindexedFields, &data, int32_t(sizeof(data)));
    transfer.BeginField("Base", "FlaggedRoot", &data, 0x20);
    data.Transfer(transfer);
    transfer.EndField();

    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(1, root.GetNode().m_ByteSize) << "one bool";
    EXPECT_EQ(0x20u | kFieldChildAlignsFlag, root.GetNode().m_MetaFlag) << "the root keeps its flags";
    const TypeTreeNode& flag = root.FirstChild().GetNode();
    EXPECT_EQ(0x20u | 0x1000u | kFieldAlignAfterFlag, flag.m_MetaFlag) << "0x8000 is not inherited or given";
    EXPECT_EQ(-1, flag.m_Index) << "flagged fields take no index under the option";

    // A new name is stored once however often it is interned.
    const uint32_t first = tree.InternString("a name of its own");
    const size_t size = tree.GetStringBuffer().size();
    EXPECT_EQ(first, tree.InternString("a name of its own"));
    EXPECT_EQ(size, tree.GetStringBuffer().size());
}

TEST_F(TransferTest, TreeComparisonLooksAtSizeVersionNamesTypesAndAlignment)
{
    SerializeFixture* fixture = NewFixture();
    TypeTree reference;
    GenerateTypeTree(*fixture, reference, 0);

    struct Case
    {
        const char* name;
        void (*change)(TypeTree&);
        bool same;
    };
    const Case cases[] = {
        {"field index", [](TypeTree& t) { t.GetNode(3).m_Index = 77; }, true},
        {"metaflag 0x1", [](TypeTree& t) { t.GetNode(3).m_MetaFlag ^= 0x1; }, true},
        {"array flag", [](TypeTree& t) { t.GetNode(3).m_IsArray ^= 1; }, true},
        {"align flag", [](TypeTree& t) { t.GetNode(3).m_MetaFlag ^= kFieldAlignAfterFlag; }, false},
        {"byte size", [](TypeTree& t) { t.GetNode(3).m_ByteSize += 1; }, false},
        {"version", [](TypeTree& t) { t.GetNode(0).m_Version = 9; }, false},
        {"name", [](TypeTree& t) { t.SetNameString(TypeTreeIterator(&t, 3), "other"); }, false},
        {"type", [](TypeTree& t) { t.SetTypeString(TypeTreeIterator(&t, 3), "float"); }, false},
        {"extra child", [](TypeTree& t) { t.AddChildNode(TypeTreeIterator(&t, t.GetNodeCount() - 1)); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TypeTree changed = reference;
        c.change(changed);
        EXPECT_EQ(c.same, IsSameTypeTree(reference.Root(), changed.Root()));
        EXPECT_EQ(c.same, IsSameTypeTree(changed.Root(), reference.Root()));
    }
}

TEST_F(TransferTest, PathLookupMatchesWholeNamesOnly)
{
    Curves data;
    const TypeTree tree = StructTypeTree(data, "Curves");
    EXPECT_STREQ("vector", FindTypeTreeNodeByPath(tree.Root(), "m_Curve").GetType());
    EXPECT_STREQ("int", FindTypeTreeNodeByPath(tree.Root(), "m_Curve.Array.size").GetType());
    EXPECT_TRUE(FindTypeTreeNodeByPath(tree.Root(), "m_Curv").IsNull());
    EXPECT_TRUE(FindTypeTreeNodeByPath(tree.Root(), "m_Curve.Array.missing").IsNull());
}

// ---- Reference walks ----

namespace
{
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        visits.emplace_back(instanceID, metaFlags);
        return instanceID + 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> visits;
};

struct References
{
    PPtr<Object> single{10};
    std::vector<PPtr<Object>> list{PPtr<Object>(20), PPtr<Object>(30)};
    std::map<int32_t, PPtr<Object>> byKey{{1, PPtr<Object>(40)}};
    std::vector<float> ignored{1.0f};
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(single, "single", 0x40);
        transfer.Transfer(list, "list", 0x2);
        transfer.Transfer(byKey, "byKey");
        transfer.Transfer(ignored, "ignored", 0x40);
    }
};
} // namespace

TEST_F(TransferTest, RemappingVisitsEveryReferenceWithTheFlagsOfItsEnclosingFields)
{
    References data;
    RecordingFunctor functor;
    PPtrRemapTransfer collect(0, false);
    collect.SetGenerateIDFunctor(&functor);
    collect.PushFieldFlags(0x100);
    data.Transfer(collect);
    collect.PopFieldFlags();
    const std::vector<std::pair<int32_t, uint32_t>> expected = {{10, 0x140}, {20, 0x102}, {30, 0x102}, {40, 0x100}};
    EXPECT_EQ(expected, functor.visits);
    EXPECT_EQ(10, data.single.GetInstanceID()) << "write-back off leaves the references alone";

    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    data.Transfer(remap);
    EXPECT_EQ(1010, data.single.GetInstanceID());
    EXPECT_EQ(1030, data.list[1].GetInstanceID());
    EXPECT_EQ(1040, data.byKey[1].GetInstanceID());
}

TEST_F(TransferTest, CollectingFollowsStrongReferencesOnceAndIgnoresPlainOnes)
{
    SerializeFixture* a = NewFixture();
    SerializeFixture* b = NewFixture();
    SerializeFixture* c = NewFixture();
    SerializeFixture* d = NewFixture();
    a->m_Reference = PPtr<Object>(b);
    b->m_Reference = PPtr<Object>(a); // a cycle
    b->m_WeakReference = PPtr<Object>(c);
    c->m_Reference = PPtr<Object>(d);

    std::set<int32_t> collected;
    CollectPPtrs(*a, collected);
    EXPECT_EQ((std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID()}), collected);

    collected.clear();
    CollectPPtrs(*c, collected);
    EXPECT_EQ((std::set<int32_t>{c->GetInstanceID(), d->GetInstanceID()}), collected);
}
