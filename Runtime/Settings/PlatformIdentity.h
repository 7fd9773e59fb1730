#pragma once

#include "External/Platform/SystemInfo.h"

#include <cstdint>

int32_t GetRuntimePlatform();
const char* GetRuntimePlatformName();
// Only the two web-player platforms (3 and 5) are web players.
bool IsWebPlayerPlatform(int32_t platform);
// The device's motion sensors, reported by the hardware statistics.
bool PlatformHasAccelerometer();
bool PlatformHasGyroscope();

// The two-letter ISO 639-1 code of an engine system-language code (0-39); ""
// for any other code (including the Chinese variants 40 and 41 and unknown 42).
const char* SystemLanguageToISOCode(int32_t language);
