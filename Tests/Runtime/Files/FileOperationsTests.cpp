/*
 * Exercises FileAccessor, File and the copy and move operations of FileSystemEntry on real files
 * in a temporary folder. The fixture mounts a second handler for one subfolder, so the place of a
 * path decides which handler serves it, and with that whether a move can be a rename or has to
 * copy and then delete. Faults are set as fields on that handler before the operation runs, and
 * the result is judged by the tree on disk and by captured log text. The helpers that read the
 * disk use the standard library directly, so an injected fault does not disturb them.
 */
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Tests/Runtime/Files/FileTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
// These fragments are matched against captured log lines, so they have to follow the wording used
// by the move code. A test that expects zero matches cannot notice that the wording has drifted.
const char kRollbackFailure[] = "Error while rolling data back after failed file move operation";
const char kCleanupFailure[] = "Unable to cleanup copied data after failed file move operation";

// Each test gets its own folder and its own foreign handler, but the file system the handler is
// mounted in is shared by the whole process, so the mount has to be undone after each test.
class FileOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This has to come first, because MountScope calls through GetFileSystem() as soon as it
        // is built.
        EnsureFileLayer();
        // Paths below "<folder>/moving" are served by a second handler.
        m_Foreign = std::make_unique<PrefixedLocalHandler>(m_Folder / "moving");
        // Entries resolve their handler from the mounts, so tests build theirs after this point to
        // get m_Foreign for paths below "moving".
        m_Mount = std::make_unique<MountScope>(*m_Foreign);
    }
    // The file system was given a plain pointer to m_Foreign, so the unmount happens while that
    // object still exists.
    void TearDown() override { m_Mount.reset(); }

    // A small tree with nested folders, so that a delete can stop halfway.
    void MakeTree(const std::string& root)
    {
        // There are six plain files. The tests that inject delete failures allow two or three file
        // deletes, so files are still left at the failure in whatever order the tree is walked.
        for (const char* name : {"a.txt", "b.txt", "sub/c.txt", "sub/d.txt", "sub/deeper/e.txt", "z.txt"})
            WriteTestFile(root + "/" + name, std::string("content of ") + name);
    }

    // Members are destroyed in reverse order, so the mount goes before the handler it refers to,
    // and the folder goes last.
    TemporaryFolder m_Folder;
    std::unique_ptr<PrefixedLocalHandler> m_Foreign;
    std::unique_ptr<MountScope> m_Mount;
};
} // namespace

TEST_F(FileOperationsTest, AccessorThatWasNeverOpenedClosesSuccessfully)
{
    FileAccessor accessor;
    EXPECT_TRUE(accessor.Close());
    uint64_t count = 0;
    char buffer[4];
    // Closing with nothing open succeeds, but a read needs a handler to pass the request to and
    // has to report failure.
    EXPECT_FALSE(accessor.Read(4, buffer, &count)) << "no handler bound";
    EXPECT_EQ(0u, accessor.GetLength());
}

TEST_F(FileOperationsTest, FileKeepsARunningPosition)
{
    std::string path = m_Folder / "file";
    File file;
    ASSERT_TRUE(file.OpenPath(path.c_str(), kFileWriteMode));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("0123456789", 10));
    EXPECT_EQ(10u, file.GetPosition());
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Close()) << "closing a closed file is fine";

    ASSERT_TRUE(file.OpenPath(path.c_str(), kFileReadMode));
    EXPECT_EQ(0u, file.GetPosition());
    EXPECT_EQ(10u, file.GetLength());
    char buffer[8] = {};
    // Eight bytes are asked for at offset 6 of a ten-byte file, so only the four bytes 6 to 9 come
    // back, and the position ends at 6 + 4 = 10.
    EXPECT_EQ(4u, file.ReadAt(6, buffer, 8));
    EXPECT_EQ("6789", std::string(buffer, 4));
    EXPECT_EQ(10u, file.GetPosition());
    EXPECT_EQ(0u, file.Read(buffer, 8)) << "at the end";
    // ReadAt moves the running position too: it ends at 3 here, which is why the plain Read that
    // follows returns "345" and leaves the position at 6.
    EXPECT_EQ(3u, file.ReadAt(0, buffer, 3));
    EXPECT_EQ(3u, file.Read(buffer, 3));
    EXPECT_EQ("345", std::string(buffer, 3));
    EXPECT_EQ(6u, file.GetPosition());
}

