/*
 * Exercises the local disk handler through the accessor, entry and path functions that sit on top
 * of it, using real files in a temporary folder. Most tests build a small tree with the standard
 * library, run one operation and then inspect the disk independently, so a wrong result cannot
 * hide behind the code being tested. Locks are checked with flock on a separate descriptor, and
 * the backup flag by reading the extended attribute directly. The file system object and its
 * current directory are shared by the whole process, so a test that changes the directory has to
 * restore it.
 */
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Tests/Runtime/Files/FileTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
class LocalFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureFileLayer(); }

    LocalFileSystemHandler& Local() { return *GetFileSystem()->GetLocalHandler(); }

    // Lists a folder and returns the names relative to it. The folder must come without a trailing
    // slash, because its length plus one separator is cut from each path: "/tmp/d/kept/inner"
    // listed from "/tmp/d" gives "kept/inner".
    std::vector<std::string> ListedNames(const std::string& folder, uint32_t flags, bool recursive = false)
    {
        dynamic_array<FileEntryInfo> list;
        EXPECT_TRUE(GetFileSystem()->Enumerate(folder.c_str(), list, recursive, flags));
        std::vector<std::string> names;
        for (const FileEntryInfo& info : list)
            names.push_back(std::string(info.path).substr(folder.size() + 1));
        // Directory order is up to the disk, so the names are sorted to make the comparison
        // stable. The order is by byte: dots first, then capitals, then small letters.
        std::sort(names.begin(), names.end());
        return names;
    }

    TemporaryFolder m_Folder;
};

// A folder this process cannot write into. Root writes anywhere on an ordinary
// disk, but not into sysfs.
std::string ReadOnlyFolder(const TemporaryFolder& scratch)
{
    if (geteuid() == 0)
        return "/sys";
    std::string folder = scratch / "readonly";
    // Mode 0555 has no write bit, so creating a file inside is refused for an ordinary user.
    mkdir(folder.c_str(), 0555);
    return folder;
}
} // namespace

TEST_F(LocalFileSystemTest, OpenModesCreateTruncateOrFailWithTheErrnoCode)
{
    WriteTestFile(m_Folder / "existing", "old content");
    // One open attempt: the path and mode, whether it should succeed, and the error code the entry
    // must hold afterwards.
    struct Case
    {
        std::string path;
        int32_t mode;
        bool opens;
        uint32_t errorCode;
    };
    // The rows run in order on the same folder. "existing" is opened twice, and its content is
    // checked after the loop, so neither the read-write open nor the invalid mode may have
    // truncated it.
    const Case cases[] = {
        {m_Folder / "missing", kFileReadMode, false, kFileErrorNotFound},
        {m_Folder / "created", kFileReadWriteMode, true, kFileErrorNone},
        {m_Folder / "existing", kFileReadWriteMode, true, kFileErrorNone},
        {ReadOnlyFolder(m_Folder) + "/denied", kFileWriteMode, false, kFileErrorAccessDenied},
        {m_Folder / "no/such/folder", kFileWriteMode, false, kFileErrorNotFound},
        {m_Folder / "existing", 7, false, kFileErrorOther}, // not a mode
    };
    for (const Case& c : cases)
    {
        FileAccessor accessor;
        EXPECT_EQ(c.opens, accessor.OpenPath(c.path.c_str(), c.mode)) << c.path;
        EXPECT_EQ(c.errorCode, accessor.Entry().ErrorCode()) << c.path;
        // The entry picks its handler before the open is tried, so a caller can still ask the
        // entry for its error after a failure.
        EXPECT_EQ(&Local(), accessor.Entry().Opener()) << "bound even when the open fails: " << c.path;
    }
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "created"));
    EXPECT_EQ("old content", ReadTestFile(m_Folder / "existing")) << "read-write keeps the content";
}

