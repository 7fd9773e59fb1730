#include "Tools/SampleData/SampleNovelPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <tuple>

namespace sample_novel_pictures
{
struct Rgba
{
    uint8_t r, g, b, a;
};

// A picture painted from the top left, shapes edged smoothly (each pixel takes
// the share of its sixteen samples a shape covers), colours laid over what is
// under them.
class Canvas
{
public:
    Canvas(int32_t width, int32_t height) : m_Picture{width, height, {}}
    {
        m_Picture.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    }

    // x, y from the top left corner; whole pixels.
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgba color)
    {
        for (int32_t y = std::max(y0, 0); y < std::min(y1, m_Picture.height); ++y)
            for (int32_t x = std::max(x0, 0); x < std::min(x1, m_Picture.width); ++x)
                Blend(x, y, color, 1.0f);
    }
    // Where inside(x, y) holds within the box, edged.
    void Shape(float x0, float y0, float x1, float y1, Rgba color, const std::function<bool(float, float)>& inside)
    {
        for (int32_t y = std::max(int32_t(y0) - 1, 0); y < std::min(int32_t(y1) + 2, m_Picture.height); ++y)
            for (int32_t x = std::max(int32_t(x0) - 1, 0); x < std::min(int32_t(x1) + 2, m_Picture.width); ++x)
            {
                int32_t hits = 0;
                for (int32_t sy = 0; sy < 4; ++sy)
                    for (int32_t sx = 0; sx < 4; ++sx)
                        hits += inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f);
                Blend(x, y, color, float(hits) / 16.0f);
            }
    }
    void Ellipse(float cx, float cy, float rx, float ry, Rgba color)
    {
        Shape(cx - rx, cy - ry, cx + rx, cy + ry, color,
              [=](float x, float y) { return std::hypot((x - cx) / rx, (y - cy) / ry) <= 1.0f; });
    }
    void RoundedBox(float x0, float y0, float x1, float y1, float radius, Rgba color)
    {
        Shape(x0, y0, x1, y1, color,
              [=](float x, float y)
              {
                  const float dx = std::max({x0 + radius - x, 0.0f, x - (x1 - radius)});
                  const float dy = std::max({y0 + radius - y, 0.0f, y - (y1 - radius)});
                  return x >= x0 && x <= x1 && y >= y0 && y <= y1 && dx * dx + dy * dy <= radius * radius;
              });
    }
    // A band of the given width along the segment, with round ends.
    void Stroke(float ax, float ay, float bx, float by, float width, Rgba color)
    {
        const float half = width / 2;
        Shape(std::min(ax, bx) - half, std::min(ay, by) - half, std::max(ax, bx) + half, std::max(ay, by) + half,
              color,
              [=](float x, float y)
              {
                  const float dx = bx - ax, dy = by - ay;
                  const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
                  return std::hypot(x - (ax + dx * t), y - (ay + dy * t)) <= half;
              });
    }
    // Top to bottom from one colour to the other, opaque.
    void Gradient(int32_t y0, int32_t y1, Rgba top, Rgba bottom)
    {
        for (int32_t y = y0; y < y1; ++y)
        {
            const float t = float(y - y0) / float(std::max(y1 - y0 - 1, 1));
            auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(float(a) + (float(b) - float(a)) * t)); };
            Fill(0, y, m_Picture.width, y + 1, Rgba{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255});
        }
    }
    SamplePicture Take() { return std::move(m_Picture); }

private:
    void Blend(int32_t x, int32_t y, Rgba color, float coverage)
    {
        if (coverage <= 0.0f)
            return;
        // Drawn from the top, kept from the bottom.
        const size_t row = size_t(m_Picture.height - 1 - y);
        uint8_t* p = &m_Picture.rgba[(row * size_t(m_Picture.width) + size_t(x)) * 4];
        const float a = coverage * float(color.a) / 255.0f;
        const float under = float(p[3]) / 255.0f;
        const float out = a + under * (1.0f - a);
        const uint8_t rgb[3] = {color.r, color.g, color.b};
        for (int32_t c = 0; c < 3; ++c)
            p[c] = uint8_t(std::lround((float(rgb[c]) * a + float(p[c]) * under * (1.0f - a)) / std::max(out, 1e-6f)));
        p[3] = uint8_t(std::lround(out * 255.0f));
    }

    SamplePicture m_Picture;
};

// ---- The room ----