TEST_F(FileOperationsTest, OpenWithRetryMakesFiveAttemptsTwoTenthsOfASecondApart)
{
    std::string path = m_Folder / "moving/busy";
    // The handler counts and timestamps an open before it looks at this flag, so refused attempts
    // are recorded as well.
    m_Foreign->failOpens = true;

    File once;
    EXPECT_FALSE(once.OpenPath(path.c_str(), kFileReadMode));
    EXPECT_EQ(1, m_Foreign->OpenCount(path));
    EXPECT_FALSE(once.IsOpen());

    File retried;
    EXPECT_FALSE(retried.OpenPath(path.c_str(), kFileReadMode, File::kRetryOpen));
    // The count is cumulative for the path: one attempt from the plain open plus five from the
    // retrying one.
    EXPECT_EQ(6, m_Foreign->OpenCount(path));
    std::vector<std::chrono::steady_clock::time_point> times = m_Foreign->OpenTimes();
    ASSERT_EQ(6u, times.size());
    // Index 0 is the plain open and index 1 the first retried attempt, with no wait between them.
    // The four waits are the gaps that end at indices 2 to 5.
    for (size_t i = 2; i < times.size(); ++i)
    {
        double gap = std::chrono::duration<double>(times[i] - times[i - 1]).count();
        // The lower bound sits just under 0.2 seconds to tolerate timer rounding, and the upper
        // one leaves room for a slow machine.
        EXPECT_GE(gap, 0.19) << "attempt " << i;
        EXPECT_LT(gap, 1.0) << "attempt " << i;
    }
}

TEST_F(FileOperationsTest, CopyingAnEmptyFileCreatesAnEmptyDestination)
{
    WriteTestFile(m_Folder / "empty", "");
    // Writing this file also creates the "moving" folder, which the second destination needs as
    // its parent.
    WriteTestFile(m_Folder / "moving/empty", "");
    // The first destination stays on the source's handler and the second crosses to the other one,
    // so both routes have to create a file although there are no bytes to write.
    for (const char* destination : {"local-copy", "moving/foreign-copy"})
    {
        FileSystemEntry source((m_Folder / "empty").c_str());
        FileSystemEntry target((m_Folder / destination).c_str());
        EXPECT_TRUE(FileSystemEntry::Copy(source, target, 0)) << destination;
        EXPECT_TRUE(std::filesystem::exists(m_Folder / destination)) << destination;
        EXPECT_EQ(0u, std::filesystem::file_size(m_Folder / destination)) << destination;
    }
}

TEST_F(FileOperationsTest, CopyingAFolderCopiesTheTreeAndReplacesWhatWasThere)
{
    MakeTree(m_Folder / "tree");
    // Both entries reuse names from the tree, one as a file with other content and one as a file
    // where the tree has a folder. The trees can only compare equal if both were replaced.
    WriteTestFile(m_Folder / "copy/a.txt", "stale");
    WriteTestFile(m_Folder / "copy/sub", "a file where a folder goes");

    FileSystemEntry source((m_Folder / "tree").c_str());
    FileSystemEntry target((m_Folder / "copy").c_str());
    ASSERT_TRUE(FileSystemEntry::Copy(source, target, 0));
    EXPECT_EQ(TreeContents(m_Folder / "tree"), TreeContents(m_Folder / "copy"));

    // Across handlers, with a file bigger than the copy buffer.
    std::string big(200000, '\0');
    // Neighbouring bytes differ and zero bytes occur, so a copy that treated the data as text
    // would not match.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    WriteTestFile(m_Folder / "tree/big.bin", big);
    // The parent of the foreign target has to exist; the copy is only expected to create "copy"
    // itself.
    std::filesystem::create_directory(m_Folder / "moving");
    FileSystemEntry foreignTarget((m_Folder / "moving/copy").c_str());
    ASSERT_TRUE(FileSystemEntry::Copy(source, foreignTarget, kCopyDeleteDestination));
    EXPECT_EQ(TreeContents(m_Folder / "tree"), TreeContents(m_Folder / "moving/copy"));

    FileSystemEntry missing((m_Folder / "missing").c_str());
    FileSystemEntry nowhere((m_Folder / "nowhere").c_str());
    EXPECT_FALSE(FileSystemEntry::Copy(missing, nowhere, 0));
}

