// roved-voice-encode <in.wav> <out.ogg>: a spoken line as the sample stores it
// (Ogg Vorbis at the recording's own rate and channels). make-voice.sh renders
// the sample's voice with it.

#include "Tools/SampleData/SampleSounds.h"

#include <sndfile.h>

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "Usage: %s <in.wav> <out.ogg>\nEncodes a recording as Ogg Vorbis.\n", argv[0]);
        return 2;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (file == nullptr)
    {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], argv[1], sf_strerror(nullptr));
        return 1;
    }
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    const std::vector<uint8_t> ogg = EncodeOggVorbis(samples, info.channels, info.samplerate, 0.3f);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
    if (ogg.empty() || !out.flush())
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
