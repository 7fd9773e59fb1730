/*
 * Tests SerializedFile against files that SerializedFileWriter builds in memory or on disk. A test
 * fills a writer with objects or raw bytes, builds the file, opens it, and then queries the object
 * table or reads objects into newly created ones. The fixture's AddStandardObjects and
 * ExpectStandardObjects are two halves of one round trip and must run in that order, since the
 * second compares with the objects the first left in the members. Refused and damaged files are
 * made by patching or cutting correctly built ones.
 */
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/SerializedFile/SerializedFileDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// ---- Fixture ----

namespace
{
// The refusal test compares the whole text, so the closing line break counts, and the 5 has to
// agree with the targetPlatform that test sets.
const char kPlatformMessage[] =
    "The file can not be loaded because it was created for another build target that is not compatible with this "
    "platform.\nPlease make sure to build AssetBundles using the build target platform that it is used by.\nFile's "
    "Build target is: 5\n";

// The offset of a byte pattern in a file, for patching fixtures.
size_t FindBytes(const std::vector<uint8_t>& bytes, const void* pattern, size_t size)
{
    // The search returns the first match, so a caller must choose a pattern that occurs once in
    // the file. No match gives npos, which callers check before they use the offset.
    const uint8_t* begin = static_cast<const uint8_t*>(pattern);
    auto found = std::search(bytes.begin(), bytes.end(), begin, begin + size);
    return found == bytes.end() ? std::string::npos : size_t(found - bytes.begin());
}

// Adds a standard set of objects and a way to read any object back. The four pointers do not own
// what they point to: SerializeTest keeps the objects in its list and deletes them in TearDown.
class SerializedFileTest : public SerializeTest
{
protected:
    // Two fixtures referring to each other (local IDs 1 and 2), the time manager
    // (3) and the tag manager (4), with their references known to the table.
    void AddStandardObjects(SerializedFileWriter& writer, FixtureReferenceTable& references)
    {
        // Both fixtures are created before either is filled, because each one refers to the other.
        m_First = New<SerializeFixture>(SerializeFixtureClassID::Current);
        m_Second = New<SerializeFixture>(SerializeFixtureClassID::Current);
        m_First->SetName("first");
        m_First->m_Flag = true;
        m_First->m_Count = 12;
        m_First->m_Text = "alpha";
        m_First->m_Words = {"w1", "w22"};
        m_First->m_Reference = PPtr<Object>(m_Second);
        m_First->m_Samples = {1.5f, 2.5f};
        m_First->m_Entries = {{EngineString("e"), 3}};
        m_Second->SetName("second");
        m_Second->m_Reference = PPtr<Object>(m_First);
        m_Second->m_Small = 513;
        // Each entry ties an instance ID to file 0 and a local ID. The local IDs must be the ones
        // given to the writer below, or the stored references would lead to other objects.
        references.Add(m_First->GetInstanceID(), 0, 1);
        references.Add(m_Second->GetInstanceID(), 0, 2);

        m_Time = New<TimeManager>(ClassID::TimeManager);
        m_Time->SetFixedTimestep(0.05f);
        m_Time->SetMaximumAllowedTimestep(0.5f);
        m_Time->SetTimeScale(2.0f);
        m_Tags = New<TagManager>(ClassID::TagManager);
        // The empty tag in the middle takes no number when read back: "Enemy" becomes 20000 and
        // "Boss" 20001.
        m_Tags->RegisterStoredTags({"Enemy", "", "Boss"});
        m_Tags->RegisterLayer(9, "Clouds");
        dynamic_array<SortingLayerEntry> sorting;
        sorting.push_back(SortingLayerEntry{EngineString("Back"), 7, 0});
        // The default layer is stored second, so the index expected after the read is 1 and not 0.
        sorting.push_back(SortingLayerEntry{EngineString("Default"), 0, 0});
        m_Tags->SetStoredSortingLayers(sorting);

        // Object 2 is added ahead of object 1, so the table comes out in local ID order only if it
        // is sorted on the way.
        writer.AddObject(2, *m_Second);
        writer.AddObject(1, *m_First);
        writer.AddObject(3, *m_Time);
        writer.AddObject(4, *m_Tags);
    }

