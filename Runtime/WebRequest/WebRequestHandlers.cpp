/*
 * Feeds request bodies out of memory and turns response bodies into bytes, textures, audio clips
 * or asset bundles. A transfer announces a length, delivers chunks through OnReceiveData and ends
 * with OnCompleteContent; the results are fetched afterwards. Buffer-based handlers publish sizes
 * and the done flag as atomics for other threads, while the bundle handler guards its load
 * operation with a mutex, since an abort may take it away at any time. Handlers are reference
 * counted and delete themselves on the last release.
 */
#include "Runtime/WebRequest/WebRequestHandlers.h"

#include "Runtime/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/URLForLog.h"

#include <algorithm>
#include <cstring>

// ---- Upload handlers ----

void UploadHandler::Release()
{
    if (m_RefCount.Release())
        delete this;
}

UploadHandlerRaw::UploadHandlerRaw(const void* bytes, uint64_t length)
{
    // With null or no bytes the body stays empty, and Read then answers kCannotRead instead of 0,
    // the end of a body.
    if (bytes != nullptr && length != 0)
        m_Data.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
}

uint64_t UploadHandlerRaw::Read(void* destination, uint64_t elementSize, uint64_t count)
{
    if (m_Data.empty())
        return kCannotRead;
    const uint64_t position = m_Position.load(std::memory_order_relaxed);
    if (position >= m_Data.size())
        return 0;
    // The last read is cut to what is left. A body of 10 bytes read 4 at a time gives 4, 4, 2 and
    // then 0.
    const uint64_t n = std::min<uint64_t>(elementSize * count, m_Data.size() - position);
    std::memcpy(destination, m_Data.data() + position, n);
    m_Position.store(position + n, std::memory_order_relaxed);
    return n;
}

uint64_t UploadHandlerRaw::GetRemainingSize() const
{
    const uint64_t position = m_Position.load(std::memory_order_relaxed);
    return position >= m_Data.size() ? 0 : m_Data.size() - position;
}

float UploadHandlerRaw::GetProgress() const
{
    // An empty body counts as fully sent, which also avoids dividing by zero.
    if (m_Data.empty())
        return 1.0f;
    return float(m_Position.load(std::memory_order_relaxed)) / float(m_Data.size());
}

// ---- Download handlers ----

void DownloadHandler::Release()
{
    if (m_RefCount.Release())
        delete this;
}

size_t DownloadHandlerBuffer::OnReceiveData(const void* bytes, size_t length)
{
    const uint64_t size = m_Bytes.size();
    const uint64_t needed = size + length;
    if (needed > m_Bytes.capacity())
    {
        // Grows at least twofold to keep copying rare: a full capacity of 1000 with 100 more bytes
        // needs 1100 and reserves 2000.
        m_Bytes.reserve(std::max<uint64_t>(2 * m_Bytes.capacity(), needed));
        // Other threads read this copy, as the vector itself must not be touched while it grows.
        m_Capacity.store(m_Bytes.capacity(), std::memory_order_relaxed);
    }
    m_Bytes.insert(m_Bytes.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
    m_Size.store(m_Bytes.size(), std::memory_order_release);
    AddReceived(length);
    return length;
}

void DownloadHandlerBuffer::OnReceiveContentLength(uint64_t length)
{
    // Only a larger length replaces the stored one.
    if (length > m_ExpectedLength.load(std::memory_order_relaxed))
        m_ExpectedLength.store(length, std::memory_order_relaxed);
    // An announced 5 MiB reserves 1 MiB here; OnReceiveData grows the rest.
    const uint64_t reserve = std::min(length, kMaximumUpFrontReserve);
    if (reserve > m_Bytes.capacity())
    {
        m_Bytes.reserve(size_t(reserve));
        m_Capacity.store(m_Bytes.capacity(), std::memory_order_relaxed);
    }
}

float DownloadHandlerBuffer::BufferProgress(uint64_t whole) const
{
    if (IsDone())
        return 1.0f;
    if (whole == 0)
        return 0.0f;
    const float progress = float(double(GetDataSize()) / double(whole));
    // More bytes than announced would pass 1, so the value is capped.
    return progress > 1.0f ? 1.0f : progress;
}

// Against the announced length when there is one (the reservation stops short of
// a large one), else against the reserved size.
float DownloadHandlerBuffer::GetProgress() const
{
    const uint64_t expected = GetExpectedLength();
    return BufferProgress(expected != 0 ? expected : GetCapacity());
}

void DownloadHandlerTexture::OnCompleteContent()
{
    if (m_Texture != nullptr || GetDataSize() == 0)
        return;
    m_TextureReady = ScheduleTextureFromImageBytes(GetData(), size_t(GetDataSize()), m_MarkNonReadable, m_Texture);
    // Set after the fence is stored: a thread that sees IsDone through its acquire load also sees
    // the fence it has to wait for.
    SetDone();
}

Texture2D* DownloadHandlerTexture::GetTexture()
{
    if (!IsDone())
        return nullptr;
    // The registration job may still be pending although the download is done.
    WaitForJobGroupFence(m_TextureReady);
    return m_Texture;
}

Object* DownloadHandlerAudioClip::GetAudioClip()
{
    // The clip is kept by instance ID, so one destroyed since is looked up again instead of being
    // reached through an old pointer.
    if (m_ClipAttempted)
        return DereferenceInstanceID(m_ClipInstanceID);
    IAudio* audio = GetIAudio();
    if (!IsDone() || audio == nullptr)
        return nullptr;
    // Set past the early returns, so asking too soon does not use up the single attempt.
    m_ClipAttempted = true;
    Object* clip = audio->CreateAudioClipFromDownloadHandler(*this);
    m_ClipInstanceID = clip != nullptr ? clip->GetInstanceID() : 0;
    return clip;
}

// ---- Asset bundles ----

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const std::string& url, uint32_t crc)
    : m_Operation(new AssetBundleLoadFromStreamAsyncOperation(URLForLog(url)))
{
    m_Operation->SetExpectedCRC(crc);
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const std::string& url, const Hash128& hash, uint32_t crc)
    : DownloadHandlerAssetBundle(url, crc)
{
    m_Operation->SetCacheName(Cache::GetCacheFolderName(url, hash));
}

