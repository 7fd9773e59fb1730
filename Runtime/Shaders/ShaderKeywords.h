#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Shader keywords: the names by which compiled program variants differ. Each text
// gets a small index from one process-wide registry; variant choice works on
// 128-bit sets of those indices. The first 29 indices are fixed (see
// kBuiltinShaderKeywords) and engine code uses them by number.
constexpr int kMaxShaderKeywords = 128;

enum BuiltinShaderKeyword : int32_t
{
    kKeywordSpot = 0,
    kKeywordDirectional = 1,
    kKeywordShadowsDepth = 5,
    kKeywordShadowsScreen = 6,
    kKeywordShadowsCube = 7,
    kKeywordShadowsSoft = 8,
    kKeywordShadowsSplitSpheres = 9,
    kKeywordShadowsSingleCascade = 10,
    kKeywordLightmapOn = 12,
    kKeywordFogExp2 = 19,
    kKeywordEmission = 20,
    kKeywordLODFadePercentage = 24,
    kKeywordLODFadeCrossfade = 25,
    kKeywordSinglePassStereo = 27,
    kBuiltinShaderKeywordCount = 29,
};

namespace ShaderKeyword
{
// Creates the registry with the built-in keywords; nothing when it exists.
void InitializeKeywordMap();
void CleanupKeywordMap();
// The index of the text, registering it when new. Past the limit every new text
// maps to the last index and the limit is logged once per text.
int32_t Create(const char* text);
// The text of an index; "" when no keyword has it.
const char* GetName(int32_t index);
int32_t GetRegisteredCount();
} // namespace ShaderKeyword

struct ShaderKeywordSet
{
    uint64_t words[2] = {0, 0};

    void Enable(int32_t index) { words[index >> 6] |= uint64_t(1) << (index & 63); }
    void Disable(int32_t index) { words[index >> 6] &= ~(uint64_t(1) << (index & 63)); }
    bool IsEnabled(int32_t index) const { return (words[index >> 6] >> (index & 63)) & 1; }
    bool IsEmpty() const { return (words[0] | words[1]) == 0; }
    void Reset() { words[0] = words[1] = 0; }
    ShaderKeywordSet& operator|=(const ShaderKeywordSet& other)
    {
        words[0] |= other.words[0];
        words[1] |= other.words[1];
        return *this;
    }
    friend ShaderKeywordSet operator|(ShaderKeywordSet a, const ShaderKeywordSet& b) { return a |= b; }
    friend bool operator==(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
    {
        return a.words[0] == b.words[0] && a.words[1] == b.words[1];
    }

    int32_t Count() const;
    // The set of the space-separated keywords of the text (each registered).
    static ShaderKeywordSet Parse(const char* text);
    // The keywords' texts in ascending byte order.
    void GetNames(std::vector<std::string>& names) const;
    // GetNames joined with single spaces.
    std::string ToString() const;
};

// Appends the strings to an emptied text, one space between non-empty parts.
void JoinStrings(const std::vector<std::string>& parts, std::string& text);
