/*
 * Checks that data stored under one layout can be read into another with ConvertingReadTransfer,
 * which matches stored fields to requested ones by name and type. The usual path has three walks:
 * one over the stored type writes the bytes, a second over the same type builds the type tree, and
 * a third over the type being read picks its values out of the bytes with the tree as guide. The
 * first two must use the same Transfer method, or the tree would not describe the bytes.
 * Big-endian input comes from swapping the native bytes through that tree and is read with
 * kTransferSwapEndianness.
 */
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Asks for "value" alone. Read against the tree of a ValueThenMarker, it stops before the marker,
// so nothing after the value is touched.
template <class T> struct OneValue
{
    T value{};
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(value, "value"); }
};

// The marker behind the value shows whether a read of the value also left the reader able to find
// what follows, whatever size the value had in storage.
template <class T> struct ValueThenMarker
{
    T value{};
    int32_t marker = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(marker, "marker");
    }
};

// Stores `stored` and reads it back as a Target, in either byte order.
template <class Stored, class Target> Target Convert(Stored stored, Target initial, bool bigEndian)
{
    // The tree is built from the Stored type and not from Target, since it has to describe the
    // bytes as they were written.
    ValueThenMarker<Stored> written{stored, 77};
    std::vector<uint8_t> bytes = WriteStructBytes(written);
    const TypeTree tree = StructTypeTree(written, "Value");
    if (bigEndian)
        SwapObjectBytes(tree, bytes);
    // The caller's initial value goes in before the read, so a field the reader cannot convert is
    // recognised by keeping it.
    ValueThenMarker<Target> read{initial, 0};
    ConvertStructBytes(bytes, tree, read, "Value", bigEndian ? uint32_t(kTransferSwapEndianness) : 0u);
    EXPECT_EQ(77, read.marker) << "the field after the converted one is found";
    return read.value;
}

struct MarkerOnly
{
    int32_t marker = -1;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(marker, "marker"); }
};

// Writes tags and layers the way version 1 did: each layer is a string field of its own instead of
// an element of an array. With skipLayer9 set, bytes and tree hold 31 layer fields.
struct OldTagManagerLayout
{
    std::vector<std::string> tags{"Enemy"};
    std::string layers[32];
    dynamic_array<SortingLayerEntry> sortingLayers;
    bool skipLayer9 = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        for (int i = 0; i < 32; ++i)
        {
            // Leaves the field out of both the bytes and the tree, which is different from storing
            // an empty name.
            if (i == 9 && skipLayer9)
                continue;
            // Index 3 gives "Builtin Layer 3" and index 8 gives "User Layer 8", so the number in
            // the name is the layer index and does not restart for user layers.
            const std::string name = Format(i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
            transfer.Transfer(layers[i], name.c_str());
        }
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// Has the same two integers as CurrentNames, but stores the second as "oldName". The first has one
// name in both, so it is found without a rename.
struct RenamedField
{
    int32_t before = 0;
    int32_t value = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(before, "before");
        transfer.Transfer(value, "oldName");
    }
};

struct CurrentNames
{
    int32_t before = 0;
    int32_t value = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(before, "before");
        transfer.Transfer(value, "newName");
    }
};

class ConvertingReadTest : public SerializeTest
{
protected:
    // Reads the object's stored form (bytes described by tree) the way a file
    // read of a changed layout does.
    uint64_t ConvertingRead(Object& object, const std::vector<uint8_t>& bytes, const TypeTree& tree, uint32_t options)
    {
        // The last argument is the cache size, where SerializedFile passes kDefaultCacheSize. The
        // reader is declared before the transfer that uses it and so outlives it.
        MemoryCacheReader source(bytes.data(), bytes.size(), 64);
        ConvertingReadTransfer transfer;
        transfer.SetupRead(tree.Root(), 0, bytes.size(), options, kMemBaseObject).Init(source, 0, bytes.size());
        // Fields that the tree lacks are not written by the transfer, so the object has to hold
        // its defaults before the read starts.
        object.ResetToDefaults();
        object.TransferConvertingRead(transfer);
        return transfer.GetCursor().End();
    }
};
} // namespace