    // Reads every standard object back from the file and compares it.
    void ExpectStandardObjects(SerializedFile& file)
    {
        // A failed ASSERT leaves just this function; the calling test carries on.
        ASSERT_EQ(4u, file.GetObjects().size());
        EXPECT_EQ(1, file.GetObjects()[0].localID) << "the table is in local ID order";
        EXPECT_EQ(SerializeFixtureClassID::Current, file.GetClassID(1));
        EXPECT_EQ(ClassID::TimeManager, file.GetClassID(3));
        EXPECT_EQ(ClassID::TagManager, file.GetClassID(4));

        // ReadInto creates new objects, so the values checked below come from the file and not
        // from m_First and m_Second.
        auto* first = ReadInto<SerializeFixture>(file, 1);
        auto* second = ReadInto<SerializeFixture>(file, 2);
        EXPECT_STREQ("first", first->GetName());
        EXPECT_TRUE(first->m_Flag);
        EXPECT_EQ(12, first->m_Count);
        EXPECT_EQ("alpha", first->m_Text.str());
        EXPECT_EQ(m_First->m_Words, first->m_Words);
        // The reference leads to the original m_Second and not to the object just read as second,
        // because the table maps local ID 2 to the original's instance ID.
        EXPECT_EQ(m_Second->GetInstanceID(), first->m_Reference.GetInstanceID());
        EXPECT_EQ(2u, first->m_Samples.size());
        EXPECT_EQ(2.5f, first->m_Samples[1]);
        EXPECT_EQ(m_First->m_Entries, first->m_Entries);
        EXPECT_EQ(m_First->GetInstanceID(), second->m_Reference.GetInstanceID());
        // 513 is 0x0201, so reading its two bytes in the wrong order would give 0x0102, which is
        // 258.
        EXPECT_EQ(513, second->m_Small);

        auto* time = ReadInto<TimeManager>(file, 3);
        EXPECT_EQ(0.05f, time->GetFixedDeltaTime());
        EXPECT_EQ(0.5f, time->GetMaximumAllowedTimestep());
        EXPECT_EQ(2.0f, time->GetTimeScale());

        auto* tags = ReadInto<TagManager>(file, 4);
        EXPECT_EQ(20000, tags->StringToTag("Enemy"));
        EXPECT_EQ(20001, tags->StringToTag("Boss"));
        // A built-in tag keeps its own number beside the stored ones.
        EXPECT_EQ(6, tags->StringToTag("Player"));
        EXPECT_EQ("Clouds", tags->LayerToString(9));
        ASSERT_EQ(2u, tags->GetSortingLayers().size());
        EXPECT_EQ(1, tags->GetDefaultSortingLayerIndex());
    }

    // Creates an object of the class the file names for the local ID, reads into it and returns
    // it. The object is cast to T without a check, so T must fit that class. Ownership stays with
    // the fixture, and converted, when given, tells whether the converting read was used.
    template <class T> T* ReadInto(SerializedFile& file, int64_t localID, bool* converted = nullptr)
    {
        int32_t classID = -1;
        ScriptTypeReference script;
        MemoryLabel label;
        // ASSERT macros return without a value and so do not compile in a function that returns a
        // pointer; EXPECT is used instead.
        EXPECT_TRUE(file.GetObjectInfo(localID, classID, script, label));
        T* object = New<T>(classID);
        const TypeTree* stored = nullptr;
        bool wasConverted = false;
        file.ReadObject(localID, SerializedFile::kReadOnLoadingThread, true, &stored, &wasConverted, *object);
        if (converted != nullptr)
            *converted = wasConverted;
        EXPECT_TRUE(object->IsPersistent());
        return object;
    }

    // Set by AddStandardObjects and read by ExpectStandardObjects. Each call of the former
    // replaces them, so they refer to the set made last.
    SerializeFixture* m_First = nullptr;
    SerializeFixture* m_Second = nullptr;
    TimeManager* m_Time = nullptr;
    TagManager* m_Tags = nullptr;
};
} // namespace

// ---- Formats and layouts ----

TEST_F(SerializedFileTest, EveryFormatVersionRoundTripsInBothByteOrdersWithAndWithoutTrees)
{
    // With the exclusions below, 15 formats run with trees and 11, from 7 to 17, without, each in
    // two byte orders: 52 files in all.
    for (uint32_t version = 2; version <= 17; ++version)
    {
        for (bool bigEndian : {false, true})
        {
            for (bool trees : {true, false})
            {
                // Without trees only files that carry the engine version are
                // accepted; format 3 trees carry no alignment (see below).
                if ((!trees && version < 7) || version == 3)
                    continue;
                SCOPED_TRACE(testing::Message() << "format " << version << (bigEndian ? " big" : " little")
                                                << (trees ? " with trees" : " without trees"));
                // AddStandardObjects creates new objects on each pass, so their instance IDs need
                // a new table.
                FixtureReferenceTable references;
                SerializedFileWriteSettings settings;
                settings.formatVersion = version;
                settings.bigEndian = bigEndian;
                settings.typeTrees = trees;
                SerializedFileWriter writer(settings);
                AddStandardObjects(writer, references);
                const std::vector<uint8_t> bytes = writer.Build();

                LogCapture log;
                // The file reads from bytes without taking them over. They are declared first and
                // therefore destroyed after it.
                SerializedFilePtr file(OpenSerializedBytes(bytes));
                ASSERT_NE(nullptr, file);
                EXPECT_EQ(version, file->GetHeader().formatVersion);
                EXPECT_EQ(bigEndian, file->IsSwapped());
                EXPECT_EQ(trees, file->HasTypeTrees());
                // The settings leave the target platform at its default. It comes back as 9 from
                // format 8 on, while older formats report -2.
                EXPECT_EQ(version >= 8 ? 9 : -2, file->GetTargetPlatform());
                ExpectStandardObjects(*file);
                // A clean round trip logs nothing; on failure the first message is shown.
                EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Entries()[0].message : "");
            }
        }
    }
}

