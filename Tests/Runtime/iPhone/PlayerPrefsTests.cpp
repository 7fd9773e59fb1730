/*
 * Checks the player preferences by writing through PlayerPrefs and looking at the result both
 * through its getters and directly in NSUserDefaults, where the stored key and type can be seen.
 * The file behind the defaults is reread to check deletion. The last test enters through the
 * engine's general preference routines, which must first be connected by InstallPlayerPrefsStore.
 */
#include "Runtime/iPhone/PlayerPrefs.h"
#include "Tests/Runtime/iPhone/TemporaryUserDefaults.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
class PlayerPrefsTest : public testing::Test
{
protected:
    TemporaryUserDefaults m_Defaults;
};
} // namespace

TEST_F(PlayerPrefsTest, KeysWithAnAtSignShareTheEntryOfTheUnderscore)
{
    EXPECT_TRUE(PlayerPrefs::SetString("roved@cloud", "first"));
    EXPECT_EQ("first", PlayerPrefs::GetString("roved_cloud"));
    PlayerPrefs::SetString("roved_cloud", "second");
    EXPECT_EQ("second", PlayerPrefs::GetString("roved@cloud"));
    EXPECT_EQ("second", NSUserDefaults::StandardUserDefaults().StringForKey("roved_cloud"));
    // The key is converted when writing as well as when reading, so no entry with the "@" itself
    // ever appears.
    EXPECT_FALSE(NSUserDefaults::StandardUserDefaults().ObjectForKey("roved@cloud").has_value());
    EXPECT_EQ("fallback", PlayerPrefs::GetString("absent", "fallback"));
}

TEST_F(PlayerPrefsTest, OnlyIntegerAndBooleanNumbersReadAsIntegers)
{
    NSUserDefaults& defaults = NSUserDefaults::StandardUserDefaults();
    defaults.SetInteger("quality", 3);
    defaults.SetBool("flag", true);
    defaults.SetDouble("real", 2.5);
    defaults.SetString("text", "7");
    // The default of -9 differs from every stored value and from 0, so a refused read is
    // unmistakable: 2.5 is not cut to 2 and the text "7" is not parsed.
    const struct
    {
        const char* key;
        int32_t expected;
    } cases[] = {{"quality", 3}, {"flag", 1}, {"real", -9}, {"text", -9}, {"absent", -9}};
    for (const auto& test : cases)
        EXPECT_EQ(test.expected, PlayerPrefs::GetInt(test.key, -9)) << test.key;
    // A string read of a number gives the default too.
    EXPECT_EQ("none", PlayerPrefs::GetString("quality", "none"));
}

TEST_F(PlayerPrefsTest, DeleteAllAndSyncReachTheUserDefaultsFile)
{
    PlayerPrefs::SetString("a", "1");
    PlayerPrefs::SetString("b", "2");
    PlayerPrefs::Sync();
    const std::string file = NSUserDefaults::StandardUserDefaults().FilePath();
    EXPECT_TRUE(std::filesystem::exists(file));

    PlayerPrefs::DeleteAll();
    EXPECT_EQ("gone", PlayerPrefs::GetString("a", "gone"));
    PlayerPrefs::Sync();
    // A second object opened on the file sees what was written there, not what the shared defaults
    // hold in memory.
    NSUserDefaults reread(file);
    EXPECT_FALSE(reread.ObjectForKey("b").has_value());
}

TEST_F(PlayerPrefsTest, TheEnginesPreferenceRoutinesUseThePlayerPreferences)
{
    // Has to come first; the routines below reach PlayerPrefs only through the store installed
    // here.
    InstallPlayerPrefsStore();
    SetPrefString("roved@player_sessionid", "42");
    EXPECT_EQ("42", PlayerPrefs::GetString("roved_player_sessionid"));
    NSUserDefaults::StandardUserDefaults().SetInteger("RovedGraphicsQuality", 2);
    EXPECT_EQ(2, GetPrefInt("RovedGraphicsQuality", 5));
    EXPECT_EQ(5, GetPrefInt("roved_player_sessionid", 5)); // a text is no integer
}
