#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

// The download cache of asset bundles under the application's Library folder:
//   Library/RovedCache/Temp/<guid>     a bundle being written ("__lock", "__data")
//   Library/RovedCache/Shared          the default cache, with its root "__info"
//   Library/RovedCache/Shared/<name>   one cached bundle ("__info", "__data")
// with an index of the entries by last use (built on its own thread at start-up),
// a space limit met by evicting the least recently used entries that nobody uses,
// and expiry of entries unused for 150 days.
class Cache
{
public:
    static constexpr int32_t kDefaultExpirationDelay = 12960000;
    static constexpr int64_t kUnlimitedSpace = INT64_MAX;

    struct Entry
    {
        std::string folder;
        int64_t size;
        int64_t time;
    };

    Cache();
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // The folder name of a URL and version: the SHA-1 of the URL's last path
    // component (up to '?') followed by the hash's text when it is not zero, as 40
    // lower-case hexadecimal digits. Host and path do not count: two URLs whose
    // last components agree share the entry.
    static std::string GetCacheFolderName(const std::string& url, const Hash128& hash);

    void SetRootPath(const std::string& root) { m_RootPath = root; }
    const std::string& GetRootPath() const { return m_RootPath; }
    // The name inside the cache root as an absolute path (the root itself for an
    // empty name); created with its parents when asked. Empty on failure.
    std::string GetCachePath(const std::string& name, bool create) const;
    std::string CreateTempFolder() const;

    void SetMaximumAvailableSpace(int64_t bytes) { m_MaximumAvailableSpace = bytes; }
    int64_t GetMaximumAvailableSpace() const { return m_MaximumAvailableSpace; }
    int64_t GetUsedBytes();
    int64_t GetFreeSpace();
    int64_t GetExpirationTime() const { return m_ExpirationTime; }
    bool FreeSpace(int64_t needed);

    void AddEntry(const std::string& folder, int64_t size);
    void UpdateEntryTime(const std::string& folder, int64_t time);
    void MarkInUse(const std::string& folder);
    void ReleaseInUse(const std::string& folder);
    bool IsInUse(const std::string& folder);
    std::vector<Entry> GetIndex();
    bool MoveCacheFolder(const std::string& from, const std::string& to);

    // The clock of entry times, in seconds.
    static int64_t Now();
    // Bytes written, 0 on failure.
    size_t WriteEntryInfo(const std::string& folder, const std::vector<std::string>& names, int64_t time);
    size_t WriteEntryInfoNow(const std::string& folder, const std::vector<std::string>& names);
    bool ReadEntryInfo(const std::string& folder, int64_t* time, std::vector<std::string>* names);
    bool IsVersionCached(const std::string& url, const Hash128& hash);

    // Reads the root "__info" and starts the index scan ("ReadCacheIndex").
    void Start();
    bool IsIndexReady() const { return m_IndexReady.load(); }
    void WaitForIndex();
    bool WriteRootInfo();

private:
    static void* IndexThreadMain(void* self);
    void ScanIndex();

    std::string m_RootPath;
    int64_t m_ExpirationTime;
    int64_t m_UsedBytes;
    int64_t m_MaximumAvailableSpace;
    int32_t m_ExpirationDelay;
    Thread m_IndexThread;
    Mutex m_Mutex;
    std::atomic<bool> m_IndexReady;
    std::list<Entry> m_Index;
    std::set<std::string> m_InUse;
};

// The base folder of every cache: the Library folder joined with "RovedCache";
// empty when there is no Library folder.
std::string GetCacheBaseFolder();

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();

    Cache& GetCurrentCache() { return *m_Cache; }
    void ReleaseInUse(const std::string& folder) { m_Cache->ReleaseInUse(folder); }
    bool GetCompressionEnabled() const { return m_Compression; }
    void SetCompressionEnabled(bool enabled) { m_Compression = enabled; }
    // Replaces the cache by a new default one ("Shared", unlimited) and starts it.
    void SelectDefaultCache();

private:
    Cache* m_Cache;
    bool m_Compression;
};

// Created and started on first use; cleans the temporary folders then.
CachingManager& GetCachingManager();
// Destroys the manager (tests and shutdown); the next use starts afresh.
void DestroyCachingManager();
// Deletes every temporary folder that is not being written (no "__lock" held).
void CleanCacheTempFolders();