TEST_F(LocalFileSystemTest, ReadAtEndOfFileFailsWithoutErrorWhileReadAtSucceedsWithNothing)
{
    WriteTestFile(m_Folder / "four", "abcd");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.OpenPath((m_Folder / "four").c_str(), kFileReadMode));
    char buffer[8] = {};
    // Starts at a value no read here can produce, which shows that the call really stores the
    // count.
    uint64_t count = 99;
    // Asking for 8 bytes of a 4-byte file is a success with a short count.
    ASSERT_TRUE(accessor.Read(8, buffer, &count));
    EXPECT_EQ(4u, count);

    // The position is now at the end, so a sequential read returns false. The error code stays at
    // none, which is how a caller tells the end of the file from a real failure.
    EXPECT_FALSE(accessor.Read(8, buffer, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(kFileErrorNone, accessor.Entry().ErrorCode());

    // Arguments are offset first, then size. Offset 4 is exactly the end, and here the read
    // returns true with a count of 0, unlike Read above.
    EXPECT_TRUE(accessor.ReadAt(4, 8, buffer, &count));
    EXPECT_EQ(0u, count);
    EXPECT_TRUE(accessor.ReadAt(1, 2, buffer, &count));
    EXPECT_EQ("bc", std::string(buffer, count));
    EXPECT_TRUE(accessor.Close());
    EXPECT_TRUE(accessor.Close()) << "a second close finds no stream and succeeds";
}

TEST_F(LocalFileSystemTest, WritesSeeksAppendsAndLengths)
{
    std::string path = m_Folder / "data";
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.OpenPath(path.c_str(), kFileWriteMode));
        uint64_t count = 0;
        ASSERT_TRUE(accessor.Write(6, "012345", &count));
        EXPECT_EQ(6u, count);
        // Overwrites two bytes at offset 2, turning "012345" into "01ab45".
        ASSERT_TRUE(accessor.WriteAt(2, 2, "ab", &count));
        // Offsets from the end are signed and negative ones go back, so -1 in a file of 6 bytes
        // lands on 5. The "Z" then replaces the last byte and gives "01ab4Z".
        ASSERT_TRUE(accessor.Seek(-1, kFileOriginEnd));
        EXPECT_EQ(5u, accessor.Tell());
        ASSERT_TRUE(accessor.Write(1, "Z", &count));
        ASSERT_TRUE(accessor.Close());
    }
    EXPECT_EQ("01ab4Z", ReadTestFile(path));
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.OpenPath(path.c_str(), kFileAppendMode));
        uint64_t count = 0;
        ASSERT_TRUE(accessor.Write(2, "++", &count));
        // Appending starts at the old end: 6 bytes plus the 2 just written.
        EXPECT_EQ(8u, accessor.Tell());
        // Shortening through the open append handle drops the rest of the file, the fresh "++"
        // included, and leaves "01a".
        ASSERT_TRUE(accessor.SetLength(3));
        EXPECT_TRUE(accessor.Close());
    }
    EXPECT_EQ("01a", ReadTestFile(path));
    FileSystemEntry entry(path.c_str());
    EXPECT_EQ(3u, entry.GetLength()) << "the length needs no open file";
    // A missing file reports length 0, the same as an empty one, so the length cannot be used to
    // test for existence.
    EXPECT_EQ(0u, GetPathLength((m_Folder / "missing").c_str()));
}

