// The bundle cache on disk: folder names, entry files, expiry, eviction, start-up
// cleaning, and loads that fall back to memory.

#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Tests/Runtime/AssetBundles/BundleTestSupport.h"
#include "Tests/Runtime/Files/FileTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string EntryInfo(int64_t time)
{
    return "-1\n" + std::to_string(time) + "\n1\n__data\n";
}
} // namespace

TEST(BundleCacheNames, OnlyTheLastPathComponentAndTheVersionCount)
{
    Hash128 zero;
    Hash128 seven;
    seven.u32[3] = 7;
    const std::string name = Cache::GetCacheFolderName("http://a.test/x/hero.bundle?t=1", zero);
    EXPECT_EQ(name.size(), 40u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Other hosts and paths share the entry: the stored layout keys on the file name.
    EXPECT_EQ(Cache::GetCacheFolderName("https://b.test/y/z/hero.bundle?t=2", zero), name);
    EXPECT_NE(Cache::GetCacheFolderName("http://a.test/x/hero.bundle", seven), name);
    // The SHA-1 of "hero.bundle" followed by the version's text.
    EXPECT_EQ(Cache::GetCacheFolderName("hero.bundle", zero), "705c2e8fff2dba71a085e36beca7fdee8ff41f9e");
}

TEST_F(BundleTest, CacheFoldersStayInsideTheCache)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    const std::string root = cache.GetCachePath(std::string(), false);
    ASSERT_EQ(root.rfind(CacheRoot(), 0), 0u) << root;
    // A URL's encoded climb only feeds the hash.
    const std::string fromURL =
        cache.GetCachePath(Cache::GetCacheFolderName("http://a.test/%2e%2e%2f%2e%2e%2fescape%2e%2e", Hash128()), false);
    EXPECT_EQ(fromURL.rfind(root + "/", 0), 0u) << fromURL;
    EXPECT_EQ(cache.GetCachePath("sub/../entry", false), root + "/entry");
    for (const char* name : {"../outside", "a/../../outside", "/etc", "..\\outside"})
    {
        LogCapture log;
        EXPECT_EQ(cache.GetCachePath(name, true), "") << name;
        EXPECT_TRUE(log.Contains("leads outside")) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root).parent_path() / "outside"));
}

TEST_F(BundleTest, EntryInfoMustStartNegativeAndTimesReadAs64Bits)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.WaitForIndex();
    const std::string folder = CacheRoot() + "/entry";
    struct Case
    {
        const char* name;
        std::string text;
        bool valid;
        int64_t time;
    };
    for (const Case& c : {Case{"written", EntryInfo(1700000000), true, 1700000000},
                          Case{"a time past 2038", EntryInfo(4102444800), true, 4102444800},
                          Case{"a positive marker", "1\n1700000000\n1\n__data\n", false, 0},
                          Case{"no count", "-1\n1700000000\n", false, 1700000000},
                          Case{"fewer names than counted", "-1\n5\n2\n__data\n", false, 5},
                          Case{"a count of 0 with a name after it", "-1\n5\n0\nextra\n", true, 5}})
    {
        SCOPED_TRACE(c.name);
        WriteFile(folder + "/__info", c.text);
        int64_t time = 0;
        std::vector<std::string> names;
        EXPECT_EQ(cache.ReadEntryInfo(folder, &time, &names), c.valid);
        EXPECT_EQ(time, c.time);
    }
    EXPECT_EQ(cache.WriteEntryInfo(folder, {"__data"}, 4102444800), EntryInfo(4102444800).size());
    int64_t time = 0;
    EXPECT_TRUE(cache.ReadEntryInfo(folder, &time, nullptr));
    EXPECT_EQ(time, 4102444800);
}

TEST_F(BundleTest, AnInvalidEntryIsDeletedWhenItIsLookedUp)
{
    const std::string url = "http://host.test/invalid.bundle";
    Hash128 version;
    version.u32[3] = 1;
    const std::string name = Cache::GetCacheFolderName(url, version);
    const std::string folder = CacheRoot() + "/" + name;
    WriteFile(folder + "/__info", "1\n1700000000\n1\n__data\n");
    WriteFile(folder + "/__data", "not an archive");
    GetCachingManager().GetCurrentCache().WaitForIndex();

    EXPECT_FALSE(GetCachingManager().GetCurrentCache().IsVersionCached(url, version));
    BundleOperationPtr lookup(new AssetBundleLoadFromStreamAsyncOperation(url));
    lookup->SetCacheName(name);
    EXPECT_FALSE(lookup->TryLoadFromCache());
    EXPECT_FALSE(std::filesystem::exists(folder));
    lookup->CompleteNow();
}

