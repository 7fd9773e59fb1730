#pragma once

// The sound-system kit the engine's audio module plays through: one system object
// with a float32 software mixer over a tree of channel groups and DSP units, a
// 64-bit DSP clock, sounds decoded from WAV, AIFF, Ogg Vorbis, MPEG audio and
// tracker modules (read through file hooks the host may install), PCM sounds fed
// by user callbacks, channels with 3D attributes, and two outputs: the playback
// devices (SDL2 audio, one driver per device) and the no-sound output, which mixes
// in step with update() and records what it mixes.
//
// Every call answers a result code, kOK (0) on success. The kit works on four
// threads of its own: the mixer (DSP read callbacks, the 3D rolloff callback),
// the stream thread (stream decoding, the PCM callbacks of user streams, the file
// hooks of streams), the loader (background opens) and, with a device, the
// device's callback thread, which mixes. Channel callbacks and system callbacks
// arrive on the thread that calls update().
//
// This is the lowest floor, a platform kit under the engine. The engine's
// SoundManager (Runtime/Audio/sound/SoundManager.h) keeps the sounds the audio
// module opened through it; the app's SoundSystem and SoundManager (Game/ADV) are
// managed code that plays the story's music and voices through the engine's audio
// sources, and never reach this kit.

#include <cstdint>

namespace SoundSystem
{
using Result = int32_t;

// The result codes the kit answers (ErrorString gives each one's text).
enum : Result
{
    kOK = 0,
    kErrBadCommand = 1,
    kErrChannelAlloc = 10,
    kErrFileBad = 19,
    kErrFileCouldNotSeek = 20,
    kErrFileEOF = 22,
    kErrFileNotFound = 23,
    kErrFormat = 25,
    kErrFileNoHandle = 33,
    kErrInitialization = 34,
    kErrInitialized = 35,
    kErrInvalidHandle = 36,
    kErrInvalidParam = 37,
    kErrInvalidPosition = 38,
    kErrMemory = 43,
    kErrNeedsSoftware = 46,
    kErrNotReady = 54,
    kErrOutputAllocated = 55,
    kErrOutputFormat = 58,
    kErrOutputInit = 60,
    // The codec library a sound needs cannot be loaded.
    kErrPlugin = 64,
    kErrSubsounds = 76,
    kErrUninitialized = 79,
    kErrUnsupported = 80,
    kErrLastCode = 95,
};

// The text of a result code: codes 0 to 95 have their own, others "Unknown error.".
const char* ErrorString(Result result);

class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;

struct Vector3
{
    float x, y, z;
};

struct Guid
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(Guid) == 16);

enum TimeUnit : uint32_t
{
    kTimeUnitMS = 1,
    kTimeUnitPCM = 2,
    kTimeUnitPCMBytes = 4,
};

// Mode bits of createSound, of a sound and of a channel.
using Mode = uint32_t;
enum : Mode
{
    kModeDefault = 0,
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    kModeHardware = 0x20,
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400,      // no file: length, channels, rate and format from the extended info
    kModeOpenMemory = 0x800,    // the name is the data, the extended info's length its size
    kModeOpenRaw = 0x1000,      // headerless PCM described by the extended info
    kModeAccurateTime = 0x4000, // the exact length is measured at open
    kModeMPEGSearch = 0x8000,   // MPEG frames are searched for past leading garbage
    kModeNonBlocking = 0x10000, // opened on the loader thread; getOpenState tells when it is ready
    kModeIgnoreTags = 0x2000000,
};

// Codecs, numbered as the engine's audio types (which are also its suggestions).
enum SoundType : int32_t
{
    kSoundTypeUnknown = 0,
    kSoundTypeAIFF = 2,
    kSoundTypeContainer = 8, // multi-sound containers: none is supported
    kSoundTypeIT = 10,
    kSoundTypeMOD = 12,
    kSoundTypeMPEG = 13,
    kSoundTypeOggVorbis = 14,
    kSoundTypeRaw = 16,
    kSoundTypeS3M = 17,
    kSoundTypeUser = 18,
    kSoundTypeWAV = 20,
    kSoundTypeXM = 21,
};

