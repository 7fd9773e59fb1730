/*
 * Checks archives as folders of read-only files: lookup, open, seek, read, enumeration and
 * removal. PackFiles turns a list of files into archive bytes, WriteArchive saves them in the
 * fixture's temporary folder, and MountArchive or AddArchive makes the nodes visible. The first
 * tests each build their own ArchiveFileSystem and call it directly, so their mounts stay local.
 * The last two go through the global file system, and so change state shared by the whole process:
 * one recreates that file system around each mount, the other unmounts its bundle before it ends.
 */
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PathUtility.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace archive_test;

namespace
{
// One node to be packed. With flags left at 0 it is a plain file; a directory passes
// kArchiveNodeDirectory and empty content.
struct PackedFile
{
    std::string path;
    std::string content;
    uint32_t flags = 0;
};

// An archive of the files, one LZ4 block each.
std::string PackFiles(const std::vector<PackedFile>& files)
{
    std::vector<FixtureBlock> blocks;
    std::vector<ArchiveNode> nodes;
    // Running position in the uncompressed data, where the contents lie end to end. {"level0",
    // "scene"} followed by an empty "sub" gives nodes at 0 with size 5 and at 5 with size 0, and a
    // single block.
    uint64_t offset = 0;
    for (const PackedFile& file : files)
    {
        // Empty content adds a node but no block, so there can be fewer blocks than nodes and the
        // two lists must not be matched by index.
        if (!file.content.empty())
            blocks.push_back({file.content, kCompressionLz4, false});
        nodes.push_back({offset, file.content.size(), file.flags, file.path});
        offset += file.content.size();
    }
    return BuildRovedFS(blocks, nodes);
}

// Reads a whole file through the global file system, so the result shows which handler answered
// for the path. A failed open gives a marker text instead of an empty string, which keeps it apart
// from an empty file.
std::string ReadNode(const std::string& path)
{
    FileAccessor file;
    if (!file.OpenPath(path.c_str(), kFileReadMode))
        return "<unopenable>";
    std::string text(size_t(file.GetLength()), '\0');
    uint64_t count = 0;
    file.Read(text.size(), text.data(), &count);
    // Trimmed to the bytes really delivered, so a short read shows up as a shorter text and not as
    // trailing zeros.
    text.resize(size_t(count));
    return text;
}

// Lists a folder straight from the given file system, in the order it reports. Directories get a
// trailing slash so one comparison checks names and kinds together, and a refused enumeration
// gives "<failed>" to tell it from an empty folder.
std::vector<std::string> Listed(ArchiveFileSystem& fileSystem, const std::string& path, bool recursive,
                                uint32_t flags = 0)
{
    FileSystemEntry entry;
    entry.SetUnboundPath(path.c_str());
    dynamic_array<FileEntryInfo> list(kMemTempAlloc);
    if (!fileSystem.EnumerateDirectory(entry, list, recursive, nullptr, flags))
        return {"<failed>"};
    std::vector<std::string> paths;
    for (const FileEntryInfo& info : list)
        paths.push_back(std::string(info.path) + (info.isDirectory ? "/" : ""));
    return paths;
}

class ArchiveFileSystemTest : public ::testing::Test
{
protected:
    // Runs before each test, as the helpers that write and open files depend on the file layer.
    void SetUp() override { EnsureFileLayer(); }
    std::string WriteArchive(const std::string& name, const std::vector<PackedFile>& files)
    {
        std::string path = folder / name;
        WriteTestFile(path, PackFiles(files));
        return path;
    }
    TemporaryFolder folder;
};
} // namespace

