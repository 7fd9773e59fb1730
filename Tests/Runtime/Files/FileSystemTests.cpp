/*
 * Checks how the file system registry picks a handler for a path, how entries and path-level
 * helpers treat their input, and how a HandlerChain combines several handlers. Registry tests
 * mount prefix handlers and look at which one FindHandler returns or in what order they were
 * asked. Chain tests leave the registry alone: they bind entries straight to a chain made of the
 * local handler and an overlay that serves one folder from another. The registry is shared by the
 * whole process, so each test has to take out what it mounts.
 */
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/HandlerChain.h"
#include "Runtime/Files/PathUtility.h"
#include "Tests/Runtime/Files/FileTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Claims the paths that start with its prefix and records the order in which the
// registry asks it.
class ClaimingHandler : public PrefixedLocalHandler
{
public:
    // The log is borrowed and may be null; when given, it has to outlive the handler. Several
    // handlers can share one vector, which then shows the order between them.
    ClaimingHandler(std::string prefix, std::string name, std::vector<std::string>* askLog)
        : PrefixedLocalHandler(std::move(prefix)), m_Name(std::move(name)), m_AskLog(askLog)
    {
    }
    bool IsHandlerForPath(const char* path) override
    {
        // The name is recorded before the answer is known, so a handler that turns the path down
        // is logged as well.
        if (m_AskLog != nullptr)
            m_AskLog->push_back(m_Name);
        return PrefixedLocalHandler::IsHandlerForPath(path);
    }

private:
    std::string m_Name;
    std::vector<std::string>* m_AskLog;
};

// Stands in for an archive in a chain: serves the paths below one folder from the
// files below another.
class OverlayHandler : public LocalFileSystemiPhone
{
public:
    // Paths are mapped by swapping the leading folder. With "/t/Data" served from "/t/archive",
    // the path "/t/Data/level0" is looked up as "/t/archive/level0".
    OverlayHandler(std::string servedFolder, std::string backingFolder)
        : m_Served(std::move(servedFolder)), m_Backing(std::move(backingFolder))
    {
    }
    const char* GetName() override { return "Archive"; }
    bool Exists(FileSystemEntry& entry) override
    {
        FileSystemEntry backing(Backing(entry).c_str());
        // The base class is named explicitly to query the disk. A virtual call would come back to
        // this class, which does not serve the backing path and would answer false.
        return Served(entry) && LocalFileSystemiPhone::Exists(backing);
    }
    bool IsDirectory(FileSystemEntry& entry) override
    {
        FileSystemEntry backing(Backing(entry).c_str());
        return Served(entry) && LocalFileSystemiPhone::IsDirectory(backing);
    }
    uint64_t GetLength(FileSystemEntry& entry) override
    {
        FileSystemEntry backing(Backing(entry).c_str());
        return LocalFileSystemiPhone::GetLength(backing);
    }
    bool Open(FileSystemEntry& entry, int32_t mode, int32_t flags) override
    {
        // Read-only like an archive: a mode other than plain reading is refused, and so is a path
        // outside the served folder. The entry is left unbound in both cases, and the chain can
        // try its next handler.
        if (!Served(entry) || mode != kFileReadMode)
            return false;
        FileSystemEntry backing(Backing(entry).c_str());
        bool opened = LocalFileSystemiPhone::Open(backing, mode, flags);
        // The file was opened through the temporary backing entry. Its open data is handed to the
        // caller's entry, which keeps the served path but reads the backing file.
        entry.Bind(this, this);
        entry.SetOpenData(backing.OpenData());
        return opened;
    }
    // Refusing each delete lets a chain fall through to the handler behind this one.
    bool Delete(FileSystemEntry&, bool) override { return false; }
    bool EnumerateDirectory(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive, void* cookie,
                            uint32_t flags) override
    {
        FileSystemEntry backing(Backing(entry).c_str());
        // The list may already hold results from another handler in the chain. Only entries
        // appended from this index on carry backing paths, and rewriting earlier ones would garble
        // them.
        size_t first = list.size();
        if (!Served(entry) || !LocalFileSystemiPhone::EnumerateDirectory(backing, list, recursive, cookie, flags))
            return false;
        for (size_t i = first; i < list.size(); ++i)
        {
            // The backing folder is cut off and the served one put in front, so "/t/archive/both"
            // is listed as "/t/Data/both". The result is built in its own string because snprintf
            // must not read from the buffer it writes to.
            std::string path = m_Served + std::string(list[i].path).substr(m_Backing.size());
            snprintf(list[i].path, sizeof(list[i].path), "%s", path.c_str());
        }
        return true;
    }

private:
    // This is a plain prefix comparison, so the served folder itself counts as served and maps to
    // the backing folder.
    bool Served(const FileSystemEntry& entry) const { return std::string_view(entry.Path()).starts_with(m_Served); }
    std::string Backing(const FileSystemEntry& entry) const
    {
        return Served(entry) ? m_Backing + std::string(entry.Path()).substr(m_Served.size()) : std::string();
    }

