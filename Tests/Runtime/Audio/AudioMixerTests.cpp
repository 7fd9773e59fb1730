// The mixer runtime over descriptions built by hand (no mixer assets exist): the
// snapshot curves, decibels to gain, muted groups, the output routing fallback,
// built-in effects the kit lacks, plug-in effects, wet and dry signals, the
// embedded fader, suspending on silence, and group volumes moving with a transition.

#include "Runtime/Audio/AudioEffects.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Core/Plugins/NativePluginRegistry.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace SoundSystem;

namespace
{
// Master (group 0, volume value 0) with two children; the second is muted.
AudioMixerConstant TwoGroupMixer()
{
    AudioMixerConstant constant;
    constant.valueCount = 2;
    AudioMixerConstant::Group master;
    master.guid[0] = 1;
    master.name = "Master";
    master.volumeValue = 0;
    AudioMixerConstant::Group music;
    music.guid[0] = 2;
    music.parent = 0;
    music.name = "Music";
    music.volumeValue = 1;
    AudioMixerConstant::Group muted = music;
    muted.guid[0] = 3;
    muted.name = "Muted";
    muted.mute = true;
    muted.volumeValue = -1;
    constant.groups = {master, music, muted};
    constant.snapshots = {{{0.0f, 0.0f}, {0, 0}}, {{-6.0f, -80.0f}, {0, 2}}};
    return constant;
}

AudioMixerSettings SettingsOf(const char* name, const AudioMixerConstant& constant)
{
    AudioMixerSettings settings;
    settings.name = name;
    settings.constant = &constant;
    return settings;
}

ChannelGroup* ParentOfMaster(AudioMixer& mixer)
{
    ChannelGroup* parent = nullptr;
    mixer.GetGroupChannelGroup(0)->getParentGroup(&parent);
    return parent;
}
} // namespace

TEST(AudioMixerCurves, SnapshotCurvesAndDecibelsToGain)
{
    EXPECT_FLOAT_EQ(0.5f, MixerInterpolate(AudioMixerConstant::kCurveLinear, 0.5f));
    EXPECT_FLOAT_EQ(0.5f, MixerInterpolate(AudioMixerConstant::kCurveSmoothStep, 0.5f));
    EXPECT_FLOAT_EQ(0.25f, MixerInterpolate(AudioMixerConstant::kCurveSquared, 0.5f));
    EXPECT_FLOAT_EQ(std::sqrt(0.5f), MixerInterpolate(AudioMixerConstant::kCurveSquareRoot, 0.5f));
    EXPECT_EQ(1.0f, MixerInterpolate(AudioMixerConstant::kCurveBrickwallStart, 1e-6f));
    EXPECT_EQ(0.0f, MixerInterpolate(AudioMixerConstant::kCurveBrickwallEnd, 0.99f));
    EXPECT_EQ(0.0f, MixerInterpolate(17, 0.5f));

    EXPECT_EQ(0.0f, MixerDecibelsToGain(-80.0f));
    EXPECT_EQ(0.0f, MixerDecibelsToGain(-120.0f));
    EXPECT_NEAR(1.0f, MixerDecibelsToGain(0.0f), 1e-6f);
    EXPECT_NEAR(0.5012f, MixerDecibelsToGain(-6.0f), 2e-3f);
    EXPECT_NEAR(2.0f, MixerDecibelsToGain(6.0206f), 5e-3f);
    EXPECT_EQ(1.0f, MixerMeterCoefficient(0.5f, 0.0f));
}

TEST_F(AudioTest, AMutedGroupAnswersTheMuteGroupAndOthersTheirOwn)
{
    StartAudio();
    const AudioMixerConstant constant = TwoGroupMixer();
    AudioMixer mixer(SettingsOf("Mix", constant));
    const uint32_t music[4] = {2, 0, 0, 0};
    const uint32_t muted[4] = {3, 0, 0, 0};
    const uint32_t unknown[4] = {9, 0, 0, 0};
    EXPECT_EQ("Music", NameOf(mixer.FindGroup(music)));
    EXPECT_EQ("MuteGroup", NameOf(mixer.FindGroup(muted)));
    EXPECT_EQ(nullptr, mixer.FindGroup(unknown));
    // Without an output mixer the master goes under the manager's group.
    EXPECT_EQ(Manager().GetChannelGroup_FX_UseVolume(), ParentOfMaster(mixer));
}

