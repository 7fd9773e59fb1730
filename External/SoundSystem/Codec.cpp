/*
 * Turns a sound's bytes into PCM: it picks and opens a decoder, holds the two decoders that need
 * no codec, and converts samples between float and the PCM formats. OpenFileDecoder reads one
 * block, ranks candidate codecs from it and tries them in turn from the start of the file; raw and
 * user sounds skip this and take their layout from the extended info. The default ReadNative calls
 * ReadFloat, while ReadNativeAsFloat calls ReadNative, so a decoder must supply one of the two
 * itself or they would call each other without end.
 */
#include "External/SoundSystem/Codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SoundSystem::Kit
{
namespace
{
// Recognition sees no further than this: with kModeMPEGSearch, a frame header beyond it does not
// propose the MPEG codec.
constexpr uint32_t kProbeBytes = 4096;

// ---- PCM conversion ----------------------------------------------------------------------

int32_t Read24(const uint8_t* bytes)
{
    // Low byte first, whatever the host's byte order.
    const int32_t value = int32_t(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16));
    // Extends the sign from bit 23: 0xFFFFFF becomes 0x7FFFFF, and subtracting 0x800000 leaves -1.
    return (value ^ 0x800000) - 0x800000;
}

int32_t ClampedScale(float value, float scale, int32_t low, int32_t high)
{
    // Only NaN differs from itself; it becomes silence.
    if (!(value == value))
        return 0;
    // The limits are tested before rounding, because converting an out-of-range value to an
    // integer has no dependable result. For 16 bits, 1.0 scales to 32768 and returns 32767, while
    // -1.0 gives exactly -32768.
    const double scaled = double(value) * double(scale);
    if (scaled <= double(low))
        return low;
    if (scaled >= double(high))
        return high;
    return int32_t(std::lrint(scaled));
}

// ---- Headerless PCM ----------------------------------------------------------------------

class RawDecoder final : public Decoder
{
public:
    // The file is borrowed, not owned, and must outlive the decoder.
    RawDecoder(KitFile& file, const StreamFormat& format) : m_File(file) { m_Format = format; }

    uint32_t ReadNative(void* out, uint32_t frames, Result* result) override
    {
        const uint32_t frameBytes = uint32_t(BytesPerSample(m_Format.nativeFormat) * m_Format.channels);
        uint32_t got = 0;
        // Reaching the end is not reported as a failure; the smaller frame count tells it. The
        // result is written only on a real error, so the caller must set it beforehand.
        const Result read = m_File.Read(out, frames * frameBytes, &got);
        if (read != kOK && read != kErrFileEOF)
            *result = read;
        // Only whole frames count: 10 bytes at 4 bytes a frame are 2 frames.
        return got / frameBytes;
    }
    uint32_t ReadFloat(float* out, uint32_t frames, Result* result) override
    {
        return ReadNativeAsFloat(out, frames, result);
    }
    Result SeekFrame(uint64_t frame) override
    {
        // Without a header, frame 0 is byte 0; frame 100 of 16-bit stereo is at byte 400.
        return m_File.Seek(frame * uint64_t(BytesPerSample(m_Format.nativeFormat) * m_Format.channels));
    }

private:
    KitFile& m_File;
};

// ---- User sounds -------------------------------------------------------------------------

class UserDecoder final : public Decoder
{
public:
    UserDecoder(Sound* sound, const CreateSoundExInfo& exinfo, const StreamFormat& format)
        : m_Sound(sound), m_Read(exinfo.pcmReadCallback), m_SetPosition(exinfo.pcmSetPositionCallback)
    {
        m_Format = format;
    }

    uint32_t ReadNative(void* out, uint32_t frames, Result*) override
    {
        const uint32_t frameBytes = uint32_t(BytesPerSample(m_Format.nativeFormat) * m_Format.channels);
        // Limits the request to what is left. With 1000 frames and position 900, a request for 512
        // gives 100. The inner min keeps the unsigned subtraction from wrapping when a seek went
        // past the end, which then gives 0.
        if (m_Format.framesKnown)
            frames = uint32_t(std::min<uint64_t>(frames, m_Format.frames - std::min(m_Format.frames, m_Position)));
        if (frames == 0)
            return 0;
        // Cleared first, so whatever the callback leaves unfilled, or a sound without a callback,
        // plays as silence.
        std::memset(out, 0, size_t(frames) * frameBytes);
        if (m_Read != nullptr)
            m_Read(m_Sound, out, frames * frameBytes);
        // Counts the full request, since what the callback returns is not looked at.
        m_Position += frames;
        return frames;
    }
    uint32_t ReadFloat(float* out, uint32_t frames, Result* result) override
    {
        return ReadNativeAsFloat(out, frames, result);
    }
    Result SeekFrame(uint64_t frame) override
    {
        // Not checked against the length; a position past the end makes the next ReadNative return
        // 0 frames.
        m_Position = frame;
        if (m_SetPosition != nullptr)
            m_SetPosition(m_Sound, 0, uint32_t(frame), kTimeUnitPCM);
        return kOK;
    }

private:
    Sound* m_Sound;
    PCMReadCallback m_Read;
    PCMSetPositionCallback m_SetPosition;
    uint64_t m_Position = 0;
};

bool IsPCMFormat(int32_t format)
{
    // Relies on the PCM formats having consecutive values from PCM8 to PCMFloat.
    return format >= kSoundFormatPCM8 && format <= kSoundFormatPCMFloat;
}

// ---- Recognising the bytes ---------------------------------------------------------------

bool StartsWith(const uint8_t* bytes, uint32_t size, const char* magic, uint32_t at = 0)
{
    const size_t length = std::strlen(magic);
    // The size test comes first, so the comparison never reads past the bytes given.
    return size >= at + length && std::memcmp(bytes + at, magic, length) == 0;
}

// An MPEG audio frame header at the bytes: sync, a version, a layer, a bit rate
// and a sample rate that exist.
bool IsMpegFrameHeader(const uint8_t* p)
{
    // The sync is eleven set bits: the whole first byte and the top three of the second.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const int version = (p[1] >> 3) & 3;
    const int layer = (p[1] >> 1) & 3;
    const int bitrate = (p[2] >> 4) & 15;
    const int rate = (p[2] >> 2) & 3;
    // The excluded values are the ones MPEG audio does not allow. The bytes FF FB 90 give version
    // 3, layer 1, bit rate 9 and sample rate 0, and pass; bit rate 0 passes too.
    return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}

bool LooksLikeMpeg(const uint8_t* bytes, uint32_t size, bool search)
{
    if (StartsWith(bytes, size, "ID3"))
        return true;
    // Without search only offset 0 is tried. With it every offset is, so other data may match by
    // chance; a match only proposes the codec, which can still refuse the file.
    const uint32_t last = search ? size : std::min<uint32_t>(size, 4);
    for (uint32_t at = 0; at + 4 <= last; ++at)
    {
        if (IsMpegFrameHeader(bytes + at))
            return true;
    }
    return false;
}

// One value for each opener, not each file type; None means there is nothing to propose.
enum class Codec
{
    None,
    Sndfile,
    Vorbis,
    Mpeg,
    Tracker,
};

Codec CodecOfType(int32_t type)
{
    switch (type)
    {
    case kSoundTypeWAV:
    case kSoundTypeAIFF:
        return Codec::Sndfile;
    case kSoundTypeOggVorbis:
        return Codec::Vorbis;
    case kSoundTypeMPEG:
        return Codec::Mpeg;
    case kSoundTypeIT:
    case kSoundTypeMOD:
    case kSoundTypeS3M:
    case kSoundTypeXM:
        return Codec::Tracker;
    // Types without an opener, unknown ones included, make no suggestion.
    default:
        return Codec::None;
    }
}

Result OpenCodec(Codec codec, KitFile& file, Mode mode, int32_t outputRate, Decoder** decoder)
{
    switch (codec)
    {
    case Codec::Sndfile:
        return OpenSndfileDecoder(file, decoder);
    case Codec::Vorbis:
        return OpenVorbisDecoder(file, decoder);
    case Codec::Mpeg:
        return OpenMpegDecoder(file, mode, decoder);
    case Codec::Tracker:
        return OpenTrackerDecoder(file, outputRate, decoder);
    case Codec::None:
        break;
    }
    return kErrFormat;
}
} // namespace

