/*
 * Compares ASCII text without regard to case and formats byte counts.
 */
#include "Runtime/Core/Utility/CoreStringUtility.h"

#include <cstdio>

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(ToLowerAscii(*a));
        unsigned char cb = static_cast<unsigned char>(ToLowerAscii(*b));
        // Testing ca alone for the end suffices, since both bytes are equal when the first test
        // fails.
        if (ca != cb || ca == 0)
            return int(ca) - int(cb);
    }
}

std::string FormatByteCount(int64_t bytes)
{
    char text[64];
    if (bytes < 0)
        return "Unknown";
    // Each unit starts at half its size, so 512 gives "0.5 KB" and 524288 gives "0.5 MB".
    if (bytes < 512)
        std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(bytes));
    else if (bytes < 524288)
        std::snprintf(text, sizeof text, "%01.1f KB", double(bytes) / 1024.0);
    else if (bytes < 536870912)
        std::snprintf(text, sizeof text, "%01.1f MB", double(bytes / 1024) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%01.2f GB", double(bytes / 1048576) / 1024.0);
    return text;
}
