#pragma once

#include <cstdint>
#include <string>

// A 128-bit identifier as four 32-bit words; all zero means no GUID.
struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    void Clear() { data[0] = data[1] = data[2] = data[3] = 0; }
    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }
};

// A new random identifier: the 16 bytes of a fresh platform UUID as four
// little-endian words.
GUID GenerateGUID();
// Each word as eight lowercase hexadecimal digits, most significant first, words 0 to 3.
std::string GUIDToString(const GUID& guid);
