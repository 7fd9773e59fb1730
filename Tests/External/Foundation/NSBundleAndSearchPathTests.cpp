/*
 * Checks that the main bundle and the search paths follow the platform's folder settings, and that
 * the bundle's properties come from Info.txt in its folder. Those settings are shared by the whole
 * process, so the fixture saves them, redirects them into a temporary folder and puts them back
 * after each test. A test that needs properties writes Info.txt first and only then makes that
 * folder the main bundle.
 */
#include "External/Foundation/AtomicFile.h"
#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSSearchPath.h"
#include "External/Platform/PlatformFolders.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
// Points the main bundle and the user folders at a temporary place for one test.
class BundleFixture : public testing::Test
{
protected:
    // Creating bundle/Data creates bundle as well. The main bundle itself is not redirected here:
    // that happens in WriteInfo, once there is an Info.txt to read.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(CreateFolderWithParents(m_Folder / "bundle/Data", error)) << error;
        SetDocumentsDirectory(m_Folder / "data/Documents");
        SetLibraryDirectory(m_Folder / "data/Library");
        SetCachesDirectory(m_Folder / "cache/app");
    }
    // Without this, later tests in the same process would look for their files in a temporary
    // folder that belonged to this one.
    void TearDown() override
    {
        NSBundle::SetMainBundlePath(m_OriginalBundle);
        SetDocumentsDirectory(m_OriginalDocuments);
        SetLibraryDirectory(m_OriginalLibrary);
        SetCachesDirectory(m_OriginalCaches);
    }
    // The file is written before the path is set, so the bundle finds the new text whether it
    // loads on the change of path or on first use. If the write fails, the assertion returns early
    // and the path stays as it was.
    void WriteInfo(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(m_Folder / "bundle/Info.txt", text, error)) << error;
        NSBundle::SetMainBundlePath(m_Folder / "bundle");
    }

    // These initializers run when the fixture is constructed, before SetUp changes the folders, so
    // they hold the real settings that TearDown restores.
    std::string m_OriginalBundle = GetBundlePath();
    std::string m_OriginalDocuments = GetDocumentsDirectory();
    std::string m_OriginalLibrary = GetLibraryDirectory();
    std::string m_OriginalCaches = GetCachesDirectory();
    TemporaryFolder m_Folder;
};
} // namespace

TEST(NSBundle, MainBundleIsThePlatformBundleFolder)
{
    EXPECT_EQ(NSBundle::MainBundle().BundlePath(), GetBundlePath());
}

TEST_F(BundleFixture, InfoDictionaryAndResourcesComeFromTheBundleFolder)
{
    // One property stands on each line: a quoted key, an equals sign, the type's name and the
    // value.
    WriteInfo("\"CFBundleIdentifier\" = string \"com.example.novel\"\n"
              "\"UIStatusBarHidden\" = boolean false\n");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(m_Folder / "bundle/embedded.mobileprovision", "x", error));
    NSBundle& bundle = NSBundle::MainBundle();

    EXPECT_EQ(bundle.BundlePath(), m_Folder / "bundle");
    EXPECT_EQ(GetBundlePath(), m_Folder / "bundle");
    EXPECT_EQ(bundle.BundleIdentifier(), "com.example.novel");
    // A null pointer means the key is absent, so a property that is present but false has to be
    // told apart from a missing one before its value is read.
    ASSERT_NE(bundle.ObjectForInfoDictionaryKey("UIStatusBarHidden"), nullptr);
    EXPECT_FALSE(bundle.ObjectForInfoDictionaryKey("UIStatusBarHidden")->BoolValue());
    EXPECT_EQ(bundle.ObjectForInfoDictionaryKey("UILaunchStoryboardName"), nullptr);
    EXPECT_EQ(bundle.PathForResource("embedded", "mobileprovision"), m_Folder / "bundle/embedded.mobileprovision");
    EXPECT_EQ(bundle.PathForResource("missing", "png"), "");
    EXPECT_EQ(bundle.PathForResource("Data", ""), "") << "folders are not resources";

    // A bundle folder set through the platform's folders is followed.
    ::SetBundlePath(m_Folder / "bundle/Data");
    // The bundle is asked for again after the change. The Data folder has no Info.txt, so the
    // properties of the previous folder must be gone too.
    EXPECT_EQ(NSBundle::MainBundle().BundlePath(), m_Folder / "bundle/Data");
    EXPECT_TRUE(NSBundle::MainBundle().InfoDictionary().empty());
}

TEST_F(BundleFixture, DamagedOrEmptiedInfoFileIsReportedOnceAndIgnored)
{
    const struct
    {
        const char* text;
        const char* report;
    } cases[] = {
        {"\"CFBundleIdentifier\" = string \"com.example.novel\n",
         "is not valid property text (line 1: unterminated quoted string)"},
        {"# identifier\n\"CFBundleIdentifier\" = string \"com.example.novel\"\n\"UIStatusBarHidden\" = boolean\n",
         "is not valid property text (line 3: "},
        {"", "holds no properties; the defaults are used for every one."},
        {"# the bundle's properties\n", "holds no properties; the defaults are used for every one."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The capture starts before WriteInfo, so a report made while the path is being set is
        // counted as well as one made when the bundle is asked.
        LogCapture log;
        WriteInfo(c.text);
        NSBundle::MainBundle();
        EXPECT_EQ(1u, log.CountContaining(c.report)) << "once, however often the bundle is asked";
        EXPECT_EQ(1u, log.CountContaining(m_Folder / "bundle/Info.txt")) << "with the file's name";
        EXPECT_TRUE(NSBundle::MainBundle().InfoDictionary().empty());
        NSBundle::SetMainBundlePath(m_OriginalBundle); // the next case reads its file anew
    }
}

TEST_F(BundleFixture, SearchPathsAreThePlatformFoldersAndExistOnceAsked)
{
    struct Case
    {
        NSSearchPathDirectory directory;
        std::string expected;
    } cases[] = {
        {NSDocumentDirectory, m_Folder / "data/Documents"},
        {NSLibraryDirectory, m_Folder / "data/Library"},
        {NSCachesDirectory, m_Folder / "cache/app"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> found = NSSearchPathForDirectoriesInDomains(c.directory, NSUserDomainMask);
        ASSERT_EQ(found, std::vector<std::string>{c.expected});
        // SetUp only names these folders and creates none of them itself; they must be there by
        // the time the search has returned their paths.
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
    SetLibraryDirectory("");
    EXPECT_TRUE(NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask).empty());
}
