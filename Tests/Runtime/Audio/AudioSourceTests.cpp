// Audio sources and listeners on the no-sound output: playback and its refusals,
// the rolloff and spatial values the channels get, the frame update's queued and
// scheduled starts across pauses, and which listener drives the kit.

#include "Runtime/Audio/AudioEffects.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Plugins/NativePluginRegistry.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace SoundSystem;

namespace
{
// Blocks the spatializer unit processed: an inactive unit processes none.
int gSpatializerBlocks = 0;

// Counts the call, then copies length * inChannels floats, so 1024 stereo frames move 2048 floats.
// The output channel count goes unused, and the signal leaves as it came in.
int32_t PassThrough(AudioEffectState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    ++gSpatializerBlocks;
    std::memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
    return 0;
}

AudioEffectDefinition MakeSpatializer()
{
    // Value-initialised, so fields not set here are zero or null.
    AudioEffectDefinition definition{};
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.paramStructSize = sizeof(AudioEffectParameterDefinition);
    definition.flags = AudioEffectDefinition::kFlagSpatializer;
    // Copies at most one byte less than the array holds; the last byte stays zero from the
    // initialiser, so the name is terminated. The tests pick this unit by the same string in
    // spatializerPlugin.
    std::strncpy(definition.name, "Binaural", sizeof(definition.name) - 1);
    definition.process = &PassThrough;
    return definition;
}

// Static storage matters here: the registry is handed a pointer into this table, so the definition
// must not go away while the plugin is registered.
AudioEffectDefinition gSpatializer = MakeSpatializer();
AudioEffectDefinition* gSpatializerPlugin[] = {&gSpatializer};

int32_t SpatializerPlugin(AudioEffectDefinition*** definitions)
{
    *definitions = gSpatializerPlugin;
    // The number of entries in the table, which has no terminating null and so must be kept in
    // step with it.
    return 1;
}

// Builds game objects for the tests and owns them until the test ends. The components come back as
// references into those objects, so a test must not use them after teardown.
class AudioSourceTest : public AudioTest
{
protected:
    void TearDown() override
    {
        // Objects go before the base fixture is torn down, so no source or listener outlives what
        // the base class holds for it. They go in creation order.
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
        m_Objects.clear();
        AudioTest::TearDown();
    }

    // An active game object at the position with a component of the class.
    template <typename T> T& Add(const char* name, const Vector3f& position = Vector3f{0, 0, 0})
    {
        // The list of component names ends at the null pointer. The component under test is added
        // separately below by class ID.
        const char* const components[] = {"Transform", nullptr};
        GameObject* object = CreateGameObjectWithHideFlags(name, false, 0, components);
        m_Objects.push_back(object);
        object->GetTransform()->SetPosition(position);
        auto* component = static_cast<T*>(AddComponent(*object, T::kClassID));
        // Must come before Activate(), or activation could start the source by itself and disturb
        // the starts and queue entries that the tests count. Other component types have no such
        // setting, hence the compile-time branch.
        if constexpr (std::is_same_v<T, AudioSource>)
            component->SetPlayOnAwake(false);
        object->Activate();
        return *component;
    }

    // The clip may be null, which the tests that only look at settings use. It is assigned after
    // the object has become active.
    AudioSource& Source(AudioClip* clip, const Vector3f& position = Vector3f{0, 0, 0})
    {
        AudioSource& source = Add<AudioSource>("Source", position);
        source.SetClip(clip);
        return source;
    }

    // Makes a new clip of 48000 stereo frames at each call, so a test that needs the same clip
    // twice keeps the reference instead of calling again.
    AudioClip& OneSecondClip() { return *MakeClip(WriteWav("tone.wav", StereoRamp(48000), 2)); }

