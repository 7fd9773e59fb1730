#include "External/Foundation/AtomicFile.h"
#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSSearchPath.h"
#include "Tests/External/TemporaryFolder.h"
#include "Tests/Support/LogCapture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
// Points the main bundle and the user folders at a temporary place for one test.
class BundleFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(CreateFolderWithParents(m_Folder / "bundle/Data", error)) << error;
        SetUserFolderRoots(m_Folder / "data", m_Folder / "cache");
    }
    void TearDown() override
    {
        SetUserFolderRoots("", "");
        NSBundle::SetMainBundlePath(m_OriginalBundle);
    }
    void WriteInfo(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(m_Folder / "bundle/Info.txt", text, error)) << error;
        NSBundle::SetMainBundlePath(m_Folder / "bundle");
    }

    std::string m_OriginalBundle = NSBundle::MainBundle().BundlePath();
    TemporaryFolder m_Folder;
};
} // namespace

TEST(NSBundle, MainBundleDefaultsToTheExecutablesFolder)
{
    std::string executable = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(NSBundle::MainBundle().BundlePath(), executable);
}

TEST_F(BundleFixture, InfoDictionaryAndResourcesComeFromTheBundleFolder)
{
    WriteInfo("\"CFBundleIdentifier\" = string \"com.example.novel\"\n"
              "\"UIStatusBarHidden\" = boolean false\n");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(m_Folder / "bundle/embedded.mobileprovision", "x", error));
    NSBundle& bundle = NSBundle::MainBundle();

    EXPECT_EQ(bundle.BundlePath(), m_Folder / "bundle");
    EXPECT_EQ(bundle.BundleIdentifier(), "com.example.novel");
    ASSERT_NE(bundle.ObjectForInfoDictionaryKey("UIStatusBarHidden"), nullptr);
    EXPECT_FALSE(bundle.ObjectForInfoDictionaryKey("UIStatusBarHidden")->BoolValue());
    EXPECT_EQ(bundle.ObjectForInfoDictionaryKey("UILaunchStoryboardName"), nullptr);
    EXPECT_EQ(bundle.PathForResource("embedded", "mobileprovision"), m_Folder / "bundle/embedded.mobileprovision");
    EXPECT_EQ(bundle.PathForResource("missing", "png"), "");
    EXPECT_EQ(bundle.PathForResource("Data", ""), "") << "folders are not resources";
}

TEST_F(BundleFixture, DamagedInfoFileIsReportedAndIgnored)
{
    LogCapture log;
    WriteInfo("\"CFBundleIdentifier\" = string \"com.example.novel\n");
    EXPECT_TRUE(log.Contains("is not valid property text (line 1: unterminated quoted string)"));
    EXPECT_TRUE(NSBundle::MainBundle().InfoDictionary().empty());
}

TEST_F(BundleFixture, PerUserFoldersAreMadeUnderTheDataAndCacheHomes)
{
    WriteInfo("\"CFBundleIdentifier\" = string \"com.example.novel\"\n");
    std::string documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask).at(0);
    std::string library = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask).at(0);
    std::string caches = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask).at(0);

    EXPECT_EQ(NSHomeDirectory(), m_Folder / "data/com.example.novel");
    EXPECT_EQ(documents, m_Folder / "data/com.example.novel/Documents");
    EXPECT_EQ(library, m_Folder / "data/com.example.novel/Library");
    EXPECT_EQ(caches, m_Folder / "cache/com.example.novel");
    for (const std::string& folder : {documents, library, caches})
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}

TEST_F(BundleFixture, EnvironmentHomesApplyWhenAbsoluteAndUnsafeIdentifiersAreNotUsed)
{
    WriteInfo("\"CFBundleIdentifier\" = string \"../escape\"\n");
    SetUserFolderRoots("", "");
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string savedData = oldData ? oldData : "", savedCache = oldCache ? oldCache : "";
    std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", (m_Folder / "home").c_str(), 1);

    ::setenv("XDG_DATA_HOME", (m_Folder / "xdg-data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
    EXPECT_EQ(NSHomeDirectory(), m_Folder / "xdg-data/RovedPlayer");
    std::string caches = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask).at(0);
    EXPECT_EQ(caches, m_Folder / "home/.cache/RovedPlayer") << "a relative XDG_CACHE_HOME is ignored";

    oldData ? ::setenv("XDG_DATA_HOME", savedData.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    oldCache ? ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}