TEST_F(LocalFileSystemTest, EnumerationFlagsDropNamesAsAsked)
{
    // Each name is there for a rule: a leading dot, a version control folder name, a trailing
    // tilde, and the tmp extension in both cases. "cache.tmp" is a folder, to show which rules
    // look at the type as well as the name.
    for (const char* file : {"plain", ".hidden", "CVS", "backup~", "notes.tmp", "CAPS.TMP"})
        WriteTestFile(m_Folder / file, "x");
    for (const char* folder : {"folder", ".git", "cache.tmp"})
        std::filesystem::create_directory(m_Folder / folder);

    using Names = std::vector<std::string>;
    EXPECT_EQ((Names{".git", ".hidden", "CAPS.TMP", "CVS", "backup~", "cache.tmp", "folder", "notes.tmp", "plain"}),
              ListedNames(m_Folder.Path(), 0));
    // Drops dot names, "CVS" and the tilde backup, files and folders alike, but leaves tmp names
    // alone.
    EXPECT_EQ((Names{"CAPS.TMP", "cache.tmp", "folder", "notes.tmp", "plain"}),
              ListedNames(m_Folder.Path(), kEnumerateSkipIgnoredNames));
    // The extension is matched without regard to case, so "CAPS.TMP" goes too, while the folder
    // "cache.tmp" stays.
    EXPECT_EQ((Names{".git", ".hidden", "CVS", "backup~", "cache.tmp", "folder", "plain"}),
              ListedNames(m_Folder.Path(), kEnumerateSkipTempFiles));
    // Hidden files and hidden folders have separate flags: this one removes ".hidden" and keeps
    // ".git", the next does the reverse.
    EXPECT_EQ((Names{".git", "CAPS.TMP", "CVS", "backup~", "cache.tmp", "folder", "notes.tmp", "plain"}),
              ListedNames(m_Folder.Path(), kEnumerateSkipHiddenFiles));
    EXPECT_EQ((Names{".hidden", "CAPS.TMP", "CVS", "backup~", "cache.tmp", "folder", "notes.tmp", "plain"}),
              ListedNames(m_Folder.Path(), kEnumerateSkipHiddenDirectories));
    EXPECT_EQ((Names{".git", ".hidden", "cache.tmp", "folder"}), ListedNames(m_Folder.Path(), kEnumerateSkipFiles));
    EXPECT_EQ((Names{".git", ".hidden", "CAPS.TMP", "CVS", "backup~", "notes.tmp", "plain"}),
              ListedNames(m_Folder.Path(), kEnumerateSkipDirectories));
}

TEST_F(LocalFileSystemTest, RecursiveEnumerationDoesNotEnterDroppedFolders)
{
    WriteTestFile(m_Folder / "kept/inner", "x");
    // The ignored folder has a child with an ordinary name. If the walk entered the folder and
    // merely left out its own record, ".svn/inner" would show up in the list.
    WriteTestFile(m_Folder / ".svn/inner", "x");
    EXPECT_EQ((std::vector<std::string>{"kept", "kept/inner"}),
              ListedNames(m_Folder.Path(), kEnumerateSkipIgnoredNames, true));

    dynamic_array<FileEntryInfo> list;
    EXPECT_FALSE(GetFileSystem()->Enumerate((m_Folder / "missing").c_str(), list, false, 0));
    EXPECT_TRUE(list.empty());
}

TEST_F(LocalFileSystemTest, EnumeratedRecordsDescribeTheChild)
{
    WriteTestFile(m_Folder / "target/file", "x");
    // The link points at a folder, so its record must combine both facts: the type of the target
    // and the link flag of the child itself.
    std::filesystem::create_directory_symlink(m_Folder / "target", m_Folder / "link");
    dynamic_array<FileEntryInfo> list;
    ASSERT_TRUE(GetFileSystem()->Enumerate(m_Folder.Path().c_str(), list, false, 0));
    ASSERT_EQ(2u, list.size());
    // The two records can come in either order, so the link is found by its name.
    const FileEntryInfo& link = std::string(list[0].path).ends_with("link") ? list[0] : list[1];
    EXPECT_TRUE(link.isDirectory) << "a link to a folder lists as a folder";
    EXPECT_TRUE(link.isSymLink);
    EXPECT_FALSE(link.isHidden);
    EXPECT_FALSE(link.timeStamp.IsZero());
}

TEST_F(LocalFileSystemTest, IsLockedSeesAnExclusiveLockOfAnotherDescriptor)
{
    std::string path = m_Folder / "deep/er/locked";
    WriteTestFile(path, "data");
    WriteTestFile(m_Folder / "free", "data");
    EXPECT_FALSE(IsPathLocked(path.c_str()));

    // flock locks belong to the open file, not to the process, so a second open of the same path
    // conflicts even within this one process.
    int descriptor = open(path.c_str(), O_RDONLY);
    ASSERT_EQ(0, flock(descriptor, LOCK_EX));
    EXPECT_TRUE(IsPathLocked(path.c_str()));
    EXPECT_FALSE(IsPathLocked((m_Folder / "free").c_str()));
    EXPECT_TRUE(IsPathLocked(m_Folder.Path().c_str())) << "a folder is locked when a file below it is";
    EXPECT_FALSE(IsPathLocked((m_Folder / "missing").c_str()));
    // Closing the descriptor releases the lock, with no explicit unlock needed.
    close(descriptor);

    EXPECT_FALSE(IsPathLocked(path.c_str()));
    EXPECT_FALSE(IsPathLocked(m_Folder.Path().c_str()));
}

