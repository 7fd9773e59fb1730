// Loading bundles from streams, from disk and from the cache: what loads, what is
// cached, and the result code and text of every way a load fails.

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Runtime/AssetBundles/BundleTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

namespace
{
// Binary mode keeps every byte and its offset, which the damage tests below rely on when they cut
// or flip by position. A file that can't be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(BundleTest, EveryBlockKindFedInPiecesLoadsAndIsCachedThenHitWithoutBytes)
{
    for (const char* compression : {"stored", "lz4", "lzma", "streamed"})
    {
        SCOPED_TRACE(compression);
        BundleDescription description = HeroBundle(std::string("hero-") + compression);
        description.compression = compression;
        uint32_t crc = 0;
        const std::string file = Build(description, &crc);
        const std::string url = std::string("http://host.test/bundles/") + compression + ".bundle?token=1";

        // The URL and the version number 1 form the cache key. The lookup further down must repeat
        // both to find the entry.
        BundleOperationPtr first = LoadStreamed(file, url, 1, 1000, crc);
        ASSERT_EQ(first->GetResultCode(), 0) << first->GetResultText();
        AssetBundle* bundle = BundleOf(*first);
        ASSERT_NE(bundle, nullptr);
        // An empty name asks for everything of the type. The texts are compared in order, so the
        // order in which assets come back is checked too.
        EXPECT_EQ(TextsOf(bundle->LoadAssetsWithSubAssets("", ClassID::Object)),
                  (std::vector<std::string>{"pixels", "text", "why", "other"}));
        EXPECT_FLOAT_EQ(first->GetProgress(), 1.0f);

        // The entry: a 40-digit folder with "__info" and "__data", in use while loaded.
        const std::string folder = first->GetDataFolder().empty() ? bundle->GetStorageFolder() : "";
        ASSERT_TRUE(std::regex_match(std::filesystem::path(folder).filename().string(), std::regex("[0-9a-f]{40}")))
            << folder;
        EXPECT_EQ(std::filesystem::path(folder).parent_path().string(), CacheRoot());
        // regex_match has to cover the whole text, so the info file must hold exactly four lines.
        // The second varies from run to run and is matched as digits only.
        EXPECT_TRUE(std::regex_match(ReadText(folder + "/__info"), std::regex("-1\n[0-9]+\n1\n__data\n")));
        EXPECT_TRUE(GetCachingManager().GetCurrentCache().IsInUse(folder));
        Hash128 version;
        // The number 1 given to LoadStreamed corresponds to a hash with 1 in its last word and
        // zeros elsewhere.
        version.u32[3] = 1;
        EXPECT_TRUE(GetCachingManager().GetCurrentCache().IsVersionCached(url, version));
        // The bundle must be unloaded before the lookup loads the same files, or the second load
        // would be refused with code 7. Unloading also releases the cache entry, as the next line
        // checks.
        UnloadAssetBundle(*bundle, true);
        EXPECT_FALSE(GetCachingManager().GetCurrentCache().IsInUse(folder));

        // The same URL and version again: found on a background worker, no bytes fed.
        auto* lookup = new AssetBundleLoadFromCacheAsyncOperation(url, version);
        // The search runs on a worker, but the operation finishes through UpdatePreloading on this
        // thread, so the loop has to keep calling it. With 5000 rounds of at least 1 ms, a stuck
        // lookup fails after some five seconds instead of hanging.
        lookup->StartCacheLookup();
        for (int i = 0; i < 5000 && !lookup->IsDone(); ++i)
        {
            GetPreloadManager().UpdatePreloading();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(lookup->IsDone());
        EXPECT_EQ(lookup->GetResultCode(), 0);
        AssetBundle* cached = BundleOf(*lookup);
        ASSERT_NE(cached, nullptr);
        // The same folder as after the first load shows that the bundle came from the existing
        // entry and not from a new one.
        EXPECT_EQ(cached->GetStorageFolder(), folder);
        EXPECT_EQ(cached->LoadAssetsWithSubAssets("hero/y.txt", ClassID::TextAsset).size(), 1u);
        UnloadAssetBundle(*cached, true);
        // The lookup is held by a raw pointer, not a BundleOperationPtr, so its reference is
        // dropped by hand.
        lookup->Release();
    }
}

TEST_F(BundleTest, ACacheLookupOfAnAbsentEntryEndsWithoutABundleOrCode)
{
    Hash128 version;
    version.u32[3] = 3;
    auto* lookup = new AssetBundleLoadFromCacheAsyncOperation("http://host.test/none.bundle", version);
    // Runs the lookup directly on this thread, with no worker involved. The wait that follows lets
    // the preload manager finish the operation.
    lookup->RunCacheLookup();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(lookup->IsDone());
    // A miss is not an error: the code stays 0 as for a success, so a caller has to look at the
    // bundle ID to tell the two apart.
    EXPECT_EQ(lookup->GetResultCode(), 0);
    EXPECT_EQ(lookup->GetAssetBundleID(), 0);
    lookup->Release();
}

// Every failure ends in one code and one message; the text names the bundle.
TEST_F(BundleTest, FailuresEndInTheirCodeAndText)
{
    uint32_t crc = 0;
    const std::string hero = Build(HeroBundle(), &crc);
    BundleDescription noObject = HeroBundle("noobject");
    noObject.withBundleObject = false;
    BundleDescription noFile = HeroBundle("nofile");
    noFile.withSerializedFile = false;
    const std::string noObjectFile = Build(noObject);
    const std::string noFileFile = Build(noFile);
    // This archive gets its own CRC variable because its expected message quotes the CRC
    // calculated from this data, not the hero bundle's.
    BundleDescription reencoded = HeroBundle("reencoded");
    reencoded.compression = "lzma";
    uint32_t reencodedCrc = 0;
    const std::string reencodedFile = Build(reencoded, &reencodedCrc);
    BundleDescription noTrees = HeroBundle("notrees");
    noTrees.typeTrees = false;
    const std::string noTreesFile = Build(noTrees);

    struct Case
    {
        const char* name;
        // The load is deferred in a function so that it runs after the loop has set up its
        // LogCapture. The lambdas capture locals by reference and must not outlive this test.
        std::function<BundleOperationPtr()> load;
        int32_t code;
        std::string text;
    };
    // The wrong CRCs are derived from the right one so that they can't match by chance: crc ^ 1
    // flips the lowest bit, turning 0x10 into 0x11, and crc + 7 differs even if it wraps. The
    // archive without a serialized file appears twice because the streamed path reports code 4 and
    // the disk path code 5.
    const Case cases[] = {
        {"crc mismatch, streamed", [&] { return LoadStreamed(hero, "", 1, 1000, crc ^ 1); }, 2,
         Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", crc ^ 1, crc,
                hero.c_str())},
        {"crc mismatch, from disk", [&] { return LoadFromDisk(hero, crc + 7); }, 2,
         Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", crc + 7, crc,
                hero.c_str())},
        {"crc mismatch, checked while re-encoded", [&] { return LoadStreamed(reencodedFile, "", 1, 1000, 5); }, 2,
         Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", 5u, reencodedCrc,
                reencodedFile.c_str())},
        {"type hashes the player does not have", [&] { return LoadStreamed(noTreesFile); }, 6,
         "The AssetBundle '" + noTreesFile +
             "' could not be loaded because it contains run-time classes of incompatible version. Rebuild the "
             "AssetBundle to fix this error."},
        {"no bundle object", [&] { return LoadStreamed(noObjectFile); }, 6,
         "The AssetBundle '" + noObjectFile +
             "' could not be loaded because it is not compatible with this newer version of the Roved runtime. "
             "Rebuild the AssetBundle to fix this error."},
        {"no serialized file, streamed", [&] { return LoadStreamed(noFileFile); }, 4,
         "The '" + noFileFile + "' file is not a valid AssetBundle."},
        {"no serialized file, from disk", [&] { return LoadFromDisk(noFileFile); }, 5,
         "The AssetBundle '" + noFileFile + "' can't be loaded because it doesn't have serialized data."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        BundleOperationPtr operation = c.load();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetResultCode(), c.code);
        EXPECT_EQ(operation->GetResultText(), c.text);
        EXPECT_EQ(operation->GetAssetBundleID(), 0);
        // The text must reach the log as well as the operation, in the same wording.
        EXPECT_TRUE(log.Contains(c.text));
    }
}

