/*
 * Records sound IDs in one process-wide list behind a mutex, so that several threads may play and
 * read them.
 */
#include "External/AVFoundation/AudioServices.h"

#include <mutex>

namespace
{
std::mutex gPlayedMutex;
std::vector<SystemSoundID> gPlayed;
} // namespace

void AudioServicesPlaySystemSound(SystemSoundID soundID)
{
    std::lock_guard<std::mutex> lock(gPlayedMutex);
    gPlayed.push_back(soundID);
}

std::vector<SystemSoundID> GetPlayedSystemSounds()
{
    std::lock_guard<std::mutex> lock(gPlayedMutex);
    // The copy is made before the lock is released.
    return gPlayed;
}

void ClearPlayedSystemSounds()
{
    std::lock_guard<std::mutex> lock(gPlayedMutex);
    gPlayed.clear();
}