    // Finds the output sample of a start event, counting starts only, from zero. With a non-start
    // event followed by two starts, index 1 gives the third event. Returns -1 when there are too
    // few starts, which callers must tell apart from a real sample.
    static int32_t StartOf(const std::vector<OutputEvent>& events, size_t index)
    {
        size_t seen = 0;
        for (const OutputEvent& event : events)
        {
            // The short-circuit matters: seen goes up only on start events.
            if (event.kind == OutputEvent::kStart && seen++ == index)
                return int32_t(event.sample);
        }
        return -1;
    }

    // Raw owning pointers, filled by Add() and destroyed in TearDown().
    std::vector<GameObject*> m_Objects;
};
} // namespace

// ---- Playback ----------------------------------------------------------------------------------------

TEST_F(AudioSourceTest, PlayOnADisabledSourceWarnsAndQueuesNothing)
{
    StartAudio();
    AudioSource& source = Source(&OneSecondClip());
    source.SetEnabled(false);
    // Capture begins after the source is disabled, so a message from SetEnabled() could not
    // satisfy the check below.
    LogCapture log;
    source.Play();
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));
    EXPECT_FALSE(source.m_QueuedNode.IsInList());
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, PlayAgainRestartsTheMainChannelAndLeavesOneShotsPlaying)
{
    StartAudio();
    AudioClip& clip = OneSecondClip();
    AudioSource& source = Source(&clip);
    source.Play();
    // Play() only queues the source; the frame update gives it a main channel, which the one-shot
    // and the later restart are measured against.
    Frame();
    source.PlayOneShot(clip, 0.5f);
    Frame();
    // Kept for its address alone: after the second Play() it is compared, never dereferenced.
    SoundChannelInstance* first = source.GetMainChannel().Get();
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(1, source.GetOneShotCount());

    source.Play();
    Frame();
    EXPECT_NE(first, source.GetMainChannel().Get());
    EXPECT_EQ(1, source.GetOneShotCount());
    EXPECT_TRUE(source.IsPlaying());
    // The restart is a second start of the clip; the one-shot has not ended.
    const std::vector<OutputEvent> events = Events();
    int starts = 0;
    for (const OutputEvent& event : events)
        starts += event.kind == OutputEvent::kStart ? 1 : 0;
    // First Play(), the one-shot and the second Play() make 1 + 1 + 1 = 3. A one-shot restarted
    // along with the main channel would make it 4.
    EXPECT_EQ(3, starts);
}

TEST_F(AudioSourceTest, PlayOnAPausedChannelResumesItWithoutARestart)
{
    StartAudio();
    AudioSource& source = Source(&OneSecondClip());
    source.Play();
    // The channel must exist before the pause, otherwise Play() below would meet a queued source
    // instead of a paused channel.
    Frame();
    Manager().SetScriptPaused(true);
    SoundChannelInstance* channel = source.GetMainChannel().Get();
    ASSERT_NE(nullptr, channel);
    // The pause reaches the channel at once, without a frame in between.
    EXPECT_TRUE(channel->m_Paused);
    source.Play();
    // The same instance means that no restart took place. The paused flag is looked at again only
    // once the script pause is lifted.
    EXPECT_EQ(channel, source.GetMainChannel().Get());
    Manager().SetScriptPaused(false);
    EXPECT_FALSE(channel->m_Paused);
    Frame();
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourceTest, AScriptDelayOf44100SamplesStartsOneSecondOfOutputLater)
{
    // The output runs at 48000 so that the two units differ: a delay of 44100 script samples is
    // one second, which is 48000 output samples. At an output rate of 44100 a missing conversion
    // would go unnoticed.
    StartAudio([](AudioManager::Settings& s) { s.sampleRate = 48000; });
    AudioSource& source = Source(&OneSecondClip());
    // A negative argument is a delay in seconds, here -1.0.
    source.Play(-44100.0 / 44100.0);         // what a script's Play(44100) asks for
    const uint64_t updateClock = KitClock(); // the clock the next update reads
    // Sixty frames make a second, so 90 frames run half a second past the expected start.
    Frames(90);
    EXPECT_EQ(int64_t(updateClock) + 48000, StartOf(Events(), 0));
}

