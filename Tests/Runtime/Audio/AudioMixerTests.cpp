// The mixer runtime over descriptions built by hand (no mixer assets exist): the
// snapshot curves, decibels to gain, muted groups, the output routing fallback,
// built-in effects the kit lacks, and group volumes moving with a transition.

#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>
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
    float volume = 1.0f;
    mixer.GetGroupChannelGroup(1)->getVolume(&volume);
    EXPECT_EQ(0.0f, volume);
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
