#include "Runtime/Utilities/URLForLog.h"

#include <algorithm>

std::string URLForLog(std::string_view url)
{
    url = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return std::string(url);
    const size_t hostStart = scheme + 3;
    const size_t authorityEnd = std::min(url.find('/', hostStart), url.size());
    const size_t at = url.substr(hostStart, authorityEnd - hostStart).rfind('@');
    if (at == std::string_view::npos)
        return std::string(url);
    return std::string(url.substr(0, hostStart)) + std::string(url.substr(hostStart + at + 1));
}
