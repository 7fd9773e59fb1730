#include "Runtime/Audio/WWWAudio.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

#include <limits>

namespace
{
// A finished request's body as a stream that is already whole (holds a reference
// on the handler).
class DownloadedBody final : public IWWWStream
{
public:
    explicit DownloadedBody(DownloadHandlerAudioClip& handler) : m_Handler(handler) { m_Handler.Retain(); }
    ~DownloadedBody() override { m_Handler.Release(); }

    bool IsDone() override { return m_Handler.IsDone(); }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    uint64_t GetEstimatedSize() override { return m_Handler.GetDataSize(); }
    const uint8_t* GetPartialData() override { return m_Handler.GetData(); }
    size_t GetPartialSize() override { return size_t(m_Handler.GetDataSize()); }

private:
    DownloadHandlerAudioClip& m_Handler;
};

// A new clip reading the stream (owned by the clip on success), or null.
AudioClip* MakeClip(IWWWStream* stream, const std::string& url, bool streamed, bool compressed, int32_t type)
{
    auto* clip = static_cast<AudioClip*>(
        Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->EnsureLegacyData();
    clip->ResetToDefaults();
    if (!clip->InitFromStream(stream, url, streamed, compressed, type))
    {
        DeleteWithLabel(stream, kMemAudio);
        DeleteObject(clip);
        return nullptr;
    }
    return clip;
}
} // namespace

WWWAudio::WWWAudio(WWW& download) : m_Download(download)
{
    m_Download.Retain();
}

WWWAudio::~WWWAudio()
{
    m_Download.SetAudioClip(nullptr);
    m_Download.Release();
}

bool WWWAudio::IsDone()
{
    return m_Download.IsDone();
}

void WWWAudio::LockPartialData()
{
    m_Download.LockPartialData();
}

void WWWAudio::UnlockPartialData()
{
    m_Download.UnlockPartialData();
}

uint64_t WWWAudio::GetEstimatedSize()
{
    const size_t received = m_Download.GetPartialSize();
    const float progress = m_Download.GetProgress();
    // Without progress the size is unbounded once bytes have come, and nothing
    // before; an estimate past the 64-bit range is unbounded too.
    constexpr uint64_t kUnbounded = std::numeric_limits<uint64_t>::max();
    if (!(progress > 0.0f))
        return received == 0 ? 0 : kUnbounded;
    const float estimate = float(received) / progress;
    return estimate < 18446744073709551616.0f ? uint64_t(estimate) : kUnbounded;
}

const uint8_t* WWWAudio::GetPartialData()
{
    return m_Download.GetPartialData();
}

size_t WWWAudio::GetPartialSize()
{
    return m_Download.GetPartialSize();
}

AudioClip* CreateAudioClipFromWWW(WWW& download, bool stream, bool compressed, int32_t audioType)
{
    // A download its security policy keeps from scripts yields no clip.
    ROVED_CHECK(download.GetSecurityPolicy() == 1, nullptr, "No valid crossdomain policy available to allow access");
    auto* adapter = NewWithLabel<WWWAudio>(kMemAudio, download);
    AudioClip* clip = MakeClip(adapter, download.GetURL(), stream, compressed, audioType);
    if (clip != nullptr)
        download.SetAudioClip(clip);
    return clip;
}

AudioClip* CreateAudioClipFromDownloadHandler(DownloadHandlerAudioClip& handler)
{
    if (!handler.IsDone())
        return nullptr;
    return MakeClip(NewWithLabel<DownloadedBody>(kMemAudio, handler), handler.GetURL(), false, false,
                    handler.GetAudioType());
}