// A restart releases every source's groups and units; each source then takes its
// parameters again, so a spatialized one has its spatializer back before it plays.
TEST_F(AudioSourceTest, ARestartGivesASpatializedSourceItsSpatializerAgain)
{
    NativePluginRegistry::Register(&SpatializerPlugin);
    AudioManager& manager = StartAudio([](AudioManager::Settings& s) { s.spatializerPlugin = "Binaural"; });
    int32_t effectCount = 0;
    // Runs before SetSpatialize(), so that the registered definition can be found when the source
    // asks for its spatializer. The count it fills in is not looked at.
    manager.RefreshEffectDefinitions(effectCount);
    AudioSource& source = Source(&OneSecondClip());
    source.SetSpatialize(true);
    ASSERT_TRUE(source.HasSpatializer());

    manager.GetSettings().realVoiceCount = 8; // a new configuration restarts the system
    manager.ApplySettings();
    // Guards the checks below: unless the new voice count is in force, they would only be looking
    // at the old system.
    ASSERT_EQ(8, manager.GetActiveConfiguration().realVoiceCount);
    EXPECT_TRUE(source.HasSpatializer());
    EXPECT_NE(nullptr, source.GetDryGroup());
    source.Play();
    Frame();
    EXPECT_NE(nullptr, source.GetMainChannel()->GetFMODChannel()) << "it plays in the new system";
    // The source stops while the plugin is still registered, as its unit calls PassThrough().
    source.Stop(true);
    NativePluginRegistry::Unregister(&SpatializerPlugin);
}

// With one real voice, the lesser of two playing sources is virtual, so with effect
// virtualisation on its spatializer rests. Changing only that flag restarts nothing,
// yet each playing source decides again whether its effects run.
TEST_F(AudioSourceTest, ChangingOnlyTheEffectVirtualisationWakesOrRestsAVirtualSourcesSpatializer)
{
    NativePluginRegistry::Register(&SpatializerPlugin);
    AudioManager& manager = StartAudio(
        [](AudioManager::Settings& s)
        {
            s.spatializerPlugin = "Binaural";
            // A single real voice forces one of the two sources to be virtual.
            s.realVoiceCount = 1;
        });
    int32_t effectCount = 0;
    manager.RefreshEffectDefinitions(effectCount);
    AudioClip& clip = OneSecondClip();
    AudioSource& heard = Source(&clip);
    // The lower number wins the voice: 0 is heard and 256 becomes virtual, which the assertions
    // after the first frames confirm.
    heard.SetPriority(0);
    // Looping keeps both sources playing however many frames the measurements take.
    heard.SetLoop(true);
    AudioSource& virtualSource = Source(&clip);
    virtualSource.SetPriority(256);
    virtualSource.SetLoop(true);
    virtualSource.SetSpatialize(true);
    ASSERT_TRUE(virtualSource.HasSpatializer());
    heard.Play();
    virtualSource.Play();
    Frames(3);
    ASSERT_TRUE(virtualSource.IsPlaying());
    ASSERT_TRUE(virtualSource.AreAllChannelsVirtual());
    ASSERT_FALSE(heard.AreAllChannelsVirtual());

    // The counter is cleared at each call, so a result covers just its own three frames and not
    // the blocks of earlier phases.
    const auto blocksOverFrames = [this]
    {
        gSpatializerBlocks = 0;
        Frames(3);
        return gSpatializerBlocks;
    };
    EXPECT_EQ(0, blocksOverFrames()) << "a virtual source's spatializer rests";

    manager.GetSettings().virtualizeEffects = false;
    manager.ApplySettings();
    // With the count still at 1 the source remains the one without a voice, so blocks counted next
    // come from the changed flag and not from it having become real.
    ASSERT_EQ(1, manager.GetActiveConfiguration().realVoiceCount);
    EXPECT_GT(blocksOverFrames(), 0) << "without virtualisation every source's effects run";

    manager.GetSettings().virtualizeEffects = true;
    manager.ApplySettings();
    EXPECT_EQ(0, blocksOverFrames()) << "virtualised again, it rests again";

    heard.Stop(true);
    virtualSource.Stop(true);
    NativePluginRegistry::Unregister(&SpatializerPlugin);
}

