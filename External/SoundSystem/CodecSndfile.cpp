// WAV and AIFF through libsndfile, reading the kit's file.

#include "External/SoundSystem/Codec.h"
#include "External/SoundSystem/CodecLibraries.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace SoundSystem::Kit
{
namespace
{
sf_count_t SndfileLength(void* user)
{
    const uint64_t size = static_cast<KitFile*>(user)->Size();
    // An unknown size reads as a large one: the header's chunk sizes then decide.
    return size == KitFile::kUnknownSize ? sf_count_t(INT32_MAX) : sf_count_t(size);
}

sf_count_t SndfileSeek(sf_count_t offset, int whence, void* user)
{
    // An unknown size ends where SndfileLength says.
    auto* file = static_cast<KitFile*>(user);
    // For example, SEEK_END with offset -8 becomes an absolute seek to 2147483647 - 8 =
    // 2147483639.
    if (whence == SEEK_END && file->Size() == KitFile::kUnknownSize)
        return file->SeekFrom(SndfileLength(user) + offset, SEEK_SET);
    return file->SeekFrom(offset, whence);
}

sf_count_t SndfileRead(void* buffer, sf_count_t count, void* user)
{
    // A negative count must not reach the cast to uint32_t below, where it would turn into a huge
    // size.
    if (count <= 0)
        return 0;
    uint32_t got = 0;
    static_cast<KitFile*>(user)->Read(buffer, uint32_t(std::min<sf_count_t>(count, INT32_MAX)), &got);
    return got;
}

// Fills the write slot of the callback table. The decoder opens with SFM_READ, so there is nothing
// to store and it reports zero bytes written.
sf_count_t SndfileWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t SndfileTell(void* user)
{
    return sf_count_t(static_cast<KitFile*>(user)->Tell());
}

uint32_t LittleEndian32(const uint8_t* bytes)
{
    // Each byte is widened before the shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would not fit. The bytes 10 27 00 00 give 0x2710, or 10000.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint32_t BigEndian32(const uint8_t* bytes)
{
    // The mirror case for AIFF sizes: 00 00 27 10 gives 10000.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// How many bytes of sound data the chunk that holds them ("data" of a RIFF WAVE,
// "SSND" of an AIFF) claims beyond the end of the file: the library plays a cut
// file's frames without a word, so this is told apart here. 0 for a whole file,
// one whose size is unknown (a download still arriving) or whose chunks cannot be
// walked. Leaves the file at its start.
uint64_t MissingDataBytes(KitFile& file)
{
    const uint64_t size = file.Size();
    uint8_t header[12];
    uint32_t got = 0;
    // A known size, a seek to the start and a full 12-byte header are all needed before the chunks
    // can be walked.
    if (size == KitFile::kUnknownSize || file.Seek(0) != kOK || file.Read(header, 12, &got) != kOK || got != 12)
    {
        file.Seek(0);
        return 0;
    }
    // Both containers share one layout, a four-letter tag, a size and a form type at byte 8, but
    // RIFF sizes are little-endian and FORM sizes big-endian.
    const bool riff = std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp(header, "FORM", 4) == 0 &&
                      (std::memcmp(header + 8, "AIFF", 4) == 0 || std::memcmp(header + 8, "AIFC", 4) == 0);
    uint64_t missing = 0;
    // The first chunk follows the 12-byte header. Every step moves on by at least the 8 bytes of a
    // chunk header, so the walk ends even on zero lengths, and 64-bit positions leave room for any
    // 32-bit length.
    for (uint64_t at = 12; (riff || aiff) && at + 8 <= size;)
    {
        uint8_t chunk[8];
        if (file.Seek(at) != kOK || file.Read(chunk, 8, &got) != kOK || got != 8)
            break;
        const uint64_t length = riff ? LittleEndian32(chunk + 4) : BigEndian32(chunk + 4);
        const bool data = std::memcmp(chunk, riff ? "data" : "SSND", 4) == 0;
        if (data)
        {
            // An AIFF sound chunk starts with its offset and block size words. A
            // RIFF length of all ones is RF64's: the real one lies elsewhere.
            const uint64_t end = at + 8 + length;
            // With "data" at 36 claiming 1000 bytes, end is 36 + 8 + 1000 = 1044; a file of 844
            // bytes then misses 200. The AIFF words count as part of the chunk's length, so the
            // same sum holds.
            if (!(riff && length == 0xFFFFFFFFu) && end > size)
                missing = end - size;
            break;
        }
        // Chunks are padded to an even length and the pad byte is not counted in the size: a
        // 16-byte chunk at 12 leads to 36, and a 15-byte one does too.
        at += 8 + length + (length & 1);
    }
    // The library is opened on this file next and expects to begin at the header.
    file.Seek(0);
    return missing;
}

class SndfileDecoder final : public Decoder
{
public:
    // Takes over the open handle, which the destructor closes. The sndfile table is held by
    // reference and must outlive the decoder.
    SndfileDecoder(const SndfileLibrary& sndfile, SNDFILE* handle, const SF_INFO& info, uint64_t missingBytes)
        : m_Sndfile(sndfile), m_Handle(handle)
    {
        m_Format.missingBytes = missingBytes;
        const int major = info.format & SF_FORMAT_TYPEMASK;
        m_Format.type = major == SF_FORMAT_AIFF ? kSoundTypeAIFF : kSoundTypeWAV;
        // Picks the format that ReadNative will deliver. 32-bit integers and doubles are served as
        // float, and encodings not listed, such as ADPCM, as 16-bit.
        switch (info.format & SF_FORMAT_SUBMASK)
        {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            m_Format.nativeFormat = kSoundFormatPCM8;
            break;
        case SF_FORMAT_PCM_24:
            m_Format.nativeFormat = kSoundFormatPCM24;
            break;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
            m_Format.nativeFormat = kSoundFormatPCMFloat;
            break;
        default:
            m_Format.nativeFormat = kSoundFormatPCM16;
            break;
        }
        m_Format.channels = info.channels;
        m_Format.rate = info.samplerate;
        // The count is signed in the library, so a negative one is raised to 0 before the cast
        // would make it enormous.
        m_Format.frames = uint64_t(std::max<sf_count_t>(info.frames, 0));
        m_Format.framesKnown = true;
    }
    ~SndfileDecoder() override { m_Sndfile.sf_close(m_Handle); }

    uint32_t ReadFloat(float* out, uint32_t frames, Result* result) override
    {
        return Finish(m_Sndfile.sf_readf_float(m_Handle, out, frames), result);
    }

    // Delivers samples in m_Format.nativeFormat. 16-bit and float have matching library calls;
    // 8-bit and 24-bit go through the loop below.
    uint32_t ReadNative(void* out, uint32_t frames, Result* result) override
    {
        const size_t channels = size_t(m_Format.channels);
        switch (m_Format.nativeFormat)
        {
        case kSoundFormatPCM16:
            return Finish(m_Sndfile.sf_readf_short(m_Handle, static_cast<short*>(out), frames), result);
        case kSoundFormatPCMFloat:
            return ReadFloat(static_cast<float*>(out), frames, result);
        case kSoundFormatPCM8:
        case kSoundFormatPCM24:
            break;
        default:
            return Decoder::ReadNative(out, frames, result);
        }
        // Narrower than the library's shorts and ints: read wide, keep the top bytes.
        auto* bytes = static_cast<uint8_t*>(out);
        const int width = BytesPerSample(m_Format.nativeFormat);
        int32_t wide[1024];
        // Whole frames that fit the buffer: 512 for stereo, 170 for six channels.
        // OpenSndfileDecoder admits 1 to 8 channels, so this is neither a division by zero nor 0
        // frames.
        const uint32_t chunk = uint32_t(1024 / channels);
        uint32_t total = 0;
        while (total < frames)
        {
            const uint32_t got =
                Finish(m_Sndfile.sf_readf_int(m_Handle, wide, std::min(chunk, frames - total)), result);
            if (got == 0)
                break;
            for (size_t i = 0; i < size_t(got) * channels; ++i)
            {
                // total counts frames finished in earlier rounds and i counts samples in this one,
                // so the output stays packed: with 24-bit stereo, total 512 and i 3, the offset is
                // (1024 + 3) * 3 = 3081 bytes.
                uint8_t* sample = bytes + (size_t(total) * channels + i) * size_t(width);
                // The library scales samples to the full int range, so the top byte is the 8-bit
                // value, signed even when the file stores unsigned bytes.
                if (width == 1)
                    sample[0] = uint8_t(wide[i] >> 24);
                else
                {
                    // Drops the empty low byte and stores the rest low byte first: 0x12345600
                    // becomes 56 34 12.
                    const int32_t value = wide[i] >> 8;
                    sample[0] = uint8_t(value);
                    sample[1] = uint8_t(value >> 8);
                    sample[2] = uint8_t(value >> 16);
                }
            }
            total += got;
        }
        return total;
    }

    Result SeekFrame(uint64_t frame) override
    {
        return m_Sndfile.sf_seek(m_Handle, sf_count_t(frame), SEEK_SET) < 0 ? kErrFileCouldNotSeek : kOK;
    }

private:
    // Turns a library count into the kit's: a negative one gives 0 frames and an error. Frames
    // read before an error are still returned, with *result set beside them, and *result is left
    // alone on success.
    uint32_t Finish(sf_count_t got, Result* result)
    {
        if (got < 0)
        {
            *result = kErrFileBad;
            return 0;
        }
        if (m_Sndfile.sf_error(m_Handle) != SF_ERR_NO_ERROR)
            *result = kErrFileBad;
        return uint32_t(got);
    }

    const SndfileLibrary& m_Sndfile;
    SNDFILE* m_Handle;
};
} // namespace

Result OpenSndfileDecoder(KitFile& file, Decoder** decoder)
{
    *decoder = nullptr;
    const SndfileLibrary* sndfile = Sndfile();
    if (sndfile == nullptr)
        return kErrPlugin;
    // Has to run before the library opens the file, because it moves the read position and then
    // puts it back at the start.
    const uint64_t missingBytes = MissingDataBytes(file);
    // The table holds no state of its own; each open passes its KitFile as the user pointer, so
    // one table serves all decoders.
    static SF_VIRTUAL_IO io = {&SndfileLength, &SndfileSeek, &SndfileRead, &SndfileWrite, &SndfileTell};
    SF_INFO info;
    // In read mode the library wants the format field to be zero on entry.
    std::memset(&info, 0, sizeof(info));
    SNDFILE* handle = sndfile->sf_open_virtual(&io, SFM_READ, &info, &file);
    if (handle == nullptr)
        return kErrFormat;
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const bool known = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64 ||
                       major == SF_FORMAT_AIFF;
    // The library recognises many more containers than the WAV and AIFF families accepted here.
    // The channel limit also bounds the arithmetic in ReadNative.
    if (!known || info.channels < 1 || info.channels > 8 || info.samplerate < 1 || info.samplerate > 384000)
    {
        sndfile->sf_close(handle);
        return kErrFormat;
    }
    *decoder = New<SndfileDecoder>(kMemoryNormal, *sndfile, handle, info, missingBytes);
    // No decoder took the handle over, so it is closed here.
    if (*decoder == nullptr)
    {
        sndfile->sf_close(handle);
        return kErrMemory;
    }
    return kOK;
}
} // namespace SoundSystem::Kit
