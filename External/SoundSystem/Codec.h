#pragma once

// Decoders: each turns the bytes of one sound into interleaved float frames, or
// into its native PCM bytes for a sample kept in memory. The codec is chosen
// from the bytes (the suggested type is tried first).

#include "External/SoundSystem/KitFile.h"

#include <cstdint>

namespace SoundSystem::Kit
{
struct StreamFormat
{
    SoundType type = kSoundTypeUnknown;
    // The PCM format a sample of this sound is kept in.
    SoundFormat nativeFormat = kSoundFormatPCM16;
    int32_t channels = 0;
    int32_t rate = 0;
    uint64_t frames = 0;
    bool framesKnown = false;
    // A compressed codec (Vorbis, MPEG, tracker): worth keeping encoded in memory.
    bool compressed = false;
    // Bytes of sound data the header promises beyond the end of the file (a file
    // cut short): what is there still plays. 0 when whole or when the file's size
    // is not known.
    uint64_t missingBytes = 0;
};

class Decoder
{
public:
    virtual ~Decoder() = default;
    const StreamFormat& Format() const { return m_Format; }

    // Up to frames interleaved float frames; fewer at the end of the sound. A
    // failure or a file that is not ready yet is told through result.
    virtual uint32_t ReadFloat(float* out, uint32_t frames, Result* result) = 0;
    // The same frames in the native format's bytes (default: converted floats).
    virtual uint32_t ReadNative(void* out, uint32_t frames, Result* result);
    virtual Result SeekFrame(uint64_t frame) = 0;

protected:
    // For decoders whose native bytes are the source: read them and widen to floats.
    uint32_t ReadNativeAsFloat(float* out, uint32_t frames, Result* result);

    StreamFormat m_Format;

private:
    float m_Scratch[1024];
};

// Opens the decoder the file's bytes call for; kErrFormat when no codec knows
// them. Trackers are rendered at outputRate.
Result OpenFileDecoder(KitFile& file, Mode mode, const CreateSoundExInfo* exinfo, int32_t outputRate,
                       Decoder** decoder);
// Headerless PCM in the format the extended info gives.
Result OpenRawDecoder(KitFile& file, const CreateSoundExInfo& exinfo, Decoder** decoder);
// A user sound: the PCM read callback delivers its bytes.
Result OpenUserDecoder(Sound* sound, const CreateSoundExInfo& exinfo, Decoder** decoder);
void DestroyDecoder(Decoder* decoder);

// Each codec's opener (Codec*.cpp); kErrFormat when the bytes are not theirs.
Result OpenSndfileDecoder(KitFile& file, Decoder** decoder);
Result OpenVorbisDecoder(KitFile& file, Decoder** decoder);
Result OpenMpegDecoder(KitFile& file, Mode mode, Decoder** decoder);
Result OpenTrackerDecoder(KitFile& file, int32_t outputRate, Decoder** decoder);
// Whether the first bytes of a file are a tracker module's.
bool ProbeTrackerHeader(const uint8_t* bytes, uint32_t size, uint64_t fileSize);

// PCM helpers.
int32_t BytesPerSample(SoundFormat format);
void ConvertToFloat(SoundFormat format, const void* source, float* destination, size_t samples);
// Clamped to the format's range.
void ConvertFromFloat(SoundFormat format, const float* source, void* destination, size_t samples);
} // namespace SoundSystem::Kit
