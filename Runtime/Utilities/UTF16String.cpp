#include "Runtime/Utilities/UTF16String.h"

#include "Runtime/Core/Allocator/Memory.h"

#include <cstring>
#include <utility>

namespace
{
constexpr int kAlignment = 16;
constexpr uint16_t kReplacement = 0xFFFD;

uint16_t* AllocateUnits(size_t units)
{
    return static_cast<uint16_t*>(
        AllocateWithOptions(units * sizeof(uint16_t), kAlignment, kMemUTF16String, 0, __FILE__, __LINE__));
}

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

UTF16String::UTF16String(std::string_view utf8)
{
    if (utf8.empty())
        return;
    m_Data = AllocateUnits(utf8.size());
    m_Length = int32_t(ConvertUTF8ToUTF16(utf8, m_Data));
    m_Owns = true;
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyFrom(other.m_Data, other.m_Length);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
    {
        UTF16String copy(other);
        *this = std::move(copy);
    }
    return *this;
}

UTF16String::UTF16String(UTF16String&& other) noexcept
    : m_Data(std::exchange(other.m_Data, nullptr)), m_Length(std::exchange(other.m_Length, 0)),
      m_Owns(std::exchange(other.m_Owns, false))
{
}

UTF16String& UTF16String::operator=(UTF16String&& other) noexcept
{
    if (this != &other)
    {
        ReleaseOwned();
        m_Data = std::exchange(other.m_Data, nullptr);
        m_Length = std::exchange(other.m_Length, 0);
        m_Owns = std::exchange(other.m_Owns, false);
    }
    return *this;
}

void UTF16String::Borrow(const uint16_t* characters, int32_t length)
{
    ReleaseOwned();
    if (characters == nullptr || length <= 0)
        return;
    m_Data = const_cast<uint16_t*>(characters); // never written while borrowed
    m_Length = length;
}

void UTF16String::CopyFrom(const uint16_t* characters, int32_t length)
{
    if (characters == nullptr || length <= 0)
        return;
    m_Data = AllocateUnits(size_t(length));
    std::memcpy(m_Data, characters, size_t(length) * sizeof(uint16_t));
    m_Length = length;
    m_Owns = true;
}

void UTF16String::ReleaseOwned()
{
    if (m_Owns)
        FreeWithLabel(m_Data, kMemUTF16String);
    m_Data = nullptr;
    m_Length = 0;
    m_Owns = false;
}