TEST_F(LocalFileSystemTest, IsLockedOfAFolderDoesNotFollowALinkCycle)
{
    std::filesystem::create_directories(m_Folder / "tree/sub");
    // Two links lead back into the tree: one from "sub" up to "tree", one from "tree" into "sub".
    // A search that followed them would keep visiting the same folders.
    std::filesystem::create_directory_symlink(m_Folder / "tree", m_Folder / "tree/sub/back-to-top");
    std::filesystem::create_directory_symlink(m_Folder / "tree/sub", m_Folder / "tree/loop");
    WriteTestFile(m_Folder / "tree/sub/file", "data");

    EXPECT_FALSE(IsPathLocked((m_Folder / "tree").c_str()));

    int descriptor = open((m_Folder / "tree/sub/file").c_str(), O_RDONLY);
    ASSERT_EQ(0, flock(descriptor, LOCK_EX));
    EXPECT_TRUE(IsPathLocked((m_Folder / "tree").c_str())) << "real folders are still searched";
    close(descriptor);
}

TEST_F(LocalFileSystemTest, AdvisoryLocksAreSharedOrExclusiveAndNeverBlock)
{
    std::string path = m_Folder / "lockfile";
    FileSystemEntry holder(path.c_str());
    ASSERT_TRUE(holder.Lock(kFileLockExclusive)) << "a missing file is created to be locked";
    EXPECT_TRUE(IsPathLocked(path.c_str()));

    FileSystemEntry other(path.c_str());
    // The request is refused at once instead of waiting. A blocking lock would hang here, since
    // the holder lives on the same thread.
    EXPECT_FALSE(other.Lock(kFileLockShared));
    EXPECT_EQ(nullptr, other.OpenData()) << "a refused lock closes what it opened";

    ASSERT_TRUE(holder.Lock(kFileLockRelease));
    EXPECT_FALSE(IsPathLocked(path.c_str()));
    // The first release gave the lock up, so a second one has nothing to act on and reports false.
    EXPECT_FALSE(holder.Lock(kFileLockRelease)) << "nothing left to release";

    FileSystemEntry first(path.c_str());
    FileSystemEntry second(path.c_str());
    // Two shared locks on one file can be held together, and each entry has to release its own.
    EXPECT_TRUE(first.Lock(kFileLockShared));
    EXPECT_TRUE(second.Lock(kFileLockShared));
    EXPECT_TRUE(first.Lock(kFileLockRelease));
    EXPECT_TRUE(second.Lock(kFileLockRelease));
}

TEST_F(LocalFileSystemTest, ALockedEntryCanBeHandedToAnAccessor)
{
    std::string path = m_Folder / "locked-and-written";
    FileSystemEntry entry(path.c_str());
    FileAccessor accessor;
    // The accessor passed along is opened by the lock call, so the write below goes to the locked
    // file without a separate OpenPath.
    ASSERT_TRUE(entry.Lock(kFileLockExclusive, &accessor));
    uint64_t count = 0;
    EXPECT_TRUE(accessor.Write(5, "hello", &count));
    EXPECT_TRUE(entry.Lock(kFileLockRelease));
    EXPECT_EQ("hello", ReadTestFile(path));
}

