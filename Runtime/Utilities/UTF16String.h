#pragma once

#include "External/Platform/UnicodeConversion.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// UTF-16 text that either owns its characters (label "UTF16String") or borrows
// them, typically from a managed string, without copying. Not locked.
class UTF16String
{
public:
    UTF16String() = default;
    // Converts UTF-8; an empty text owns nothing.
    explicit UTF16String(std::string_view utf8);
    // Always owning, whatever the source did.
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    UTF16String(UTF16String&& other) noexcept;
    UTF16String& operator=(UTF16String&& other) noexcept;
    ~UTF16String() { ReleaseOwned(); }

    // Points at characters owned elsewhere (the characters of a managed string),
    // first freeing owned text; null or empty gives (null, 0).
    void Borrow(const uint16_t* characters, int32_t length);

    const uint16_t* data() const { return m_Data; }
    int32_t length() const { return m_Length; }
    bool owns() const { return m_Owns; }
    std::u16string_view view() const
    {
        return std::u16string_view(reinterpret_cast<const char16_t*>(m_Data), size_t(m_Length));
    }

private:
    void CopyFrom(const uint16_t* characters, int32_t length);
    void ReleaseOwned();

    uint16_t* m_Data = nullptr;
    int32_t m_Length = 0;
    bool m_Owns = false;
};
