#pragma once

// The sample novel's sounds: "morning", eight seconds of music made here and
// stored Ogg Vorbis, and "student_0001", the student's greeting: the sample
// character's voice, four syllables made in code, stored as its WAV file.

#include <cstdint>
#include <string>
#include <vector>

struct SampleSound
{
    std::string resourcePath; // without extension, as the resource folders list it
    std::string name;
    int32_t channels = 0;
    int32_t frequency = 0;
    int32_t frames = 0;
    // The file's bytes as the sound system opens them, and the clip's compression
    // format for them (0 PCM, 1 Vorbis).
    std::vector<uint8_t> bytes;
    int32_t compressionFormat = 0;
};

// Interleaved samples (-1..1) as Ogg Vorbis at the encoder's quality (0..1). The
// stream's serial number is fixed, so the same samples give the same bytes.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& interleaved, int32_t channels, int32_t frequency,
                                     float quality);
// The music: a slow progression of soft chords over a bass, stereo at 44.1 kHz.
std::vector<float> MorningMusic();
// Both sounds under the novel's folder; false with the reason when the music
// cannot be encoded.
bool SampleNovelSounds(const std::string& novelFolder, std::vector<SampleSound>& sounds, std::string& error);
