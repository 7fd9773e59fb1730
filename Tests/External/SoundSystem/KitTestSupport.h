#pragma once

// A kit system on the no-sound output, driven by a clock the test moves, with its
// recording in a temporary folder.

#include "External/SoundSystem/SoundSystem.h"
#include "Tools/Audio/SoundFiles.h"
#include "Tests/Support/TemporaryFolder.h"

#include <string>
#include <vector>

class KitSystem
{
public:
    struct Options
    {
        int32_t maxChannels = 64;
        int32_t realChannels = 32;
        uint32_t blockLength = 1024;
        bool record = true;
    };
    KitSystem() : KitSystem(Options()) {}
    explicit KitSystem(const Options& options);
    ~KitSystem();
    KitSystem(const KitSystem&) = delete;
    KitSystem& operator=(const KitSystem&) = delete;

    SoundSystem::System* operator->() { return m_System; }
    SoundSystem::System* Get() { return m_System; }
    SoundSystem::Result InitResult() const { return m_InitResult; }

    // Moves the clock on and updates: the no-sound output mixes up to it.
    void Advance(double seconds);
    // Updates at 60 frames a second until the time has passed.
    void Run(double seconds);
    double Now() const { return m_Now; }
    uint64_t Clock();

    // A sound from bytes held in memory.
    SoundSystem::Sound* SoundFromBytes(const SoundFiles::Bytes& bytes, SoundSystem::Mode mode,
                                       SoundSystem::Result* result = nullptr);
    // Plays into the master group, unpaused, as 2D.
    SoundSystem::Channel* Play(SoundSystem::Sound* sound, bool paused = false);

    // The recording (interleaved, stereo) once the system is closed, and the log.
    std::vector<float> CloseAndReadRecording();
    std::vector<SoundSystem::OutputEvent> Events();
    std::string Folder(const std::string& name) const { return m_Folder / name; }

private:
    static double ReadClock(void* self);

    TemporaryFolder m_Folder;
    SoundSystem::System* m_System = nullptr;
    SoundSystem::Result m_InitResult = SoundSystem::kOK;
    double m_Now = 0.0;
    bool m_Closed = false;
};
