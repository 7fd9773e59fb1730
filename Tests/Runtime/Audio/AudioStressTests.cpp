#include "Runtime/Audio/WWWAudio.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/WebRequest/WWW.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/TestHttpServer.h"

#include <random>

using namespace SoundSystem;

namespace
{
class AudioStressTest : public AudioTest
{
};
} // namespace

// Clips opened blocking and in the background, kept in memory or streamed (one
// instance per channel), played, seeked, stopped and unloaded from the main
// thread while the kit's mixer, stream and loader threads run, frame after frame.
TEST_F(AudioStressTest, ClipsComeAndGoWhileTheKitsThreadsWork)
{
    StartAudio();
    const std::string wav = WriteWav("stress.wav", StereoRamp(24000), 2);
    SoundFiles::WriteFile(Path("stress.ogg"), SoundFiles::Ogg(SoundFiles::Tone(330.0, SoundFiles::kRate, 0.5), 1,
                                                              SoundFiles::kRate));
    std::vector<AudioClip*> clips;
    for (int i = 0; i < 6; ++i)
    {
        SampleClip::Settings settings;
        settings.channels = i % 3 == 2 ? 1 : 2;
        settings.length = 0.5f;
        settings.loadType = i % 3;
        settings.compressionFormat = i % 3 == 0 ? 0 : 1;
        settings.loadInBackground = i % 2 == 1;
        clips.push_back(MakeClip(i % 3 == 2 ? Path("stress.ogg") : wav, settings));
    }
    std::mt19937 random(11);
    std::vector<SoundChannel> channels;
    for (int frame = 0; frame < 300; ++frame)
    {
        AudioClip& clip = *clips[random() % clips.size()];
        switch (random() % 6)
        {
        case 0:
        case 1:
            channels.push_back(PlayClip(clip));
            break;
        case 2:
            if (!channels.empty() && channels.back().IsValid())
                channels.back()->Stop();
            break;
        case 3:
            if (!channels.empty() && channels.front().IsValid())
                channels.front()->SetPositionPCM(uint32_t(random() % 12000));
            break;
        case 4:
            clip.UnloadData();
            break;
        default:
            if (!channels.empty())
                channels.erase(channels.begin());
            break;
        }
        Frame();
        if (frame % 10 == 0)
            ThreadSleep(0.001);
    }
    channels.clear();
    Frames(30);
    EXPECT_FALSE(Events().empty());
}

// Clips fed by downloads still arriving, played while the network thread delivers
// and the stream thread reads; half of them are deleted halfway, which lets their
// downloads go (and aborts them) while the bytes still come.
TEST_F(AudioStressTest, DownloadFedClipsPlayAndGoWhileTheirBytesArrive)
{
    StartAudio();
    const SoundFiles::Bytes wav = SoundFiles::Wav(SoundFiles::MonoRamp(24000), 1, SoundFiles::kRate, 32, true);
    const std::string body(wav.begin(), wav.end());
    TestHttpServer server;
    server.Route("/voice.wav",
                 [&body](HttpExchange& exchange)
                 {
                     exchange.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\nConnection: close\r\n\r\n");
                     for (size_t at = 0; at < body.size(); at += 4000)
                     {
                         exchange.Write(body.substr(at, 4000));
                         exchange.Stall(0.005);
                     }
                 });
    constexpr int kDownloads = 6;
    std::vector<WWW*> downloads;
    for (int i = 0; i < kDownloads; ++i)
        downloads.push_back(WWW::Create(server.URL("/voice.wav").c_str(), nullptr, 0, WWWHeaderMap()));
    std::vector<AudioClip*> clips(kDownloads, nullptr);
    std::vector<bool> played(kDownloads, false);
    std::vector<SoundChannel> channels;
    for (int frame = 0; frame < 240; ++frame)
    {
        for (int i = 0; i < kDownloads; ++i)
        {
            if (clips[i] == nullptr && downloads[i] != nullptr && downloads[i]->GetPartialSize() > 0)
            {
                clips[i] = CreateAudioClipFromWWW(*downloads[i], true, false, 0);
                ASSERT_NE(nullptr, clips[i]);
                downloads[i]->Release(); // the clip's stream keeps it
                downloads[i] = nullptr;
            }
            // A clip whose first bytes did not hold the whole header is asked again.
            if (clips[i] != nullptr && !played[i] && clips[i]->IsReadyToPlay())
            {
                channels.push_back(PlayClip(*clips[i]));
                played[i] = true;
            }
        }
        if (frame == 20)
        {
            for (int i = 0; i < kDownloads; i += 2)
            {
                DeleteObject(clips[i]);
                clips[i] = nullptr;
            }
        }
        Frame();
        ThreadSleep(0.001);
    }
    // A slow machine (or a sanitizer) may still be waiting for the bytes: some frames more.
    for (int frame = 0; frame < 1200 && Events().empty(); ++frame)
    {
        Frame();
        ThreadSleep(0.002);
    }
    channels.clear();
    for (AudioClip* clip : clips)
        DeleteObject(clip);
    for (WWW* download : downloads)
    {
        if (download != nullptr)
            download->Release();
    }
    server.Stop();
    EXPECT_FALSE(Events().empty());
}
