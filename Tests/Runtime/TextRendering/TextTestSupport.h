/*
 * Gives text tests a known environment: a real font file read from disk, hand-made fonts with
 * exact advances, and a recording device that also counts texture uploads. The fixture swaps
 * global state (current device, texture size limit) before a test and puts it back afterwards, and
 * it owns the fonts its helpers make. A test asks the fixture for a font, lays text out through
 * LaidOutText, then looks at the vertices, the fit result or the uploads. The device is a member
 * of the fixture, so it must stop being the current one before the fixture ends.
 */
#pragma once

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextLayout.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline const char* const kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads raw bytes through stream buffer iterators, which skip no whitespace. A path that can't be
// opened gives an empty vector and no error, so a missing font shows only later, in whatever uses
// the bytes.
inline std::vector<uint8_t> ReadFontFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Widens each char to one unit without decoding, which is right for ASCII only: a UTF-8 character
// of two bytes would become two units.
inline std::vector<uint16_t> Utf16(const std::string& ascii)
{
    return std::vector<uint16_t>(ascii.begin(), ascii.end());
}

// A device that keeps the glyph rectangles sent to textures.
class GlyphUploadDevice : public RecordingGfxDevice
{
public:
    struct SubUpload
    {
        int32_t x, y, width, height;
    };
    void UploadTextureSubData2D(TextureID texture, const void* data, size_t size, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace) override
    {
        // The base class runs first, so its own recording of the call is kept; the override only
        // adds the rectangle.
        RecordingGfxDevice::UploadTextureSubData2D(texture, data, size, mipLevel, x, y, width, height, format,
                                                   colorSpace);
        subUploads.push_back({x, y, width, height});
    }
    void UploadTexture2D(TextureID texture, int32_t dimension, const void* data, size_t size, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode,
                         int32_t colorSpace) override
    {
        RecordingGfxDevice::UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount,
                                            uploadFlags, usageMode, colorSpace);
        ++fullUploads;
    }
    std::vector<SubUpload> subUploads;
    int32_t fullUploads = 0;
};

// Engine classes, FreeType and a recording device; fonts made here are deleted
// at the end.
class TextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineClassesRegistered();
        TextRenderingPrivate::InitializeFreeType();
        // The limit is global to the process. It is saved before the fixed 4096 replaces it, so
        // that results don't depend on what ran earlier.
        m_SavedMaxSize = GetGraphicsCapabilities().maxTextureSize;
        GetGraphicsCapabilities().maxTextureSize = 4096;
        m_Previous = FindGfxDevice();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // Functions installed by a test are removed before the fonts go, so neither the deletions
        // nor the next test finds them still set.
        TextRenderingPrivate::SetFontRebuiltNotifyFunction(nullptr);
        TextRenderingPrivate::SetTextUsersRefreshFunction(nullptr);
        for (TextRenderingPrivate::Font* font : m_Dynamic)
            TextRenderingPrivate::DestroyDynamicFont(font);
        for (TextRenderingPrivate::Font* font : m_Static)
            DeleteObject(font);
        // Comes after the font deletions, which therefore still run with this fixture's device as
        // the current one.
        SetGfxDevice(m_Previous);
        GetGraphicsCapabilities().maxTextureSize = m_SavedMaxSize;
    }

    TextRenderingPrivate::Font& DejaVu(int32_t size, std::vector<std::string> names = {"DejaVu Sans"})
    {
        // The list holds pointers, so a reference returned earlier stays good when a later call
        // makes the vector grow.
        m_Dynamic.push_back(TextRenderingPrivate::CreateDynamicFont(ReadFontFile(kDejaVuSansPath), size, names));
        return *m_Dynamic.back();
    }

    // A static font with the given advance per character (glyph quads as wide
    // as the advance, 10 high) at size 16.
    TextRenderingPrivate::Font& StaticFont(const std::vector<std::pair<uint16_t, float>>& advances, float ascent = 14,
                                           float descent = -4, float lineSpacing = 19)
    {
        auto* font = static_cast<TextRenderingPrivate::Font*>(
            Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        // Defaults come first; the values a test relies on are then written over them.
        font->ResetToDefaults();
        font->m_FontSize = 16;
        font->m_Ascent = ascent;
        font->m_Descent = descent;
        font->m_LineSpacing = lineSpacing;
        for (const auto& [code, advance] : advances)
            font->AddCharacterInfoEntry(code, Rectf{0, 0, 0.1f, 0.1f}, Rectf{0, 10, advance, -10}, advance, 16, 0, 1.0f,
                                        false);
        // Kept apart from the dynamic fonts because TearDown deletes the two kinds through
        // different functions.
        m_Static.push_back(font);
        return *font;
    }

    GlyphUploadDevice device;

private:
    std::vector<TextRenderingPrivate::Font*> m_Dynamic;
    std::vector<TextRenderingPrivate::Font*> m_Static;
    GfxDevice* m_Previous = nullptr;
    int32_t m_SavedMaxSize = 0;
};

// Lays a text out with the settings and keeps the results.
struct LaidOutText
{
    // Declared before the layout, so it exists when the layout is built over it and is destroyed
    // after it.
    std::vector<UIVertex> vertices;
    std::unique_ptr<TextLayout> layout;
    bool fits = false;

    // Reserves four vertices per character and one quad more: "ab" gets 2 * 4 + 4 = 12, and an
    // empty text still has 4.
    LaidOutText(TextRenderingPrivate::Font& font, const std::vector<uint16_t>& text, const TextLayoutSettings& settings)
        : vertices(text.size() * 4 + 4)
    {
        layout = std::make_unique<TextLayout>(vertices, text.data(), text.size(), font, settings);
        layout->Prepare();
        fits = layout->Generate();
    }
};
