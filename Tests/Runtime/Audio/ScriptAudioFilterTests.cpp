// Script audio filters: behaviours whose OnAudioFilterRead processes a block on the
// kit's mixer thread. A disabled or failing script leaves the block as the kit
// gave it, blocks of another size get arrays of their own, a listener's filter
// processes the whole mix, and a filter's unit is released only once no read of
// it runs.

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptAudioFilter.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tools/Audio/SoundFiles.h"
#include "Tests/Support/TemporaryFolder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace SoundSystem;

namespace AudioFilterTests
{
// Halves every sample and remembers the arrays it was handed.
struct Halver : RovedEngine::MonoBehaviour
{
    // The tests compare these pointers to see whether two reads got the same array; they don't
    // read samples through them.
    static inline std::vector<ri2var::Array<float>*> s_Arrays;
    void OnAudioFilterRead(ri2var::Array<float>* data, int32_t)
    {
        s_Arrays.push_back(data);
        // Works in place: the array handed in also carries the result back to the unit.
        for (int32_t i = 0; i < data->get_Length(); ++i)
            data->Data()[i] *= 0.5f;
    }
    static void Describe(ri2var::ClassBuilder<Halver>& c)
    {
        using Self = Halver;
        c.Name("AudioFilterTests", "Halver").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(OnAudioFilterRead);
    }
};

// Clears the block, then throws.
struct Thrower : RovedEngine::MonoBehaviour
{
    void OnAudioFilterRead(ri2var::Array<float>* data, int32_t)
    {
        // Clearing first makes a leak visible: if the array were copied out despite the exception,
        // the output would hold zeros and not the test's marker.
        for (int32_t i = 0; i < data->get_Length(); ++i)
            data->Data()[i] = 0.0f;
        ri2var::Throw<System::InvalidOperationException>("filter failed");
    }
    static void Describe(ri2var::ClassBuilder<Thrower>& c)
    {
        using Self = Thrower;
        c.Name("AudioFilterTests", "Thrower").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(OnAudioFilterRead);
    }
};

// Takes its time inside the read.
struct Slow : RovedEngine::MonoBehaviour
{
    // The two flags bracket the sleep: s_Inside without s_Done means a read is still running. They
    // are atomic because the read and the test run on different threads.
    static inline std::atomic<bool> s_Inside{false};
    static inline std::atomic<bool> s_Done{false};
    void OnAudioFilterRead(ri2var::Array<float>*, int32_t)
    {
        s_Inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s_Done = true;
    }
    static void Describe(ri2var::ClassBuilder<Slow>& c)
    {
        using Self = Slow;
        c.Name("AudioFilterTests", "Slow").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(OnAudioFilterRead);
    }
};

void DescribeAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<Halver>().Add<Thrower>().Add<Slow>();
}
// SetUp lists the assembly under this same name, so the two must be changed together.
const ri2var::AssemblyDefinition kAssembly{"AudioFilterTests.dll", &DescribeAssembly};
} // namespace AudioFilterTests

namespace
{
using AudioFilterTests::Halver;
using AudioFilterTests::Slow;
using AudioFilterTests::Thrower;

// A global, because the clock handed to the output is a lambda without captures and its context
// pointer is null.
double gAudioClock = 0.0;

class ScriptAudioFilterTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        static const bool registered = (ri2var::RegisterAssembly(AudioFilterTests::kAssembly), true);
        (void)registered;
        // Registered and listed before the base SetUp, so the assembly is known when the scripting
        // side starts.
        m_ExtraAssemblies.push_back("AudioFilterTests.dll");
        EnsureLoadingTestSetup(); // the file system the kit opens clips through
        ScriptTest::SetUp();
        Halver::s_Arrays.clear();
        gAudioClock = 0.0;
        // The output gets its clock and recording path before ApplySettings below brings the
        // manager up with them.
        ConfigureNoSoundOutput([](void*) { return gAudioClock; }, nullptr, (m_Folder / "mix.wav").c_str());
        m_Audio = static_cast<AudioManager*>(
            Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Audio->ResetToDefaults();
        m_Audio->ApplySettings();
        InstallScriptAudioFilterHooks();
    }
    void TearDown() override
    {
        // The base goes first, while the audio manager and the filter hooks still exist for the
        // scripts and sources it takes down. The manager may be null by now, since some tests
        // delete it themselves to finish the recording.
        ScriptTest::TearDown();
        if (m_Clip != nullptr)
            DeleteObject(m_Clip);
        if (m_Audio != nullptr)
            DeleteObject(m_Audio);
        RemoveScriptAudioFilterHooks();
        ConfigureNoSoundOutput(nullptr, nullptr, nullptr);
    }

