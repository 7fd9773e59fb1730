#pragma once

#include <cstring>

// Whether a space-separated extension list (EGL's or GL's) names the extension
// whole (not as the start of a longer name).
inline bool ExtensionListHas(const char* list, const char* name)
{
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}
