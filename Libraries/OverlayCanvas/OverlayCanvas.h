#pragma once

// RGBA pixels drawn for an overlay of the window: rectangles and text. Text is
// set in DejaVu Sans (its bold and oblique faces where asked), with the Japanese,
// Chinese and Korean families fontconfig knows for what it lacks.

#include <cstdint>
#include <string>
#include <vector>

// The code points of UTF-8 text (a broken sequence is skipped).
std::vector<char32_t> OverlayCodePoints(const std::string& text);

struct OverlayTextStyle
{
    float size = 16.0f; // pixels
    bool bold = false;
    bool italic = false;
};

struct OverlayFontMetrics
{
    int32_t ascent = 0, descent = 0, height = 0, xHeight = 0;
};
OverlayFontMetrics MeasureOverlayFont(const OverlayTextStyle& style);
// The advance of one line of text, in pixels.
float MeasureOverlayText(const std::string& text, const OverlayTextStyle& style);

struct OverlayCanvas
{
    int32_t width, height;
    std::vector<uint8_t>& rgba;

    // Pixels in [x0, x1) x [y0, y1) inside the clip take the colour over them at its
    // alpha (255: replaced). Pixels are straight-alpha RGBA: over a clear pixel
    // the colour stays itself and the pixel takes its alpha.
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t colour[3], uint8_t alpha = 255);
    // One line of text centred on (cx, cy).
    void Text(const std::string& text, float cx, float cy, float size, const uint8_t colour[3]);
    // One line of text starting at `left` on the baseline.
    void TextAt(const std::string& text, float left, float baseline, const OverlayTextStyle& style,
                const uint8_t colour[3]);

    // Drawing outside the clip leaves the pixels alone; the whole canvas by default.
    struct Clip
    {
        int32_t x0 = 0, y0 = 0, x1 = INT32_MAX, y1 = INT32_MAX;
    } clip;
};
