/*
 * Turns the words of a command line into texture formats and sizes, and moves whole files to and
 * from memory. ParseFormat and FormatNameOf search the same table in opposite directions, so a
 * format added to it is known to both at once. The functions report bad input or a failed read or
 * write by their return value.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Shared by the texture tools: format names, sizes and whole-file reads.
namespace texture_tools
{
struct FormatName
{
    const char* name;
    int32_t value;
};

inline const std::vector<FormatName>& FormatNames()
{
    // Built on the first call and shared afterwards. The values have gaps (21 is followed by 23),
    // so a value is not an index into the list.
    static const std::vector<FormatName> names = {
        {"Alpha8", 1},
        {"ARGB4444", 2},
        {"RGB24", 3},
        {"RGBA32", 4},
        {"ARGB32", 5},
        {"ARGBFloat", 6},
        {"RGB565", 7},
        {"BGR24", 8},
        {"Alpha16", 9},
        {"DXT1", 10},
        {"DXT3", 11},
        {"DXT5", 12},
        {"RGBA4444", 13},
        {"BGRA32", 14},
        {"RHalf", 15},
        {"RGHalf", 16},
        {"RGBAHalf", 17},
        {"RFloat", 18},
        {"RGFloat", 19},
        {"RGBAFloat", 20},
        {"Packed16", 21},
        {"RGBFloat", 23},
        {"PVRTC_RGB_2bpp", 30},
        {"PVRTC_RGBA_2bpp", 31},
        {"PVRTC_RGB_4bpp", 32},
        {"PVRTC_RGBA_4bpp", 33},
        {"ETC1_RGB", 34},
        {"ATC_RGB", 35},
        {"ATC_RGBA", 36},
        {"EAC_R11", 41},
        {"EAC_R11_Signed", 42},
        {"EAC_RG11", 43},
        {"EAC_RG11_Signed", 44},
        {"ETC2_RGB", 45},
        {"ETC2_RGB_Alpha1", 46},
        {"ETC2_RGBA", 47},
        {"ASTC_RGB_4x4", 48},
        {"ASTC_RGB_5x5", 49},
        {"ASTC_RGB_6x6", 50},
        {"ASTC_RGB_8x8", 51},
        {"ASTC_RGB_10x10", 52},
        {"ASTC_RGB_12x12", 53},
        {"ASTC_RGBA_4x4", 54},
        {"ASTC_RGBA_5x5", 55},
        {"ASTC_RGBA_6x6", 56},
        {"ASTC_RGBA_8x8", 57},
        {"ASTC_RGBA_10x10", 58},
        {"ASTC_RGBA_12x12", 59},
        {"ETC1_RGB_Alt", 60},
        {"ETC1_RGBA8_Alt", 61},
        {"ABGR32", 1000},
        {"Luminance8", 1001},
    };
    return names;
}

// A name of the list (any case) or a number; -1 when neither.
inline int32_t ParseFormat(const std::string& text)
{
    // Names are tried first and without regard to case, so "rgba32" gives 4.
    for (const FormatName& entry : FormatNames())
        if (strcasecmp(entry.name, text.c_str()) == 0)
            return entry.value;
    char* end = nullptr;
    // A number is taken as it stands, listed or not: "22" gives 22. Reading has to stop at the
    // very end of the text, so "4x" gives -1, as an empty text does.
    const long value = std::strtol(text.c_str(), &end, 10);
    return (!text.empty() && end != nullptr && *end == '\0') ? static_cast<int32_t>(value) : -1;
}

inline std::string FormatNameOf(int32_t value)
{
    for (const FormatName& entry : FormatNames())
        if (entry.value == value)
            return entry.name;
    // A value without a name comes back as its digits, which ParseFormat can read again.
    return std::to_string(value);
}

// "WxH" with positive sides up to 16384.
inline bool ParseSize(const std::string& text, int32_t& width, int32_t& height)
{
    unsigned w = 0, h = 0;
    // Catches anything after the height: "64x32" fills two fields and passes, while "64x32a" fills
    // three and is refused.
    char trailing = 0;
    if (std::sscanf(text.c_str(), "%ux%u%c", &w, &h, &trailing) != 2 || w == 0 || h == 0 || w > 16384 || h > 16384)
        return false;
    // The outputs are written after all the checks, so on false the caller's values stay as they
    // were.
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

inline bool WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // When the file did not open, the stream is already in a failed state, the write does nothing
    // and the result is false.
    file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(file);
}

// False for anything but a readable file. A folder opens as a stream whose first
// read fails inside the stream buffer, which throws rather than set the stream's
// state.
inline bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::error_code error;
    // The error_code form gives false rather than throwing when the path cannot be looked up.
    // bytes is untouched on this way out.
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    try
    {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    catch (const std::ios_base::failure&)
    {
        return false;
    }
    return !file.bad();
}
} // namespace texture_tools
