/*
 * Feeds hand-built effect definitions through the plug-in registry and checks what the audio
 * manager makes of them. The fixture registers two entry points, each handing out a static array
 * of definitions whose create and process callbacks record their calls in globals.
 * RefreshEffectDefinitions turns those arrays into a list of references, and InstantiateEffect
 * turns one reference into a unit that can join a channel group. All definitions share one
 * parameter table, which SetUp refills before each test.
 */
#include "Runtime/Audio/AudioEffects.h"
#include "Runtime/Core/Plugins/NativePluginRegistry.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"

#include <cstring>

using namespace SoundSystem;

namespace
{
// Holds a copy of the state, so a test can check its fields after the create callback has
// returned.
AudioEffectState gCreatedState{};
int gProcessed = 0;

int32_t RecordCreate(AudioEffectState* state)
{
    gCreatedState = *state;
    return 0;
}

// The length counts frames, so the loop covers length times inChannels interleaved values: 4
// stereo frames are 8 floats. The output channel count is ignored, so the output must have room
// for as many channels as the input.
int32_t Halve(AudioEffectState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    ++gProcessed;
    for (uint32_t i = 0; i < length * uint32_t(inChannels); ++i)
        out[i] = in[i] * 0.5f;
    return 0;
}

AudioEffectParameterDefinition gParameters[2] = {};

// The definition starts zeroed and the copy stops one byte short of the name's size, so a longer
// name is cut but still ends in a null.
AudioEffectDefinition MakeDefinition(const char* name, int32_t parameters, uint64_t flags)
{
    AudioEffectDefinition definition{};
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.paramStructSize = sizeof(AudioEffectParameterDefinition);
    definition.numParameters = parameters;
    definition.flags = flags;
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.create = &RecordCreate;
    definition.process = &Halve;
    definition.parameterDefinitions = gParameters;
    return definition;
}

AudioEffectDefinition gFirstEcho = MakeDefinition("Echo", 1, 0);
// Shares its name with gFirstEcho; the parameter count, 2 against 1, tells a test which of them
// was listed.
AudioEffectDefinition gSecondEcho = MakeDefinition("Echo", 2, 0);
AudioEffectDefinition gHalver = MakeDefinition("Halver", 0, AudioEffectDefinition::kFlagSideChainTarget);
AudioEffectDefinition* gFirstPlugin[] = {&gFirstEcho};
AudioEffectDefinition* gSecondPlugin[] = {&gSecondEcho, &gHalver};

int32_t FirstPlugin(AudioEffectDefinition*** definitions)
{
    *definitions = gFirstPlugin;
    return 1;
}

int32_t SecondPlugin(AudioEffectDefinition*** definitions)
{
    *definitions = gSecondPlugin;
    return 2;
}

class AudioEffectsTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // The table outlives each test, so it is cleared before the named fields are filled in;
        // the fields not set here read as zero.
        std::memset(gParameters, 0, sizeof(gParameters));
        std::strcpy(gParameters[0].name, "Delay");
        std::strcpy(gParameters[0].unit, "ms");
        gParameters[0].description = "The echo's delay";
        gParameters[0].max = 1000.0f;
        gParameters[0].defaultValue = 250.0f;
        std::strcpy(gParameters[1].name, "Wet");
        gParameters[1].description = nullptr;
        NativePluginRegistry::Register(&FirstPlugin);
        // Registered after FirstPlugin, so its Echo is the duplicate that the listing drops.
        NativePluginRegistry::Register(&SecondPlugin);
    }
    void TearDown() override
    {
        NativePluginRegistry::Unregister(&FirstPlugin);
        // A test may already have unregistered this entry point, so the call has to tolerate one
        // that is no longer there.
        NativePluginRegistry::Unregister(&SecondPlugin);
        AudioTest::TearDown();
    }
};
} // namespace

TEST_F(AudioEffectsTest, TwoPluginsNamingOneEffectListTheFirst)
{
    AudioManager& manager = StartAudio();
    int32_t count = 0;
    EffectDefinitionRef** refs = manager.RefreshEffectDefinitions(count);
    // Three definitions are offered, but the two named Echo share one entry, which leaves Echo and
    // Halver.
    ASSERT_EQ(2, count);
    EXPECT_STREQ("Echo", refs[0]->effect->definition.name);
    EXPECT_EQ(1, refs[0]->effect->definition.numParameters);
    EXPECT_STREQ("Halver", refs[1]->effect->definition.name);
    const DSPParameterDesc& delay = refs[0]->effect->kitParameters[0];
    EXPECT_STREQ("Delay", delay.name);
    EXPECT_STREQ("ms", delay.label);
    EXPECT_STREQ("The echo's delay", delay.description);
    EXPECT_FLOAT_EQ(250.0f, delay.defaultValue);
    // A second refresh finds the same entries.
    EXPECT_EQ(refs, manager.RefreshEffectDefinitions(count));
    EXPECT_EQ(2, count);
}

TEST_F(AudioEffectsTest, AParameterWithoutADescriptionReadsAsEmpty)
{
    // Converted directly rather than through the manager's list, so the test releases the
    // reference itself.
    EffectDefinitionRef* ref = ConvertEffectDefinition(MakeDefinition("Two", 2, 0));
    ASSERT_NE(nullptr, ref->effect);
    EXPECT_STREQ("The echo's delay", ref->effect->kitParameters[0].description);
    EXPECT_STREQ("", ref->effect->kitParameters[1].description);
    ReleaseEffectDefinition(ref);
}

TEST_F(AudioEffectsTest, AUnitGetsTheHostsStateAndKeepsWorkingAfterItsPluginLeaves)
{
    AudioManager& manager = StartAudio();
    int32_t count = 0;
    EffectDefinitionRef** refs = manager.RefreshEffectDefinitions(count);
    ASSERT_EQ(2, count);
    float sideChain[2048] = {};
    DSP* unit = InstantiateEffect(*refs[1], &Kit(), nullptr, sideChain, nullptr);
    ASSERT_NE(nullptr, unit);
    EXPECT_EQ(80u, gCreatedState.structSize);
    EXPECT_EQ(0x10300u, gCreatedState.hostVersion);
    EXPECT_EQ(&GetAudioHostState(), gCreatedState.host);
    // Ties the named flag to the literal bit 8 in the state that the create callback received.
    EXPECT_EQ(uint32_t(AudioEffectState::kFlagSideChainTarget), gCreatedState.flags & 8u);
    EXPECT_EQ(48000u, gCreatedState.sampleRate);

    // The plug-in that offered it goes; its unit filters on.
    NativePluginRegistry::Unregister(&SecondPlugin);
    manager.RefreshEffectDefinitions(count);
    EXPECT_EQ(1, count);
    ASSERT_EQ(kOK, manager.GetChannelGroup_FX_UseVolume()->addDSP(unit, nullptr));
    AudioClip* clip = MakeClip(WriteWav("half.wav", std::vector<float>(9600, 0.5f), 2));
    PlayClip(*clip);
    // Restarted here so that only blocks processed during the following frames count.
    gProcessed = 0;
    Frames(10);
    EXPECT_GT(gProcessed, 0);
    std::vector<OutputEvent> events;
    const std::vector<float> mix = StopAndReadRecording(&events);
    ASSERT_FALSE(events.empty());
    // The recording is interleaved stereo, so an event at frame 100 gives index 210, the left
    // value of frame 105. The clip's 0.5 passes through Halve once and arrives as 0.25.
    EXPECT_FLOAT_EQ(0.25f, mix[events[0].sample * 2 + 10]);
}
