// The managed audio classes over the engine: the clip factory's checks and its
// readers (on the calling thread for samples, on the kit's stream thread for
// streams), sample access by frames, and the one-shot player's null clip.

#include "External/ManagedRuntime/Delegates.h"
#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/File/AdvAudio.h"
#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <atomic>
#include <string>
#include <vector>

using namespace SoundSystem;
using ManagedClip = RovedEngine::AudioClip;

namespace
{
// Readers the tests hand to the factory: they count frames and threads.
struct Readers : System::Object
{
    // A plain vector will do, as Ramp appends to it on the main thread alone; calls from other
    // threads touch just the atomics.
    static inline std::vector<size_t> s_Lengths;
    static inline std::atomic<int> s_OffMainThread{0};
    static inline std::atomic<int> s_Calls{0};
    static inline std::atomic<bool> s_ThrowOnce{false};

    // Fills the array with its index (per call), so samples are recognisable.
    static void Ramp(ri2var::Array<float>* data)
    {
        ++s_Calls;
        if (!CurrentThreadIsMainThread())
            ++s_OffMainThread;
        else
            s_Lengths.push_back(size_t(data->get_Length()));
        // The exchange takes the flag back as it reads it, so one call throws even if two threads
        // get here together. That call has been counted already but leaves its array unfilled.
        if (s_ThrowOnce.exchange(false))
            ri2var::Throw<System::InvalidOperationException>("reader failed");
        for (int32_t i = 0; i < data->get_Length(); ++i)
            data->Data()[i] = float(i) * 0.001f;
    }
    static void Describe(ri2var::ClassBuilder<Readers>& c)
    {
        using Self = Readers;
        c.Name("AudioTests", "Readers").RI2VAR_METHOD(Ramp);
    }
};

class ManagedAudioTest : public AudioTest
{
protected:
    static void SetUpTestSuite()
    {
        // The static initialiser registers the assembly once per process, even when the suite is
        // set up again in a repeated run.
        StartScriptingRuntimeForTests();
        static const bool registered = (ri2var::RegisterAssembly(Zurad::kAdvAssembly), true);
        (void)registered;
        RegisterAudioInternalCalls();
    }
    void SetUp() override
    {
        AudioTest::SetUp();
        // The reader's counters are static and outlive each test, so they start from zero here.
        Readers::s_Lengths.clear();
        Readers::s_OffMainThread = 0;
        Readers::s_Calls = 0;
        Readers::s_ThrowOnce = false;
        // The script manager maps engine classes to their managed classes.
        m_Mono = static_cast<MonoManager*>(
            Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mono->SetAssemblyNames({});
        m_Mono->AwakeAfterLoad(kAwakeFromCode);
    }
    void TearDown() override
    {
        // These clips came from the managed factory and are unknown to the base fixture's list.
        // They go while the audio manager still exists; the base then deletes that manager, and
        // the script manager follows last.
        for (Object* object : m_Made)
            DeleteObject(object);
        m_Made.clear();
        AudioTest::TearDown();
        DeleteObject(m_Mono);
        InstallScriptingStackTraceProvider();
    }

    ManagedClip* Create(const char* name, int32_t frames, int32_t channels, int32_t frequency, bool stream,
                      bool withReader = true)
    {
        // A null reader makes a clip that has no callback to fill it.
        ManagedClip::PCMReaderCallback* reader =
            withReader ? ri2var::MakeDelegate<ManagedClip::PCMReaderCallback, &Readers::Ramp>() : nullptr;
        ManagedClip* clip = ManagedClip::Create(name != nullptr ? ri2var::StringNew(name) : nullptr, frames, channels,
                                            frequency, stream, reader, nullptr);
        // What is kept for deletion is the engine object behind the managed clip, not the managed
        // clip itself.
        m_Made.push_back(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(clip)));
        return clip;
    }

    // "<ExceptionClass>: message" of what the call threw, or "".
    template <typename Call> static std::string Thrown(Call call)
    {
        // Only exceptions thrown by managed code are turned into text. Any other C++ exception
        // passes through and fails the test.
        try
        {
            call();
        }
        catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
        {
            const auto* exception = reinterpret_cast<const System::Object*>(wrapper.GetException());
            return ri2var::ObjectGetClass(exception)->name + ": " +
                   ri2var::ExceptionGetMessage(wrapper.GetException());
        }
        return "";
    }

    static size_t CountOf(int32_t classID)
    {
        // Counts the objects of a class that exist now; tests compare the number before and after
        // a call to see whether it left one behind.
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::CollectObjectsOfClass(classID, objects, false);
        return objects.size();
    }

    std::vector<Object*> m_Made;
    MonoManager* m_Mono = nullptr;
};
} // namespace