    void AudioFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // One step is a sixtieth of a second, so 20 frames let the kit mix a third of a
            // second.
            gAudioClock += 1.0 / 60.0;
            m_Audio->FrameUpdate();
            m_Audio->GetSoundManager()->Update();
        }
    }

    // Call it once per test: the file name is fixed, and m_Clip holds the one clip that TearDown
    // deletes. Samples are stored as 32-bit floats, so the recording can be compared with them
    // exactly.
    AudioClip& Clip(const std::vector<float>& stereo)
    {
        const std::string path = m_Folder / "clip.wav";
        SoundFiles::WriteFile(path, SoundFiles::Wav(stereo, 2, SoundFiles::kRate, 32, true));
        m_Clip = static_cast<AudioClip*>(
            Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        SampleClip::Settings settings;
        settings.resource.m_Source = path;
        settings.resource.m_Size = std::filesystem::file_size(path);
        m_Clip->SetSettings(settings);
        return *m_Clip;
    }

    // What the kit gives the filter's unit for a block: in, and out as it was.
    static std::vector<float> Read(AudioCustomFilter& filter, std::vector<float> in, float outBefore)
    {
        // Calls the unit's callback directly on the calling thread, without the kit's mixer. Input
        // and output are both stereo, so {1, 2, 3, 4} is a block of two frames. Filling the output
        // with outBefore beforehand shows whether the callback wrote to it at all.
        DSPState state{filter.GetDSP(), nullptr};
        std::vector<float> out(in.size(), outBefore);
        AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), uint32_t(in.size() / 2), 2, 2);
        return out;
    }

    TemporaryFolder m_Folder;
    AudioManager* m_Audio = nullptr;
    AudioClip* m_Clip = nullptr;
};
} // namespace

TEST_F(ScriptAudioFilterTest, ADisabledOrFailingScriptLeavesTheBlockAndOtherSizesGetTheirOwnArray)
{
    GameObject& speaker = MakeObject("Speaker");
    MonoBehaviour& halver = AddScript<Halver>(speaker);
    AudioCustomFilter* filter = GetCustomFilter(halver);
    ASSERT_NE(nullptr, filter);
    ASSERT_NE(nullptr, filter->GetDSP());

    // The 9s must all be replaced by the halved input, which shows that an enabled script's result
    // reaches the output.
    EXPECT_EQ((std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f}), Read(*filter, {1, 2, 3, 4}, 9.0f));
    uint32_t bufferLength = 0;
    m_Audio->GetFMODSystem()->getDSPBufferSize(&bufferLength, nullptr);
    // Reuse depends on the total number of floats, not on how they split into channels. With a
    // buffer length of 1024 this is 8192 floats, passed by Read as 4096 stereo frames.
    const std::vector<float> fullBlock(size_t(bufferLength) * 8, 1.0f); // the cached array's size
    // A plain stereo block is a quarter of the cached size, so it gets an array of its own.
    Read(*filter, std::vector<float>(fullBlock.begin(), fullBlock.begin() + bufferLength * 2), 0.0f);
    Read(*filter, fullBlock, 0.0f);
    Read(*filter, fullBlock, 0.0f);
    // Four reads so far: the four-float block, the stereo block and the full block twice, at
    // indices 0, 1, 2 and 3.
    ASSERT_EQ(4u, Halver::s_Arrays.size());
    EXPECT_EQ(Halver::s_Arrays[2], Halver::s_Arrays[3]); // the cached array, reused
    EXPECT_NE(Halver::s_Arrays[0], Halver::s_Arrays[2]);
    EXPECT_NE(Halver::s_Arrays[1], Halver::s_Arrays[2]);

    halver.SetEnabled(false);
    // The output keeps its 9s: the callback neither runs the script nor copies the input across.
    EXPECT_EQ(std::vector<float>(4, 9.0f), Read(*filter, {1, 2, 3, 4}, 9.0f));

    MonoBehaviour& thrower = AddScript<Thrower>(MakeObject("Broken"));
    LogCapture log;
    EXPECT_EQ(std::vector<float>(4, 9.0f), Read(*GetCustomFilter(thrower), {1, 2, 3, 4}, 9.0f));
    EXPECT_TRUE(log.Contains("filter failed"));
}

