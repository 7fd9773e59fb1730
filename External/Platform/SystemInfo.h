#pragma once

#include <cstdint>

// Number of processors of the machine, queried once.
int GetCPUCount();

// Physical memory in MB, 0 when unknown; queried once.
int32_t GetPhysicalMemoryMB();
