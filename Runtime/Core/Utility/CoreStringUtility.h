#pragma once

#include <cstdint>
#include <string>

// The few text routines the foundation needs itself; the general string
// utilities build on these.

inline char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// Difference of the first differing bytes (unsigned) after folding 'A'-'Z'; 0 when equal.
int StrICmp(const char* a, const char* b);

// Human-readable size: "Unknown" below 0, "%lld B" up to 511, then KB, MB and GB.
std::string FormatByteCount(int64_t bytes);
