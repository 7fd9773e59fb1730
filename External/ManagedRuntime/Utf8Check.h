#pragma once

// Whether bytes are UTF-8 text, for readers that refuse a text the decoder would
// change rather than take it with replacement characters in it.

#include <cstddef>
#include <string_view>

namespace System::Text
{
// The offset of the first byte that does not make UTF-8 (what Encoding::GetString
// turns into a replacement character), or npos: overlong forms, surrogates and
// values past U+10FFFF are refused, as the decoder refuses them.
size_t FindInvalidUtf8(std::string_view text);
} // namespace System::Text
