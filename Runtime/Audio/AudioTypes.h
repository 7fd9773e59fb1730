#pragma once

// The engine's audio type codes (the scripts' audio types, also the kit's
// suggestion for downloads) and the host state that effect plug-ins read.

#include <atomic>
#include <cstdint>
#include <string>

enum AudioType : int32_t
{
    kAudioTypeUnknown = 0,
    kAudioTypeIT = 10,
    kAudioTypeMOD = 12,
    kAudioTypeMPEG = 13,
    kAudioTypeOggVorbis = 14,
    kAudioTypeRaw = 16,
    kAudioTypeS3M = 17,
    kAudioTypeWAV = 20,
    kAudioTypeXM = 21,
};

// The lower-cased text after the last '.' of the URL's last path component.
std::string AudioExtensionOf(const std::string& url);
// "ogg" 14, "mp2" and "mp3" 13, "wav" 20, "it" 10, "xm" 21, "s3m" 17, "mod" 12, else 0.
int32_t AudioTypeFromExtension(const std::string& url);
// Tracker modules: IT, MOD, S3M, XM.
bool IsTrackerAudioType(int32_t type);
// A known type other than Ogg Vorbis, which downloads do not play on this platform.
bool IsSupportedAudioType(int32_t type);

// The process-wide DSP tick, flags (bit 0 set after the first frame update, bit 1
// while the player is paused), output rate and DSP buffer length. The mixer
// thread advances the tick and plug-ins read every field while the main thread
// writes the others: each is atomic (lock-free, laid out as the plain integer).
struct AudioHostState
{
    std::atomic<uint64_t> dspTick{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<uint32_t> sampleRate{0};
    std::atomic<uint32_t> dspBufferLength{0};

    enum : uint32_t
    {
        kFlagRunning = 1u << 0,
        kFlagPaused = 1u << 1,
    };
};
static_assert(sizeof(std::atomic<uint64_t>) == 8 && std::atomic<uint64_t>::is_always_lock_free);
static_assert(sizeof(AudioHostState) == 24);

AudioHostState& GetAudioHostState();
