/*
 * Gives each shader keyword text a small index from one process-wide map and turns keyword strings
 * into bit sets and back. Parsing splits a string at spaces, registers each token and sets its
 * bit; listing walks the bits, looks up each text and sorts the result. The map must exist before
 * a keyword is created or parsed, which the static initialization callback arranges.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>

namespace
{
// Position is the index, because the registry numbers texts in the order it receives them. The
// order must therefore match BuiltinShaderKeyword: SHADOWS_SOFT is entry 8, as kKeywordShadowsSoft
// says. A new entry also needs the count raised, and a count too high would leave null pointers
// for Create to read.
const char* const kBuiltinShaderKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT",
    "DIRECTIONAL",
    "DIRECTIONAL_COOKIE",
    "POINT",
    "POINT_COOKIE",
    "SHADOWS_DEPTH",
    "SHADOWS_SCREEN",
    "SHADOWS_CUBE",
    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_SINGLE_CASCADE",
    "LIGHTMAP_OFF",
    "LIGHTMAP_ON",
    "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE",
    "DYNAMICLIGHTMAP_OFF",
    "DYNAMICLIGHTMAP_ON",
    "FOG_LINEAR",
    "FOG_EXP",
    "FOG_EXP2",
    "_EMISSION",
    "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON",
    "ROVED_HDR_ON",
    "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
    "INSTANCING_ON",
    "ROVED_SINGLE_PASS_STEREO",
    "ETC1_EXTERNAL_ALPHA",
};

// std::string orders by unsigned bytes, as the limit message's list needs.
using KeywordMap = std::map<std::string, int32_t, std::less<>>;
// Null before initialization and after cleanup. Entries are not removed one by one, so the size is
// the next free index.
std::unique_ptr<KeywordMap> g_KeywordMap;

void InitializeKeywordMapCallback(void*)
{
    ShaderKeyword::InitializeKeywordMap();
}
void CleanupKeywordMapCallback(void*)
{
    ShaderKeyword::CleanupKeywordMap();
}
// The comma expression runs the registration during static initialization; the integer exists only
// to give it a place.
[[maybe_unused]] const int g_KeywordMapRegistration =
    (RegisterStaticInitAndCleanup(&InitializeKeywordMapCallback, &CleanupKeywordMapCallback, 0), 0);

void LogKeywordLimit(const char* text)
{
    std::string message = Format("Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\n",
                                 kMaxShaderKeywords, text);
    message += "You will have to delete some shaders or make them use less keywords.\n";
    message += "Keywords used in project now:";
    for (const auto& [keyword, index] : *g_KeywordMap)
    {
        message += ' ';
        message += keyword;
    }
    LogMessageOnce(message, kLogModeError, 0);
}
} // namespace

namespace ShaderKeyword
{
void InitializeKeywordMap()
{
    if (g_KeywordMap)
        return;
    g_KeywordMap = std::make_unique<KeywordMap>();
    for (const char* keyword : kBuiltinShaderKeywords)
        Create(keyword);
}

void CleanupKeywordMap()
{
    g_KeywordMap.reset();
}

int32_t Create(const char* text)
{
    // Unlike GetName, this does not build the map on demand, so a call before initialization fails
    // the check and yields 0.
    ROVED_CHECK(g_KeywordMap != nullptr, 0, "Shader keywords used before the keyword registry exists");
    const auto found = g_KeywordMap->find(std::string_view(text));
    if (found != g_KeywordMap->end())
        return found->second;
    const int32_t count = int32_t(g_KeywordMap->size());
    // With 29 built-ins, the first new text gets 29 and the last free index is 127. Once 128 texts
    // exist, further ones are not stored, so each later call for such a text searches and comes
    // back here.
    if (count < kMaxShaderKeywords)
    {
        g_KeywordMap->emplace(text, count);
        return count;
    }
    LogKeywordLimit(text);
    return kMaxShaderKeywords - 1;
}

const char* GetName(int32_t index)
{
    InitializeKeywordMap();
    for (const auto& [keyword, keywordIndex] : *g_KeywordMap)
    {
        // The map is keyed by text, so finding an index is a linear scan. The returned pointer
        // refers to the map's own key and stays valid until CleanupKeywordMap.
        if (keywordIndex == index)
            return keyword.c_str();
    }
    return "";
}

int32_t GetRegisteredCount()
{
    return g_KeywordMap ? int32_t(g_KeywordMap->size()) : 0;
}
} // namespace ShaderKeyword

int32_t ShaderKeywordSet::Count() const
{
    return std::popcount(words[0]) + std::popcount(words[1]);
}

ShaderKeywordSet ShaderKeywordSet::Parse(const char* text)
{
    // Tokens are copied into a scratch buffer: on the stack for texts of up to
    // about 2 KB, so loading materials allocates nothing per keyword.
    constexpr size_t kStackScratchSize = 1999;
    // The extra 16 bytes leave room for the terminator even when the text is a single token. A
    // text of 1983 characters needs exactly 1999 and still fits on the stack.
    const size_t scratchSize = std::strlen(text) + 16;
    char stackScratch[kStackScratchSize];
    char* scratch = scratchSize <= kStackScratchSize
                        ? stackScratch
                        : static_cast<char*>(AllocateAligned(scratchSize, kMemTempAlloc, 16, __FILE__, __LINE__));
    ShaderKeywordSet set;
    size_t length = 0;
    for (const char* cursor = text;; ++cursor)
    {
        // The end of the text closes a token just as a space does, so the last keyword is not
        // lost. Repeated spaces arrive with length 0 and are skipped. "SPOT POINT" enables indices
        // 0 and 3, giving words[0] = 9.
        if (*cursor == ' ' || *cursor == '\0')
        {
            if (length != 0)
            {
                scratch[length] = '\0';
                set.Enable(ShaderKeyword::Create(scratch));
            }
            length = 0;
            if (*cursor == '\0')
                break;
        }
        else
            scratch[length++] = *cursor;
    }
    if (scratch != stackScratch)
        FreeWithLabel(scratch, kMemTempAlloc);
    return set;
}

void ShaderKeywordSet::GetNames(std::vector<std::string>& names) const
{
    names.clear();
    names.reserve(size_t(Count()));
    for (int32_t index = 0; index < kMaxShaderKeywords; ++index)
    {
        if (IsEnabled(index))
            names.emplace_back(ShaderKeyword::GetName(index));
    }
    // Bits are visited in index order, which depends on registration; sorting makes the result
    // depend on the texts alone.
    std::sort(names.begin(), names.end());
}

std::string ShaderKeywordSet::ToString() const
{
    std::vector<std::string> names;
    GetNames(names);
    std::string text;
    JoinStrings(names, text);
    return text;
}

void JoinStrings(const std::vector<std::string>& parts, std::string& text)
{
    text.clear();
    size_t length = 0;
    for (const std::string& part : parts)
        length += part.size() + 1;
    text.reserve(length);
    for (const std::string& part : parts)
    {
        if (!text.empty())
            text += ' ';
        text += part;
    }
}
