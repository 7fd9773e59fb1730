#pragma once

#include <cstddef>
#include <cstdint>

// The textbook CRC-32 (IEEE, reflected polynomial 0xEDB88320), bit by bit and
// without a table: written apart from the engine's so that the tests check the
// engine's checksum against the definition rather than against itself.
inline uint32_t ReferenceCrc32(const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}