    std::string m_Served;
    std::string m_Backing;
};

// Registry() returns the one file system that all tests share, so the expectations on the local
// handler hold only while no earlier mount is left behind.
class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureFileLayer(); }
    FileSystem& Registry() { return *GetFileSystem(); }
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(FileSystemTest, WithNothingMountedEveryPathGoesToTheLocalHandler)
{
    FileSystemHandler* local = Registry().GetLocalHandler();
    EXPECT_EQ(local, Registry().GetRootHandler());
    for (const char* path : {"/absolute/local/path", "mem:/file", "res:asset", "relative", ""})
        EXPECT_EQ(local, Registry().FindHandler(path)) << path;
}

TEST_F(FileSystemTest, TheNewestMountShadowsOlderOnesAndTheRoot)
{
    ClaimingHandler older("res:", "older", nullptr);
    ClaimingHandler newer("res:", "newer", nullptr);
    // Mounted by hand, not with MountScope, because the test needs the return values and unmounts
    // at chosen points.
    ASSERT_TRUE(Registry().Mount(&older));
    ASSERT_TRUE(Registry().Mount(&newer));

    EXPECT_EQ(&newer, Registry().FindHandler("res:icon"));
    EXPECT_EQ(Registry().GetLocalHandler(), Registry().FindHandler("/other"));
    EXPECT_TRUE(Registry().Unmount(&newer));
    EXPECT_EQ(&older, Registry().FindHandler("res:icon"));
    EXPECT_TRUE(Registry().Unmount(&older));
    EXPECT_EQ(Registry().GetLocalHandler(), Registry().FindHandler("res:icon"));
}

TEST_F(FileSystemTest, AHandlerClaimsAPathOnlyByItsPrefix)
{
    ClaimingHandler memory("mem:/", "memory", nullptr);
    MountScope mount(memory);
    EXPECT_EQ(&memory, Registry().FindHandler("mem:/saves/slot1"));
    // These hold the prefix in the middle, after another scheme, cut short by its slash, and
    // behind a space. Only a match from the first character may count.
    for (const char* path : {"/home/user/mem:/slot1", "archive:/mem:/x", "mem:", " mem:/x"})
        EXPECT_EQ(Registry().GetLocalHandler(), Registry().FindHandler(path)) << path;
}

TEST_F(FileSystemTest, MountingIsRefusedForNullAndForAHandlerAlreadyMounted)
{
    ClaimingHandler handler("x:", "x", nullptr);
    EXPECT_FALSE(Registry().Mount(nullptr));
    EXPECT_FALSE(Registry().Unmount(&handler));
    EXPECT_TRUE(Registry().Mount(&handler));
    EXPECT_FALSE(Registry().Mount(&handler));
    EXPECT_TRUE(Registry().Unmount(&handler));
    EXPECT_FALSE(Registry().Unmount(&handler)) << "it was in the list once";
    EXPECT_EQ(Registry().GetLocalHandler(), Registry().FindHandler("x:y"));
}

TEST_F(FileSystemTest, UnmountingTheMiddleHandlerKeepsTheOthersInOrder)
{
    // Declared before the handlers so that it is destroyed after them, as they keep a pointer to
    // it.
    std::vector<std::string> asked;
    ClaimingHandler a("a:", "a", &asked);
    ClaimingHandler b("b:", "b", &asked);
    ClaimingHandler c("c:", "c", &asked);
    MountScope mountA(a);
    MountScope mountB(b);
    MountScope mountC(c);

    // The result is not needed. A path nobody claims makes the registry ask each mounted handler,
    // which reveals the whole order, newest first.
    Registry().FindHandler("/unclaimed");
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), asked);

    // The scope for this handler unmounts it again at the end of the test. That second call finds
    // nothing to remove, and the scope ignores its result.
    ASSERT_TRUE(Registry().Unmount(&b));
    asked.clear();
    Registry().FindHandler("/unclaimed");
    EXPECT_EQ((std::vector<std::string>{"c", "a"}), asked);
    EXPECT_EQ(&a, Registry().FindHandler("a:1"));
    EXPECT_EQ(&c, Registry().FindHandler("c:1"));
}