uint32_t Decoder::ReadNative(void* out, uint32_t frames, Result* result)
{
    const int32_t channels = std::max(1, m_Format.channels);
    // Whole frames that fit in the scratch buffer: 1024 floats hold 512 stereo frames.
    const uint32_t chunk = uint32_t(sizeof(m_Scratch) / sizeof(float)) / uint32_t(channels);
    const int32_t width = BytesPerSample(m_Format.nativeFormat);
    auto* bytes = static_cast<uint8_t*>(out);
    uint32_t total = 0;
    while (total < frames)
    {
        const uint32_t got = ReadFloat(m_Scratch, std::min(chunk, frames - total), result);
        // A short read is not the end; the loop asks again until nothing comes, whether from the
        // end of the sound or a failure told through result.
        if (got == 0)
            break;
        ConvertFromFloat(m_Format.nativeFormat, m_Scratch,
                         bytes + size_t(total) * size_t(channels) * size_t(width), size_t(got) * size_t(channels));
        total += got;
    }
    return total;
}

uint32_t Decoder::ReadNativeAsFloat(float* out, uint32_t frames, Result* result)
{
    // The bytes go into the tail of the float buffer and widen in place from the front.
    const int32_t width = BytesPerSample(m_Format.nativeFormat);
    const size_t samples = size_t(frames) * size_t(m_Format.channels);
    // Four 16-bit samples take the last 8 of 16 bytes. Output i fills bytes 4i to 4i+3 while input
    // i sits at 8+2i, so going from the front never overwrites a sample not yet read.
    auto* bytes = reinterpret_cast<uint8_t*>(out) + samples * (sizeof(float) - size_t(width));
    const uint32_t got = ReadNative(bytes, frames, result);
    const size_t count = size_t(got) * size_t(m_Format.channels);
    // No widening is needed and both pointers are equal; memmove allows that overlap, where the
    // memcpy in ConvertToFloat would not.
    if (m_Format.nativeFormat == kSoundFormatPCMFloat)
        std::memmove(out, bytes, count * sizeof(float));
    else
    {
        for (size_t i = 0; i < count; ++i)
        {
            // Goes through a local because the last sample's input lies inside its own output
            // slot.
            float value;
            ConvertToFloat(m_Format.nativeFormat, bytes + i * size_t(width), &value, 1);
            out[i] = value;
        }
    }
    return got;
}

