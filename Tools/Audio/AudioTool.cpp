// roved-audio: opens sound files through the engine's sound manager and either
// describes them or plays them into the "FX_UseVol" group, printing each start
// and end at its exact output sample and keeping what was mixed as a WAV file.

#include "External/SoundSystem/SoundSystem.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/RegisterAudioClasses.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Files/FileSystem.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const char* const kUsage =
    "usage: roved-audio info FILE...\n"
    "       roved-audio play FILE... [--delay S] [--loop] [--volume V] [--seconds N] [--out mix.wav] [--device]\n"
    "Opens each file (WAV, AIFF, Ogg Vorbis, MP2/MP3, IT, XM, S3M, MOD: the format is told by the bytes)\n"
    "through the engine's sound manager.\n"
    "  info          prints each file's format, channels, rate and length\n"
    "  play          plays the files together into the \"FX_UseVol\" group and prints\n"
    "                'start \"FILE\" at sample N' and 'end \"FILE\" at sample M' (48 kHz output samples)\n"
    "  --delay S     the files start S seconds in, exactly on that output sample (default 0)\n"
    "  --loop        the files loop until --seconds have passed (10 by default then)\n"
    "  --volume V    each file's volume, 0 to 1 (default 1)\n"
    "  --seconds N   ends whatever still plays N seconds in, on that output sample\n"
    "  --out PATH    writes the mix from sample 0 to the last end as a 32-bit float WAV\n"
    "  --device      plays aloud through the default playback device (SDL2) instead of\n"
    "                mixing silently at 60 frames a second; no --out then\n";

// The silent mix and the sleep between device frames share this step. At 48000 Hz one frame is 800
// output samples.
constexpr double kFrameSeconds = 1.0 / 60.0;

// The result is the exit status for a failure, so a caller can print and leave in one statement,
// and Info can keep it while it goes on to the next file.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "roved-audio: %s\n", message.c_str());
    return 1;
}

// The defaults describe a play from sample 0 at full volume until the files end by themselves.
// ParseOptions changes just the fields the command line names, apart from seconds, which --loop
// may also set.
struct Options
{
    bool play = false;
    std::vector<std::string> files;
    double delay = 0.0;
    bool loop = false;
    float volume = 1.0f;
    // Negative means not given. The parser accepts only values above zero, so the two cannot be
    // confused.
    double seconds = -1.0;
    std::string out;
    bool device = false;
};

// The whole text has to be one finite number: "1.5" passes, while "1.5s", an empty text, "inf" and
// "1e999" (which overflows to infinity) are refused. The value is written even when the answer is
// false, so callers test the answer first.
bool ParseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

// Nothing in error means the options are good.
std::string ParseOptions(int argc, char** argv, Options& options)
{
    if (argc < 2)
        return "a command is needed (info or play)";
    const std::string command = argv[1];
    if (command != "info" && command != "play")
        return "unknown command " + command + " (info or play)";
    options.play = command == "play";
    for (int i = 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // Takes the next argument as the option's value and moves i past it, even when it does not
        // parse. That does no harm, because a refused value falls through the tests below to the
        // "bad option" return: "--volume 2" parses, fails the range and is reported under the name
        // kept in argument.
        auto number = [&](double& value) -> bool { return i + 1 < argc && ParseNumber(argv[++i], value); };
        double value = 0.0;
        if (argument == "--delay" && number(value) && value >= 0.0)
            options.delay = value;
        else if (argument == "--volume" && number(value) && value >= 0.0 && value <= 1.0)
            options.volume = float(value);
        else if (argument == "--seconds" && number(value) && value > 0.0)
            options.seconds = value;
        else if (argument == "--out" && i + 1 < argc)
            options.out = argv[++i];
        else if (argument == "--loop")
            options.loop = true;
        else if (argument == "--device")
            options.device = true;
        else if (argument.rfind("--", 0) == 0)
            return "bad option " + argument + " (or its value)";
        else
            options.files.push_back(argument);
    }
    if (options.files.empty())
        return "no file given";
    if (!options.play && (options.loop || options.device || !options.out.empty() || options.seconds > 0.0))
        return "info takes only files";
    if (options.device && !options.out.empty())
        return "--out records the silent mix; it does not go with --device";
    // A looping file has no end of its own, so Play's wait would never finish without a limit. The
    // 10 seconds are filled in after the loop over the arguments, so the order of --loop and
    // --seconds does not matter.
    if (options.loop && options.seconds < 0.0)
        options.seconds = 10.0;
    return std::string();
}

// ---- The engine ------------------------------------------------------------------------------

double gFrameClock = 0.0;

// The silent output asks this for the time. It moves only when Frame adds a step, so the mix
// follows the count of frames and not how fast the machine runs them.
double FrameClock(void*)
{
    return gFrameClock;
}

