#pragma once

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class ArchiveStorageReader;

// Result codes of a bundle load; each has a standard message (GetResultMessage).
enum AssetBundleLoadResult : int32_t
{
    kBundleLoadPending = 0,
    kBundleLoadCancelled = 1,
    kBundleLoadInvalidCRC = 2,
    kBundleLoadCacheFailed = 3,
    kBundleLoadNotValidBundle = 4,
    kBundleLoadNoSerializedData = 5,
    kBundleLoadIncompatible = 6,
    kBundleLoadAlreadyLoaded = 7,
    kBundleLoadReadFailed = 8,
    kBundleLoadDecompressFailed = 9,
};

// Compatibility checks a load runs (the managed CompatibilityCheck flags).
enum AssetBundleCheckFlags : int32_t
{
    kBundleCheckTypeHashes = 1,
    kBundleCheckRuntimeCompatibility = 2,
    kBundleCheckClassVersions = 4,
};

// Turns an opened archive into a loaded, checked and registered AssetBundle on the
// main thread. Every failure ends in one result code and one message; the first
// failure stays. Starts with two references: the owner's, and one the owner hands
// on to the preload queue (QueueForIntegration) or drops (CompleteNow).
class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    explicit AssetBundleLoadFromAsyncOperation(const std::string& bundleName);

    static std::string GetResultMessage(int32_t code, const std::string& bundleName);

    void SetResult(int32_t code, const char* text = nullptr);
    int32_t GetResultCode() const { return m_ResultCode.load(std::memory_order_acquire); }
    std::string GetResultText();
    void LogResultError();

    // 0 when the archive is open, its directory known and its CRC right.
    int OpenArchive(const std::string& path, uint64_t offset);
    // Main thread: mounts the archive, registers its files, creates, checks and
    // registers the bundle. False on failure (or when there is no archive).
    bool CreateAssetBundle();
    void QueueForIntegration();
    void CompleteNow();

    int32_t GetAssetBundleID() const { return m_AssetBundleID.load(std::memory_order_acquire); }
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    int32_t GetCheckFlags() const { return m_CheckFlags; }
    void SetCheckFlags(int32_t flags) { m_CheckFlags = flags; }
    const std::string& GetBundleName() const { return m_BundleName; }
    const std::string& GetDataFolder() const { return m_DataFolder; }
    bool IsDataFolderInCache() const { return m_DataFolderInCache; }

    bool IsDone() override;
    void Perform() override {}
    void IntegrateMainThread() override;

protected:
    ~AssetBundleLoadFromAsyncOperation() override;

    bool VerifyCRC();
    bool CreateAssetBundleObject(const std::vector<std::string>& files);
    void DestroyReader();

    std::string m_DataFolder;
    bool m_DataFolderInCache;
    ArchiveStorageReader* m_Reader;
    std::atomic<int32_t> m_AssetBundleID;
    uint32_t m_ExpectedCRC;
    std::atomic<int32_t> m_ResultCode;
    std::string m_ResultMessage;
    std::mutex m_MessageMutex;
    std::string m_BundleName;
    int32_t m_CheckFlags;
};

// Feeds a downloaded archive through the converter into a cache entry (when it has
// a cache name and room) or a folder in memory, then opens the result. The
// converter works on its own thread; the feeding thread only buffers.
class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    explicit AssetBundleLoadFromStreamAsyncOperation(const std::string& bundleName);

    bool FeedData(const void* bytes, uint64_t count);
    bool FinishData();
    bool TryLoadFromCache();
    uint64_t GetExpectedSize() const;
    void SetCacheName(const std::string& name) { m_CacheName = name; }
    const std::string& GetCacheName() const { return m_CacheName; }

    float GetProgress() override;
    void SetPriority(int32_t priority) override;

    bool OnHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) override;
    bool OnDirectoryRead(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) override;

protected:
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    bool PrepareCacheFolder();
    bool PrepareMemoryFolder();
    bool CommitCacheFolder();
    bool FinishConversion();
    void CloseLockFile();

    ArchiveStorageConverter* m_Converter;
    std::atomic<float> m_ConverterProgress;
    FileSystemEntry m_LockFile;
    bool m_LockFileOpen;
    std::string m_CacheName;
    bool m_ThreadedConversion;
    std::vector<ArchiveNode> m_FirstNodes;
};

// Looks a URL and version up in the cache on a background worker; a miss
// completes with code 0 and no bundle, which tells the owner to download.
class AssetBundleLoadFromCacheAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    AssetBundleLoadFromCacheAsyncOperation(const std::string& url, const Hash128& hash);

    void StartCacheLookup();
    // The lookup step itself (the background job runs it).
    void RunCacheLookup();

protected:
    ~AssetBundleLoadFromCacheAsyncOperation() override = default;

private:
    static void LookupJob(void* self);

    Hash128 m_Hash;
    std::string m_URL;
};

// An asset load from a loaded bundle: the matching container entries and the
// objects their runs need. It completes on the calling (main) thread when its
// results are first read: the preload list is widened through the registry, every
// object in it is read, then the entries' assets are matched.
class AssetBundleLoadAssetOperation : public AsyncOperation
{
public:
    // An empty name takes every entry of the bundle.
    AssetBundleLoadAssetOperation(AssetBundle& bundle, const std::string& name, AssetBundle::AssetMatcher matches);

    bool IsDone() override { return m_Done; }
    float GetProgress() override { return m_Done ? 1.0f : 0.0f; }
    // The matching assets in container order; only the first when asked.
    std::vector<Object*> GetLoadedAssets(bool firstOnly);

protected:
    ~AssetBundleLoadAssetOperation() override = default;

private:
    void Complete();

    int32_t m_BundleID;
    std::vector<AssetInfo> m_Range;
    dynamic_array<int32_t> m_Preload;
    AssetBundle::AssetMatcher m_Matches;
    bool m_Done;
};