Result OpenFileDecoder(KitFile& file, Mode mode, const CreateSoundExInfo* exinfo, int32_t outputRate,
                       Decoder** decoder)
{
    *decoder = nullptr;
    uint8_t header[kProbeBytes];
    uint32_t size = 0;
    const Result read = file.Read(header, sizeof(header), &size);
    // A file shorter than the block may report its end here, which is fine as long as some bytes
    // came.
    if (read != kOK && read != kErrFileEOF)
        return read;
    if (size == 0)
        return kErrFileEOF;
    const Result rewound = file.Seek(0);
    if (rewound != kOK)
        return rewound;

    // The bytes decide; a suggestion only goes first. Only libopenmpt tells a
    // tracker module from its header, so that probe waits for its turn: a sound
    // another codec opens never loads the library. Bytes that begin as MPEG audio
    // (a tag, a frame header) are tried as that before it; a module whose first
    // bytes happened to read so still opens once the MPEG decoder refuses them.
    struct Candidate
    {
        Codec codec;
        bool probeFirst;
    };
    // Enough room, since duplicates are dropped and there are only four codecs to propose.
    Candidate order[5] = {};
    int count = 0;
    auto propose = [&](Codec codec, bool probeFirst = false)
    {
        if (codec == Codec::None)
            return;
        for (int i = 0; i < count; ++i)
        {
            // The first proposal wins and keeps both its place and its probeFirst setting.
            if (order[i].codec == codec)
                return;
        }
        order[count++] = Candidate{codec, probeFirst};
    };
    // A suggested tracker type goes in without the probe, and the probed entry proposed later is
    // dropped, so it is opened directly.
    if (exinfo != nullptr)
        propose(CodecOfType(exinfo->suggestedSoundType));
    if (StartsWith(header, size, "RIFF") || StartsWith(header, size, "RIFX") || StartsWith(header, size, "RF64") ||
        StartsWith(header, size, "FORM"))
        propose(Codec::Sndfile);
    if (StartsWith(header, size, "OggS"))
        propose(Codec::Vorbis);
    if (LooksLikeMpeg(header, size, false))
        propose(Codec::Mpeg);
    propose(Codec::Tracker, true);
    // Adds something only in search mode; otherwise it repeats the test above and any match is a
    // duplicate.
    if (LooksLikeMpeg(header, size, (mode & kModeMPEGSearch) != 0))
        propose(Codec::Mpeg);

    Result last = kErrFormat;
    bool libraryMissing = false;
    for (int i = 0; i < count; ++i)
    {
        if (order[i].probeFirst && !ProbeTrackerHeader(header, size, file.Size()))
            continue;
        last = OpenCodec(order[i].codec, file, mode, outputRate, decoder);
        if (last == kOK)
            return kOK;
        // Neither result says anything about the format, so trying another codec would only hide
        // it.
        if (last == kErrNotReady || last == kErrMemory)
            return last;
        libraryMissing |= last == kErrPlugin;
        // The failed opener may have moved the file, and the next one must start at the first
        // byte.
        file.Seek(0);
    }
    // A missing library outranks the other errors, as that codec never got to judge the bytes.
    if (libraryMissing)
        return kErrPlugin;
    // Running out of data inside an opener becomes kErrFileBad, which keeps kErrFileEOF for an
    // empty file. If every candidate was skipped, last still holds kErrFormat.
    return last == kErrFileEOF ? kErrFileBad : kErrFormat;
}

