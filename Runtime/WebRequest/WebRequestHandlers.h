#pragma once

#include "Runtime/WebRequest/AtomicRefCounter.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class AssetBundleLoadFromStreamAsyncOperation;
class Object;
class Texture2D;

// ---- Upload handlers: what a request sends as its body ----

class UploadHandler
{
public:
    static constexpr uint64_t kCannotRead = 4294967295ull;

    UploadHandler() = default;
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    void Retain() { m_RefCount.Retain(); }
    void Release();

    virtual void WillDetachScriptObject() {}
    virtual void DidAttachScriptObject() {}
    virtual void Rewind() = 0;
    // Copies up to elementSize * count bytes; kCannotRead when there is nothing to read from.
    virtual uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) = 0;
    virtual uint64_t GetRemainingSize() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetBytesSent() const = 0;
    virtual float GetProgress() const = 0;
    // The platform's running total of body bytes written.
    virtual void OnBytesSent(uint64_t) {}

    const std::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const std::string& type) { m_ContentType = type; }
    // The strong handle on the managed wrapper, 0 when unbound.
    uint64_t GetScriptHandle() const { return m_ScriptHandle; }
    void SetScriptHandle(uint64_t handle) { m_ScriptHandle = handle; }

protected:
    virtual ~UploadHandler() = default;

private:
    AtomicRefCounter m_RefCount;
    uint64_t m_ScriptHandle = 0;
    std::string m_ContentType;
};

// A body held in memory, copied at construction.
class UploadHandlerRaw : public UploadHandler
{
public:
    UploadHandlerRaw() = default;
    UploadHandlerRaw(const void* bytes, uint64_t length);

    void Rewind() override { m_Position.store(0, std::memory_order_relaxed); }
    uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) override;
    uint64_t GetRemainingSize() const override;
    const uint8_t* GetData() const override { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint64_t GetBytesSent() const override { return m_Position.load(std::memory_order_relaxed); }
    float GetProgress() const override;
    uint64_t GetSize() const { return m_Data.size(); }

private:
    std::vector<uint8_t> m_Data;
    std::atomic<uint64_t> m_Position{0};
};

// ---- Download handlers: what becomes of a response body ----

class DownloadHandler
{
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void Retain() { m_RefCount.Retain(); }
    void Release();

    virtual void WillDetachScriptObject() {}
    virtual void DidAttachScriptObject() {}
    // Delivery thread: the bytes accepted.
    virtual size_t OnReceiveData(const void* bytes, size_t length) = 0;
    virtual void OnReceiveContentLength(uint64_t length) = 0;
    virtual void OnCompleteContent() = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetCapacity() const = 0;
    virtual uint64_t GetDataSize() const = 0;
    virtual float GetProgress() const = 0;
    // Non-zero ends the request before any transfer with that code (1: the content is already here).
    virtual uint32_t CheckBeforeSend() { return 0; }
    virtual void OnAbort() {}
    virtual bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    virtual bool IsBusy() const { return false; }

    uint64_t GetReceivedBytes() const { return m_Received.load(std::memory_order_relaxed); }
    // The strong handle on the managed wrapper, 0 when unbound.
    uint64_t GetScriptHandle() const { return m_ScriptHandle; }
    void SetScriptHandle(uint64_t handle) { m_ScriptHandle = handle; }

protected:
    virtual ~DownloadHandler() = default;
    void SetDone() { m_Done.store(true, std::memory_order_release); }
    void AddReceived(uint64_t count) { m_Received.fetch_add(count, std::memory_order_relaxed); }

private:
    uint64_t m_ScriptHandle = 0;
    std::atomic<bool> m_Done{false};
    AtomicRefCounter m_RefCount;
    std::atomic<uint64_t> m_Received{0};
};

