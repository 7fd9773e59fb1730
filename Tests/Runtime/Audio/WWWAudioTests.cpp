/*
 * Plays clips whose bytes come from a download instead of a finished file. A fake download lets a
 * test set the bytes, the progress and the policy, while a local HTTP server supplies a real
 * transfer that arrives in pieces; a web request handler covers the path where the body is
 * complete before the clip is made. Downloads and handlers are counted objects that the test lets
 * go with Release, often while a stream or clip still uses the data. Playback is checked by
 * panning a mono ramp fully left and comparing the left side of the recording.
 */
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/WWWAudio.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHttpServer.h"

#include <chrono>
#include <limits>
#include <thread>

using namespace SoundSystem;

namespace
{
// A download whose bytes, progress and policy the test sets.
class FakeDownload final : public WWW
{
public:
    FakeDownload() : WWW(false, Hash128(), 0) {}

    const uint8_t* GetData() override { return bytes.data(); }
    const uint8_t* GetPartialData() override { return bytes.data(); }
    // The size is what has been received, not what bytes holds, so a test can fill in a whole file
    // and let only part of it arrive. The stream must not read beyond received, which therefore
    // has to stay within bytes whenever data is read.
    size_t GetSize() override { return received; }
    size_t GetPartialSize() override { return received; }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return progress; }
    float GetUploadProgress() override { return 0.0f; }
    const std::string& GetURL() const override { return url; }
    bool IsDownloadComplete() override { return done; }
    void WaitForAssetBundle() override {}
    int32_t GetSecurityPolicy() override { return policy; }
    Type GetType() const override { return kPlainDownload; }
    bool IsRequestDone() override { return done; }

    std::vector<uint8_t> bytes;
    size_t received = 0;
    float progress = 0.0f;
    bool done = false;
    int32_t policy = 1;
    std::string url = "http://host/voice.wav";

protected:
    // The destructor is protected, so a fake has to be made with new and let go through Release.
    ~FakeDownload() override = default;
};

// Takes the even floats, the left side, and leaves out zeros. The silence before, after and within
// the sound disappears, so a ramp can match only if it has no zero sample.
std::vector<float> LeftNonZero(const std::vector<float>& mix)
{
    std::vector<float> played;
    for (size_t i = 0; i < mix.size(); i += 2)
    {
        if (mix[i] != 0.0f)
            played.push_back(mix[i]);
    }
    return played;
}
} // namespace

TEST_F(AudioTest, TheEstimatedSizeIsTheBytesOverTheProgressAndUnknownWithoutProgress)
{
    StartAudio();
    auto* download = new FakeDownload();
    WWWAudio stream(*download);
    // The stream took its own hold on the download, which stays usable through this pointer while
    // the stream lives.
    download->Release();
    download->received = 1000;
    download->progress = 0.5f;
    EXPECT_EQ(2000u, stream.GetEstimatedSize());
    download->progress = 0.0f;
    EXPECT_EQ(std::numeric_limits<uint64_t>::max(), stream.GetEstimatedSize());
    download->received = 0;
    // Nothing received counts as zero even without progress, so this case comes before the unknown
    // one.
    EXPECT_EQ(0u, stream.GetEstimatedSize());
    // A tiny progress whose estimate leaves the 64-bit range is unbounded as well.
    download->received = 1000;
    // 1000 over 1e-30 is about 1e33, far above the 64-bit limit of about 1.8e19.
    download->progress = 1e-30f;
    EXPECT_EQ(std::numeric_limits<uint64_t>::max(), stream.GetEstimatedSize());

    // The kit hears of an unknown size, not of the largest 64-bit value cut to 32 bits.
    download->received = 10;
    download->bytes.assign(10, 1);
    uint32_t fileSize = 0;
    void* handle = nullptr;
    // The name argument carries a stream's address, not a path. The pointer is cast to IWWWStream
    // first because the address of that base may differ from that of the whole object.
    ASSERT_EQ(kOK, StreamFileOpen(reinterpret_cast<const char*>(static_cast<IWWWStream*>(&stream)), &fileSize,
                                    &handle, nullptr));
    EXPECT_EQ(kFileSizeUnknown, fileSize);
    // At the end of the bytes that arrived, more are to come: not ready, until the download is done.
    uint8_t buffer[16];
    uint32_t read = 0;
    // Sixteen bytes are asked for and ten exist: the ten are delivered and counted, and the result
    // still says not ready.
    EXPECT_EQ(kErrNotReady, StreamFileRead(handle, buffer, 16, &read, nullptr));
    EXPECT_EQ(10u, read);
    EXPECT_EQ(kErrNotReady, StreamFileRead(handle, buffer, 16, &read, nullptr));
    download->done = true;
    EXPECT_EQ(kErrFileEOF, StreamFileRead(handle, buffer, 16, &read, nullptr));
    // Ten bytes have arrived and the download is done, so position 11 lies beyond the end.
    EXPECT_EQ(kErrFileCouldNotSeek, StreamFileSeek(handle, 11, nullptr));
    EXPECT_EQ(kOK, StreamFileClose(handle, nullptr));
    EXPECT_EQ(kErrInvalidParam, StreamFileClose(nullptr, nullptr));
}

