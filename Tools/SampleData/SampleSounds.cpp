/*
 * Makes the sample novel's two sounds in memory. The music is computed as interleaved stereo
 * floats, then encoded to Ogg Vorbis: samples go to the encoder in chunks, its packets into an Ogg
 * stream, and finished pages onto the output bytes. The voice comes ready as a WAV file and is
 * only labelled. An empty byte vector is the encoder's one sign of failure, and it stops the whole
 * set.
 */
#include "Tools/SampleData/SampleSounds.h"

#include "Tools/Marot2D/SampleCharacter.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
constexpr int32_t kMusicFrequency = 44100;
constexpr int32_t kMusicSeconds = 8;
constexpr int kOggSerial = 0x526F7665; // fixed: the bytes repeat run after run

// A page only points into the stream's own memory, which later calls on the stream may reuse, so
// header and body are copied out at once.
void AppendPage(const ogg_page& page, std::vector<uint8_t>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Moves every packet the encoder has ready into the stream, and full pages out.
void DrainEncoder(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream, std::vector<uint8_t>& out)
{
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp, &block) == 1)
    {
        // No packet is asked for here because the bitrate manager takes the block and hands
        // packets out in the loop below.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet))
        {
            ogg_stream_packetin(&stream, &packet);
            // Gives nothing until enough data for a page has gathered; what is left over waits for
            // a later packet or for the final flush.
            while (ogg_stream_pageout(&stream, &page) != 0)
                AppendPage(page, out);
        }
    }
}

} // namespace

std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& interleaved, int32_t channels, int32_t frequency,
                                     float quality)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Only the info structure exists at this point, so it alone is cleared before the empty result
    // goes back.
    if (vorbis_encode_init_vbr(&info, channels, frequency, quality) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kOggSerial);

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // The three header packets must come first, and flushing them here makes the audio start on a
    // fresh page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);

    constexpr int32_t kChunkFrames = 1024;
    // A frame is one sample per channel. The division rounds down, so five floats in stereo give
    // two frames and the fifth is dropped.
    const int32_t frames = int32_t(interleaved.size() / size_t(channels));
    for (int32_t first = 0; first < frames; first += kChunkFrames)
    {
        // The last chunk may be short: the music's 352800 frames make 344 full chunks and one of
        // 544.
        const int32_t count = std::min(kChunkFrames, frames - first);
        float** buffer = vorbis_analysis_buffer(&dsp, count);
        // The encoder wants one array per channel, so the samples are pulled apart: in stereo,
        // frame 3 of channel 1 comes from index 7.
        for (int32_t i = 0; i < count; ++i)
            for (int32_t channel = 0; channel < channels; ++channel)
                buffer[channel][i] = interleaved[size_t(first + i) * size_t(channels) + size_t(channel)];
        vorbis_analysis_wrote(&dsp, count);
        DrainEncoder(dsp, block, stream, out);
    }
    // Zero samples tell the encoder that the input has ended. It then releases what it held back
    // and marks the last packet, so a second drain and a flush must follow.
    vorbis_analysis_wrote(&dsp, 0);
    DrainEncoder(dsp, block, stream, out);
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(page, out);

    // Taken down in reverse order of set-up, since the block refers to the encoder state and that
    // state to the info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<float> MorningMusic()
{
    // Four chords of two seconds (C, A minor, F, G), each note a sine with its
    // octave, swelling in and out; the bass walks the roots. The left channel
    // leans to the chord, the right to the bass.
    static const double kChords[4][3] = {
        {261.63, 329.63, 392.00}, {220.00, 261.63, 329.63}, {174.61, 220.00, 261.63}, {196.00, 246.94, 293.66}};
    const int32_t frames = kMusicFrequency * kMusicSeconds;
    // 352800 frames in all, 88200 to a chord, so the chord index below runs from 0 to 3.
    const int32_t chordFrames = frames / 4;
    std::vector<float> samples(size_t(frames) * 2);
    for (int32_t i = 0; i < frames; ++i)
    {
        const int32_t chord = i / chordFrames;
        const double t = double(i) / kMusicFrequency;
        const double within = double(i % chordFrames) / chordFrames;
        const double swell = std::sin(std::numbers::pi * within); // 0 at the chord's edges: loops cleanly
        double notes = 0.0;
        for (double frequency : kChords[chord])
            notes += std::sin(2.0 * std::numbers::pi * frequency * t) +
                     0.3 * std::sin(2.0 * std::numbers::pi * 2.0 * frequency * t);
        // Half the chord's first frequency, an octave below it: about 130.8 Hz under the first
        // chord.
        const double bass = std::sin(2.0 * std::numbers::pi * kChords[chord][0] * 0.5 * t);
        // The factors keep the mix well inside -1..1. Three notes reach 3.9 at most, so this part
        // stays under 0.32 and the bass under 0.2, and the left channel cannot pass about 0.28.
        const double chordPart = 0.08 * swell * notes;
        const double bassPart = 0.2 * swell * bass;
        samples[size_t(i) * 2] = float(0.7 * chordPart + 0.3 * bassPart);
        samples[size_t(i) * 2 + 1] = float(0.3 * chordPart + 0.7 * bassPart);
    }
    return samples;
}

bool SampleNovelSounds(const std::string& novelFolder, std::vector<SampleSound>& sounds, std::string& error)
{
    constexpr int32_t kVorbis = 1;
    SampleSound music;
    music.resourcePath = novelFolder + "/Sound/BGM/morning";
    music.name = "morning";
    music.channels = 2;
    music.frequency = kMusicFrequency;
    // Must match the length MorningMusic makes, so both use the same two constants.
    music.frames = kMusicFrequency * kMusicSeconds;
    music.bytes = EncodeOggVorbis(MorningMusic(), 2, kMusicFrequency, 0.2f);
    music.compressionFormat = kVorbis;
    // Checked before anything is added, so on failure the caller's list is unchanged and only the
    // error text is set.
    if (music.bytes.empty())
    {
        error = "cannot encode the sample's music";
        return false;
    }
    sounds.push_back(std::move(music));

    // The character's voice, as the Marot2D tool writes it: 16-bit mono PCM.
    SampleSound voice;
    voice.resourcePath = novelFolder + "/Sound/Voice/student_0001";
    voice.name = "student_0001";
    // These bytes are a WAV file, so compressionFormat keeps its default of 0, PCM.
    voice.bytes = marot2d::SampleVoiceWav();
    voice.channels = 1;
    voice.frequency = marot2d::kSampleVoiceRate;
    voice.frames = int32_t(marot2d::SampleVoiceFrames());
    sounds.push_back(std::move(voice));
    return true;
}
