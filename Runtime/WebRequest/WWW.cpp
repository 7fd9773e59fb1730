/*
 * Runs script downloads and turns those that carry a bundle archive into asset bundles. An
 * iPhoneWWW sends its request from the constructor, gathers the answer in a buffer and, if the
 * first bytes hold a bundle signature, feeds them on to a WWWBundleStream. A WWWCached looks in
 * the bundle cache first, falls back to an inner download, and loads from the cache once that
 * download has been written there. Its steps are taken inside IsRequestDone, so it moves forward
 * only while somebody polls it. Scripts and coroutines wait through CallWhenDone, which polls
 * IsDone as a delayed call.
 */
#include "Runtime/WebRequest/WWW.h"

#include "External/Platform/PlatformTime.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Utilities/URLForLog.h"
#include "Runtime/WebRequest/RovedWebRequest.h"
#include "Runtime/WebRequest/WWWBundleStream.h"

#include <algorithm>
#include <cstring>

void RegisterWWWInternalCalls();

namespace
{
// The script calls of downloads come wherever downloads are linked.
[[maybe_unused]] const bool gWWWInternalCallsAdded = (AddModuleInternalCalls(&RegisterWWWInternalCalls), true);

// Reported by WWWCached's GetData and GetSize, which answer null and 0 in every state.
const char* const kWWWCachedDataMessage = "WWWCached data can only be accessed using the assetBundle property!";

// The signatures a bundle archive can start with.
bool IsBundleSignature(const uint8_t* bytes, size_t size)
{
    static const char* const kSignatures[] = {"RovedFS", "RovedWeb", "RovedRaw", "RovedArchive"};
    // The signature is the text up to the first zero byte; a block that ends
    // before it does holds no whole signature.
    const void* zero = std::memchr(bytes, 0, size);
    if (zero == nullptr)
        return false;
    // The whole text must match, not just its beginning: "RovedFS" followed by a zero byte is
    // accepted, "RovedFS2" followed by one is not.
    const std::string signature(reinterpret_cast<const char*>(bytes), size_t(static_cast<const uint8_t*>(zero) - bytes));
    return std::any_of(std::begin(kSignatures), std::end(kSignatures),
                       [&](const char* known) { return signature == known; });
}

// A script's wait for a download.
struct DownloadWait
{
    // Carries a reference taken in CallWhenDone and dropped in EndDownloadWait. Null counts as a
    // download that is already done.
    WWW* download;
    bool (*callback)(Object* owner, void* userData);
    void* userData;
    void (*cleanup)(void* userData);
};

// Several waits can share one owner and the same poll function; comparing the wait's address
// removes just the one that finished.
bool MatchesDownloadWait(void* userData, void* wait)
{
    return userData == wait;
}

// Polled until the download is done, then calls back once and takes itself off the list. The wait
// is not read after the removal, since EndDownloadWait is registered as its cleanup and deletes
// it.
bool PollDownloadWait(Object* owner, void* userData)
{
    auto* wait = static_cast<DownloadWait*>(userData);
    if (wait->download != nullptr && !wait->download->IsDone())
        return false;
    wait->callback(owner, wait->userData);
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->RemoveDelayedCalls(owner != nullptr ? owner->GetInstanceID() : 0, &PollDownloadWait,
                                  &MatchesDownloadWait, wait);
    return false;
}

// Ends a wait whether or not its callback ran: gives back the download, lets the caller free its
// userData, then frees the wait.
void EndDownloadWait(void* userData)
{
    auto* wait = static_cast<DownloadWait*>(userData);
    if (wait->download != nullptr)
        wait->download->Release();
    if (wait->cleanup != nullptr)
        wait->cleanup(wait->userData);
    delete wait;
}

void WaitForDownloadInCoroutine(void* download, DelayedCallback resume, Object* owner, void* userData,
                                DelayedCallCleanup cleanup)
{
    WWW::CallWhenDone(static_cast<WWW*>(download), resume, owner, userData, cleanup);
}

[[maybe_unused]] const bool gCoroutineDownloadWaitInstalled =
    (SetCoroutineDownloadWait(&WaitForDownloadInCoroutine), true);

// Null for ID 0, for an ID that no longer leads to an object, and for an object that is not an
// AssetBundle, so callers can pass an ID that may be stale.
AssetBundle* BundleOfInstanceID(int32_t instanceID)
{
    Object* object = instanceID != 0 ? DereferenceInstanceID(instanceID) : nullptr;
    return object != nullptr && object->GetClassIDFromFlags() == ClassID::AssetBundle ? static_cast<AssetBundle*>(object)
                                                                                      : nullptr;
}
} // namespace