TEST_F(LocalFileSystemTest, RecursiveDeleteStopsAtFolderLinks)
{
    WriteTestFile(m_Folder / "outside/keep", "precious");
    WriteTestFile(m_Folder / "doomed/a/b", "x");
    WriteTestFile(m_Folder / "doomed/.hidden", "x");
    // The link sits one level down, so the recursion meets it while emptying "a". It must be
    // removed as a link; walking through it would delete "outside/keep".
    std::filesystem::create_directory_symlink(m_Folder / "outside", m_Folder / "doomed/a/link");

    EXPECT_TRUE(DeletePath((m_Folder / "doomed").c_str()));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "doomed"));
    EXPECT_EQ("precious", ReadTestFile(m_Folder / "outside/keep"));

    std::filesystem::create_directory_symlink(m_Folder / "outside", m_Folder / "direct-link");
    EXPECT_TRUE(DeletePath((m_Folder / "direct-link").c_str())) << "deleting a link to a folder removes the link";
    EXPECT_FALSE(std::filesystem::is_symlink(m_Folder / "direct-link"));
    EXPECT_EQ("precious", ReadTestFile(m_Folder / "outside/keep"));

    FileSystemEntry folder((m_Folder / "outside").c_str());
    // The refusal has to leave the folder's content in place, and the caller must ask for
    // recursion explicitly.
    EXPECT_FALSE(folder.Delete(false)) << "a folder with content needs recursion";
    EXPECT_FALSE(DeletePath((m_Folder / "missing").c_str()));
}

TEST_F(LocalFileSystemTest, PathQueriesFollowTheLocalRules)
{
    LocalFileSystemHandler& local = Local();
    std::string parent = "unchanged";
    // A trailing slash does not count as a level, so the parent of "/a/b/" is "/a" and not "/a/b".
    EXPECT_TRUE(local.GetParent("/a/b/", parent));
    EXPECT_EQ("/a", parent);
    // Backslashes are accepted as separators, and the result comes back with forward slashes.
    EXPECT_TRUE(local.GetParent("\\a\\b", parent));
    EXPECT_EQ("/a", parent);
    // A top-level path has a parent, and it is the empty string. A bare name has none: the call
    // returns false and leaves the output untouched, so the return value has to be checked.
    EXPECT_TRUE(local.GetParent("/a", parent));
    EXPECT_EQ("", parent);
    parent = "unchanged";
    EXPECT_FALSE(local.GetParent("name", parent));
    EXPECT_EQ("unchanged", parent);

    EXPECT_STREQ("name", local.LastPathComponent("folder\\name"));
    EXPECT_STREQ("name", local.LastPathComponent("name"));
    // With mixed separators the last one of either kind decides.
    EXPECT_STREQ("c", local.LastPathComponent("a\\b/c"));

    EXPECT_TRUE(local.IsAbsolutePath("/x"));
    EXPECT_FALSE(local.IsAbsolutePath("x"));
    EXPECT_FALSE(local.IsAbsolutePath(nullptr));
    EXPECT_STREQ("Local", local.GetName());
}

TEST_F(LocalFileSystemTest, AbsolutePathsExpandTheHomeFolderAndTheCurrentDirectory)
{
    const char* home = getenv("HOME");
    ASSERT_NE(nullptr, home);
    EXPECT_EQ(std::string(home) + "/name", MakePathAbsolute("~/name"));
    EXPECT_EQ("/already/absolute", MakePathAbsolute("/already/absolute"));

    // The setter returns the old directory, which is kept for the restore at the end. The path is
    // used as text to join with, so a second call can try the form with a trailing slash and
    // expect no double slash.
    std::string previous = FileSystem::SetCurrentDirectory("/data/folder");
    EXPECT_EQ("/data/folder/relative/file", MakePathAbsolute("relative/file"));
    FileSystem::SetCurrentDirectory("/data/folder/");
    EXPECT_EQ("/data/folder/relative", MakePathAbsolute("relative"));
    // Checks the returned value and restores the shared directory in one call; without it later
    // tests would resolve relative paths below "/data/folder/".
    EXPECT_EQ("/data/folder/", FileSystem::SetCurrentDirectory(previous.c_str()));
}