TEST_F(AudioSourceTest, PitchRefusesNonFiniteValuesAndNegativeOnesOnCompressedInMemoryClips)
{
    StartAudio();
    AudioClip& clip = OneSecondClip();
    AudioSource& source = Source(&clip);
    LogCapture log;
    source.SetPitch(std::numeric_limits<float>::quiet_NaN());
    source.SetPitch(std::numeric_limits<float>::infinity());
    // Both refused values leave the pitch the source began with.
    EXPECT_EQ(1.0f, source.GetPitch());
    EXPECT_TRUE(log.Contains("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"));
    EXPECT_TRUE(log.Contains("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"));

    source.SetPitch(-1.0f); // format 0: accepted
    EXPECT_EQ(-1.0f, source.GetPitch());

    SampleClip::Settings compressed;
    compressed.compressionFormat = 2;
    compressed.loadType = SampleClip::kCompressedInMemory;
    AudioClip& packed = *MakeClip(WriteWav("packed.wav", StereoRamp(4800), 2), compressed);
    source.SetClip(&packed);
    // A valid value has to go in first. The pitch is still -1 from the step above, so without it a
    // refused -1 could not be told from an accepted one.
    source.SetPitch(0.5f);
    source.SetPitch(-1.0f);
    EXPECT_EQ(0.5f, source.GetPitch());
    EXPECT_TRUE(log.Contains("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored!"));
}

TEST_F(AudioSourceTest, SettersClampAsTheStoredDataDoes)
{
    StartAudio();
    AudioSource& source = Source(nullptr);
    // The upper bound is 256, so 300 becomes 256.
    source.SetPriority(300);
    EXPECT_EQ(256, source.GetSettings().priority);
    // Written straight into the settings, which skips the setters. With a minimum of 10, the
    // requested maximum of 4 is raised to 10 so that the range never turns around.
    source.GetSettings().minDistance = 10.0f;
    source.SetMaxDistance(4.0f);
    EXPECT_EQ(10.0f, source.GetSettings().maxDistance);
    source.GetSettings().priority = -5;
    source.GetSettings().dopplerLevel = 9.0f;
    // Brings values that skipped the setters back into range: priority -5 becomes 0 and Doppler
    // level 9 becomes 5.
    source.CheckConsistency();
    EXPECT_EQ(0, source.GetSettings().priority);
    EXPECT_EQ(5.0f, source.GetSettings().dopplerLevel);
}

// ---- Rolloff and spatial values ----------------------------------------------------------------------

TEST_F(AudioSourceTest, RolloffGainByModeAndDistance)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        float minDistance, maxDistance, rolloffScale, distance, gain;
    };
    // Logarithmic gain is min / (min + scale * (distance - min)) beyond the minimum: with scale 2
    // and distance 3, 1 / (1 + 2 * 2) = 0.2. Linear gain is (max - distance) / (max - min), so 5
    // of 10 gives 0.5; equal bounds leave nothing to divide by and give 1 even at 100. The custom
    // curve is read at distance / max, so 500 of 500 reads its end.
    const Case cases[] = {
        {"log, inside min", AudioSource::kRolloffLogarithmic, 1, 500, 1, 0.5f, 1.0f},
        {"log, twice min", AudioSource::kRolloffLogarithmic, 1, 500, 1, 2, 0.5f},
        {"log, far", AudioSource::kRolloffLogarithmic, 1, 500, 1, 100, 0.01f},
        {"log, scale 2: 3 acts as 5", AudioSource::kRolloffLogarithmic, 1, 500, 2, 3, 0.2f},
        {"linear, min = max", AudioSource::kRolloffLinear, 5, 5, 1, 100, 1.0f},
        {"linear, half way", AudioSource::kRolloffLinear, 0, 10, 1, 5, 0.5f},
        {"custom reset curve, at the source", AudioSource::kRolloffCustom, 1, 500, 1, 0, 1.0f},
        {"custom reset curve, at max", AudioSource::kRolloffCustom, 1, 500, 1, 500, 0.0f},
    };
    StartAudio();
    AudioSource& source = Source(nullptr);
    for (const Case& c : cases)
    {
        // All rows share one source and one manager, so each row sets every value it depends on.
        // The scale belongs to the manager, the rest to the source.
        Manager().GetSettings().rolloffScale = c.rolloffScale;
        source.GetSettings().rolloffMode = c.mode;
        source.GetSettings().minDistance = c.minDistance;
        source.GetSettings().maxDistance = c.maxDistance;
        EXPECT_NEAR(c.gain, source.EvaluateRolloff(c.distance), 1e-6f) << c.what;
    }
}