TEST_F(BundleTest, ASecondBundleWithTheSameFilesFailsAndLeavesTheFirstLoaded)
{
    const std::string hero = Build(HeroBundle());
    BundleOperationPtr first = LoadStreamed(hero);
    AssetBundle* bundle = BundleOf(*first);
    ASSERT_NE(bundle, nullptr);

    // The first bundle is still loaded here, and its operation stays in scope, so this load meets
    // the same files already in use. Loading from disk shows that the clash is found across
    // different ways of loading.
    BundleOperationPtr second = LoadFromDisk(hero);
    EXPECT_EQ(second->GetResultCode(), 7);
    EXPECT_EQ(second->GetResultText(), "The AssetBundle '" + hero +
                                           "' can't be loaded because another AssetBundle with the same files is "
                                           "already loaded.");
    // The refused load must not disturb the first one: its operation, its registry name and its
    // assets are checked in turn.
    EXPECT_EQ(BundleOf(*first), bundle);
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("hero"), bundle);
    EXPECT_EQ(TextsOf(bundle->LoadAssetsWithSubAssets("hero/x.txt", ClassID::TextAsset)),
              std::vector<std::string>{"text"});
}

TEST_F(BundleTest, TheFirstFailureKeepsItsCodeAndText)
{
    auto* operation = new AssetBundleLoadFromAsyncOperation("first");
    // The first call fixes code 2 and its text. The next two, one without a text and one with,
    // must change neither.
    operation->SetResult(kBundleLoadInvalidCRC, "the first");
    operation->SetResult(kBundleLoadIncompatible);
    operation->SetResult(kBundleLoadDecompressFailed, "the third");
    EXPECT_EQ(operation->GetResultCode(), 2);
    EXPECT_EQ(operation->GetResultText(), "the first");
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    operation->Release();

    // A streamed load whose CRC already failed refuses further bytes and its end.
    BundleOperationPtr streamed(new AssetBundleLoadFromStreamAsyncOperation("late"));
    // No text is passed, so the operation makes the default one for this code from its name, which
    // the check below expects to contain 'late'.
    streamed->SetResult(kBundleLoadInvalidCRC);
    // The 7 is the length of the text passed. Once a result is set, even the first bytes of a
    // stream are turned away, and FinishData reports failure too.
    EXPECT_FALSE(streamed->FeedData("RovedFS", 7));
    EXPECT_FALSE(streamed->FinishData());
    EXPECT_EQ(streamed->GetResultText(), "AssetBundle 'late' has invalid crc!");
    streamed->CompleteNow();
}

