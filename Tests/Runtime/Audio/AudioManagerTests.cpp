/*
 * Drives the audio manager through start, stop, settings changes and failures, then reads the
 * results back from the manager, the sound kit and the log. Tests adjust the settings through a
 * callback given to StartAudio, or edit them in place and call ApplySettings. The fallback tests
 * request something that gets refused and check both the logged message and the value used
 * instead. Some tests also call the kit's file and system hooks directly. Globals, callbacks and
 * manager slots changed by a test outlive the manager, so the order of set-up and removal matters.
 */
#include "Runtime/Audio/AudioKitHooks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <cstdlib>

using namespace SoundSystem;

namespace
{
// Gives null when the kit leaves the parent unset.
ChannelGroup* ParentOf(ChannelGroup* group)
{
    ChannelGroup* parent = nullptr;
    group->getParentGroup(&parent);
    return parent;
}
} // namespace

TEST_F(AudioTest, StoredSettingsAreClampedToTheirRanges)
{
    struct Case
    {
        int32_t speakerMode, sampleRate, realVoices, virtualVoices;
        // The values expected in the same four settings after CheckConsistency has run.
        int32_t speakerModeRead, sampleRateRead, realVoicesRead, virtualVoicesRead;
    };
    // The first two rows overshoot the limits: speaker mode is held to 1 to 7, sample rate to 0 to
    // 96000, real voices to 1 to 255 and virtual voices to 1 to 4095. The last row lies inside
    // them and must come back unchanged.
    const Case cases[] = {
        {9, 100000, 0, 0, 7, 96000, 1, 1},
        {0, -5, 300, 5000, 1, 0, 255, 4095},
        {5, 44100, 16, 64, 5, 44100, 16, 64},
    };
    AudioManager& manager = StartAudio([](AudioManager::Settings& s) { s.disableAudio = true; });
    for (const Case& c : cases)
    {
        // A reference to the manager's own settings, so the clamping shows through it without
        // fetching them again.
        AudioManager::Settings& s = manager.GetSettings();
        s.defaultSpeakerMode = c.speakerMode;
        s.sampleRate = c.sampleRate;
        s.realVoiceCount = c.realVoices;
        s.virtualVoiceCount = c.virtualVoices;
        manager.CheckConsistency();
        EXPECT_EQ(c.speakerModeRead, s.defaultSpeakerMode);
        EXPECT_EQ(c.sampleRateRead, s.sampleRate);
        EXPECT_EQ(c.realVoicesRead, s.realVoiceCount);
        EXPECT_EQ(c.virtualVoicesRead, s.virtualVoiceCount);
    }
}

TEST_F(AudioTest, DisabledAudioMakesNoKitObjectAndClipsAnswerTheirStoredValues)
{
    AudioManager& manager = StartAudio([](AudioManager::Settings& s) { s.disableAudio = true; });
    EXPECT_EQ(nullptr, manager.GetFMODSystem());
    EXPECT_EQ(nullptr, manager.GetSoundManager());
    EXPECT_FALSE(manager.StartSoundSystem());

    AudioClip* clip = MakeClip();
    SampleClip::Settings settings;
    settings.channels = 2;
    settings.frequency = 22050;
    settings.length = 2.0f;
    clip->SetSettings(settings);
    clip->CreateUserSound("made", 44100, 2, 22050, false);
    // Counts frames, not values per channel added together: 2 seconds at 22050 Hz are 44100,
    // whether the clip is mono or stereo.
    EXPECT_EQ(44100, clip->GetSampleCount());
    EXPECT_EQ(22050, clip->GetFrequency());
    EXPECT_EQ(2, clip->GetChannelCount());
    EXPECT_FLOAT_EQ(2.0f, clip->GetLengthSeconds());
    EXPECT_EQ(0, clip->GetScriptLoadState());
    EXPECT_FALSE(clip->StartChannel(false).IsValid());
}