// ---- WWW ----

WWW* WWW::Create(const char* url, const void* postData, int32_t postLength, const WWWHeaderMap& headers, bool cache,
                 const Hash128& hash, uint32_t crc)
{
    // The caller's map stays unchanged; the version header goes into this copy only.
    WWWHeaderMap copy = headers;
    const char* target = url != nullptr ? url : "";
    if (std::strlen(target) >= 4 && std::strncmp(target, "http", 4) == 0)
        copy[kRovedVersionHeader] = kRovedVersionValue;
    return new iPhoneWWW(target, postData, postLength, copy, cache, hash, crc);
}

WWW::WWW(bool cache, const Hash128& hash, uint32_t crc) : m_Cache(cache), m_Hash(hash), m_CRC(crc)
{
}

WWW::~WWW()
{
    if (WWWBundleStream* stream = m_Stream.exchange(nullptr))
        WWWBundleStream::Release(stream);
}

void WWW::Release()
{
    if (m_RefCount.Release())
        delete this;
}

// Once there is a stream, it alone decides: all bytes may have arrived while the bundle is still
// being loaded. Without one, the subclass judges its request.
bool WWW::IsDone()
{
    if (WWWBundleStream* stream = GetStream())
        return stream->IsDone();
    return IsRequestDone();
}

std::string WWW::GetError()
{
    std::lock_guard<std::recursive_mutex> lock(m_ErrorMutex);
    // A stream's failure is copied into m_Error the first time it is asked for and stays there.
    if (m_Error.empty())
    {
        WWWBundleStream* stream = GetStream();
        if (stream != nullptr && stream->HasFailed())
            m_Error = stream->GetError() + " URL: " + URLForLog(GetURL());
    }
    return m_Error;
}

bool WWW::IsStreamReady()
{
    if (WWWBundleStream* stream = GetStream())
        return stream->IsWrittenToCache();
    // Without a stream this only repeats whether caching was asked for; it does not mean that
    // anything was written.
    return m_Cache;
}

void WWW::SetThreadPriority(int32_t priority)
{
    // Stored even without a stream, because FeedStream gives the stored priority to the stream it
    // creates.
    m_ThreadPriority.store(priority);
    if (WWWBundleStream* stream = GetStream())
        stream->SetPriority(priority);
}

void WWW::FeedStream(bool finished)
{
    // Whether the download is a bundle is decided once, on the first call, from the bytes present
    // by then. Later calls only feed the stream, if there is one.
    if (!m_StreamChecked)
    {
        LockPartialData();
        const uint8_t* bytes = GetPartialData();
        const size_t size = GetPartialSize();
        if (bytes != nullptr && IsBundleSignature(bytes, size))
        {
            auto* stream = new WWWBundleStream(GetURL(), m_Hash, m_CRC, m_Cache);
            stream->SetPriority(GetThreadPriority());
            WWWBundleStream::Retain(stream);
            // Published last, with release order, so a thread that sees the pointer sees a stream
            // that is fully built and has its priority.
            m_Stream.store(stream, std::memory_order_release);
        }
        UnlockPartialData();
        m_StreamChecked = true;
    }
    WWWBundleStream* stream = GetStream();
    if (stream == nullptr)
        return;
    // The lock is held through Feed because the buffer may move as it grows; for the same reason
    // the pointer is fetched anew each time. Only the new bytes are passed: after 1000 bytes, a
    // size of 1500 feeds 500 from offset 1000. A finishing call with nothing new feeds 0 bytes,
    // but still tells the stream that the end has come.
    LockPartialData();
    const size_t size = GetPartialSize();
    const uint8_t* bytes = GetPartialData();
    stream->Feed(bytes + m_BytesFed, size - m_BytesFed, finished);
    m_BytesFed = size;
    UnlockPartialData();
}