TEST_F(SerializedFileTest, FormatLayoutsOfTheOldTheAlignedAndTheOrdinalVersions)
{
    FixtureReferenceTable references;
    auto* fixture = New<SerializeFixture>(SerializeFixtureClassID::Current);
    auto* time = New<TimeManager>(ClassID::TimeManager);
    // The ID is 4294967298 and does not fit in 32 bits. Cut down to 32 bits it would become 2.
    const int64_t wideID = 0x100000002LL;

    // Format 8: metadata at the end, its endianness byte first, objects counted
    // from the start of the file.
    SerializedFileWriteSettings old;
    old.formatVersion = 8;
    old.bigEndian = true;
    SerializedFileWriter oldWriter(old);
    oldWriter.AddObject(1, *fixture);
    std::vector<uint8_t> oldBytes = oldWriter.Build();
    SerializedFilePtr oldFile(OpenSerializedBytes(oldBytes));
    ASSERT_NE(nullptr, oldFile);
    // Object positions are relative to the data offset, so zero here means that they count from
    // the first byte of the file.
    EXPECT_EQ(0u, oldFile->GetHeader().dataOffset);
    // The metadata fills the last metadataSize bytes, so its first byte lies at the file size less
    // that number. The value 1 stands for big-endian.
    EXPECT_EQ(1, oldBytes[oldBytes.size() - oldFile->GetHeader().metadataSize]) << "the endianness byte";
    EXPECT_GE(oldFile->GetObjects()[0].byteStart, 20u) << "addressed from the file start";

    // Format 14 stores 64-bit local IDs aligned to 4 from the metadata start;
    // engine version texts of two lengths move the table across that boundary.
    for (const std::string& engineVersion :
         {std::string(kEngineVersionString), std::string(kEngineVersionString) + "\n2"})
    {
        SCOPED_TRACE(engineVersion);
        SerializedFileWriteSettings aligned;
        aligned.formatVersion = 14;
        // Without trees, the engine version text decides whether the file is accepted.
        aligned.typeTrees = false;
        aligned.engineVersion = engineVersion;
        SerializedFileWriter writer(aligned);
        writer.AddObject(wideID, *fixture);
        writer.AddObject(5, *time);
        // The script's local ID is also wider than 32 bits, so the script table is tested for the
        // same width and alignment as the object table.
        writer.AddScriptType(1, wideID + 1);
        const std::vector<uint8_t> bytes = writer.Build();
        SerializedFilePtr file(OpenSerializedBytes(bytes));
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(ClassID::TimeManager, file->GetClassID(5));
        EXPECT_EQ(SerializeFixtureClassID::Current, file->GetClassID(wideID));
        // ID 5 is added last but wideID is larger, so the answer does not follow the order of
        // adding.
        EXPECT_EQ(wideID, file->GetHighestLocalID());
        ASSERT_EQ(1u, file->GetScriptTypes().size());
        EXPECT_EQ(wideID + 1, file->GetScriptTypes()[0].localID);
    }

    // Format 3 trees store neither metaflags nor indices: data without
    // alignment, such as the time manager's three floats, reads back.
    SerializedFileWriteSettings three;
    three.formatVersion = 3;
    SerializedFileWriter threeWriter(three);
    // Gives the object a value of its own, so that the read below cannot pass on defaults.
    time->SetTimeScale(3.0f);
    threeWriter.AddObject(1, *time);
    const std::vector<uint8_t> threeBytes = threeWriter.Build();
    SerializedFilePtr threeFile(OpenSerializedBytes(threeBytes));
    ASSERT_NE(nullptr, threeFile);
    auto* threeRead = ReadInto<TimeManager>(*threeFile, 1);
    EXPECT_EQ(3.0f, threeRead->GetTimeScale());

    // Format 17 keys types by their ordinal; the class comes from the type record.
    SerializedFileWriter ordinal;
    ordinal.AddObject(1, *time);
    ordinal.AddObject(2, *fixture);
    ordinal.AddObject(3, *fixture);
    const std::vector<uint8_t> ordinalBytes = ordinal.Build();
    SerializedFilePtr ordinalFile(OpenSerializedBytes(ordinalBytes));
    ASSERT_NE(nullptr, ordinalFile);
    // The time manager's type comes first and has ordinal 0. Both fixtures share ordinal 1, so
    // three objects need two type records.
    EXPECT_EQ(0, ordinalFile->GetObjects()[0].typeKey);
    EXPECT_EQ(1, ordinalFile->GetObjects()[2].typeKey);
    EXPECT_EQ(SerializeFixtureClassID::Current, ordinalFile->GetClassID(3));
    EXPECT_EQ(2u, ordinalFile->GetTypes().size());
}

// ---- Refused files ----