TEST_F(AudioTest, StartUpBuildsTheFourGroupsUnderTheMasterWithoutAnyDriver)
{
    AudioManager& manager = StartAudio();
    ASSERT_NE(nullptr, manager.GetSoundManager());
    EXPECT_EQ(0, manager.CountOutputDrivers());
    // Starts at a value other than the expected one, so a query that writes nothing cannot pass.
    OutputType output = kOutputAutoDetect;
    Kit().getOutput(&output);
    EXPECT_EQ(kOutputNoSound, output);

    ChannelGroup* master = manager.GetChannelGroup_FMODMaster();
    ChannelGroup* fxIgnore = manager.GetChannelGroup_FX_IgnoreVolume();
    ChannelGroup* fxUse = manager.GetChannelGroup_FX_UseVolume();
    ChannelGroup* noFxIgnore = manager.GetChannelGroup_NoFX_IgnoreVolume();
    ChannelGroup* noFxUse = manager.GetChannelGroup_NoFX_UseVolume();
    EXPECT_EQ("FX_IgnoreVol", NameOf(fxIgnore));
    EXPECT_EQ("FX_UseVol", NameOf(fxUse));
    EXPECT_EQ("NoFX_IgnoreVol", NameOf(noFxIgnore));
    EXPECT_EQ("NoFX_UseVol", NameOf(noFxUse));
    EXPECT_EQ(master, ParentOf(fxIgnore));
    // Each group that uses the volume is nested in the one that ignores it, so whatever acts on
    // the outer group also reaches the inner one.
    EXPECT_EQ(fxIgnore, ParentOf(fxUse));
    EXPECT_EQ(master, ParentOf(noFxIgnore));
    EXPECT_EQ(noFxIgnore, ParentOf(noFxUse));

    // The master unit sits above the master group, and its process moves the host's tick.
    DSP* head = nullptr;
    master->getDSPHead(&head);
    DSP* above = nullptr;
    head->getOutput(0, &above, nullptr);
    EXPECT_EQ(manager.GetMasterDSP(), above);
    // The tick and the kit's clock need not start from the same number, so both are sampled before
    // the frames run and only their advances are compared.
    const uint64_t tick = GetAudioHostState().dspTick.load();
    const uint64_t clock = KitClock();
    Frames(6);
    EXPECT_GT(KitClock(), clock);
    EXPECT_EQ(KitClock() - clock, GetAudioHostState().dspTick.load() - tick);
}

TEST_F(AudioTest, HalfTheMasterVolumeHalvesBothGroupsThatUseIt)
{
    AudioManager& manager = StartAudio([](AudioManager::Settings& s) { s.volume = 0.5f; });
    float volume = 0.0f;
    manager.GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(0.5f, volume);
    manager.GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(0.5f, volume);
    // The outer group stays at 1. A sound in the inner group passes through both, so its gain is
    // 0.5 times 1 and the master volume counts once.
    manager.GetChannelGroup_FX_IgnoreVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(1.0f, volume);
    EXPECT_FLOAT_EQ(0.5f, manager.GetAppliedVolume());
}

TEST_F(AudioTest, ARefusedSpeakerModeFallsBackToStereoAndARefusedRateToTheDevices)
{
    LogCapture log;
    AudioManager& manager = StartAudio(
        [](AudioManager::Settings& s)
        {
            s.defaultSpeakerMode = kSpeakerModeMatrix;
            // Within the 0 to 96000 that the consistency check allows, so the refusal comes later,
            // when the system starts.
            s.sampleRate = 4000;
        });
    ASSERT_NE(nullptr, manager.GetSoundManager());
    EXPECT_TRUE(log.Contains("FMOD could not set speaker mode to the one specified in the project settings. Falling "
                             "back to stereo."));
    SpeakerMode mode = kSpeakerModeRaw;
    Kit().getSpeakerMode(&mode);
    EXPECT_EQ(kSpeakerModeStereo, mode);
    int32_t rate = 0;
    Kit().getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(48000, rate);
    // The host state has to carry the rate actually in use, not the 4000 that was requested,
    // because effect units are told their rate by the host.
    EXPECT_EQ(48000u, GetAudioHostState().sampleRate.load());
}

TEST_F(AudioTest, ARefusedOutputFallsBackToNoSound)
{
    // A playback device that cannot open: SDL's disk driver writing into a folder that is not there.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", Path("missing/device.raw").c_str(), 1);
    // Must be on before StartAudio, which is when the output is opened; it is turned off again
    // straight afterwards.
    EnableDeviceOutput(true);
    LogCapture log;
    AudioManager& manager = StartAudio();
    EnableDeviceOutput(false);
    // The number of drivers is left open here; the test depends on the fallback, not on how many
    // are found.
    EXPECT_GE(manager.CountOutputDrivers(), 0);
    EXPECT_TRUE(log.Contains("FMOD failed to initialize the output device, attempting to initialize the null output."));
    ASSERT_NE(nullptr, manager.GetSoundManager());
    OutputType output = kOutputAutoDetect;
    Kit().getOutput(&output);
    EXPECT_EQ(kOutputNoSound, output);
}

