/*
 * Asks fontconfig for installed fonts, either one font by family and traits or the families that
 * cover Chinese, Japanese and Korean text. Both public functions go through StartFontconfig before
 * they use the library and return an empty result when it fails. Text is copied out of
 * fontconfig's patterns by PatternString, because each function destroys the patterns it obtained
 * before returning.
 */
#include "External/Platform/PlatformFont.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Fontconfig keeps its configuration and caches for the process once started;
// they are handed back when the process ends, so nothing it holds outlives us.
bool StartFontconfig()
{
    // The static's initializer runs once even when several threads arrive together. A failed start
    // is remembered and not tried again, and FcFini is registered only after a successful one.
    static const bool started = []
    {
        if (!FcInit())
            return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return started;
}

std::string PatternString(FcPattern* pattern, const char* object)
{
    // The pointer received here belongs to the pattern, hence the copy on return. Index 0 reads
    // only the first value where a font lists several names.
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
        return std::string();
    return reinterpret_cast<const char*>(value);
}

// Families of scalable fonts covering the language, sorted by name so that the
// answer does not depend on the order fontconfig lists its cache in.
std::vector<std::string> FamiliesForLanguage(const char* language)
{
    std::vector<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
    // The pattern keeps its own copy of the language set, so both have to be destroyed below.
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects))
    {
        for (int i = 0; i < fonts->nfont; ++i)
        {
            std::string family = PatternString(fonts->fonts[i], FC_FAMILY);
            if (!family.empty())
                families.push_back(std::move(family));
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcLangSetDestroy(languages);
    FcPatternDestroy(pattern);
    std::sort(families.begin(), families.end());
    return families;
}
} // namespace

PlatformFontInfo FindPlatformFont(const char* familyName, bool bold, bool italic)
{
    PlatformFontInfo info;
    if (familyName == nullptr || *familyName == '\0' || !StartFontconfig())
        return info;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects a pattern that has been through both substitutions: the configuration's
    // rules first, then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The comparison is exact, including case, and looks at the first family name of the match
    // only.
    if (match != nullptr && PatternString(match, FC_FAMILY) == familyName)
    {
        info.familyName = PatternString(match, FC_FAMILY);
        info.fontName = PatternString(match, FC_FULLNAME);
        info.styleName = PatternString(match, FC_STYLE);
        info.path = PatternString(match, FC_FILE);
        int weight = 0, slant = 0;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // The traits describe the font found, not the request: a family without a bold face
        // reports false even when bold was asked for. Weights above bold count as bold, and
        // oblique counts as italic.
        info.bold = weight >= FC_WEIGHT_BOLD;
        info.italic = slant != FC_SLANT_ROMAN;
    }
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return info;
}

const std::vector<std::string>& GetPlatformCJKFontFamilies()
{
    static const std::vector<std::string> families = []
    {
        std::vector<std::string> all;
        if (!StartFontconfig())
            return all;
        // A family covering several languages keeps its first place: one found for "ja" and again
        // for "ko" stays among the Japanese ones. The search also drops repeats within one
        // language.
        for (const char* language : {"ja", "zh-cn", "zh-tw", "ko"})
            for (std::string& family : FamiliesForLanguage(language))
                if (std::find(all.begin(), all.end(), family) == all.end())
                    all.push_back(std::move(family));
        return all;
    }();
    return families;
}