TEST_F(ArchiveFileSystemTest, NodesAreFoundByAbsolutePathAndByBareName)
{
    std::string archive = WriteArchive("a.roved", {{"level0", "scene"}, {"sub", "", kArchiveNodeDirectory}});
    ArchiveFileSystem fileSystem("/game/Data/");
    ASSERT_TRUE(fileSystem.MountArchive(archive.c_str(), nullptr));
    // The three spellings must lead to the same node: with the root prefix, bare, and with only a
    // leading slash.
    for (const char* path : {"/game/Data/level0", "level0", "/level0"})
    {
        FileSystemEntry entry;
        entry.SetUnboundPath(path);
        EXPECT_TRUE(fileSystem.Exists(entry)) << path;
        EXPECT_EQ(fileSystem.GetLength(entry), 5u) << path;
    }
    FileSystemEntry folderEntry;
    folderEntry.SetUnboundPath("/game/Data/sub");
    EXPECT_TRUE(fileSystem.IsDirectory(folderEntry));
    // Claimed by prefix only.
    EXPECT_TRUE(fileSystem.IsHandlerForPath("/game/Data/level0"));
    // The prefix has to stand at the start of the path; finding it further in is not enough.
    EXPECT_FALSE(fileSystem.IsHandlerForPath("/other/game/Data/level0"));

    // Writing is refused without a code.
    FileSystemEntry entry;
    // The node exists and can be read, so the refusals below come from the mode alone.
    entry.SetUnboundPath("level0");
    for (int32_t mode : {kFileWriteMode, kFileReadWriteMode, kFileAppendMode})
    {
        EXPECT_FALSE(fileSystem.Open(entry, mode, 0));
        EXPECT_EQ(entry.ErrorCode(), 0u);
    }
    // The second mount of the same path fails, and the line after it shows that the refusal leaves
    // the first mount working.
    EXPECT_FALSE(fileSystem.MountArchive(archive.c_str(), nullptr)); // mounted once only
    EXPECT_TRUE(fileSystem.Exists(entry));
}

TEST_F(ArchiveFileSystemTest, TheArchiveAddedLastWinsAndTakesItsNamesAlong)
{
    std::string first = WriteArchive("1.roved", {{"shared", "from first"}, {"only1", "1"}});
    std::string second = WriteArchive("2.roved", {{"shared", "from second"}});
    ArchiveFileSystem fileSystem("archive:");
    // The pointers are kept because RemoveArchive takes the reader itself, and because the test
    // releases both readers at its end.
    ArchiveStorageReader* readers[2];
    for (int i = 0; i < 2; ++i)
    {
        readers[i] = NewWithLabel<ArchiveStorageReader>(kMemFile);
        // The header is read before the reader is added, since the node names come from it; 0
        // means success.
        ASSERT_EQ(readers[i]->ReadHeader((i == 0 ? first : second).c_str()), 0);
        ASSERT_TRUE(fileSystem.AddArchive(readers[i]));
    }
    FileSystemEntry entry;
    entry.SetUnboundPath("shared");
    ASSERT_TRUE(fileSystem.Open(entry, kFileReadMode, 0));
    // Zero filled and longer than the content, so the 11 bytes of "from second" end in a null for
    // the text comparison. Asking for 32 bytes also shows that a read past the end succeeds with
    // what is there.
    char text[32] = {};
    uint64_t count = 0;
    ASSERT_TRUE(fileSystem.Read(entry, sizeof(text), text, &count));
    EXPECT_STREQ(text, "from second");
    EXPECT_TRUE(fileSystem.Close(entry));
    // The first Close ended the open state of the entry, so a second one reports failure.
    EXPECT_FALSE(fileSystem.Close(entry));

    // Both archives held "shared", and the second had taken the name over. Removing it drops the
    // name entirely: lookup does not fall back to the copy in the first archive, while "only1",
    // which was never taken over, is still found.
    fileSystem.RemoveArchive(readers[1]);
    EXPECT_FALSE(fileSystem.Exists(entry));
    entry.SetUnboundPath("only1");
    EXPECT_TRUE(fileSystem.Exists(entry));
    fileSystem.RemoveArchive(readers[0]);
    EXPECT_FALSE(fileSystem.HasArchives());
    for (ArchiveStorageReader* reader : readers)
        reader->Release(kMemFile);
}