namespace
{
AudioManager* gNested = nullptr;
int gNotices = 0;

// Raises a new notice from inside the handler, so every delivery nests one level deeper until the
// manager stops delivering.
void RaiseAnotherNotice()
{
    ++gNotices;
    gNested->SetConfigurationChangePending();
    gNested->NotifyConfigurationChanged();
}
} // namespace

TEST_F(AudioTest, AThirdNestedConfigurationNoticeLogsTheRecursionError)
{
    AudioManager& manager = StartAudio();
    // Set before the handler is registered, because the handler uses the pointer without checking
    // it.
    gNested = &manager;
    gNotices = 0;
    GetGlobalCallbacks().audioConfigurationChanged.Register(&RaiseAnotherNotice);
    LogCapture log;
    manager.SetConfigurationChangePending();
    manager.NotifyConfigurationChanged();
    // The outer notice calls the handler once and the notice nested in it calls it again. The
    // third finds the limit reached, so it logs the error and calls nothing.
    EXPECT_EQ(2, gNotices);
    EXPECT_EQ(1u, log.CountContaining("It appears that OnAudioConfigurationChanged is being called recursively"));

    // The depth went back down: the next notice is told again (and nests as before).
    manager.SetConfigurationChangePending();
    manager.NotifyConfigurationChanged();
    // The callback list is global, so the handler is removed before the test ends and its manager
    // goes away.
    GetGlobalCallbacks().audioConfigurationChanged.Unregister(&RaiseAnotherNotice);
    // Two more calls, as in the first round. Had the depth stayed up, fewer would have got
    // through.
    EXPECT_EQ(4, gNotices);
}

TEST_F(AudioTest, TheFileHooksAnswerTheKitsCodes)
{
    StartAudio();
    uint32_t size = 0;
    void* handle = nullptr;
    EXPECT_EQ(kErrFileNotFound, AudioKitFileOpen(Path("none.wav").c_str(), &size, &handle, nullptr));

    SoundFiles::WriteFile(Path("ten.bin"), SoundFiles::Bytes(10, 7));
    ASSERT_EQ(kOK, AudioKitFileOpen(Path("ten.bin").c_str(), &size, &handle, nullptr));
    EXPECT_EQ(10u, size);
    char buffer[16] = {};
    uint32_t read = 0;
    EXPECT_EQ(kOK, AudioKitFileRead(handle, buffer, 4, &read, nullptr));
    // The offset counts from the start of the file: 8 of the 10 bytes are skipped, whatever the
    // earlier read consumed.
    EXPECT_EQ(kOK, AudioKitFileSeek(handle, 8, nullptr));
    // Only 2 of the 4 requested bytes remain. A short read reports the end of the file, yet still
    // tells how many bytes it delivered.
    EXPECT_EQ(kErrFileEOF, AudioKitFileRead(handle, buffer, 4, &read, nullptr));
    EXPECT_EQ(2u, read);
    EXPECT_EQ(kOK, AudioKitFileClose(handle, nullptr));
    EXPECT_EQ(kErrFileNoHandle, AudioKitFileRead(nullptr, buffer, 4, &read, nullptr));
    EXPECT_EQ(kErrFileNoHandle, AudioKitFileSeek(nullptr, 0, nullptr));

    // A missing clip file is the sound manager's error with the kit's text.
    LogCapture log;
    SoundHandle::Instance* instance = nullptr;
    EXPECT_EQ(kErrFileNotFound, Sounds().CreateSoundInstance(&instance, Path("none.wav").c_str(), kModeCreateSample,
                                                             nullptr, 0, 0, nullptr));
    EXPECT_TRUE(log.Contains("Error: Cannot create FMOD::Sound instance for resource " + Path("none.wav") +
                             ", (The file was not found.)"));
}