TEST_F(SerializedFileTest, FilesThatCannotBeReadAreRefusedWithTheirMessage)
{
    auto* time = New<TimeManager>(ClassID::TimeManager);
    // A local ID that occurs nowhere else in the file, to find its record.
    const int64_t localID = 0x0123456789ABCDEFLL;
    // Without a class ID the file holds a real time manager. With one it holds four zero bytes
    // under that class and no type tree, so any number can be stored as the class.
    auto build = [&](SerializedFileWriteSettings settings, int32_t classID = -1)
    {
        SerializedFileWriter writer(settings);
        if (classID < 0)
            writer.AddObject(localID, *time);
        else
            writer.AddRawObject(localID, classID, std::vector<uint8_t>(4, 0), nullptr);
        return writer.Build();
    };
    SerializedFileWriteSettings base;
    SerializedFileWriteSettings platform = base;
    platform.targetPlatform = 5;
    SerializedFileWriteSettings newerEngine = base;
    // The engine version is compared when a file has no trees to describe its layout, so they are
    // switched off here.
    newerEngine.typeTrees = false;
    newerEngine.engineVersion = "5.5.0f3";
    SerializedFileWriteSettings lineBreakVersion = newerEngine;
    lineBreakVersion.engineVersion = "any text\n2";
    SerializedFileWriteSettings tooNew = base;
    tooNew.formatVersion = 18;
    SerializedFileWriteSettings one = base;
    one.formatVersion = 1;

    std::vector<uint8_t> outsideData = build(base);
    // The search uses the bytes of the ID as they lie in memory, so it succeeds only if the file
    // is in the host's byte order. The patches below are copied in that order too.
    const size_t record = FindBytes(outsideData, &localID, 8);
    ASSERT_NE(std::string::npos, record);
    // The sum 0xFFFFFFF0 + 0x20 is 0x100000010, which wraps to 0x10 in 32 bits. A range check that
    // added in 32 bits would take this object for one inside the data.
    const uint32_t farStart = 0xFFFFFFF0;
    const uint32_t size = 0x20;
    // Counted from the start of the record, the local ID takes bytes 0 to 7, the start 8 to 11,
    // the size 12 to 15 and the type key 16 to 19.
    memcpy(outsideData.data() + record + 8, &farStart, 4);
    memcpy(outsideData.data() + record + 12, &size, 4);

    // Built from the same settings and object as the file above, so the record lies at the same
    // offset and need not be searched for again.
    std::vector<uint8_t> badTypeKey = build(base);
    // The file has one type, so 0 is the only valid ordinal.
    const int32_t key = 9;
    memcpy(badTypeKey.data() + record + 16, &key, 4);

    // A second object's record, its local ID repeating the first's or below it.
    SerializedFileWriter pair(base);
    pair.AddObject(localID, *time);
    pair.AddObject(localID + 1, *time);
    std::vector<uint8_t> repeatedLocalID = pair.Build();
    // The second record is found by its own ID, which occurs once until the next step overwrites
    // it with the first one's.
    const int64_t secondLocalID = localID + 1;
    const size_t secondRecord = FindBytes(repeatedLocalID, &secondLocalID, 8);
    ASSERT_NE(std::string::npos, secondRecord);
    memcpy(repeatedLocalID.data() + secondRecord, &localID, 8);
    // A second Build of the same writer gives the same layout, so secondRecord still holds.
    std::vector<uint8_t> descendingLocalIDs = pair.Build();
    const int64_t lower = localID - 1;
    memcpy(descendingLocalIDs.data() + secondRecord, &lower, 8);

    std::vector<uint8_t> badEndianness = build(base);
    // Byte 16 of the header tells the byte order: 0 or 1 are meaningful, 2 is neither.
    badEndianness[16] = 2;
    std::vector<uint8_t> hugeMetadata = build(base);
    // The metadata size opens the header with its highest byte first, so 0x7F here makes it at
    // least 0x7F000000, far more than the file holds.
    hugeMetadata[0] = 0x7F;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t options;
        int32_t result;
        // An empty text means that the file must be handled without any log message.
        std::string message;
    };
    // Class 70000 is too large for 16 bits. The built-in resources case uses the same bytes as the
    // refused one before it, so the option alone makes the difference. The long numbers in the
    // order messages are localID and localID - 1 in decimal. The last file has 19 bytes, one short
    // of a header.
    const Case cases[] = {
        {"format 18", build(tooNew), 0, SerializedFile::kInitializeTooNew, ""},
        {"format 1", build(one), 0, SerializedFile::kInitializeFailed, ""},
        {"another target platform", build(platform), 0, SerializedFile::kInitializeFailed, kPlatformMessage},
        {"32-bit class ID", build(base, 70000), 0, SerializedFile::kInitializeFailed,
         "Invalid serialized file version. File: \"memory\" uses new 32-bit ClassIDs and cannot be loaded with this "
         "version anymore."},
        {"another engine version", build(newerEngine), 0, SerializedFile::kInitializeFailed,
         "Invalid serialized file version. File: \"memory\". Expected version: 5.4.1f1. Actual version: 5.5.0f3."},
        {"another engine version, built-in resources", build(newerEngine), kTransferBuiltinResources,
         SerializedFile::kInitializeSucceeded, ""},
        {"version text after a line break", build(lineBreakVersion), 0, SerializedFile::kInitializeSucceeded, ""},
        {"object outside the data", outsideData, 0, SerializedFile::kInitializeFailed, ""},
        {"type key past the types", badTypeKey, 0, SerializedFile::kInitializeFailed, ""},
        {"a repeated local ID", repeatedLocalID, 0, SerializedFile::kInitializeFailed,
         "The objects of the serialized file \"memory\" are not in local ID order (81985529216486895 after "
         "81985529216486895)."},
        {"local IDs out of order", descendingLocalIDs, 0, SerializedFile::kInitializeFailed,
         "The objects of the serialized file \"memory\" are not in local ID order (81985529216486894 after "
         "81985529216486895)."},
        {"endianness byte 2", badEndianness, 0, SerializedFile::kInitializeFailed, ""},
        {"metadata larger than the file", hugeMetadata, 0, SerializedFile::kInitializeFailed, ""},
        {"shorter than a header", std::vector<uint8_t>(19, 0), 0, SerializedFile::kInitializeFailed, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // Starts at a number that no case expects, so a status that was never written would show.
        int32_t result = 99;
        // For a refused file the helper releases it and returns null, which the smart pointer
        // accepts, so both outcomes are handled alike.
        SerializedFilePtr file(OpenSerializedBytes(c.bytes, c.options, &result));
        EXPECT_EQ(c.result, result);
        if (c.message.empty())
        {
            EXPECT_EQ(0u, log.Count());
        }
        else
        {
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ(c.message, log.Entries()[0].message);
        }
    }
}

