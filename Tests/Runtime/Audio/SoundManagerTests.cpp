/*
 * Runs the sound manager through real WAV and Ogg files and checks the recorded mix, the sharing
 * and lifetime of sound instances, sample access and damaged input. Most tests start audio, make a
 * clip from a file written on the spot, then run frames by hand, because loading, starting and
 * ending are observed from one frame to the next. Results are read back as interleaved stereo
 * floats, so a frame number is doubled to index the mix. Handles and channels can turn invalid
 * while a test still holds them, and several tests rely on that to see an instance go.
 */
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>
#include <thread>

using namespace SoundSystem;

namespace
{
// The file must exist already, because file_size throws for a missing one.
StreamedResource ResourceOf(const std::string& path)
{
    StreamedResource resource;
    resource.m_Source = path;
    resource.m_Size = std::filesystem::file_size(path);
    return resource;
}

// The mix is interleaved stereo, so floats 10 and 11 both belong to frame 5. A silent mix gives
// its full frame count, one past the last frame.
size_t FirstNonZeroFrame(const std::vector<float>& mix)
{
    for (size_t i = 0; i < mix.size(); ++i)
    {
        if (mix[i] != 0.0f)
            return i / 2;
    }
    return mix.size() / 2;
}

// Records what its channels tell it, and whether it was inside the frame's update.
class RecordingOwner final : public SoundChannelOwner
{
public:
    void SoundChannelEffectStateChanged(SoundChannelInstance&) override { ++changes; }
    // Copies inUpdate at the moment of the call, so the result still tells where the call came
    // from after the test has cleared the flag.
    void OnChannelEnded(SoundChannelInstance&) override
    {
        ++destroyed;
        destroyedOnMainThread = CurrentThreadIsMainThread();
        destroyedInUpdate = inUpdate;
    }
    bool HasSpatializer() const override { return false; }
    float RolloffGain() const override { return 1.0f; }

    int changes = 0;
    int destroyed = 0;
    bool destroyedOnMainThread = false;
    bool destroyedInUpdate = false;
    bool inUpdate = false;
};
} // namespace

// ---- Mixing through the manager's groups -------------------------------------------------------

TEST_F(AudioTest, AHalfVolumeClipInAHalfVolumeGroupRecordsAQuarterOfItsSamplesExactly)
{
    StartAudio([](AudioManager::Settings& s) { s.volume = 0.5f; });
    const std::vector<float> input = StereoRamp(20000);
    AudioClip* clip = MakeClip(WriteWav("ramp.wav", input, 2));
    SoundChannel channel = PlayClip(*clip);
    ASSERT_TRUE(channel.IsValid());
    channel->m_Volume = 0.5f;
    // The field was written directly, so this call is what carries the new volume to the channel.
    channel->UpdateVolume();
    Frames(40);
    std::vector<OutputEvent> events;
    const std::vector<float> mix = StopAndReadRecording(&events);
    ASSERT_EQ(2u, events.size());
    // The event counts frames while the mix holds two floats for each, so a start at frame 1000 is
    // float 2000.
    const size_t start = size_t(events[0].sample) * 2;
    ASSERT_GE(mix.size(), start + input.size());
    // Half of a half is 0.25, a power of two, so the scaling loses no bits of the ramp's values
    // and exact equality can be asked for.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ(input[i] * 0.25f, mix[start + i]) << "sample " << i;
}

