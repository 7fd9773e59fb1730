/*
 * Writes a string as its byte count followed by its bytes, and reads it back only after checking
 * the count against both the caller's limit and the bits left in the stream.
 */
#include "External/RakNet/StringCompressor.h"

#include "External/RakNet/BitStream.h"

namespace RakNet
{
void StringCompressor::EncodeString(const std::string& text, BitStream& stream, size_t maxLength)
{
    const size_t limit = maxLength == 0 ? 0 : maxLength - 1;
    const uint32_t count = static_cast<uint32_t>(text.size() < limit ? text.size() : limit);
    stream.Write(count);
    stream.Write(text.data(), count);
}

bool StringCompressor::DecodeString(std::string& text, BitStream& stream, size_t maxLength)
{
    text.clear();
    uint32_t count = 0;
    // Zero is ruled out before maxLength - 1 is formed, since that would wrap round to a huge
    // limit.
    if (!stream.Read(count) || maxLength == 0 || count > maxLength - 1 ||
        static_cast<size_t>(count) * 8 > stream.GetNumberOfUnreadBits())
        return false;
    text.resize(count);
    return stream.Read(text.data(), count);
}
} // namespace RakNet