TEST_F(ArchiveFileSystemTest, EnumerationListsChildrenNotSiblingsNamedLikeTheFolder)
{
    // "a.txt" is the trap: it begins with the folder's name "a" without being below it, and in
    // byte order it falls between "a" and "a/sub". The nodes are also given with "a/x" ahead of
    // "a/sub", while the expected lists have them in byte order.
    std::string archive = WriteArchive("e.roved", {{"a", "", kArchiveNodeDirectory},
                                                   {"a.txt", "t"},
                                                   {"a/x", "x"},
                                                   {"a/sub", "", kArchiveNodeDirectory},
                                                   {"a/sub/y", "y"},
                                                   {"top", "t"}});
    ArchiveFileSystem fileSystem("/d");
    ASSERT_TRUE(fileSystem.MountArchive(archive.c_str(), nullptr));
    // An empty path names the root, and a flat listing stops at the first level.
    EXPECT_EQ(Listed(fileSystem, "", false), (std::vector<std::string>{"a/", "a.txt", "top"}));
    EXPECT_EQ(Listed(fileSystem, "a", false), (std::vector<std::string>{"a/sub/", "a/x"}));
    // Results keep the form of the question: asked with the "/d" prefix they carry it, asked with
    // a bare "a" they don't. The trailing slash of the query makes no difference.
    EXPECT_EQ(Listed(fileSystem, "/d/a/", true), (std::vector<std::string>{"/d/a/sub/", "/d/a/sub/y", "/d/a/x"}));
    // Skipping directories still lists what is below them.
    EXPECT_EQ(Listed(fileSystem, "a", true, kEnumerateSkipDirectories), (std::vector<std::string>{"a/sub/y", "a/x"}));
    // An unknown folder is a failure, not an empty list.
    EXPECT_EQ(Listed(fileSystem, "missing", false), (std::vector<std::string>{"<failed>"}));
}

