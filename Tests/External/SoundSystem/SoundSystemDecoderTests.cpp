/*
 * Feeds generated files through the decoders and checks what comes out. A table of tone files
 * drives the parameterized tests: a tone is decoded whole and read through a lock, then played as
 * a stream and as a compressed sample and read from the recording, and then damaged so that
 * opening it must fail. Pitch is judged by counting zero crossings, which lossy formats also keep.
 * Two plain tests cover unknown data and the bit depths of WAV files.
 */
#include "External/SoundSystem/SoundSystem.h"
#include "Tests/External/SoundSystem/KitTestSupport.h"
#include "Tools/Audio/SoundFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace SoundSystem;

namespace
{
// Holds a function rather than the bytes, so that a file is generated inside the test that uses it
// and not while the static table is set up.
struct ToneFile
{
    const char* name;
    SoundType type;
    SoundFiles::Bytes (*make)();
};

SoundFiles::Bytes ToneWav()
{
    return SoundFiles::Wav(SoundFiles::Tone(440.0, SoundFiles::kRate, 1.0), 1, SoundFiles::kRate, 16);
}
SoundFiles::Bytes ToneOgg()
{
    return SoundFiles::Ogg(SoundFiles::Tone(440.0, SoundFiles::kRate, 1.0), 1, SoundFiles::kRate);
}
SoundFiles::Bytes ToneMp3()
{
    return SoundFiles::Mp3(SoundFiles::Tone(440.0, SoundFiles::kRate, 1.0), SoundFiles::kRate);
}

// The parameterized tests run once for each row, so a new format needs a row here and a generator
// whose tone meets the same pitch and length checks.
const ToneFile kToneFiles[] = {
    {"WAV", kSoundTypeWAV, &ToneWav},
    {"Ogg", kSoundTypeOggVorbis, &ToneOgg},
    {"MP3", kSoundTypeMPEG, &ToneMp3},
    {"MOD", kSoundTypeMOD, &SoundFiles::Mod440},
};

// The sample's frames as floats, through a lock of its bytes.
std::vector<float> SampleFrames(Sound* sound, int32_t* channels)
{
    SoundFormat format = kSoundFormatNone;
    int32_t bits = 0;
    sound->getFormat(nullptr, &format, channels, &bits);
    uint32_t bytes = 0;
    // This is the length of the decoded sample in bytes, not that of the file it came from.
    sound->getLength(&bytes, kTimeUnitPCMBytes);
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstLength = 0;
    uint32_t secondLength = 0;
    if (sound->lock(0, bytes, &first, &second, &firstLength, &secondLength) != kOK)
        return {};
    // One float per value, with the channels still interleaved: 4000 bytes at 16 bits make 2000
    // floats. In a format other than the two handled below, the floats stay zero.
    std::vector<float> frames(bytes / (uint32_t(bits) / 8));
    const auto* data = static_cast<const uint8_t*>(first);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (format == kSoundFormatPCM16)
        {
            int16_t value;
            // Copied rather than read through a cast pointer, because the locked memory is plain
            // bytes and a cast would depend on their alignment.
            std::memcpy(&value, data + i * 2, 2);
            // Scales to the range from -1 up to just under 1: -32768 becomes -1.0 and 16384
            // becomes 0.5.
            frames[i] = float(value) / 32768.0f;
        }
        else if (format == kSoundFormatPCMFloat)
            std::memcpy(&frames[i], data + i * 4, 4);
    }
    // Takes back the pointers and lengths that lock gave out; data must not be read after this.
    sound->unlock(first, second, firstLength, secondLength);
    return frames;
}

class SoundSystemDecoderTest : public testing::TestWithParam<ToneFile>
{
};
} // namespace

TEST_P(SoundSystemDecoderTest, ToneDecodesToOneSecondOf440Hz)
{
    const ToneFile& file = GetParam();
    KitSystem system;
    const SoundFiles::Bytes bytes = file.make();
    ASSERT_FALSE(bytes.empty());

    Result result = kOK;
    Sound* sound = system.SoundFromBytes(bytes, kModeCreateSample, &result);
    ASSERT_EQ(kOK, result) << ErrorString(result);
    SoundType type = kSoundTypeUnknown;
    sound->getFormat(&type, nullptr, nullptr, nullptr);
    EXPECT_EQ(file.type, type);
    float frequency = 0.0f;
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(float(SoundFiles::kRate), frequency);

    int32_t channels = 0;
    const std::vector<float> frames = SampleFrames(sound, &channels);
    // The vector counts values over all channels, so dividing by the channel count gives frames.
    const size_t frameCount = frames.size() / size_t(channels);
    // One percent of a second is allowed either way, as lossy encoders may pad the ends.
    EXPECT_NEAR(double(SoundFiles::kRate), double(frameCount), SoundFiles::kRate / 100.0);
    // A sine crosses zero twice in a cycle, so 440 Hz over one second gives 880 crossings. The
    // margin of 4 amounts to about 2 Hz.
    EXPECT_NEAR(880, SoundFiles::ZeroCrossings(frames.data(), frameCount, channels), 4);
}

