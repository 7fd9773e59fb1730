// Data assets behind "res:" paths: names, reads at and past the end, seeks,
// lengths without opening, names that would leave the assets folder, and a system
// without data assets.

#include "External/Foundation/AtomicFile.h"
#include "External/Foundation/NSClassRegistry.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/iPhone/AssetCatalogFileSystem.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// A bundle whose assets are "a" (95 bytes), "intro/data" and an empty one, with a
// secret file beside the assets folder.
class AssetCatalogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        std::filesystem::create_directories(m_Bundle / "Assets/intro");
        std::string asset;
        for (int i = 0; i < 95; ++i)
            asset += char('a' + i % 26);
        Write(m_Bundle / "Assets/a", asset);
        Write(m_Bundle / "Assets/intro/data", "intro");
        Write(m_Bundle / "Assets/empty", "");
        Write(m_Bundle / "secret", "do not read");
        MountAssetCatalog(m_Bundle.Path());
    }
    void TearDown() override { UnmountAssetCatalog(); }

    static void Write(const std::string& path, const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(path, text, error)) << error;
    }

    TemporaryFolder m_Bundle;
};
} // namespace

TEST_F(AssetCatalogTest, PathsAfterThePrefixNameAssetsWithOrWithoutSlashes)
{
    const struct
    {
        const char* path;
        bool exists;
        uint64_t length;
    } cases[] = {
        {"res:a", true, 95},          {"res:/a", true, 95},         {"res://a", true, 95},
        {"res:intro/data", true, 5},  {"res:missing", false, 0},    {"res:empty", false, 0},
        {"res:../secret", false, 0},  {"res:intro/../a", false, 0}, {"res:intro//data", false, 0},
        {"res:..\\secret", false, 0}, {"res:", false, 0},         {"res:intro", false, 0},
    };
    for (const auto& c : cases)
    {
        FileSystemEntry entry(c.path);
        EXPECT_EQ(c.exists, entry.Exists()) << c.path;
        EXPECT_EQ(c.length, entry.GetLength()) << c.path;
        FileAccessor file;
        EXPECT_EQ(c.exists, file.OpenPath(c.path, kFileReadMode)) << c.path;
    }
    // The prefix in capitals belongs to another handler.
    FileSystemEntry capitals("RES:a");
    EXPECT_FALSE(capitals.Exists());
}

TEST_F(AssetCatalogTest, ReadsStopAtTheEndAndSeeksStayInside)
{
    FileAccessor file;
    ASSERT_TRUE(file.OpenPath("res:a", kFileReadMode));
    char buffer[100];
    uint64_t count = 0;
    ASSERT_TRUE(file.ReadAt(90, 100, buffer, &count));
    EXPECT_EQ(5u, count);
    EXPECT_EQ('m', buffer[0]); // byte 90 is 'a' + 90 % 26
    EXPECT_EQ(95u, file.Tell());
    ASSERT_TRUE(file.ReadAt(120, 10, buffer, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(120u, file.Tell());

    EXPECT_TRUE(file.Seek(10, 3));
    EXPECT_EQ(85u, file.Tell());
    EXPECT_FALSE(file.Seek(20, 2));
    EXPECT_EQ(85u, file.Tell());
    EXPECT_TRUE(file.Seek(-5, 2));
    EXPECT_EQ(80u, file.Tell());
    EXPECT_FALSE(file.Seek(-1, 1));
    EXPECT_TRUE(file.Seek(7, 9)); // an unknown origin goes back to the start
    EXPECT_EQ(0u, file.Tell());
    ASSERT_TRUE(file.Read(3, buffer, &count));
    EXPECT_EQ(std::string("abc"), std::string(buffer, 3));
}

TEST_F(AssetCatalogTest, NothingCanBeWrittenCreatedOrDeleted)
{
    FileAccessor file;
    EXPECT_FALSE(file.OpenPath("res:a", kFileReadWriteMode));
    FileSystemEntry entry("res:new");
    EXPECT_FALSE(entry.CreateAsFile());
    EXPECT_FALSE(entry.CreateAsDirectory());
    FileSystemEntry existing("res:a");
    EXPECT_FALSE(existing.Delete(false));
    EXPECT_TRUE(existing.Exists());
}

TEST_F(AssetCatalogTest, ASystemWithoutDataAssetsFindsNoneAndSaysWhy)
{
    std::string text;
    {
        SetNSClassAvailable("NSDataAsset", false);
        ConsoleCapture console;
        FileSystemEntry entry("res://intro/data");
        EXPECT_FALSE(entry.Exists());
        EXPECT_EQ(0u, entry.GetLength());
        FileAccessor file;
        EXPECT_FALSE(file.OpenPath("res:a", kFileReadMode));
        text = console.Text();
        SetNSClassAvailable("NSDataAsset", true);
    }
    EXPECT_NE(std::string::npos, text.find("Asset catalog file system is since iOS9 (path: \"intro/data\")")) << text;
    EXPECT_NE(std::string::npos, text.find("(path: \"a\")")) << text;

    // A missing asset on a system that has the class says nothing.
    ConsoleCapture quiet;
    EXPECT_FALSE(FileSystemEntry("res:missing").Exists());
    EXPECT_EQ("", quiet.Text());
}