TEST_F(AudioSourceTest, ReverbZoneMixBecomesTheChannelsRoomLevel)
{
    StartAudio();
    AudioSource& source = Source(&OneSecondClip());
    // The room level is in hundredths of a decibel: a mix of 0.5 gives 2000 * log10(0.5) =
    // -602.06, stored as -602. Zero has no logarithm and gets the floor of -10000. Above 1 the
    // formula no longer holds: 1.1 gives 1000, where it would give about 83.
    for (auto [mix, room] : {std::pair{1.1f, 1000}, {0.5f, -602}, {0.0f, -10000}})
    {
        Keyframe key(0.0f, mix);
        // A curve with a single key has the same value at every distance, so the positions of
        // source and listener do not matter. Assign() takes a begin and an end pointer.
        source.GetSettings().reverbZoneMixCustomCurve.Assign(&key, &key + 1);
        // Played anew for each mix, so that the channel inspected was started with the curve just
        // assigned.
        source.Play();
        Frame();
        ReverbChannelProperties properties{};
        ASSERT_NE(nullptr, source.GetMainChannel().Get());
        ASSERT_EQ(kOK, source.GetMainChannel()->getReverbProperties(&properties));
        EXPECT_EQ(room, properties.room) << mix;
    }
}

TEST_F(AudioSourceTest, TheKitsRolloffReadsTheGainOfTheLastSpatialUpdate)
{
    StartAudio();
    AudioListener& listener = Add<AudioListener>("Ear");
    (void)listener;
    // Four units from the listener at the origin. The gains fit a logarithmic rolloff with a
    // minimum of 1: 1 / 4 = 0.25 here, and 1 / 2 = 0.5 after the move.
    AudioSource& source = Source(&OneSecondClip(), Vector3f{4, 0, 0});
    source.Play();
    Frame();
    EXPECT_NEAR(0.25f, source.GetRolloffGain(), 1e-6f);
    source.GetGameObject().GetTransform()->SetPosition(Vector3f{2, 0, 0});
    EXPECT_NEAR(0.25f, source.GetRolloffGain(), 1e-6f); // until the next update publishes
    Frame();
    EXPECT_NEAR(0.5f, source.GetRolloffGain(), 1e-6f);
}

