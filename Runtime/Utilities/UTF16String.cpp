#include "Runtime/Utilities/UTF16String.h"

#include "Runtime/Core/Allocator/Memory.h"

#include <cstring>
#include <utility>

namespace
{
constexpr int kAlignment = 16;

uint16_t* AllocateUnits(size_t units)
{
    return static_cast<uint16_t*>(
        AllocateWithOptions(units * sizeof(uint16_t), kAlignment, kMemUTF16String, 0, __FILE__, __LINE__));
}
} // namespace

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