// The PCM layout the extended info describes (raw and user sounds); false when it is not one.
static bool DescribedFormat(const CreateSoundExInfo& exinfo, SoundType type, StreamFormat& format)
{
    // At least one channel is required, so the openers below never divide by a zero frame size.
    if (!IsPCMFormat(exinfo.format) || exinfo.numChannels < 1 || exinfo.numChannels > 8 ||
        exinfo.defaultFrequency <= 0)
        return false;
    format.type = type;
    format.nativeFormat = SoundFormat(exinfo.format);
    format.channels = exinfo.numChannels;
    format.rate = exinfo.defaultFrequency;
    return true;
}

Result OpenRawDecoder(KitFile& file, const CreateSoundExInfo& exinfo, Decoder** decoder)
{
    *decoder = nullptr;
    StreamFormat format;
    if (!DescribedFormat(exinfo, kSoundTypeRaw, format))
        return kErrInvalidParam;
    // When the size is unknown, framesKnown stays false and the sound lasts until reads run dry.
    // Otherwise a trailing partial frame is left out: 1003 bytes at 4 a frame are 250 frames.
    if (file.Size() != KitFile::kUnknownSize)
    {
        format.frames = file.Size() / uint64_t(BytesPerSample(format.nativeFormat) * format.channels);
        format.framesKnown = true;
    }
    *decoder = New<RawDecoder>(kMemoryNormal, file, format);
    return *decoder != nullptr ? kOK : kErrMemory;
}

Result OpenUserDecoder(Sound* sound, const CreateSoundExInfo& exinfo, Decoder** decoder)
{
    *decoder = nullptr;
    StreamFormat format;
    if (!DescribedFormat(exinfo, kSoundTypeUser, format))
        return kErrInvalidParam;
    // The length is in bytes: 88200 bytes of 16-bit mono are 44100 frames.
    format.frames = exinfo.length / uint32_t(BytesPerSample(format.nativeFormat) * format.channels);
    format.framesKnown = true;
    *decoder = New<UserDecoder>(kMemoryNormal, sound, exinfo, format);
    return *decoder != nullptr ? kOK : kErrMemory;
}

