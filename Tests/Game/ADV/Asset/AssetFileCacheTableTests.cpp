// The asset cache table: its file's payload in both record forms, cache file
// numbering, the forms cache files are written in, and deletions.

#include "Game/ADV/Asset/AssetFileCacheTable.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

#include <filesystem>
#include <fstream>

#include <sys/xattr.h>

using namespace Zurad;
using namespace AdvTests;

namespace
{
class AssetFileCacheTableTest : public AdvFileTest
{
protected:
    void SetUp() override
    {
        AdvFileTest::SetUp();
        m_FileIO = ri2var::New<FileIOManager>();
        m_FileIO->InitCryptKeyBytes();
        m_Settings = ri2var::New<AssetFileManagerSettings>();
        m_Settings->set_LoadType(AssetFileLoadType::ServerPure);
    }
    AssetFileCacheTable* MakeTable(AssetFileCacheOptions options = {})
    {
        auto* table = ri2var::New<AssetFileCacheTable>(m_FileIO, Str("assets"), Str("cache.tbl"), options);
        table->Boot(m_Settings, nullptr);
        return table;
    }
    std::vector<uint8_t> Payload(AssetFileCacheTable* table)
    {
        return ToVector(BinaryBufferUtil::ToBuffer([table](BinaryWriter* writer) { table->Write(writer); }));
    }
    AssetFileInfo* Download(AssetFileCacheTable* table, const char* url, const std::string& content)
    {
        LoadableAssetFile* file = Downloaded(table, url, content);
        EXPECT_TRUE(table->WriteCacheFile(file));
        return file->get_FileInfo();
    }
    // The file of the URL as a load leaves it: the downloaded bytes kept for the cache.
    LoadableAssetFile* Downloaded(AssetFileCacheTable* table, const char* url, const std::string& content)
    {
        LoadableAssetFile* file = table->GetFileCreateIfMissing(Str(url), m_Settings, nullptr, nullptr);
        file->_cacheBytes = Bytes(content);
        return file;
    }

