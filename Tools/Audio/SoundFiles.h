#pragma once

// Sound files made in code: a tone in each format the kit reads, and the
// measures that tell a decoded tone is right.

#include <cstdint>
#include <string>
#include <vector>

namespace SoundFiles
{
using Bytes = std::vector<uint8_t>;

// The rate the test sounds are made at (the kit's own mixing rate).
inline constexpr int32_t kRate = 48000;

// A sine of the frequency at amplitude 0.5, mono.
std::vector<float> Tone(double frequency, int32_t rate, double seconds);
// Samples that are all different and never zero (so a recording shows each one):
// a rising mono ramp, and a stereo pair of saw teeth.
std::vector<float> MonoRamp(size_t frames);
std::vector<float> StereoRamp(size_t frames);

// WAV through libsndfile: 8-, 16- or 24-bit integer or 32-bit float samples,
// interleaved input of the given channel count.
Bytes Wav(const std::vector<float>& interleaved, int32_t channels, int32_t rate, int32_t bits, bool isFloat = false);
// Ogg Vorbis through libvorbisenc (quality 0.5).
Bytes Ogg(const std::vector<float>& interleaved, int32_t channels, int32_t rate);
// MPEG layer 3 through LAME, 128 kbit/s, with the LAME tag (so the decoder drops
// the encoder's padding).
Bytes Mp3(const std::vector<float>& mono, int32_t rate);
// A four-channel ProTracker module, built byte by byte: one looped sample that
// plays close to 440 Hz (A-2 at the PAL clock, 38 cycles in 1206 samples) for
// ten rows of 0.1 s, then the pattern ends the song: 1 s.
Bytes Mod440();

// Sign changes of the first channel, ignoring values within 1e-3 of zero.
int32_t ZeroCrossings(const float* interleaved, size_t frames, int32_t channels);

// False when the file could not be written whole.
bool WriteFile(const std::string& path, const Bytes& bytes);
// A WAV file's samples as floats (interleaved); empty when it cannot be read.
std::vector<float> ReadWav(const std::string& path, int32_t* channels = nullptr, int32_t* rate = nullptr);
} // namespace SoundFiles
