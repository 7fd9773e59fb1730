/*
 * Tests streaming, looping, seeking, background opens and user-filled sounds through a KitSystem.
 * Two sets of callbacks feed the sound system: the Arriving ones serve an in-memory file whose
 * readable part grows when a test says so, and FillHalf writes a constant signal and logs the
 * thread it ran on. A test creates a sound, plays it, moves time on with Advance or Run, and then
 * checks events, positions or the recorded mix.
 */
#include "External/SoundSystem/SoundSystem.h"
#include "Tests/External/SoundSystem/KitTestSupport.h"
#include "Tools/Audio/SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

using namespace SoundSystem;

namespace
{
SoundFiles::Bytes ToneOggOf(double seconds)
{
    return SoundFiles::Ogg(SoundFiles::Tone(440.0, SoundFiles::kRate, seconds), 1, SoundFiles::kRate);
}

// ---- A file that arrives while it plays ----------------------------------------------------

// Bytes that become readable a part at a time; a read past them answers "not ready".
struct ArrivingFile
{
    // The tests set the bytes and sizeUnknown before createSound; after that only arrived grows,
    // under the mutex.
    SoundFiles::Bytes bytes;
    std::mutex mutex;
    size_t arrived = 0;
    bool sizeUnknown = false; // the open does not tell the size, as a download in progress
    std::atomic<int> notReady{0};

    // Clamped to the file's size, so calls after the last byte change nothing. The lock pairs with
    // the one in ArrivingRead, which may run on another thread.
    void Arrive(size_t count)
    {
        std::lock_guard<std::mutex> guard(mutex);
        arrived = std::min(bytes.size(), arrived + count);
    }
};

struct ArrivingHandle
{
    // Borrowed: closing deletes the handle and leaves the file to the test that owns it.
    ArrivingFile* file;
    size_t position;
};

Result ArrivingOpen(const char* name, uint32_t* fileSize, void** handle, void*)
{
    // The name is no path but the address of an ArrivingFile, which the tests cast to a string
    // pointer for createSound.
    auto* file = reinterpret_cast<ArrivingFile*>(const_cast<char*>(name));
    *fileSize = file->sizeUnknown ? kFileSizeUnknown : uint32_t(file->bytes.size());
    *handle = new ArrivingHandle{file, 0};
    return kOK;
}

Result ArrivingClose(void* handle, void*)
{
    delete static_cast<ArrivingHandle*>(handle);
    return kOK;
}

Result ArrivingRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void*)
{
    auto* h = static_cast<ArrivingHandle*>(handle);
    std::lock_guard<std::mutex> guard(h->file->mutex);
    // A seek may go beyond what has arrived; without the comparison the unsigned subtraction would
    // wrap to a huge count.
    const size_t available = h->file->arrived > h->position ? h->file->arrived - h->position : 0;
    const size_t copied = std::min<size_t>(available, size);
    std::memcpy(buffer, h->file->bytes.data() + h->position, copied);
    // A short read still moves the position, so the bytes handed over are not served twice. With
    // 20000 arrived and the position at 19000, a read of 4096 copies 1000, answers "not ready",
    // and the next read starts at 20000.
    h->position += copied;
    *bytesRead = uint32_t(copied);
    if (copied == size)
        return kOK;
    // A short read means "wait" while bytes are outstanding, and end of file only once all have
    // arrived.
    if (h->file->arrived < h->file->bytes.size())
    {
        ++h->file->notReady;
        return kErrNotReady;
    }
    return kErrFileEOF;
}

Result ArrivingSeek(void* handle, uint32_t position, void*)
{
    auto* h = static_cast<ArrivingHandle*>(handle);
    // Checked against the whole file, not the arrived part: a seek ahead of the data succeeds and
    // the read after it reports "not ready". The very end is a valid position too.
    if (position > h->file->bytes.size())
        return kErrFileCouldNotSeek;
    h->position = position;
    return kOK;
}

CreateSoundExInfo ArrivingInfo()
{
    CreateSoundExInfo exinfo{};
    exinfo.cbSize = sizeof(exinfo);
    exinfo.userOpen = &ArrivingOpen;
    exinfo.userClose = &ArrivingClose;
    exinfo.userRead = &ArrivingRead;
    exinfo.userSeek = &ArrivingSeek;
    return exinfo;
}

