#pragma once

#include <cstdint>

// Which runtime platform this player is. The Linux build stands in for the iOS
// shell, so it presents itself as the iOS player.
inline constexpr int32_t kRuntimePlatformIPhonePlayer = 8;

// Number of processors of the machine, queried once.
int GetCPUCount();

// Physical memory in MB, 0 when unknown; queried once.
int32_t GetPhysicalMemoryMB();