TEST_F(AudioSourceTest, ASpatializedSourceLeavesPanningToItsSpatializer)
{
    NativePluginRegistry::Register(&SpatializerPlugin);
    StartAudio([](AudioManager::Settings& s) { s.spatializerPlugin = "Binaural"; });
    int32_t effectCount = 0;
    Manager().RefreshEffectDefinitions(effectCount);
    AudioSource& source = Source(&OneSecondClip());
    // Blend 0.3 and pan -0.5 differ from what the channel must report while spatialized, so a
    // value passed through by mistake would show.
    source.SetSpatialBlend(0.3f);
    source.GetSettings().pan2D = -0.5f;
    source.SetSpatialize(true);
    source.Play();
    Frame();
    Channel* channel = source.GetMainChannel()->GetFMODChannel();
    ASSERT_NE(nullptr, channel);
    // The starting values all differ from the expected ones, so a getter that wrote nothing would
    // fail the checks.
    float panLevel = 0.0f, spread = 0.0f, pan = 1.0f;
    channel->get3DPanLevel(&panLevel);
    channel->get3DSpread(&spread);
    channel->getPan(&pan);
    EXPECT_EQ(1.0f, panLevel);
    EXPECT_EQ(180.0f, spread);
    EXPECT_EQ(0.0f, pan);
    EXPECT_TRUE(source.HasSpatializer());

    source.SetSpatialize(false);
    // The source is started again after the switch, and its channel has to be fetched again too,
    // since a restart replaces the main channel.
    source.Play();
    Frame();
    channel = source.GetMainChannel()->GetFMODChannel();
    ASSERT_NE(nullptr, channel);
    channel->get3DPanLevel(&panLevel);
    channel->getPan(&pan);
    EXPECT_FLOAT_EQ(0.3f, panLevel);
    EXPECT_EQ(-0.5f, pan);
    source.Stop(true);
    NativePluginRegistry::Unregister(&SpatializerPlugin);
}

TEST_F(AudioSourceTest, VersionTwoCurvesAreRescaledToTheMaxDistance)
{
    StartAudio();
    AudioSource& written = Source(nullptr);
    written.GetSettings().maxDistance = 50.0f;
    // Key times are distances here, running from 0 to the maximum of 50, as version 2 data has
    // them.
    const Keyframe keys[] = {Keyframe(0.0f, 1.0f), Keyframe(25.0f, 0.5f), Keyframe(50.0f, 0.0f)};
    written.GetSettings().rolloffCustomCurve.Assign(keys, keys + 3);
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    // The tree describes the current layout. If that version moves on from 4, this stops the test
    // so that the patched number below is thought over again.
    ASSERT_EQ(4, tree.GetNode(0).m_Version);
    // Only the number in the tree changes; the bytes keep the current layout. The converting read
    // therefore finds every field and still takes its version 2 path.
    tree.GetNode(0).m_Version = 2;
    const std::vector<uint8_t> bytes = WriteObjectBytes(written, 0);

    AudioSource& read = Source(nullptr);
    // Saved before the read, which overwrites the owner.
    GameObject* const readOwner = read.GetGameObjectPtr();
    MemoryCacheReader input(bytes.data(), bytes.size(), 64);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).Init(input, 0, bytes.size());
    read.TransferConvertingRead(transfer);
    // The bytes name the written source's owner; the read one must stay on its own,
    // or tearing down the written one first leaves it pointing at a freed object.
    read.SetGameObjectInternal(readOwner);
    const AnimationCurve& curve = read.GetSettings().rolloffCustomCurve;
    ASSERT_EQ(3, curve.GetKeyCount());
    // Times are divided by the maximum distance: 25 / 50 = 0.5 and 50 / 50 = 1. The maximum itself
    // stays at 50.
    EXPECT_FLOAT_EQ(0.5f, curve.GetKey(1).time);
    EXPECT_FLOAT_EQ(1.0f, curve.GetKey(2).time);
    EXPECT_EQ(50.0f, read.GetSettings().maxDistance);
}

// ---- Frame update and pauses -------------------------------------------------------------------------