TEST_F(AudioTest, AQueryFromTheKitOnTheMainThreadWithDataIsRefused)
{
    AudioManager& manager = StartAudio();
    int data = 0;
    // The same query is accepted on the next line without data, so on this thread the data pointer
    // alone makes the difference.
    EXPECT_EQ(kErrInvalidParam, AudioKitSystemCallback(manager.GetFMODSystem(), kSystemCallbackQuery, nullptr, &data));
    EXPECT_EQ(kOK, AudioKitSystemCallback(manager.GetFMODSystem(), kSystemCallbackQuery, nullptr, nullptr));
    // Without drivers a device-list change has nothing to select.
    EXPECT_EQ(kOK, AudioKitSystemCallback(manager.GetFMODSystem(), kSystemCallbackDeviceListChanged, nullptr, nullptr));
}

TEST_F(AudioTest, StartingAgainClearsAScriptPauseSetWhileStopped)
{
    AudioManager& manager = StartAudio();
    manager.StopSoundSystem();
    // Set after the stop, so the flag sits in the manager with no running system, and the check
    // below proves it was kept.
    manager.SetScriptPaused(true);
    ASSERT_TRUE(manager.IsPausedFor(false));
    // Brings the stopped system back up, and that start is what drops the pause.
    manager.ApplySettings();
    ASSERT_NE(nullptr, manager.GetSoundManager());
    EXPECT_FALSE(manager.IsPausedFor(false));
}

// The player's recording and music settings choose the session the output opens with.
TEST_F(AudioTest, TheOutputOpensWithTheSessionThePlayerSettingsAskFor)
{
    struct Case
    {
        bool prepareForRecording, overrideMusic;
        int32_t category;
        bool mixWithOthers;
    };
    // Preparing for recording gives category 4 whatever the music setting; otherwise overriding
    // the music picks 2 and leaving it alone picks 1. Mixing with others is the opposite of
    // overriding in every row.
    const Case cases[] = {
        {false, false, 1, true},
        {false, true, 2, false},
        {true, false, 4, true},
        {true, true, 4, false},
    };
    auto* player = static_cast<PlayerSettings*>(
        Object::CreateByClassID(ClassID::PlayerSettings, 0, kMemBaseObject, kCreateObjectDefault));
    // The player settings must be in their slot before the output opens, since the session is
    // chosen from them at that moment.
    SetManagerBySlot(kPlayerSettingsSlot, player);
    AudioManager& manager = StartAudio();
    for (const Case& c : cases)
    {
        player->m_PrepareIOSForRecording = c.prepareForRecording;
        player->m_OverrideIPodMusic = c.overrideMusic;
        // A new voice count restarts the system, which opens the output again.
        manager.GetSettings().realVoiceCount = manager.GetActiveConfiguration().realVoiceCount == 8 ? 9 : 8;
        // The requested count always differs from the active one: 8 becomes 9 and anything else
        // becomes 8. Without that difference the changed player settings would not reach a newly
        // opened output.
        manager.ApplySettings();
        AudioSessionData session;
        ASSERT_EQ(kOK, Kit().getAudioSessionData(&session));
        EXPECT_EQ(c.category, session.sessionCategory) << c.prepareForRecording << c.overrideMusic;
        EXPECT_FALSE(session.forceSpeakerOutput);
        EXPECT_EQ(c.mixWithOthers, session.forceMixWithOthers) << c.prepareForRecording << c.overrideMusic;
    }
    // The slot is emptied before the object is deleted, so it never points at freed memory.
    SetManagerBySlot(kPlayerSettingsSlot, nullptr);
    DeleteObject(player);
}

TEST_F(AudioTest, ChangingOnlyTheEffectVirtualisationDoesNotRestart)
{
    AudioManager& manager = StartAudio();
    // Kept to detect a restart: the same pointer after ApplySettings means the sound manager was
    // not replaced.
    SoundManager* before = manager.GetSoundManager();
    manager.GetSettings().virtualizeEffects = false;
    manager.ApplySettings();
    EXPECT_EQ(before, manager.GetSoundManager());
    EXPECT_FALSE(manager.GetVirtualizeEffects());

    manager.GetSettings().realVoiceCount = 8;
    manager.ApplySettings();
    EXPECT_NE(nullptr, manager.GetSoundManager());
    // The active configuration shows that the new count took effect. Comparing pointers would
    // prove less here, since a new sound manager could be given the old one's address.
    EXPECT_EQ(8, manager.GetActiveConfiguration().realVoiceCount);
}