TEST_F(AudioTest, AStartDelayLandsOnItsSample)
{
    StartAudio();
    AudioClip* clip = MakeClip(WriteWav("constant.wav", std::vector<float>(9600, 0.5f), 2));
    // Started paused, so the delay, group and pan level are all in place before the first sample
    // can be mixed.
    SoundChannel channel = clip->StartChannel(true);
    ASSERT_TRUE(channel.IsValid());
    // 5077 is odd, so it is no multiple of an even block length counted from the current clock; a
    // start rounded to such a block would miss the expected sample.
    const uint64_t at = KitClock() + 5000 + 77;
    // The 64-bit clock value travels as two 32-bit halves, high first: 5077 would be passed as 0
    // and 5077.
    channel->setDelay(kDelayDSPClockStart, uint32_t(at >> 32), uint32_t(at));
    channel->setChannelGroup(Manager().GetChannelGroup_FX_UseVolume());
    channel->set3DPanLevel(0.0f);
    channel->m_Paused = false;
    channel->UpdatePauseState();
    Frames(20);
    std::vector<OutputEvent> events;
    const std::vector<float> mix = StopAndReadRecording(&events);
    // A clock value is compared with an index into the recording, which works because the
    // recording counts from clock zero. The clip is a constant 0.5, so its very first frame is
    // already non-zero.
    EXPECT_EQ(at, FirstNonZeroFrame(mix));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(at, events[0].sample);
}

TEST_F(AudioTest, AChannelsEndReachesTheMainThreadInsideTheUpdate)
{
    StartAudio();
    AudioClip* clip = MakeClip(WriteWav("short.wav", std::vector<float>(1200, 0.5f), 2));
    RecordingOwner owner;
    SoundChannel channel = PlayClip(*clip);
    // The channel keeps the address of a local, so the owner has to live until the end has been
    // reported.
    channel->m_Owner = &owner;
    for (int frame = 0; frame < 30 && owner.destroyed == 0; ++frame)
    {
        // The flag is up only while Frame runs; a report arriving between frames would record
        // false.
        owner.inUpdate = true;
        Frame();
        owner.inUpdate = false;
    }
    EXPECT_EQ(1, owner.destroyed);
    EXPECT_TRUE(owner.destroyedOnMainThread);
    EXPECT_TRUE(owner.destroyedInUpdate);
    // The test still holds the channel here, yet the handle has turned invalid because the sound
    // ended.
    EXPECT_FALSE(channel.IsValid());
}

// ---- Instances ---------------------------------------------------------------------------------

TEST_F(AudioTest, ClipsShareAnInstanceOnlyWhenItIsShareable)
{
    StartAudio();
    const StreamedResource resource = ResourceOf(WriteWav("shared.wav", StereoRamp(100), 2));
    AudioClip* first = MakeClip();
    AudioClip* second = MakeClip();
    const uint32_t mode = kModeSoftware | kModeCreateSample;
    // Resource and mode are the same in all four requests, so only the flag decides whether an
    // instance is shared.
    SoundHandle a = Sounds().GetHandle(resource, 0, mode, SoundHandle::kFlagShareable, first, false);
    SoundHandle b = Sounds().GetHandle(resource, 0, mode, SoundHandle::kFlagShareable, second, false);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.GetInstance(), b.GetInstance());
    SoundHandle c = Sounds().GetHandle(resource, 0, mode, 0, first, false);
    SoundHandle d = Sounds().GetHandle(resource, 0, mode, 0, second, false);
    ASSERT_TRUE(c.IsValid());
    EXPECT_NE(c.GetInstance(), d.GetInstance());
    // A request without the flag is not given the shareable instance either, although that one is
    // already open.
    EXPECT_NE(a.GetInstance(), c.GetInstance());
}

