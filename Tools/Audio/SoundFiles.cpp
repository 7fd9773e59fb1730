/*
 * Makes short test sounds in memory and offers the means to store and check them. Tone and the
 * ramps produce float samples; Wav, Ogg and Mp3 hand such samples to libsndfile, libvorbis and
 * LAME and collect the encoded bytes, while Mod440 lays out its module by hand. WriteFile puts the
 * bytes on disk, and ReadWav and ZeroCrossings go the other way, from a file to samples and from
 * samples to a count. No state outlives a call. An encoder that cannot be set up answers with
 * empty bytes, so callers should test for that.
 */
#include "Tools/Audio/SoundFiles.h"

#include <lame/lame.h>
#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

namespace SoundFiles
{
namespace
{
// libsndfile writes into memory through its virtual I/O.
struct MemoryWriter
{
    Bytes bytes;
    // Where the next read or write happens. It is apart from the size because libsndfile goes back
    // to fill in the header.
    sf_count_t position = 0;
};

sf_count_t WriterLength(void* user)
{
    return sf_count_t(static_cast<MemoryWriter*>(user)->bytes.size());
}
// The target is not held to the size. A write beyond the end makes WriterWrite grow the buffer,
// and the gap is filled with zeros.
sf_count_t WriterSeek(sf_count_t offset, int whence, void* user)
{
    auto* writer = static_cast<MemoryWriter*>(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target = writer->position + offset;
    else if (whence == SEEK_END)
        target = sf_count_t(writer->bytes.size()) + offset;
    writer->position = target;
    return target;
}
sf_count_t WriterRead(void* buffer, sf_count_t count, void* user)
{
    auto* writer = static_cast<MemoryWriter*>(user);
    // A position past the end counts as nothing left, not as a negative length.
    const sf_count_t available = std::max<sf_count_t>(0, sf_count_t(writer->bytes.size()) - writer->position);
    const sf_count_t copied = std::min(count, available);
    std::memcpy(buffer, writer->bytes.data() + writer->position, size_t(copied));
    writer->position += copied;
    return copied;
}
sf_count_t WriterWrite(const void* data, sf_count_t count, void* user)
{
    auto* writer = static_cast<MemoryWriter*>(user);
    // Grows only when the write passes the end, so rewriting a 44-byte header at 0 in a 1000-byte
    // buffer leaves 1000 bytes.
    if (size_t(writer->position + count) > writer->bytes.size())
        writer->bytes.resize(size_t(writer->position + count));
    std::memcpy(writer->bytes.data() + writer->position, data, size_t(count));
    writer->position += count;
    return count;
}
sf_count_t WriterTell(void* user)
{
    return static_cast<MemoryWriter*>(user)->position;
}

// Module files keep their words high byte first: 603 is stored as 0x02, 0x5B.
void PutBigEndian16(Bytes& bytes, size_t at, uint16_t value)
{
    bytes[at] = uint8_t(value >> 8);
    bytes[at + 1] = uint8_t(value);
}

// A row is four cells of four bytes, so row 9, channel 3 lies 156 bytes into the pattern. The
// sample number is split around the period: sample 1 with period 254 gives 0x00, 0xFE, 0x10 and
// then the parameter.
void PutCell(Bytes& bytes, size_t patternStart, int row, int channel, int sample, int period, int effect,
             int parameter)
{
    const size_t at = patternStart + size_t(row * 4 + channel) * 4;
    bytes[at] = uint8_t((sample & 0xF0) | ((period >> 8) & 0x0F));
    bytes[at + 1] = uint8_t(period & 0xFF);
    bytes[at + 2] = uint8_t(((sample & 0x0F) << 4) | (effect & 0x0F));
    bytes[at + 3] = uint8_t(parameter);
}
} // namespace

std::vector<float> Tone(double frequency, int32_t rate, double seconds)
{
    // Rounding keeps a product that falls just under a whole number from losing a frame.
    const size_t frames = size_t(std::llround(seconds * rate));
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = float(0.5 * std::sin(2.0 * M_PI * frequency * double(i) / double(rate)));
    return samples;
}

std::vector<float> MonoRamp(size_t frames)
{
    std::vector<float> ramp(frames);
    for (size_t i = 0; i < frames; ++i)
        ramp[i] = 0.1f + float(i) / 100000.0f;
    return ramp;
}

std::vector<float> StereoRamp(size_t frames)
{
    std::vector<float> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i)
    {
        // The signs tell left from right. The periods 997 and 991 share no factor, so a pair of
        // values comes back only after 988027 frames.
        samples[2 * i] = 0.25f + float(i % 997) / 2000.0f;
        samples[2 * i + 1] = -0.25f - float(i % 991) / 2000.0f;
    }
    return samples;
}

Bytes Wav(const std::vector<float>& interleaved, int32_t channels, int32_t rate, int32_t bits, bool isFloat)
{
    MemoryWriter writer;
    SF_VIRTUAL_IO io = {&WriterLength, &WriterSeek, &WriterRead, &WriterWrite, &WriterTell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    // isFloat outranks bits, and integer widths other than 8 and 24 are written as 16-bit.
    int subtype = SF_FORMAT_PCM_16;
    if (isFloat)
        subtype = SF_FORMAT_FLOAT;
    else if (bits == 8)
        subtype = SF_FORMAT_PCM_U8;
    else if (bits == 24)
        subtype = SF_FORMAT_PCM_24;
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &writer);
    if (file == nullptr)
        return {};
    sf_writef_float(file, interleaved.data(), sf_count_t(interleaved.size() / size_t(channels)));
    // Closing completes the header through the callbacks, so the bytes are taken only afterwards.
    sf_close(file);
    return writer.bytes;
}

Bytes Ogg(const std::vector<float>& interleaved, int32_t channels, int32_t rate)
{
    Bytes out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.5f) != 0)
        return out;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_page page;
    ogg_packet packet;
    // The page points into libogg's own memory, so it is copied before the next call on the
    // stream.
    auto append = [&](const ogg_page& p)
    {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    {
        ogg_packet header, headerComment, headerCode;
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        // Flushing, unlike pageout, forces the headers out, so the audio starts on a fresh page as
        // Vorbis requires.
        while (ogg_stream_flush(&stream, &page) != 0)
            append(page);
    }
    const size_t frames = interleaved.size() / size_t(channels);
    size_t done = 0;
    bool finished = false;
    while (!finished)
    {
        // 48000 frames go in as 46 chunks of 1024, one of 896 and one of 0. The empty one tells
        // the encoder that the input has ended.
        const size_t chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, int(chunk));
            for (size_t i = 0; i < chunk; ++i)
            {
                for (int32_t c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(done + i) * size_t(channels) + size_t(c)];
            }
            vorbis_analysis_wrote(&dsp, int(chunk));
            done += chunk;
        }
        // A chunk may complete no block or several, and a page comes out only once enough packets
        // have gathered, so each stage is drained in its own loop.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    append(page);
                    if (ogg_page_eos(&page))
                        finished = true;
                }
            }
        }
        if (chunk == 0)
            finished = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);
    ogg_stream_clear(&stream);
    // The block and the analysis state depend on the info, so the info is cleared last.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