DownloadHandlerAssetBundle::~DownloadHandlerAssetBundle()
{
    ReleaseOperation();
}

// Called by both abort and destructor. The pointer is taken out under the lock, so the second
// caller finds null; the releases run outside it.
void DownloadHandlerAssetBundle::ReleaseOperation()
{
    AssetBundleLoadFromStreamAsyncOperation* operation = nullptr;
    bool integrated = false;
    {
        std::lock_guard<std::mutex> lock(m_OperationMutex);
        operation = m_Operation;
        integrated = m_Integrated;
        m_Operation = nullptr;
    }
    if (operation == nullptr)
        return;
    // The operation starts with two references; integration drops one of them.
    if (!integrated)
        operation->Release();
    operation->Release();
}

uint32_t DownloadHandlerAssetBundle::CheckBeforeSend()
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    if (m_Operation != nullptr && !m_Operation->GetCacheName().empty() && m_Operation->TryLoadFromCache())
    {
        // Loaded from the cache: the stream counts as finished, and the 1 ends the request before
        // any transfer.
        m_State = kStreamFinished;
        return 1;
    }
    m_State = kStreaming;
    return 0;
}

size_t DownloadHandlerAssetBundle::OnReceiveData(const void* bytes, size_t length)
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    if (m_Operation == nullptr || m_State == kStreamFailed)
        return 0;
    // Outside streaming, data is accepted but dropped and not counted, so the transfer is not
    // stopped.
    if (m_State != kStreaming)
        return length;
    if (!m_Operation->FeedData(bytes, length))
    {
        ErrorString(Format("Error while downloading Asset Bundle: %s", m_Operation->GetResultText().c_str()));
        m_State = kStreamFailed;
        // Accepting 0 bytes tells the caller that the chunk was refused.
        return 0;
    }
    AddReceived(length);
    return length;
}

void DownloadHandlerAssetBundle::OnCompleteContent()
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    // Leaves a failed or cached result as it is.
    if (m_Operation == nullptr || m_State != kStreaming)
        return;
    if (m_Operation->FinishData())
        m_State = kStreamFinished;
    else
    {
        ErrorString(Format("Error while downloading Asset Bundle: %s", m_Operation->GetResultText().c_str()));
        m_State = kStreamFailed;
    }
}

uint64_t DownloadHandlerAssetBundle::GetCapacity() const
{
    // The cast serves only to lock the mutex from a const method.
    auto* self = const_cast<DownloadHandlerAssetBundle*>(this);
    std::lock_guard<std::mutex> lock(self->m_OperationMutex);
    return m_Operation != nullptr ? m_Operation->GetExpectedSize() : 0;
}

float DownloadHandlerAssetBundle::GetProgress() const
{
    auto* self = const_cast<DownloadHandlerAssetBundle*>(this);
    std::lock_guard<std::mutex> lock(self->m_OperationMutex);
    return m_Operation != nullptr ? m_Operation->GetProgress() : 0.0f;
}

bool DownloadHandlerAssetBundle::IsDone() const
{
    // Loaded once, so both comparisons see the same state.
    const StreamState state = m_State.load();
    return state == kStreamFinished || state == kStreamFailed;
}

void DownloadHandlerAssetBundle::OnAbort()
{
    ReleaseOperation();
}

int32_t DownloadHandlerAssetBundle::GetAssetBundleID()
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    if (m_Operation == nullptr || m_State != kStreamFinished)
        return 0;
    if (!m_Integrated)
    {
        // Tells ReleaseOperation that integration has used up one of the two references.
        m_Integrated = true;
        // Runs with the mutex held, which is not recursive, so nothing called from here may enter
        // a locking method of this handler.
        m_Operation->CompleteNow();
    }
    return m_Operation->GetAssetBundleID();
}