// A failed background open stays with the handle that asked for it, so its owner
// reads the failure; a later request for the same resource opens the file again.
TEST_F(AudioTest, AFailedOpenIsNotSharedAndALaterRequestOpensTheMendedFile)
{
    StartAudio();
    const std::string good = WriteWav("good.wav", StereoRamp(4800), 2);
    StreamedResource resource;
    // Nothing exists at this path yet, while the size is that of the good file copied there later.
    // Both requests can then use the same resource unchanged.
    resource.m_Source = Path("mended.wav");
    resource.m_Size = std::filesystem::file_size(good);
    const uint32_t mode = kModeCreateSample | kModeNonBlocking;
    // Runs frames until the open has ended either way, the handle has gone, or 300 frames have
    // passed. It asserts nothing, so each caller checks the state afterwards. IsValid comes first
    // in the condition because the instance is read right after it.
    auto settle = [&](const SoundHandle& handle)
    {
        for (int frame = 0;
             frame < 300 && handle.IsValid() && handle.GetInstance()->m_LoadState != SoundHandle::kLoadStateLoaded &&
             handle.GetInstance()->m_LoadState != SoundHandle::kLoadStateFailed;
             ++frame)
        {
            Frame();
            ThreadSleep(0.002);
        }
    };
    LogCapture log;
    // A non-blocking open returns a valid handle even for a missing file; the failure shows only
    // later, in the load state.
    SoundHandle failed = Sounds().GetHandle(resource, 0, mode, SoundHandle::kFlagShareable, nullptr, false);
    ASSERT_TRUE(failed.IsValid());
    settle(failed);
    ASSERT_TRUE(failed.IsValid());
    ASSERT_EQ(SoundHandle::kLoadStateFailed, failed.GetInstance()->m_LoadState);
    EXPECT_FALSE(failed.CreateChannel(false).IsValid());

    std::filesystem::copy_file(good, resource.m_Source);
    SoundHandle mended = Sounds().GetHandle(resource, 0, mode, SoundHandle::kFlagShareable, nullptr, false);
    ASSERT_TRUE(mended.IsValid());
    // The failed handle is still held here, so its instance still exists and could have been
    // handed out again.
    EXPECT_NE(failed.GetInstance(), mended.GetInstance());
    settle(mended);
    ASSERT_EQ(SoundHandle::kLoadStateLoaded, mended.GetInstance()->m_LoadState);
    SoundChannel channel = mended.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    EXPECT_NE(nullptr, channel->GetFMODChannel());
    EXPECT_EQ(SoundHandle::kLoadStateFailed, failed.GetInstance()->m_LoadState); // its owner still reads the failure
}

TEST_F(AudioTest, AStreamPlayedTwiceOpensASecondInstanceThatGoesWhenStoppedBeforeItLoads)
{
    StartAudio();
    SampleClip::Settings settings;
    settings.loadType = SampleClip::kStreaming;
    settings.channels = 2;
    settings.length = 2.0f;
    settings.loadInBackground = true;
    AudioClip* clip = MakeClip(WriteWav("stream.wav", StereoRamp(96000), 2), settings);
    // The sound is opened before anything plays, so the first channel starts on a finished stream
    // and only the second has to wait for an open.
    clip->RequestSound();
    for (int frame = 0; frame < 200 && clip->GetSoundLoadState() != SoundHandle::kLoadStateLoaded; ++frame)
    {
        Frame();
        ThreadSleep(0.002);
    }
    ASSERT_EQ(SoundHandle::kLoadStateLoaded, clip->GetSoundLoadState());
    SoundChannel first = clip->StartChannel(false);
    ASSERT_TRUE(first.IsValid());
    SoundHandle::Instance* original = clip->GetSoundHandle().GetInstance();

    // The first channel still occupies the stream, so the second gets an instance of its own,
    // opened in the background like the first.
    SoundChannel second = clip->StartChannel(false);
    ASSERT_TRUE(second.IsValid());
    SoundHandle::Instance* another = second->GetSound().GetInstance();
    ASSERT_NE(nullptr, another);
    EXPECT_NE(original, another);
    EXPECT_EQ(original->m_NextSibling, another);
    EXPECT_EQ(nullptr, second->GetFMODChannel()); // still opening in the background
    // This copy does not keep the instance alive: it is still held while the loop below waits for
    // it to turn invalid.
    const SoundHandle anotherHandle = second->GetSound();
    second->Stop();
    second.Release();
    for (int frame = 0; frame < 200 && anotherHandle.IsValid(); ++frame)
    {
        Frame();
        ThreadSleep(0.002);
    }
    EXPECT_FALSE(anotherHandle.IsValid());
    Frame();
    EXPECT_TRUE(Sounds().m_DisposeQueue.IsEmptyHead());
    // Siblings form a ring, and an instance on its own points to itself. Original led to another
    // while both existed; once another has left, the ring closes on original again.
    EXPECT_EQ(original, original->m_NextSibling);
    EXPECT_TRUE(first.IsValid());
}