TEST_F(ConvertingReadTest, OlderLayoutFillsTheCurrentFieldsByName)
{
    auto* old = New<SerializeFixtureOldLayout>(SerializeFixtureClassID::OldLayout);
    old->SetName("stored name");
    old->m_Words = {"a", "", "ccc", "dddddd"};
    old->m_Flag = true;
    old->m_Count = 300;
    old->m_Label = "renamed text";
    old->m_Scale = -7;
    old->m_Small = -1;
    old->m_Entries = {{EngineString("one"), 1}, {EngineString("twenty two"), 22}};
    // The object refers to itself, which gives a real instance ID to compare after the read.
    old->m_Reference = PPtr<Object>(old->GetInstanceID());

    const std::vector<uint8_t> native = WriteObjectBytes(*old, 0);
    TypeTree tree;
    GenerateTypeTree(*old, tree, 0);
    // SwapObjectBytes works in place, so the native bytes are copied first and both orders stay
    // available to the loop.
    std::vector<uint8_t> bigEndian = native;
    ASSERT_TRUE(SwapObjectBytes(tree, bigEndian));

    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "big-endian" : "little-endian");
        auto* current = New<SerializeFixture>(SerializeFixtureClassID::Current);
        LogCapture log;
        const uint64_t consumed = ConvertingRead(*current, swapped ? bigEndian : native, tree,
                                                 swapped ? uint32_t(kTransferSwapEndianness) : 0u);
        // Only an upper bound is checked: the read may end before the last stored byte, but must
        // not pass it.
        EXPECT_LE(consumed, native.size());
        EXPECT_EQ(0u, log.Count());

        EXPECT_STREQ("stored name", current->GetName());
        EXPECT_EQ(old->m_Words, current->m_Words) << "variable-size elements are each found";
        EXPECT_TRUE(current->m_Flag);
        EXPECT_EQ(300, current->m_Count) << "UInt16 widened to int";
        EXPECT_EQ("renamed text", current->m_Text.str()) << "found under its former name";
        EXPECT_EQ(-7.0f, current->m_Scale) << "int converted to float";
        EXPECT_EQ(0xFFFF, current->m_Small) << "SInt8 -1 sign-extended into UInt16";
        EXPECT_EQ(old->m_Entries, current->m_Entries);
        EXPECT_EQ(old->GetInstanceID(), current->m_Reference.GetInstanceID());
        EXPECT_EQ((std::vector<int32_t>{7, 8, 9}), current->m_Numbers) << "not stored: the default stays";
        EXPECT_TRUE(current->m_Samples.empty());
    }
}

TEST_F(ConvertingReadTest, BasicTypesConvertWithTheOrdinaryIntegerRules)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ(0xFFFFFFFFFFFFFFFFull, (Convert<int8_t, uint64_t>(-1, 0, bigEndian)));
        // 300 is 0x12C; the narrower target keeps the low byte, 0x2C, which is 44.
        EXPECT_EQ(44, (Convert<uint16_t, uint8_t>(300, 0, bigEndian)));
        // The value is 2 to the power 32, whose low 32 bits are all zero. It gives true only if
        // the test for zero looks at all 64 bits.
        EXPECT_TRUE((Convert<uint64_t, bool>(4294967296ull, false, bigEndian)));
        // The low 16 bits, 0xFFFF, read as a signed number are -1.
        EXPECT_EQ(-1, (Convert<uint32_t, int16_t>(0xFFFFFFFFu, 0, bigEndian)));
        EXPECT_EQ(0xFFFFFFFFu, (Convert<int32_t, uint32_t>(-1, 0, bigEndian)));
        EXPECT_EQ(1, (Convert<bool, int32_t>(true, 0, bigEndian)));
        EXPECT_EQ(-123456789LL, (Convert<int32_t, int64_t>(-123456789, 0, bigEndian)));
        EXPECT_EQ(-5.0f, (Convert<int32_t, float>(-5, 0.0f, bigEndian)));
        // 1.5 and 2.25 are exact in both float and double, so these comparisons need no tolerance.
        EXPECT_EQ(1.5, (Convert<float, double>(1.5f, 0.0, bigEndian)));
        EXPECT_EQ(2.25f, (Convert<double, float>(2.25, 0.0f, bigEndian)));
        // No conversion is registered for these: the member keeps its value.
        EXPECT_EQ(99, (Convert<int64_t, int32_t>(5, 99, bigEndian)));
        // Convert also checks the marker here, so a value that is left unconverted must still be
        // stepped over by its stored size.
        EXPECT_EQ(3.0f, (Convert<uint16_t, float>(5, 3.0f, bigEndian)));
    }
}

