/*
 * Checks how audio clips choose their playback mode, recognise a type from a URL, refuse
 * unplayable downloads, report load states and play after being read on another thread. Tests that
 * use a clip call StartAudio first, then take one from MakeClip or load one from a file. Settings
 * go in through SetSettings and take effect when the mode is computed or the sound is requested.
 * Background opening and playback advance only as the test runs frames.
 */
#include "Runtime/Audio/AudioTypes.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <thread>

using namespace SoundSystem;

TEST_F(AudioTest, TheKitModeFollowsTheLoadTypeChannelsAndLength)
{
    // One row holds the settings given to a clip, then the mode and the sharing kind expected from
    // them.
    struct Case
    {
        int32_t loadType, channels, compressionFormat;
        float length;
        bool tracker, background;
        uint32_t mode;
        uint32_t sharing;
    };
    constexpr uint32_t kPerChannel = SoundHandle::kFlagInstancePerChannel;
    // Rows one and four differ only in length: a stereo stream of 0.4 seconds becomes a compressed
    // sample, one of 0.5 seconds a stream. Rows two and three differ only in compression format, 1
    // against 0, and only the first streams. Loading in the background adds the non-blocking flag,
    // and a tracker clip adds accurate time.
    const Case cases[] = {
        // A short stereo stream is kept compressed; a 6-channel compressed clip streams.
        {SampleClip::kStreaming, 2, 1, 0.4f, false, false, 0x52 | kModeCreateCompressedSample, 0},
        {SampleClip::kCompressedInMemory, 6, 1, 3.0f, false, false, 0x52 | kModeCreateStream, kPerChannel},
        {SampleClip::kCompressedInMemory, 6, 0, 3.0f, false, false, 0x52 | kModeCreateCompressedSample, 0},
        {SampleClip::kStreaming, 2, 1, 0.5f, false, false, 0x52 | kModeCreateStream, kPerChannel},
        {SampleClip::kDecompressOnLoad, 1, 0, 1.0f, false, true, 0x52 | kModeCreateSample | kModeNonBlocking, 0},
        {SampleClip::kDecompressOnLoad, 1, 4, 1.0f, false, false, 0x32 | kModeCreateSample, 0},
        {SampleClip::kCompressedInMemory, 2, 0, 1.0f, true, false,
         0x52 | kModeAccurateTime | kModeCreateCompressedSample, kPerChannel},
    };
    StartAudio();
    for (const Case& c : cases)
    {
        AudioClip* clip = MakeClip();
        SampleClip::Settings settings;
        settings.loadType = c.loadType;
        settings.channels = c.channels;
        settings.compressionFormat = c.compressionFormat;
        settings.length = c.length;
        settings.isTrackerFormat = c.tracker;
        settings.loadInBackground = c.background;
        clip->SetSettings(settings);
        // Both values follow from the settings alone; no sound is requested for these clips.
        EXPECT_EQ(c.mode, clip->ComputeKitMode()) << c.loadType << " " << c.channels << " " << c.length;
        EXPECT_EQ(c.sharing, clip->GetSharingKind()) << c.loadType << " " << c.channels << " " << c.length;
    }
}

TEST_F(AudioTest, AudioTypesComeFromTheURLsExtension)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"http://host/music/song.MP3", kAudioTypeMPEG}, {"a.mp2", kAudioTypeMPEG}, {"x/y.ogg", kAudioTypeOggVorbis},
        {"voice.wav", kAudioTypeWAV},  {"tune.it", kAudioTypeIT},  {"tune.XM", kAudioTypeXM},
        {"tune.s3m", kAudioTypeS3M},   {"tune.mod", kAudioTypeMOD}, {"http://host.wav/file", kAudioTypeUnknown},
        {"noextension", kAudioTypeUnknown},
    };
    for (const auto& [url, type] : cases)
        EXPECT_EQ(type, AudioTypeFromExtension(url)) << url;
    // Recognising a type and supporting it are separate questions: .ogg maps to a known type that
    // is still unsupported.
    EXPECT_TRUE(IsSupportedAudioType(kAudioTypeWAV));
    EXPECT_FALSE(IsSupportedAudioType(kAudioTypeOggVorbis));
    EXPECT_TRUE(IsTrackerAudioType(kAudioTypeXM));
    EXPECT_FALSE(IsTrackerAudioType(kAudioTypeMPEG));
}