TEST_F(AudioSourceTest, SourcesPlayedInOneFrameStartAtTheNextUpdateInQueueOrder)
{
    StartAudio();
    AudioClip& first = *MakeClip(WriteWav("first.wav", StereoRamp(4800), 2));
    AudioClip& second = *MakeClip(WriteWav("second.wav", StereoRamp(4800), 2));
    AudioSource& a = Source(&first);
    AudioSource& b = Source(&second);
    Frame();
    // Played in the opposite order to their creation, so that queue order and creation order
    // cannot be confused.
    b.Play();
    a.Play();
    EXPECT_TRUE(a.IsPlaying()); // queued counts as playing
    EXPECT_TRUE(Events().empty());
    Frame();
    Frames(2);
    const std::vector<OutputEvent> events = Events();
    // An assertion rather than an expectation, because the lines below index the first two events.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(OutputEvent::kStart, events[0].kind);
    EXPECT_NE(std::string::npos, std::string(events[0].name).find("second.wav"));
    EXPECT_NE(std::string::npos, std::string(events[1].name).find("first.wav"));
    // One update starts both, so they share a sample; the queue order shows only in the order of
    // the events.
    EXPECT_EQ(events[0].sample, events[1].sample);
}

TEST_F(AudioSourceTest, ADelayedStartMovesByTheTimeTheApplicationWasPaused)
{
    StartAudio([](AudioManager::Settings& s) { s.sampleRate = 48000; });
    AudioSource& source = Source(&OneSecondClip());
    source.Play(-1.0);
    // Read after Play() and before any frame, so this is the clock that the queuing update sees.
    const uint64_t queuedAt = KitClock();
    Frames(30); // 0.5 s
    const uint64_t pausedAt = KitClock();
    Manager().SetApplicationPaused(true);
    // The kit's clock keeps running during the pause; without compensation the start would fall
    // inside these three seconds.
    Frames(180); // 3 s
    const uint64_t resumedAt = KitClock();
    Manager().SetApplicationPaused(false);
    // Half of the one-second delay is left at the resume, so two seconds of frames are enough to
    // reach the start.
    Frames(120);
    const int32_t start = StartOf(Events(), 0);
    ASSERT_GE(start, 0);
    // Requested one second after the update that queued it, plus every paused tick.
    EXPECT_EQ(int64_t(queuedAt) + 48000 + int64_t(resumedAt - pausedAt), int64_t(start));
    EXPECT_EQ(resumedAt - pausedAt, Manager().GetTotalPausedTicks());
}

TEST_F(AudioSourceTest, SettingThePauseFlagToItsValueChangesNothing)
{
    StartAudio();
    Manager().SetApplicationPaused(false);
    // Clearing a flag that is already clear must not count as the end of a pause.
    EXPECT_EQ(0u, Manager().GetTotalPausedTicks());
    Frames(3);
    const uint64_t pausedAt = KitClock();
    Manager().SetApplicationPaused(true);
    Frames(3);
    Manager().SetApplicationPaused(true); // again: the pause keeps its start
    Frames(3);
    const uint64_t resumedAt = KitClock();
    Manager().SetApplicationPaused(false);
    // The total spans all six paused frames. Had the second call begun the pause anew, only the
    // last three would be counted.
    EXPECT_EQ(resumedAt - pausedAt, Manager().GetTotalPausedTicks());
}

// ---- Listener ----------------------------------------------------------------------------------------

TEST_F(AudioSourceTest, TheListenerEnabledLastDrivesTheKitAndDisablingItHandsOver)
{
    StartAudio();
    // Both positions have a nonzero x, so the zeroed vector below cannot pass for an answer from
    // the kit.
    AudioListener& first = Add<AudioListener>("First", Vector3f{1, 0, 0});
    AudioListener& second = Add<AudioListener>("Second", Vector3f{7, 0, 0});
    EXPECT_EQ(&second, Manager().GetActiveListener());
    // The manager switches listeners at once, but the position is looked up in the kit only after
    // a frame has passed it on.
    Frame();
    Vector3 position{};
    Kit().get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
    EXPECT_EQ(7.0f, position.x);

    second.SetEnabled(false);
    EXPECT_EQ(&first, Manager().GetActiveListener());
    Frame();
    Kit().get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
    EXPECT_EQ(1.0f, position.x);
}