// Looks at BeginField's answer for single fields: read directly, walked, converted or absent. The
// answer depends on the stored type, its size and alignment, and not on the name alone.
TEST_F(ConvertingReadTest, FieldMatchResults)
{
    struct Case
    {
        const char* name;
        const char* type;
        bool ignoreType;
        int32_t expected;
    };
    // Stored: Base { bool m_Flag (aligned), int m_Count, string m_Text, ... }.
    auto* fixture = New<SerializeFixture>(SerializeFixtureClassID::Current);
    fixture->ResetToDefaults();
    const std::vector<uint8_t> bytes = WriteObjectBytes(*fixture, 0);
    TypeTree tree;
    GenerateTypeTree(*fixture, tree, 0);
    const Case cases[] = {
        {"m_Count", "int", false, ConvertingReadTransfer::kFieldDirect},
        {"m_Flag", "bool", false, ConvertingReadTransfer::kFieldWalk},   // aligned after
        {"m_Text", "string", false, ConvertingReadTransfer::kFieldWalk}, // variable size
        {"m_Count", "float", false, ConvertingReadTransfer::kFieldConvert},
        {"m_Text", "something else", true, ConvertingReadTransfer::kFieldWalk},
        {"m_Missing", "int", false, ConvertingReadTransfer::kFieldAbsent},
    };
    // BeginField moves the transfer's position in the tree, so each case starts with a new reader
    // and transfer.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryCacheReader source(bytes.data(), bytes.size());
        ConvertingReadTransfer transfer;
        transfer.SetupRead(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).Init(source, 0, bytes.size());
        // The root has to be opened first, because the fields of the cases are looked up among its
        // children.
        ASSERT_EQ(ConvertingReadTransfer::kFieldWalk, transfer.BeginField("Base", "SerializeFixture", nullptr, true));
        ConversionFunction conversion = nullptr;
        EXPECT_EQ(c.expected, transfer.BeginField(c.name, c.type, &conversion, c.ignoreType));
        // A conversion function is handed out for kFieldConvert and for no other result; in the
        // other cases the pointer must still be null.
        EXPECT_EQ(c.expected == ConvertingReadTransfer::kFieldConvert, conversion != nullptr);
        transfer.GetCursor().End();
    }

    // The root is opened whatever its stored name, which is reported.
    LogCapture log;
    MemoryCacheReader source(bytes.data(), bytes.size());
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).Init(source, 0, bytes.size());
    // Name and type both differ from the stored root and ignoreType is false, yet the result is
    // still kFieldWalk.
    EXPECT_EQ(ConvertingReadTransfer::kFieldWalk, transfer.BeginField("NotBase", "X", nullptr, false));
    EXPECT_TRUE(log.Contains("name != m_OldBaseType.Name ()"));
    transfer.GetCursor().End();
}

