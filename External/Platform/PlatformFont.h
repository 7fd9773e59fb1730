#pragma once

#include <string>
#include <vector>

// An installed font as the system's font matching reports it.
struct PlatformFontInfo
{
    std::string fontName;
    std::string familyName;
    std::string styleName;
    std::string path;
    bool bold = false;
    bool italic = false;
};

// The installed font of the family with the traits, matched by fontconfig. The
// match counts only when its family is the one asked for: all fields are empty
// when the system knows no such family (fontconfig itself always answers with
// its nearest font).
PlatformFontInfo FindPlatformFont(const char* familyName, bool bold, bool italic);

// The families fontconfig knows that cover Japanese, Chinese or Korean text, in
// the order Japanese, Chinese, Korean, each family once; queried once.
const std::vector<std::string>& GetPlatformCJKFontFamilies();