// A classroom at the design's size: the wall with its wainscot, the window on
// the morning sky with two clouds, the clock, the blackboard with its tray and a
// line of chalk, and the boards of the floor.
SamplePicture Room()
{
    Canvas room(kSampleNovelDesignWidth, kSampleNovelDesignHeight);
    room.Gradient(0, 525, Rgba{236, 220, 190, 255}, Rgba{214, 194, 160, 255});
    room.Fill(0, 430, kSampleNovelDesignWidth, 525, Rgba{196, 160, 118, 255});
    room.Fill(0, 430, kSampleNovelDesignWidth, 440, Rgba{160, 122, 84, 255});
    room.Gradient(525, kSampleNovelDesignHeight, Rgba{150, 104, 66, 255}, Rgba{112, 74, 44, 255});
    for (int32_t y = 560; y < kSampleNovelDesignHeight; y += 48)
        room.Fill(0, y, kSampleNovelDesignWidth, y + 3, Rgba{96, 62, 36, 140});
    room.Fill(0, 522, kSampleNovelDesignWidth, 530, Rgba{90, 60, 36, 255});

    // The window: its frame, the sky from high blue to pale, clouds, the cross bars.
    room.Fill(90, 90, 450, 412, Rgba{250, 250, 245, 255});
    for (int32_t y = 105; y < 397; ++y)
    {
        const float t = float(y - 105) / 292.0f;
        room.Fill(105, y, 435, y + 1,
                  Rgba{uint8_t(120 + 80 * t), uint8_t(180 + 50 * t), uint8_t(236 + 14 * t), 255});
    }
    for (const auto& [cx, cy, r] : {std::tuple{190.0f, 170.0f, 30.0f}, std::tuple{340.0f, 250.0f, 24.0f}})
    {
        room.Ellipse(cx, cy, r * 1.9f, r * 0.8f, Rgba{255, 255, 255, 230});
        room.Ellipse(cx - r * 0.6f, cy - r * 0.45f, r, r * 0.75f, Rgba{255, 255, 255, 230});
        room.Ellipse(cx + r * 0.5f, cy - r * 0.3f, r * 0.8f, r * 0.6f, Rgba{255, 255, 255, 230});
    }
    room.Fill(262, 105, 278, 397, Rgba{250, 250, 245, 255});
    room.Fill(105, 243, 435, 257, Rgba{250, 250, 245, 255});
    room.Fill(80, 405, 460, 420, Rgba{226, 222, 212, 255});

    // The clock over the board.
    room.Ellipse(985, 72, 38, 38, Rgba{70, 60, 50, 255});
    room.Ellipse(985, 72, 32, 32, Rgba{252, 250, 244, 255});
    room.Stroke(985, 72, 985, 50, 4, Rgba{40, 34, 30, 255});
    room.Stroke(985, 72, 1001, 80, 4, Rgba{40, 34, 30, 255});

    // The blackboard in its frame, the chalk tray, a line written on it.
    room.Fill(722, 122, 1248, 388, Rgba{130, 96, 60, 255});
    room.Fill(735, 135, 1235, 375, Rgba{44, 84, 60, 255});
    room.Fill(728, 375, 1242, 394, Rgba{150, 112, 72, 255});
    room.Fill(800, 368, 826, 376, Rgba{250, 250, 250, 255});
    // Two lines of handwriting: words of small up and down strokes.
    const Rgba chalk{230, 236, 228, 200};
    const int32_t words[2][5] = {{5, 3, 7, 4, 6}, {4, 6, 3, 5, 0}};
    for (int32_t line = 0; line < 2; ++line)
    {
        float x = 790.0f;
        const float y = 200.0f + 56.0f * float(line);
        for (int32_t letters : words[line])
        {
            for (int32_t i = 0; i < letters * 2; ++i, x += 6.0f)
                room.Stroke(x, y + (i % 2 ? -12.0f : 0.0f), x + 6.0f, y + (i % 2 ? 0.0f : -12.0f), 3.5f, chalk);
            x += 26.0f;
        }
    }
    return room.Take();
}

// ---- The friend ----