TEST_F(AudioTest, DownloadedClipsRefuseWhatThisPlatformCannotPlay)
{
    StartAudio();
    struct Case
    {
        const char* url;
        int32_t type;
        bool streamed;
        const char* error;
    };
    // With type 0 the type is taken from the URL. Thus song.ogg is refused by its format whether
    // streamed or not, tune.xm is refused here as a streamed tracker file, and data has no
    // extension to go by.
    const Case cases[] = {
        {"http://h/song.ogg", 0, false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://h/song.ogg", 0, true, "Streaming of 'ogg' on this platform is not supported"},
        {"http://h/tune.xm", 0, true, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime"},
        {"http://h/data", 0, false, "Unable to determine the audio type from the URL (http://h/data) . Please "
                                    "specify the type."},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row keeps an earlier message from satisfying a later one; the
        // first two rows expect the same text.
        LogCapture log;
        // The stream is null, so each refusal has to be decided from the URL, the type and the
        // streamed flag.
        EXPECT_FALSE(MakeClip()->InitFromStream(nullptr, c.url, c.streamed, false, c.type)) << c.url;
        EXPECT_TRUE(log.Contains(c.error)) << c.url;
    }
}

TEST_F(AudioTest, AScriptStereoClipOf44100SamplesHolds352800Bytes)
{
    StartAudio();
    AudioClip* clip = MakeClip();
    ASSERT_TRUE(clip->CreateUserSound("made", 44100, 2, 44100, false));
    SoundHandle::Instance* instance = clip->GetSoundHandle().GetInstance();
    ASSERT_NE(nullptr, instance);
    uint32_t bytes = 0;
    instance->m_Sound->getLength(&bytes, kTimeUnitPCMBytes);
    // 44100 samples times 2 channels times 4 bytes is 352800, so each value takes 4 bytes. The
    // sample count is per channel, which gives 1 second at 44100 Hz.
    EXPECT_EQ(352800u, bytes);
    EXPECT_STREQ("made", clip->GetName());
    EXPECT_EQ(44100, clip->GetSampleCount());
    EXPECT_EQ(2, clip->GetChannelCount());
    EXPECT_EQ(44100, clip->GetFrequency());
    EXPECT_FLOAT_EQ(1.0f, clip->GetLengthSeconds());
    EXPECT_EQ(2, clip->GetScriptLoadState());
}

TEST_F(AudioTest, AClipWhoseFileIsMissingReadsLoadStateFailed)
{
    StartAudio();
    AudioClip* clip = MakeClip();
    SampleClip::Settings settings;
    settings.resource.m_Source = Path("missing.wav");
    settings.resource.m_Size = 1000;
    clip->SetSettings(settings);
    LogCapture log;
    clip->RequestSound();
    // Opened in the foreground, the failure is known when RequestSound returns: there is no valid
    // sound, and scripts read state 0, not the 3 seen further down.
    EXPECT_FALSE(clip->GetSoundHandle().IsValid());
    EXPECT_EQ(0, clip->GetScriptLoadState());

    // Opened in the background, the failure shows as the load state.
    settings.loadInBackground = true;
    clip->SetSettings(settings);
    clip->RequestSound();
    // A background open reports its failure only after some frames. The loop stops as soon as the
    // state changes and gives up after 300 frames, at least 600 ms of sleeping, so a stuck load
    // fails the check below instead of hanging.
    for (int frame = 0; frame < 300 && clip->GetSoundLoadState() != SoundHandle::kLoadStateFailed; ++frame)
    {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(3, clip->GetScriptLoadState());
}

TEST_F(AudioTest, AClipReadOnTheLoadingThreadPlays)
{
    StartAudio();
    ScopedPersistentManager persistent;
    const std::string wav = WriteWav("stored.wav", StereoRamp(9600), 2);
    const std::string file = Path("clips.assets");
    {
        FixtureFileBuilder builder;
        auto* stored = builder.Add<AudioClip>(1);
        SampleClip::Settings settings;
        settings.channels = 2;
        settings.frequency = 48000;
        // 9600 samples per channel at 48000 Hz last 0.2 seconds, so these settings agree with the
        // WAV file written above.
        settings.length = 0.2f;
        settings.resource.m_Source = wav;
        settings.resource.m_Size = std::filesystem::file_size(wav);
        stored->SetSettings(settings);
        stored->SetName("stored");
        ASSERT_TRUE(builder.Write(file));
    }
    // The 1 is the identifier the clip was given in builder.Add; with the path it names the stored
    // clip.
    const int32_t id = persistent->GetInstanceIDForPath(file.c_str(), 1);
    std::thread loading(
        [&]
        {
            LoadProgress progress;
            persistent->LoadObjectsThreaded(&id, 1, progress);
        });
    // The thread is joined before the clip is fetched, so reading the file is over by the time
    // LoadObject is called here. It also keeps the captured id and manager alive while the thread
    // uses them.
    loading.join();
    auto* clip = static_cast<AudioClip*>(persistent->LoadObject(id));
    ASSERT_NE(nullptr, clip);
    EXPECT_STREQ("stored", clip->GetName());
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, clip->GetSoundLoadState());
    SoundChannel channel = PlayClip(*clip);
    ASSERT_TRUE(channel.IsValid());
    Frames(20);
    std::vector<OutputEvent> events = Events();
    ASSERT_EQ(2u, events.size());
    // The two events lie 9600 samples apart, exactly the length of the ramp, so the clip played in
    // full and at its own rate.
    EXPECT_EQ(9600u, events[1].sample - events[0].sample);
}