TEST_F(AudioTest, AnUnknownOutputGroupIsLoggedAndTheMasterRoutesToTheManagersGroup)
{
    StartAudio();
    const AudioMixerConstant constant = TwoGroupMixer();
    AudioMixer output(SettingsOf("Output", constant));
    AudioMixerSettings settings = SettingsOf("Voices", constant);
    settings.outputMixer = &output;
    settings.outputGroupGuid[0] = 42;
    AudioMixer mixer(settings);
    LogCapture log;
    ASSERT_TRUE(mixer.EnsureInitialized());
    EXPECT_TRUE(log.Contains("Invalid AudioMixerGroup output for mixer: Voices, routing directly to device output."));
    EXPECT_EQ(Manager().GetChannelGroup_FX_UseVolume(), ParentOfMaster(mixer));
}

TEST_F(AudioTest, ATransitionMovesGroupGainsByEachValuesCurve)
{
    StartAudio();
    const AudioMixerConstant constant = TwoGroupMixer();
    AudioMixer mixer(SettingsOf("Mix", constant));
    ASSERT_TRUE(mixer.EnsureInitialized());
    EXPECT_NEAR(1.0f, mixer.GetGroupGain(1), 1e-6f);
    mixer.TransitionToSnapshot(1, 1.0f);
    mixer.Update(0.5f, 0.0f);
    EXPECT_NEAR(-3.0f, mixer.GetCurrentValue(0), 1e-5f);  // linear
    EXPECT_NEAR(-20.0f, mixer.GetCurrentValue(1), 1e-5f); // squared: a quarter of the way
    mixer.Update(0.5f, 0.0f);
    EXPECT_EQ(0.0f, mixer.GetGroupGain(1)); // −80 dB is silence
    float volume = 0.0f;
    mixer.GetGroupChannelGroup(1)->getVolume(&volume);
    EXPECT_EQ(1.0f, volume) << "the fader carries the gain, not the channel group";
}

// A group's gain reaches the signal once: a group at -6 dB halves what it plays.
TEST_F(AudioTest, AGroupsVolumeIsAppliedOnce)
{
    StartAudio();
    AudioMixerConstant constant = TwoGroupMixer();
    constant.snapshots = {{{0.0f, -6.0206f}, {0, 0}}};
    AudioMixer mixer(SettingsOf("Mix", constant));
    ASSERT_TRUE(mixer.EnsureInitialized());
    AudioClip& clip = *MakeClip(WriteWav("half.wav", std::vector<float>(2 * 4 * 48000, 0.5f), 2));
    PlayClip(clip, mixer.GetGroupChannelGroup(1));
    for (int frame = 0; frame < 180; ++frame) // past the peak meter's fall from the first ramp
    {
        Frame();
        mixer.Update(1.0f / 60.0f, 0.0f);
    }
    EXPECT_NEAR(0.25f, mixer.GetGroupFader(0).peakBlockMax[0], 1e-3f);
}

TEST_F(AudioTest, ATransitionThatInterruptsAnotherBlendsFromTheCapturedValuesLinearly)
{
    StartAudio();
    const AudioMixerConstant constant = TwoGroupMixer();
    AudioMixer mixer(SettingsOf("Mix", constant));
    ASSERT_TRUE(mixer.EnsureInitialized());
    mixer.TransitionToSnapshot(1, 1.0f);
    mixer.Update(0.5f, 0.0f);
    ASSERT_NEAR(-20.0f, mixer.GetCurrentValue(1), 1e-5f); // squared: a quarter of the way
    // Half-way there, a new transition starts from -20 dB: linear, not squared.
    mixer.TransitionToSnapshot(1, 1.0f);
    mixer.Update(0.5f, 0.0f);
    EXPECT_NEAR(-50.0f, mixer.GetCurrentValue(1), 1e-5f);
    mixer.Update(0.5f, 0.0f);
    // Once a transition has finished, the next one follows its snapshot's curves again.
    mixer.TransitionToSnapshot(0, 1.0f);
    mixer.Update(1.0f, 0.0f);
    mixer.TransitionToSnapshot(1, 1.0f);
    mixer.Update(0.5f, 0.0f);
    EXPECT_NEAR(-20.0f, mixer.GetCurrentValue(1), 1e-5f);
}