TEST_F(AudioTest, AChannelOfABackgroundOpenStartsInTheFrameTheSoundIsReady)
{
    StartAudio();
    SampleClip::Settings settings;
    settings.loadInBackground = true;
    AudioClip* clip = MakeClip(WriteWav("background.wav", StereoRamp(48000), 2), settings);
    SoundChannel channel = PlayClip(*clip);
    ASSERT_TRUE(channel.IsValid());
    bool startedInTheReadyFrame = false;
    for (int frame = 0; frame < 300; ++frame)
    {
        // The state is read on both sides of a single frame, which picks out the frame where it
        // turns to loaded. The kit channel must exist at that point, not one frame later.
        const bool loadedBefore = clip->GetSoundLoadState() == SoundHandle::kLoadStateLoaded;
        Frame();
        ThreadSleep(0.002);
        if (!loadedBefore && clip->GetSoundLoadState() == SoundHandle::kLoadStateLoaded)
        {
            startedInTheReadyFrame = channel->GetFMODChannel() != nullptr;
            break;
        }
        // Reached while the sound is still opening, when the channel must have nothing behind it
        // in the kit.
        EXPECT_EQ(nullptr, channel->GetFMODChannel());
    }
    EXPECT_TRUE(startedInTheReadyFrame);
}

TEST_F(AudioTest, CompressionFormat7LoopsFromPCM2112)
{
    StartAudio();
    SampleClip::Settings settings;
    settings.compressionFormat = 7;
    // The loop's length comes from these settings: 0.5 seconds at 48000 Hz is 24000 frames, so the
    // loop runs from 2112 to 26112. The file's 30000 frames are enough to hold that range.
    settings.length = 0.5f;
    settings.frequency = 48000;
    AudioClip* clip = MakeClip(WriteWav("format7.wav", StereoRamp(30000), 2), settings);
    clip->RequestSound();
    // The instance can be read straight away because this clip does not load in the background.
    Sound* sound = clip->GetSoundHandle().GetInstance()->m_Sound;
    uint32_t start = 0;
    uint32_t end = 0;
    sound->getLoopPoints(&start, kTimeUnitPCM, &end, kTimeUnitPCM);
    EXPECT_EQ(2112u, start);
    EXPECT_EQ(2112u + 24000u, end);
}

TEST_F(AudioTest, ADisposedSoundStillOpeningIsFreedOnceItsOpenEnds)
{
    StartAudio();
    const StreamedResource resource = ResourceOf(WriteWav("opening.wav", StereoRamp(48000), 2));
    SoundHandle handle = Sounds().GetHandle(resource, 0, kModeCreateSample | kModeNonBlocking, 0, nullptr, false);
    SoundHandle::Instance* instance = handle.GetInstance();
    ASSERT_NE(nullptr, instance);
    // No frame has run since the non-blocking open was asked for, so the instance goes to the
    // dispose queue instead of being freed on the spot.
    instance->Dispose();
    handle.Release();
    EXPECT_FALSE(Sounds().m_DisposeQueue.IsEmptyHead());
    // No frame runs in between, so this call alone has to see the open through and empty the
    // queue.
    Sounds().FlushDisposedSounds();
    EXPECT_TRUE(Sounds().m_DisposeQueue.IsEmptyHead());
}

TEST_F(AudioTest, SoundManagerCallsOffTheMainThreadAreRefused)
{
    StartAudio();
    const StreamedResource resource = ResourceOf(WriteWav("thread.wav", StereoRamp(100), 2));
    LogCapture log;
    SoundHandle handle;
    // The lambda writes the handle on the other thread, and the join below makes that write
    // visible before it is read.
    std::thread other([&] { handle = Sounds().GetHandle(resource, 0, kModeCreateSample, 0, nullptr, false); });
    other.join();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_TRUE(log.Contains("may only be called from main thread!"));
}

