#pragma once

#include <cstdint>
#include <vector>

// The platform's system sounds. This machine has no vibration motor and no
// system sound set, so a played sound is kept in order of playing, for the
// platform layer's tests and tools to see what the device would have done.

using SystemSoundID = uint32_t;
// The sound ID that makes the device vibrate.
constexpr SystemSoundID kSystemSoundID_Vibrate = 4095;

void AudioServicesPlaySystemSound(SystemSoundID soundID);

std::vector<SystemSoundID> GetPlayedSystemSounds();
void ClearPlayedSystemSounds();
