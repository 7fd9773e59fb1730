// Ogg Vorbis through libvorbisfile, reading the kit's file.

#include "External/SoundSystem/Codec.h"
#include "External/SoundSystem/CodecLibraries.h"

#include <algorithm>
#include <cstring>

namespace SoundSystem::Kit
{
namespace
{
// Follows fread: it returns whole items, not bytes, so 10 bytes read with a size of 4 count as 2.
size_t VorbisRead(void* buffer, size_t size, size_t count, void* user)
{
    const size_t bytes = size * count;
    // Also catches a size of 0, which the division at the end could not take.
    if (bytes == 0)
        return 0;
    uint32_t got = 0;
    static_cast<KitFile*>(user)->Read(buffer, uint32_t(std::min<size_t>(bytes, 1u << 30)), &got);
    return got / size;
}

int VorbisSeek(void* user, ogg_int64_t offset, int whence)
{
    // Follows fseek, where success is 0, so the new position from SeekFrom is reduced to 0 or -1.
    return static_cast<KitFile*>(user)->SeekFrom(offset, whence) >= 0 ? 0 : -1;
}

long VorbisTell(void* user)
{
    return long(static_cast<KitFile*>(user)->Tell());
}

class VorbisDecoder final : public Decoder
{
public:
    explicit VorbisDecoder(const VorbisfileLibrary& vorbis) : m_Vorbis(vorbis) {}
    // Runs whatever became of Open, so m_File must be either a live stream or all zeros, which
    // ov_clear accepts.
    ~VorbisDecoder() override { m_Vorbis.ov_clear(&m_File); }

    Result Open(KitFile& file)
    {
        // Seeking needs a file that can seek and knows its end.
        ov_callbacks callbacks = {&VorbisRead, nullptr, nullptr, nullptr};
        // With the seek callback left null the library treats the file as a forward-only stream.
        // The close callback is null in both cases, so the KitFile stays with its owner.
        if (file.IsSeekable() && file.Size() != KitFile::kUnknownSize)
        {
            callbacks.seek_func = &VorbisSeek;
            callbacks.tell_func = &VorbisTell;
        }
        if (m_Vorbis.ov_open_callbacks(&file, &m_File, nullptr, 0, callbacks) != 0)
        {
            // Resets whatever the failed open left behind, for the destructor's ov_clear.
            std::memset(&m_File, 0, sizeof(m_File));
            return kErrFormat;
        }
        m_Opened = true;
        const vorbis_info* info = m_Vorbis.ov_info(&m_File, -1);
        // The stream is open by now; a refusal here is cleaned up by the destructor.
        if (info == nullptr || info->channels < 1 || info->channels > 8 || info->rate < 1)
            return kErrFormat;
        m_Format.type = kSoundTypeOggVorbis;
        m_Format.nativeFormat = kSoundFormatPCM16;
        m_Format.channels = info->channels;
        m_Format.rate = int32_t(info->rate);
        m_Format.compressed = true;
        // A total exists only for a seekable stream; otherwise framesKnown stays unset and the
        // sound ends when the data does.
        if (m_Vorbis.ov_seekable(&m_File))
        {
            const ogg_int64_t total = m_Vorbis.ov_pcm_total(&m_File, -1);
            if (total >= 0)
            {
                m_Format.frames = uint64_t(total);
                m_Format.framesKnown = true;
            }
        }
        return kOK;
    }

    uint32_t ReadFloat(float* out, uint32_t frames, Result* result) override
    {
        uint32_t total = 0;
        const int channels = m_Format.channels;
        while (total < frames)
        {
            float** pcm = nullptr;
            int section = 0;
            // The library returns pointers to its own buffers, one plane per channel, and at most
            // the frames asked for. It often gives fewer, hence the loop, and the planes have to
            // be copied out before the next call.
            const long got = m_Vorbis.ov_read_float(&m_File, &pcm, int(frames - total), &section);
            // A hole is a gap in the data, not the end of it; decoding carries on with the next
            // call.
            if (got == OV_HOLE)
                continue;
            if (got < 0)
            {
                *result = kErrFileBad;
                break;
            }
            if (got == 0)
                break;
            // A chained stream may change its channel count: keep the first layout.
            const vorbis_info* info = m_Vorbis.ov_info(&m_File, section);
            // Channels beyond the first layout are dropped and missing ones are filled with
            // silence: a mono section in a stereo sound plays on the left, with zeros on the
            // right.
            const int available = info != nullptr ? std::min(info->channels, channels) : 0;
            float* first = out + size_t(total) * size_t(channels);
            if (channels == 1 && available == 1)
                std::memcpy(first, pcm[0], size_t(got) * sizeof(float));
            else
            {
                // A channel at a time: the decoder's planes into the interleaved frames.
                for (int c = 0; c < channels; ++c)
                {
                    // With 100 stereo frames done, first is out + 200, and channel 1 fills 201,
                    // 203, 205 and so on.
                    float* sample = first + c;
                    for (long i = 0; i < got; ++i, sample += channels)
                        *sample = c < available ? pcm[c][i] : 0.0f;
                }
            }
            total += uint32_t(got);
        }
        return total;
    }

    Result SeekFrame(uint64_t frame) override
    {
        // A stream opened without the seek callback is refused here, before the library is asked.
        if (!m_Vorbis.ov_seekable(&m_File))
            return kErrFileCouldNotSeek;
        return m_Vorbis.ov_pcm_seek(&m_File, ogg_int64_t(frame)) == 0 ? kOK : kErrFileCouldNotSeek;
    }

private:
    const VorbisfileLibrary& m_Vorbis;
    // Zeroed from the start, so the destructor can run even if Open was not called.
    OggVorbis_File m_File{};
    bool m_Opened = false;
};
} // namespace

// The file must outlive the decoder, because the stream reads through its address. The caller owns
// the result; on failure *decoder stays null and the partly opened decoder is deleted.
Result OpenVorbisDecoder(KitFile& file, Decoder** decoder)
{
    *decoder = nullptr;
    const VorbisfileLibrary* library = Vorbisfile();
    if (library == nullptr)
        return kErrPlugin;
    auto* vorbis = New<VorbisDecoder>(kMemoryNormal, *library);
    if (vorbis == nullptr)
        return kErrMemory;
    const Result result = vorbis->Open(file);
    if (result != kOK)
    {
        Delete(vorbis, kMemoryNormal);
        return result;
    }
    *decoder = vorbis;
    return kOK;
}
} // namespace SoundSystem::Kit
