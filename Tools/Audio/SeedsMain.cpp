// roved-audio-seeds <folder> [seconds]: writes a 440 Hz tone (1 s by default) as
// WAV (16-bit and float), Ogg Vorbis and MP3, and a ProTracker module, the audio
// fuzzer's seeds.

#include "Tools/Audio/SoundFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const double seconds = argc == 3 ? std::atof(argv[2]) : 1.0;
    if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help" || !(seconds > 0.0 && seconds <= 60.0))
    {
        const bool help = argc == 2;
        std::fputs("usage: roved-audio-seeds FOLDER [SECONDS]\n"
                   "Writes a 440 Hz tone of SECONDS (1 by default, at most 60) as tone16.wav, tonefloat.wav, tone.ogg\n"
                   "and tone.mp3, and a one-second ProTracker module tone.mod.\n",
                   help ? stdout : stderr);
        return help ? 0 : 2;
    }
    const std::string folder = argv[1];
    const std::vector<float> tone = SoundFiles::Tone(440.0, SoundFiles::kRate, seconds);
    SoundFiles::WriteFile(folder + "/tone16.wav", SoundFiles::Wav(tone, 1, SoundFiles::kRate, 16));
    SoundFiles::WriteFile(folder + "/tonefloat.wav", SoundFiles::Wav(tone, 1, SoundFiles::kRate, 32, true));
    SoundFiles::WriteFile(folder + "/tone.ogg", SoundFiles::Ogg(tone, 1, SoundFiles::kRate));
    SoundFiles::WriteFile(folder + "/tone.mp3", SoundFiles::Mp3(tone, SoundFiles::kRate));
    SoundFiles::WriteFile(folder + "/tone.mod", SoundFiles::Mod440());
    return 0;
}