void WWW::AbandonStream(const std::string& reason)
{
    if (WWWBundleStream* stream = GetStream())
        stream->Abandon(reason);
}

void WWW::CallWhenDone(WWW* download, bool (*callback)(Object* owner, void* userData), Object* owner, void* userData,
                       void (*cleanup)(void* userData))
{
    // Keeps the download alive until the wait ends, even if the script lets go of it.
    if (download != nullptr)
        download->Retain();
    auto* wait = new DownloadWait{download, callback, userData, cleanup};
    DelayedCallManager* calls = GetDelayedCallManager();
    // With no manager to poll it the callback never runs, but the cleanup still does, so userData
    // is not leaked.
    if (calls == nullptr)
    {
        EndDownloadWait(wait);
        return;
    }
    // The callback comes in a later frame even when the download is already done, so it does not
    // run inside this call.
    calls->AddDelayedCall(&PollDownloadWait, owner != nullptr ? owner->GetInstanceID() : 0, wait, &EndDownloadWait,
                          DelayedCallMode::UpdatePass | DelayedCallMode::NotBeforeNextFrame, 0.0f, -1.0f);
}

uint64_t WWW::GetStreamExpectedSize() const
{
    WWWBundleStream* stream = GetStream();
    return stream != nullptr ? stream->GetExpectedSize() : 0;
}

// ---- iPhoneWWW ----

void iPhoneWWWUploadHandler::OnBytesSent(uint64_t totalWritten)
{
    const uint64_t size = GetSize();
    // Guards the division for an empty body. With 512 of 2048 bytes sent, the progress is 0.25.
    if (size != 0)
        m_Owner.m_UploadProgress.store(double(float(totalWritten) / float(size)));
}

void iPhoneWWWDownloadBuffer::OnReceiveContentLength(uint64_t length)
{
    // When the server gave no length, the size known to the bundle stream is used. This is still 0
    // for the first block, since the stream is created only after that block has been stored, but
    // later blocks can pick it up.
    if (length == 0)
        length = m_Owner.GetStreamExpectedSize();
    m_ExpectedLength.store(length, std::memory_order_relaxed);
    DownloadHandlerBuffer::OnReceiveContentLength(length);
}

size_t iPhoneWWWDownloadBuffer::OnReceiveData(const void* bytes, size_t length)
{
    // Set before anything else: an answer that has begun makes GetUploadProgress report 1.
    m_Owner.m_DataArrived.store(true);
    size_t accepted = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_Owner.m_PartialDataMutex);
        accepted = DownloadHandlerBuffer::OnReceiveData(bytes, length);
    }
    // Both steps need the new bytes to be in the buffer already: the estimate reads its size, and
    // FeedStream passes on what was added. FeedStream takes the data lock itself.
    m_Owner.OnDataArrived();
    m_Owner.FeedStream(false);
    return accepted;
}

void iPhoneWWWDownloadBuffer::OnCompleteContent()
{
    // The transport ends a failed transfer here too, after its error: the bytes
    // that came are no bundle to load or cache, even when they read as one.
    if (m_Owner.m_Transport.IsAborted())
        m_Owner.AbandonStream(GetWebRequestErrorMessage(kWebErrorAborted));
    else if (m_Owner.m_Transport.GetErrorCode() > kWebErrorNoTransferNeeded)
        m_Owner.AbandonStream(m_Owner.m_Transport.GetErrorText());
    else
        m_Owner.FeedStream(true);
    // Comes after the stream has had its end or its failure. IsRequestDone asks the buffer whether
    // it is done, so completing it first could show a finished request whose stream still lacks
    // its last bytes.
    DownloadHandlerBuffer::OnCompleteContent();
}

iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int32_t postLength, const WWWHeaderMap& headers, bool cache,
                     const Hash128& hash, uint32_t crc)
    : WWW(cache, hash, crc), m_URL(url), m_StartTime(GetTimeSinceStartup())
{
    // Null data or a length below 1 leaves m_Upload null, and the request goes out as a GET
    // without a body.
    if (postData != nullptr && postLength >= 1)
        m_Upload = new iPhoneWWWUploadHandler(*this, postData, uint64_t(postLength));
    // May be a local, because Send copies the headers into its own dictionary before it returns.
    HeaderHelper requestHeaders;
    for (const auto& [name, value] : headers)
        requestHeaders.SetHeaderUnchecked(name, value);
    m_Buffer = new iPhoneWWWDownloadBuffer(*this);
    // The send does not block, so callbacks can arrive before the constructor returns; the upload
    // handler and the buffer must exist by now. The hint of -1 makes the transport complete the
    // buffer. The result is not looked at here, as errors are read from the transport later.
    m_Transport.Send(m_URL, -1, m_Upload != nullptr ? kWebMethodPost : kWebMethodGet, std::string(), false, false,
                     &requestHeaders, m_Upload, m_Buffer, &m_Response, false);
}

iPhoneWWW::~iPhoneWWW()
{
    // Must come first: the callbacks use the handlers, and the handlers use this object. Only when
    // delivery has stopped can the handlers be released.
    m_Transport.Abort();
    m_Transport.Cleanup();
    if (m_Upload != nullptr)
        m_Upload->Release();
    m_Buffer->Release();
}

void iPhoneWWW::OnDataArrived()
{
    const double received = double(m_Buffer->GetDataSize());
    const double expected = double(m_Buffer->GetCapacity());
    if (expected <= 0.0 || received <= 0.0)
    {
        m_EstimatedTime.store(0.0);
        return;
    }
    // The time left is the missing bytes over the average speed so far. With 2000 of 10000 bytes
    // after 4 seconds, the speed is 500 per second and the estimate is 8000 / 500 = 16 seconds.
    // The floor of 0.1 seconds keeps the first blocks from dividing by almost nothing, and more
    // bytes than expected give 0 instead of a negative time.
    const double elapsed = std::max(GetTimeSinceStartup() - m_StartTime, 0.1);
    const double remaining = std::max(expected - received, 0.0);
    m_EstimatedTime.store(remaining / (received / elapsed));
}

float iPhoneWWW::GetUploadProgress()
{
    return m_DataArrived.load() ? 1.0f : float(m_UploadProgress.load());
}

std::string iPhoneWWW::GetError()
{
    // The transport's own text comes first as the most precise, then the abort message, and last
    // the bundle stream's error.
    std::string transportError = m_Transport.GetErrorText();
    if (!transportError.empty())
        return transportError;
    if (m_Transport.IsAborted())
        return GetWebRequestErrorMessage(kWebErrorAborted);
    return WWW::GetError();
}

std::string iPhoneWWW::GetResponseHeaders()
{
    // The delivery thread fills m_Response while the transfer runs, so the headers stay empty to
    // callers until the request is done.
    return IsRequestDone() ? m_Response.GetHeaders().GetHeaderString() : std::string();
}

void iPhoneWWW::WaitForAssetBundle()
{
    // The order matters: the stream may not exist until data has come, and it gets its end from
    // the transport's completion. Waiting for it first could miss it.
    m_Transport.Wait();
    if (WWWBundleStream* stream = GetStream())
        stream->WaitForCompletion();
}

bool iPhoneWWW::IsRequestDone()
{
    // An aborted request is done even though its buffer may never be completed.
    if (m_Transport.IsAborted())
        return true;
    if (!m_Transport.IsDone())
        return false;
    return m_Buffer->IsDone();
}

// ---- WWWCached ----

WWWCached::WWWCached(const std::string& url, const Hash128& hash, uint32_t crc) : WWW(false, hash, crc), m_URL(url)
{
    // While the cache index is still loading, the cache is neither searched nor written, and the
    // bundle is simply downloaded.
    if (GetCachingManager().GetCurrentCache().IsIndexReady())
        StartCacheOperation();
    else
        StartDownload(false);
}

WWWCached::~WWWCached()
{
    ReleaseCacheOperation();
    ReleaseDownload();
}

void WWWCached::StartCacheOperation()
{
    m_CacheOperation = new AssetBundleLoadFromCacheAsyncOperation(m_URL, m_Hash);
    m_CacheOperation->SetExpectedCRC(m_CRC);
    m_CacheOperation->StartCacheLookup();
}

