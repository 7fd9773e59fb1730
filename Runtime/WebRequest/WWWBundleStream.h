#pragma once

#include "Runtime/Utilities/Hash/Hash128.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class AssetBundleLoadFromStreamAsyncOperation;

// Hands a download's bytes, as they arrive, to a bundle load that reads from a
// stream, so the bundle is decompressed (and written into the download cache when
// asked) while it still downloads. Every stream that has not completed lives in
// one list: the player loop completes those whose data has all arrived once per
// frame. Bytes arrive on the transport's thread; completion and taking the bundle
// happen on the main thread; the flags the two share are atomics.
// A place in the list of live streams; the list's sentinel is a bare link.
struct WWWBundleStreamLink
{
    WWWBundleStreamLink* previous = nullptr;
    WWWBundleStreamLink* next = nullptr;
};

class WWWBundleStream : private WWWBundleStreamLink
{
public:
    WWWBundleStream(const std::string& url, const Hash128& hash, uint32_t crc, bool cache);
    WWWBundleStream(const WWWBundleStream&) = delete;
    WWWBundleStream& operator=(const WWWBundleStream&) = delete;

    static void Retain(WWWBundleStream* stream);
    static void Release(WWWBundleStream* stream);

    void Feed(const void* bytes, uint64_t length, bool finished);
    // The transfer failed after some of the data came: the stream ends failed with
    // the reason, and what it holds is neither loaded nor kept in the cache (the
    // bytes may read as a whole bundle all the same, when more than the announced
    // length came after them, say).
    void Abandon(const std::string& reason);
    bool IsDone() const { return HasFailed() || (m_AllDataArrived.load() && m_Complete.load()); }
    bool HasFailed() const { return m_Failed.load(std::memory_order_acquire); }
    bool IsWrittenToCache() const { return m_WrittenToCache.load(std::memory_order_acquire); }
    uint64_t GetExpectedSize() const;
    void SetPriority(int32_t priority);
    std::string GetError();
    uint64_t GetBytesFed() const { return m_BytesFed.load(); }

    // Main thread: unlinks the stream once all its data arrived and nothing failed.
    void Complete();
    void WaitForCompletion();
    // Integrates the load on the calling thread when needed; 0 after a failure.
    int32_t GetAssetBundleInstanceID();

    // The per-frame pass over the list.
    static void UpdateAll();
    // Engine shutdown: unlinks every listed stream. The streams stay alive: the
    // downloads that hold them release them.
    static void CleanupAll();
    static size_t GetLiveCount();

private:
    ~WWWBundleStream();
    // Under the operation mutex: the first failure's text stays.
    void Fail(const std::string& error);
    void LinkAtEnd();
    void Unlink();

    int32_t m_RefCount = 0; // under the list mutex
    std::atomic<uint64_t> m_BytesFed{0};
    std::atomic<bool> m_Complete{false};
    std::atomic<bool> m_AllDataArrived{false};
    std::atomic<bool> m_Failed{false};
    std::atomic<bool> m_WrittenToCache{false};
    std::mutex m_ErrorMutex;
    std::string m_Error;
    // Guards the operation pointer: the transport feeds while the main thread takes the bundle.
    std::mutex m_OperationMutex;
    AssetBundleLoadFromStreamAsyncOperation* m_Operation = nullptr;
    bool m_Integrated = false;
    int32_t m_Bundle = 0;

    friend struct WWWBundleStreamList;
};
