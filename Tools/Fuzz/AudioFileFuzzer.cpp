#include "External/SoundSystem/SoundSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Sound files through every decoder of the sound-system kit (WAV and AIFF,
// Ogg Vorbis, MPEG audio, tracker modules), opened from memory as a stream, then,
// when they are short, as a sample and as a compressed sample, each played for a
// few blocks of the mix. The first byte picks the suggested type, the loop, the
// MPEG search and a seek; the rest is the file.
namespace
{
using namespace SoundSystem;

double gClock = 0.0;

double ReadClock(void*)
{
    return gClock;
}

System* MakeSystem()
{
    System* system = nullptr;
    System_Create(&system);
    system->setOutput(kOutputNoSound);
    system->setDSPBufferSize(256, 4);
    system->setOutputClock(&ReadClock, nullptr);
    system->init(16, 0, nullptr);
    return system;
}

Sound* Open(System& system, const std::vector<uint8_t>& bytes, Mode mode, int32_t suggestedType)
{
    CreateSoundExInfo exinfo{};
    exinfo.cbSize = sizeof(exinfo);
    exinfo.length = uint32_t(bytes.size());
    exinfo.suggestedSoundType = suggestedType;
    exinfo.decodeBufferSize = 1024;
    Sound* sound = nullptr;
    if (system.createSound(reinterpret_cast<const char*>(bytes.data()), mode | kModeOpenMemory, &exinfo, &sound) !=
        kOK)
        return nullptr;
    return sound;
}

void PlayBriefly(System& system, Sound* sound, uint32_t seekTo)
{
    Channel* channel = nullptr;
    if (system.playSound(kChannelFree, sound, false, &channel) != kOK)
        return;
    for (int block = 0; block < 6; ++block)
    {
        if (block == 2 && seekTo != 0)
            channel->setPosition(seekTo, kTimeUnitPCM);
        gClock += 256.0 / 48000.0;
        system.update();
    }
    channel->stop();
    system.update();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static System* system = MakeSystem();
    if (size < 2)
        return 0;
    static const int32_t kSuggestions[] = {kSoundTypeUnknown, kSoundTypeWAV,     kSoundTypeOggVorbis, kSoundTypeMPEG,
                                           kSoundTypeMOD,     kSoundTypeXM,      kSoundTypeIT,        kSoundTypeS3M};
    const uint8_t choice = data[0];
    const int32_t suggested = kSuggestions[(choice >> 4) & 7];
    const Mode extra = ((choice & 1) ? kModeLoopNormal : kModeLoopOff) | ((choice & 2) ? kModeMPEGSearch : 0);
    const uint32_t seekTo = (choice & 4) ? 1000u : 0u;
    const std::vector<uint8_t> bytes(data + 1, data + size);

    Sound* stream = Open(*system, bytes, kModeCreateStream | extra, suggested);
    if (stream == nullptr)
        return 0;
    uint32_t frames = 0;
    stream->getLength(&frames, kTimeUnitPCM);
    PlayBriefly(*system, stream, seekTo);
    stream->release();

    // Short sounds are decoded whole too (a long module would spend the run rendering;
    // one of unknown length, 0, might be long).
    if (frames == 0 || frames > 5 * 48000)
        return 0;
    for (Mode mode : {kModeCreateSample, kModeCreateCompressedSample})
    {
        Sound* sound = Open(*system, bytes, mode | extra, suggested);
        if (sound == nullptr)
            continue;
        PlayBriefly(*system, sound, seekTo);
        sound->release();
    }
    return 0;
}
