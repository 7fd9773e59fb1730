#pragma once

#include <cstddef>
#include <string>

namespace RakNet
{
class BitStream;

// The text encoding of the peer kit: a 32-bit byte count (most-significant byte
// first) and that many bytes, no terminator. A text is cut to the decoder's buffer of
// maxLength bytes, terminator included, so at most maxLength - 1 bytes travel.
class StringCompressor
{
public:
    static constexpr size_t kDefaultMaxLength = 4096;

    static void EncodeString(const std::string& text, BitStream& stream, size_t maxLength = kDefaultMaxLength);
    // False (text empty) when the count exceeds the limit or the bytes are not all
    // there; a refused count consumes nothing after it.
    static bool DecodeString(std::string& text, BitStream& stream, size_t maxLength = kDefaultMaxLength);
};
} // namespace RakNet