TEST_F(ManagedAudioTest, CreateChecksItsArgumentsInOrderBeforeAnyClipIsMade)
{
    StartAudio();
    struct Case
    {
        const char* name;
        int32_t frames, channels, frequency;
        const char* thrown;
    };
    // Each row mends the fault of the row before and keeps the later ones, so the message tells
    // which check ran first. The second row, for example, has length, channels and frequency all 0
    // and must complain about the length.
    const Case cases[] = {
        {nullptr, 0, 0, 0, "NullReferenceException"},
        {"clip", 0, 0, 0, "ArgumentException: Length of created clip must be larger than 0"},
        {"clip", 10, 0, 0, "ArgumentException: Number of channels in created clip must be greater than 0"},
        {"clip", 10, 1, 0, "ArgumentException: Frequency in created clip must be greater than 0"},
    };
    const size_t clipsBefore = CountOf(ClassID::AudioClip);
    for (const Case& c : cases)
    {
        const std::string thrown = Thrown([&] {
            ManagedClip::Create(c.name != nullptr ? ri2var::StringNew(c.name) : nullptr, c.frames, c.channels,
                              c.frequency, false);
        });
        // Position 0 means the text starts with the expected words. This lets the first row name
        // just the exception class, whatever message follows it.
        EXPECT_EQ(0u, thrown.find(c.thrown)) << thrown;
    }
    // The same count as before shows that the refused calls left no half-made clip.
    EXPECT_EQ(clipsBefore, CountOf(ClassID::AudioClip));
}

TEST_F(ManagedAudioTest, ASampleClipIsReadDuringCreateOnTheCallingThread)
{
    StartAudio();
    ManagedClip* clip = Create("samples", 3000, 2, 22050, false);
    // The reader may be asked for the samples in several blocks, so the test adds up their lengths
    // and does not expect one call. Lengths are in floats: 3000 frames of 2 channels make 6000.
    size_t total = 0;
    for (size_t length : Readers::s_Lengths)
        total += length;
    EXPECT_EQ(3000u * 2u, total);
    // The total above counts main-thread calls alone; this rules out further calls elsewhere.
    EXPECT_EQ(0, Readers::s_OffMainThread.load());
    // The clip reports frames, so the answer is 3000 and not 6000.
    EXPECT_EQ(3000, clip->get_samples());
    EXPECT_EQ(2, clip->get_channels());
    EXPECT_EQ(22050, clip->get_frequency());
}

TEST_F(ManagedAudioTest, AScriptClipBindsItsManagedCallbacksAndANativeOneBindsNone)
{
    StartAudio();
    ManagedClip* managed = Create("bound", 100, 1, 22050, false);
    const AudioClipLegacyData* bound =
        static_cast<::AudioClip*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(managed)))
            ->GetLegacyData();
    ASSERT_NE(nullptr, bound);
    EXPECT_EQ(ScriptingDomainGet(), bound->scriptingDomain);
    // Checked for null first, because two missing methods would also compare equal in the next
    // line.
    ASSERT_NE(nullptr, bound->pcmReaderMethod);
    EXPECT_EQ(ManagedPCMReaderMethod(), bound->pcmReaderMethod);
    // The position method is bound although Create passed null as the factory's last argument: the
    // binding follows from having a managed object, not from the delegates given.
    EXPECT_EQ(ManagedPCMSetPositionMethod(), bound->pcmSetPositionMethod);

    // Without a managed object there is no reader to ask: the kit's block stays.
    auto* native = static_cast<::AudioClip*>(
        Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    native->ResetToDefaults();
    m_Made.push_back(native);
    // The managed clip made above has already called the reader, so the test compares with the
    // count at this point and not with zero.
    const int32_t callsBefore = Readers::s_Calls;
    ASSERT_TRUE(native->CreateUserSound("native", 100, 1, 22050, true));
    EXPECT_EQ(nullptr, native->GetLegacyData()->pcmReaderMethod);
    EXPECT_EQ(nullptr, native->GetLegacyData()->pcmSetPositionMethod);
    // Seven is a marker: if the block were filled or cleared despite the refusal, the first value
    // would change.
    float block[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(InvokeScriptPCMReader(*native, block, 4));
    EXPECT_EQ(7.0f, block[0]);
    EXPECT_EQ(callsBefore, Readers::s_Calls);
}

TEST_F(ManagedAudioTest, AStreamsReaderRunsOnTheStreamThreadAndAnExceptionInItIsLoggedWhilePlaybackGoesOn)
{
    StartAudio();
    // Four seconds of sound, while the test runs 30 frames, or half a second, so the clip can't
    // have reached its end when isPlaying is asked.
    ManagedClip* clip = Create("stream", 48000 * 4, 1, 48000, true);
    // Set after Create, so the failure falls to a reader call made from here on.
    Readers::s_ThrowOnce = true;
    auto* engineClip = static_cast<::AudioClip*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(clip)));
    LogCapture log;
    SoundChannel channel = PlayClip(*engineClip);
    Frames(30);
    // More than one call is needed: at most one of them threw, so at least one other got past the
    // exception.
    EXPECT_GT(Readers::s_OffMainThread.load(), 1);
    EXPECT_TRUE(log.Contains("reader failed"));
    ASSERT_NE(nullptr, channel.Get());
    EXPECT_TRUE(channel->isPlaying());
}