TEST_F(FileSystemTest, MountedHandlersAnswerForTheirAbsolutePaths)
{
    ClaimingHandler handler("res:", "res", nullptr);
    EXPECT_FALSE(Registry().IsAbsolutePath("res:x"));
    MountScope mount(handler);
    // A local subclass calls absolute what starts with '/', so only that is left as is.
    EXPECT_TRUE(Registry().IsAbsolutePath("/x"));
    EXPECT_FALSE(Registry().IsAbsolutePath("relative"));
}

TEST_F(FileSystemTest, EntriesNormaliseSlashesAndNameTheLastComponent)
{
    FileSystemEntry entry("folder\\sub\\file.txt");
    EXPECT_STREQ("folder/sub/file.txt", entry.Path());
    EXPECT_STREQ("file.txt", entry.Name());
    EXPECT_EQ(Registry().GetLocalHandler(), entry.Handler());

    FileSystemEntry bare("plain");
    EXPECT_STREQ("plain", bare.Name());

    WriteTestFile(m_Folder / "f", "data");
    FileSystemEntry original((m_Folder / "f").c_str());
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(original, kFileReadMode));
    // Copied while the accessor has the file open, so the missing open data shows that it was left
    // out of the copy.
    FileSystemEntry copy(accessor.Entry());
    EXPECT_STREQ(original.Path(), copy.Path());
    EXPECT_EQ(original.Handler(), copy.Handler());
    EXPECT_EQ(nullptr, copy.OpenData()) << "a copy does not share the open file";
}

TEST_F(FileSystemTest, OverlongPathsAreRefusedNotCut)
{
    // Cutting this path would leave a prefix that names an existing file.
    std::string shortPath = m_Folder / "victim";
    WriteTestFile(shortPath, "keep me");
    // The separator and the existing path come on top of kMaxPathLength characters, so this is
    // over the limit while its beginning still names the victim file.
    std::string longPath = shortPath + "/" + std::string(kMaxPathLength, 'y');

    LogCapture log;
    FileSystemEntry entry(longPath.c_str());
    EXPECT_EQ(1u, log.CountContaining("Refusing a path of"));
    EXPECT_EQ(nullptr, entry.Handler());
    EXPECT_EQ(kFileErrorOther, entry.ErrorCode());
    EXPECT_STREQ("", entry.Path());
    EXPECT_FALSE(entry.Exists());
    // Each of these calls would damage the victim if the path were shortened to fit, so its
    // content is checked after all of them.
    EXPECT_FALSE(entry.Delete(true));
    EXPECT_FALSE(DeletePath(longPath.c_str()));
    EXPECT_FALSE(WritePathBytes("x", 1, longPath.c_str()));
    FileSystemEntry target((m_Folder / "target").c_str());
    EXPECT_FALSE(FileSystemEntry::Move(entry, target, 0));
    EXPECT_EQ("keep me", ReadTestFile(shortPath));

    // Joining adds one slash, hence the extra 1. If the limit were 1024 and the folder path had 20
    // characters, the name would get 1003, and 20 + 1 + 1003 = 1024. A path of exactly the limit
    // is still accepted.
    std::string exactlyAtLimit = m_Folder / std::string(kMaxPathLength - m_Folder.Path().size() - 1, 'z');
    ASSERT_EQ(kMaxPathLength, exactlyAtLimit.size());
    FileSystemEntry atLimit(exactlyAtLimit.c_str());
    EXPECT_NE(nullptr, atLimit.Handler());
    EXPECT_EQ(exactlyAtLimit, atLimit.Path());

    // Kept as a string of its own, so the later comparisons do not depend on storage the call
    // might change.
    std::string previous = FileSystem::GetCurrentDirectory();
    EXPECT_EQ(previous, FileSystem::SetCurrentDirectory(longPath.c_str()));
    EXPECT_EQ(previous, FileSystem::GetCurrentDirectory()) << "the current directory stays";
}