TEST_F(ScriptAudioFilterTest, AListenersFilterHalvingTheSamplesHalvesTheRecordingExactly)
{
    const std::vector<float> input = SoundFiles::StereoRamp(4800);
    AudioClip& clip = Clip(input);
    GameObject& ear = MakeObject("Ear");
    // The listener is registered by hand, as the manager must know it before it can return it as
    // the active one below.
    AddComponent<AudioListener>(ear).AddToManagers();
    AddScript<Halver>(ear);
    // The script joined the object after the listener, so its filter is attached explicitly before
    // anything plays.
    GetAudioManager().GetActiveListener()->AttachFilters();

    GameObject& speaker = MakeObject("Speaker");
    AudioSource& source = AddComponent<AudioSource>(speaker);
    source.SetClip(&clip);
    source.Play();
    AudioFrames(20);

    std::vector<OutputEvent> events;
    int32_t count = 0;
    m_Audio->GetFMODSystem()->getOutputEventCount(&count);
    OutputEvent start{};
    ASSERT_GT(count, 0);
    // The first output event tells at which frame of the recording the sound began; what comes
    // before it is not compared.
    m_Audio->GetFMODSystem()->getOutputEvent(0, &start);
    source.Stop(true);
    // Deleting the manager ends the recording, so this has to happen before the file is read. The
    // pointer is cleared to keep TearDown from deleting it again.
    DeleteObject(m_Audio);
    m_Audio = nullptr;
    const std::vector<float> mix = SoundFiles::ReadWav(m_Folder / "mix.wav");
    // Frames become float indices: the mix is interleaved stereo, so a start at frame 800 is index
    // 1600.
    const size_t first = size_t(start.sample) * 2;
    // Asserted before the loop, which would otherwise read past the end of a short recording.
    ASSERT_GE(mix.size(), first + input.size());
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ(input[i] * 0.5f, mix[first + i]) << "sample " << i;
}

TEST_F(ScriptAudioFilterTest, AFilterAddedToAPlayingSourcesObjectJoinsItsSound)
{
    // The scene's message table of these tests holds only their own handlers.
    AudioSource::InitializeClass();
    // Built after AudioSource has registered its handlers, or the message sent below would not
    // find them.
    BuildMessageDispatchTable();
    const std::vector<float> input = SoundFiles::StereoRamp(4800);
    AudioClip& clip = Clip(input);
    GameObject& ear = MakeObject("Ear");
    // This listener has no filter of its own, so the halving can come only from the script on the
    // speaker.
    AddComponent<AudioListener>(ear).AddToManagers();
    GameObject& speaker = MakeObject("Speaker");
    AudioSource& source = AddComponent<AudioSource>(speaker);
    source.SetClip(&clip);
    source.Play();
    // Added after the play: the object's message of a new component brings it in.
    MonoBehaviour& halver = AddScript<Halver>(speaker);
    MessageData added = MessageData::ObjectOfClass(&halver, ClassID::Component);
    // The message is sent by hand after AddScript, with the new component as its data. No audio
    // frame has run since Play and the clock has stood still, so the filter is in place before the
    // clip's first sample is mixed, and the comparison can start at that sample.
    speaker.SendMessage(kOnDidAddComponent, added);
    AudioFrames(20);

    int32_t count = 0;
    m_Audio->GetFMODSystem()->getOutputEventCount(&count);
    OutputEvent start{};
    ASSERT_GT(count, 0);
    m_Audio->GetFMODSystem()->getOutputEvent(0, &start);
    source.Stop(true);
    DeleteObject(m_Audio);
    m_Audio = nullptr;
    const std::vector<float> mix = SoundFiles::ReadWav(m_Folder / "mix.wav");
    const size_t first = size_t(start.sample) * 2;
    ASSERT_GE(mix.size(), first + input.size());
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ(input[i] * 0.5f, mix[first + i]) << "sample " << i;
}

TEST_F(ScriptAudioFilterTest, ReleasingAUnitWaitsForTheReadThatRunsIt)
{
    MonoBehaviour& slow = AddScript<Slow>(MakeObject("Speaker"));
    AudioCustomFilter* filter = GetCustomFilter(slow);
    ASSERT_NE(nullptr, filter);
    // The flags are static, so an earlier run could have left them set.
    Slow::s_Inside = false;
    Slow::s_Done = false;
    std::thread mixer([filter] { Read(*filter, {1, 2, 3, 4}, 0.0f); });
    // Waits until the read is inside the script, so that the release falls within its 50 ms sleep.
    // Released earlier, the unit would go with no read to wait for.
    while (!Slow::s_Inside.load())
        std::this_thread::yield();
    filter->ReleaseDSP();
    // An EXPECT, not an ASSERT: returning here before the join would destroy a running thread
    // object, which ends the process.
    EXPECT_TRUE(Slow::s_Done.load()); // the read ended before the unit went
    mixer.join();
    EXPECT_EQ(nullptr, filter->GetDSP());
}