TEST_F(AudioTest, BuiltInEffectTypesTheKitLacksLogBothErrors)
{
    StartAudio();
    AudioMixerConstant constant = TwoGroupMixer();
    AudioMixerConstant::Effect lowpass;
    lowpass.kind = 7;
    constant.effects = {lowpass};
    AudioMixer mixer(SettingsOf("Mix", constant));
    LogCapture log;
    ASSERT_TRUE(mixer.EnsureInitialized());
    EXPECT_TRUE(log.Contains("Could not initialise internal audio effect"));
    EXPECT_TRUE(log.Contains("AudioMixer: Instantiation of DSP effect of type 7 failed. The target platform does not "
                             "seem to support it."));
    EXPECT_EQ(nullptr, mixer.GetEffectDSP(0));
}

// ---- The duck volume ----

namespace
{
// Runs one block of a constant input and side chain through a fresh compressor.
struct DuckCase
{
    const char* name;
    float threshold;
    float ratio;
    float knee;
    float makeUp;
    float sidechain;
    float expectedGain;
};

float DuckGainOf(const DuckCase& c)
{
    std::vector<float> sidechain(8, c.sidechain);
    DuckVolume duck(48000, sidechain.data());
    duck.SetParameter(DuckVolume::kThreshold, c.threshold);
    duck.SetParameter(DuckVolume::kRatio, c.ratio);
    duck.SetParameter(DuckVolume::kKnee, c.knee);
    duck.SetParameter(DuckVolume::kMakeUpGain, c.makeUp);
    duck.SetParameter(DuckVolume::kAttackTime, 0.0f); // the envelope follows at once
    const std::vector<float> in(8, 0.5f);
    std::vector<float> out(8, 0.0f);
    duck.Process(in.data(), out.data(), 4, 2);
    for (float left : sidechain)
        EXPECT_EQ(0.0f, left) << c.name << ": the side chain is emptied";
    EXPECT_NEAR(20.0f * std::log10(out.back() / 0.5f), duck.GainDecibels(), 1e-3f) << c.name;
    return out.back() / 0.5f;
}
} // namespace

