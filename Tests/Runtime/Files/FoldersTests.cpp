/*
 * Runs the folder helpers against real directories below a temporary folder and checks the paths
 * the application derives for its data, caches and user settings. The bundle, documents and caches
 * paths are process-wide state, so the fixture saves them before each test and puts them back
 * afterwards, which lets a test set them freely. HOME is swapped in the same way by a scope
 * object. Where a failing call is expected to print or log, a capture object is created before the
 * call so that it is already listening.
 */
#include "External/Platform/PlatformFolders.h"
#include "Runtime/Files/Folders.h"
#include "Tests/Runtime/Files/FileTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
class FoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureFileLayer();
        // Read after the file layer is up and before the test body runs, so TearDown restores what
        // was set before this test and no later test sees its paths.
        m_Bundle = GetBundlePath();
        m_Documents = GetDocumentsDirectory();
        m_Caches = GetCachesDirectory();
    }
    void TearDown() override
    {
        SetBundlePath(m_Bundle);
        SetDocumentsDirectory(m_Documents);
        SetCachesDirectory(m_Caches);
    }

    TemporaryFolder m_Folder;
    std::string m_Bundle;
    std::string m_Documents;
    std::string m_Caches;
};

// Sets an environment variable for the lifetime of the scope.
class EnvironmentScope
{
public:
    // Keeps the name as a bare pointer, so it must outlive the scope; the tests pass string
    // literals. The old value is copied into a string before setenv, because the pointer from
    // getenv may not survive the change.
    EnvironmentScope(const char* name, const std::string& value) : m_Name(name)
    {
        const char* previous = getenv(name);
        m_HadValue = previous != nullptr;
        if (m_HadValue)
            m_Previous = previous;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentScope()
    {
        if (m_HadValue)
            setenv(m_Name, m_Previous.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    // Tells a variable that was unset from one that was set to an empty string; the destructor
    // removes the first and restores the second.
    bool m_HadValue;
    std::string m_Previous;
};
} // namespace

TEST_F(FoldersTest, CreateDirectoryRecursiveCreatesEveryMissingLevel)
{
    std::string deepest = m_Folder / "a/b/c";
    // With "a" already there, the call has to accept an existing level and go on to create "b" and
    // "c" below it.
    std::filesystem::create_directory(m_Folder / "a");
    EXPECT_TRUE(CreateDirectoryRecursive(deepest));
    EXPECT_TRUE(std::filesystem::is_directory(deepest));
    EXPECT_TRUE(CreateDirectoryRecursive(deepest)) << "an existing directory is success";
    EXPECT_TRUE(CreateDirectoryRecursive(""));

    WriteTestFile(m_Folder / "file", "x");
    EXPECT_FALSE(CreateDirectoryRecursive(m_Folder / "file"));
    ConsoleCapture console; // the failing level reports itself
    EXPECT_FALSE(CreateDirectoryRecursive(m_Folder / "file/below"));
}

TEST_F(FoldersTest, EnsureAndDeleteIfExists)
{
    WriteTestFile(m_Folder / "file", "x");
    std::filesystem::create_directory(m_Folder / "folder");
    ConsoleCapture console;

    EXPECT_TRUE(EnsureDirectory(m_Folder / "folder", false));
    EXPECT_FALSE(EnsureDirectory(m_Folder / "file", true));
    EXPECT_TRUE(EnsureDirectory(m_Folder / "new", false));
    // The flag decides whether missing parents are made: "x" does not exist, so "x/y" fails with
    // false and succeeds with true on the next line. The "x" left behind has a child and serves
    // the recursive delete below.
    EXPECT_FALSE(EnsureDirectory(m_Folder / "x/y", false));
    EXPECT_TRUE(EnsureDirectory(m_Folder / "x/y", true));

    EXPECT_TRUE(EnsureFile(m_Folder / "file"));
    EXPECT_EQ("x", ReadTestFile(m_Folder / "file")) << "an existing file is left as it is";
    EXPECT_FALSE(EnsureFile(m_Folder / "folder"));
    EXPECT_TRUE(EnsureFile(m_Folder / "created"));
    EXPECT_TRUE(std::filesystem::is_regular_file(m_Folder / "created"));

    EXPECT_TRUE(DeleteIfExists(m_Folder / "x", true));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "x"));
    // Deleting what is already gone returns false, so the result means that something was removed.
    EXPECT_FALSE(DeleteIfExists(m_Folder / "x", true));
    EXPECT_TRUE(DeleteIfExists(m_Folder / "file", false));
}

