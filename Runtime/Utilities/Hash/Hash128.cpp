/*
 * Converts 128-bit hashes to and from hexadecimal text, two digits for each byte in storage order,
 * so text written by one direction reads back as the same hash.
 */
#include "Runtime/Utilities/Hash/Hash128.h"

#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cstdio>

std::string Hash128ToString(const Hash128& hash)
{
    char text[sizeof hash.bytes * 2 + 1];
    for (size_t i = 0; i < sizeof hash.bytes; ++i)
        std::snprintf(text + 2 * i, 3, "%02hhx", hash.bytes[i]);
    return std::string(text, sizeof hash.bytes * 2);
}

std::string Hash128FromWordsToString(int32_t word0, int32_t word1, int32_t word2, int32_t word3)
{
    Hash128 hash;
    const int32_t words[4] = {word0, word1, word2, word3};
    std::memcpy(hash.bytes, words, sizeof words); // little-endian host
    return Hash128ToString(hash);
}

Hash128 StringToHash128(const std::string& text)
{
    Hash128 hash;
    if (text.size() < 2)
        return hash;
    // Integer division drops an odd last digit: 5 characters fill 2 bytes, and the other 14 keep
    // the constructor's zeros.
    const size_t byteCount = text.size() > 32 ? 16 : text.size() / 2;
    for (size_t i = 0; i < byteCount; ++i)
        hash.bytes[i] = uint8_t((HexDigitValue(text[2 * i]) << 4) | HexDigitValue(text[2 * i + 1]));
    return hash;
}
