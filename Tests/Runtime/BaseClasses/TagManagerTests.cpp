/*
 * Checks how a TagManager translates between names and numbers for tags, layers and sorting
 * layers. The fixture makes one manager for each test, resets it to the built-in tables and
 * deletes it at the end, so nothing registered in one test reaches the next. The tests feed in
 * lists as stored settings would supply them, then look up both directions, since a clash can
 * leave name-to-number and number-to-name disagreeing. A LogCapture in some of them counts the
 * messages that a clash or a bad index leaves behind.
 */
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class TagManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Creation below goes by class ID, so the classes have to be registered first.
        EnsureEngineClassesRegistered();
        m_Tags = static_cast<TagManager*>(
            Object::CreateByClassID(ClassID::TagManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Tags->ResetToDefaults();
    }
    void TearDown() override { DeleteObject(m_Tags); }

    SortingLayerEntry Sorting(const char* name, uint32_t uniqueID)
    {
        SortingLayerEntry entry;
        entry.name = name;
        entry.uniqueID = uniqueID;
        return entry;
    }

    TagManager* m_Tags = nullptr;
};
} // namespace

TEST_F(TagManagerTest, DefaultsAndLookupsThatMissByValue)
{
    EXPECT_EQ(6, m_Tags->StringToTag("Player"));
    EXPECT_EQ(0, m_Tags->StringToTag("Untagged"));
    EXPECT_EQ(7, m_Tags->StringToTag("GameController"));
    EXPECT_EQ(4, m_Tags->StringToLayer("Water"));
    EXPECT_EQ(5, m_Tags->StringToLayer("UI"));
    EXPECT_EQ(2, m_Tags->StringToLayer("Ignore Raycast"));
    // Tag 4 has no name; the answer is an empty string, as for the unnamed layer 3 below.
    EXPECT_EQ("", m_Tags->TagToString(4));
    EXPECT_EQ("MainCamera", m_Tags->TagToString(5));
    EXPECT_EQ("TransparentFX", m_Tags->LayerToString(1));
    EXPECT_EQ("", m_Tags->LayerToString(3));

    LogCapture log;
    EXPECT_EQ(-1, m_Tags->StringToTag("player")); // exact, case-sensitive
    EXPECT_EQ(-1, m_Tags->StringToTag("Enemy"));
    EXPECT_EQ(-1, m_Tags->StringToLayer("water"));
    // A missed name gives 0, which is also the unique ID of the Default layer, so the result alone
    // does not tell a miss from Default.
    EXPECT_EQ(0u, m_Tags->GetSortingLayerUniqueIDFromName("Foreground"));
    EXPECT_EQ(0u, m_Tags->GetSortingLayerUniqueIDFromName(""));
    EXPECT_EQ(0u, log.Count()); // misses are values, not logs

    // Valid layer indices run from 0 to 31. Outside them the answer is still an empty string, but
    // unlike unnamed layer 3 it also logs an error.
    EXPECT_EQ("", m_Tags->LayerToString(32));
    EXPECT_EQ("", m_Tags->LayerToString(-1));
    EXPECT_EQ(2u, log.CountContaining("Layer index out of bounds"));
    EXPECT_EQ(kLogTypeError, log.Entries()[0].type);

    ASSERT_EQ(1u, m_Tags->GetSortingLayers().size());
    EXPECT_EQ("Default", m_Tags->GetSortingLayers()[0].name.str());
    EXPECT_EQ(0u, m_Tags->GetSortingLayers()[0].uniqueID);
}

TEST_F(TagManagerTest, StoredTagsTakeUserIDsSkippingEmptyEntries)
{
    // User tags count up from 20000 and an empty entry uses up no ID, so Boss gets 20001 and not
    // 20002. The list for writing leaves the gap out too, and reading it back would give the same
    // IDs.
    m_Tags->RegisterStoredTags({"Enemy", "", "Boss"});
    EXPECT_EQ(20000, m_Tags->StringToTag("Enemy"));
    EXPECT_EQ(20001, m_Tags->StringToTag("Boss"));
    EXPECT_EQ((std::vector<std::string>{"Enemy", "Boss"}), m_Tags->GetUserTagsForWrite());
}

TEST_F(TagManagerTest, StoredTagWithABuiltInNameIsLoggedAndKeepsTheBuiltInID)
{
    LogCapture log;
    m_Tags->RegisterStoredTags({"Player"});
    EXPECT_EQ(1u, log.CountContaining("Default GameObject Tag: Player already registered"));
    EXPECT_EQ(kLogTypeLog, log.Entries()[0].type);
    // The two directions part here: the name still leads to built-in tag 6, while ID 20000 was
    // entered and answers with the same name.
    EXPECT_EQ(6, m_Tags->StringToTag("Player"));
    EXPECT_EQ("Player", m_Tags->TagToString(20000));

    // This time the number is taken, not the name, which has its own message; the first name
    // stays.
    m_Tags->RegisterTag(20000, "Other");
    EXPECT_EQ(1u, log.CountContaining("Default GameObject Tag for name: Other already registered"));
    EXPECT_EQ("Player", m_Tags->TagToString(20000));
}