// ---- Fixing up after reading ----

TEST_F(SerializedFileTest, ClassIDsAreFixedUpAfterReading)
{
    SerializedFileWriter writer;
    const uint32_t builtinGuid[4] = {0, 0, 14, 0};
    const uint32_t otherGuid[4] = {1, 2, 3, 4};
    writer.AddExternal("some/other/file", builtinGuid, 0);
    writer.AddExternal("library/roved default resources", otherGuid, 0);
    writer.AddExternal("library/someone else", otherGuid, 0);
    // The first argument counts from 1 for externals, so 1 means external 0; the second is the
    // script's local ID in that file.
    writer.AddScriptType(1, 12000); // external 0: the built-in GUID
    writer.AddScriptType(2, 12000); // external 1: the built-in path
    writer.AddScriptType(3, 12000); // neither
    // Has the built-in external but another local ID, so its object must keep its class: file and
    // ID have to match together.
    writer.AddScriptType(1, 11999);
    // Pairs of the class ID stored and the one expected after opening. They become local IDs 1 to
    // 4.
    const std::vector<std::pair<int32_t, int32_t>> renumbered = {{241, 240}, {243, 273}, {245, 272}, {1012, 1011}};
    int64_t localID = 1;
    for (const auto& [stored, expected] : renumbered)
        writer.AddRawObject(localID++, stored, {}, nullptr);
    // Local IDs 5 to 8 use script types 0 to 3 in turn, so object 5 goes with the first
    // AddScriptType call and object 8 with the last.
    for (int16_t script = 0; script < 4; ++script)
        writer.AddRawObject(localID++, ClassID::MonoBehaviour, {}, nullptr, script);
    const std::vector<uint8_t> bytes = writer.Build();

    SerializedFilePtr file(OpenSerializedBytes(bytes));
    ASSERT_NE(nullptr, file);
    localID = 1;
    for (const auto& [stored, expected] : renumbered)
        EXPECT_EQ(expected, file->GetClassID(localID++)) << "stored " << stored;
    // Objects 5 and 6 show that the built-in file is recognised by its GUID or by its path; either
    // is enough.
    EXPECT_EQ(218, file->GetClassID(5));
    EXPECT_EQ(218, file->GetClassID(6));
    EXPECT_EQ(ClassID::MonoBehaviour, file->GetClassID(7));
    EXPECT_EQ(ClassID::MonoBehaviour, file->GetClassID(8));
    int32_t classID;
    ScriptTypeReference script;
    MemoryLabel label;
    ASSERT_TRUE(file->GetObjectInfo(5, classID, script, label));
    EXPECT_EQ(-1, script.localFileIndex) << "the replaced script is gone";
    ASSERT_TRUE(file->GetObjectInfo(7, classID, script, label));
    // Object 7 uses script type 2, which was added with file index 3, so an unchanged object keeps
    // its script reference.
    EXPECT_EQ(3, script.localFileIndex);
}

namespace
{
// Stands for a stored script component. Each field ahead of m_Script has a fixed size, so m_Script
// lies at the same offset in every object of this type.
struct OldScriptComponent
{
    PPtr<Object> m_GameObject;
    uint8_t m_Enabled = 1;
    PPtr<Object> m_Script;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject");
        transfer.Transfer(m_Enabled, "m_Enabled");
        // Pads behind the single byte of m_Enabled. Bytes and tree both come from this walk, so
        // the stored tree records the alignment as well.
        transfer.Align();
        transfer.Transfer(m_Script, "m_Script");
    }
};

// A string ahead of m_Script makes its offset depend on the length of the name, so no single
// offset fits all objects of the type.
struct OldScriptComponentWithName
{
    std::string m_Name;
    PPtr<Object> m_Script;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Script, "m_Script");
    }
};
} // namespace

// With format 10 the script table is filled from the objects' own data: the stored tree tells
// where m_Script lies, and the reference is read from there. If that fails, the whole file is
// refused and the failure is logged.
TEST_F(SerializedFileTest, OldFormatsFindScriptReferencesThroughTheStoredTree)
{
    SerializedFileWriteSettings settings;
    settings.formatVersion = 10;
    settings.transferOptions = 0; // store the raw IDs as (file, local ID) pairs
    // The two objects differ in m_Enabled but point to the same script, so one script entry must
    // serve both.
    OldScriptComponent first{PPtr<Object>(0), 1, PPtr<Object>(2)};
    OldScriptComponent second{PPtr<Object>(0), 0, PPtr<Object>(2)};
    {
        SerializedFileWriter writer(settings);
        const TypeTree tree = StructTypeTree(first, "MonoBehaviour");
        writer.AddRawObject(1, ClassID::MonoBehaviour, WriteStructBytes(first), &tree);
        writer.AddRawObject(2, ClassID::MonoBehaviour, WriteStructBytes(second), &tree);
        const std::vector<uint8_t> bytes = writer.Build();
        SerializedFilePtr file(OpenSerializedBytes(bytes));
        ASSERT_NE(nullptr, file);
        ASSERT_EQ(1u, file->GetScriptTypes().size()) << "both objects use one script";
        // The raw ID 2 in m_Script was stored as the file part of the pair and comes back as the
        // file index.
        EXPECT_EQ(2, file->GetScriptTypes()[0].localFileIndex);
        // The second object shares index 0 with the first and gets no entry of its own.
        EXPECT_EQ(0, file->GetObjects()[1].scriptTypeIndex);
    }
    {
        OldScriptComponentWithName named{"x", PPtr<Object>(2)};
        SerializedFileWriter writer(settings);
        const TypeTree tree = StructTypeTree(named, "MonoBehaviour");
        writer.AddRawObject(1, ClassID::MonoBehaviour, WriteStructBytes(named), &tree);
        const std::vector<uint8_t> bytes = writer.Build();
        LogCapture log;
        EXPECT_EQ(nullptr, OpenSerializedBytes(bytes));
        EXPECT_TRUE(log.Contains("Script extraction failure"));
    }
}

