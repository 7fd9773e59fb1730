// MPEG audio (layers 1 to 3) through libmpg123, reading the kit's file.

#include "External/SoundSystem/Codec.h"
#include "External/SoundSystem/CodecLibraries.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace SoundSystem::Kit
{
namespace
{
// Gives libmpg123 bytes from the KitFile passed as user. An error is reported as -1 only if
// nothing was read; bytes that came before an error are still delivered. End of file with no bytes
// returns 0, which the library takes as the end. The cap of 1 << 30 keeps the size within
// uint32_t, and a short read is allowed.
mpg123_ssize_t MpegRead(void* user, void* buffer, size_t bytes)
{
    uint32_t got = 0;
    const Result result =
        static_cast<KitFile*>(user)->Read(buffer, uint32_t(std::min<size_t>(bytes, 1u << 30)), &got);
    if (result != kOK && result != kErrFileEOF && got == 0)
        return -1;
    return mpg123_ssize_t(got);
}

// Works like lseek: the library expects the new position back, or a negative value on failure.
off_t MpegSeek(void* user, off_t offset, int whence)
{
    return off_t(static_cast<KitFile*>(user)->SeekFrom(offset, whence));
}

void InitializeMpegLibrary(const Mpg123Library& mpeg)
{
    // The flag is shared by all decoders, so the library's init runs once even if several threads
    // open MP3 sounds together.
    static std::once_flag once;
    std::call_once(once, [&mpeg] { mpeg.mpg123_init(); });
}

class MpegDecoder final : public Decoder
{
public:
    explicit MpegDecoder(const Mpg123Library& mpeg) : m_Mpeg(mpeg) {}
    ~MpegDecoder() override
    {
        // The handle is null if Open failed at mpg123_new. Otherwise the stream is closed before
        // the handle that holds it is deleted.
        if (m_Handle != nullptr)
        {
            m_Mpeg.mpg123_close(m_Handle);
            m_Mpeg.mpg123_delete(m_Handle);
        }
    }

    // Sets parameters, formats and reader before the stream is opened, because they govern how its
    // first frames are parsed. On failure it returns with m_Handle still set, and the destructor
    // releases it.
    Result Open(KitFile& file, Mode mode)
    {
        InitializeMpegLibrary(m_Mpeg);
        int error = MPG123_OK;
        m_Handle = m_Mpeg.mpg123_new(nullptr, &error);
        if (m_Handle == nullptr)
            return kErrMemory;
        m_Mpeg.mpg123_param(m_Handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0.0);
        // Without the search mode the library gives up after 64 bytes of data that is not a frame,
        // so other kinds of file are refused quickly.
        if (!(mode & kModeMPEGSearch))
            m_Mpeg.mpg123_param(m_Handle, MPG123_RESYNC_LIMIT, 64, 0.0);
        // Peeking at the end would need a seek to a place that cannot be reached or is not known
        // yet.
        if (!file.IsSeekable() || file.Size() == KitFile::kUnknownSize)
            m_Mpeg.mpg123_param(m_Handle, MPG123_ADD_FLAGS, MPG123_NO_PEEK_END, 0.0);
        // Without a peek at the end the library takes the file as unseekable; a file
        // of unknown size still seeks back (a loop), so say so.
        if (file.IsSeekable() && file.Size() == KitFile::kUnknownSize)
            m_Mpeg.mpg123_param(m_Handle, MPG123_ADD_FLAGS, MPG123_FORCE_SEEKABLE, 0.0);
        // Clears the library's default list, then allows float alone at every rate it supports, so
        // ReadFloat can write straight into the caller's float buffer.
        m_Mpeg.mpg123_format_none(m_Handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        m_Mpeg.mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            m_Mpeg.mpg123_format(m_Handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        // The null cleanup callback leaves the KitFile to its owner. A null seek callback marks a
        // stream that can only be read forwards.
        m_Mpeg.mpg123_replace_reader_handle(m_Handle, &MpegRead, file.IsSeekable() ? &MpegSeek : nullptr, nullptr);
        if (m_Mpeg.mpg123_open_handle(m_Handle, &file) != MPG123_OK)
            return kErrFormat;
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (m_Mpeg.mpg123_getformat(m_Handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1 ||
            channels > 2)
            return kErrFormat;
        // Keep the format fixed from here on, whatever later frames say.
        m_Mpeg.mpg123_format_none(m_Handle);
        m_Mpeg.mpg123_format(m_Handle, rate, channels, MPG123_ENC_FLOAT_32);
        m_Format.type = kSoundTypeMPEG;
        m_Format.nativeFormat = kSoundFormatPCM16;
        m_Format.channels = channels;
        m_Format.rate = int32_t(rate);
        m_Format.compressed = true;
        if (file.IsSeekable() && file.Size() != KitFile::kUnknownSize)
        {
            // The scan walks all the frames for an exact length; without it the length may be an
            // estimate, for instance with a variable bit rate.
            if (mode & kModeAccurateTime)
                m_Mpeg.mpg123_scan(m_Handle);
            const off_t length = m_Mpeg.mpg123_length(m_Handle);
            if (length >= 0)
            {
                m_Format.frames = uint64_t(length);
                m_Format.framesKnown = true;
            }
        }
        return kOK;
    }

    uint32_t ReadFloat(float* out, uint32_t frames, Result* result) override
    {
        const size_t frameBytes = sizeof(float) * size_t(m_Format.channels);
        size_t total = 0;
        // The library counts in bytes: 512 stereo frames are 512 * 8 = 4096 bytes.
        const size_t wanted = size_t(frames) * frameBytes;
        while (total < wanted)
        {
            size_t done = 0;
            const int code =
                m_Mpeg.mpg123_read(m_Handle, reinterpret_cast<unsigned char*>(out) + total, wanted - total, &done);
            total += done;
            if (code == MPG123_DONE)
                break;
            // A new-format notice may come with no bytes and is no error, so the loop asks again.
            if (code == MPG123_NEW_FORMAT || (code == MPG123_OK && done > 0))
                continue;
            if (code != MPG123_OK)
            {
                *result = kErrFileBad;
                break;
            }
            // Success without data would otherwise repeat forever.
            if (done == 0)
                break;
        }
        return uint32_t(total / frameBytes);
    }

    Result SeekFrame(uint64_t frame) override
    {
        // Positions here are samples per channel, the same unit as the kit's frames.
        return m_Mpeg.mpg123_seek(m_Handle, off_t(frame), SEEK_SET) >= 0 ? kOK : kErrFileCouldNotSeek;
    }

private:
    const Mpg123Library& m_Mpeg;
    mpg123_handle* m_Handle = nullptr;
};
} // namespace

// On success the caller owns the decoder, and the file must outlive it, since the library's handle
// keeps its address. On failure *decoder stays null.
Result OpenMpegDecoder(KitFile& file, Mode mode, Decoder** decoder)
{
    *decoder = nullptr;
    const Mpg123Library* library = Mpg123();
    if (library == nullptr)
        return kErrPlugin;
    auto* mpeg = New<MpegDecoder>(kMemoryNormal, *library);
    if (mpeg == nullptr)
        return kErrMemory;
    const Result result = mpeg->Open(file, mode);
    if (result != kOK)
    {
        Delete(mpeg, kMemoryNormal);
        return result;
    }
    *decoder = mpeg;
    return kOK;
}
} // namespace SoundSystem::Kit