// Sample formats. A sound stored in one of the PCM formats can be locked and its
// bytes read or written in place; kSoundFormatEncoded keeps the file's bytes and
// decodes while playing.
enum SoundFormat : int32_t
{
    kSoundFormatNone = 0,
    kSoundFormatPCM8 = 1,
    kSoundFormatPCM16 = 2,
    kSoundFormatPCM24 = 3,
    kSoundFormatPCM32 = 4,
    kSoundFormatPCMFloat = 5,
    kSoundFormatEncoded = 6,
};

enum OpenState : int32_t
{
    kOpenStateReady = 0,
    kOpenStateLoading = 1,
    kOpenStateError = 2,
};

// Delays on the DSP clock, each given as the clock's high and low 32-bit words.
enum DelayType : int32_t
{
    kDelayEndMS = 0, // unused by this kit; stored only
    kDelayDSPClockStart = 1,
    kDelayDSPClockEnd = 2,
    kDelayDSPClockPause = 3,
    kDelayTypeCount = 4,
};

enum OutputType : int32_t
{
    kOutputAutoDetect = 0,
    kOutputDevice = 1,  // the playback devices (SDL2 audio)
    kOutputNoSound = 2, // mixes in step with update() and records
};

// Speaker modes and their output channels: 1 mono, 2 stereo, 3 quad (4), 4
// surround (5), 5 5.1 (6), 6 7.1 (8). Mode 7 (a matrix-encoded stereo) is not produced.
enum SpeakerMode : int32_t
{
    kSpeakerModeRaw = 0,
    kSpeakerModeMono = 1,
    kSpeakerModeStereo = 2,
    kSpeakerModeQuad = 3,
    kSpeakerModeSurround = 4,
    kSpeakerMode5Point1 = 5,
    kSpeakerMode7Point1 = 6,
    kSpeakerModeMatrix = 7,
};

enum Resampler : int32_t
{
    kResamplerNone = 0,
    kResamplerLinear = 1,
};

enum ChannelCallbackType : int32_t
{
    kChannelCallbackEnd = 0,          // the channel stopped or reached its end
    kChannelCallbackVirtualVoice = 1, // it went virtual or became real again
};

enum SystemCallbackType : int32_t
{
    kSystemCallbackDeviceListChanged = 0,
    kSystemCallbackQuery = 7,
};

// Memory types the kit passes to the memory hooks (bits).
enum MemoryType : uint32_t
{
    kMemoryNormal = 0,
    kMemoryStreamFile = 1,
    kMemoryStreamDecode = 2,
    kMemorySampleData = 4,
    kMemoryDSPBuffer = 8,
};

// The channel index for playSound that takes any free channel.
inline constexpr int32_t kChannelFree = -1;
// What a file hook reports as the size of a file whose size it does not know.
inline constexpr uint32_t kFileSizeUnknown = 0xFFFFFFFFu;

using MemoryAllocCallback = void* (*)(uint32_t size, uint32_t type);
using MemoryReallocCallback = void* (*)(void* pointer, uint32_t size, uint32_t type);
using MemoryFreeCallback = void (*)(void* pointer, uint32_t type);

// File hooks. The name is what createSound was given (opaque to the kit when the
// hooks are the sound's own); userData is the extended info's fileUserData. A
// read answers the bytes it delivered with kOK, kErrFileEOF when it delivered
// fewer than asked because the file ends, or kErrNotReady when the bytes are not
// there yet (a download): the stream thread then asks again later.
using FileOpenCallback = Result (*)(const char* name, uint32_t* fileSize, void** handle, void* userData);
using FileCloseCallback = Result (*)(void* handle, void* userData);
using FileReadCallback = Result (*)(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void* userData);
using FileSeekCallback = Result (*)(void* handle, uint32_t position, void* userData);

using SystemCallback = Result (*)(System* system, int32_t type, void* data1, void* data2);
using ChannelCallback = Result (*)(Channel* channel, int32_t type, void* data1, void* data2);
// The attenuation of a 3D channel at a distance (mixer thread).
using RolloffCallback = float (*)(Channel* channel, float distance);
// Fills a user sound's bytes (the loader or calling thread for samples, the stream thread for streams).
using PCMReadCallback = Result (*)(Sound* sound, void* data, uint32_t length);
using PCMSetPositionCallback = Result (*)(Sound* sound, int32_t subSound, uint32_t position, TimeUnit unit);
using NonBlockCallback = Result (*)(Sound* sound, Result result);