TEST_F(FoldersTest, TemporaryCacheDirectoriesGetFreshRandomNames)
{
    // The random name is appended directly to the base, so the base has to end with a slash. What
    // follows it is 32 lowercase hex digits.
    std::string base = m_Folder.Path() + "/";
    std::string first = CreateTemporaryCacheDirectory(base, 3);
    std::string second = CreateTemporaryCacheDirectory(base, 3);
    ASSERT_TRUE(first.starts_with(base));
    EXPECT_TRUE(std::regex_match(first.substr(base.size()), std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::is_directory(first));

    LogCapture log;
    ConsoleCapture console;
    EXPECT_EQ("", CreateTemporaryCacheDirectory(m_Folder / "missing/", 3));
    // The second argument is the number of attempts: the parent folder is missing, so all 3 tries
    // fail, each logs once, and the result is an empty path.
    EXPECT_EQ(3u, log.CountContaining("Failed to create temporary cache directory '"));
}

TEST_F(FoldersTest, ThePlayersFoldersFollowTheApplicationBundle)
{
    SetBundlePath("/apps/Novel.app");
    EXPECT_EQ("/apps/Novel.app", GetApplicationContentsFolder());
    EXPECT_EQ("/apps/Novel.app/Data", GetPlayerDataFolder());
    EXPECT_EQ("/apps/Novel.app/Data/Raw", GetStreamingAssetsFolder());
    // The one folder here that ignores the bundle path and stays relative.
    EXPECT_EQ("Shared", GetSharedFolder());

    LocalFileSystemHandler& local = *GetFileSystem()->GetLocalHandler();
    EXPECT_EQ("/apps/Novel.app", local.GetDataFolder());
    EXPECT_EQ("/apps/Novel.app/Data", local.GetDataSubfolder());
    EXPECT_EQ("/apps/Novel.app/Data/Managed", local.GetManagedFolder());
    EXPECT_EQ("/apps/Novel.app", GetFileSystem()->GetLocalDataFolderPath());
    EXPECT_EQ("", GetFileSystem()->GetLocalLastErrorText());

    SetCachesDirectory(m_Folder / "caches");
    EXPECT_EQ(m_Folder / "caches", local.GetCachesFolder());
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "caches")) << "the device's caches folder is not created";
}

TEST_F(FoldersTest, PersistentAndCacheFoldersAreCreatedOrEmpty)
{
    SetDocumentsDirectory(m_Folder / "user/Documents");
    SetCachesDirectory(m_Folder / "user/Caches");
    // Asking for the path is what creates the folder, including the missing "user" level above it.
    EXPECT_EQ(m_Folder / "user/Documents", GetPersistentDataPath());
    EXPECT_EQ(m_Folder / "user/Caches", GetTemporaryCachePath());
    EXPECT_TRUE(std::filesystem::is_directory(m_Folder / "user/Documents"));
    EXPECT_TRUE(std::filesystem::is_directory(m_Folder / "user/Caches"));

    SetDocumentsDirectory("");
    EXPECT_EQ("", GetPersistentDataPath()) << "no folder on this platform";
    WriteTestFile(m_Folder / "blocked", "a file");
    // "blocked" is a regular file, so no folder can be made below it, and the query answers with
    // an empty path.
    SetCachesDirectory(m_Folder / "blocked/Caches");
    ConsoleCapture console;
    EXPECT_EQ("", GetTemporaryCachePath()) << "the folder cannot be created";
}

TEST_F(FoldersTest, ThePosixHandlersUserFoldersLiveBelowHome)
{
    LocalFileSystemPosix posix;
    {
        EnvironmentScope home("HOME", m_Folder.Path());
        std::filesystem::create_directory(m_Folder / ".config");
        ConsoleCapture console;
        EXPECT_EQ(m_Folder / ".config/roved3d", posix.GetUserConfigFolder());
        // Compared before the caches folder is requested, so the text holds the message for the
        // config folder alone.
        EXPECT_EQ("Creating user config folder: " + (m_Folder / ".config/roved3d") + "\n", console.Text());
        EXPECT_TRUE(std::filesystem::is_directory(m_Folder / ".config/roved3d"));
        EXPECT_EQ(m_Folder / ".config/roved3d/Caches", posix.GetCachesFolder());
        EXPECT_TRUE(std::filesystem::is_directory(m_Folder / ".config/roved3d/Caches"));
        EXPECT_EQ("", posix.GetDataFolder());
    }
    // The inner scope has already put HOME back. An empty HOME is treated as no home, so both
    // queries return an empty path rather than one below the root.
    EnvironmentScope noHome("HOME", "");
    EXPECT_EQ("", posix.GetUserConfigFolder());
    EXPECT_EQ("", posix.GetCachesFolder());
}