// Collects the body in a growing byte array. The delivery thread appends while
// the main thread reads sizes and progress: the sizes are atomics, the bytes
// themselves are read once done (or by the delivery thread).
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    // What an announced length reserves at most before any byte arrived: a server
    // may announce any length, and the array grows with the bytes that do come.
    static constexpr uint64_t kMaximumUpFrontReserve = 1024 * 1024;

    size_t OnReceiveData(const void* bytes, size_t length) override;
    void OnReceiveContentLength(uint64_t length) override;
    void OnCompleteContent() override { SetDone(); }
    const uint8_t* GetData() const override { return m_Bytes.data(); }
    uint64_t GetCapacity() const override { return m_Capacity.load(std::memory_order_relaxed); }
    uint64_t GetDataSize() const override { return m_Size.load(std::memory_order_relaxed); }
    float GetProgress() const override;
    // The largest length announced so far; 0 when none was.
    uint64_t GetExpectedLength() const { return m_ExpectedLength.load(std::memory_order_relaxed); }

protected:
    // The stored size against the whole (0: unknown), 1 once done.
    float BufferProgress(uint64_t whole) const;

private:
    std::vector<uint8_t> m_Bytes;
    std::atomic<uint64_t> m_Size{0};
    std::atomic<uint64_t> m_Capacity{0};
    std::atomic<uint64_t> m_ExpectedLength{0};
};

// Decodes the body into a texture once complete (PNG or JPEG; other bytes give the
// 8 x 8 placeholder). The texture is decoded on the thread that completes the
// transfer; its registration and upload run as a main-thread job.
class DownloadHandlerTexture : public DownloadHandlerBuffer
{
public:
    explicit DownloadHandlerTexture(bool readable) : m_MarkNonReadable(!readable) {}
    void OnCompleteContent() override;
    // Main thread: the decoded texture, finished first when its job has not run
    // yet; null before the download is done or when no texture could be made.
    Texture2D* GetTexture();
    bool GetMarkNonReadable() const { return m_MarkNonReadable; }

private:
    Texture2D* m_Texture = nullptr;
    JobGroupFence m_TextureReady;
    bool m_MarkNonReadable;
};

// Keeps the bytes of an audio file; once they are all there the audio module
// makes a clip of them, on the first main-thread request.
class DownloadHandlerAudioClip : public DownloadHandlerBuffer
{
public:
    DownloadHandlerAudioClip(std::string url, int32_t audioType) : m_URL(std::move(url)), m_AudioType(audioType) {}
    const std::string& GetURL() const { return m_URL; }
    int32_t GetAudioType() const { return m_AudioType; }
    // Main thread: the clip of the body (made once), null before the download is
    // done, without an audio module or when the bytes are no sound.
    Object* GetAudioClip();

private:
    std::string m_URL;
    int32_t m_AudioType;
    int32_t m_ClipInstanceID = 0;
    bool m_ClipAttempted = false;
};

// Streams the body into a bundle load, written into the download cache when it
// has a version hash; a cached bundle needs no transfer at all.
class DownloadHandlerAssetBundle : public DownloadHandler
{
public:
    enum StreamState : int8_t
    {
        kStreamInitial = 0,
        kStreaming = 1,
        kStreamFinished = 2,
        kStreamFailed = -1,
    };

    DownloadHandlerAssetBundle(const std::string& url, uint32_t crc);
    DownloadHandlerAssetBundle(const std::string& url, const Hash128& hash, uint32_t crc);

    size_t OnReceiveData(const void* bytes, size_t length) override;
    void OnReceiveContentLength(uint64_t) override {}
    void OnCompleteContent() override;
    const uint8_t* GetData() const override { return nullptr; }
    uint64_t GetCapacity() const override;
    uint64_t GetDataSize() const override { return GetCapacity(); }
    float GetProgress() const override;
    uint32_t CheckBeforeSend() override;
    void OnAbort() override;
    bool IsDone() const override;

    StreamState GetStreamState() const { return m_State.load(); }
    // The instance ID of the loaded bundle (integrating the load now when needed); 0 when none.
    int32_t GetAssetBundleID();

protected:
    ~DownloadHandlerAssetBundle() override;

private:
    void ReleaseOperation();

    std::mutex m_OperationMutex;
    AssetBundleLoadFromStreamAsyncOperation* m_Operation = nullptr;
    std::atomic<StreamState> m_State{kStreamInitial};
    bool m_Integrated = false;
};