// What a host on a phone hands init as its driver data: how the output's audio
// session is set up (its category, whether it forces the speaker, whether other
// apps' sound mixes with it). The kit keeps it for the output it opens.
struct AudioSessionData
{
    int32_t sessionCategory = 0;
    bool forceSpeakerOutput = false;
    bool forceMixWithOthers = false;
};

// What createSound may be told beyond the mode; cbSize must be sizeof.
struct CreateSoundExInfo
{
    int32_t cbSize;
    uint32_t length;           // bytes of the file to read (0: to its end), or a user sound's PCM bytes
    uint32_t fileOffset;       // where the sound starts in the file
    int32_t numChannels;       // user and raw sounds
    int32_t defaultFrequency;  // user and raw sounds
    int32_t format;            // user and raw sounds (SoundFormat)
    uint32_t decodeBufferSize; // frames a stream decodes at a time (0: 400 ms)
    int32_t initialSubSound;
    int32_t numSubSounds;
    int32_t suggestedSoundType; // tried first; the bytes decide otherwise
    PCMReadCallback pcmReadCallback;
    PCMSetPositionCallback pcmSetPositionCallback;
    NonBlockCallback nonBlockCallback;
    void* userData; // the sound's user data from its creation on (callbacks during the open see it)
    FileOpenCallback userOpen;
    FileCloseCallback userClose;
    FileReadCallback userRead;
    FileSeekCallback userSeek;
    void* fileUserData;
    uint32_t reserved[26];
};
static_assert(sizeof(CreateSoundExInfo) == 216);

struct ReverbChannelProperties
{
    int32_t direct;
    int32_t room;
    uint32_t flags;
    DSP* connectionPoint;
};

struct DSPState
{
    DSP* instance;
    void* pluginData;
};

using DSPCreateCallback = Result (*)(DSPState* state);
using DSPReleaseCallback = Result (*)(DSPState* state);
using DSPResetCallback = Result (*)(DSPState* state);
// Mixer thread: in holds length × inChannels floats (the unit's inputs mixed), out
// takes length × outChannels (the same count here).
using DSPReadCallback = Result (*)(DSPState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                                   int32_t outChannels);
using DSPSetPositionCallback = Result (*)(DSPState* state, uint32_t position);
using DSPSetParamCallback = Result (*)(DSPState* state, int32_t index, float value);
using DSPGetParamCallback = Result (*)(DSPState* state, int32_t index, float* value, char* valueText);

struct DSPParameterDesc
{
    float min;
    float max;
    float defaultValue;
    char name[16];
    char label[16];
    const char* description;
};
static_assert(sizeof(DSPParameterDesc) == 56);

// A unit made by createDSP keeps userData as its user data.
struct DSPDescription
{
    char name[32];
    uint32_t version;
    int32_t channels;
    DSPCreateCallback create;
    DSPReleaseCallback release;
    DSPResetCallback reset;
    DSPReadCallback read;
    DSPSetPositionCallback setPosition;
    int32_t numParameters;
    DSPParameterDesc* paramDesc;
    DSPSetParamCallback setParameter;
    DSPGetParamCallback getParameter;
    void* config;
    int32_t configWidth;
    int32_t configHeight;
    void* userData;
};
static_assert(sizeof(DSPDescription) == 136);

// A start or end of a channel at an exact output sample, as the no-sound output
// records them.
struct OutputEvent
{
    enum Kind : int32_t
    {
        kStart = 0,
        kEnd = 1,
    };
    Kind kind;
    uint64_t sample;
    Sound* sound;
    char name[256]; // the sound's name (a file path), empty for an opaque one
};

// The calls of the channel setters, as text ("Channel::setPan(0.25)"), handed to a
// trace hook when one is installed (diagnostics).
using TraceCallback = void (*)(const char* call, void* userData);

// ---- Process-wide --------------------------------------------------------------------

// Before the first System_Create: where every byte the kit uses comes from.
Result Memory_Initialize(MemoryAllocCallback alloc, MemoryReallocCallback realloc, MemoryFreeCallback free);
Result System_Create(System** system);
// Whether the playback devices are listed as drivers (off: none is, and a system
// initialised on autodetect opens the no-sound output). Off until set.
void EnableDeviceOutput(bool enabled);
void SetTraceCallback(TraceCallback callback, void* userData);
// What systems created from now on take for their no-sound output: the clock
// update() mixes up to (null: a steady clock) and the recording's path (null or
// empty: none). The host sets them before it creates its system.
void ConfigureNoSoundOutput(double (*clock)(void* userData), void* userData, const char* recordingPath);