TEST_F(AudioSourceTest, AListenerMovedHalfAUnitInATenthOfASecondReportsFiveUnitsPerSecond)
{
    // Static so that the clock lambda can read it without a capture; the assignment below resets
    // it when the test runs more than once in a process.
    static double now = 0.0;
    now = 0.0;
    auto* time = static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    // Kept so that the slot can be given back at the end.
    GameManager* previous = GetManagerPtrBySlot(kTimeManagerSlot);
    SetManagerBySlot(kTimeManagerSlot, time);
    time->SetMonotonicClock([] { return now; });
    for (int frame = 0; frame < 3; ++frame) // past the nominal first steps
    {
        now += 0.1;
        time->Update();
    }
    ASSERT_NEAR(0.1f, time->GetDeltaTime(), 1e-6f);

    StartAudio();
    AudioListener& listener = Add<AudioListener>("Ear");
    // Gives the listener a first position to measure from, so its velocity is still zero.
    Frame();
    EXPECT_EQ(0.0f, Magnitude(listener.GetVelocity()));
    listener.GetGameObject().GetTransform()->SetPosition(Vector3f{0, 0, 0.5f});
    Frame();
    // 0.5 units / 0.1 seconds = 5 units per second along z.
    EXPECT_NEAR(5.0f, listener.GetVelocity().z, 1e-4f);
    EXPECT_NEAR(0.0f, listener.GetVelocity().x, 1e-6f);

    // The slot is restored before the time manager is deleted, so it never refers to a deleted
    // object.
    SetManagerBySlot(kTimeManagerSlot, previous);
    DeleteObject(time);
}

// ---- Under the kit's threads -------------------------------------------------------------------------

// Sources move, change their distances and rolloff, play, stop and go while the
// mixer thread asks for their rolloff frame after frame: it reads only what each
// spatial update published.
TEST_F(AudioSourceTest, StressSourcesChangeWhileTheMixerReadsTheirRolloff)
{
    StartAudio();
    AudioClip& clip = *MakeClip(WriteWav("loop.wav", StereoRamp(4800), 2));
    AudioListener& listener = Add<AudioListener>("Ear");
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 8; ++i)
    {
        AudioSource& source = Source(&clip, Vector3f{float(i), 0, 2});
        source.SetLoop(true);
        // Spreads the mode values 0, 1 and 2 over the eight sources.
        source.GetSettings().rolloffMode = i % 3;
        source.Play();
        sources.push_back(&source);
    }
    for (int frame = 0; frame < 240; ++frame)
    {
        // The listener walks from x = 0 to 12 and then jumps back, so distances change in small
        // steps and in large ones.
        listener.GetGameObject().GetTransform()->SetPosition(Vector3f{float(frame % 13), 0, 0});
        for (size_t i = 0; i < sources.size(); ++i)
        {
            AudioSource& source = *sources[i];
            // The minimum runs through 0 to 3, zero included, and the maximum through 10 to 16, so
            // the two never cross.
            source.SetMinDistance(float((frame + i) % 4));
            source.SetMaxDistance(10.0f + float(frame % 7));
            // The second key falls at 0.1, 0.4 or 0.7, always after the first, so the keys stay in
            // time order.
            Keyframe keys[] = {Keyframe(0.0f, 1.0f), Keyframe(float(frame % 3) * 0.3f + 0.1f, 0.2f)};
            source.GetSettings().rolloffCustomCurve.Assign(keys, keys + 2);
            // Offsetting by the index spreads the stops and plays over different frames. Source 0
            // stops at frame 0, while still only queued, then stops at 37 and plays again at 41. A
            // sum divisible by both numbers, as 0 is, counts as a stop.
            if ((frame + int(i)) % 37 == 0)
                source.Stop(true);
            else if ((frame + int(i)) % 41 == 0)
                source.Play();
        }
        Frame();
    }
    for (AudioSource* source : sources)
        source->Stop(true);
    // Runs two more updates after the stops, before teardown destroys the sources.
    Frames(2);
}