void DestroyDecoder(Decoder* decoder)
{
    // Names the same memory kind that the openers above pass to New; the two must stay matched.
    Delete(decoder, kMemoryNormal);
}

int32_t BytesPerSample(SoundFormat format)
{
    switch (format)
    {
    case kSoundFormatPCM8:
        return 1;
    case kSoundFormatPCM16:
        return 2;
    case kSoundFormatPCM24:
        return 3;
    case kSoundFormatPCM32:
    case kSoundFormatPCMFloat:
        return 4;
    default:
        // Not 0, because callers divide by this width.
        return 1;
    }
}

void ConvertToFloat(SoundFormat format, const void* source, float* destination, size_t samples)
{
    const auto* bytes = static_cast<const uint8_t*>(source);
    switch (format)
    {
    case kSoundFormatPCM8:
        // 8-bit samples are signed here: byte 0x80 is -128 and becomes -1.0, and byte 0 is
        // silence.
        for (size_t i = 0; i < samples; ++i)
            destination[i] = float(int8_t(bytes[i])) * (1.0f / 128.0f);
        break;
    case kSoundFormatPCM16:
        for (size_t i = 0; i < samples; ++i)
        {
            int16_t value;
            // Copied out because the bytes need not be aligned for the type, as in the tail of
            // ReadNativeAsFloat's buffer.
            std::memcpy(&value, bytes + i * 2, 2);
            destination[i] = float(value) * (1.0f / 32768.0f);
        }
        break;
    case kSoundFormatPCM24:
        for (size_t i = 0; i < samples; ++i)
            destination[i] = float(Read24(bytes + i * 3)) * (1.0f / 8388608.0f);
        break;
    case kSoundFormatPCM32:
        for (size_t i = 0; i < samples; ++i)
        {
            int32_t value;
            std::memcpy(&value, bytes + i * 4, 4);
            destination[i] = float(double(value) * (1.0 / 2147483648.0));
        }
        break;
    case kSoundFormatPCMFloat:
        std::memcpy(destination, source, samples * sizeof(float));
        break;
    default:
        // An unknown format reads as silence, whereas ConvertFromFloat leaves its destination
        // untouched.
        std::memset(destination, 0, samples * sizeof(float));
        break;
    }
}

void ConvertFromFloat(SoundFormat format, const float* source, void* destination, size_t samples)
{
    auto* bytes = static_cast<uint8_t*>(destination);
    switch (format)
    {
    case kSoundFormatPCM8:
        for (size_t i = 0; i < samples; ++i)
            bytes[i] = uint8_t(int8_t(ClampedScale(source[i], 128.0f, -128, 127)));
        break;
    case kSoundFormatPCM16:
        for (size_t i = 0; i < samples; ++i)
        {
            const int16_t value = int16_t(ClampedScale(source[i], 32768.0f, -32768, 32767));
            std::memcpy(bytes + i * 2, &value, 2);
        }
        break;
    case kSoundFormatPCM24:
        for (size_t i = 0; i < samples; ++i)
        {
            const int32_t value = ClampedScale(source[i], 8388608.0f, -8388608, 8388607);
            // Low byte first, matching Read24: -1 is stored as FF FF FF.
            bytes[i * 3] = uint8_t(value);
            bytes[i * 3 + 1] = uint8_t(value >> 8);
            bytes[i * 3 + 2] = uint8_t(value >> 16);
        }
        break;
    case kSoundFormatPCM32:
        for (size_t i = 0; i < samples; ++i)
        {
            // NaN becomes 0, and clamping comes before rounding so the result fits: 1.0 scales to
            // 2147483648 and is held at 2147483647.
            const double scaled = std::clamp(double(source[i] == source[i] ? source[i] : 0.0f) * 2147483648.0,
                                             -2147483648.0, 2147483647.0);
            const int32_t value = int32_t(std::llrint(scaled));
            std::memcpy(bytes + i * 4, &value, 4);
        }
        break;
    case kSoundFormatPCMFloat:
        // Copied as they are: values beyond 1.0 are not clamped here.
        std::memcpy(destination, source, samples * sizeof(float));
        break;
    default:
        break;
    }
}
} // namespace SoundSystem::Kit