// ---- Reading objects ----

TEST_F(SerializedFileTest, ObjectReadsChooseTheConvertingThePlainOrTheSwappedRead)
{
    FixtureReferenceTable references;
    auto* old = New<SerializeFixtureOldLayout>(SerializeFixtureClassID::OldLayout);
    old->m_Label = "from the old layout";
    auto* current = New<SerializeFixture>(SerializeFixtureClassID::Current);
    current->m_Text = "current";

    // The first four values set up the file. converted and storedTree are what the read must
    // report for it.
    struct Case
    {
        const char* name;
        uint32_t version;
        bool bigEndian;
        bool trees;
        bool oldLayout;
        bool converted;
        bool storedTree;
    };
    const Case cases[] = {
        {"stored tree equals the current one", 16, false, true, false, false, true},
        {"same, big-endian", 16, true, true, false, false, true},
        {"stored tree of an older layout", 16, false, true, true, true, true},
        {"older layout, big-endian", 16, true, true, true, true, true},
        {"format 17: type key is an ordinal, never compared", 17, false, true, false, true, true},
        {"no trees", 16, false, false, false, false, false},
        {"no trees, big-endian", 16, true, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileWriteSettings settings;
        settings.formatVersion = c.version;
        settings.bigEndian = c.bigEndian;
        settings.typeTrees = c.trees;
        SerializedFileWriter writer(settings);
        if (c.oldLayout)
        {
            // Writes the old layout under the current class ID, so the file names a class whose
            // layout has changed since.
            writer.AddObject(1, *old, SerializeFixtureClassID::Current);
            writer.AddObject(2, *old, SerializeFixtureClassID::Current);
        }
        else
        {
            writer.AddObject(1, *current);
            writer.AddObject(2, *current);
        }
        const std::vector<uint8_t> bytes = writer.Build();
        SerializedFilePtr file(OpenSerializedBytes(bytes));
        ASSERT_NE(nullptr, file);

        LogCapture log;
        // Both objects have the same type, so the second read comes after the first has left its
        // comparison result on the type. Both must give the same outcome.
        for (int64_t localID : {1, 2})
        {
            bool converted = false;
            auto* read = ReadInto<SerializeFixture>(*file, localID, &converted);
            EXPECT_EQ(c.converted, converted);
            // The old layout stores this text as m_Label; it arrives in m_Text through the
            // converting read's rename.
            EXPECT_EQ(c.oldLayout ? "from the old layout" : "current", read->m_Text.str());
            EXPECT_EQ(c.storedTree, file->GetTypeTreeOfObject(localID) != nullptr);
        }
        EXPECT_EQ(0u, log.Count());
        const SerializedType& type = file->GetTypes().begin()->second;
        // Without trees there is nothing to compare, and format 17 skips the comparison and
        // converts even an unchanged layout. For the rest, the state follows the layout that was
        // written.
        const int32_t expectedState = !c.trees || c.version >= 17 ? SerializedType::kNotCompared
                                      : c.oldLayout               ? SerializedType::kDiffersFromCurrent
                                                                  : SerializedType::kSameAsCurrent;
        EXPECT_EQ(expectedState, type.comparison);
    }

    // An unknown local ID reads nothing.
    SerializedFilePtr file(OpenSerializedBytes(SerializedFileWriter().Build()));
    // The pointer is a dummy that is never followed. It and the true below differ from the
    // expected results, so the checks prove that ReadObject set both.
    const TypeTree* stored = reinterpret_cast<const TypeTree*>(1);
    bool converted = true;
    file->ReadObject(5, 0, true, &stored, &converted, *current);
    EXPECT_EQ(nullptr, stored);
    EXPECT_FALSE(converted);
    // The object passed in must keep its text when the ID is unknown.
    EXPECT_EQ("current", current->m_Text.str());
}

TEST_F(SerializedFileTest, SizeMismatchesAreReportedInWordsThatPointAtTheCause)
{
    // The time manager reads three floats; the file stores four.
    SerializedFileWriteSettings settings;
    // Without a stored tree the object is read by the current layout alone, so a difference shows
    // up only as a wrong byte count.
    settings.typeTrees = false;
    for (bool bigEndian : {false, true})
    {
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        // Sixteen zero bytes make four floats of 4 bytes. The class reads three, so 12 of the 16
        // are used and the message gives both numbers.
        writer.AddRawObject(1, ClassID::TimeManager, std::vector<uint8_t>(16, 0), nullptr);
        const std::vector<uint8_t> bytes = writer.Build();
        SerializedFilePtr file(OpenSerializedBytes(bytes));
        ASSERT_NE(nullptr, file);
        LogCapture log;
        // The object is not looked at; reading it is what produces the message.
        ReadInto<TimeManager>(*file, 1);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Mismatched serialization in the builtin class 'TimeManager'. (Read 12 bytes but expected 16 bytes)",
                  log.Entries()[0].message);
    }

    // Script components name their script when it is known.
    auto* behaviour = New<SerializeFixture>(SerializeFixtureClassID::Current);
    LogCapture log;
    // Called directly with the expected size, 40, ahead of the size read, 36. The class ID is an
    // argument of its own, so a plain fixture can stand in for a script component.
    ReportSerializationSizeMismatch(ClassID::MonoBehaviour, 40, 36, *behaviour);
    // The provider is shared by the whole process. It fills in the name and returns true to say
    // that the script is known.
    SetScriptClassNameProvider(
        [](Object&, std::string& name)
        {
            name = "Game.Player";
            return true;
        });
    ReportSerializationSizeMismatch(ClassID::MonoBehaviour, 40, 36, *behaviour);
    // Taken out again so that later tests do not get this name.
    SetScriptClassNameProvider(nullptr);
    ASSERT_EQ(2u, log.Count());
    const char* format = "A script behaviour (%s) has a different serialization layout when loading. (Read 36 bytes "
                         "but expected 40 bytes)\nDid you #ifdef ROVED_EDITOR a section of your serialized properties "
                         "in any of your scripts?";
    // The first message was logged before the provider was set and the second after it, so the
    // order of the entries tells them apart.
    EXPECT_EQ(Format(format, "script unknown or not yet loaded"), log.Entries()[0].message);
    EXPECT_EQ(Format(format, "probably Game.Player?"), log.Entries()[1].message);
}

