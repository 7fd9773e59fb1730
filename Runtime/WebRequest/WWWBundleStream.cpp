/*
 * Feeds a download's bytes into a bundle load on one thread and lets the main thread finish it and
 * take the result. Feed or Abandon marks the end of the data, UpdateAll or WaitForCompletion then
 * completes the stream, and GetAssetBundleInstanceID trades the load operation for a bundle ID,
 * after which further bytes are ignored. Three mutexes are in play: list, operation and error.
 * Where two are held together, the list mutex is taken before the operation mutex, and the
 * operation mutex before the error mutex; new code must keep that order.
 */
#include "Runtime/WebRequest/WWWBundleStream.h"

#include "Runtime/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Utilities/URLForLog.h"

// The list of streams that have not completed: a circular list around a sentinel,
// under one recursive mutex that also guards every stream's reference count.
struct WWWBundleStreamList
{
    // Recursive because Release, UpdateAll and CleanupAll hold it while they reach Unlink, which
    // locks it again.
    std::recursive_mutex mutex;
    WWWBundleStreamLink sentinelLink;
    WWWBundleStreamLink* sentinel = &sentinelLink;

    // An empty list is the sentinel pointing at itself, so linking and unlinking need no special
    // case for the first or last stream.
    WWWBundleStreamList()
    {
        sentinel->previous = sentinel;
        sentinel->next = sentinel;
    }

    // Valid only for links other than the sentinel, which is no stream. The link is a private
    // base, so the cast needs this struct's friendship.
    static WWWBundleStream* StreamOf(WWWBundleStreamLink* link) { return static_cast<WWWBundleStream*>(link); }
};

namespace
{
WWWBundleStreamList& GetStreamList()
{
    // Never destroyed: streams may be released by downloads that outlive static destruction.
    static WWWBundleStreamList* list = new WWWBundleStreamList();
    return *list;
}
} // namespace

// The reference count starts at 0, so the creator must call Retain. Linking comes last because the
// per-frame pass can reach the stream from then on, and the operation must be set up by that time.
WWWBundleStream::WWWBundleStream(const std::string& url, const Hash128& hash, uint32_t crc, bool cache)
    : m_Operation(new AssetBundleLoadFromStreamAsyncOperation(URLForLog(url)))
{
    if (cache)
        m_Operation->SetCacheName(Cache::GetCacheFolderName(url, hash));
    m_Operation->SetExpectedCRC(crc);
    LinkAtEnd();
}

WWWBundleStream::~WWWBundleStream()
{
    // The pointer is null once GetAssetBundleInstanceID has taken the bundle, which already
    // dropped both references.
    if (m_Operation != nullptr)
    {
        // Two references until the bundle is taken; integration drops one.
        if (!m_Integrated)
            m_Operation->Release();
        m_Operation->Release();
    }
}

// With A as the last stream, adding B sets B's neighbours to A and the sentinel, then points A and
// the sentinel back at B.
void WWWBundleStream::LinkAtEnd()
{
    WWWBundleStreamList& list = GetStreamList();
    std::lock_guard<std::recursive_mutex> lock(list.mutex);
    next = list.sentinel;
    previous = list.sentinel->previous;
    previous->next = this;
    list.sentinel->previous = this;
}

void WWWBundleStream::Unlink()
{
    WWWBundleStreamList& list = GetStreamList();
    std::lock_guard<std::recursive_mutex> lock(list.mutex);
    // A null next marks a stream that is already out of the list. Completion, shutdown and the
    // last Release may each unlink the same stream, so repeats must do nothing.
    if (next == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

void WWWBundleStream::Retain(WWWBundleStream* stream)
{
    std::lock_guard<std::recursive_mutex> lock(GetStreamList().mutex);
    ++stream->m_RefCount;
}

void WWWBundleStream::Release(WWWBundleStream* stream)
{
    {
        // The count reaches 0 and the stream leaves the list under one lock, so a pass over the
        // list cannot meet a stream about to be deleted. The deletion itself runs after the lock
        // is dropped.
        std::lock_guard<std::recursive_mutex> lock(GetStreamList().mutex);
        if (--stream->m_RefCount > 0)
            return;
        stream->Unlink();
    }
    delete stream;
}

void WWWBundleStream::Feed(const void* bytes, uint64_t length, bool finished)
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    if (m_Operation == nullptr)
        return;
    m_BytesFed.fetch_add(length);
    if (!m_Operation->FeedData(bytes, length))
        Fail(m_Operation->GetResultText());
    if (!HasFailed() && finished)
    {
        if (!m_Operation->FinishData())
            Fail(m_Operation->GetResultText());
        else if (!m_Operation->GetCacheName().empty() && m_Operation->IsDataFolderInCache())
            m_WrittenToCache.store(true, std::memory_order_release);
    }
    // Set after a failure too, since WaitForCompletion waits for this flag alone. It comes after
    // the failure and cache flags, so a thread that sees it also sees them.
    if (finished)
        m_AllDataArrived.store(true, std::memory_order_release);
}

void WWWBundleStream::Abandon(const std::string& reason)
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    Fail(reason);
    m_AllDataArrived.store(true, std::memory_order_release);
}