void WWWCached::ReleaseCacheOperation()
{
    if (m_CacheOperation != nullptr)
    {
        m_CacheOperation->Release();
        m_CacheOperation = nullptr;
    }
}

void WWWCached::ReleaseDownload()
{
    if (m_Download != nullptr)
    {
        m_Download->Release();
        m_Download = nullptr;
    }
}

void WWWCached::StartDownload(bool cache)
{
    // Any earlier download is dropped first, so there is one at a time. A retry passes cache as
    // false, which keeps IsRequestDone from returning to the cache again.
    ReleaseDownload();
    m_StartedDownload = true;
    PrintConsole("starting www download: %s\n", URLForLog(m_URL).c_str());
    m_Download = WWW::Create(m_URL.c_str(), nullptr, 0, WWWHeaderMap(), cache, m_Hash, m_CRC);
    m_Download->SetThreadPriority(GetThreadPriority());
}

const uint8_t* WWWCached::GetData()
{
    ErrorString(kWWWCachedDataMessage);
    return nullptr;
}

size_t WWWCached::GetSize()
{
    ErrorString(kWWWCachedDataMessage);
    return 0;
}

double WWWCached::GetETA()
{
    // Despite its name, kBundleLoadPending together with a bundle ID other than 0 is how a
    // finished operation reports a loaded bundle. Nothing is left to fetch then, so the estimate
    // is 0.
    if (m_LoadingFromCache || (m_CacheOperation != nullptr && m_CacheOperation->IsDone() &&
                               m_CacheOperation->GetResultCode() == kBundleLoadPending &&
                               m_CacheOperation->GetAssetBundleID() != 0))
        return 0.0;
    return m_Download != nullptr ? m_Download->GetETA() : 0.0;
}

float WWWCached::GetProgress()
{
    if (m_LoadingFromCache || (m_CacheOperation != nullptr && m_CacheOperation->IsDone() &&
                               m_CacheOperation->GetResultCode() == kBundleLoadPending &&
                               m_CacheOperation->GetAssetBundleID() != 0))
        return 1.0f;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
}

std::string WWWCached::GetError()
{
    std::lock_guard<std::recursive_mutex> lock(m_ErrorMutex);
    if (!m_Error.empty())
        return m_Error;
    return m_Download != nullptr ? m_Download->GetError() : std::string();
}

bool WWWCached::IsDownloadComplete()
{
    const std::string error = GetError();
    ROVED_CHECK(error.empty(), false,
                "You are trying to load data from a www stream which had the following error when "
                "downloading.\n%s",
                error.c_str());
    // Without a download the data comes from the cache, so there is nothing left to transfer.
    return m_Download != nullptr ? m_Download->IsDownloadComplete() : true;
}

void WWWCached::SetThreadPriority(int32_t priority)
{
    WWW::SetThreadPriority(priority);
    if (m_Download != nullptr)
        m_Download->SetThreadPriority(priority);
}

bool WWWCached::IsRequestDone()
{
    // Each call takes at most one step and answers false when it starts something new. Steps that
    // end in an error also answer false; m_Done makes the next call answer true.
    if (m_Done)
        return true;
    if (m_Download == nullptr)
    {
        if (m_CacheOperation == nullptr || !m_CacheOperation->IsDone())
            return false;
        // The operation is kept after a hit, because GetAssetBundle takes the bundle from it.
        const int32_t result = m_CacheOperation->GetResultCode();
        if (result == kBundleLoadPending && m_CacheOperation->GetAssetBundleID() != 0)
        {
            AssetBundle* bundle = BundleOfInstanceID(m_CacheOperation->GetAssetBundleID());
            std::string incompatible;
            // A bundle that has gone away in the meantime still counts as done; GetAssetBundle
            // then finds null.
            if (bundle == nullptr || CheckRuntimeCompatibility(*bundle, URLForLog(m_URL), incompatible))
                return true;
            SetError(incompatible);
            m_Done = true;
            return false;
        }
        // These two results are final and lead to no download. Any other one counts as a miss and
        // starts a download, which is cached only if the index is ready and no load from the cache
        // was tried after a download.
        if (result == kBundleLoadIncompatible || result == kBundleLoadAlreadyLoaded)
        {
            SetError(m_CacheOperation->GetResultText());
            m_Done = true;
        }
        else
            StartDownload(m_LoadingFromCache ? false : GetCachingManager().GetCurrentCache().IsIndexReady());
        ReleaseCacheOperation();
        return false;
    }
    if (!m_Download->IsDone())
        return false;
    // For data that is no bundle this is just the cache flag. Such a download, if cached, goes on
    // to a cache lookup; when that misses, it is fetched again with caching off, and is then
    // accepted below as it is.
    const bool cached = m_Download->IsStreamReady();
    const std::string error = m_Download->GetError();
    if (cached && error.empty())
    {
        m_LoadingFromCache = true;
        PrintConsole("loading from cache: %s\n", URLForLog(m_URL).c_str());
        // The download has to go, since the next call chooses the cache branch by m_Download being
        // null.
        ReleaseDownload();
        StartCacheOperation();
        return false;
    }
    WWWBundleStream* stream = m_Download->GetStream();
    // The archive reached the cache but its stream failed, so it is fetched once more without the
    // cache.
    if (cached && stream != nullptr && !stream->GetError().empty())
    {
        StartDownload(false);
        return false;
    }
    // The download is kept here, because its stream holds the bundle.
    if (!cached && error.empty())
        return true;
    SetError(error);
    m_Done = true;
    ReleaseDownload();
    return false;
}