TEST_F(FileOperationsTest, MoveOnOneDeviceIsARename)
{
    MakeTree(m_Folder / "tree");
    // The contents are recorded now because the source path is gone once the move succeeds.
    auto before = TreeContents(m_Folder / "tree");
    FileSystemEntry from((m_Folder / "tree").c_str());
    FileSystemEntry to((m_Folder / "renamed").c_str());
    ASSERT_TRUE(FileSystemEntry::Move(from, to, 0));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "tree"));
    EXPECT_EQ(before, TreeContents(m_Folder / "renamed"));

    FileSystemEntry missing((m_Folder / "missing").c_str());
    // The target still holds the tree from the first move, so this also covers a failed move onto
    // something that exists. The error is reported on the source entry.
    EXPECT_FALSE(FileSystemEntry::Move(missing, to, 0));
    EXPECT_EQ(kFileErrorNotFound, missing.ErrorCode());
    EXPECT_EQ(before, TreeContents(m_Folder / "renamed")) << "a failed rename leaves the destination";
}

TEST_F(FileOperationsTest, MoveAcrossHandlersCopiesThenDeletes)
{
    MakeTree(m_Folder / "moving/tree");
    WriteTestFile(m_Folder / "moving/single", "one file");
    auto before = TreeContents(m_Folder / "moving/tree");

    FileSystemEntry from((m_Folder / "moving/tree").c_str());
    FileSystemEntry to((m_Folder / "tree").c_str());
    // With a single handler a rename would satisfy the checks below just as well, so the test
    // stops here if the two paths do not resolve differently.
    ASSERT_NE(from.Handler(), to.Handler());
    ASSERT_TRUE(FileSystemEntry::Move(from, to, 0));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "moving/tree"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "moving/tree.tmp"));
    EXPECT_EQ(before, TreeContents(m_Folder / "tree"));

    FileSystemEntry single((m_Folder / "moving/single").c_str());
    FileSystemEntry singleTarget((m_Folder / "single").c_str());
    ASSERT_TRUE(FileSystemEntry::Move(single, singleTarget, 0));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "moving/single"));
    EXPECT_EQ("one file", ReadTestFile(m_Folder / "single"));
}

TEST_F(FileOperationsTest, MovingSomethingThatIsNotThereLeavesTheDestinationAlone)
{
    WriteTestFile(m_Folder / "destination", "precious");
    // The foreign handler claims this path by its prefix although nothing exists there, so the
    // failure has to come before the destination is touched.
    FileSystemEntry from((m_Folder / "moving/missing").c_str());
    FileSystemEntry to((m_Folder / "destination").c_str());
    LogCapture log;
    EXPECT_FALSE(FileSystemEntry::Move(from, to, 0));
    EXPECT_EQ("precious", ReadTestFile(m_Folder / "destination"));
    EXPECT_EQ(0u, log.Count());
}

TEST_F(FileOperationsTest, MoveWithBackupKeepsTheOldDestinationUntilTheMoveSucceeded)
{
    WriteTestFile(m_Folder / "moving/new", "new data");
    WriteTestFile(m_Folder / "target", "old data");
    std::string backup = m_Folder / "target.bak";

    {
        m_Foreign->failOpens = true; // the copy cannot read the source
        FileSystemEntry from((m_Folder / "moving/new").c_str());
        FileSystemEntry to((m_Folder / "target").c_str());
        LogCapture log;
        EXPECT_FALSE(FileSystemEntry::Move(from, to, kMoveBackupDestination));
        EXPECT_EQ("old data", ReadTestFile(m_Folder / "target")) << "the backup was put back";
        EXPECT_FALSE(std::filesystem::exists(backup));
        // The flag is still set here, but ReadTestFile does not go through the handler.
        EXPECT_EQ("new data", ReadTestFile(m_Folder / "moving/new"));
        EXPECT_EQ(0u, log.Count()) << "nothing was copied, so there is nothing to clean up";
        m_Foreign->failOpens = false;
    }

    FileSystemEntry from((m_Folder / "moving/new").c_str());
    FileSystemEntry to((m_Folder / "target").c_str());
    ASSERT_TRUE(FileSystemEntry::Move(from, to, kMoveBackupDestination));
    EXPECT_EQ("new data", ReadTestFile(m_Folder / "target"));
    EXPECT_FALSE(std::filesystem::exists(backup)) << "the backup is removed after the move";
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "moving/new"));
}

