/*
 * Checks what the kit is told on behalf of a channel, and when, above all while the channel's
 * sound is still opening. A clip loaded in the background gives a valid channel with no kit
 * channel behind it, so settings are held until some later frame finds the sound ready. Calls
 * recorded between StartTrace and StopTrace are compared as text, so the spelling of arguments
 * matters as much as the order. Waiting means running frames with short sleeps up to a limit, so a
 * load that never ends fails instead of hanging.
 */
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"

#include <algorithm>

using namespace SoundSystem;

namespace
{
// The position of the first call that begins with the text, or -1.
int IndexOf(const std::vector<std::string>& calls, const std::string& prefix)
{
    for (size_t i = 0; i < calls.size(); ++i)
    {
        // Only the first prefix.size() characters are compared, and an entry shorter than the
        // prefix never matches.
        if (calls[i].compare(0, prefix.size(), prefix) == 0)
            return int(i);
    }
    return -1;
}

// Unlike IndexOf, this matches whole entries, so the arguments and closing bracket must agree too.
int CountOf(const std::vector<std::string>& calls, const std::string& call)
{
    return int(std::count(calls.begin(), calls.end(), call));
}

class SoundChannelTest : public AudioTest
{
protected:
    // A clip that opens in the background.
    AudioClip* BackgroundClip(const std::string& name)
    {
        SampleClip::Settings settings;
        settings.loadInBackground = true;
        return MakeClip(WriteWav(name, StereoRamp(48000), 2), settings);
    }

    void FramesUntilLoaded(AudioClip& clip)
    {
        for (int frame = 0; frame < 300 && clip.GetSoundLoadState() != SoundHandle::kLoadStateLoaded; ++frame)
        {
            Frame();
            ThreadSleep(0.002);
        }
        // A failed ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_EQ(SoundHandle::kLoadStateLoaded, clip.GetSoundLoadState());
    }
};
} // namespace

TEST_F(SoundChannelTest, SettingsMadeBeforeTheSoundIsReadyReachTheKitInTheirOrder)
{
    StartAudio();
    AudioClip* clip = BackgroundClip("waiting.wav");
    SoundChannel channel = clip->StartChannel(false);
    ASSERT_TRUE(channel.IsValid());
    ASSERT_EQ(nullptr, channel->GetFMODChannel());
    channel->setPan(0.25f);
    channel->setMute(true);
    channel->setDelay(kDelayDSPClockStart, 0, 123456);
    // Tracing starts after the settings were made, so whatever it records was sent by the frames
    // that follow.
    StartTrace();
    FramesUntilLoaded(*clip);
    const std::vector<std::string> calls = StopTrace();
    ASSERT_NE(nullptr, channel->GetFMODChannel());
    const int mute = IndexOf(calls, "Channel::setMute(1)");
    const int delay = IndexOf(calls, "Channel::setDelay(1, 0, 123456)");
    const int pan = IndexOf(calls, "Channel::setPan(0.25)");
    const int unpause = IndexOf(calls, "Channel::setPaused(0)");
    // Only the first index needs a check against -1: each later one must exceed the one before it,
    // so a missing call fails its comparison.
    ASSERT_GE(mute, 0);
    EXPECT_LT(mute, delay);
    EXPECT_LT(delay, pan);
    EXPECT_LT(pan, unpause);
}

TEST_F(SoundChannelTest, ASeekTheKitIsNotReadyForIsTriedAgainEachFrame)
{
    StartAudio();
    SampleClip::Settings settings;
    settings.loadType = SampleClip::kStreaming;
    settings.channels = 2;
    settings.length = 2.0f;
    AudioClip* clip = MakeClip(WriteWav("seek.wav", StereoRamp(96000), 2), settings);
    SoundChannel channel = PlayClip(*clip);
    ASSERT_TRUE(channel.IsValid());
    Frame();
    StartTrace();
    channel->SetPositionPCM(10000);
    channel->SetPositionPCM(20000); // the kit still serves the first: not ready
    EXPECT_TRUE(channel->GetBuffer().IsDirty(SoundChannelInstance::ParameterBuffer::kPositionPCM));
    Frame();
    EXPECT_FALSE(channel->GetBuffer().IsDirty(SoundChannelInstance::ParameterBuffer::kPositionPCM));
    const std::vector<std::string> calls = StopTrace();
    // The refused attempt and the retry in the next frame are both recorded, hence two.
    EXPECT_EQ(2, CountOf(calls, "Channel::setPosition(20000, 2)"));
    Frame();
    uint32_t position = 0;
    channel->GetFMODChannel()->getPosition(&position, kTimeUnitPCM);
    // The channel plays on after the seek, so the position is a window starting at the target, not
    // one exact value.
    EXPECT_GE(position, 20000u);
    EXPECT_LT(position, 20000u + 2048u);
}

TEST_F(SoundChannelTest, APanLevelAbove1ReachesALiveChannelClampedAndAWaitingOneAsStored)
{
    StartAudio();
    AudioClip* live = MakeClip(WriteWav("live.wav", StereoRamp(4800), 2));
    SoundChannel playing = live->StartChannel(true);
    ASSERT_NE(nullptr, playing->GetFMODChannel());
    StartTrace();
    playing->set3DPanLevel(1.5f);
    // The whole trace is compared, so the clamped call must also be the only one.
    EXPECT_EQ(std::vector<std::string>{"Channel::set3DPanLevel(1)"}, StopTrace());

    AudioClip* background = BackgroundClip("waiting.wav");
    SoundChannel waiting = background->StartChannel(true);
    waiting->set3DPanLevel(1.5f);
    StartTrace();
    FramesUntilLoaded(*background);
    const std::vector<std::string> calls = StopTrace();
    EXPECT_EQ(1, CountOf(calls, "Channel::set3DPanLevel(1.5)"));
}

TEST_F(SoundChannelTest, AWaitingChannelThatWasStoppedNeverStarts)
{
    StartAudio();
    AudioClip* clip = BackgroundClip("stopped.wav");
    SoundChannel channel = clip->StartChannel(false);
    channel->Stop();
    EXPECT_TRUE(channel->IsStopped());
    // Once open, a sound whose every waiting channel stopped is let go.
    for (int frame = 0; frame < 300 && clip->GetSoundHandle().IsValid(); ++frame)
    {
        // Checked before each frame while the sound is still held, so a late start during loading
        // would be caught.
        EXPECT_EQ(nullptr, channel->GetFMODChannel());
        Frame();
        ThreadSleep(0.002);
    }
    EXPECT_FALSE(clip->GetSoundHandle().IsValid());
    EXPECT_FALSE(channel.IsValid());
    Frames(10);
    EXPECT_TRUE(Events().empty());
}
