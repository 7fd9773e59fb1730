// The two outputs. The no-sound output mixes on its own mixer thread in step with
// update(): each update mixes up to its clock, waiting for the streams first so
// that a run mixes the same samples every time, and records into a float WAV.
// The device output is SDL2 audio: its callback thread mixes as the device asks.

#include "External/Platform/SDLLibrary.h"
#include "External/SoundSystem/CodecLibraries.h"
#include "External/SoundSystem/KitObjects.h"


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace SoundSystem
{
namespace
{
// Off until EnableDeviceOutput is called. While it is off, CountDevices reports no devices and
// does not load SDL.
std::atomic<bool> gDeviceOutputEnabled{false};
} // namespace

void EnableDeviceOutput(bool enabled)
{
    gDeviceOutputEnabled = enabled;
}

namespace Kit
{
namespace
{
// SDL, once StartSDLAudio has loaded it: every device call follows that.
const SDLLibrary& Sdl()
{
    std::string unused;
    return *SDL(unused);
}

// Loads SDL and starts its audio part on the first call that succeeds; later calls just return
// true. After a failure the next call tries again.
bool StartSDLAudio()
{
    static std::mutex mutex;
    static bool started = false;
    std::lock_guard<std::mutex> guard(mutex);
    std::string error;
    if (!started && SDL(error) == nullptr)
    {
        static std::once_flag told;
        // The load error is printed once per process, however often the devices are asked for.
        std::call_once(told, [&error] { std::fprintf(stderr, "%s\n", error.c_str()); });
        return false;
    }
    if (!started)
        started = Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return started;
}

// A stable 16-byte identity for a device name.
Guid GuidOfName(const char* name)
{
    // Two running 64-bit hashes over the same bytes, kept apart by their start values and the
    // constant added to the second. Nothing but the name goes in, so it gives the same identity in
    // each run, and devices with equal names share one.
    uint64_t a = 0xCBF29CE484222325ull;
    uint64_t b = 0x84222325CBF29CE4ull;
    for (const char* p = name; *p != '\0'; ++p)
    {
        a = (a ^ uint8_t(*p)) * 0x100000001B3ull;
        b = (b ^ uint8_t(*p)) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
    }
    Guid guid{};
    // The first hash fills the first 8 bytes as 32, 16 and 16 bits, and the second fills the other
    // 8.
    guid.data1 = uint32_t(a);
    guid.data2 = uint16_t(a >> 32);
    guid.data3 = uint16_t(a >> 48);
    std::memcpy(guid.data4, &b, 8);
    return guid;
}

// ---- The no-sound output -----------------------------------------------------------------

class NoSoundOutput final : public Output
{
public:
    // Only stores the system; Start opens the recording and launches the thread. m_Mutex guards
    // the frame counts and the quit flag, m_RecordingMutex the recording file.
    explicit NoSoundOutput(SystemImpl& system) : m_System(system) {}
    // The thread must be joined before its members go away, and destroying a joinable std::thread
    // would end the program.
    ~NoSoundOutput() override { Stop(); }

    Result Start() override
    {
        if (!m_System.recordingPath.empty())
        {
            m_Path = m_System.recordingPath;
            m_PartPath = m_Path;
            // Blocks are recorded into this side file; the file at m_Path is written only by
            // FinishRecording.
            m_PartPath += ".part";
            SF_INFO info{};
            info.samplerate = m_System.sampleRate;
            info.channels = m_System.outputChannels;
            info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
            m_Sndfile = Sndfile();
            // Failures return before the thread exists, and m_Running is still false, so Stop has
            // nothing to do afterwards.
            if (m_Sndfile == nullptr)
                return kErrPlugin;
            m_Recording = m_Sndfile->sf_open(m_PartPath.c_str(), SFM_WRITE, &info);
            if (m_Recording == nullptr)
                return kErrFileBad;
        }
        // Frame 0 of the output corresponds to this moment; Update measures from here.
        m_ClockStart = ReadClock();
        m_Running = true;
        m_Thread = std::thread([this] { Run(); });
        return kOK;
    }

    void Stop() override
    {
        {
            // Released before the join, because the thread needs this mutex to see m_Quit and
            // leave.
            std::lock_guard<std::mutex> guard(m_Mutex);
            if (!m_Running)
                return;
            m_Quit = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
        // After the join the thread handle is no longer valid, so ProcessorTime must stop using
        // it.
        m_HasHandle = false;
        m_Running = false;
        // The largest count keeps all recorded frames. If the recording was already finished, this
        // does nothing.
        FinishRecording(~uint64_t(0));
    }

    // Blocks the caller until the mixer has caught up with the clock. The caller must not hold the
    // system's lock, since MixOne needs it on the other thread.
    void Update() override
    {
        const double seconds = std::max(0.0, ReadClock() - m_ClockStart);
        // Counted from the start and not from the last update, so rounding does not add up: 0.5
        // seconds at 48000 Hz is frame 24000.
        const uint64_t target = uint64_t(std::floor(seconds * double(m_System.sampleRate)));
        std::unique_lock<std::mutex> guard(m_Mutex);
        if (target <= m_Target)
            return;
        m_Target = target;
        m_Wake.notify_all();
        // Whole blocks are mixed, so m_Mixed may run ahead. With blocks of 512, a target of 1000
        // mixes 1024 frames, and a later target of 1020 needs no new block.
        m_Done.wait(guard, [&] { return m_Mixed >= m_Target || m_Quit; });
    }

    double ProcessorTime() const override
    {
        return m_HasHandle.load() ? ThreadProcessorTime(m_Handle.load()) : 0.0;
    }

    // Closes the side file and copies its first frames, as many as asked for, to the final path.
    // It can be called while the mixer runs, since MixOne takes the same mutex to write.
    Result FinishRecording(uint64_t frames) override
    {
        std::lock_guard<std::mutex> guard(m_RecordingMutex);
        // Without a recording path there is nothing to finish; with one, a repeated call succeeds
        // without doing anything.
        if (m_Recording == nullptr)
            return m_Path.empty() ? kErrUnsupported : kOK;
        m_Sndfile->sf_close(m_Recording);
        // From here on MixOne mixes without recording.
        m_Recording = nullptr;
        // The kept part is copied over; the rest of the mixed blocks is dropped.
        SF_INFO info{};
        SNDFILE* part = m_Sndfile->sf_open(m_PartPath.c_str(), SFM_READ, &info);
        if (part == nullptr)
            return kErrFileBad;
        SF_INFO outInfo = info;
        SNDFILE* out = m_Sndfile->sf_open(m_Path.c_str(), SFM_WRITE, &outInfo);
        if (out == nullptr)
        {
            m_Sndfile->sf_close(part);
            return kErrFileBad;
        }
        float buffer[4096];
        // The buffer counts floats and the library counts frames: for stereo a chunk is 2048
        // frames.
        const sf_count_t chunk = sf_count_t(4096 / info.channels);
        // A request for more than was recorded gives all that there is.
        uint64_t left = std::min<uint64_t>(frames, uint64_t(info.frames));
        while (left > 0)
        {
            const sf_count_t got =
                m_Sndfile->sf_readf_float(part, buffer, std::min<sf_count_t>(chunk, sf_count_t(left)));
            if (got <= 0)
                break;
            m_Sndfile->sf_writef_float(out, buffer, got);
            left -= uint64_t(got);
        }
        m_Sndfile->sf_close(out);
        m_Sndfile->sf_close(part);
        // Removed only after the copy; the error returns above leave the side file on disk.
        std::remove(m_PartPath.c_str());
        return kOK;
    }

private:
    // Time in seconds from the clock the system was given, or else from the steady clock. A
    // supplied clock decides how much each update mixes.
    double ReadClock() const
    {
        return m_System.outputClock != nullptr ? m_System.outputClock(m_System.outputClockUserData) : SteadySeconds();
    }

    void Run()
    {
        pthread_setname_np(pthread_self(), "SoundMixer");
        m_Handle = pthread_self();
        // Set after the handle, so that a reader who sees the flag also sees a valid handle.
        m_HasHandle = true;
        std::unique_lock<std::mutex> guard(m_Mutex);
        for (;;)
        {
            m_Wake.wait(guard, [&] { return m_Quit || m_Target > m_Mixed; });
            if (m_Quit)
                break;
            while (m_Mixed < m_Target && !m_Quit)
            {
                // Mixing runs without the mutex, so that Stop can set m_Quit between two blocks.
                guard.unlock();
                MixOne();
                guard.lock();
                m_Mixed += m_System.blockLength;
            }
            // The streams catch up before update() returns, so that the next frame starts settled.
            guard.unlock();
            m_System.streamThread.WaitSettled();
            guard.lock();
            m_Done.notify_all();
        }
        // Releases an Update that is still waiting when the thread quits.
        m_Done.notify_all();
    }

    void MixOne()
    {
        // Waits for the streams before taking the system's lock, so that other threads can use the
        // system meanwhile.
        m_System.streamThread.WaitSettled();
        const float* mixed = nullptr;
        {
            std::lock_guard<std::recursive_mutex> guard(m_System.lock);
            mixed = m_System.MixBlock();
        }
        std::lock_guard<std::mutex> recordingGuard(m_RecordingMutex);
        if (m_Recording != nullptr)
            m_Sndfile->sf_writef_float(m_Recording, mixed, m_System.blockLength);
    }

    SystemImpl& m_System;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    // Frames asked for by Update and frames mixed by the thread, both counted from m_ClockStart.
    // The thread sleeps while m_Mixed is not below m_Target.
    uint64_t m_Target = 0;
    uint64_t m_Mixed = 0;
    bool m_Quit = false;
    bool m_Running = false;
    double m_ClockStart = 0.0;
    std::mutex m_RecordingMutex;
    // Opened with the recording, which is the only use of it here.
    const Kit::SndfileLibrary* m_Sndfile = nullptr;
    SNDFILE* m_Recording = nullptr;
    String m_Path;
    String m_PartPath;
    std::atomic<pthread_t> m_Handle{};
    std::atomic<bool> m_HasHandle{false};
};

// ---- The device output -------------------------------------------------------------------

class DeviceOutput final : public Output
{
public:
    explicit DeviceOutput(SystemImpl& system) : m_System(system) {}
    ~DeviceOutput() override { Stop(); }

    Result Open(int32_t driver)
    {
        if (!StartSDLAudio())
            return kErrOutputInit;
        const char* name = Sdl().SDL_GetAudioDeviceName(driver, 0);
        const size_t floats = size_t(m_System.blockLength) * size_t(m_System.outputChannels);
        // The block buffer has to exist before the device opens, as FillBytes copies into it.
        if (!m_Block.Reset(floats))
            return kErrMemory;
        SDL_AudioSpec wanted{};
        wanted.freq = m_System.sampleRate;
        // Native floats, the mixer's own format, so FillBytes can copy bytes without converting.
        wanted.format = AUDIO_F32SYS;
        wanted.channels = uint8_t(m_System.outputChannels);
        // The field has 16 bits: a block of 65536 would wrap to 0, so the request is capped at
        // 32768. The callback's size need not match the block's.
        wanted.samples = uint16_t(std::min<uint32_t>(m_System.blockLength, 0x8000));
        wanted.callback = &DeviceOutput::Fill;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // The final 0 allows no changes to the format, so SDL converts for the hardware itself and
        // the callback gets the layout asked for.
        m_Device = Sdl().SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
        return m_Device != 0 ? kOK : kErrOutputInit;
    }

    Result Start() override
    {
        // SDL opens a device paused; the callback starts with this call.
        Sdl().SDL_PauseAudioDevice(m_Device, 0);
        return kOK;
    }

    void Stop() override
    {
        // Closing waits for a running callback, which may itself be waiting for the system's lock,
        // so the caller must not hold that lock.
        if (m_Device != 0)
            Sdl().SDL_CloseAudioDevice(m_Device);
        m_Device = 0;
        m_HasHandle = false;
    }

    double ProcessorTime() const override
    {
        return m_HasHandle.load() ? ThreadProcessorTime(m_Handle.load()) : 0.0;
    }

private:
    // SDL takes a plain function pointer, so the object travels in userdata.
    static void Fill(void* user, Uint8* stream, int length)
    {
        static_cast<DeviceOutput*>(user)->FillBytes(stream, size_t(length));
    }

    // Serves requests of any length from whole mixed blocks and keeps the remainder for the next
    // call. With a block of 8192 bytes, a request for 4096 mixes once and the next one only
    // copies.
    void FillBytes(Uint8* stream, size_t length)
    {
        if (!m_HasHandle.load())
        {
            m_Handle = pthread_self();
            m_HasHandle = true;
        }
        const size_t blockBytes = m_Block.Size() * sizeof(float);
        while (length > 0)
        {
            if (m_Left == 0)
            {
                {
                    std::lock_guard<std::recursive_mutex> guard(m_System.lock);
                    std::memcpy(m_Block.Data(), m_System.MixBlock(), blockBytes);
                }
                // Only wakes the stream thread and does not wait for it, so the callback is not
                // held up by decoding. A stream that falls behind starves its channel instead.
                m_System.streamThread.Wake();
                m_Left = blockBytes;
            }
            const size_t copied = std::min(length, m_Left);
            // The unread part lies at the end of the block, so reading starts at its size less
            // what is left.
            std::memcpy(stream, reinterpret_cast<const uint8_t*>(m_Block.Data()) + (blockBytes - m_Left), copied);
            stream += copied;
            length -= copied;
            m_Left -= copied;
        }
    }

    SystemImpl& m_System;
    SDL_AudioDeviceID m_Device = 0;
    FloatBlock m_Block;
    // Bytes of m_Block not yet handed to SDL; 0 means that a new block must be mixed.
    size_t m_Left = 0;
    std::atomic<pthread_t> m_Handle{};
    std::atomic<bool> m_HasHandle{false};
};
} // namespace

// Returns a running output, or null with the reason in result. A failed start deletes the object
// again.
Output* CreateNoSoundOutput(SystemImpl& system, Result* result)
{
    auto* output = New<NoSoundOutput>(kMemoryNormal, system);
    if (output == nullptr)
    {
        *result = kErrMemory;
        return nullptr;
    }
    *result = output->Start();
    if (*result != kOK)
    {
        Delete(output, kMemoryNormal);
        return nullptr;
    }
    return output;
}

// Opens the device and starts it only if that worked; on failure the object is deleted, null is
// returned and result holds the error.
Output* CreateDeviceOutput(SystemImpl& system, int32_t driver, Result* result)
{
    auto* output = New<DeviceOutput>(kMemoryNormal, system);
    if (output == nullptr)
    {
        *result = kErrMemory;
        return nullptr;
    }
    *result = output->Open(driver);
    if (*result == kOK)
        *result = output->Start();
    if (*result != kOK)
    {
        Delete(output, kMemoryNormal);
        return nullptr;
    }
    return output;
}

void DestroyOutput(Output* output)
{
    Delete(output, kMemoryNormal);
}

bool IsDeviceOutputEnabled()
{
    return gDeviceOutputEnabled.load();
}

int32_t CountDevices()
{
    // The flag is tested first, so SDL is not loaded while device output is off.
    if (!IsDeviceOutputEnabled() || !StartSDLAudio())
        return 0;
    // SDL reports a negative count when it cannot tell, which becomes 0 here.
    return std::max(0, Sdl().SDL_GetNumAudioDevices(0));
}

bool DeviceInfo(int32_t index, char* name, int32_t nameLength, Guid* guid, int32_t* channels)
{
    // CountDevices also starts SDL, so past this check the Sdl() calls below are valid.
    if (index < 0 || index >= CountDevices())
        return false;
    const char* deviceName = Sdl().SDL_GetAudioDeviceName(index, 0);
    if (deviceName == nullptr)
        deviceName = "";
    if (name != nullptr && nameLength > 0)
    {
        std::strncpy(name, deviceName, size_t(nameLength - 1));
        // strncpy adds no terminator when it cuts a name: with a length of 32, 31 characters are
        // kept and the last byte is the zero.
        name[nameLength - 1] = '\0';
    }
    // Hashed from the full name, so a short name buffer does not change the identity.
    SetIfGiven(guid, GuidOfName(deviceName));
    if (channels != nullptr)
    {
        // Two channels are assumed when SDL cannot describe the device.
        SDL_AudioSpec spec{};
        *channels = Sdl().SDL_GetAudioDeviceSpec(index, 0, &spec) == 0 && spec.channels > 0 ? spec.channels : 2;
    }
    return true;
}

// Never goes backwards, but its zero point is arbitrary, so only differences between two readings
// mean anything.
double SteadySeconds()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Processor time the thread has used, in seconds, not time passed: a sleeping thread adds nothing.
// The handle must belong to a thread not yet joined, and a failing query gives 0.
double ThreadProcessorTime(pthread_t thread)
{
    clockid_t clock;
    if (pthread_getcpuclockid(thread, &clock) != 0)
        return 0.0;
    timespec time{};
    if (clock_gettime(clock, &time) != 0)
        return 0.0;
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}
} // namespace Kit
} // namespace SoundSystem
