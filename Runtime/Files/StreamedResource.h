#pragma once

#include <cstdint>
#include <string>

// A reference to bytes stored inside another file (the audio clips keep their
// sample data this way). Serialized as "m_Source" (string), "m_Offset" and
// "m_Size" (UInt64), in this order.
struct StreamedResource
{
    std::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    bool operator==(const StreamedResource& other) const = default;
};