TEST_F(FileSystemTest, ChildrenWhosePathsWouldBeTooLongAreNotListed)
{
    // A folder deep enough that a long child name crosses the path limit.
    std::string folder = m_Folder.Path();
    // Each pass adds 101 characters, so the loop ends between 200 and 100 characters below the
    // limit. The child "/short" adds 6 and fits, while the long one adds 251 and is at least 51
    // over.
    while (folder.size() < kMaxPathLength - 200)
        folder += "/" + std::string(100, 'd');
    std::filesystem::create_directories(folder);
    WriteTestFile(folder + "/short", "x");
    WriteTestFile(folder + "/" + std::string(250, 'n'), "x");

    LogCapture log;
    dynamic_array<FileEntryInfo> list;
    // A skipped child makes the call report failure, yet the children that fit are still delivered
    // in the list.
    EXPECT_FALSE(Registry().Enumerate(folder.c_str(), list, false, 0)) << "the listing is incomplete";
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(folder + "/short", list[0].path);
    EXPECT_EQ(1u, log.CountContaining("the path would be longer than"));
}

TEST_F(FileSystemTest, PathLevelReadsAndWrites)
{
    std::string path = m_Folder / "text";
    ASSERT_TRUE(WritePathBytes("hello world", 11, path.c_str()));

    std::string text = "previous";
    EXPECT_TRUE(ReadPathText(text, path.c_str()));
    EXPECT_EQ("hello world", text);

    char range[5] = {};
    // The text has 11 bytes, so 5 bytes from offset 6 end exactly at its end. From offset 8 they
    // would reach 13, and the whole read is refused instead of being shortened.
    EXPECT_TRUE(ReadPathRange(path.c_str(), range, 6, 5));
    EXPECT_EQ("world", std::string(range, 5));
    EXPECT_FALSE(ReadPathRange(path.c_str(), range, 8, 5)) << "a range past the end is not read";

    WriteTestFile(m_Folder / "empty", "");
    text = "previous";
    // An empty file is a success that clears the string, whereas a missing file is a failure that
    // leaves it as it was. Callers can tell the two apart.
    EXPECT_TRUE(ReadPathText(text, (m_Folder / "empty").c_str()));
    EXPECT_EQ("", text);

    text = "untouched";
    EXPECT_FALSE(ReadPathText(text, (m_Folder / "missing").c_str()));
    EXPECT_EQ("untouched", text);

    EXPECT_TRUE(PathExists(path.c_str()));
    EXPECT_TRUE(IsPathFile(path.c_str()));
    EXPECT_FALSE(IsPathDirectory(path.c_str()));
    EXPECT_TRUE(IsPathDirectory(m_Folder.Path().c_str()));
    EXPECT_FALSE(IsPathFile(m_Folder.Path().c_str()));
    EXPECT_EQ(11u, GetPathLength(path.c_str()));

    std::set<std::string> children;
    EXPECT_TRUE(ListPathChildren(m_Folder.Path().c_str(), 0, children));
    // Children come back as full paths, and the failed read of "missing" must not have created a
    // file.
    EXPECT_EQ((std::set<std::string>{m_Folder / "empty", path}), children);
}

TEST_F(FileSystemTest, WithoutAPlayerDataArchiveTheRootStaysLocalAndNothingIsPrinted)
{
    ConsoleCapture console;
    // Only the path is made up here; no such file is written.
    std::string archive = m_Folder / "data.roved3d";
    Registry().MountPlayerDataArchive(m_Folder.Path().c_str(), archive.c_str());
    EXPECT_EQ("", console.Text());
    EXPECT_EQ(Registry().GetLocalHandler(), Registry().GetRootHandler());
    EXPECT_EQ(nullptr, Registry().GetPlayerDataArchive());
}

namespace
{
class HandlerChainTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Data = m_Folder / "Data";
        m_ArchiveFiles = m_Folder / "archive";
        std::filesystem::create_directories(m_Data);
        std::filesystem::create_directories(m_ArchiveFiles);
        m_Archive = std::make_unique<OverlayHandler>(m_Data, m_ArchiveFiles);
        // The order matters: handlers added later are asked first, so the archive takes precedence
        // over the local files.
        m_Chain.Add(Registry().GetLocalHandler());
        m_Chain.Add(m_Archive.get());
    }

    FileSystemEntry ChainEntry(const std::string& name)
    {
        // Construction resolves the handler through the registry, which gives the local one here.
        // Binding then redirects the entry to the chain; without it the archive would never be
        // asked.
        FileSystemEntry entry((m_Data + "/" + name).c_str());
        m_Chain.BindEntry(entry);
        return entry;
    }

    std::string m_Data;
    std::string m_ArchiveFiles;
    // The chain is given plain pointers and this member keeps ownership. It is declared before
    // m_Chain so that the chain is destroyed first.
    std::unique_ptr<OverlayHandler> m_Archive;
    HandlerChain m_Chain;
};
} // namespace

