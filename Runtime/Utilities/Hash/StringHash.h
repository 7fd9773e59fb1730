#pragma once

#include <cstdint>
#include <string_view>

// FNV-1a over a NUL-terminated text with a final avalanche, used for the input
// manager's axis names. Characters are taken as signed bytes (sign-extended), so
// texts with bytes from 0x80 hash differently from plain FNV-1a.
uint32_t HashStringFNV(const char* text);
// The same over every byte of the view (equal to the above for a text without NUL).
uint32_t HashStringFNV(std::string_view text);