TEST_F(AudioTest, ADeletedDownloadClipTakesItsPlayingSoundWithIt)
{
    // The sound reads the clip's download on the stream thread: a channel still held
    // elsewhere must not keep it playing once the clip and its download are gone.
    StartAudio();
    auto* download = new FakeDownload();
    download->bytes = SoundFiles::Wav(SoundFiles::MonoRamp(48000), 1, SoundFiles::kRate, 32, true);
    // Only half of the file ever arrives, so the stream is still waiting for data when the clip is
    // deleted.
    download->received = download->bytes.size() / 2;
    download->progress = 0.5f;
    AudioClip* clip = CreateAudioClipFromWWW(*download, true, false, 0);
    download->Release(); // the clip's stream holds it now
    ASSERT_NE(nullptr, clip);
    ASSERT_TRUE(clip->IsReadyToPlay());
    SoundChannel channel = PlayClip(*clip);
    ASSERT_TRUE(channel.IsValid());
    Frames(5);
    DeleteObject(clip);
    EXPECT_FALSE(channel.IsValid());
    Frames(5);
}

TEST_F(AudioTest, ADownloadItsPolicyKeepsFromScriptsYieldsNoClip)
{
    StartAudio();
    auto* download = new FakeDownload();
    download->policy = 0;
    LogCapture log;
    EXPECT_EQ(nullptr, CreateAudioClipFromWWW(*download, false, false, 0));
    EXPECT_TRUE(log.Contains("No valid crossdomain policy available to allow access"));
    // The refused attempt leaves no clip behind on the download either.
    EXPECT_EQ(nullptr, download->GetAudioClip());
    download->Release();
}

TEST_F(AudioTest, AWavServedInPiecesPlaysWhileItDownloadsAndLosesNoSample)
{
    StartAudio();
    const std::vector<float> ramp = SoundFiles::MonoRamp(48000);
    const SoundFiles::Bytes wav = SoundFiles::Wav(ramp, 1, SoundFiles::kRate, 32, true);
    const std::string body(wav.begin(), wav.end());
    TestHttpServer server;
    server.Route("/voice.wav",
                 [&body](HttpExchange& exchange)
                 {
                     exchange.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\nConnection: close\r\n\r\n");
                     // The body is 192000 bytes of samples plus a header, so pieces of 24000 bytes
                     // leave a short ninth one. With a stall of 0.05 seconds after each, sending
                     // lasts at least 0.4 seconds, which leaves time to start playing before the
                     // end.
                     for (size_t at = 0; at < body.size(); at += 24000)
                     {
                         exchange.Write(body.substr(at, 24000));
                         exchange.Stall(0.05);
                     }
                 });
    WWW* download = WWW::Create(server.URL("/voice.wav").c_str(), nullptr, 0, WWWHeaderMap());
    // Waits for the first bytes only, so the clip is made while most of the body is still to come.
    while (download->GetPartialSize() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    AudioClip* clip = CreateAudioClipFromWWW(*download, true, false, 0);
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(clip, download->GetAudioClip());
    EXPECT_FALSE(download->IsDone());
    ASSERT_TRUE(clip->IsReadyToPlay());
    SoundChannel channel = PlayClip(*clip);
    ASSERT_TRUE(channel.IsValid());
    // Fully left, a mono sample reaches the left side at its own value, which the exact comparison
    // below depends on.
    channel->setPan(-1.0f);
    for (int frame = 0; frame < 600 && Events().size() < 2; ++frame)
    {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<OutputEvent> events;
    DeleteObject(clip);
    download->Release();
    server.Stop();
    const std::vector<float> played = LeftNonZero(StopAndReadRecording(&events));
    ASSERT_EQ(2u, events.size());
    // The equal count shows that no sample was lost or repeated. Gaps from a late piece are silent
    // and were filtered out, so they do not fail the test.
    ASSERT_EQ(ramp.size(), played.size());
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ(ramp[i], played[i]) << i;
}

TEST_F(AudioTest, AFinishedWebRequestsAudioBodyBecomesAClip)
{
    StartAudio();
    RegisterAudioModule();
    EngineModuleCallbacks block;
    InitializeEngineModules(block);
    // The audio interface is there only once the module's create callback has run, and the module
    // must be registered before the callbacks are filled in.
    block.moduleCreate.Invoke();
    ASSERT_NE(nullptr, GetIAudio());

    const std::vector<float> ramp = SoundFiles::MonoRamp(4800);
    const SoundFiles::Bytes wav = SoundFiles::Wav(ramp, 1, SoundFiles::kRate, 32, true);
    auto* handler = new DownloadHandlerAudioClip("http://host/click.wav", 0);
    handler->OnReceiveContentLength(wav.size());
    handler->OnReceiveData(wav.data(), wav.size() / 2);
    // With half of the body received and the content not completed, there is no clip yet.
    EXPECT_EQ(nullptr, handler->GetAudioClip());
    handler->OnReceiveData(wav.data() + wav.size() / 2, wav.size() - wav.size() / 2);
    handler->OnCompleteContent();
    auto* clip = static_cast<AudioClip*>(handler->GetAudioClip());
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(clip, handler->GetAudioClip());
    // The handler goes before the clip is played, so the clip must not depend on it for its
    // samples.
    handler->Release();
    EXPECT_EQ(4800, clip->GetSampleCount());
    SoundChannel channel = PlayClip(*clip);
    channel->setPan(-1.0f);
    Frames(10);
    std::vector<OutputEvent> events;
    // The clip is deleted while the audio module is still up, before its shutdown callback runs.
    DeleteObject(clip);
    block.moduleShutdown.Invoke();
    const std::vector<float> played = LeftNonZero(StopAndReadRecording(&events));
    EXPECT_EQ(ramp, played);
}
