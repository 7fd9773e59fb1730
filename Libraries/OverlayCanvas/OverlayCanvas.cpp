/*
 * Draws rectangles and UTF-8 text into an RGBA buffer owned by the caller, and measures text with
 * the same fonts. Text is decoded to code points, each looked up in a list of faces until one has
 * it, then rendered by FreeType and blended through Over, as rectangles are. The faces are shared
 * by the whole process and keep the last size set on them, so measuring and drawing text take one
 * lock and set the size before loading a glyph. That lock is not recursive: code holding it must
 * not call a function that takes it.
 */
#include "Libraries/OverlayCanvas/OverlayCanvas.h"

#include "External/Platform/PlatformFont.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// The faces text is set in, for each of the four styles: DejaVu Sans in that style,
// then the CJK families for what it lacks. FreeType faces are not thread-safe:
// every use holds the lock (pages are drawn on the loading threads).
struct Faces
{
    FT_Library library = nullptr;
    // Indexed by style: bit 0 for bold, bit 1 for italic. The order within a list is the order of
    // search for a glyph.
    std::vector<FT_Face> styled[4];
    std::mutex mutex;

    Faces()
    {
        // On failure the lists stay empty, which the callers read as no text: measures are 0 and
        // nothing is drawn.
        if (FT_Init_FreeType(&library) != 0)
            return;
        for (int32_t style = 0; style < 4; ++style)
        {
            const bool bold = (style & 1) != 0, italic = (style & 2) != 0;
            std::vector<std::string> families{"DejaVu Sans"};
            for (const std::string& family : GetPlatformCJKFontFamilies())
                families.push_back(family);
            for (const std::string& family : families)
            {
                // Bold and italic are asked of the first family alone; the CJK families are asked
                // for plain in all four styles.
                const PlatformFontInfo font =
                    FindPlatformFont(family.c_str(), bold && family == families[0], italic && family == families[0]);
                FT_Face face = nullptr;
                if (!font.path.empty() && FT_New_Face(library, font.path.c_str(), 0, &face) == 0)
                    styled[style].push_back(face);
            }
        }
    }

    const std::vector<FT_Face>& Of(const OverlayTextStyle& style) const
    {
        return styled[(style.bold ? 1 : 0) | (style.italic ? 2 : 0)];
    }
};

Faces& TheFaces()
{
    static Faces faces;
    return faces;
}

struct Glyph
{
    FT_Face face;
    FT_UInt index;
};

// The list must not be empty. Index 0 is FreeType's missing glyph, so a character no face has is
// shown by the first face's placeholder.
Glyph GlyphOf(const std::vector<FT_Face>& faces, char32_t c)
{
    for (FT_Face face : faces)
        if (FT_UInt index = FT_Get_Char_Index(face, c))
            return Glyph{face, index};
    return Glyph{faces.front(), 0};
}

// The colour over the pixel at `cover` (0-255): straight alpha "over", which over
// an opaque pixel is the plain mix and over a clear one leaves the colour itself.
void Over(uint8_t* p, const uint8_t colour[3], uint32_t cover)
{
    // Colour 200 at cover 128 over an opaque 100: below is 127, alpha 255, and the result (200*128
    // + 100*127) / 255 = 150.
    const uint32_t below = p[3] * (255 - cover) / 255;
    const uint32_t alpha = cover + below;
    // Nothing covers a clear pixel here, and the division below would be by zero.
    if (alpha == 0)
        return;
    for (int k = 0; k < 3; ++k)
        p[k] = uint8_t((colour[k] * cover + p[k] * below) / alpha);
    p[3] = uint8_t(alpha);
}

FT_UInt PixelSize(float size)
{
    return FT_UInt(std::max(1L, std::lround(size)));
}

// The advance in 1/64 pixels; the lock is held.
int64_t AdvanceLocked(const std::vector<FT_Face>& faces, const std::string& text, float size)
{
    int64_t advance = 0;
    for (char32_t c : OverlayCodePoints(text))
    {
        const Glyph glyph = GlyphOf(faces, c);
        FT_Set_Pixel_Sizes(glyph.face, 0, PixelSize(size));
        // A glyph that fails to load adds no width, just as TextAt skips it without moving the
        // pen.
        if (FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_DEFAULT) == 0)
            advance += glyph.face->glyph->advance.x;
    }
    return advance;
}
} // namespace