// Damaged archives, cut anywhere or with bytes flipped, end in a failure code with
// its text and never crash.
TEST_F(BundleTest, CorruptAndTruncatedArchivesEndWithACode)
{
    for (const char* compression : {"lz4", "lzma", "streamed"})
    {
        BundleDescription description = HeroBundle(std::string("cut-") + compression);
        description.compression = compression;
        const std::string file = Build(description);
        const std::string bytes = ReadText(file);
        // The cuts run from a few bytes to one byte short of complete. Losing just the last byte
        // must still count as a failure, not as a bundle that loads.
        for (size_t cut : {size_t(5), size_t(40), bytes.size() / 2, bytes.size() - 1})
        {
            SCOPED_TRACE(std::string(compression) + " cut at " + std::to_string(cut));
            const std::string path = m_Folder / "cut.bundle";
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before LoadStreamed opens it.
            std::ofstream(path, std::ios::binary) << bytes.substr(0, cut);
            LogCapture log;
            BundleOperationPtr operation = LoadStreamed(path);
            EXPECT_NE(operation->GetResultCode(), 0);
            EXPECT_FALSE(operation->GetResultText().empty());
            EXPECT_EQ(operation->GetAssetBundleID(), 0);
        }
        // Spreads the flips over the archive. For 1000 bytes the step is 142, giving offsets 60,
        // 202, 344 and so on up to 912. The body runs only for archives longer than 60 bytes, so
        // the step is at least 8 and the loop ends.
        for (size_t at = 60; at < bytes.size(); at += bytes.size() / 7)
        {
            SCOPED_TRACE(std::string(compression) + " flipped at " + std::to_string(at));
            std::string damaged = bytes;
            // XOR with a nonzero value changes the byte whatever it held, for example 0x00 becomes
            // 0x5A. The cast is needed because the operator widens to int.
            damaged[at] = char(damaged[at] ^ 0x5A);
            const std::string path = m_Folder / "flipped.bundle";
            std::ofstream(path, std::ios::binary) << damaged;
            LogCapture log;
            BundleOperationPtr operation = LoadStreamed(path);
            // Unlike a cut, a flipped byte may leave the bundle loadable, so success is accepted.
            // It must then be unloaded, or the next round would fail because the same files are
            // still loaded.
            if (AssetBundle* bundle = BundleOf(*operation))
                UnloadAssetBundle(*bundle, true);
            else
                EXPECT_FALSE(operation->GetResultText().empty());
        }
    }
}