TEST_F(ConvertingReadTest, RenamesComeFromTheTransfersOwnTableAndTheGlobalOne)
{
    RenamedField stored{5, 42};
    const std::vector<uint8_t> bytes = WriteStructBytes(stored);
    const TypeTree tree = StructTypeTree(stored, "Renamed");

    // Starts at -1, a value that is not stored, so a field the read did not reach can be told from
    // one it filled.
    CurrentNames plain{-1, -1};
    ConvertStructBytes(bytes, tree, plain, "Renamed");
    EXPECT_EQ(-1, plain.value) << "unknown rename: the field is absent";

    FieldRenameTable local;
    // The entry names the type, then the stored field name, then the current one.
    local.Add("Renamed", "oldName", "newName");
    MemoryCacheReader source(bytes.data(), bytes.size());
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).Init(source, 0, bytes.size());
    // ConvertStructBytes makes its own transfer and offers no place for a table, so its steps are
    // written out here. The table is set before the root is opened.
    transfer.SetRenameTable(&local);
    CurrentNames viaLocal;
    transfer.BeginField("Base", "Renamed", nullptr, true);
    viaLocal.Transfer(transfer);
    transfer.EndField();
    transfer.GetCursor().End();
    EXPECT_EQ(5, viaLocal.before);
    EXPECT_EQ(42, viaLocal.value);

    // The registration is not undone in this test. A type name used for nothing else keeps it away
    // from the reads of "Renamed", also when the test is repeated in one process.
    RegisterFieldRename("RenamedGlobally", "oldName", "newName");
    CurrentNames viaGlobal;
    // The stored root is still of type "Renamed", so the rename is looked up by the type name the
    // reader asks for.
    ConvertStructBytes(bytes, tree, viaGlobal, "RenamedGlobally");
    EXPECT_EQ(42, viaGlobal.value);
}

TEST_F(ConvertingReadTest, TagManagerTakesTheOldPerLayerFieldsOfVersionOne)
{
    OldTagManagerLayout stored;
    // Layer 3 is a built-in one without a name. The stored text must not reach it, which the empty
    // result below confirms.
    stored.layers[3] = "Renamed builtin";
    stored.layers[8] = "Ground";
    stored.layers[10] = "Sky";
    stored.sortingLayers.push_back(SortingLayerEntry{EngineString("Front"), 5, 0});
    const std::vector<uint8_t> bytes = WriteStructBytes(stored);
    const TypeTree tree = StructTypeTree(stored, "TagManager");
    ASSERT_EQ(1, tree.Root().GetNode().m_Version);

    auto* tags = New<TagManager>(ClassID::TagManager);
    ConvertingRead(*tags, bytes, tree, 0);
    EXPECT_EQ(TagManager::kFirstUserTag, tags->StringToTag("Enemy"));
    EXPECT_EQ("Ground", tags->LayerToString(8));
    EXPECT_EQ("", tags->LayerToString(9)) << "not stored";
    EXPECT_EQ("Sky", tags->LayerToString(10));
    EXPECT_EQ("Water", tags->LayerToString(4)) << "built-in layers keep their names";
    EXPECT_EQ("", tags->LayerToString(3));
    ASSERT_EQ(2u, tags->GetSortingLayers().size()) << "the default layer is put in front";
    EXPECT_EQ(0u, tags->GetSortingLayers()[0].uniqueID);
    // The default layer takes index 0 and "Front", whose ID is 5, moves to index 1.
    EXPECT_EQ(1, tags->GetLayerValueFromID(5));
}

TEST_F(ConvertingReadTest, CorruptStoredCountsAreRefused)
{
    ValueThenMarker<std::vector<std::string>> stored;
    stored.value = {"x", "yy"};
    stored.marker = 5;
    std::vector<uint8_t> bytes = WriteStructBytes(stored);
    const TypeTree tree = StructTypeTree(stored, "Words");
    const int32_t huge = 0x7FFFFFF0;
    // "value" is the first field and an array starts with its element count, so the first four
    // bytes are that count.
    memcpy(bytes.data(), &huge, 4);

    LogCapture log;
    OneValue<std::vector<std::string>> read;
    // A non-empty start shows that a refused array is emptied and does not keep its old elements.
    read.value = {"default"};
    ConvertStructBytes(bytes, tree, read, "Words");
    EXPECT_TRUE(read.value.empty());
    EXPECT_EQ(1u, log.CountContaining("[Position out of bounds!]"));

    // The same count met while stepping over the array to a later field.
    log.Clear();
    // The marker starts at -1, so the zero below comes from the read and is not the initial value.
    MarkerOnly later;
    ConvertStructBytes(bytes, tree, later, "Words");
    EXPECT_EQ(0, later.marker) << "read past the refused array: zeros";
    EXPECT_EQ(1u, log.CountContaining("[Position out of bounds!]"));
}