// ---- User sounds ---------------------------------------------------------------------------

struct UserLog
{
    // Atomic because FillHalf can run on the stream thread while the test reads the counters.
    std::atomic<int> reads{0};
    std::atomic<bool> offMainThread{false};
    std::atomic<uint32_t> bytes{0};
    // Taken at construction, so the log has to be made on the test's own thread.
    std::thread::id main = std::this_thread::get_id();
};
// FillHalf is handed no log, so it finds it here. Set this before createSound, which already calls
// FillHalf for a sample.
UserLog* gUserLog = nullptr;

Result FillHalf(Sound*, void* data, uint32_t length)
{
    ++gUserLog->reads;
    gUserLog->bytes += length;
    if (std::this_thread::get_id() != gUserLog->main)
        gUserLog->offMainThread = true;
    auto* samples = static_cast<float*>(data);
    // The length is in bytes and a float sample takes four.
    for (uint32_t i = 0; i < length / 4; ++i)
        samples[i] = 0.5f;
    return kOK;
}

CreateSoundExInfo UserInfo(uint32_t frames, int32_t channels)
{
    CreateSoundExInfo exinfo{};
    exinfo.cbSize = sizeof(exinfo);
    // Length in bytes: 44100 frames of 2 channels at 4 bytes make 352800.
    exinfo.length = frames * uint32_t(channels) * 4;
    exinfo.numChannels = channels;
    exinfo.defaultFrequency = SoundFiles::kRate;
    exinfo.format = kSoundFormatPCMFloat;
    exinfo.pcmReadCallback = &FillHalf;
    return exinfo;
}
} // namespace

TEST(SoundSystemStreams, AStreamPlaysToItsEndAndLoopsWhenAskedTo)
{
    KitSystem system;
    Sound* once = system.SoundFromBytes(ToneOggOf(0.5), kModeCreateStream);
    ASSERT_NE(nullptr, once);
    Sound* looped = system.SoundFromBytes(ToneOggOf(0.3), kModeCreateStream | kModeLoopNormal);
    ASSERT_NE(nullptr, looped);
    system.Play(once);
    Channel* loop = system.Play(looped);
    system.Run(1.5);
    bool playing = false;
    loop->isPlaying(&playing);
    EXPECT_TRUE(playing);
    const std::vector<OutputEvent> events = system.Events();
    // Two sounds start and one ends. The looped sound passes its 0.3 s end several times in 1.5 s,
    // and an event for that would raise the count. The 24000 frames below are 0.5 s at 48000 per
    // second.
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(once, events[2].sound);
    EXPECT_EQ(24000u, events[2].sample - events[0].sample);
}

TEST(SoundSystemStreams, LoopingTurnedOnAfterTheWholeStreamWasDecodedStillLoops)
{
    KitSystem system;
    Sound* sound = system.SoundFromBytes(ToneOggOf(0.2), kModeCreateStream);
    Channel* channel = system.Play(sound);
    system.Advance(0.05); // the stream thread has decoded all of it by now
    channel->setMode(kModeLoopNormal);
    system.Run(1.0);
    bool playing = false;
    channel->isPlaying(&playing);
    EXPECT_TRUE(playing);
    // Only the start: an end at 9600 frames would have added a second event.
    EXPECT_EQ(1u, system.Events().size());
}

