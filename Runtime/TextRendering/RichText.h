#pragma once

#include "Runtime/Utilities/Math/Color.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Flags of a format change.
enum TextFormatFlags : int32_t
{
    kFormatBold = 0x1,
    kFormatItalic = 0x2,
    kFormatColor = 0x4,
    kFormatSize = 0x8,
    kFormatMaterial = 0x10,
    kFormatImage = 0x20,
    kFormatClosing = 0x8000,
};

// Materials one text may use (submeshes of its mesh).
inline constexpr int32_t kMaxTextMaterials = 8;

// One rich-text tag: where it is in the text and what it changes.
struct TextFormatChange
{
    int32_t start = 0;  // index of the '<'
    int32_t length = 0; // from '<' to the tag's last character inclusive
    ColorRGBA8 color{255, 255, 255, 255};
    int32_t size = 0;
    int32_t material = 0;
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f; // uv rect of an inline image
    int32_t flags = 0;

    bool IsClosing() const { return (flags & kFormatClosing) != 0; }
    bool OpensImage() const { return (flags & kFormatImage) != 0 && !IsClosing(); }
};

// The tags of the text in text order; empty when the markup is not properly
// nested (the text is then shown literally).
std::vector<TextFormatChange> ParseRichText(const uint16_t* text, size_t length);
// The same into the caller's list (its storage reused).
void ParseRichText(const uint16_t* text, size_t length, std::vector<TextFormatChange>& changes);

// The style, colour, size and material in force while a text is walked.
class TextFormatStack
{
public:
    struct Entry
    {
        int32_t style = 0;
        ColorRGBA8 color{255, 255, 255, 255};
        int32_t size = 0;
        int32_t material = 0;
    };

    TextFormatStack(int32_t style, ColorRGBA8 color, int32_t size);
    // The same, keeping its entries in the caller's storage (its content goes).
    TextFormatStack(int32_t style, ColorRGBA8 color, int32_t size, std::vector<Entry>& storage);
    TextFormatStack(const TextFormatStack&) = delete;
    TextFormatStack& operator=(const TextFormatStack&) = delete;
    // Pops for a closing tag, else pushes a modified copy of the top.
    void Apply(const TextFormatChange& change);
    const Entry& Top() const { return m_Entries.back(); }

private:
    std::vector<Entry> m_OwnEntries;
    std::vector<Entry>& m_Entries;
};