TEST_F(LocalFileSystemTest, SymbolicLinksResolveToTheirStoredTarget)
{
    WriteTestFile(m_Folder / "real", "x");
    std::filesystem::create_symlink("real", m_Folder / "relative-link");
    FileSystemEntry link((m_Folder / "relative-link").c_str());
    FileSystemEntry target;
    EXPECT_TRUE(link.Handler()->IsSymLink(link));
    // Yields the text stored in the link without joining it to the link's folder. A caller who
    // wants to open a relative target must combine the two.
    ASSERT_TRUE(link.Handler()->ResolveSymLink(link, target));
    EXPECT_STREQ("real", target.Path()) << "a relative target stays relative";

    FileSystemEntry plain((m_Folder / "real").c_str());
    // A path that is no link resolves to itself and still succeeds, so callers need not test for a
    // link first.
    ASSERT_TRUE(plain.Handler()->ResolveSymLink(plain, target));
    EXPECT_STREQ(plain.Path(), target.Path());
    EXPECT_FALSE(plain.Handler()->IsSymLink(plain));
}

TEST_F(LocalFileSystemTest, CreatingFilesAndFolders)
{
    FileSystemEntry file((m_Folder / "new-file").c_str());
    EXPECT_TRUE(file.CreateAsFile());
    EXPECT_TRUE(IsPathFile(file.Path()));
    EXPECT_FALSE(file.CreateAsDirectory());

    FileSystemEntry folder((m_Folder / "new-folder").c_str());
    EXPECT_TRUE(folder.CreateAsDirectory());
    EXPECT_TRUE(folder.DirectoryExists());
    EXPECT_FALSE(folder.CreateAsDirectory()) << "an existing folder is not created again";

    ConsoleCapture console;
    // Unlike CreateAsDirectory above, this call treats an existing folder as success. An existing
    // file fails silently; a missing parent fails with a console message.
    EXPECT_TRUE(CreatePathDirectory(folder.Path()));
    EXPECT_FALSE(CreatePathDirectory(file.Path())) << "an existing file is no folder";
    EXPECT_EQ("", console.Text());
    EXPECT_FALSE(CreatePathDirectory((m_Folder / "no/parent").c_str())) << "one level only";
    EXPECT_NE(std::string::npos, console.Text().find("CreateDirectory '" + (m_Folder / "no/parent") + "' failed: "));
}

TEST_F(LocalFileSystemTest, TheBackupExclusionIsTheFilesMobileBackupAttribute)
{
    const std::string path = m_Folder / "file";
    WriteTestFile(path, "x");
    // True when the attribute exists and is exactly one byte of value 1. A missing attribute makes
    // getxattr return -1, which counts as not excluded.
    const auto excluded = [&]
    {
        char value = 0;
        const ssize_t size = getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1);
        return size == 1 && value == 1;
    };
    // The file is shared by all steps, so each one starts from the state the step before it left;
    // reordering them changes what they prove.
    struct Step
    {
        uint32_t mask, values;
        bool excludedAfter;
    };
    // Bits 0 and 3 ask for the exclusion; a mask with bit 3 removes it when no value
    // bit asks for it; bits 1 and 2 mean nothing here.
    const Step steps[] = {
        {11, 3, true}, // the move backup's call
        {8, 0, false}, // removed
        {8, 0, false}, // removing what is not there succeeds
        {1, 1, true},  // set again through bit 0
        {1, 0, true},  // bit 0 alone without a value changes nothing
        {2, 2, true},  // neither does bit 1
        {9, 8, true},  // the value bit 3 keeps it
    };
    for (const Step& step : steps)
    {
        // The call returns true even where nothing changes. In {9, 8} the mask covers bits 0 and 3
        // and bit 3 has a value, so the exclusion stays; in {8, 0} no value asks for it and it
        // goes.
        EXPECT_TRUE(SetPathAttributes(path.c_str(), step.mask, step.values)) << step.mask << "/" << step.values;
        EXPECT_EQ(step.excludedAfter, excluded()) << step.mask << "/" << step.values;
    }
    EXPECT_EQ("x", ReadTestFile(path));
    EXPECT_FALSE(SetPathAttributes((m_Folder / "missing").c_str(), 11, 3));
}
