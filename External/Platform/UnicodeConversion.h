#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Converts UTF-8 to UTF-16 into out (room for at least utf8.size() units) and
// returns the number of code units written. Malformed sequences become U+FFFD.
size_t ConvertUTF8ToUTF16(std::string_view utf8, uint16_t* out);