// Brings up the engine parts, picks the output and then makes the audio manager. The caller owns
// the manager and deletes it; null means that no sound manager came up.
AudioManager* StartAudio(const Options& options)
{
    StartEngineForTool("roved-audio");
    CreateFileSystem();
    RegisterRuntimeAudioClasses();
    RunClassRegistrations();
    RunClassInitializers();

    // The output is chosen before the manager exists and applies its settings, so the sound system
    // is told where to play before it is put to use.
    SoundSystem::EnableDeviceOutput(options.device);
    // The clock and the recording belong to the silent output alone. A null path asks for no
    // recording.
    if (!options.device)
        SoundSystem::ConfigureNoSoundOutput(&FrameClock, nullptr, options.out.empty() ? nullptr : options.out.c_str());
    auto* manager = static_cast<AudioManager*>(
        Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->ResetToDefaults();
    manager->ApplySettings();
    // The manager is deleted here because the caller gets only null and would have nothing to
    // delete.
    if (manager->GetSoundManager() == nullptr)
    {
        DeleteObject(manager);
        return nullptr;
    }
    return manager;
}

// One step of the tool's main loop. A device plays in real time, so the frame sleeps first; a
// silent mix runs as fast as it can, and 60 calls make one second of sound however long they take.
// The clock moves before the updates so that they see the new time.
void Frame(AudioManager& manager, bool device)
{
    if (device)
        ThreadSleep(kFrameSeconds);
    gFrameClock += kFrameSeconds;
    manager.FrameUpdate();
    manager.GetSoundManager()->Update();
}

// A handle of the file opened whole (blocking), or the kit's complaint.
SoundHandle OpenFile(AudioManager& manager, const std::string& path, uint32_t extraMode, std::string& error)
{
    // The overload with an error code reports a missing file as a value, so it becomes a message
    // here and not an exception.
    std::error_code failed;
    const uint64_t size = std::filesystem::file_size(path, failed);
    if (failed)
    {
        error = path + ": " + SoundSystem::ErrorString(SoundSystem::kErrFileNotFound);
        return SoundHandle();
    }
    StreamedResource resource;
    resource.m_Source = path;
    resource.m_Size = size;
    // Looping is off for every file opened. Play turns it on per channel, and extraMode tells
    // whether the sound is made as a sample (Info) or as a stream (Play).
    const uint32_t mode = SoundSystem::kModeSoftware | SoundSystem::kModeLoopOff | extraMode;
    // The resource stands for the whole file: its path, and its size as the length. On failure the
    // handle is invalid and error is filled, so callers test the handle.
    SoundHandle handle = manager.GetSoundManager()->GetHandle(resource, 0, mode, 0, nullptr, false);
    if (!handle.IsValid())
        error = path + ": not opened (the sound manager's error above says why)";
    return handle;
}

const char* TypeName(SoundSystem::SoundType type)
{
    switch (type)
    {
    case SoundSystem::kSoundTypeWAV:
        return "WAV";
    case SoundSystem::kSoundTypeAIFF:
        return "AIFF";
    case SoundSystem::kSoundTypeOggVorbis:
        return "Ogg Vorbis";
    case SoundSystem::kSoundTypeMPEG:
        return "MPEG audio";
    case SoundSystem::kSoundTypeIT:
        return "Impulse Tracker module";
    case SoundSystem::kSoundTypeXM:
        return "FastTracker module";
    case SoundSystem::kSoundTypeS3M:
        return "Scream Tracker module";
    case SoundSystem::kSoundTypeMOD:
        return "ProTracker module";
    default:
        return "unknown";
    }
}

// ---- Commands --------------------------------------------------------------------------------

int Info(AudioManager& manager, const Options& options)
{
    // A file that does not open is reported and passed over, so the others are still described,
    // but the tool then ends with 1.
    int status = 0;
    for (const std::string& path : options.files)
    {
        std::string error;
        SoundHandle handle = OpenFile(manager, path, SoundSystem::kModeCreateSample, error);
        if (!handle.IsValid())
        {
            status = Fail(error);
            continue;
        }
        SoundSystem::Sound* sound = handle.GetInstance()->m_Sound;
        SoundSystem::SoundType type = SoundSystem::kSoundTypeUnknown;
        int32_t channels = 0;
        sound->getFormat(&type, nullptr, &channels, nullptr);
        const uint32_t frames = SoundHandleAPI::GetLengthPCM(handle);
        const float rate = SoundHandleAPI::GetFrequency(handle);
        // The length is frames over rate: 96000 frames at 48000 Hz print as 2.000 s. A rate of
        // zero prints 0.000 and avoids the division.
        std::printf("%s: %s, %d channel%s, %.0f Hz, %.3f s (%u frames)\n", path.c_str(), TypeName(type), channels,
                    channels == 1 ? "" : "s", double(rate), rate > 0.0f ? double(frames) / double(rate) : 0.0,
                    frames);
    }
    return status;
}

// Prints the log's entries from the index on; answers the last end's sample.
uint64_t PrintEvents(SoundSystem::System& kit, int32_t& printed, uint64_t lastEnd)
{
    // The kit's log grows from call to call. The caller keeps printed between calls, so each entry
    // is printed once.
    int32_t count = 0;
    kit.getOutputEventCount(&count);
    for (; printed < count; ++printed)
    {
        SoundSystem::OutputEvent event{};
        kit.getOutputEvent(printed, &event);
        const bool start = event.kind == SoundSystem::OutputEvent::kStart;
        std::printf("%s \"%s\" at sample %llu\n", start ? "start" : "end", event.name,
                    static_cast<unsigned long long>(event.sample));
        // Only ends count, and the largest is kept, since an entry logged later need not have the
        // later sample. Play cuts the recording at this value.
        if (!start)
            lastEnd = std::max<uint64_t>(lastEnd, event.sample);
    }
    std::fflush(stdout);
    return lastEnd;
}

int Play(AudioManager& manager, const Options& options)
{
    SoundSystem::System& kit = *manager.GetFMODSystem();
    int32_t rate = 0;
    kit.getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Worked out once, before any file is opened, so all files share one start sample however long
    // opening takes. A delay of 0.5 s at 48000 Hz adds 24000 samples to the clock.
    const uint64_t startSample = manager.ReadKitClock() + uint64_t(std::llround(options.delay * rate));
    // --seconds ends every channel on the exact sample, by the DSP clock.
    const uint64_t endSample =
        options.seconds > 0.0 ? manager.ReadKitClock() + uint64_t(std::llround(options.seconds * rate)) : 0;
    // Both lists live until Play returns. The handles are held while the sounds play, and the
    // channels are what the wait below watches.
    std::vector<SoundHandle> handles;
    std::vector<SoundChannel> channels;
    for (const std::string& path : options.files)
    {
        std::string error;
        SoundHandle handle = OpenFile(manager, path, SoundSystem::kModeCreateStream, error);
        if (!handle.IsValid())
            return Fail(error);
        // The channel is released from pause only at the end of this block, so its group, loop,
        // delays and volume are in place before it can be heard.
        SoundChannel channel = handle.CreateChannel(true);
        if (!channel.IsValid())
            return Fail(path + ": cannot be played");
        channel->setChannelGroup(manager.GetChannelGroup_FX_UseVolume());
        // A pan level of 0 makes the sound fully 2D, so no listener or source position changes its
        // loudness.
        channel->set3DPanLevel(0.0f);
        channel->SetLoop(options.loop);
        // The kit takes the 64-bit clock as a high and a low half: sample 5000000000 goes in as 1
        // and 705032704. A start that the clock has already reached needs no delay.
        if (startSample > manager.ReadKitClock())
            channel->setDelay(SoundSystem::kDelayDSPClockStart, uint32_t(startSample >> 32), uint32_t(startSample));
        if (endSample != 0)
            channel->setDelay(SoundSystem::kDelayDSPClockEnd, uint32_t(endSample >> 32), uint32_t(endSample));
        // The volume and the pause flag are plain fields. Each takes effect through the update
        // call that follows it.
        channel->m_Volume = options.volume;
        channel->UpdateVolume();
        channel->m_Paused = false;
        channel->UpdatePauseState();
        handles.push_back(handle);
        channels.push_back(channel);
    }

    int32_t printed = 0;
    uint64_t lastEnd = 0;
    // A channel counts as playing while its handle is valid, so the loop ends once the last one
    // has turned invalid.
    auto anyPlaying = [&]
    {
        for (const SoundChannel& channel : channels)
        {
            if (channel.IsValid())
                return true;
        }
        return false;
    };
    while (anyPlaying())
    {
        Frame(manager, options.device);
        lastEnd = PrintEvents(kit, printed, lastEnd);
    }
    // One more frame after the last channel has gone picks up ends that reach the log late, before
    // lastEnd is used as the length.
    Frame(manager, options.device);
    lastEnd = PrintEvents(kit, printed, lastEnd);
    if (!options.out.empty())
    {
        // Samples are counted from 0, so the last end is also the length: an end at sample 48000
        // gives 48000 frames.
        if (kit.finishRecording(lastEnd) != SoundSystem::kOK)
            return Fail("cannot write " + options.out);
        std::printf("wrote %s: %llu frames, 2 channels, %d Hz\n", options.out.c_str(),
                    static_cast<unsigned long long>(lastEnd), rate);
    }
    return 0;
}
} // namespace

// Ends with 0 when all went well, 1 when a file or the sound system failed, and 2 for a bad
// command line, which also prints the usage to stderr.
int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options options;
    const std::string error = ParseOptions(argc, argv, options);
    if (!error.empty())
    {
        Fail(error);
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The recording is opened by the sound system, which only says that it did not
    // start: a file that cannot be made is told here, by its name.
    if (!options.out.empty() && !std::ofstream(options.out, std::ios::binary))
        return Fail("cannot write " + options.out + ": " + std::strerror(errno));
    AudioManager* manager = StartAudio(options);
    if (manager == nullptr)
        return Fail("the sound system did not start");
    const int status = options.play ? Play(*manager, options) : Info(*manager, options);
    // Info and Play have returned by now, so their handles and channels are gone before the
    // manager they came from.
    DeleteObject(manager);
    // A play that failed leaves no recording behind to be taken for a result.
    if (status != 0 && !options.out.empty())
    {
        std::error_code ignored;
        std::filesystem::remove(options.out, ignored);
    }
    return status;
}