// ---- Queries and files on disk ----

TEST_F(SerializedFileTest, BuiltinResourceObjectsAreHiddenAndTheTableAnswersQueries)
{
    auto* time = New<TimeManager>(ClassID::TimeManager);
    SerializedFileWriter writer;
    writer.AddObject(10, *time);
    writer.AddRawObject(20, ClassID::NamedObject, {}, nullptr); // abstract
    writer.AddRawObject(30, 299, {}, nullptr);                  // not registered
    const std::vector<uint8_t> bytes = writer.Build();

    // The option is given when the file is opened; the reads below do not repeat it.
    SerializedFilePtr file(OpenSerializedBytes(bytes, kTransferBuiltinResources));
    ASSERT_NE(nullptr, file);
    auto* read = ReadInto<TimeManager>(*file, 10);
    // 0x3F has the six lowest flag bits set.
    EXPECT_EQ(0x3Fu, read->GetHideFlags());

    // Availability depends on the object table alone, so an object of an abstract class counts as
    // present.
    EXPECT_TRUE(file->IsAvailable(20));
    EXPECT_FALSE(file->IsAvailable(15));
    EXPECT_EQ(-1, file->GetClassID(15));
    EXPECT_EQ(30, file->GetHighestLocalID());
    std::vector<int64_t> listed;
    file->ListObjects(listed);
    // Leaves out the abstract class and the unregistered one, as no object of either could be
    // created.
    EXPECT_EQ(std::vector<int64_t>{10}, listed);
    // Unlike the list above, the set holds the class of each table entry, whether or not it can be
    // created: three objects, three bits.
    const std::bitset<327> classes = file->GetClassIDBitset();
    EXPECT_TRUE(classes.test(ClassID::TimeManager));
    EXPECT_TRUE(classes.test(299));
    EXPECT_EQ(3u, classes.count());

    FileIdentifier external;
    external.path = "added";
    file->AddExternalRef(external);
    ASSERT_EQ(1u, file->GetExternals().size());
    EXPECT_EQ("added", file->GetExternals()[0].path.str());
}

