/*
 * Both overloads end in one loop over the view's characters.
 */
#include "Runtime/Utilities/Hash/StringHash.h"

uint32_t HashStringFNV(const char* text)
{
    return HashStringFNV(std::string_view(text));
}

uint32_t HashStringFNV(std::string_view text)
{
    uint32_t h = 0x811C9DC5u;
    for (const char character : text)
    {
        // Byte 0x80 becomes 0xFFFFFF80 and so flips the top 24 bits too.
        const int32_t c = static_cast<signed char>(character);
        h = (h ^ uint32_t(c)) * 0x01000193u;
    }
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}
