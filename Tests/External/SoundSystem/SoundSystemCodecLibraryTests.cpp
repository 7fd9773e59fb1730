/*
 * Checks how codec libraries are loaded at run time: by which name, with which error, and how
 * late. The first test fills a fresh table of entry points for each case and compares the outcome
 * with an expected message. The second needs a process in which libopenmpt has not been mapped
 * yet; the first test loads that very library, so the check runs in a process of its own and
 * reports through its return code.
 */
#include "External/SoundSystem/CodecLibraries.h"
#include "External/SoundSystem/SoundSystem.h"
#include "Tests/External/SoundSystem/KitTestSupport.h"
#include "Tests/Support/ProcessOfItsOwn.h"
#include "Tools/Audio/SoundFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace SoundSystem;
using namespace SoundSystem::Kit;

namespace
{
// What remains of a load after the library table has gone out of scope; the entry point is reduced
// to whether it was set.
struct LoadOutcome
{
    bool loaded = false;
    std::string error;
    bool entrySet = false;
};

// The entry is a pointer to a member, so one template serves the four tables. File name and table
// are chosen separately, which lets a case load one codec's file into another codec's table.
template <typename Library, typename Entry> LoadOutcome LoadInto(const char* name, Entry Library::*entry)
{
    Library library;
    LoadOutcome outcome;
    outcome.loaded = LoadCodecLibrary(name, library, outcome.error);
    outcome.entrySet = library.*entry != nullptr;
    return outcome;
}

// Whether a library whose file name begins so is mapped into this process.
bool Mapped(const char* library)
{
    // Lines for mapped files end in the file's path. The slash in the needle ties the match to the
    // start of a name: "/libopenmpt" is found in "/usr/lib/libopenmpt.so" but not in
    // "/usr/lib/mylibopenmpt.so". If the maps cannot be read, the answer is false.
    std::ifstream maps("/proc/self/maps");
    const std::string needle = std::string("/") + library;
    for (std::string line; std::getline(maps, line);)
    {
        if (line.find(needle) != std::string::npos)
            return true;
    }
    return false;
}

// Sounds of every other kind open, decode and play without libopenmpt; the first
// tracker module maps it and plays.
int TheTrackerLibraryWaitsForTheFirstModule()
{
    // Steps that fail return their own code, 1 to 4, after printing the reason to stderr; 0 means
    // that everything held.
    KitSystem system;
    const SoundFiles::Bytes others[] = {
        SoundFiles::Wav(SoundFiles::Tone(440.0, SoundFiles::kRate, 0.2), 1, SoundFiles::kRate, 16),
        SoundFiles::Ogg(SoundFiles::Tone(440.0, SoundFiles::kRate, 0.2), 1, SoundFiles::kRate),
        SoundFiles::Mp3(SoundFiles::Tone(440.0, SoundFiles::kRate, 0.2), SoundFiles::kRate),
    };
    for (const SoundFiles::Bytes& bytes : others)
    {
        // A sample and a stream take different decoding paths, so the three files are played both
        // ways, six sounds in all.
        for (Mode mode : {kModeCreateSample, kModeCreateStream})
        {
            Sound* sound = system.SoundFromBytes(bytes, mode);
            if (sound == nullptr || system.Play(sound) == nullptr)
            {
                std::fprintf(stderr, "a sound of %zu bytes did not play (mode %u)\n", bytes.size(), mode);
                return 1;
            }
        }
    }
    // Longer than the 0.2-second tones, so they can play to their end before the mapping is
    // checked.
    system.Run(0.3);
    if (Mapped("libopenmpt"))
    {
        std::fprintf(stderr, "libopenmpt is mapped though no tracker module was opened\n");
        return 2;
    }
    Result result = kOK;
    Sound* module = system.SoundFromBytes(SoundFiles::Mod440(), kModeCreateSample, &result);
    SoundType type = kSoundTypeUnknown;
    // The type stays unknown without a module, so the condition below stops before it would play a
    // null sound.
    if (module != nullptr)
        module->getFormat(&type, nullptr, nullptr, nullptr);
    if (result != kOK || type != kSoundTypeMOD || system.Play(module) == nullptr)
    {
        std::fprintf(stderr, "the module did not open as one: %s\n", ErrorString(result));
        return 3;
    }
    // This also backs up the earlier check: the same lookup does find the library once it is
    // mapped.
    if (!Mapped("libopenmpt"))
    {
        std::fprintf(stderr, "the module played without libopenmpt mapped\n");
        return 4;
    }
    return 0;
}
} // namespace

// Each codec library opens by the build's name for it; a library that cannot be
// opened, or one that lacks an entry point, is named with the decoder it serves.
TEST(CodecLibraries, LoadingNamesTheDecoderAndTheMissingLibraryOrEntryPoint)
{
    const CodecLibraryNames installed = DefaultCodecLibraryNames();
    struct Case
    {
        const char* what;
        LoadOutcome outcome;
        std::string message; // empty: loads
    };
    // The loads happen while this array is built. The last row opens an installed library that has
    // no sf_close, so the file itself loads and the missing entry point is what fails.
    const Case cases[] = {
        {"libsndfile", LoadInto(installed.sndfile, &SndfileLibrary::sf_open_virtual), ""},
        {"libvorbisfile", LoadInto(installed.vorbisfile, &VorbisfileLibrary::ov_read_float), ""},
        {"libmpg123", LoadInto(installed.mpg123, &Mpg123Library::mpg123_read), ""},
        {"libopenmpt", LoadInto(installed.openmpt, &OpenmptLibrary::openmpt_probe_file_header), ""},
        {"a library not installed", LoadInto("libvorbisfile.so.0-not-installed", &VorbisfileLibrary::ov_read_float),
         "the Ogg Vorbis decoder is not available: libvorbisfile.so.0-not-installed cannot be loaded ("},
        {"a library without an entry point", LoadInto(installed.vorbisfile, &SndfileLibrary::sf_close),
         std::string("the WAV and AIFF decoder is not available: ") + installed.vorbisfile + " has no sf_close"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // An empty message stands for a load that must succeed, so the two flags have to agree.
        EXPECT_EQ(test.message.empty(), test.outcome.loaded) << test.outcome.error;
        EXPECT_EQ(test.outcome.loaded, test.outcome.entrySet) << "a failed load leaves the entry points unset";
        // Position 0 means the error begins with the message. What follows, such as the loader's
        // own reason after the bracket, is left open.
        if (!test.message.empty())
            EXPECT_EQ(0u, test.outcome.error.find(test.message)) << test.outcome.error;
    }
}

TEST(CodecLibraries, TheTrackerLibraryWaitsForTheFirstModule)
{
    ExpectZeroFromProcessOfItsOwn(&TheTrackerLibraryWaitsForTheFirstModule);
}