TEST_F(SerializedFileTest, ObjectLookupsAnswerWhateverTheNumbering)
{
    // Consecutive numbering is answered by position, anything else by search.
    struct Case
    {
        const char* name;
        std::vector<int64_t> localIDs;
    };
    // In the second case ID 1002 is entry 1002 - 1000 = 2. With gaps that sum goes wrong: ID 3
    // would give entry 3 - 1 = 2, which holds ID 4. The last case has a gap after two negative
    // IDs.
    const Case cases[] = {
        {"consecutive", {1, 2, 3, 4}},
        {"from a high ID", {1000, 1001, 1002}},
        {"with gaps", {1, 3, 4, 9}},
        {"negative", {-5, -4, 2, 3}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        SerializedFileWriter writer;
        // Each object gets a class ID of its own, from 200 up, so an answer taken from a
        // neighbouring entry is noticed. These numbers stay clear of the ones that are renumbered
        // on opening.
        for (size_t i = 0; i < test.localIDs.size(); ++i)
            writer.AddRawObject(test.localIDs[i], 200 + int32_t(i), {}, nullptr);
        SerializedFilePtr file(OpenSerializedBytes(writer.Build()));
        ASSERT_NE(nullptr, file);
        for (size_t i = 0; i < test.localIDs.size(); ++i)
            EXPECT_EQ(200 + int32_t(i), file->GetClassID(test.localIDs[i])) << test.localIDs[i];
        // One below the first ID and one above the last are the nearest misses, where a position
        // worked out from the first ID would fall just outside the table.
        EXPECT_EQ(-1, file->GetClassID(test.localIDs.front() - 1));
        EXPECT_EQ(-1, file->GetClassID(test.localIDs.back() + 1));
    }
}

TEST_F(SerializedFileTest, FilesOpenFromDiskAndDescribeThemselves)
{
    FixtureReferenceTable references;
    SerializedFileWriter writer;
    AddStandardObjects(writer, references);
    // Declared before the file is opened and destroyed at the end of the test, after the last
    // Release below.
    TemporaryFolder folder;
    const std::string path = folder / "sharedassets0.assets";
    ASSERT_TRUE(writer.WriteFile(path));

    // A plain pointer is used because the test counts the references itself at the end.
    SerializedFile* file = SerializedFile::Create();
    ASSERT_EQ(SerializedFile::kInitializeSucceeded,
              file->InitializeRead(path, ResourceFileGroup(), SerializedFile::kDefaultCacheSize, 0));
    ExpectStandardObjects(*file);

    const std::string description = DescribeSerializedFile(*file);
    // The description comes from the opened file, so the version, the class name and the field
    // line show that header, object table and type tree were all read.
    EXPECT_NE(std::string::npos, description.find("format version 17")) << description;
    EXPECT_NE(std::string::npos, description.find("local ID 3: class 5 (TimeManager)")) << description;
    EXPECT_NE(std::string::npos, description.find("bool m_Flag // size 1")) << description;
    // Create gave one reference and this adds a second. The first Release must leave the file
    // alive and the second one frees it.
    file->Retain();
    file->Release();
    file->Release();
}

// ---- Damaged files ----

TEST_F(SerializedFileTest, DamagedFilesAreRefusedOrReadSafely)
{
    FixtureReferenceTable references;
    std::vector<std::vector<uint8_t>> originals;
    // One file in format 17, one big-endian in format 16 and one in format 5, so damage meets
    // different headers, tables and both byte orders.
    for (const auto& [version, bigEndian] : std::vector<std::pair<uint32_t, bool>>{{17, false}, {16, true}, {5, false}})
    {
        SerializedFileWriteSettings settings;
        settings.formatVersion = version;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        auto* fixture = New<SerializeFixture>(SerializeFixtureClassID::Current);
        // Strings and arrays put element counts into the data, which are among the bytes changed
        // below.
        fixture->m_Words = {"a", "bb"};
        fixture->m_Samples = {1.0f, 2.0f, 3.0f};
        writer.AddObject(1, *fixture);
        auto* old = New<SerializeFixtureOldLayout>(SerializeFixtureClassID::OldLayout);
        old->m_Words = {"ccc"};
        // An object of the old layout under the current class brings the converting read into the
        // test beside the other reads.
        writer.AddObject(2, *old, SerializeFixtureClassID::Current);
        originals.push_back(writer.Build());
    }

    // Every truncation and every single-byte change must be refused or read
    // without touching memory outside the file's buffers.
    ConsoleCapture quiet;
    // Damaged files may log any number of messages. They are captured to keep them out of the
    // output and are not checked.
    LogCapture log;
    int opened = 0;
    for (const std::vector<uint8_t>& original : originals)
    {
        std::vector<std::vector<uint8_t>> variants;
        // Lengths rise in steps of three from the empty file: 0, 3, 6 and so on, always short of
        // the full size.
        for (size_t length = 0; length < original.size(); length += 3)
            variants.emplace_back(original.begin(), original.begin() + long(length));
        for (size_t position = 0; position < original.size(); ++position)
        {
            // Flips all bits, the highest bit or the lowest bit of one byte. A byte of 0x02
            // becomes 0xFD, 0x82 or 0x03, so sizes and counts turn very large, negative or off by
            // one.
            for (uint8_t change : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)})
            {
                std::vector<uint8_t> damaged = original;
                damaged[position] ^= change;
                variants.push_back(std::move(damaged));
            }
        }
        for (const std::vector<uint8_t>& bytes : variants)
        {
            SerializedFilePtr file(OpenSerializedBytes(bytes));
            if (file == nullptr)
                continue;
            ++opened;
            for (const ObjectInfo& info : file->GetObjects())
            {
                // Damage can change the class ID, and the object created below is a
                // SerializeFixture, so entries of other classes are passed over.
                if (info.classID != SerializeFixtureClassID::Current)
                    continue;
                // Made without New, which would hold each object until TearDown; with this many
                // variants they are deleted one by one.
                auto* object = CreateTestObject<SerializeFixture>(SerializeFixtureClassID::Current);
                const TypeTree* stored;
                bool converted;
                // No value is compared afterwards, since damaged data may give any content. A
                // fault would show as a crash or in a memory checker.
                file->ReadObject(info.localID, 0, true, &stored, &converted, *object);
                DeleteObject(object);
            }
        }
    }
    // Makes sure that some variants got past opening; otherwise the object reads above would never
    // have run.
    EXPECT_GT(opened, 0);
}
