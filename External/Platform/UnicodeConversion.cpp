#include "External/Platform/UnicodeConversion.h"

namespace
{
constexpr uint16_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}
} // namespace

// Every UTF-8 sequence yields no more code units than it has bytes (a 4-byte
// sequence gives a surrogate pair; a malformed byte one replacement character),
// so utf8.size() units always suffice.
size_t ConvertUTF8ToUTF16(std::string_view utf8, uint16_t* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    size_t written = 0;
    while (p < end)
    {
        const unsigned char lead = *p;
        int extra;
        uint32_t codePoint;
        uint32_t minimum;
        if (lead < 0x80)
        {
            out[written++] = lead;
            ++p;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
            extra = 1, codePoint = lead & 0x1F, minimum = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, codePoint = lead & 0x0F, minimum = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, codePoint = lead & 0x07, minimum = 0x10000;
        else
        {
            out[written++] = kReplacement;
            ++p;
            continue;
        }

        int consumed = 1;
        for (; consumed <= extra && p + consumed < end && IsContinuation(p[consumed]); ++consumed)
            codePoint = (codePoint << 6) | (p[consumed] & 0x3F);
        const bool complete = consumed == extra + 1;
        if (!complete || codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        {
            // Skip the lead and the continuation bytes that belonged to it.
            out[written++] = kReplacement;
            p += consumed;
            continue;
        }
        p += consumed;
        if (codePoint >= 0x10000)
        {
            codePoint -= 0x10000;
            out[written++] = uint16_t(0xD800 | (codePoint >> 10));
            out[written++] = uint16_t(0xDC00 | (codePoint & 0x3FF));
        }
        else
        {
            out[written++] = uint16_t(codePoint);
        }
    }
    return written;
}