// The friend from the waist up at the design's height, standing on the screen's
// lower edge: hair, face, a jacket over a shirt and tie; the second pattern
// smiles and raises his right hand.
SamplePicture Friend(bool smiling)
{
    constexpr int32_t kWidth = 420;
    Canvas figure(kWidth, kSampleNovelDesignHeight);
    const Rgba skin{250, 218, 190, 255}, skinShade{222, 182, 150, 255};
    const Rgba jacket{50, 120, 70, 255}, jacketShade{32, 84, 48, 255};
    const Rgba hair{120, 70, 40, 255}, hairShade{86, 48, 26, 255};
    const Rgba outline{40, 30, 30, 255};
    const float cx = 210.0f;

    // The jacket: round shoulders, sides down past the picture's edge, a darker edge.
    auto torso = [cx](float inset)
    {
        return [cx, inset](float x, float y)
        {
            if (y < 330.0f + inset)
                return false;
            const float half = y < 400.0f ? 60.0f + 90.0f * std::sqrt((y - 330.0f) / 70.0f) : 150.0f + (y - 400.0f) * 0.04f;
            return std::fabs(x - cx) <= half - inset;
        };
    };
    figure.Shape(40, 320, 380, 750, jacketShade, torso(0));
    figure.Shape(40, 320, 380, 750, jacket, torso(8));
    // The shirt's opening, the tie, the lapels' lines.
    figure.Shape(150, 320, 270, 560, Rgba{240, 244, 248, 255},
                 [cx](float x, float y) { return y >= 328 && std::fabs(x - cx) <= 46.0f - (y - 328.0f) * 0.2f; });
    figure.Shape(190, 340, 230, 520, Rgba{170, 40, 50, 255},
                 [cx](float x, float y) { return y >= 346 && y <= 510 && std::fabs(x - cx) <= 8.0f + (y - 346.0f) * 0.06f; });
    figure.Stroke(164, 332, 206, 560, 6, jacketShade);
    figure.Stroke(256, 332, 214, 560, 6, jacketShade);
    // The sleeves' seams.
    figure.Stroke(88, 420, 76, 750, 5, jacketShade);
    figure.Stroke(332, 420, 344, 750, 5, jacketShade);

    // The neck and the head with its ears.
    figure.Fill(186, 280, 234, 340, skinShade);
    figure.Fill(190, 280, 230, 336, skin);
    figure.Ellipse(128, 212, 16, 24, skinShade);
    figure.Ellipse(292, 212, 16, 24, skinShade);
    figure.Ellipse(cx, 200, 84, 100, outline);
    figure.Ellipse(cx, 200, 80, 96, skin);
    // The hair: a cap over the top of the head, over the ears a little.
    figure.Shape(110, 80, 310, 190, hairShade,
                 [cx](float x, float y)
                 {
                     return std::hypot((x - cx) / 92.0f, (y - 168.0f) / 84.0f) <= 1.0f &&
                            (y < 150.0f + 16.0f * std::fabs(std::sin((x - cx) * 0.05f)) || std::fabs(x - cx) > 78.0f);
                 });
    figure.Shape(114, 84, 306, 186, hair,
                 [cx](float x, float y)
                 {
                     return std::hypot((x - cx) / 86.0f, (y - 166.0f) / 78.0f) <= 1.0f &&
                            (y < 144.0f + 16.0f * std::fabs(std::sin((x - cx) * 0.05f)) || std::fabs(x - cx) > 80.0f);
                 });
    // The brows, the eyes with their light, the nose.
    figure.Stroke(160, 182, 192, 178, 7, hairShade);
    figure.Stroke(228, 178, 260, 182, 7, hairShade);
    for (float ex : {176.0f, 244.0f})
    {
        figure.Ellipse(ex, 212, 10, 14, outline);
        figure.Ellipse(ex - 3, 207, 3.5f, 3.5f, Rgba{255, 255, 255, 255});
    }
    figure.Stroke(cx, 222, cx - 5, 242, 4, skinShade);
    if (smiling)
    {
        // A wide smile, cheeks raised; the right hand up beside the head.
        figure.Shape(170, 250, 250, 290, Rgba{150, 40, 50, 255},
                     [cx](float x, float y)
                     {
                         return std::hypot((x - cx) / 34.0f, (y - 254.0f) / 22.0f) <= 1.0f && y > 256.0f;
                     });
        figure.Ellipse(150, 246, 16, 9, Rgba{250, 170, 165, 160});
        figure.Ellipse(270, 246, 16, 9, Rgba{250, 170, 165, 160});
        figure.Stroke(336, 470, 372, 250, 66, jacketShade);
        figure.Stroke(336, 470, 372, 250, 54, jacket);
        figure.Fill(346, 222, 398, 236, Rgba{240, 244, 248, 255});
        figure.Ellipse(372, 190, 30, 36, outline);
        figure.Ellipse(372, 190, 27, 33, skin);
        figure.Ellipse(346, 204, 9, 16, skin);
    }
    else
        figure.Stroke(190, 266, 230, 266, 6, Rgba{150, 70, 70, 255});
    return figure.Take();
}
// ---- The gallery's pictures ----

