#pragma once

// The kit's objects behind the public classes. One recursive lock per system (the
// graph lock) guards the graph, the channels, the groups and the logs; the mixer
// holds it while it mixes a block. Streams have a lock of their own, taken after
// the graph lock or alone (the stream thread never takes the graph lock).

#include "External/SoundSystem/Codec.h"
#include "External/SoundSystem/KitFile.h"
#include "External/SoundSystem/KitMemory.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace SoundSystem::Kit
{
class SystemImpl;
struct ChannelImpl;
struct GroupImpl;
struct DSPImpl;
class StreamThread;

inline constexpr int32_t kMaxChannels = 8;
// The most frames a stream decodes at a time (its decode chunk is clamped to it).
inline constexpr uint32_t kMaxDecodeChunkFrames = 1u << 18;

// The kit's getters fill only the out-arguments they are given.
template <typename T, typename Value> void SetIfGiven(T* out, const Value& value)
{
    if (out != nullptr)
        *out = T(value);
}

// At most `want` frames from `position` up to the loop end, that one included
// (position <= loopEnd). A sound of unknown length loops at the largest position.
inline uint32_t FramesUpToLoopEnd(uint32_t want, uint64_t position, uint64_t loopEnd)
{
    const uint64_t left = loopEnd - position;
    return left < want ? uint32_t(left + 1) : want;
}

// ---- Streams --------------------------------------------------------------------------------

// Frames decoded ahead for one stream sound, in a ring the stream thread fills and
// the mixer drains. Positions are counted in frames since the ring was made.
struct StreamState
{
    std::mutex mutex;
    Decoder* decoder = nullptr;
    KitFile file;
    FloatBlock ring;
    uint32_t capacity = 0; // frames
    uint32_t chunk = 0;    // frames decoded at a time
    int32_t channels = 0;
    uint64_t written = 0;
    uint64_t read = 0;
    // Where the frames since the last discontinuity (a seek or a loop) start, as
    // ring position and source frame: the position of any frame in the ring.
    struct Segment
    {
        uint64_t ringPosition;
        uint64_t sourcePosition;
    };
    static constexpr int kSegments = 16;
    Segment segments[kSegments] = {};
    int segmentCount = 0;
    uint64_t sourcePosition = 0; // the next frame the decoder delivers
    bool endOfData = false;
    Result error = kOK;
    bool seekPending = false;
    uint64_t seekTarget = 0;
    bool looping = false;
    // Looping was turned on after the decoder had reached the end without it:
    // the stream thread goes back to the loop start.
    bool resumeAtLoopStart = false;
    uint64_t loopStart = 0;
    uint64_t loopEnd = 0; // last frame played before looping back
    bool attached = false; // a channel plays it: keep it filled
    uint64_t frames = 0;
    bool framesKnown = false;
    std::atomic<bool> waitingForData{false};
    std::atomic<bool> released{false};
    StreamThread* owner = nullptr;

    void PushSegment(uint64_t ringPosition, uint64_t source);
    uint64_t SourcePositionOf(uint64_t ringPosition) const;
    // Under the stream lock: copies up to frames frames out, never across a
    // discontinuity, with the source frame of the first; answers how many.
    uint32_t Pull(float* out, uint32_t frames, uint64_t* sourceStart);
    // Under the stream lock: whether the stream thread has nothing more to do now.
    bool IsSettled() const;
};

class StreamThread
{
public:
    explicit StreamThread(SystemImpl& system) : m_System(system) {}
    ~StreamThread() { Stop(); }

    void Start();
    void Stop();
    void Add(StreamState* stream);
    // Waits while the thread works on it, then forgets it.
    void Remove(StreamState* stream);
    void Wake();
    // A stream's file answered that its bytes are not there yet (from the stream thread).
    void AnsweredNotReady();
    // The no-sound output's step: waits (bounded) until every attached stream has
    // filled its ring, reached its end or waits for its file.
    void WaitSettled();
    double ProcessorTime() const;

private:
    void Run();
    // Fills one stream as far as its ring allows; answers whether it did anything.
    bool Fill(StreamState& stream);

    SystemImpl& m_System;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Changed;
    Vector<StreamState*> m_Streams;
    StreamState* m_Busy = nullptr;
    int32_t m_Removers = 0;
    bool m_WakeRequested = false;
    bool m_Quit = false;
    bool m_Running = false;
    uint64_t m_NotReadyAnswers = 0; // under m_Mutex
    FloatBlock m_Scratch;
    std::atomic<pthread_t> m_Handle{};
    std::atomic<bool> m_HasHandle{false};
};

// ---- Sounds ---------------------------------------------------------------------------------

struct SoundImpl final : Sound
{
    SystemImpl* system = nullptr;
    Mode mode = 0;
    SoundType type = kSoundTypeUnknown;
    SoundFormat format = kSoundFormatNone;
    int32_t channels = 0;
    int32_t rate = 0;
    uint64_t frames = 0;
    bool framesKnown = false;
    uint64_t missingBytes = 0;
    std::atomic<int32_t> openState{kOpenStateLoading};
    Result openResult = kOK;
    float defaultFrequency = 0.0f;
    float defaultVolume = 1.0f;
    float defaultPan = 0.0f;
    int32_t defaultPriority = 128;
    uint64_t loopStart = 0;
    uint64_t loopEnd = 0;
    std::atomic<void*> userData{nullptr};
    String name;
    bool nameIsText = false;
    // The open's arguments, kept for an open on the loader thread.
    const char* openName = nullptr;
    CreateSoundExInfo exinfo{};
    bool hasExinfo = false;

    // One of: PCM bytes (a sample), the encoded file (a compressed sample), a stream.
    uint8_t* pcm = nullptr;
    size_t pcmBytes = 0;
    uint8_t* encoded = nullptr;
    uint64_t encodedBytes = 0;
    StreamState* stream = nullptr;
    // Set while a lock is out.
    bool locked = false;

    bool IsReady() const { return openState.load(std::memory_order_acquire) == kOpenStateReady; }
    bool IsPCM() const { return pcm != nullptr; }
    int32_t FrameBytes() const { return BytesPerSample(format) * channels; }
};

// Opens the sound as its mode says (any thread; the loader's for background opens).
Result LoadSound(SoundImpl& sound);
// Frees what the sound holds (the stream leaves the stream thread first).
void UnloadSound(SoundImpl& sound);

class Loader
{
public:
    explicit Loader(SystemImpl& system) : m_System(system) {}
    ~Loader() { Stop(); }
    void Start();
    void Stop();
    void Enqueue(SoundImpl* sound);
    // Takes a queued sound off the queue, or waits for its open to end.
    void Cancel(SoundImpl* sound);

private:
    void Run();

    SystemImpl& m_System;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    Vector<SoundImpl*> m_Queue;
    SoundImpl* m_Busy = nullptr;
    bool m_Quit = false;
    bool m_Running = false;
};

// ---- DSP units and groups -------------------------------------------------------------------

struct ConnectionImpl final : DSPConnection
{
    DSPImpl* input = nullptr;
    DSPImpl* output = nullptr;
    float mix = 1.0f;
};

struct DSPImpl final : DSP
{
    enum class Kind
    {
        Custom, // made by createDSP
        Head,   // a channel group's own unit
        Root,   // the output
    };

    SystemImpl* system = nullptr;
    Kind kind = Kind::Custom;
    DSPDescription description{};
    DSPState state{};
    std::atomic<void*> userData{nullptr};
    bool active = true;
    bool bypass = false;
    GroupImpl* group = nullptr; // heads
    ChannelImpl* playingChannel = nullptr; // a channel that plays this unit
    Vector<ConnectionImpl*> inputs;
    Vector<ConnectionImpl*> outputs;
    Vector<float> parameters;
    FloatBlock buffer;
    FloatBlock scratch;
    uint64_t processedAt = ~uint64_t(0);
    bool processing = false; // guards against cycles

    // The unit's output for the block the mixer is on (mixer thread, graph lock held).
    float* Process(uint32_t frames);
};

struct GroupImpl final : ChannelGroup
{
    SystemImpl* system = nullptr;
    String name;
    GroupImpl* parent = nullptr;
    Vector<GroupImpl*> children;
    Vector<ChannelImpl*> channels;
    DSPImpl* head = nullptr;
    DSPImpl* top = nullptr; // the unit that feeds the parent (the head, or the last unit added)
    float volume = 1.0f;
    float pitch = 1.0f;
    bool mute = false;
    bool paused = false;
    // The last mixed frames of the head, for getWaveData.
    FloatBlock history;
    uint32_t historyFrames = 0;
    uint32_t historyWrite = 0;

    float EffectivePitch() const;
    bool EffectivelyPaused() const;
};

// ---- Channels -------------------------------------------------------------------------------

struct ChannelImpl final : Channel
{
    SystemImpl* system = nullptr;
    int32_t index = 0;
    bool inUse = false;
    bool ended = false; // stopped or finished; its end callback is queued
    uint64_t order = 0; // when it was played, for choosing real voices

    SoundImpl* sound = nullptr;
    DSPImpl* dspSource = nullptr;
    GroupImpl* group = nullptr;

    bool paused = false;
    bool mute = false;
    float volume = 1.0f;
    float frequency = 0.0f;
    float pan = 0.0f;
    int32_t priority = 128;
    Mode mode = 0;
    uint32_t delayHigh[kDelayTypeCount] = {};
    uint32_t delayLow[kDelayTypeCount] = {};
    bool delaySet[kDelayTypeCount] = {};

    // Where it plays. A PCM sample: its frame and the fraction past it (32-bit
    // fixed point). A sequential source (a stream, an encoded sample): the two
    // frames it interpolates between, their source frames, and the phase (whole
    // frames still to step over in the high word, the fraction in the low one).
    uint64_t position = 0;
    uint32_t fraction = 0;
    float current[kMaxChannels] = {};
    float next[kMaxChannels] = {};
    uint64_t currentSource = 0;
    uint64_t nextSource = 0;
    int32_t primedFrames = 0;
    bool sourceDone = false;
    uint64_t phase = 0;

    // Frames taken from the source a chunk at a time; compressed samples decode
    // while playing, each channel with its own decoder.
    FloatBlock decoded;
    uint32_t decodedFrames = 0;
    uint32_t decodedRead = 0;
    uint64_t decodedSource = 0; // source frame of decoded[0]
    Decoder* decoder = nullptr;
    KitFile* decoderFile = nullptr;
    uint64_t decodePosition = 0; // the decoder's next frame

    bool started = false;
    bool isVirtual = false;

    Vector3 position3D{0, 0, 0};
    Vector3 velocity3D{0, 0, 0};
    float dopplerLevel = 1.0f;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float panLevel = 1.0f;
    float spread = 0.0f;
    ReverbChannelProperties reverb{0, 0, 0, nullptr};

    std::atomic<void*> userData{nullptr};
    ChannelCallback callback = nullptr;

    // Per block: the gains from each input channel to each output channel, and how
    // loud it is (for choosing real voices).
    float gains[kMaxChannels][kMaxChannels] = {};
    float audibility = 0.0f;
    float ratio = 1.0f;

    int32_t SourceChannels() const;
    bool IsLooping() const { return (mode & kModeLoopNormal) != 0; }
};

// ---- The system -----------------------------------------------------------------------------

class Output
{
public:
    virtual ~Output() = default;
    virtual Result Start() = 0;
    virtual void Stop() = 0;
    // Called by update(); the no-sound output mixes up to its clock here.
    virtual void Update() {}
    virtual double ProcessorTime() const = 0;
    // The no-sound output's recording: cut at that many frames and closed.
    virtual Result FinishRecording(uint64_t) { return kErrUnsupported; }
};

struct Listener
{
    Vector3 position{0, 0, 0};
    Vector3 velocity{0, 0, 0};
    Vector3 forward{0, 0, 1};
    Vector3 up{0, 1, 0};
};

class SystemImpl final : public System
{
public:
    SystemImpl();
    ~SystemImpl();

    // Settings (before init).
    OutputType outputType = kOutputAutoDetect;
    int32_t driver = 0;
    int32_t softwareChannels = 64;
    int32_t sampleRate = 48000;
    int32_t maxInputChannels = 8;
    Resampler resampler = kResamplerLinear;
    uint32_t blockLength = 1024;
    int32_t blockCount = 4;
    SpeakerMode speakerMode = kSpeakerModeStereo;
    AudioSessionData sessionData;
    FileHooks fileHooks;
    SystemCallback systemCallback = nullptr;
    RolloffCallback rolloffCallback = nullptr;
    uint32_t streamBufferSize = 16384;
    TimeUnit streamBufferUnit = kTimeUnitPCMBytes;
    double (*outputClock)(void*) = nullptr;
    void* outputClockUserData = nullptr;
    String recordingPath;
    std::atomic<void*> userData{nullptr};

    // Running state.
    std::recursive_mutex lock;
    bool initialized = false;
    OutputType activeOutput = kOutputNoSound;
    int32_t outputChannels = 2;
    int32_t maxChannels = 0;
    uint64_t dspClock = 0;
    uint64_t playOrder = 0;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    Listener listener;
    DSPImpl* root = nullptr;
    GroupImpl* master = nullptr;
    Vector<GroupImpl*> groups;
    Vector<DSPImpl*> units;
    Vector<SoundImpl*> sounds;
    ChannelImpl* channels = nullptr;
    Vector<ChannelImpl*> active;
    Vector<ChannelImpl*> endedThisBlock;
    Vector<ChannelImpl*> voiceOrder;
    struct PendingCallback
    {
        ChannelImpl* channel;
        int32_t type;
    };
    Vector<PendingCallback> pendingCallbacks;
    Vector<PendingCallback> delivering;
    Vector<OutputEvent> events;
    Output* output = nullptr;
    StreamThread streamThread{*this};
    Loader loader{*this};
    int32_t knownDeviceCount = -1;
    double lastDevicePoll = 0.0;

    // Mixes one block into the root's buffer (caller holds the lock); answers it.
    const float* MixBlock();
    // Ends a channel: logged, its callback queued, out of the mix (lock held).
    void EndChannel(ChannelImpl& channel, uint64_t atSample);
    void LogEvent(OutputEvent::Kind kind, uint64_t sample, const SoundImpl* sound);
    // Frees an ended channel's slot once its end callback has run (lock held).
    void RecycleChannel(ChannelImpl& channel);
    Result CreateGroup(const char* name, GroupImpl** group);
    Result CreateUnit(DSPImpl::Kind kind, const DSPDescription* description, DSPImpl** unit);
    void DestroyUnit(DSPImpl* unit);
    void DestroyGroup(GroupImpl* group);
    Result Connect(DSPImpl* output, DSPImpl* input, ConnectionImpl** connection);
    void Disconnect(ConnectionImpl* connection);
    void AttachChannel(ChannelImpl& channel, GroupImpl* group);
    void DetachChannel(ChannelImpl& channel);
    Result StartChannel(int32_t channelIndex, SoundImpl* sound, DSPImpl* dsp, bool paused, Channel** result);
    // Whether the playback devices are this system's drivers.
    bool UsesDevices() const;
    void ReleaseEverything();

    // The group's channels for the current block into the head's accumulator (mixer).
    void RenderGroupChannels(GroupImpl& group, float* accumulator, uint32_t frames);
    bool mixing = false;

private:
    void ChooseRealVoices();
};

SystemImpl* ToImpl(System* system);

// The outputs (Outputs.cpp).
Output* CreateNoSoundOutput(SystemImpl& system, Result* result);
Output* CreateDeviceOutput(SystemImpl& system, int32_t driver, Result* result);
void DestroyOutput(Output* output);
int32_t CountDevices();
bool DeviceInfo(int32_t index, char* name, int32_t nameLength, Guid* guid, int32_t* channels);
bool IsDeviceOutputEnabled();
double SteadySeconds();
double ThreadProcessorTime(pthread_t thread);

// The mixer's renderer (Mixer.cpp): one channel's frames [start, end) of a block
// into the accumulator (only advancing when not audible); answers the frame it
// ended at, or end when it goes on; firstFrame is the first frame it played (end: none).
uint32_t RenderChannel(ChannelImpl& channel, float* accumulator, int32_t outputChannels, uint32_t start,
                       uint32_t end, bool audible, uint32_t* firstFrame);
// Gains, audibility and pitch of a channel for this block.
void PrepareChannel(SystemImpl& system, ChannelImpl& channel);
// A channel that starts over (played, or moved): its sequential state cleared.
void ResetChannelSource(ChannelImpl& channel);
Result SetChannelPosition(ChannelImpl& channel, uint64_t frame);

// The installed trace callback (null: none). Calls ask IsTracing before they
// trace, so that an untraced call formats nothing and makes no variadic call.
extern std::atomic<TraceCallback> gTraceCallback;
inline bool IsTracing()
{
    return gTraceCallback.load(std::memory_order_relaxed) != nullptr;
}
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace SoundSystem::Kit