TEST_F(ManagedAudioTest, SampleAccessCountsFramesAndRefusesOffsetsOutsideTheClip)
{
    StartAudio();
    // Four stereo frames are eight floats, filled by the reader with 0, 0.001, 0.002 and so on.
    ManagedClip* clip = Create("stereo", 4, 2, 48000, false);
    auto* data = ri2var::NewArray<float>(7);
    for (int32_t i = 0; i < 7; ++i)
        data->Data()[i] = -1.0f;
    // Only whole frames are copied: 7 / 2 gives 3 frames, or six floats. Index 5 is the last one
    // written and holds 5 * 0.001, while index 6 keeps its -1.
    EXPECT_TRUE(clip->GetData(data, 0));
    // Seven floats hold three stereo frames: the seventh stays as it was.
    EXPECT_FLOAT_EQ(0.005f, data->Data()[5]);
    EXPECT_EQ(-1.0f, data->Data()[6]);

    // Valid offsets are frames 0 to 3, so 4 is the first one past the end. With 1 << 30 the offset
    // times two channels is 2^31, which no longer fits a signed 32-bit number, so a check made on
    // that product could wrap round and let it pass.
    for (int32_t offset : {-1, 4, 1 << 30})
    {
        // The marker is put back each time, since the successful read above, or a wrongly accepted
        // offset, overwrites it.
        data->Data()[0] = -1.0f;
        EXPECT_FALSE(clip->GetData(data, offset)) << offset;
        EXPECT_EQ(-1.0f, data->Data()[0]) << offset;
    }
    // Unlike GetData, which answers false, SetData throws for an offset outside the clip.
    EXPECT_EQ("ArgumentException: AudioClip.SetData failed; invalid offsetSamples",
              Thrown([&] { clip->SetData(data, 4); }));
    // The offset is a valid 0 here, so the complaint can come from the empty array alone.
    EXPECT_EQ("ArgumentException: AudioClip.SetData failed; invalid data",
              Thrown([&] { clip->SetData(ri2var::NewArray<float>(0), 0); }));
}

TEST_F(ManagedAudioTest, PlayingANullClipAtAPositionLeavesNoObjectBehind)
{
    StartAudio();
    // Playing at a position could leave a game object in the scene, so the objects are counted
    // around the failing call.
    const size_t before = CountOf(ClassID::GameObject);
    EXPECT_EQ(0u, Thrown([] {
                      RovedEngine::AudioSource::PlayClipAtPosition(nullptr, RovedEngine::Vector3{1, 2, 3});
                  }).find("NullReferenceException"));
    EXPECT_EQ(before, CountOf(ClassID::GameObject));
}

TEST_F(ManagedAudioTest, TheFrameworksClipFactoryMakesEngineClipsBehindItsInterface)
{
    StartAudio();
    auto* factory = ri2var::New<Zurad::EngineAudioClipFactory>();
    Zurad::IAdvAudioClip* clip = factory->Create(ri2var::StringNew("voice"), 100, 2, 22050, false);
    // As gives null for an object of another class, which the assertion catches before the wrapper
    // is used.
    auto* engineClip = ri2var::As<Zurad::EngineAudioClip>(reinterpret_cast<System::Object*>(clip));
    ASSERT_NE(nullptr, engineClip);
    // This clip was not made through the fixture's Create, so it is added by hand to the objects
    // TearDown deletes.
    m_Made.push_back(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(engineClip->get_Clip())));
    EXPECT_EQ("voice", ri2var::StringToUTF8(clip->get_name()));
    EXPECT_EQ(100, clip->get_samples());
    EXPECT_EQ(2, clip->get_channels());
    EXPECT_EQ(22050, clip->get_frequency());
    auto* written = ri2var::NewArray<float>(4);
    for (int32_t i = 0; i < 4; ++i)
        written->Data()[i] = 0.25f * float(i);
    // Four floats are two stereo frames, so this writes frames 10 and 11 of the 100. The values 0,
    // 0.25, 0.5 and 0.75 are exact in binary, which is why they can be compared without a
    // tolerance.
    EXPECT_TRUE(clip->SetData(written, 10));
    auto* read = ri2var::NewArray<float>(4);
    EXPECT_TRUE(clip->GetData(read, 10));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(written->Data()[i], read->Data()[i]) << i;
}