TEST_F(FileOperationsTest, AFolderMoveThatFailsHalfwayRestoresTheSource)
{
    struct Case
    {
        const char* name;
        uint32_t renameError; // what the source handler's rename answers
    };
    // With renames refused, the source itself is deleted and partly emptied; with
    // them, it is renamed aside first and the rollback writes a fresh copy.
    const Case cases[] = {{"delete in place", kFileErrorDifferentHandler}, {"renamed aside", kFileErrorNone}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string source = m_Folder / "moving/tree";
        std::string destination = m_Folder / "tree";
        // The previous case leaves a tree at both paths, so both are cleared. This bypasses the
        // handler and does not use up its delete budget.
        std::filesystem::remove_all(source);
        std::filesystem::remove_all(destination);
        MakeTree(source);
        auto before = TreeContents(source);

        m_Foreign->renameErrorCode = c.renameError;
        // Three plain files may be deleted and the fourth is refused. Folders are not counted, so
        // with six files in the tree the delete cannot finish.
        m_Foreign->deletesBeforeFailure = 3;
        FileSystemEntry from(source.c_str());
        FileSystemEntry to(destination.c_str());
        LogCapture log;
        EXPECT_FALSE(FileSystemEntry::Move(from, to, 0));
        m_Foreign->deletesBeforeFailure = -1;
        m_Foreign->renameErrorCode = kFileErrorNone;

        EXPECT_EQ(before, TreeContents(source)) << "every file is back where it was";
        EXPECT_EQ(before, TreeContents(destination)) << "the copy stays too";
        EXPECT_EQ(0u, log.CountContaining(kRollbackFailure));
    }
}

TEST_F(FileOperationsTest, ARollbackThatCannotRestoreTheSourceSaysWhereTheDataIs)
{
    std::string source = m_Folder / "moving/tree";
    std::string destination = m_Folder / "tree";
    MakeTree(source);
    auto before = TreeContents(source);

    m_Foreign->renameErrorCode = kFileErrorUnsupported;
    m_Foreign->deletesBeforeFailure = 2;
    // Opens may only start to fail together with the deletes. If they failed from the start, the
    // copy could not read the source and the move would end before there was anything to roll
    // back.
    m_Foreign->failOpensOnceDeletesFail = true;
    FileSystemEntry from(source.c_str());
    FileSystemEntry to(destination.c_str());
    LogCapture log;
    EXPECT_FALSE(FileSystemEntry::Move(from, to, 0));

    // The destination appears twice in the message: once as the target of the move and once as the
    // place of the surviving copy.
    EXPECT_EQ(1u, log.CountContaining(std::string(kRollbackFailure) + " from '" + source + "' to '" + destination +
                                      "'. Backup is located at '" + destination + "'"));
    EXPECT_EQ(before, TreeContents(destination)) << "the data is where the message says";
}

TEST_F(FileOperationsTest, AFailedCopyDuringAMoveIsCleanedUp)
{
    MakeTree(m_Folder / "moving/tree");
    auto before = TreeContents(m_Folder / "moving/tree");
    // The first phase fails this time: source files cannot be opened, so the move never gets as
    // far as deleting the source.
    m_Foreign->failOpens = true;
    FileSystemEntry from((m_Folder / "moving/tree").c_str());
    FileSystemEntry to((m_Folder / "tree").c_str());
    LogCapture log;
    EXPECT_FALSE(FileSystemEntry::Move(from, to, 0));
    m_Foreign->failOpens = false;
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "tree")) << "the partial copy is gone";
    EXPECT_EQ(before, TreeContents(m_Folder / "moving/tree")) << "the source is untouched";
    EXPECT_EQ(0u, log.CountContaining(kCleanupFailure));
}
