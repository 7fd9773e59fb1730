#pragma once

#include "Runtime/WebRequest/AtomicRefCounter.h"
#include "Runtime/Utilities/Hash/Hash128.h"
#include "Runtime/WebRequest/HeaderHelper.h"
#include "Runtime/WebRequest/TransportiPhone.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class AssetBundle;
class Object;
class AssetBundleLoadFromCacheAsyncOperation;
class WWWBundleStream;

// Request headers of a download, ordered byte-wise by name.
using WWWHeaderMap = std::map<std::string, std::string>;

// The engine's download object, behind the scripts' download class: reference
// counted, made only by WWW::Create (or as a cached download). Data callbacks
// arrive on the transport's thread, the script's questions on the main thread.
class WWW
{
public:
    enum Type
    {
        kPlainDownload = 1,
        kCachedDownload = 2,
    };

    // A running download; "X-Roved-Version" joins the headers of http(s) URLs.
    static WWW* Create(const char* url, const void* postData, int32_t postLength, const WWWHeaderMap& headers,
                       bool cache = false, const Hash128& hash = Hash128(), uint32_t crc = 0);

    void Retain() { m_RefCount.Retain(); }
    void Release();

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual bool IsDone();
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Empty when there is no error.
    virtual std::string GetError();
    virtual void SetError(const std::string& error) { m_Error = error; }
    virtual const std::string& GetURL() const = 0;
    virtual std::string GetResponseHeaders() { return m_ResponseHeaders; }
    virtual bool IsDownloadComplete() = 0;
    virtual void WaitForAssetBundle() = 0;
    virtual int32_t GetSecurityPolicy() { return 1; }
    virtual Type GetType() const = 0;
    WWWBundleStream* GetStream() const { return m_Stream.load(std::memory_order_acquire); }
    virtual bool IsStreamReady();
    int32_t GetThreadPriority() const { return m_ThreadPriority.load(); }
    virtual void SetThreadPriority(int32_t priority);
    void* GetAudioClip() const { return m_AudioClip; }
    void SetAudioClip(void* clip) { m_AudioClip = clip; }
    virtual bool IsRequestDone() = 0;

    // Main thread: callback(owner, userData) once the download is done, checked once
    // a frame from the next frame on; then cleanup(userData). Tied to the owner:
    // when it goes, only the cleanup runs.
    static void CallWhenDone(WWW* download, bool (*callback)(Object* owner, void* userData), Object* owner,
                             void* userData, void (*cleanup)(void* userData));

    // Transport thread: hands the newly received bytes to the bundle stream,
    // creating it on the first call when the data is a bundle.
    void FeedStream(bool finished);
    // Transport thread: the transfer failed; the bundle stream, if any, ends failed.
    void AbandonStream(const std::string& reason);
    uint64_t GetStreamExpectedSize() const;

protected:
    WWW(bool cache, const Hash128& hash, uint32_t crc);
    virtual ~WWW();

    std::recursive_mutex m_ErrorMutex;
    std::string m_Error;
    std::string m_ResponseHeaders;
    bool m_Cache;
    Hash128 m_Hash;
    uint32_t m_CRC;

private:
    std::atomic<WWWBundleStream*> m_Stream{nullptr};
    bool m_StreamChecked = false;
    uint64_t m_BytesFed = 0;
    void* m_AudioClip = nullptr;
    std::atomic<int32_t> m_ThreadPriority{2};
    AtomicRefCounter m_RefCount;
};

class iPhoneWWW;

// The body a download posts; tells its download how much has been sent.
class iPhoneWWWUploadHandler : public UploadHandlerRaw
{
public:
    iPhoneWWWUploadHandler(iPhoneWWW& owner, const void* bytes, uint64_t length)
        : UploadHandlerRaw(bytes, length), m_Owner(owner)
    {
    }
    void OnBytesSent(uint64_t totalWritten) override;

private:
    iPhoneWWW& m_Owner;
};

// The download's byte buffer; feeds the bundle stream as bytes arrive.
class iPhoneWWWDownloadBuffer : public DownloadHandlerBuffer
{
public:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW& owner) : m_Owner(owner) {}
    void OnReceiveContentLength(uint64_t length) override;
    size_t OnReceiveData(const void* bytes, size_t length) override;
    void OnCompleteContent() override;
    uint64_t GetCapacity() const override { return m_ExpectedLength.load(std::memory_order_relaxed); }
    float GetProgress() const override { return BufferProgress(GetCapacity()); }

