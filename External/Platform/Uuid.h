#pragma once

#include <cstdint>

// The platform's UUID service: 16 bytes of a new random (version 4) UUID.
void GeneratePlatformUUID(uint8_t bytes[16]);