TEST(DuckVolume, TheGainFollowsTheSideChainThroughTheKnee)
{
    const DuckCase cases[] = {
        // A silent side chain leaves only the make-up gain.
        {"quiet", -10.0f, 2.0f, 10.0f, 6.0f, 0.0f, std::pow(10.0f, 6.0f / 20.0f)},
        // Full-scale side chain 10 dB over the threshold sits on the knee's top:
        // the full ratio, 10^((1/2 − 1) / 2 · 1).
        {"above the knee", -10.0f, 2.0f, 10.0f, 0.0f, 1.0f, std::pow(10.0f, -0.25f)},
        // At the threshold, in the middle of a 10 dB knee: x' = 10.
        {"in the knee", 0.0f, 2.0f, 10.0f, 0.0f, 1.0f, std::pow(10.0f, 100.0f * -0.5f * 0.0125f / 10.0f)},
        // Ratio 1 never reduces.
        {"ratio 1", -40.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const DuckCase& c : cases)
        EXPECT_NEAR(c.expectedGain, DuckGainOf(c), 1e-4f) << c.name;
}

TEST(DuckVolume, ParametersAreClampedAndUnknownOnesRefused)
{
    DuckVolume duck(48000, nullptr);
    EXPECT_EQ(-10.0f, duck.GetParameter(DuckVolume::kThreshold)); // the default
    EXPECT_TRUE(duck.SetParameter(DuckVolume::kRatio, 100.0f));
    EXPECT_EQ(10.0f, duck.GetParameter(DuckVolume::kRatio));
    EXPECT_FALSE(duck.SetParameter(DuckVolume::kKnee, std::nanf("")));
    EXPECT_EQ(10.0f, duck.GetParameter(DuckVolume::kKnee));
    EXPECT_FALSE(duck.SetParameter(DuckVolume::kParameterCount, 1.0f));
    // The release is slower than the attack: after a loud block, silence keeps
    // the envelope up for a while.
    std::vector<float> loud(96, 1.0f), silent(96, 0.0f), out(96);
    duck.SetParameter(DuckVolume::kSidechainMix, 0.0f); // the input itself drives it
    duck.Process(loud.data(), out.data(), 48, 2);
    const float afterLoud = duck.EnvelopeDecibels();
    duck.Process(silent.data(), out.data(), 48, 2);
    EXPECT_GT(duck.EnvelopeDecibels(), afterLoud - 1.0f);
}

TEST_F(AudioTest, ADuckEffectTakesItsParametersFromTheSnapshot)
{
    StartAudio();
    AudioMixerConstant constant = TwoGroupMixer();
    constant.valueCount = 3;
    constant.snapshots = {{{0.0f, 0.0f, -30.0f}, {0, 0, 0}}};
    AudioMixerConstant::Effect duck;
    duck.kind = AudioMixerConstant::kDuckVolume;
    duck.group = 1;
    duck.parameterValues = {2}; // the threshold
    constant.effects = {duck};
    AudioMixer mixer(SettingsOf("Mix", constant));
    ASSERT_TRUE(mixer.EnsureInitialized());
    DSP* unit = mixer.GetEffectDSP(0);
    ASSERT_NE(nullptr, unit);
    float threshold = 0.0f;
    ASSERT_EQ(kOK, unit->getParameter(DuckVolume::kThreshold, &threshold, nullptr, 0));
    EXPECT_EQ(-30.0f, threshold);
}

// ---- Plug-in effects, wet and dry signals, faders ----

namespace
{
int32_t MixerCopyThrough(AudioEffectState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    std::memcpy(out, in, sizeof(float) * length * uint32_t(inChannels));
    return 0;
}

AudioEffectDefinition MakePlugin(const char* name, uint64_t flags)
{
    AudioEffectDefinition definition{};
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.paramStructSize = sizeof(AudioEffectParameterDefinition);
    definition.flags = flags;
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.process = &MixerCopyThrough;
    return definition;
}

AudioEffectDefinition gGate = MakePlugin("Gate", 0);
AudioEffectDefinition gKeyed = MakePlugin("Keyed", AudioEffectDefinition::kFlagSideChainTarget);
AudioEffectDefinition* gPluginEffects[] = {&gGate, &gKeyed};

int32_t MixerTestPlugin(AudioEffectDefinition*** definitions)
{
    *definitions = gPluginEffects;
    return 2;
}

class AudioMixerEffectsTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        NativePluginRegistry::Register(&MixerTestPlugin);
    }
    void TearDown() override
    {
        NativePluginRegistry::Unregister(&MixerTestPlugin);
        AudioTest::TearDown();
    }
    static AudioMixerConstant::Effect Effect(int32_t kind, int32_t group, const char* plugin = "")
    {
        AudioMixerConstant::Effect effect;
        effect.kind = kind;
        effect.group = group;
        effect.pluginName = plugin;
        return effect;
    }
};
} // namespace

TEST_F(AudioMixerEffectsTest, PluginEffectsLearnTheirGroupsMuteAndSideChainTargetsGetABuffer)
{
    StartAudio();
    AudioMixerConstant constant = TwoGroupMixer();
    AudioMixerConstant::Effect send = Effect(AudioMixerConstant::kSend, 1);
    send.sendTarget = 2;
    constant.effects = {Effect(0, 1, "Gate"), Effect(1000, 2, "Gate"), Effect(0, 2, "Keyed"), send};
    AudioMixer mixer(SettingsOf("Mix", constant));
    ASSERT_TRUE(mixer.EnsureInitialized());
    for (int32_t e = 0; e < 3; ++e)
        ASSERT_NE(nullptr, mixer.GetEffectDSP(e)) << e;
    const AudioEffectState* music = GetEffectState(mixer.GetEffectDSP(0));
    const AudioEffectState* muted = GetEffectState(mixer.GetEffectDSP(1));
    const AudioEffectState* keyed = GetEffectState(mixer.GetEffectDSP(2));
    EXPECT_EQ(0u, music->flags & AudioEffectState::kFlagMuted);
    EXPECT_EQ(uint32_t(AudioEffectState::kFlagMuted), muted->flags & AudioEffectState::kFlagMuted);
    EXPECT_EQ(nullptr, music->sideChainBuffer);
    // The side-chain target has a buffer, so a send may feed it.
    EXPECT_NE(nullptr, keyed->sideChainBuffer);
    EXPECT_EQ(uint32_t(AudioEffectState::kFlagSideChainTarget), keyed->flags & AudioEffectState::kFlagSideChainTarget);
    EXPECT_NE(nullptr, mixer.GetEffectDSP(3));
}