namespace
{
// Reads a path as the local files do and refuses to write it.
class ReadOnlyPath : public PrefixedLocalHandler
{
public:
    using PrefixedLocalHandler::PrefixedLocalHandler;
    bool Open(FileSystemEntry& entry, int32_t mode, int32_t flags) override
    {
        if (mode != kFileReadMode)
        {
            entry.Bind(this, this);
            entry.SetErrorCode(kFileErrorAccessDenied);
            return false;
        }
        return PrefixedLocalHandler::Open(entry, mode, flags);
    }
};
} // namespace

TEST_F(BundleTest, AnEntryUsedWhileItsInfoCannotBeRewrittenIsStillTheNewest)
{
    const std::string url = "http://host.test/used.bundle";
    Hash128 version;
    version.u32[3] = 1;
    const std::string name = Cache::GetCacheFolderName(url, version);
    const std::string folder = CacheRoot() + "/" + name;
    const std::string bundle = Build(HeroBundle("used"));
    const int64_t now = int64_t(std::time(nullptr));
    WriteFile(folder + "/__info", EntryInfo(now - 500));
    std::filesystem::copy_file(bundle, folder + "/__data");
    WriteFile(CacheRoot() + "/other/__info", EntryInfo(now - 100));
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.WaitForIndex();

    ReadOnlyPath readOnly(cache.GetCachePath(name, false) + "/__info");
    BundleOperationPtr lookup(new AssetBundleLoadFromStreamAsyncOperation(url));
    lookup->SetCacheName(name);
    {
        MountScope mount(readOnly);
        ASSERT_TRUE(lookup->TryLoadFromCache());
    }
    // Used just now: evicted after the entry that was used before it.
    std::vector<std::string> order;
    for (const Cache::Entry& entry : cache.GetIndex())
        order.push_back(std::filesystem::path(entry.folder).filename().string());
    EXPECT_EQ(order, (std::vector<std::string>{"other", name}));
    lookup->CompleteNow();
}

TEST_F(BundleTest, TheIndexExpiresOldEntriesAndEvictionSkipsEntriesInUseOrLocked)
{
    const int64_t now = int64_t(std::time(nullptr));
    const std::string expired = CacheRoot() + "/expired";
    const std::string oldest = CacheRoot() + "/oldest";
    const std::string locked = CacheRoot() + "/locked";
    const std::string inUse = CacheRoot() + "/inuse";
    const std::string newest = CacheRoot() + "/newest";
    WriteFile(expired + "/__info", EntryInfo(now - Cache::kDefaultExpirationDelay - 10));
    WriteFile(locked + "/__info", EntryInfo(now - 400));
    WriteFile(locked + "/__data", std::string(1000, 'l'));
    WriteFile(inUse + "/__info", EntryInfo(now - 300));
    WriteFile(inUse + "/__data", std::string(1000, 'u'));
    WriteFile(oldest + "/__info", EntryInfo(now - 500));
    WriteFile(oldest + "/__data", std::string(1000, 'o'));
    WriteFile(newest + "/__info", EntryInfo(now - 100));
    WriteFile(newest + "/__data", std::string(1000, 'n'));

    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.WaitForIndex();
    EXPECT_FALSE(std::filesystem::exists(expired));
    std::vector<std::string> order;
    for (const Cache::Entry& entry : cache.GetIndex())
        order.push_back(std::filesystem::path(entry.folder).filename().string());
    EXPECT_EQ(order, (std::vector<std::string>{"oldest", "locked", "inuse", "newest"}));

    // Unlimited space never evicts.
    EXPECT_TRUE(cache.FreeSpace(1 << 20));
    EXPECT_TRUE(std::filesystem::exists(oldest));

    FileSystemEntry lockFile((locked + "/__data").c_str());
    ASSERT_TRUE(lockFile.Lock(kFileLockExclusive));
    cache.MarkInUse(inUse);
    const int64_t used = cache.GetUsedBytes();
    cache.SetMaximumAvailableSpace(used);
    // Room for 1,500 more bytes: the oldest goes, the locked and the used stay,
    // the newest goes too, and eviction stops there.
    EXPECT_TRUE(cache.FreeSpace(1500));
    EXPECT_FALSE(std::filesystem::exists(oldest));
    EXPECT_TRUE(std::filesystem::exists(locked));
    EXPECT_TRUE(std::filesystem::exists(inUse));
    EXPECT_FALSE(std::filesystem::exists(newest));
    EXPECT_FALSE(cache.FreeSpace(used));
    lockFile.Lock(kFileLockRelease);
}

