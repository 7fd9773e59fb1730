#pragma once

#include <cstddef>
#include <cstdint>

// The IEEE 802.3 CRC-32 (reflected polynomial 0xEDB88320), the same checksum
// zlib computes. A checksum over several buffers feeds each one in turn:
//   uint32_t crc = CRCBegin(); crc = CRCFeed(crc, a, n); crc = CRCFeed(crc, b, m); CRCDone(crc);
uint32_t CRCBegin();
uint32_t CRCFeed(uint32_t crc, const void* data, size_t length);
uint32_t CRCDone(uint32_t crc);