TEST_F(TagManagerTest, StoredLayersSetOnlyUserLayersWithinTheStoredCount)
{
    std::vector<std::string> stored = m_Tags->GetLayerNamesForRead();
    ASSERT_EQ(32u, stored.size());
    stored.resize(10); // the stored count replaces the length
    // Entries 0 and 3 lie below the first user layer, 8, and are ignored: layer 0 keeps its
    // built-in name and layer 3 stays unnamed.
    stored[0] = "Renamed default";
    stored[3] = "Three";
    stored[8] = "Characters";
    stored[9] = "Backgrounds";
    m_Tags->RegisterStoredLayers(stored);

    EXPECT_EQ("Default", m_Tags->LayerToString(0));
    EXPECT_EQ("", m_Tags->LayerToString(3));
    EXPECT_EQ(-1, m_Tags->StringToLayer("Three"));
    EXPECT_EQ(8, m_Tags->StringToLayer("Characters"));
    EXPECT_EQ("Backgrounds", m_Tags->LayerToString(9));
    EXPECT_EQ("", m_Tags->LayerToString(10));
    // Layers 8 and 9 have names and nothing past index 9 was stored, so no empty name was entered
    // to be found.
    EXPECT_EQ(-1, m_Tags->StringToLayer(""));
}

TEST_F(TagManagerTest, StoredLayerWithABuiltInNameIsLoggedAndBothAnswer)
{
    std::vector<std::string> stored = m_Tags->GetLayerNamesForRead();
    // Water is built-in layer 4. The name keeps leading to 4, while layer 9 still takes the text.
    stored[9] = "Water";
    LogCapture log;
    m_Tags->RegisterStoredLayers(stored);
    EXPECT_EQ(1u, log.CountContaining("Default GameObject BitMask: Water already registered"));
    EXPECT_EQ(4, m_Tags->StringToLayer("Water"));
    EXPECT_EQ("Water", m_Tags->LayerToString(9));
    // Unnamed user layers are entered too: the first one answers the empty name.
    EXPECT_EQ(8, m_Tags->StringToLayer(""));

    m_Tags->RegisterLayer(9, "Clouds");
    EXPECT_EQ(1u, log.CountContaining("Default GameObject BitMask for name: Clouds already registered"));
    EXPECT_EQ("Water", m_Tags->LayerToString(9));
}

TEST_F(TagManagerTest, OldPerLayerFieldsRegisterOnlyPresentUserLayers)
{
    std::vector<std::string> names = m_Tags->GetLayerNamesForRead();
    std::vector<bool> present(32, false);
    names[2] = "Ignored built-in";
    present[2] = true;
    names[12] = "Effects";
    present[12] = true;
    // Named but not flagged as present: the flag decides, so layer 13 stays unnamed.
    names[13] = "Not stored";
    m_Tags->RegisterStoredLayerFields(names, present);
    EXPECT_EQ("Ignore Raycast", m_Tags->LayerToString(2));
    EXPECT_EQ(12, m_Tags->StringToLayer("Effects"));
    EXPECT_EQ("", m_Tags->LayerToString(13));
}

// A layer's value is its index minus the index of Default. With Default at 1, Back gives 0 - 1 =
// -1 and Front gives 2 - 1 = 1. An unknown ID gives 0 like Default itself, so the validity check
// is what tells them apart.
TEST_F(TagManagerTest, SortingLayerValuesAreRelativeToTheDefaultLayer)
{
    dynamic_array<SortingLayerEntry> layers;
    layers.push_back(Sorting("Back", 7));
    layers.push_back(Sorting("Default", 0));
    layers.push_back(Sorting("Front", 9));
    m_Tags->SetStoredSortingLayers(std::move(layers));

    EXPECT_EQ(1, m_Tags->GetDefaultSortingLayerIndex());
    EXPECT_EQ(-1, m_Tags->GetLayerValueFromID(7));
    EXPECT_EQ(0, m_Tags->GetLayerValueFromID(0));
    EXPECT_EQ(1, m_Tags->GetLayerValueFromID(9));
    EXPECT_EQ(0, m_Tags->GetLayerValueFromID(5));
    EXPECT_FALSE(m_Tags->IsSortingLayerUniqueIDValid(5));
    EXPECT_TRUE(m_Tags->IsSortingLayerUniqueIDValid(0));
    EXPECT_TRUE(m_Tags->IsSortingLayerUniqueIDValid(9));
    EXPECT_EQ(9u, m_Tags->GetSortingLayerUniqueIDFromName("Front"));
}

TEST_F(TagManagerTest, StoredSortingLayersWithoutDefaultGetOneInFront)
{
    dynamic_array<SortingLayerEntry> layers;
    layers.push_back(Sorting("Back", 7));
    layers.push_back(Sorting("Front", 9));
    m_Tags->SetStoredSortingLayers(std::move(layers));

    // The inserted Default takes index 0 and moves the others up by one, so Front goes from index
    // 1 to 2 and its value is 2 - 0 = 2.
    ASSERT_EQ(3u, m_Tags->GetSortingLayers().size());
    EXPECT_EQ("Default", m_Tags->GetSortingLayers()[0].name.str());
    EXPECT_EQ(0u, m_Tags->GetSortingLayers()[0].uniqueID);
    EXPECT_EQ(0, m_Tags->GetDefaultSortingLayerIndex());
    EXPECT_EQ(2, m_Tags->GetLayerValueFromID(9));
}

TEST_F(TagManagerTest, ResetForgetsEverythingStored)
{
    m_Tags->RegisterStoredTags({"Enemy"});
    std::vector<std::string> stored = m_Tags->GetLayerNamesForRead();
    stored[8] = "Characters";
    m_Tags->RegisterStoredLayers(stored);
    m_Tags->ResetToDefaults();
    EXPECT_EQ(-1, m_Tags->StringToTag("Enemy"));
    EXPECT_EQ(-1, m_Tags->StringToLayer("Characters"));
    EXPECT_TRUE(m_Tags->GetUserTagsForWrite().empty());
    EXPECT_TRUE(m_Tags->IsReferenceScanExempt());
}