TEST(SoundSystemStreams, ASoundOfUnknownLengthLoopsAtTheEndOfItsFile)
{
    // An MP3 whose file does not tell its size has no known length: looping goes back
    // at the end of the data, for a stream and for a compressed sample alike.
    for (Mode mode : {kModeCreateStream, kModeCreateCompressedSample})
    {
        SCOPED_TRACE(mode);
        KitSystem system;
        ArrivingFile file;
        file.bytes = SoundFiles::Mp3(SoundFiles::Tone(440.0, SoundFiles::kRate, 0.25), SoundFiles::kRate);
        file.sizeUnknown = true;
        // Everything is readable from the outset, so the reads can only stop at the true end of
        // the file.
        file.Arrive(file.bytes.size());
        CreateSoundExInfo exinfo = ArrivingInfo();
        exinfo.decodeBufferSize = 1024;
        Sound* sound = nullptr;
        ASSERT_EQ(kOK, system->createSound(reinterpret_cast<const char*>(&file), mode | kModeLoopNormal, &exinfo,
                                           &sound));
        // Starts at 1 so that a zero afterwards shows the call wrote it.
        uint32_t length = 1;
        sound->getLength(&length, kTimeUnitPCM);
        EXPECT_EQ(0u, length);
        Channel* channel = system.Play(sound);
        system.Run(1.0);
        bool playing = false;
        channel->isPlaying(&playing);
        EXPECT_TRUE(playing);
        uint32_t position = 0;
        channel->getPosition(&position, kTimeUnitPCM);
        // A quarter second is 12000 frames; the bound leaves room for the padding an MP3 encoder
        // adds.
        EXPECT_LT(position, 20000u); // gone round: 48,000 frames played of a quarter second
        const std::vector<float> mix = system.CloseAndReadRecording();
        ASSERT_GE(mix.size(), 2u * 40000);
        float loudest = 0.0f;
        // The mix is interleaved stereo, so frame n starts at index 2n. Frames 30000 to 40000 lie
        // well past the first round and would be silent without the loop.
        for (size_t i = 2 * 30000; i < 2 * 40000; ++i)
            loudest = std::max(loudest, std::abs(mix[i]));
        EXPECT_GT(loudest, 0.1f); // still sounding in the fourth round
    }
}

TEST(SoundSystemStreams, ASecondSeekBeforeTheFirstIsServedIsNotReady)
{
    KitSystem system;
    // Two seconds are 96000 frames, so both seek targets lie inside the sound.
    Sound* sound = system.SoundFromBytes(ToneOggOf(2.0), kModeCreateStream);
    Channel* channel = system.Play(sound);
    system.Advance(0.1);
    EXPECT_EQ(kOK, channel->setPosition(10000, kTimeUnitPCM));
    // No time passes between the two calls, so the first seek is still pending and the second is
    // refused rather than replacing it.
    EXPECT_EQ(kErrNotReady, channel->setPosition(20000, kTimeUnitPCM));
    system.Advance(1.0 / 60.0);
    EXPECT_EQ(kOK, channel->setPosition(20000, kTimeUnitPCM));
    system.Advance(1.0 / 60.0);
    uint32_t position = 0;
    channel->getPosition(&position, kTimeUnitPCM);
    EXPECT_GE(position, 20000u);
    // A step of 1/60 s is 800 frames, so the bound allows two and a half steps of playing on from
    // the target.
    EXPECT_LT(position, 20000u + 2000u);
}