void WWWBundleStream::Fail(const std::string& error)
{
    if (HasFailed())
        return;
    {
        std::lock_guard<std::mutex> errorLock(m_ErrorMutex);
        m_Error = error;
    }
    // Raised after the text is stored, so whoever sees the failure can read its reason.
    m_Failed.store(true, std::memory_order_release);
}

uint64_t WWWBundleStream::GetExpectedSize() const
{
    // The mutex is not mutable, so locking it in a const method needs the cast. The answer is 0
    // again once the bundle has been taken.
    auto* self = const_cast<WWWBundleStream*>(this);
    std::lock_guard<std::mutex> lock(self->m_OperationMutex);
    return m_Operation != nullptr ? m_Operation->GetExpectedSize() : 0;
}

void WWWBundleStream::SetPriority(int32_t priority)
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    if (m_Operation != nullptr)
        m_Operation->SetPriority(priority);
}

std::string WWWBundleStream::GetError()
{
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    return m_Error;
}

// A failed stream returns here at once and stays listed until its last Release; IsDone reports it
// done through the failure alone.
void WWWBundleStream::Complete()
{
    if (HasFailed() || !m_AllDataArrived.load(std::memory_order_acquire))
        return;
    {
        // This lock ends before Unlink takes the list mutex. Holding it longer would reverse the
        // order used by UpdateAll and could deadlock.
        std::lock_guard<std::mutex> lock(m_OperationMutex);
        if (m_Operation == nullptr)
            return;
    }
    m_Complete.store(true, std::memory_order_release);
    Unlink();
}

// Returns only after a last Feed or an Abandon, so the caller must not hold the operation mutex,
// which both need.
void WWWBundleStream::WaitForCompletion()
{
    while (!m_AllDataArrived.load(std::memory_order_acquire))
        ThreadSleep(0.001);
    Complete();
}

// The first successful call finishes the load and keeps the ID; later calls return the same one.
// It does not wait for data, so callers make sure the stream is done first.
int32_t WWWBundleStream::GetAssetBundleInstanceID()
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    if (m_Bundle != 0 || HasFailed() || m_Operation == nullptr)
        return m_Bundle;
    AssetBundleLoadFromStreamAsyncOperation* operation = m_Operation;
    if (!m_Integrated)
    {
        m_Integrated = true;
        operation->CompleteNow();
    }
    m_Bundle = operation->GetAssetBundleID();
    // Integration gave up one reference and this gives up the other; clearing the pointer keeps
    // the destructor and Feed away from the operation.
    operation->Release();
    m_Operation = nullptr;
    return m_Bundle;
}

void WWWBundleStream::UpdateAll()
{
    WWWBundleStreamList& list = GetStreamList();
    std::lock_guard<std::recursive_mutex> lock(list.mutex);
    WWWBundleStreamLink* link = list.sentinel->next;
    while (link != list.sentinel)
    {
        // Completing unlinks the stream: its successor is read first.
        WWWBundleStreamLink* following = link->next;
        WWWBundleStreamList::StreamOf(link)->Complete();
        link = following;
    }
}

// Each Unlink brings a new stream to the front, so the loop ends when the sentinel points at
// itself.
void WWWBundleStream::CleanupAll()
{
    WWWBundleStreamList& list = GetStreamList();
    std::lock_guard<std::recursive_mutex> lock(list.mutex);
    while (list.sentinel->next != list.sentinel)
        WWWBundleStreamList::StreamOf(list.sentinel->next)->Unlink();
}

// Counts listed streams, not existing ones: a completed stream that a download still holds is left
// out, a failed one is included.
size_t WWWBundleStream::GetLiveCount()
{
    WWWBundleStreamList& list = GetStreamList();
    std::lock_guard<std::recursive_mutex> lock(list.mutex);
    size_t count = 0;
    for (WWWBundleStreamLink* link = list.sentinel->next; link != list.sentinel; link = link->next)
        ++count;
    return count;
}
