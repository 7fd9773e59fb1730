// roved-audio-seeds <folder> [seconds]: writes a 440 Hz tone (1 s by default) as
// WAV (16-bit and float), Ogg Vorbis and MP3, and a ProTracker module, the audio
// fuzzer's seeds. The folder is made when missing.

#include "Tools/Audio/SoundFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

int main(int argc, char** argv)
{
    // Text that is no number becomes 0 here, which the range test below refuses.
    const double seconds = argc == 3 ? std::atof(argv[2]) : 1.0;
    // The count is tested first because argv[1] may be null without arguments. The range is
    // written as a negated test so that NaN is refused too.
    if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help" || !(seconds > 0.0 && seconds <= 60.0))
    {
        // With one argument the length is the valid default, so only --help leads here. Every
        // other case is a mistake and goes to stderr with status 2.
        const bool help = argc == 2;
        std::fputs("usage: roved-audio-seeds FOLDER [SECONDS]\n"
                   "Writes into FOLDER (made when missing) a 440 Hz tone of SECONDS (1 by default, at most 60) as\n"
                   "tone16.wav, tonefloat.wav, tone.ogg and tone.mp3, and a one-second ProTracker module tone.mod.\n",
                   help ? stdout : stderr);
        return help ? 0 : 2;
    }
    const std::string folder = argv[1];
    std::error_code failure;
    // A folder that already exists is no failure.
    std::filesystem::create_directories(folder, failure);
    if (failure)
    {
        std::fprintf(stderr, "roved-audio-seeds: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
        return 1;
    }
    const std::vector<float> tone = SoundFiles::Tone(440.0, SoundFiles::kRate, seconds);
    // All five are built in memory before the first is written.
    const std::pair<const char*, SoundFiles::Bytes> files[] = {
        {"tone16.wav", SoundFiles::Wav(tone, 1, SoundFiles::kRate, 16)},
        {"tonefloat.wav", SoundFiles::Wav(tone, 1, SoundFiles::kRate, 32, true)},
        {"tone.ogg", SoundFiles::Ogg(tone, 1, SoundFiles::kRate)},
        {"tone.mp3", SoundFiles::Mp3(tone, SoundFiles::kRate)},
        {"tone.mod", SoundFiles::Mod440()},
    };
    // The first failed write ends the run; files written before it stay.
    for (const auto& [name, bytes] : files)
    {
        const std::string path = folder + "/" + name;
        if (!SoundFiles::WriteFile(path, bytes))
        {
            std::fprintf(stderr, "roved-audio-seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