// ---- Sample data -------------------------------------------------------------------------------

TEST_F(AudioTest, TenFramesWrittenFourBeforeTheEndWrapToTheStart)
{
    StartAudio();
    AudioClip* clip = MakeClip(WriteWav("wrap.wav", std::vector<float>(200, 0.0f), 2));
    clip->RequestSound();
    const uint32_t length = 100;
    std::vector<float> written(20);
    // Multiples of 1/64 are exact in a float, and these are all different and above zero. Each can
    // be recognised where it lands, and zero marks a place that was not written.
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = float(i + 1) / 64.0f;
    // The write starts at frame 96 of 100. Four frames, or 8 floats, fill 96 to 99, and the other
    // six, or 12 floats, go to frames 0 to 5.
    ASSERT_TRUE(clip->SetSampleData(written.data(), 10, length - 4));
    std::vector<float> all(length * 2);
    ASSERT_TRUE(clip->GetSampleData(all.data(), length, 0));
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(written[i], all[(length - 4) * 2 + i]);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(written[8 + i], all[i]);
    // Float 12 is the left sample of frame 6, the first one after the wrapped part, and must be
    // untouched.
    EXPECT_EQ(0.0f, all[12]);
}

TEST_F(AudioTest, IntegerSamplesRoundTripWithinOneStepAndFullScaleIsClamped)
{
    StartAudio();
    const std::vector<float> tone = SoundFiles::Tone(440.0, SoundFiles::kRate, 0.01);
    const struct
    {
        // The step is one unit of the integer format, 1 over 2 to the power of bits less one:
        // 1/128 for 8 bits.
        int32_t bits;
        float step;
    } cases[] = {{8, 1.0f / 128.0f}, {16, 1.0f / 32768.0f}, {24, 1.0f / 8388608.0f}};
    for (const auto& c : cases)
    {
        AudioClip* clip = MakeClip(WriteWav("depth" + std::to_string(c.bits) + ".wav", tone, 1, c.bits, false));
        clip->RequestSound();
        std::vector<float> read(tone.size());
        ASSERT_TRUE(clip->GetSampleData(read.data(), uint32_t(read.size()), 0)) << c.bits;
        // The tone is written back before the comparison, so the tolerance covers the conversion
        // to integers as well as the one back to floats.
        ASSERT_TRUE(clip->SetSampleData(tone.data(), uint32_t(tone.size()), 0));
        ASSERT_TRUE(clip->GetSampleData(read.data(), uint32_t(read.size()), 0));
        for (size_t i = 0; i < tone.size(); ++i)
            ASSERT_NEAR(tone[i], read[i], c.step) << c.bits << " bits, sample " << i;

        // Full scale stays at the top instead of wrapping round to the bottom.
        const float extremes[] = {1.0f, -1.0f, 3.0f};
        ASSERT_TRUE(clip->SetSampleData(extremes, 3, 0));
        float back[3] = {};
        ASSERT_TRUE(clip->GetSampleData(back, 3, 0));
        EXPECT_NEAR(1.0f, back[0], c.step) << c.bits;
        // Signed integer samples reach one step further down than up: with 8 bits, -128/128 is
        // exactly -1, while the top is 127/128. So -1 must come back exact and +1 only within a
        // step. The 3.0 must land on that same top value.
        EXPECT_EQ(-1.0f, back[1]) << c.bits;
        EXPECT_NEAR(1.0f, back[2], c.step) << c.bits;
    }
}