TEST_F(HandlerChainTest, TheArchiveHidesLooseFilesOfTheSameName)
{
    WriteTestFile(m_Data + "/level0", "loose");
    WriteTestFile(m_ArchiveFiles + "/level0", "from archive");
    WriteTestFile(m_Data + "/only-loose", "loose only");

    FileAccessor fromArchive;
    ASSERT_TRUE(fromArchive.Open(ChainEntry("level0"), kFileReadMode));
    // The entry was bound to the chain, but the opener is the member that really opened the file.
    EXPECT_EQ(m_Archive.get(), fromArchive.Entry().Opener());
    char buffer[32] = {};
    uint64_t count = 0;
    ASSERT_TRUE(fromArchive.Read(sizeof(buffer), buffer, &count));
    EXPECT_EQ("from archive", std::string(buffer, count));

    FileAccessor fromDisk;
    ASSERT_TRUE(fromDisk.Open(ChainEntry("only-loose"), kFileReadMode));
    EXPECT_EQ(Registry().GetLocalHandler(), fromDisk.Entry().Opener())
        << "the archive's open fails, the local handler opens it";
    // The buffer still holds the earlier 12 bytes and this read delivers 10, so the string has to
    // be cut by count.
    ASSERT_TRUE(fromDisk.Read(sizeof(buffer), buffer, &count));
    EXPECT_EQ("loose only", std::string(buffer, count));
}

TEST_F(HandlerChainTest, QueriesGoToTheFirstHandlerThatHasTheEntry)
{
    std::filesystem::create_directories(m_ArchiveFiles + "/shadow");
    WriteTestFile(m_Data + "/shadow", "a file on disk");
    WriteTestFile(m_ArchiveFiles + "/sized", "12345");

    FileSystemEntry shadow = ChainEntry("shadow");
    // The first handler in which the name exists decides, so the kind of the entry on disk is
    // never considered.
    EXPECT_TRUE(m_Chain.IsDirectory(shadow)) << "the archive's folder shadows the file on disk";
    FileSystemEntry sized = ChainEntry("sized");
    EXPECT_EQ(5u, m_Chain.GetLength(sized));
    FileSystemEntry nowhere = ChainEntry("nowhere");
    // With no handler having the entry, the queries fall back to zero and false.
    EXPECT_EQ(0u, m_Chain.GetLength(nowhere));
    EXPECT_FALSE(m_Chain.IsDirectory(nowhere));
    EXPECT_FALSE(m_Chain.Exists(nowhere));
    EXPECT_TRUE(m_Chain.Exists(sized));
    EXPECT_STREQ("Chain", m_Chain.GetName());
    EXPECT_TRUE(m_Chain.IsHandlerForPath("/anything")) << "the local handler claims every path";
}

TEST_F(HandlerChainTest, EnumerationListsEveryHandlersChildrenDuplicatesIncluded)
{
    WriteTestFile(m_Data + "/both", "disk");
    WriteTestFile(m_Data + "/disk-only", "disk");
    WriteTestFile(m_ArchiveFiles + "/both", "archive");
    WriteTestFile(m_ArchiveFiles + "/archive-only", "archive");

    FileSystemEntry data = ChainEntry("");
    dynamic_array<FileEntryInfo> list;
    ASSERT_TRUE(m_Chain.EnumerateDirectory(data, list, false, nullptr, 0));
    std::vector<std::string> names;
    for (const FileEntryInfo& info : list)
        names.push_back(GetLastPathComponent(info.path));
    // The order in which a directory is listed is not fixed, so the names are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"archive-only", "both", "both", "disk-only"}), names);
}

TEST_F(HandlerChainTest, DeleteRecursiveReportsAFailedDelete)
{
    FileSystemEntry missing = ChainEntry("missing");
    // The archive refuses and the local handler has nothing to delete, so no member succeeds and
    // the chain has to say so.
    EXPECT_FALSE(m_Chain.DeleteRecursive(missing));
    WriteTestFile(m_Data + "/loose", "x");
    FileSystemEntry loose = ChainEntry("loose");
    EXPECT_TRUE(m_Chain.DeleteRecursive(loose)) << "the archive refuses, the local handler deletes";
    EXPECT_FALSE(std::filesystem::exists(m_Data + "/loose"));
}