// The kept block array follows the output format: after a restart with another DSP
// buffer length a block of the new size reuses one array again.
TEST_F(ScriptAudioFilterTest, ANewOutputConfigurationResizesTheKeptBlockArray)
{
    // The kept array's length in floats is the buffer length times the larger channel count: 1024
    // frames with 8 outputs and 2 inputs give 8192. The system is fetched anew on each call, so
    // the lambda also works after the restart.
    auto blockLength = [this]
    {
        uint32_t buffer = 0;
        int32_t outputs = 0;
        int32_t inputs = 0;
        m_Audio->GetFMODSystem()->getDSPBufferSize(&buffer, nullptr);
        m_Audio->GetFMODSystem()->getSoftwareFormat(nullptr, nullptr, &outputs, &inputs, nullptr, nullptr);
        return uintptr_t(buffer) * uintptr_t(std::max(outputs, inputs));
    };
    const uintptr_t before = blockLength();
    ScriptAudioBuffers& cache = m_Audio->GetScriptBufferCache();
    // Two requests for the same length must give the same array; this confirms the reuse before
    // anything is changed.
    ASSERT_EQ(cache.FilterArray(before), cache.FilterArray(before));

    uint32_t buffer = 0;
    m_Audio->GetFMODSystem()->getDSPBufferSize(&buffer, nullptr);
    // Changing the setting does nothing by itself; ApplySettings on the next line puts it into
    // effect.
    m_Audio->GetSettings().dspBufferSize = int32_t(buffer * 2);
    m_Audio->ApplySettings();
    const uintptr_t after = blockLength();
    // Twice the length also means that the channel counts stayed the same. Without this check the
    // reuse below could pass for a size that never changed.
    ASSERT_EQ(after, before * 2);
    // Fetched again from the manager, so the test doesn't rely on the reference taken before the
    // restart.
    ScriptAudioBuffers& renewed = m_Audio->GetScriptBufferCache();
    EXPECT_EQ(renewed.FilterArray(after), renewed.FilterArray(after));
}

TEST_F(ScriptAudioFilterTest, ARestartGivesEveryFilterANewUnitSwitchedAsItsOldOneWas)
{
    MonoBehaviour& open = AddScript<Halver>(MakeObject("Open"));
    MonoBehaviour& bypassed = AddScript<Halver>(MakeObject("Bypassed"));
    AudioCustomFilter* openFilter = GetCustomFilter(open);
    AudioCustomFilter* bypassedFilter = GetCustomFilter(bypassed);
    ASSERT_NE(nullptr, openFilter);
    ASSERT_NE(nullptr, bypassedFilter);
    // One unit is switched each way, so a restart that gave every new unit the same default would
    // fail for one of them.
    ASSERT_EQ(kOK, openFilter->GetDSP()->setBypass(false));
    ASSERT_EQ(kOK, bypassedFilter->GetDSP()->setBypass(true));

    m_Audio->RestartSoundSystem();

    // The filter objects are the same as before the restart; what they must have replaced is the
    // unit inside.
    const struct
    {
        const char* name;
        AudioCustomFilter* filter;
        bool bypass;
    } cases[] = {{"open", openFilter, false}, {"bypassed", bypassedFilter, true}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        // Asked for after the restart, since a unit pointer kept from before would belong to the
        // old system. The read at the end calls the callback directly, so the bypassed filter's
        // script answers as well.
        SoundSystem::DSP* dsp = entry.filter->GetDSP();
        ASSERT_NE(nullptr, dsp) << "the filter has a unit of the new system";
        // Starts as the opposite of what is expected, so a getBypass that wrote nothing would be
        // noticed.
        bool bypass = !entry.bypass;
        ASSERT_EQ(kOK, dsp->getBypass(&bypass));
        EXPECT_EQ(entry.bypass, bypass);
        // The unit works: a read reaches the script.
        EXPECT_EQ((std::vector<float>{0.5f, 1.0f}), Read(*entry.filter, {1, 2}, 9.0f));
    }
}