TEST_F(ArchiveFileSystemTest, ANodeFileSeeksInsideAndReadsUpToItsEnd)
{
    // "before" takes the first 4 bytes of the data, so "node" starts at 4. A file that forgot to
    // add its node's offset would return "0123" first.
    std::string archive = WriteArchive("s.roved", {{"before", "0123"}, {"node", "abcdefghij"}});
    ArchiveFileSystem fileSystem("/d");
    // The second argument is put before the node names, so "node" is reached as "inner/node".
    ASSERT_TRUE(fileSystem.MountArchive(archive.c_str(), "inner/"));
    FileSystemEntry entry;
    entry.SetUnboundPath("inner/node");
    ASSERT_TRUE(fileSystem.Open(entry, kFileReadMode, 0));
    IFile* file = static_cast<IFile*>(entry.OpenData());
    struct Case
    {
        int64_t offset;
        int32_t origin;
        bool ok;
        uint64_t position;
    };
    // The node has 10 bytes and Seek accepts positions 0 to 9 here, not the end itself. An offset
    // from the end counts backwards: 1 gives 10 - 1 = 9, and 0 would give 10, which is refused.
    for (Case c : {Case{10, kFileOriginBegin, false, 0}, Case{1, kFileOriginEnd, true, 9},
                   Case{0, kFileOriginEnd, false, 0}, Case{9, kFileOriginBegin, true, 9}})
    {
        // Starting each case from 2 makes a failed seek visible, as it must leave the position
        // where it was.
        file->Seek(2, kFileOriginBegin);
        EXPECT_EQ(file->Seek(c.offset, c.origin), c.ok);
        EXPECT_EQ(file->GetPosition(), c.ok ? c.position : 2u);
    }
    char buffer[16] = {};
    uint64_t count = 0;
    // Only 3 of the 16 bytes asked for lie before the node's end, so the read succeeds with a
    // count of 3.
    EXPECT_TRUE(file->ReadAt(7, 16, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "hij");
    // ReadAt is wider than Seek by one position: 10, the end, succeeds with no bytes, and only 11
    // fails.
    EXPECT_TRUE(file->ReadAt(10, 16, buffer, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(file->ReadAt(11, 16, buffer, &count));
    EXPECT_EQ(count, 0u);
    fileSystem.Close(entry);
}

TEST_F(ArchiveFileSystemTest, AMountedPlayerArchiveShadowsLooseFilesOfTheDataFolder)
{
    // "level0" exists both loose and archived, the other two names on one side only, so each read
    // below shows which source answered.
    std::string data = folder / "Data";
    WriteTestFile(data + "/level0", "loose level");
    WriteTestFile(data + "/only-loose", "loose only");
    WriteTestFile(data + "/data.roved3d",
                  PackFiles({{"level0", "archived level"}, {"globalgamemanagers", "archived managers"}}));

    // The player archive is mounted once per file system: use a file system of our own.
    DestroyFileSystem();
    CreateFileSystem();
    {
        ConsoleCapture console;
        // A mount that works prints nothing to the console.
        GetFileSystem()->MountPlayerDataArchive(data.c_str(), JoinPath(data, "data.roved3d").c_str());
        EXPECT_EQ(console.Text(), "");
        ASSERT_NE(GetFileSystem()->GetPlayerDataArchive(), nullptr);
        EXPECT_STREQ(GetFileSystem()->GetRootHandler()->GetName(), "Chain");
        EXPECT_EQ(ReadNode(data + "/level0"), "archived level");
        EXPECT_EQ(ReadNode(data + "/globalgamemanagers"), "archived managers");
        EXPECT_EQ(ReadNode(data + "/only-loose"), "loose only");
        // "archived level" has 14 characters and "loose level" 11, so the length is answered by
        // the archive as well as the content.
        EXPECT_EQ(GetPathLength((data + "/level0").c_str()), 14u);

        // A second mount on the same file system is reported even though the path is the same.
        GetFileSystem()->MountPlayerDataArchive(data.c_str(), JoinPath(data, "data.roved3d").c_str());
        EXPECT_NE(console.Text().find("Player data archive is already mounted!"), std::string::npos);
    }
    // A fresh file system is needed here, or the damaged archive would be turned away as a second
    // mount before it was looked at.
    DestroyFileSystem();
    CreateFileSystem();
    {
        // A damaged archive is reported and the loose files stay.
        WriteTestFile(data + "/data.roved3d", "RovedFS garbage");
        ConsoleCapture console;
        LogCapture log;
        GetFileSystem()->MountPlayerDataArchive(data.c_str(), JoinPath(data, "data.roved3d").c_str());
        EXPECT_NE(console.Text().find("Failed to install Player data archive: " + data + "/data.roved3d!"),
                  std::string::npos);
        EXPECT_EQ(GetFileSystem()->GetPlayerDataArchive(), nullptr);
        EXPECT_EQ(ReadNode(data + "/level0"), "loose level");
        // Without an archive nothing happens at all.
        console.Clear();
        GetFileSystem()->MountPlayerDataArchive(data.c_str(), JoinPath(data, "none.roved3d").c_str());
        EXPECT_EQ(console.Text(), "");
    }
    // Later tests share the global file system, so they get a new one without this test's mounts.
    DestroyFileSystem();
    CreateFileSystem();
}

TEST_F(ArchiveFileSystemTest, BundleNodesAreReachableUnderTheArchivePrefixWhileMounted)
{
    std::string archive = WriteArchive("bundle", {{"CAB-1", "serialized"}, {"CAB-1.resS", "resource"}});
    ArchiveStorageReader* reader = NewWithLabel<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(reader->ReadHeader(archive.c_str()), 0);
    // Set before mounting, as the prefix is part of the names under which the nodes are reached:
    // "archive:/" + "mybundle/" + "CAB-1".
    reader->SetInnerPrefix("mybundle/");
    AssetBundleFileSystem* bundles = AssetBundleFileSystem::Get();
    ASSERT_TRUE(bundles->MountArchive(reader));
    EXPECT_EQ(GetFileSystem()->FindHandler("archive:/mybundle/CAB-1"), bundles);
    EXPECT_EQ(ReadNode("archive:/mybundle/CAB-1.resS"), "resource");
    // Built with a path, the entry is bound to the handler the global file system finds for it,
    // unlike the entries above that use SetUnboundPath.
    FileSystemEntry entry("archive:/mybundle/CAB-1");
    EXPECT_STREQ(entry.Handler()->GetName(), "Archive");
    EXPECT_TRUE(entry.Exists());

    // Unmounting ends the claim on the path as well as the node's existence. The reader is
    // released only afterwards, once the bundle file system no longer serves it.
    bundles->UnmountArchive(reader);
    EXPECT_NE(GetFileSystem()->FindHandler("archive:/mybundle/CAB-1"), bundles);
    EXPECT_FALSE(PathExists("archive:/mybundle/CAB-1"));
    reader->Release(kMemFile);
}