// ---- Objects -------------------------------------------------------------------------

class System
{
public:
    Result release();

    Result setOutput(OutputType output);
    Result getOutput(OutputType* output);
    Result getNumDrivers(int32_t* count);
    Result getDriverInfo(int32_t id, char* name, int32_t nameLength, Guid* guid);
    Result getDriverCaps(int32_t id, uint32_t* caps, int32_t* minFrequency, int32_t* maxFrequency,
                         SpeakerMode* controlPanelSpeakerMode);
    Result setDriver(int32_t driver);
    Result getDriver(int32_t* driver);
    Result setSoftwareChannels(int32_t count);
    Result getSoftwareChannels(int32_t* count);
    Result setSoftwareFormat(int32_t sampleRate, SoundFormat format, int32_t outputChannels, int32_t maxInputChannels,
                             Resampler resampler);
    Result getSoftwareFormat(int32_t* sampleRate, SoundFormat* format, int32_t* outputChannels,
                             int32_t* maxInputChannels, Resampler* resampler, int32_t* bits);
    Result setDSPBufferSize(uint32_t length, int32_t count);
    Result getDSPBufferSize(uint32_t* length, int32_t* count);
    Result setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek,
                         int32_t blockAlign);
    Result setSpeakerMode(SpeakerMode mode);
    Result getSpeakerMode(SpeakerMode* mode);
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result setStreamBufferSize(uint32_t size, TimeUnit unit);
    Result getStreamBufferSize(uint32_t* size, TimeUnit* unit);

    // extraDriverData: null, or the host's AudioSessionData.
    Result init(int32_t maxChannels, uint32_t flags, void* extraDriverData);
    // The session data the last init was given (all zero when it had none).
    Result getAudioSessionData(AudioSessionData* data);
    Result close();
    Result update();

    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
    Result set3DListenerAttributes(int32_t listener, const Vector3* position, const Vector3* velocity,
                                   const Vector3* forward, const Vector3* up);
    Result get3DListenerAttributes(int32_t listener, Vector3* position, Vector3* velocity, Vector3* forward,
                                   Vector3* up);

    Result getVersion(uint32_t* version);
    Result getDSPClock(uint32_t* high, uint32_t* low);
    Result getChannelsPlaying(int32_t* count);

    Result createSound(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound);
    Result createStream(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result getMasterChannelGroup(ChannelGroup** group);
    Result playSound(int32_t channelIndex, Sound* sound, bool paused, Channel** channel);
    Result playDSP(int32_t channelIndex, DSP* dsp, bool paused, Channel** channel);

    Result setUserData(void* userData);
    Result getUserData(void** userData);

    // The no-sound output: the clock (seconds) whose time update() mixes up to (a
    // steady clock from init when none is set), the float WAV file it records into
    // (before init), and the starts and ends it logged.
    Result setOutputClock(double (*clock)(void* userData), void* userData);
    Result setRecordingPath(const char* path);
    Result getOutputEventCount(int32_t* count);
    Result getOutputEvent(int32_t index, OutputEvent* event);
    // Ends the recording file at that many frames (or where it is when shorter) and closes it.
    Result finishRecording(uint64_t frames);
    // Processor time the mixer and the stream thread have spent, in seconds.
    Result getProcessorTimes(double* mixer, double* stream);

protected:
    System() = default;
    ~System() = default;
};