    FileIOManager* m_FileIO = nullptr;
    AssetFileManagerSettings* m_Settings = nullptr;
};

TEST_F(AssetFileCacheTableTest, AnEmptyTableIsSixteenBytes)
{
    std::vector<uint8_t> expected = {'C', 'a', 'c', 'h', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Payload(MakeTable()), expected);
}

TEST_F(AssetFileCacheTableTest, DownloadsAreNumberedAndTheTableComesBackInTheNextRun)
{
    AssetFileCacheTable* table = MakeTable();
    AssetFileInfo* a = Download(table, "http://example.test/a.txt", "alpha");
    AssetFileInfo* b = Download(table, "http://example.test/b.bytes", "beta");
    table->GetFileCreateIfMissing(Str("http://example.test/never.txt"), m_Settings, nullptr, nullptr);
    EXPECT_EQ(Utf8(FilePathUtil::GetFileName(a->get_CachePath())), "1");
    EXPECT_EQ(Utf8(FilePathUtil::GetFileName(b->get_CachePath())), "2");

    AssetFileCacheTable* next = MakeTable(); // a second run reads the table file
    EXPECT_EQ(next->get_Count(), 2);         // the record without a copy is not stored
    EXPECT_EQ(next->get_CacheNumber(), 2);
    AssetFileInfo* readA = next->FindInfo(Str("http://example.test/a.txt"));
    ASSERT_NE(readA, nullptr);
    EXPECT_TRUE(readA->get_UseCache());
    ByteArray* decoded = m_FileIO->Decode(FileIOManager::ReadAllBytes(readA->get_CachePath())); // plain text: encoded
    EXPECT_EQ(ToVector(decoded), ToVector(Bytes(std::string("alpha"))));

    next->DeleteCacheAll();
    EXPECT_FALSE(std::filesystem::exists(Utf8(a->get_CachePath())));
    AssetFileInfo* c = Download(next, "http://example.test/c.txt", "gamma");
    EXPECT_EQ(Utf8(FilePathUtil::GetFileName(c->get_CachePath())), "1");
}

// The table file keeps addresses without the user name and password they carry,
// in its records and in readable cache names; the caller's address, credentials
// and all, still finds its record in the next run and is what is fetched.
TEST_F(AssetFileCacheTableTest, TheTableStoresAddressesWithoutTheirCredentials)
{
    const char* url = "http://alice:secret@example.test:8080/s/a.txt";
    for (const bool readable : {false, true})
    {
        SCOPED_TRACE(readable ? "readable names" : "numbered names");
        AssetFileCacheTable* table = MakeTable({.readableCacheNames = readable});
        AssetFileInfo* info = Download(table, url, "alpha");
        EXPECT_EQ(Utf8(info->get_Key()), "http://example.test:8080/s/a.txt");
        EXPECT_EQ(Utf8(info->get_FileName()), url);
        EXPECT_EQ(Utf8(info->get_CachePath()).find("secret"), std::string::npos);
        const std::vector<uint8_t> stored = ToVector(m_FileIO->Decode(FileIOManager::ReadAllBytes(table->get_TablePath())));
        const std::string text(stored.begin(), stored.end());
        EXPECT_EQ(text.find("secret"), std::string::npos);
        EXPECT_EQ(text.find("alice"), std::string::npos);

        AssetFileCacheTable* next = MakeTable({.readableCacheNames = readable});
        LoadableAssetFile* again = next->GetFileCreateIfMissing(Str(url), m_Settings, nullptr, nullptr);
        EXPECT_TRUE(again->get_FileInfo()->get_UseCache());
        EXPECT_EQ(Utf8(again->get_FileInfo()->get_FileName()), url);
        next->DeleteCacheAll();
    }
    EXPECT_EQ(Utf8(FilePathUtil::WithoutCredentials(Str("https://u@h/p?q=a@b"))), "https://h/p?q=a@b");
    EXPECT_EQ(Utf8(FilePathUtil::WithoutCredentials(Str("Texture/a@2x.png"))), "Texture/a@2x.png");
}

TEST_F(AssetFileCacheTableTest, DeferredWriteSavesWaitForTheOwnerButDeletionsSaveAtOnce)
{
    AssetFileCacheOptions options;
    options.deferWriteSaves = true;
    AssetFileCacheTable* table = MakeTable(options);
    Download(table, "http://example.test/a.txt", "alpha");
    Download(table, "http://example.test/b.txt", "beta");
    EXPECT_TRUE(table->get_IsSavePending());
    EXPECT_FALSE(std::filesystem::exists(Utf8(table->get_TablePath()))); // the cache files are, the table is not

    table->SavePending();
    EXPECT_FALSE(table->get_IsSavePending());
    EXPECT_EQ(MakeTable()->get_Count(), 2);

    Download(table, "http://example.test/c.txt", "gamma");
    table->DeleteCache(Str("http://example.test/a.txt")); // saves the whole table, the pending write too
    EXPECT_FALSE(table->get_IsSavePending());
    AssetFileCacheTable* next = MakeTable();
    EXPECT_EQ(next->get_Count(), 2);
    EXPECT_EQ(next->get_CacheNumber(), 3);
    EXPECT_NE(next->FindInfo(Str("http://example.test/c.txt")), nullptr);
    EXPECT_EQ(next->FindInfo(Str("http://example.test/a.txt")), nullptr);
}

TEST_F(AssetFileCacheTableTest, AnOldFormTableIsReadAndSavedBackInTheCurrentForm)
{
    AssetFileCacheTable* table = MakeTable();
    const std::string copy = Utf8(table->get_CacheFolder()) + "/5";
    ByteArray* old = BinaryBufferUtil::ToBuffer(
        [&](BinaryWriter* writer)
        {
            writer->Write(AssetFileCacheTable::MagicID);
            writer->Write(int32_t(1));
            writer->Write(int32_t(5)); // cache number
            writer->Write(int32_t(1));
            writer->Write(Str("http://example.test/x.png"));
            writer->Write(int32_t(-7));
            writer->Write(int32_t(3));
            writer->Write(Str(copy));
            writer->Write(int32_t(-8));
        });
    std::filesystem::create_directories(std::filesystem::path(Utf8(table->get_TablePath())).parent_path());
    ASSERT_TRUE(m_FileIO->WriteEncode(table->get_TablePath(), old));

    table = MakeTable();
    AssetFileInfo* info = table->FindInfo(Str("http://example.test/x.png"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->get_CacheVersion(), 3);
    EXPECT_EQ(Utf8(info->get_CachePath()), copy);
    table->Save();
    std::vector<uint8_t> saved = ToVector(m_FileIO->Decode(FileIOManager::ReadAllBytes(table->get_TablePath())));
    EXPECT_EQ(saved, Payload(table));
    EXPECT_EQ(saved[4], 2);
}

TEST_F(AssetFileCacheTableTest, AnUnreadableTableLeavesTheCacheEmpty)
{
    AssetFileCacheTable* table = MakeTable();
    Download(table, "http://example.test/a.txt", "alpha");
    std::vector<uint8_t> payload = Payload(table);
    payload[0] = 'K';
    ASSERT_TRUE(m_FileIO->WriteEncode(table->get_TablePath(), Bytes(payload)));
    m_Log.Clear();
    EXPECT_EQ(MakeTable()->get_Count(), 0);
    EXPECT_EQ(ErrorsContaining("FileReadFailed"), 1u);

    payload = Payload(table);
    payload.resize(payload.size() - 2); // a record cut short after the first was read
    ASSERT_TRUE(m_FileIO->WriteEncode(table->get_TablePath(), Bytes(payload)));
    EXPECT_EQ(MakeTable()->get_Count(), 0);
}

TEST_F(AssetFileCacheTableTest, ARecordWhoseCopyLiesOutsideTheCacheFolderIsDropped)
{
    AssetFileCacheTable* table = MakeTable();
    const std::string folder = Utf8(table->get_CacheFolder());
    const std::string outside = m_Folder / "precious.txt";
    std::ofstream(outside) << "keep me";
    ByteArray* payload = BinaryBufferUtil::ToBuffer(
        [&](BinaryWriter* writer)
        {
            writer->Write(AssetFileCacheTable::MagicID);
            writer->Write(int32_t(2));
            writer->Write(int32_t(3)); // cache number
            writer->Write(int32_t(3));
            int index = 0;
            for (const std::string& copy : {outside, folder + "/../../precious.txt", folder + "/x/../2"})
            {
                writer->Write(Str("http://example.test/" + std::to_string(index++) + ".txt"));
                writer->Write(int32_t(1));
                writer->Write(Str(copy));
            }
        });
    std::filesystem::create_directories(std::filesystem::path(Utf8(table->get_TablePath())).parent_path());
    ASSERT_TRUE(m_FileIO->WriteEncode(table->get_TablePath(), payload));
    m_Log.Clear();

    table = MakeTable();
    ASSERT_EQ(table->get_Count(), 1);
    EXPECT_EQ(ErrorsContaining("leads outside"), 2u);
    AssetFileInfo* kept = table->FindInfo(Str("http://example.test/2.txt"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Utf8(kept->get_CachePath()), folder + "/2");
    table->DeleteCacheAll();
    EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST_F(AssetFileCacheTableTest, SkippingTheTableWritesNoCacheFileButDeletionsStillSave)
{
    AssetFileCacheTable* table = MakeTable({.skipCacheTable = true});
    LoadableAssetFile* file = Downloaded(table, "http://example.test/a.txt", "alpha");
    AssetFileInfo* info = file->get_FileInfo();
    EXPECT_FALSE(table->WriteCacheFile(file));
    EXPECT_FALSE(info->get_IsCached());
    EXPECT_FALSE(std::filesystem::exists(Utf8(table->get_CacheFolder())));
    table->DeleteCache(Str("http://example.test/none.txt"));
    EXPECT_TRUE(std::filesystem::exists(Utf8(table->get_TablePath())));
}

// Cache files and the table can be fetched again: none of them may go into the
// device backup.
TEST_F(AssetFileCacheTableTest, CacheFilesAndTheTableAreKeptOutOfTheBackup)
{
    const auto excluded = [](String* path)
    {
        char value = 0;
        return getxattr(Utf8(path).c_str(), "user.com.apple.MobileBackup", &value, 1) == 1 && value == 1;
    };
    AssetFileCacheTable* table = MakeTable();
    AssetFileInfo* text = Download(table, "http://example.test/a.txt", "alpha");
    AssetFileInfo* texture = Download(table, "http://example.test/b.png", "png bytes");
    EXPECT_TRUE(excluded(text->get_CachePath()));
    EXPECT_TRUE(excluded(texture->get_CachePath()));
    EXPECT_TRUE(excluded(table->get_TablePath()));
}

TEST_F(AssetFileCacheTableTest, ReadableNamesRewriteTheSamePathAndKeepIt)
{
    AssetFileCacheTable* table = MakeTable({.readableCacheNames = true});
    AssetFileInfo* info = Download(table, "http://example.test/s/../../a.txt", "one");
    EXPECT_EQ(Utf8(info->get_CachePath()), Utf8(table->get_CacheFolder()) + "/example.test/s/a.txt");
    info->MergeVersion(2);
    ASSERT_TRUE(table->WriteCacheFile(Downloaded(table, "http://example.test/s/../../a.txt", "two")));
    EXPECT_TRUE(std::filesystem::exists(Utf8(info->get_CachePath())));
    EXPECT_EQ(info->get_CacheVersion(), 2);
}

TEST_F(AssetFileCacheTableTest, DeletingByTypeAndAtStartRemovesOnlyThoseCopies)
{
    AssetFileCacheTable* table = MakeTable();
    AssetFileInfo* text = Download(table, "http://example.test/a.txt", "alpha");
    AssetFileInfo* texture = Download(table, "http://example.test/b.png", "png bytes");
    table = MakeTable({.deleteTypedCachesAtStart = true});
    EXPECT_EQ(table->FindInfo(Str("http://example.test/a.txt")), nullptr);
    EXPECT_NE(table->FindInfo(Str("http://example.test/b.png")), nullptr);
    EXPECT_FALSE(std::filesystem::exists(Utf8(text->get_CachePath())));
    EXPECT_TRUE(std::filesystem::exists(Utf8(texture->get_CachePath())));
    table = MakeTable({.deleteAllCachesAtStart = true});
    EXPECT_EQ(table->get_Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(Utf8(texture->get_CachePath())));
}
} // namespace
