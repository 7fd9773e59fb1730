#pragma once

// Small helpers for building managed strings in the framework's code.

#include "External/ManagedRuntime/ClassLibrary.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace Zurad
{
using System::String;
using StringArray = ri2var::Array<String*>;

inline String* Str(const char* utf8)
{
    return ri2var::StringNew(utf8);
}
inline String* Str(const std::string& utf8)
{
    return ri2var::StringNewWithLength(utf8.data(), utf8.size());
}
inline String* Str(std::u16string_view text)
{
    return ri2var::StringNewUTF16(text.data(), int32_t(text.size()));
}
inline std::string Utf8(String* text)
{
    return text == nullptr ? std::string() : ri2var::StringToUTF8(text);
}
inline std::u16string_view View(String* text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text->Chars(), size_t(text->get_Length()));
}
// The pieces joined; null pieces count as empty.
String* Concat(std::initializer_list<String*> pieces);
// A string that is never null.
inline String* OrEmpty(String* text)
{
    return text == nullptr ? ri2var::StringEmpty() : text;
}
inline bool TextEquals(String* a, String* b)
{
    return System::String::op_Equality(a, b);
}
} // namespace Zurad
