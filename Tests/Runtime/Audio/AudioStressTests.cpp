#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"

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