// Damage inside a stored type tree renames its nodes: the bundle object's table
// and name are then not found, and the bundle is refused instead of loading as a
// nameless bundle of nothing. A renamed field of an asset only loses that field.
TEST_F(BundleTest, ABundleObjectWhoseStoredTreeLostItsTableOrNameIsNotABundle)
{
    BundleDescription description = HeroBundle("renamed");
    // Without compression the field names stand as plain text in the archive, so they can be found
    // and overwritten directly.
    description.compression = "stored";
    const std::string bytes = ReadText(Build(description));
    for (const char* field : {"m_Container", "m_AssetBundleName"})
    {
        SCOPED_TRACE(field);
        std::string damaged = bytes;
        const size_t at = damaged.find(field);
        ASSERT_NE(at, std::string::npos);
        // Puts a terminator right after "m_", so "m_Container" reads as just "m_". The archive
        // keeps its length and no offset moves, which leaves the changed name as the sole damage.
        damaged[at + 2] = '\0';
        const std::string path = m_Folder / (std::string(field) + ".bundle");
        std::ofstream(path, std::ios::binary) << damaged;
        LogCapture log;
        BundleOperationPtr operation = LoadStreamed(path);
        // The archive itself still opens, yet the result is the code for a file that is no valid
        // bundle, with no bundle object left behind.
        EXPECT_EQ(operation->GetResultCode(), 4);
        EXPECT_EQ(operation->GetResultText(), "The '" + path + "' file is not a valid AssetBundle.");
        EXPECT_EQ(operation->GetAssetBundleID(), 0);
        EXPECT_TRUE(log.Contains(operation->GetResultText()));
    }
}

TEST_F(BundleTest, TypeHashesAreCheckedOnlyWhenAskedAndAgainstTheBuildsHashes)
{
    BundleDescription noTrees = HeroBundle("hashes");
    noTrees.typeTrees = false;
    const std::string file = Build(noTrees);
    // Loads the same file from the start with the given checks and completes it before returning,
    // so callers can read the result at once. The flags have to be set before CompleteNow, where
    // they take effect.
    auto load = [&](int32_t flags)
    {
        BundleOperationPtr operation(new AssetBundleLoadFromStreamAsyncOperation(file));
        operation->SetCheckFlags(flags);
        operation->OpenArchive(file, 0);
        LogCapture log;
        operation->CompleteNow();
        return operation;
    };
    // At this point the test has supplied no hashes, and the file has no type trees to fall back
    // on, so the check refuses it.
    EXPECT_EQ(load(kBundleCheckTypeHashes | kBundleCheckRuntimeCompatibility)->GetResultCode(), 6);

    // The build's stored hashes for the classes the bundle uses: whatever the file holds.
    static std::map<int32_t, Hash128> stored;
    {
        BundleOperationPtr peek(new AssetBundleLoadFromStreamAsyncOperation(file));
        ASSERT_EQ(peek->OpenArchive(file, 0), 0);
        // With every check off, the file that was just refused with code 6 loads, and its hashes
        // can be read.
        peek->SetCheckFlags(0);
        peek->CompleteNow();
        AssetBundle* bundle = BundleOf(*peek);
        ASSERT_NE(bundle, nullptr);
        SerializedFile* serialized =
            GetPersistentManager().GetSerializedFileForPath(("archive:/CAB-hashes/CAB-hashes"));
        ASSERT_NE(serialized, nullptr);
        // The hashes are copied out by value because the serialized file belongs to the bundle
        // that is unloaded next. If two types share a class ID, the later one overwrites the
        // earlier.
        for (const auto& [index, type] : serialized->GetTypes())
            std::memcpy(stored[type.classID].bytes, type.typeHash, 16);
        // Unloaded before the matching load below, which would otherwise fail on files already in
        // use.
        UnloadAssetBundle(*bundle, true);
    }
    BundleTypeHashSource source;
    // A class that isn't in the map gives a zero hash and false, so a class without a known hash
    // is reported as unknown and not as a match.
    source.findClassHash = [](int32_t classID, Hash128& hash)
    {
        auto found = stored.find(classID);
        hash = found != stored.end() ? found->second : Hash128();
        return found != stored.end();
    };
    // The source is global, so it is installed for this one load and reset right after, ahead of
    // the expectations. That is soon enough because load has already completed the operation when
    // it returns.
    SetBundleTypeHashSource(source);
    BundleOperationPtr matching = load(kBundleCheckTypeHashes | kBundleCheckRuntimeCompatibility);
    SetBundleTypeHashSource(BundleTypeHashSource());
    EXPECT_EQ(matching->GetResultCode(), 0) << matching->GetResultText();
    EXPECT_NE(BundleOf(*matching), nullptr);
}