TEST_P(SoundSystemDecoderTest, ToneSoundsTheSameAsStreamAndAsCompressedSample)
{
    // Played through the mixer: the stream and the compressed sample decode while
    // playing, on the stream thread and on the mixer.
    const ToneFile& file = GetParam();
    for (Mode mode : {kModeCreateStream, kModeCreateCompressedSample})
    {
        // A new system for each mode keeps the log and the recording down to one sound.
        KitSystem system;
        Sound* sound = system.SoundFromBytes(file.make(), mode);
        ASSERT_NE(nullptr, sound);
        ASSERT_NE(nullptr, system.Play(sound));
        // Half a second more than the tone lasts, so that its end is logged too.
        system.Run(1.5);
        const std::vector<OutputEvent> events = system.Events();
        const std::vector<float> mix = system.CloseAndReadRecording();
        // One start and one end. The assertion has to stop the test here, since both events are
        // indexed below.
        ASSERT_EQ(2u, events.size()) << file.name << " mode " << mode;
        const uint64_t length = events[1].sample - events[0].sample;
        EXPECT_NEAR(double(SoundFiles::kRate), double(length), SoundFiles::kRate / 100.0) << file.name << " mode " << mode;
        // The mix is stereo and interleaved, so frame n starts at float 2n: a sound starting at
        // frame 1024 begins at float 2048. The recording must reach the end event before the
        // pointer below may be used.
        ASSERT_GE(mix.size(), size_t(events[1].sample) * 2);
        EXPECT_NEAR(880, SoundFiles::ZeroCrossings(mix.data() + events[0].sample * 2, size_t(length), 2), 4)
            << file.name << " mode " << mode;
    }
}

TEST_P(SoundSystemDecoderTest, TruncatedAndFlippedCopiesFailWithACode)
{
    const ToneFile& file = GetParam();
    KitSystem system;
    SoundFiles::Bytes truncated = file.make();
    // Keeps the start of the file, where a format is recognized, but next to nothing of the sound.
    truncated.resize(16);
    SoundFiles::Bytes flipped = file.make();
    // Inverting the bits changes every byte, so no signature survives: the "R" of a WAV header,
    // 0x52, becomes 0xAD.
    for (uint8_t& byte : flipped)
        byte = uint8_t(~byte);
    // The six attempts share one system, so a failed open must also leave it able to answer the
    // next one.
    for (const SoundFiles::Bytes* bytes : {&truncated, &flipped})
    {
        for (Mode mode : {kModeCreateSample, kModeCreateStream, kModeCreateCompressedSample})
        {
            Result result = kOK;
            Sound* sound = system.SoundFromBytes(*bytes, mode, &result);
            EXPECT_NE(kOK, result) << file.name << " mode " << mode;
            EXPECT_EQ(nullptr, sound);
        }
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, SoundSystemDecoderTest, testing::ValuesIn(kToneFiles),
                         [](const testing::TestParamInfo<ToneFile>& info) { return std::string(info.param.name); });

TEST(SoundSystemDecoders, UnknownBytesAnswerFormatUnsupported)
{
    KitSystem system;
    const SoundFiles::Bytes text(3000, 'x');
    Result result = kOK;
    EXPECT_EQ(nullptr, system.SoundFromBytes(text, kModeCreateSample, &result));
    EXPECT_EQ(kErrFormat, result);
    EXPECT_STREQ("The data is in a format no codec of this system reads.", ErrorString(kErrFormat));
    // A number without a message of its own gets the general text instead of a null pointer.
    EXPECT_STREQ("Unknown error.", ErrorString(96));
}

TEST(SoundSystemDecoders, WavSamplesKeepTheirBitDepth)
{
    KitSystem system;
    const std::vector<float> tone = SoundFiles::Tone(100.0, SoundFiles::kRate, 0.01);
    const struct
    {
        int32_t bits;
        bool isFloat;
        SoundFormat format;
    } cases[] = {{8, false, kSoundFormatPCM8},
                 {16, false, kSoundFormatPCM16},
                 {24, false, kSoundFormatPCM24},
                 {32, true, kSoundFormatPCMFloat}};
    for (const auto& c : cases)
    {
        Sound* sound = system.SoundFromBytes(SoundFiles::Wav(tone, 1, SoundFiles::kRate, c.bits, c.isFloat), kModeCreateSample);
        ASSERT_NE(nullptr, sound) << c.bits;
        SoundFormat format = kSoundFormatNone;
        int32_t bits = 0;
        sound->getFormat(nullptr, &format, nullptr, &bits);
        EXPECT_EQ(c.format, format);
        EXPECT_EQ(c.bits, bits);
        uint32_t frames = 0;
        sound->getLength(&frames, kTimeUnitPCM);
        // The tone is mono, so its number of values is also its number of frames; with two
        // channels it would be twice that.
        EXPECT_EQ(tone.size(), frames);
    }
}