void WWWCached::WaitForAssetBundle()
{
    if (IsRequestDone())
        return;
    // IsDone both asks and advances, so the loop itself drives the steps from cache to download
    // and back. A cache operation gets ahead only if the preload manager is updated, which this
    // blocked thread has to do itself.
    while (!IsDone())
    {
        if (m_Download != nullptr)
            m_Download->WaitForAssetBundle();
        if (m_CacheOperation != nullptr)
            GetPreloadManager().UpdatePreloading();
        ThreadSleep(0.05);
    }
}

void WWWCached::Cancel()
{
    if (m_Download != nullptr)
        m_Download->Cancel();
    // A load from the cache is run to its end rather than dropped, so that the bundle it produces
    // can be unloaded. One already handed out by GetAssetBundle is left alone, as m_BundleTaken
    // shows.
    if (m_CacheOperation != nullptr && !m_BundleTaken)
    {
        while (!m_CacheOperation->IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            ThreadSleep(0.05);
        }
        if (AssetBundle* bundle = BundleOfInstanceID(m_CacheOperation->GetAssetBundleID()))
        {
            m_BundleTaken = true;
            UnloadAssetBundle(*bundle, true);
        }
    }
    m_Done = true;
}

AssetBundle* WWWCached::GetAssetBundle()
{
    WaitForAssetBundle();
    if (m_Download != nullptr)
    {
        WWWBundleStream* stream = m_Download->GetStream();
        return stream != nullptr ? BundleOfInstanceID(stream->GetAssetBundleInstanceID()) : nullptr;
    }
    if (m_CacheOperation != nullptr)
    {
        // From here on the bundle is the caller's, and Cancel no longer unloads it.
        m_BundleTaken = true;
        return BundleOfInstanceID(m_CacheOperation->GetAssetBundleID());
    }
    return nullptr;
}

// ---- The bundle of a download ----

AssetBundle* GetAssetBundleOfDownload(WWW& download)
{
    // Tested before the wait, so a download that is still receiving gives null at once instead of
    // blocking the caller.
    if (!download.IsDownloadComplete())
        return nullptr;
    download.WaitForAssetBundle();
    // A cached download has no stream of its own; its bundle lies with its inner download or its
    // cache operation.
    if (download.GetType() == WWW::kCachedDownload)
        return static_cast<WWWCached&>(download).GetAssetBundle();
    WWWBundleStream* stream = download.GetStream();
    return stream != nullptr ? BundleOfInstanceID(stream->GetAssetBundleInstanceID()) : nullptr;
}

WWWHeaderMap WWWHeadersFromPairs(const std::vector<std::string>& items)
{
    WWWHeaderMap headers;
    // Names and values alternate. Five items make two headers and the fifth is ignored; if a name
    // comes twice, the later value wins.
    for (size_t i = 0; i + 1 < items.size(); i += 2)
        headers[items[i]] = items[i + 1];
    return headers;
}