std::vector<char32_t> OverlayCodePoints(const std::string& text)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the sequence's length; 0 marks a byte that cannot
        // start one.
        const size_t length = lead < 0x80         ? 1
                              : (lead >> 5) == 6  ? 2
                              : (lead >> 4) == 14 ? 3
                              : (lead >> 3) == 30 ? 4
                                                  : 0;
        if (length == 0 || i + length > text.size())
        {
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: for the bytes C3 A9 that is 3, and the next
        // step makes it (3 << 6) | 0x29 = 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(c);
        i += length;
    }
    return out;
}

OverlayFontMetrics MeasureOverlayFont(const OverlayTextStyle& style)
{
    Faces& faces = TheFaces();
    std::lock_guard<std::mutex> lock(faces.mutex);
    const std::vector<FT_Face>& styled = faces.Of(style);
    OverlayFontMetrics metrics;
    if (styled.empty())
        return metrics;
    FT_Face face = styled.front();
    FT_Set_Pixel_Sizes(face, 0, PixelSize(style.size));
    metrics.ascent = int32_t(face->size->metrics.ascender >> 6);
    // FreeType gives the descender as negative, in 1/64 pixels: -320 becomes a descent of 5.
    metrics.descent = int32_t(-(face->size->metrics.descender >> 6));
    metrics.height = int32_t(face->size->metrics.height >> 6);
    if (FT_Load_Char(face, 'x', FT_LOAD_DEFAULT) == 0)
        metrics.xHeight = int32_t(face->glyph->metrics.height >> 6);
    return metrics;
}

float MeasureOverlayText(const std::string& text, const OverlayTextStyle& style)
{
    Faces& faces = TheFaces();
    std::lock_guard<std::mutex> lock(faces.mutex);
    const std::vector<FT_Face>& styled = faces.Of(style);
    return styled.empty() ? 0.0f : float(AdvanceLocked(styled, text, style.size)) / 64.0f;
}

void OverlayCanvas::Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t colour[3], uint8_t alpha)
{
    // The bounds are the overlap of rectangle, canvas and clip; where there is none the loops do
    // not run.
    for (int32_t y = std::max({y0, 0, clip.y0}); y < std::min({y1, height, clip.y1}); ++y)
        for (int32_t x = std::max({x0, 0, clip.x0}); x < std::min({x1, width, clip.x1}); ++x)
        {
            Over(&rgba[(size_t(y) * width + x) * 4], colour, alpha);
        }
}

void OverlayCanvas::Text(const std::string& text, float cx, float cy, float size, const uint8_t colour[3])
{
    const OverlayTextStyle style{size, false, false};
    // Measuring has released the lock by the time TextAt takes it. The baseline lies 0.35 of the
    // size below the centre, 6.3 pixels at size 18.
    TextAt(text, cx - MeasureOverlayText(text, style) / 2.0f, cy + size * 0.35f, style, colour);
}

void OverlayCanvas::TextAt(const std::string& text, float left, float baseline, const OverlayTextStyle& style,
                           const uint8_t colour[3])
{
    Faces& faces = TheFaces();
    std::lock_guard<std::mutex> lock(faces.mutex);
    const std::vector<FT_Face>& styled = faces.Of(style);
    if (styled.empty())
        return;
    float penX = left;
    for (char32_t c : OverlayCodePoints(text))
    {
        const Glyph glyph = GlyphOf(styled, c);
        FT_Set_Pixel_Sizes(glyph.face, 0, PixelSize(style.size));
        if (FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = glyph.face->glyph;
        // The pen stays fractional and is rounded per glyph, so rounding errors do not add up
        // along the line. bitmap_top counts upwards from the baseline, while rows count down.
        const int32_t glyphLeft = int32_t(std::lround(penX)) + slot->bitmap_left;
        const int32_t top = int32_t(std::lround(baseline)) - slot->bitmap_top;
        for (uint32_t row = 0; row < slot->bitmap.rows; ++row)
            for (uint32_t column = 0; column < slot->bitmap.width; ++column)
            {
                const int32_t x = glyphLeft + int32_t(column), y = top + int32_t(row);
                if (x < std::max(0, clip.x0) || y < std::max(0, clip.y0) || x >= std::min(width, clip.x1) ||
                    y >= std::min(height, clip.y1))
                    continue;
                // The bitmap's bytes are coverage from 0 to 255; pitch, not width, leads from one
                // row to the next.
                Over(&rgba[(size_t(y) * width + x) * 4], colour,
                     slot->bitmap.buffer[row * slot->bitmap.pitch + column]);
            }
        penX += float(slot->advance.x) / 64.0f;
    }
}