TEST_F(AudioTest, StreamsAndCompressedSoundsRefuseSampleData)
{
    StartAudio();
    SampleClip::Settings streaming;
    streaming.loadType = SampleClip::kStreaming;
    streaming.channels = 1;
    streaming.length = 1.0f;
    AudioClip* stream = MakeClip(WriteWav("s.wav", SoundFiles::Tone(440.0, SoundFiles::kRate, 1.0), 1), streaming);
    // Both sounds are requested before the calls below, so the refusals are about how the sound is
    // held and not about a sound that was never opened.
    stream->RequestSound();
    SampleClip::Settings compressed;
    compressed.loadType = SampleClip::kCompressedInMemory;
    compressed.channels = 1;
    compressed.compressionFormat = 1;
    SoundFiles::WriteFile(Path("c.ogg"), SoundFiles::Ogg(SoundFiles::Tone(440.0, SoundFiles::kRate, 0.2), 1,
                                                         SoundFiles::kRate));
    AudioClip* ogg = MakeClip(Path("c.ogg"), compressed);
    ogg->RequestSound();
    LogCapture log;
    float data[4] = {};
    EXPECT_FALSE(stream->SetSampleData(data, 2, 0));
    EXPECT_FALSE(stream->GetSampleData(data, 2, 0));
    EXPECT_FALSE(ogg->SetSampleData(data, 2, 0));
    EXPECT_FALSE(ogg->GetSampleData(data, 2, 0));
    EXPECT_TRUE(log.Contains("Cannot set data on streamed samples. If the AudioClip was created via "
                             "AudioClip.Create and no PCM read callback was provided"));
    EXPECT_TRUE(log.Contains("Cannot get data from streamed samples."));
    EXPECT_TRUE(log.Contains("Cannot set data on compressed samples. Changing the load type to DecompressOnLoad on "
                             "the AudioClip will fix this."));
    EXPECT_TRUE(log.Contains("Cannot get data on compressed samples."));
}

// ---- Damaged files ------------------------------------------------------------------------------

// A WAV whose data chunk promises more than the file holds (a download or a copy
// cut short) plays what is there, and says so once, naming the file, whichever
// way it is opened.
TEST_F(AudioTest, AWavCutShortPlaysWhatItHoldsAndSaysSoOnceNamingTheFile)
{
    StartAudio();
    struct Case
    {
        const char* name;
        int32_t loadType;
        bool background;
        size_t keptBytes; // of the 96,044-byte file (44 bytes of header); 0: whole
    };
    // 24000 stereo frames of 16 bits are 96000 bytes after the header. Keeping 48044 bytes leaves
    // 48000 of them, so 48000 are missing, the number the warning has to give.
    const Case cases[] = {
        {"whole.wav", SampleClip::kDecompressOnLoad, false, 0},
        {"half.wav", SampleClip::kDecompressOnLoad, false, 48044},
        {"half-background.wav", SampleClip::kDecompressOnLoad, true, 48044},
        {"half-streamed.wav", SampleClip::kStreaming, false, 48044},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = WriteWav(c.name, StereoRamp(24000), 2, 16, false);
        // The file is cut after it was written, so its header goes on promising the full 96000
        // bytes.
        if (c.keptBytes != 0)
            std::filesystem::resize_file(path, c.keptBytes);
        // A new capture for each case keeps the warnings of earlier files out of the counts.
        LogCapture log;
        SampleClip::Settings settings;
        settings.loadType = c.loadType;
        settings.loadInBackground = c.background;
        AudioClip* clip = MakeClip(path, settings);
        SoundChannel channel = PlayClip(*clip);
        ASSERT_TRUE(channel.IsValid());
        for (int frame = 0; frame < 300 && clip->GetSoundLoadState() != SoundHandle::kLoadStateLoaded; ++frame)
        {
            Frame();
            ThreadSleep(0.002);
        }
        ASSERT_EQ(clip->GetSoundLoadState(), SoundHandle::kLoadStateLoaded);
        // A few frames of playing follow the load, so a warning given again during playback would
        // raise the count.
        Frames(3);
        const std::string warning =
            "The sound file '" + path + "' is cut short: 48000 bytes of its sound data are missing";
        EXPECT_EQ(log.CountContaining(warning), c.keptBytes != 0 ? 1u : 0u);
        // The shorter text also catches a second warning that has another path or byte count.
        EXPECT_EQ(log.CountContaining("is cut short"), c.keptBytes != 0 ? 1u : 0u);
        channel->Stop();
        Frames(2);
    }
}