private:
    iPhoneWWW& m_Owner;
    std::atomic<uint64_t> m_ExpectedLength{0};
};

// A plain download over the shell's transport, following redirects itself.
class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const void* postData, int32_t postLength, const WWWHeaderMap& headers, bool cache,
              const Hash128& hash, uint32_t crc);

    const uint8_t* GetData() override { return m_Buffer->GetData(); }
    const uint8_t* GetPartialData() override { return m_Buffer->GetData(); }
    size_t GetSize() override { return size_t(m_Buffer->GetDataSize()); }
    size_t GetPartialSize() override { return size_t(m_Buffer->GetDataSize()); }
    double GetETA() override { return m_Buffer->IsDone() ? 0.0 : m_EstimatedTime.load(); }
    // Holds the body where it is while a reader copies from it (the delivery
    // thread appends, and may move it, under the same lock).
    void LockPartialData() override { m_PartialDataMutex.lock(); }
    void UnlockPartialData() override { m_PartialDataMutex.unlock(); }
    void Cancel() override { m_Transport.Abort(); }
    float GetProgress() override { return m_Buffer->GetProgress(); }
    float GetUploadProgress() override;
    std::string GetError() override;
    const std::string& GetURL() const override { return m_URL; }
    std::string GetResponseHeaders() override;
    bool IsDownloadComplete() override { return m_Buffer->IsDone(); }
    void WaitForAssetBundle() override;
    Type GetType() const override { return kPlainDownload; }
    bool IsRequestDone() override;

    int64_t GetStatusCode() const { return m_Response.GetStatusCode(); }
    uint32_t GetTransportError() const { return m_Transport.GetErrorCode(); }

protected:
    ~iPhoneWWW() override;

private:
    friend class iPhoneWWWUploadHandler;
    friend class iPhoneWWWDownloadBuffer;
    void OnDataArrived();

    iPhoneWWWUploadHandler* m_Upload = nullptr;
    iPhoneWWWDownloadBuffer* m_Buffer = nullptr;
    StatusHelper m_Response;
    std::string m_URL;
    TransportiPhone m_Transport;
    double m_StartTime;
    std::atomic<double> m_EstimatedTime{0.0};
    std::atomic<double> m_UploadProgress{0.0};
    std::atomic<bool> m_DataArrived{false};
    std::recursive_mutex m_PartialDataMutex;
};

// A bundle from the download cache, downloaded (and written into the cache) on a
// miss. Polled: each question advances its state. Main thread only.
class WWWCached : public WWW
{
public:
    WWWCached(const std::string& url, const Hash128& hash, uint32_t crc);

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override { return GetData(); }
    size_t GetSize() override;
    size_t GetPartialSize() override { return GetSize(); }
    double GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return 0.0f; }
    std::string GetError() override;
    const std::string& GetURL() const override { return m_URL; }
    bool IsDownloadComplete() override;
    void WaitForAssetBundle() override;
    Type GetType() const override { return kCachedDownload; }
    void SetThreadPriority(int32_t priority) override;
    bool IsRequestDone() override;

    AssetBundle* GetAssetBundle();
    WWW* GetDownload() const { return m_Download; }
    // Whether a download was started, or the bundle came from the cache alone.
    bool HasStartedDownload() const { return m_StartedDownload; }

protected:
    ~WWWCached() override;

private:
    void StartDownload(bool cache);
    void StartCacheOperation();
    void ReleaseCacheOperation();
    void ReleaseDownload();

    std::string m_URL;
    WWW* m_Download = nullptr;
    AssetBundleLoadFromCacheAsyncOperation* m_CacheOperation = nullptr;
    bool m_Done = false;
    bool m_LoadingFromCache = false;
    bool m_BundleTaken = false;
    bool m_StartedDownload = false;
};

// A script's header list read as name/value pairs: a trailing name without value
// is ignored, and a repeated name keeps its later value.
WWWHeaderMap WWWHeadersFromPairs(const std::vector<std::string>& items);

// The bundle a download delivered (waiting for it); null when none.
AssetBundle* GetAssetBundleOfDownload(WWW& download);
