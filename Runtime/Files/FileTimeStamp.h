#pragma once

#include <cstdint>

// A file's modification time as the file systems report it; all zero = unknown.
struct FileTimeStamp
{
    uint16_t high = 0;     // bits 32-47 of the seconds
    uint16_t reserved = 0; // always 0
    uint32_t low = 0;      // bits 0-31 of the seconds

    bool operator==(const FileTimeStamp& other) const = default;
    bool IsZero() const { return high == 0 && reserved == 0 && low == 0; }
};

inline FileTimeStamp FileTimeStampFromTime(uint64_t seconds)
{
    FileTimeStamp stamp;
    stamp.high = uint16_t(seconds >> 32);
    stamp.low = uint32_t(seconds);
    return stamp;
}