Bytes Mp3(const std::vector<float>& mono, int32_t rate)
{
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 128);
    lame_set_bWriteVbrTag(lame, 1);
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0)
    {
        lame_close(lame);
        return {};
    }
    // LAME's worst case is 1.25 bytes a sample plus 7200. The larger margin leaves the flush its
    // own room: 48000 samples get 88800 bytes.
    Bytes out(mono.size() * 5 / 4 + 7200 * 4);
    int written = lame_encode_buffer_ieee_float(lame, mono.data(), mono.data(), int(mono.size()), out.data(),
                                                int(out.size()));
    written += lame_encode_flush(lame, out.data() + written, int(out.size()) - written);
    out.resize(size_t(std::max(written, 0)));
    // The LAME tag replaces the empty first frame the encoder left for it.
    unsigned char tag[2880];
    const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof(tag));
    if (tagSize > 0 && tagSize <= out.size())
        std::memcpy(out.data(), tag, tagSize);
    lame_close(lame);
    return out;
}

Bytes Mod440()
{
    constexpr int kLoopSamples = 1206;
    // A whole number of cycles lets the loop's end meet its start without a click.
    constexpr int kCycles = 38;
    const size_t patternStart = 1084;
    const size_t sampleStart = patternStart + 1024;
    // Zero filling leaves the other 30 sample headers and all unset pattern cells empty. The file
    // comes to 3314 bytes.
    Bytes bytes(sampleStart + kLoopSamples, 0);
    std::memcpy(bytes.data(), "tone", 4);
    // Sample 1: name, length and loop in words, finetune 0, volume 64.
    const size_t header = 20;
    std::memcpy(bytes.data() + header, "sine", 4);
    PutBigEndian16(bytes, header + 22, kLoopSamples / 2);
    bytes[header + 24] = 0;
    bytes[header + 25] = 64;
    // The loop starts at word 0 and spans all 603 words, so the note sounds until the song ends.
    PutBigEndian16(bytes, header + 26, 0);
    PutBigEndian16(bytes, header + 28, kLoopSamples / 2);
    // One pattern in the order list.
    bytes[950] = 1;
    bytes[951] = 127;
    bytes[952] = 0;
    std::memcpy(bytes.data() + 1080, "M.K.", 4);
    // Row 0: the note (A-2, period 254) on the first channel, speed 6 and tempo 150
    // (rows of 0.1 s) on the next two; row 9 ends the pattern, and with it the song.
    PutCell(bytes, patternStart, 0, 0, 1, 254, 0, 0);
    // Effect F sets the speed for values below 32 and the tempo from 32 up. A tick at tempo 150
    // lasts 2.5 / 150 s, so six make 0.1 s.
    PutCell(bytes, patternStart, 0, 1, 0, 0, 0xF, 6);
    PutCell(bytes, patternStart, 0, 2, 0, 0, 0xF, 150);
    PutCell(bytes, patternStart, 9, 3, 0, 0, 0xD, 0);
    for (int i = 0; i < kLoopSamples; ++i)
    {
        const double value = 100.0 * std::sin(2.0 * M_PI * kCycles * double(i) / kLoopSamples);
        // Samples are signed bytes: -100 is stored as 156.
        bytes[sampleStart + size_t(i)] = uint8_t(int8_t(std::lround(value)));
    }
    return bytes;
}

int32_t ZeroCrossings(const float* interleaved, size_t frames, int32_t channels)
{
    int32_t crossings = 0;
    int sign = 0;
    for (size_t i = 0; i < frames; ++i)
    {
        const float value = interleaved[i * size_t(channels)];
        // Values near zero do not replace the remembered sign, so 0.5, 0.0005, -0.5 counts as one
        // crossing. One second of a 440 Hz sine gives 879.
        const int now = value > 1e-3f ? 1 : value < -1e-3f ? -1 : 0;
        if (now != 0 && sign != 0 && now != sign)
            ++crossings;
        if (now != 0)
            sign = now;
    }
    return crossings;
}

bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing writes out what is still buffered, so the test after it also catches a disk that
    // fills at the end.
    out.close();
    return !out.fail();
}
std::vector<float> ReadWav(const std::string& path, int32_t* channels, int32_t* rate)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    // The count is in frames, not single values, which matches the buffer of frames times
    // channels.
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    if (channels != nullptr)
        *channels = info.channels;
    if (rate != nullptr)
        *rate = info.samplerate;
    return samples;
}
} // namespace SoundFiles
