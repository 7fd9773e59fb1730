#include "Runtime/Utilities/Hash/StringHash.h"

uint32_t HashStringFNV(const char* text)
{
    uint32_t h = 0x811C9DC5u;
    for (; *text != '\0'; ++text)
    {
        const int32_t c = static_cast<signed char>(*text);
        h = (h ^ uint32_t(c)) * 0x01000193u;
    }
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}