TEST_F(AudioMixerEffectsTest, AnEffectsWetLevelSplitsItsOutputFromTheDrySignalAroundIt)
{
    StartAudio();
    struct Case
    {
        const char* name;
        float wetDecibels;
        int32_t pairedValue; // -1 none
        float pairedDecibels;
    };
    const Case cases[] = {
        {"full wet", 0.0f, -1, 0.0f},
        {"half wet", -6.0206f, -1, 0.0f},
        {"half wet, paired at half", -6.0206f, 3, -6.0206f},
        {"silent wet", -80.0f, -1, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioMixerConstant constant = TwoGroupMixer();
        constant.valueCount = 4;
        constant.snapshots = {{{0.0f, 0.0f, c.wetDecibels, c.pairedDecibels}, {0, 0, 0, 0}}};
        AudioMixerConstant::Effect gate = Effect(0, 1, "Gate");
        gate.wetLevelValue = 2;
        gate.pairedLevelValue = c.pairedValue;
        constant.effects = {gate, Effect(0, 1, "Gate")};
        AudioMixer mixer(SettingsOf("Mix", constant));
        ASSERT_TRUE(mixer.EnsureInitialized());
        DSPConnection* wet = mixer.GetWetConnection(0);
        DSPConnection* dry = mixer.GetDryConnection(0);
        ASSERT_NE(nullptr, wet);
        ASSERT_NE(nullptr, dry);
        // The dry way starts where the effect's input does and ends where its output goes.
        DSP* effect = mixer.GetEffectDSP(0);
        DSP* effectInput = nullptr;
        DSP* dryInput = nullptr;
        DSP* wetOutput = nullptr;
        DSP* dryOutput = nullptr;
        effect->getInput(0, &effectInput, nullptr);
        dry->getInput(&dryInput);
        wet->getOutput(&wetOutput);
        dry->getOutput(&dryOutput);
        EXPECT_EQ(effectInput, dryInput);
        EXPECT_EQ(wetOutput, dryOutput);
        EXPECT_EQ(mixer.GetEffectDSP(1), wetOutput);

        const float gain = MixerDecibelsToGain(c.wetDecibels);
        const float paired = c.pairedValue >= 0 ? MixerDecibelsToGain(c.pairedDecibels) : 1.0f;
        float wetMix = -1.0f;
        float dryMix = -1.0f;
        wet->getMix(&wetMix);
        dry->getMix(&dryMix);
        EXPECT_NEAR(gain, wetMix, 1e-6f);
        EXPECT_NEAR((1.0f - gain) * paired, dryMix, 1e-6f);
        // An effect without a wet level has no dry way.
        EXPECT_EQ(nullptr, mixer.GetDryConnection(1));
    }
}

TEST_F(AudioMixerEffectsTest, AnEmbeddedFaderTakesTheGroupsGainOverFromItsVuFader)
{
    StartAudio();
    AudioMixerConstant constant = TwoGroupMixer();
    constant.snapshots = {{{0.0f, -6.0206f}, {0, 0}}};
    constant.effects = {Effect(AudioMixerConstant::kEmbeddedFader, 1)};
    AudioMixer mixer(SettingsOf("Mix", constant));
    ASSERT_TRUE(mixer.EnsureInitialized());
    // The VU record no longer applies the gain (nor, without meters, has a unit);
    // the master's, which meters, keeps both.
    EXPECT_FALSE(mixer.GetGroupFader(1).active);
    EXPECT_TRUE(mixer.GetGroupFader(0).active);
    char name[32] = {};
    ASSERT_NE(nullptr, mixer.GetEffectDSP(0));
    mixer.GetEffectDSP(0)->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ("EmbeddedFader", name);
    DSP* above = nullptr;
    mixer.GetEffectDSP(0)->getOutput(0, &above, nullptr);
    DSP* head = nullptr;
    ChannelGroup* parent = nullptr;
    mixer.GetGroupChannelGroup(1)->getParentGroup(&parent);
    parent->getDSPHead(&head);
    EXPECT_EQ(head, above) << "no VU fader above the embedded one";
    EXPECT_NEAR(0.5f, mixer.GetGroupGain(1), 2e-3f); // the embedded record's target
    EXPECT_EQ(1.0f, mixer.GetGroupFader(1).targetGain.load());
}

TEST_F(AudioTest, AMixerThatSuspendsOnSilenceMeasuresItsMastersLevelAndSleepsWhenNothingPlays)
{
    StartAudio();
    const AudioMixerConstant constant = TwoGroupMixer();
    AudioMixerSettings settings = SettingsOf("Mix", constant);
    settings.suspendOnSilence = true;
    AudioMixer quiet(settings);
    ASSERT_TRUE(quiet.EnsureInitialized());
    EXPECT_TRUE(quiet.GetGroupFader(0).groupMetering);
    EXPECT_FALSE(quiet.GetGroupFader(1).groupMetering);
    DSP* head = nullptr;
    quiet.GetGroupChannelGroup(0)->getDSPHead(&head);
    bool active = true;
    head->getActive(&active);
    EXPECT_FALSE(active) << "the build's update found nothing playing";
    EXPECT_EQ(-1, quiet.GetGroupFader(0).holdSamples.load());

    AudioMixer awake(SettingsOf("Awake", constant)); // no suspending: no group level
    ASSERT_TRUE(awake.EnsureInitialized());
    EXPECT_FALSE(awake.GetGroupFader(0).groupMetering);
    awake.GetGroupChannelGroup(0)->getDSPHead(&head);
    head->getActive(&active);
    EXPECT_TRUE(active);
}

TEST_F(AudioTest, TheMastersFaderMetersWhatItsGroupsPlay)
{
    StartAudio();
    const AudioMixerConstant constant = TwoGroupMixer();
    AudioMixerSettings settings = SettingsOf("Mix", constant);
    settings.suspendOnSilence = true;
    AudioMixer mixer(settings);
    ASSERT_TRUE(mixer.EnsureInitialized());
    AudioClip& clip = *MakeClip(WriteWav("half.wav", std::vector<float>(2 * 48000, 0.5f), 2));
    PlayClip(clip, mixer.GetGroupChannelGroup(1));
    for (int frame = 0; frame < 10; ++frame)
    {
        Frame();
        mixer.Update(1.0f / 60.0f, 0.0f);
    }
    const AudioMixer::Fader& master = mixer.GetGroupFader(0);
    EXPECT_NEAR(0.5f, master.peakBlockMax[0], 1e-3f);
    EXPECT_NEAR(0.5f, master.peakBlockMax[1], 1e-3f);
    EXPECT_EQ(0.0f, master.peakBlockMax[2]) << "channels the output lacks stay silent";
    EXPECT_GT(master.rmsBlockMax[0], 0.0f);
    EXPECT_LE(master.rmsBlockMax[0], 0.25f + 1e-4f); // the power averages up toward 0.5²
    EXPECT_GT(master.groupLevel, 0.0f);
    EXPECT_LE(master.groupLevel, 0.25f + 1e-4f);
    // The other groups do not meter.
    EXPECT_EQ(0.0f, mixer.GetGroupFader(1).peakBlockMax[0]);
}

// The master's held peak stays at the loudest peak for two seconds of samples,
// then falls by 10^(-0.5 / rate) per sample (10 dB a second), while the plain
// peak reading decays on its own from the first silent sample.
TEST_F(AudioTest, TheMastersHeldPeakStaysTwoSecondsThenFallsTenDecibelsASecond)
{
    StartAudio();
    const AudioMixerConstant constant = TwoGroupMixer();
    AudioMixer mixer(SettingsOf("Mix", constant));
    ASSERT_TRUE(mixer.EnsureInitialized());
    const AudioMixer::Fader& master = mixer.GetGroupFader(0);
    ASSERT_EQ(48000, SoundFiles::kRate);
    EXPECT_EQ(2 * 48000, master.holdLength);
    EXPECT_NEAR(std::pow(10.0f, -0.5f / 48000.0f), master.releaseFactor, 1e-7f);

    AudioClip& clip = *MakeClip(WriteWav("blip.wav", std::vector<float>(2 * 4800, 0.5f), 2));
    PlayClip(clip, mixer.GetGroupChannelGroup(1));
    const auto run = [&](double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.02)
        {
            Frame(0.02);
            mixer.Update(0.02f, 0.0f);
        }
    };
    run(0.1 + 1.5); // the 0.1 s blip, then 1.5 s of silence
    EXPECT_NEAR(0.5f, master.heldPeak[0], 1e-3f) << "still held";
    EXPECT_LT(master.peakBlockMax[0], 0.1f) << "the plain peak fell";
    run(1.5); // 1 s past the hold
    EXPECT_NEAR(0.5f * std::pow(10.0f, -0.5f), master.heldPeak[0], 0.01f);
    EXPECT_EQ(0.0f, master.heldPeak[2]) << "channels the output lacks stay silent";
    EXPECT_EQ(0.0f, mixer.GetGroupFader(1).heldPeak[0]) << "the other groups do not meter";
}

