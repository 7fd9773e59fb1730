/*
 * Computes the sample's pictures pixel by pixel and builds its rich text as markup. Pictures are
 * tightly packed RGBA rows, four bytes a pixel, with row 0 at the bottom, so a small y means low
 * in the image. The sky and the marker are opaque and written through one helper; the moon and the
 * rounded picture work out their own alpha. The markup is derived from the same table of runs that
 * callers can read, so the two agree.
 */
#include "Tools/SampleData/SamplePictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace
{
SamplePicture MakePicture(int32_t width, int32_t height)
{
    SamplePicture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(size_t(width) * size_t(height) * 4);
    return picture;
}

// Does no bounds check: x and y must lie inside the picture.
void Put(SamplePicture& picture, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t* pixel = &picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = 255;
}
} // namespace

// An evening sky over a dark ground line, with a row of windows on the right:
// any mirror or flip of it shows. (The moon is a sprite of its own, animated.)
SamplePicture SampleSkyPicture()
{
    SamplePicture sky = MakePicture(128, 72);
    for (int32_t y = 0; y < sky.height; ++y)
        for (int32_t x = 0; x < sky.width; ++x)
        {
            // The ground comes first, so the gradient starts at y = 14 and peaks at y = 71 with
            // 182, 101, 161, within a byte. Windows are the even 4-pixel columns: x / 4 = 22, 24,
            // 26 and 28.
            if (y < 14)
                Put(sky, x, y, 20, 24, 18);
            else if (y >= 18 && y < 22 && x >= 84 && x < 120 && (x / 4) % 2 == 0)
                Put(sky, x, y, 250, 200, 90);
            else
                Put(sky, x, y, uint8_t(40 + y * 2), uint8_t(30 + y), uint8_t(90 + y));
        }
    return sky;
}

SamplePicture SampleMoonPicture()
{
    SamplePicture moon;
    moon.width = moon.height = 12;
    moon.rgba.resize(size_t(moon.width) * size_t(moon.height) * 4);
    for (int32_t y = 0; y < moon.height; ++y)
        for (int32_t x = 0; x < moon.width; ++x)
        {
            const float distance = std::hypot(float(x) - 5.5f, float(y) - 5.5f);
            // Full cover up to 4.5 from the centre, none from 5.5 on: pixel (1, 5) is 4.53 away
            // and gets alpha 248. The colour stays the same at alpha 0, so filtering blends only
            // alpha.
            const float cover = std::fmin(1.0f, std::fmax(0.0f, 5.5f - distance));
            uint8_t* pixel = &moon.rgba[(size_t(y) * size_t(moon.width) + size_t(x)) * 4];
            pixel[0] = 240;
            pixel[1] = 236;
            pixel[2] = 210;
            pixel[3] = uint8_t(std::lround(cover * 255.0f));
        }
    return moon;
}

// A blue-to-green gradient with a red square in its upper left corner and a
// white bar along its bottom: any flip or mirror of it shows.
SamplePicture SampleMarkerPicture()
{
    SamplePicture marker = MakePicture(64, 64);
    for (int32_t y = 0; y < marker.height; ++y)
        for (int32_t x = 0; x < marker.width; ++x)
        {
            // The factor 4 suits the 64-pixel side: 63 * 4 = 252 still fits a byte.
            if (x < 16 && y >= marker.height - 16)
                Put(marker, x, y, 255, 0, 0);
            else if (y < 6 && x < 48)
                Put(marker, x, y, 255, 255, 255);
            else
                Put(marker, x, y, 0, uint8_t(y * 4), uint8_t(255 - x * 4));
        }
    return marker;
}

const std::vector<SampleTextRun>& SampleTextRuns()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<SampleTextRun> runs = {
        {"Bold", true}, {", "}, {"orange", false, 0xFF8000}, {" and "}, {"big", false, 0xFFFFFF, 40},
    };
    return runs;
}

std::string SampleTextMarkup()
{
    std::string markup;
    for (const SampleTextRun& run : SampleTextRuns())
    {
        // Closing tags are prepended, so they nest in reverse order of opening.
        std::string open, close;
        if (run.bold)
        {
            open += "<b>";
            close = "</b>" + close;
        }
        // White stands for no colour, so a white run gets no tag.
        if (run.rgb != 0xFFFFFF)
        {
            // Exactly fits 15 characters and the terminator, given a six-digit colour.
            char colour[16];
            std::snprintf(colour, sizeof colour, "<color=#%06x>", unsigned(run.rgb));
            open += colour;
            close = "</color>" + close;
        }
        if (run.size != 0)
        {
            open += "<size=" + std::to_string(run.size) + ">";
            close = "</size>" + close;
        }
        markup += open + run.text + close;
    }
    return markup;
}

SamplePicture SampleRoundedPicture(const SampleRoundedLook& look)
{
    constexpr int32_t kSide = kSampleRoundedSize;
    SamplePicture picture{kSide, kSide, {}};
    picture.rgba.resize(size_t(kSide) * kSide * 4);
    const float half = kSide / 2.0f;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
        {
            // Distance inside the rounded outline, from the pixel's centre.
            const float dx = std::max(std::fabs(x + 0.5f - half) - (half - look.cornerRadius), 0.0f);
            const float dy = std::max(std::fabs(y + 0.5f - half) - (half - look.cornerRadius), 0.0f);
            // Peaks at cornerRadius in the middle, so a frameWidth above that leaves no fill. With
            // radius 6, pixel (0, 16) has dx 5.5 and dy 0: inside is 0.5, giving frame colour at
            // alpha 127.
            const float inside = look.cornerRadius - std::sqrt(dx * dx + dy * dy);
            uint8_t* pixel = &picture.rgba[(size_t(y) * kSide + x) * 4];
            const uint8_t* colour = inside < look.frameWidth ? look.frame : look.fill;
            const uint8_t rgba[4] = {colour[0], colour[1], colour[2],
                                     uint8_t(std::clamp(inside, 0.0f, 1.0f) * float(colour[3]))};
            std::copy(std::begin(rgba), std::end(rgba), pixel);
        }
    return picture;
}