// Canvas places given as fractions of its size.
struct Frame
{
    int32_t width, height;
    int32_t X(float fraction) const { return int32_t(std::lround(fraction * float(width))); }
    int32_t Y(float fraction) const { return int32_t(std::lround(fraction * float(height))); }
    float Side() const { return float(std::min(width, height)); }
};

// A letter on a desk: the written sheet, the envelope beside it with its seal.
SamplePicture Letter(int32_t width, int32_t height)
{
    const Frame f{width, height};
    Canvas letter(width, height);
    letter.Gradient(0, height, Rgba{120, 80, 50, 255}, Rgba{84, 54, 34, 255});
    letter.Fill(f.X(0.14f), f.Y(0.1f), f.X(0.56f), f.Y(0.92f), Rgba{246, 238, 220, 255});
    for (int32_t line = 0; line < 8; ++line)
    {
        const float top = 0.2f + 0.085f * float(line);
        const float end = line == 7 ? 0.36f : 0.5f;
        letter.Fill(f.X(0.19f), f.Y(top), f.X(end), f.Y(top + 0.02f) + 1, Rgba{90, 90, 120, 255});
    }
    letter.Fill(f.X(0.62f), f.Y(0.42f), f.X(0.9f), f.Y(0.8f), Rgba{236, 226, 200, 255});
    letter.Fill(f.X(0.62f), f.Y(0.42f), f.X(0.9f), f.Y(0.45f), Rgba{210, 198, 170, 255});
    letter.Ellipse(float(f.X(0.76f)), float(f.Y(0.61f)), 0.07f * f.Side(), 0.07f * f.Side(), Rgba{180, 30, 40, 255});
    return letter.Take();
}

// The evening over the hills: a sky from orange to violet, the sun, dark hills.
SamplePicture Sunset(int32_t width, int32_t height)
{
    const Frame f{width, height};
    Canvas sunset(width, height);
    sunset.Gradient(0, f.Y(0.7f), Rgba{90, 60, 140, 255}, Rgba{250, 150, 70, 255});
    sunset.Ellipse(float(f.X(0.62f)), float(f.Y(0.62f)), 0.16f * f.Side(), 0.16f * f.Side(), Rgba{255, 220, 120, 255});
    sunset.Gradient(f.Y(0.7f), height, Rgba{60, 40, 70, 255}, Rgba{30, 22, 40, 255});
    sunset.Ellipse(float(f.X(0.2f)), float(f.Y(0.95f)), 0.45f * f.Side(), 0.45f * f.Side(), Rgba{50, 34, 60, 255});
    return sunset.Take();
}
} // namespace sample_novel_pictures

std::vector<std::pair<std::string, SamplePicture>> SampleNovelPictures(const std::string& novelFolder)
{
    using namespace sample_novel_pictures;
    const std::string characters = novelFolder + "/Texture/Character/";
    return {
        {novelFolder + "/Texture/BG/room", Room()},
        {characters + "friend", Friend(false)},
        {characters + "friend_smile", Friend(true)},
    };
}

std::vector<std::pair<std::string, SamplePicture>> SampleNovelGalleryPictures(const std::string& novelFolder,
                                                                               int32_t width, int32_t height)
{
    using namespace sample_novel_pictures;
    const std::string events = novelFolder + "/Texture/Event/";
    const std::string thumbnails = novelFolder + "/Texture/Thumbnail/";
    return {
        {events + "letter", Letter(width, height)},
        {events + "sunset", Sunset(width, height)},
        {thumbnails + "letter", Letter(kSampleNovelThumbnailWidth, kSampleNovelThumbnailHeight)},
        {thumbnails + "sunset", Sunset(kSampleNovelThumbnailWidth, kSampleNovelThumbnailHeight)},
        {thumbnails + "scene_letter", Letter(kSampleNovelThumbnailWidth, kSampleNovelThumbnailHeight)},
    };
}