TEST_F(AudioTest, ASendsLevelRampsAcrossABlockInsteadOfJumping)
{
    StartAudio();
    AudioMixerConstant constant = TwoGroupMixer();
    constant.groups[2].mute = false; // a bus beside the music, with the receive
    constant.groups[2].name = "Bus";
    constant.valueCount = 3;
    constant.snapshots = {{{0.0f, 0.0f, 0.0f}, {0, 0, 0}}};
    constant.exposedValues = {2};
    AudioMixerConstant::Effect receive;
    receive.kind = AudioMixerConstant::kReceive;
    receive.group = 2;
    AudioMixerConstant::Effect send;
    send.kind = AudioMixerConstant::kSend;
    send.group = 1;
    send.sendTarget = 0;
    send.wetLevelValue = 2;
    constant.effects = {receive, send};
    AudioMixer mixer(SettingsOf("Mix", constant));
    ASSERT_TRUE(mixer.EnsureInitialized());
    ASSERT_NE(nullptr, mixer.GetEffectDSP(1));
    AudioClip& clip = *MakeClip(WriteWav("half.wav", std::vector<float>(2 * 48000, 0.5f), 2));
    PlayClip(clip, mixer.GetGroupChannelGroup(1));
    for (int frame = 0; frame < 6; ++frame)
        Frame();
    mixer.SetExposedValue(0, -6.0206f); // the send falls to half its level
    mixer.Update(0.0f, 0.0f);
    for (int frame = 0; frame < 6; ++frame)
        Frame();
    mixer.Release();
    const std::vector<float> mix = StopAndReadRecording();

    // The music (0.5) with the send's copy at full level is 1.0, at half level 0.75;
    // the block in which the level changed steps down evenly between them.
    // (A send whose level falls to silence is bypassed at once instead.)
    const float half = 0.5f + 0.5f * MixerDecibelsToGain(-6.0206f);
    ASSERT_FALSE(mix.empty());
    EXPECT_NEAR(1.0f, mix[0], 1e-4f);
    EXPECT_NEAR(half, mix[mix.size() - 2], 1e-4f);
    std::vector<float> between;
    for (size_t i = 0; i < mix.size(); i += 2)
    {
        if (mix[i] > half + 1e-4f && mix[i] < 1.0f - 1e-4f)
            between.push_back(mix[i]);
    }
    ASSERT_GT(between.size(), 8u);
    const float step = between[0] - between[1];
    EXPECT_GT(step, 0.0f);
    for (size_t i = 1; i < between.size(); ++i)
        EXPECT_NEAR(step, between[i - 1] - between[i], 1e-5f) << i;
}