TEST(SoundSystemStreams, ABackgroundOpenIsLoadingUntilTheLoaderIsDone)
{
    KitSystem system;
    const SoundFiles::Bytes bytes = SoundFiles::Wav(SoundFiles::Tone(440.0, SoundFiles::kRate, 0.5), 1, SoundFiles::kRate, 16);
    SoundFiles::WriteFile(system.Folder("tone.wav"), bytes);
    Sound* sound = nullptr;
    // The call succeeds before the file is loaded; the outcome shows up in the open state, which
    // is polled for at least a second before giving up.
    ASSERT_EQ(kOK, system->createSound(system.Folder("tone.wav").c_str(), kModeCreateSample | kModeNonBlocking,
                                       nullptr, &sound));
    OpenState state = kOpenStateLoading;
    for (int i = 0; i < 500 && state == kOpenStateLoading; ++i)
    {
        sound->getOpenState(&state, nullptr, nullptr, nullptr);
        if (state == kOpenStateLoading)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(kOpenStateReady, state);
    uint32_t frames = 0;
    sound->getLength(&frames, kTimeUnitPCM);
    EXPECT_EQ(24000u, frames);

    Sound* missing = nullptr;
    // A missing file also creates a sound successfully. The failure appears as the error state,
    // and playSound then returns its cause.
    ASSERT_EQ(kOK, system->createSound(system.Folder("none.wav").c_str(), kModeNonBlocking, nullptr, &missing));
    for (int i = 0; i < 500 && state != kOpenStateError; ++i)
    {
        missing->getOpenState(&state, nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(kOpenStateError, state);
    Channel* channel = nullptr;
    EXPECT_EQ(kErrFileNotFound, system->playSound(kChannelFree, missing, false, &channel));
}

TEST(SoundSystemStreams, AUserSampleIsFilledDuringCreateAndAUserStreamOnTheStreamThread)
{
    UserLog log;
    gUserLog = &log;
    KitSystem system;
    CreateSoundExInfo sampleInfo = UserInfo(44100, 2);
    Sound* sample = nullptr;
    ASSERT_EQ(kOK, system->createSound("made", kModeOpenUser | kModeCreateSample, &sampleInfo, &sample));
    // Exactly one full buffer, filled before createSound returned and on the calling thread.
    EXPECT_EQ(352800u, log.bytes.load());
    EXPECT_FALSE(log.offMainThread.load());
    uint32_t bytes = 0;
    sample->getLength(&bytes, kTimeUnitPCMBytes);
    EXPECT_EQ(352800u, bytes);

    // Two seconds of mono, longer than the 0.2 s run, so the stream does not end during the test.
    CreateSoundExInfo streamInfo = UserInfo(96000, 1);
    Sound* stream = nullptr;
    ASSERT_EQ(kOK, system->createSound("streamed", kModeOpenUser | kModeCreateStream, &streamInfo, &stream));
    system.Play(stream);
    system.Run(0.2);
    EXPECT_TRUE(log.offMainThread.load());
    const std::vector<float> mix = system.CloseAndReadRecording();
    // A centred mono sound reaches each side scaled by the square root of one half: 0.5 becomes
    // about 0.354. Index 1000 is the left sample of frame 500.
    EXPECT_NEAR(0.5f * std::sqrt(0.5f), mix[1000], 1e-6f);
    // The log is a local, so the global pointer must not outlive the test body.
    gUserLog = nullptr;
}

TEST(SoundSystemStreams, AStreamWaitsForBytesThatHaveNotArrivedAndLosesNone)
{
    // A WAV of a ramp whose bytes arrive while it plays: the stream stalls at the
    // frontier and goes on, so the recording holds every frame in order.
    KitSystem system;
    const std::vector<float> ramp = SoundFiles::MonoRamp(48000);
    ArrivingFile file;
    file.bytes = SoundFiles::Wav(ramp, 1, SoundFiles::kRate, 32, true);
    file.Arrive(20000);
    CreateSoundExInfo exinfo = ArrivingInfo();
    exinfo.decodeBufferSize = 2048;
    Sound* sound = nullptr;
    ASSERT_EQ(kOK, system->createSound(reinterpret_cast<const char*>(&file), kModeCreateStream, &exinfo, &sound));
    Channel* channel = system.Play(sound);
    ASSERT_NE(nullptr, channel);
    // Fully left, so the left side carries the samples unscaled and can be compared exactly.
    channel->setPan(-1.0f);
    for (int frame = 0; frame < 240; ++frame)
    {
        // 20000 bytes hold about 5000 frames at 4 bytes each, while ten steps play 8000, so the
        // stream is bound to run dry between arrivals.
        if (frame % 10 == 0)
            file.Arrive(20000);
        system.Advance(1.0 / 60.0);
    }
    EXPECT_GT(file.notReady.load(), 0);
    const std::vector<OutputEvent> events = system.Events();
    const std::vector<float> mix = system.CloseAndReadRecording();
    // The start and the end: a stall is neither.
    ASSERT_EQ(2u, events.size());
    std::vector<float> played;
    for (size_t i = 0; i < mix.size(); i += 2)
    {
        // Stalls are recorded as silence, so dropping zeros from the left side leaves the stream's
        // own samples. This needs a ramp without zero samples, or the sizes below would differ.
        if (mix[i] != 0.0f)
            played.push_back(mix[i]);
    }
    ASSERT_EQ(ramp.size(), played.size());
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ(ramp[i], played[i]) << i;
}