TEST_F(BundleTest, StartUpCleansTemporaryFoldersNobodyWrites)
{
    const std::string temp = m_Folder / "Library/RovedCache/Temp";
    WriteFile(temp + "/unlocked/__lock", "");
    WriteFile(temp + "/unlocked/__data", "partial");
    WriteFile(temp + "/nolock/__data", "partial");
    WriteFile(temp + "/writing/__lock", "");
    FileSystemEntry lockFile((temp + "/writing/__lock").c_str());
    ASSERT_TRUE(lockFile.Lock(kFileLockExclusive));

    GetCachingManager();
    EXPECT_FALSE(std::filesystem::exists(temp + "/unlocked"));
    EXPECT_FALSE(std::filesystem::exists(temp + "/nolock"));
    EXPECT_TRUE(std::filesystem::exists(temp + "/writing/__lock"));
    lockFile.Lock(kFileLockRelease);
}

TEST_F(BundleTest, AFullCacheLoadsFromMemory)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.WaitForIndex();
    cache.SetMaximumAvailableSpace(16);
    LogCapture log;
    BundleOperationPtr operation = LoadStreamed(Build(HeroBundle()), "http://host.test/full.bundle");
    AssetBundle* bundle = BundleOf(*operation);
    ASSERT_NE(bundle, nullptr) << operation->GetResultText();
    EXPECT_EQ(bundle->GetStorageFolder().rfind("mem:/", 0), 0u) << bundle->GetStorageFolder();
    EXPECT_FALSE(bundle->IsStorageFolderCached());
    EXPECT_TRUE(log.Contains("Not enough space in cache to write file."));
    EXPECT_TRUE(cache.GetIndex().empty());
    EXPECT_EQ(TextsOf(bundle->LoadAssetsWithSubAssets("x.txt", ClassID::Object)), std::vector<std::string>{"text"});
    // The memory folder goes with the bundle.
    const std::string folder = bundle->GetStorageFolder();
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(PathExists(folder.c_str()));
}

TEST_F(BundleTest, CommittingOverAnExistingDestinationFailsWithCode3)
{
    // The destination appears while the download is written.
    const std::string url = "http://host.test/raced.bundle";
    Hash128 version;
    version.u32[3] = 1;
    const std::string name = Cache::GetCacheFolderName(url, version);
    GetCachingManager().GetCurrentCache().WaitForIndex();
    const std::string file = Build(HeroBundle("raced"));
    std::ifstream input(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());

    BundleOperationPtr operation(new AssetBundleLoadFromStreamAsyncOperation(url));
    operation->SetCacheName(name);
    ASSERT_TRUE(operation->FeedData(bytes.data(), bytes.size()));
    // Once the converter holds the temporary folder's lock, the entry was prepared.
    const std::string temp = m_Folder / "Library/RovedCache/Temp";
    auto prepared = [&]
    {
        std::error_code ignored;
        for (const auto& child : std::filesystem::directory_iterator(temp, ignored))
        {
            if (std::filesystem::exists(child.path() / "__lock"))
                return true;
        }
        return false;
    };
    for (int i = 0; i < 5000 && !prepared(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(prepared());
    WriteFile(CacheRoot() + "/" + name + "/__info", EntryInfo(1));
    LogCapture log;
    EXPECT_FALSE(operation->FinishData());
    EXPECT_EQ(operation->GetResultCode(), 3);
    EXPECT_EQ(operation->GetResultText().rfind("Couldn't move cache data '", 0), 0u) << operation->GetResultText();
    EXPECT_TRUE(log.Contains("destination exists"));
    operation->CompleteNow();
}
