#include "Tools/SampleData/SampleNovelPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sample_novel_pictures
{
struct Rgba
{
    uint8_t r, g, b, a;
};

class Canvas
{
public:
    Canvas(int32_t width, int32_t height) : m_Picture{width, height, {}}
    {
        m_Picture.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    }

    // x, y from the top left corner.
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgba color)
    {
        for (int32_t y = std::max(y0, 0); y < std::min(y1, m_Picture.height); ++y)
            for (int32_t x = std::max(x0, 0); x < std::min(x1, m_Picture.width); ++x)
                Set(x, y, color);
    }
    void Disc(float cx, float cy, float radius, Rgba color)
    {
        for (int32_t y = 0; y < m_Picture.height; ++y)
            for (int32_t x = 0; x < m_Picture.width; ++x)
                if (std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) <= radius)
                    Set(x, y, color);
    }
    // Top to bottom from one colour to the other.
    void Gradient(int32_t y0, int32_t y1, Rgba top, Rgba bottom)
    {
        for (int32_t y = y0; y < y1; ++y)
        {
            const float t = float(y - y0) / float(std::max(y1 - y0 - 1, 1));
            auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(float(a) + (float(b) - float(a)) * t)); };
            Fill(0, y, m_Picture.width, y + 1,
                 Rgba{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255});
        }
    }
    SamplePicture Take() { return std::move(m_Picture); }

private:
    void Set(int32_t x, int32_t y, Rgba color)
    {
        // Drawn from the top, kept from the bottom.
        const size_t row = size_t(m_Picture.height - 1 - y);
        uint8_t* p = &m_Picture.rgba[(row * size_t(m_Picture.width) + size_t(x)) * 4];
        p[0] = color.r;
        p[1] = color.g;
        p[2] = color.b;
        p[3] = color.a;
    }

    SamplePicture m_Picture;
};

// A classroom wall, its window with the morning sky, a blackboard and the floor.
SamplePicture Room()
{
    Canvas room(356, 200);
    room.Gradient(0, 140, Rgba{236, 220, 190, 255}, Rgba{214, 194, 160, 255});
    room.Gradient(140, 200, Rgba{150, 104, 66, 255}, Rgba{112, 74, 44, 255});
    room.Fill(24, 24, 120, 110, Rgba{250, 250, 245, 255});
    room.Fill(28, 28, 116, 106, Rgba{150, 200, 240, 255});
    room.Fill(70, 28, 74, 106, Rgba{250, 250, 245, 255});
    room.Fill(196, 36, 330, 100, Rgba{44, 84, 60, 255});
    room.Fill(196, 100, 330, 106, Rgba{130, 96, 60, 255});
    return room.Take();
}

// A figure: head, hair, body in the outfit's colour; the second pattern smiles
// and raises a hand.
SamplePicture Character(Rgba outfit, Rgba hair, bool smiling)
{
    Canvas figure(80, 160);
    const Rgba skin{250, 218, 190, 255};
    figure.Fill(16, 60, 64, 160, outfit);
    figure.Disc(40, 34, 22, hair);
    figure.Disc(40, 40, 18, skin);
    figure.Fill(31, 36, 35, 41, Rgba{40, 30, 30, 255});
    figure.Fill(45, 36, 49, 41, Rgba{40, 30, 30, 255});
    if (smiling)
    {
        figure.Fill(33, 48, 47, 51, Rgba{200, 60, 70, 255});
        figure.Fill(64, 40, 76, 100, outfit);
        figure.Disc(70, 36, 7, skin);
    }
    else
        figure.Fill(35, 49, 45, 51, Rgba{120, 60, 60, 255});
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
    letter.Disc(float(f.X(0.76f)), float(f.Y(0.61f)), 0.07f * f.Side(), Rgba{180, 30, 40, 255});
    return letter.Take();
}

// The evening over the hills: a sky from orange to violet, the sun, dark hills.
SamplePicture Sunset(int32_t width, int32_t height)
{
    const Frame f{width, height};
    Canvas sunset(width, height);
    sunset.Gradient(0, f.Y(0.7f), Rgba{90, 60, 140, 255}, Rgba{250, 150, 70, 255});
    sunset.Disc(float(f.X(0.62f)), float(f.Y(0.62f)), 0.16f * f.Side(), Rgba{255, 220, 120, 255});
    sunset.Gradient(f.Y(0.7f), height, Rgba{60, 40, 70, 255}, Rgba{30, 22, 40, 255});
    sunset.Disc(float(f.X(0.2f)), float(f.Y(0.95f)), 0.45f * f.Side(), Rgba{50, 34, 60, 255});
    return sunset.Take();
}
} // namespace sample_novel_pictures

std::vector<std::pair<std::string, SamplePicture>> SampleNovelPictures(const std::string& novelFolder)
{
    using namespace sample_novel_pictures;
    const std::string characters = novelFolder + "/Texture/Character/";
    const Rgba navy{40, 52, 110, 255}, green{50, 120, 70, 255};
    const Rgba black{30, 26, 30, 255}, brown{120, 70, 40, 255};
    return {
        {novelFolder + "/Texture/BG/room", Room()},
        {characters + "student", Character(navy, black, false)},
        {characters + "student_smile", Character(navy, black, true)},
        {characters + "friend", Character(green, brown, false)},
        {characters + "friend_smile", Character(green, brown, true)},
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