class Sound
{
public:
    Result release();
    Result getSystemObject(System** system);
    Result lock(uint32_t offset, uint32_t length, void** pointer1, void** pointer2, uint32_t* length1,
                uint32_t* length2);
    Result unlock(void* pointer1, void* pointer2, uint32_t length1, uint32_t length2);
    Result getLength(uint32_t* length, TimeUnit unit);
    Result getFormat(SoundType* type, SoundFormat* format, int32_t* channels, int32_t* bits);
    Result getDefaults(float* frequency, float* volume, float* pan, int32_t* priority);
    Result setDefaults(float frequency, float volume, float pan, int32_t priority);
    Result getNumSubSounds(int32_t* count);
    Result getSubSound(int32_t index, Sound** subSound);
    Result getOpenState(OpenState* state, uint32_t* percentBuffered, bool* starving, bool* diskBusy);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result setLoopPoints(uint32_t start, TimeUnit startUnit, uint32_t end, TimeUnit endUnit);
    Result getLoopPoints(uint32_t* start, TimeUnit startUnit, uint32_t* end, TimeUnit endUnit);
    Result setMode(Mode mode);
    Result getMode(Mode* mode);
    Result getName(char* name, int32_t length);
    // Bytes of sound data the file's header promises that the file does not hold
    // (WAV and AIFF files cut short; 0 otherwise): the part that is there plays.
    Result getDataShortfall(uint64_t* missingBytes);

protected:
    Sound() = default;
    ~Sound() = default;
};

class Channel
{
public:
    Result getSystemObject(System** system);
    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency);
    Result setPan(float pan);
    Result getPan(float* pan);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    Result setPriority(int32_t priority);
    Result getPriority(int32_t* priority);
    Result setMode(Mode mode);
    Result getMode(Mode* mode);
    Result setPosition(uint32_t position, TimeUnit unit);
    Result getPosition(uint32_t* position, TimeUnit unit);
    Result setDelay(DelayType type, uint32_t high, uint32_t low);
    Result getDelay(DelayType type, uint32_t* high, uint32_t* low);
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group);
    Result setReverbProperties(const ReverbChannelProperties* properties);
    Result getReverbProperties(ReverbChannelProperties* properties);
    Result set3DAttributes(const Vector3* position, const Vector3* velocity);
    Result get3DAttributes(Vector3* position, Vector3* velocity);
    Result set3DDopplerLevel(float level);
    Result get3DDopplerLevel(float* level);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result get3DMinMaxDistance(float* minDistance, float* maxDistance);
    Result set3DPanLevel(float level);
    Result get3DPanLevel(float* level);
    Result set3DSpread(float angle);
    Result get3DSpread(float* angle);
    Result isPlaying(bool* playing);
    Result isVirtual(bool* isVirtual);
    Result getCurrentSound(Sound** sound);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result setCallback(ChannelCallback callback);

protected:
    Channel() = default;
    ~Channel() = default;
};

class ChannelGroup
{
public:
    Result release();
    Result addGroup(ChannelGroup* group);
    Result getParentGroup(ChannelGroup** group);
    Result getNumGroups(int32_t* count);
    Result getGroup(int32_t index, ChannelGroup** group);
    Result addDSP(DSP* dsp, DSPConnection** connection);
    Result getDSPHead(DSP** dsp);
    // The last numValues samples of one output channel the group mixed.
    Result getWaveData(float* data, int32_t numValues, int32_t channelOffset);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setPitch(float pitch);
    Result getPitch(float* pitch);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    Result setPaused(bool paused);
    Result stop();
    Result getName(char* name, int32_t length);
    Result getNumChannels(int32_t* count);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

class DSPConnection
{
public:
    Result getInput(DSP** dsp);
    Result getOutput(DSP** dsp);
    Result setMix(float volume);
    Result getMix(float* volume);

protected:
    DSPConnection() = default;
    ~DSPConnection() = default;
};

class DSP
{
public:
    Result release();
    Result getSystemObject(System** system);
    // Takes the unit out of the graph, joining its inputs to its outputs.
    Result remove();
    Result addInput(DSP* input, DSPConnection** connection);
    Result disconnectFrom(DSP* target);
    Result disconnectAll(bool inputs, bool outputs);
    Result getNumInputs(int32_t* count);
    Result getNumOutputs(int32_t* count);
    Result getInput(int32_t index, DSP** input, DSPConnection** connection);
    Result getOutput(int32_t index, DSP** output, DSPConnection** connection);
    Result setActive(bool active);
    Result getActive(bool* active);
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    Result getInfo(char* name, uint32_t* version, int32_t* channels, int32_t* configWidth, int32_t* configHeight);
    Result setParameter(int32_t index, float value);
    Result getParameter(int32_t index, float* value, char* valueText, int32_t valueTextLength);
    Result getNumParameters(int32_t* count);
    Result reset();
    Result setUserData(void* userData);
    Result getUserData(void** userData);

protected:
    DSP() = default;
    ~DSP() = default;
};
} // namespace SoundSystem
