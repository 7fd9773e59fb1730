// roved-plain-frame [--story] [--frames N] [--screen WxH[@S]] [--pacing clock|free] [--window] [--ppm FILE]:
// the sample's frame drawn the plainest way OpenGL ES allows, on the player's EGL
// set-up and screen: the sky, the quad, the line of rich text's glyph quads,
// the moon (blended, its quad written again each frame as it rises and its glow
// pulses its alpha) and the novel text's glyph quads with its ruby, underline
// and strike, from one vertex buffer made once, one clear and one present a
// frame (with --window into the player's window, as the player presents). With --story, the sample
// novel's steady story frame in the same way: the room without blending, the
// character's meshes (her model's triangles, indexed, each clipped one drawn
// within its clip drawables' shapes by the stencil), the message window's,
// the page-end icon's and the menu's sliced panels and the glyph quads blended
// over it. Prints the processor time of a steady frame in the player's
// --timings words, so the player's frame can be measured against what the same
// pictures cost without an engine.

#include "External/OpenGLES/EAGLContext.h"
#include "External/Platform/PlatformFont.h"
#include "External/UIKit/SDLWindowBackend.h"
#include "External/UIKit/UIKitBackend.h"
#include "External/UIKit/UIScreen.h"
#include "Tools/Marot2D/SampleCharacter.h"
#include "Tools/SampleData/SampleNovelPictures.h"
#include "Tools/SampleData/SamplePictures.h"

#include <GLES3/gl3.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
const char* const kUsage =
    "Usage: roved-plain-frame [--story] [--frames N] [--screen WxH[@S]] [--pacing clock|free] [--window]\n"
    "                         [--ppm FILE]\n"
    "Draws the sample's frame (its sky, its quad, its line of rich text, its moon rising\n"
    "and glowing, blended, and its novel text with ruby, underline and strike, blended)\n"
    "with nothing but OpenGL ES on the player's EGL set-up, N frames (default 600), and\n"
    "prints the processor time of a frame after 10 warm-up frames, as the player's\n"
    "--timings does.\n"
    "\n"
    "  --story             the sample novel's story frame instead: the room (opaque, not\n"
    "                      blended), the student's meshes (her model's vertices and\n"
    "                      triangles in her resting pose, indexed; a mesh with a clip list\n"
    "                      drawn only within its clip drawables' shapes, which are first\n"
    "                      written into a stencil), the sliced panels of the message\n"
    "                      window, its page-end icon, the Log button and the menu, and the\n"
    "                      glyph quads of the page, the name and the labels (outlined ones\n"
    "                      five times), all blended\n"
    "  --frames N          frames to draw (more than 10)\n"
    "  --screen WxH[@S]    the screen in points and its scale, as the player's (default 667x375@2)\n"
    "  --pacing clock      one frame per refresh of the screen (60 a second), as a window shows\n"
    "                      them; free (the default): each frame as soon as the last is done\n"
    "  --window            present each frame into the player's window, the plain way (the frame\n"
    "                      copied into the window's picture and its OpenGL ES surface swapped;\n"
    "                      needs a display)\n"
    "  --ppm FILE          write the last frame as a PPM picture\n"
    "  --help              this text\n";

constexpr uint64_t kWarmUpFrames = 10;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "roved-plain-frame: %s\n", message.c_str());
    return 1;
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Sleeps until the display's next refresh after the frame: frame n + 1 of a
// clock that began at the first frame.
void WaitForRefresh(const timespec& start, uint64_t frame, double refreshRate)
{
    const double at = double(start.tv_sec) + double(start.tv_nsec) * 1e-9 + double(frame + 1) / refreshRate;
    timespec due{};
    due.tv_sec = time_t(at);
    due.tv_nsec = long((at - double(due.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0)
    {
    }
}

// ---- Geometry ----
// One vertex: position in clip space, texture coordinate, colour.
struct Vertex
{
    float x, y, u, v, r, g, b, a;
};

// A rectangle in pixels from the screen's middle, y up.
struct PixelRect
{
    float left, bottom, right, top;
};

void AddQuad(std::vector<Vertex>& vertices, const PixelRect& at, const PixelRect& uv, uint32_t rgb, float halfWidth,
             float halfHeight, float alpha = 1.0f)
{
    const float r = float((rgb >> 16) & 0xFF) / 255.0f, g = float((rgb >> 8) & 0xFF) / 255.0f,
                b = float(rgb & 0xFF) / 255.0f;
    auto corner = [&](float x, float y, float u, float v) {
        vertices.push_back(Vertex{x / halfWidth, y / halfHeight, u, v, r, g, b, alpha});
    };
    corner(at.left, at.bottom, uv.left, uv.bottom);
    corner(at.right, at.bottom, uv.right, uv.bottom);
    corner(at.right, at.top, uv.right, uv.top);
    corner(at.left, at.bottom, uv.left, uv.bottom);
    corner(at.right, at.top, uv.right, uv.top);
    corner(at.left, at.top, uv.left, uv.top);
}

// A sliced picture over the rectangle: its corners kept at the border's size,
// its edges stretched along and its middle both ways, nine quads.
void AddSlicedQuad(std::vector<Vertex>& vertices, const PixelRect& at, float border, float borderUV, uint32_t rgb,
                   float halfWidth, float halfHeight, float alpha)
{
    const float xs[4] = {at.left, at.left + border, at.right - border, at.right};
    const float ys[4] = {at.bottom, at.bottom + border, at.top - border, at.top};
    const float uvs[4] = {0.0f, borderUV, 1.0f - borderUV, 1.0f};
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            AddQuad(vertices, PixelRect{xs[column], ys[row], xs[column + 1], ys[row + 1]},
                    PixelRect{uvs[column], uvs[row], uvs[column + 1], uvs[row + 1]}, rgb, halfWidth, halfHeight, alpha);
}

// The pixels of the rectangle on a screen of that half size.
double OnScreen(const PixelRect& at, float halfWidth, float halfHeight)
{
    const double width = std::min(at.right, halfWidth) - std::max(at.left, -halfWidth);
    const double height = std::min(at.top, halfHeight) - std::max(at.bottom, -halfHeight);
    return width > 0 && height > 0 ? width * height : 0.0;
}

// ---- Text ----
// Runs of glyphs rendered by FreeType into one alpha picture, and their quads:
// unhinted, each advance rounded to whole pixels, as the engine's fonts place them.
// A piece is one style at one place: its pen starts at (x, baseline) in pixels
// from the screen's middle, or after the piece before it; an outlined piece is
// drawn five times, as the UI's outline effect draws it (four dark copies a
// pixel aside, then the text).
struct TextPiece
{
    const char* text;
    int32_t size;
    bool bold;
    uint32_t rgb;
    float x = 0;
    float baseline = 0;
    bool followsPrevious = false;
    bool outlined = false;
    float letterSpacing = 0; // pixels added to each glyph's advance
    bool centred = false;    // x is the middle of the piece's advances, not its start
    // A stroke: the piece's one glyph (a dash) in three slices, its outer
    // thirds kept and its middle stretched, over this many pixels from the
    // glyph's left edge, its middle on the baseline.
    float strokeWidth = 0;
};

struct TextLine
{
    int32_t atlasWidth = 256;
    int32_t atlasHeight = 0;
    std::vector<uint8_t> atlas;
    std::vector<Vertex> quads;
    double pixels = 0;
    std::vector<float> penEnds; // where each piece's pen stops, pixels from the screen's middle
};

struct Glyph
{
    int32_t left, top, width, height, advance;
    std::vector<uint8_t> coverage; // top row first
    size_t piece;
};

// The next character of UTF-8 text; the pointer moves past it.
FT_ULong NextCharacter(const char*& c)
{
    const auto lead = uint8_t(*c++);
    const int32_t following = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    FT_ULong code = following == 0 ? lead : lead & (0x3F >> following);
    for (int32_t i = 0; i < following && (uint8_t(*c) & 0xC0) == 0x80; ++i)
        code = (code << 6) | (uint8_t(*c++) & 0x3F);
    return code;
}

// The face that draws the characters DejaVu Sans has none of (the Japanese
// ones): the first installed face covering Japanese, Chinese or Korean, as the
// engine's fonts fall back to; null without one.
FT_Face OpenFallbackFace(FT_Library library)
{
    for (const std::string& family : GetPlatformCJKFontFamilies())
    {
        const PlatformFontInfo font = FindPlatformFont(family.c_str(), false, false);
        FT_Face face = nullptr;
        if (!font.path.empty() && FT_New_Face(library, font.path.c_str(), 0, &face) == 0)
            return face;
    }
    return nullptr;
}

bool RenderGlyphs(const std::vector<TextPiece>& pieces, std::vector<Glyph>& glyphs, int32_t& ascent, std::string& error)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kSampleFontFile, 0, &face) != 0)
    {
        error = std::string("cannot read the font ") + kSampleFontFile;
        if (library)
            FT_Done_FreeType(library);
        return false;
    }
    FT_Face fallback = nullptr;
    ascent = 0;
    for (size_t p = 0; p < pieces.size(); ++p)
    {
        const TextPiece& piece = pieces[p];
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(piece.size));
        ascent = std::max(ascent, int32_t(face->size->metrics.ascender >> 6));
        for (const char* c = piece.text; *c != '\0';)
        {
            const FT_ULong code = NextCharacter(c);
            FT_Face drawing = face;
            if (FT_Get_Char_Index(face, code) == 0)
            {
                if (fallback == nullptr)
                    fallback = OpenFallbackFace(library);
                if (fallback != nullptr)
                    drawing = fallback;
            }
            FT_Set_Pixel_Sizes(drawing, 0, FT_UInt(piece.size));
            if (FT_Load_Char(drawing, code, FT_LOAD_NO_HINTING) != 0)
                continue;
            if (piece.bold)
                FT_GlyphSlot_Embolden(drawing->glyph);
            FT_Render_Glyph(drawing->glyph, FT_RENDER_MODE_NORMAL);
            const FT_Bitmap& bitmap = drawing->glyph->bitmap;
            Glyph glyph{drawing->glyph->bitmap_left,
                        drawing->glyph->bitmap_top,
                        int32_t(bitmap.width),
                        int32_t(bitmap.rows),
                        int32_t(std::lround(double(drawing->glyph->metrics.horiAdvance) / 64.0)),
                        {},
                        p};
            for (uint32_t row = 0; row < bitmap.rows; ++row)
                glyph.coverage.insert(glyph.coverage.end(), bitmap.buffer + ptrdiff_t(row) * bitmap.pitch,
                                      bitmap.buffer + ptrdiff_t(row) * bitmap.pitch + bitmap.width);
            glyphs.push_back(std::move(glyph));
        }
    }
    if (fallback != nullptr)
        FT_Done_Face(fallback);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

// A stroke's three slices of its glyph's quad: the outer thirds of the quad
// keep their size, the middle third stretches over the rest of the width.
void AddStroke(TextLine& line, const PixelRect& glyph, const PixelRect& uv, const TextPiece& piece, float halfWidth,
               float halfHeight)
{
    const float half = (glyph.top - glyph.bottom) / 2.0f;
    const float third = (glyph.right - glyph.left) / 3.0f, thirdUV = (uv.right - uv.left) / 3.0f;
    const float end = glyph.left + piece.strokeWidth;
    const float edges[4] = {glyph.left, glyph.left + third, end - third, end};
    for (int32_t slice = 0; slice < 3; ++slice)
    {
        const PixelRect at{edges[slice], piece.baseline - half, edges[slice + 1], piece.baseline + half};
        const PixelRect sliceUV{uv.left + float(slice) * thirdUV, uv.bottom, uv.left + float(slice + 1) * thirdUV,
                                uv.top};
        AddQuad(line.quads, at, sliceUV, piece.rgb, halfWidth, halfHeight);
        line.pixels += OnScreen(at, halfWidth, halfHeight);
    }
}

bool LayOutText(const std::vector<TextPiece>& pieces, float halfWidth, float halfHeight, TextLine& line,
                std::string& error)
{
    std::vector<Glyph> glyphs;
    int32_t ascent = 0;
    if (!RenderGlyphs(pieces, glyphs, ascent, error))
        return false;

    // Shelves of glyphs, one pixel apart, in a picture 256 wide. Each glyph
    // keeps a transparent texel of padding round it; its quad reaches half a
    // texel past the glyph, as the engine's unpadded fonts draw their glyphs.
    constexpr int32_t kPadding = 1;
    constexpr float kQuadMargin = 0.5f;
    int32_t x = 0, y = 0, shelf = 0;
    std::vector<std::pair<int32_t, int32_t>> places;
    for (const Glyph& glyph : glyphs)
    {
        const int32_t cellWidth = glyph.width + 2 * kPadding, cellHeight = glyph.height + 2 * kPadding;
        if (x + cellWidth + 1 > line.atlasWidth)
        {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        places.emplace_back(x + kPadding, y + kPadding);
        x += cellWidth + 1;
        shelf = std::max(shelf, cellHeight);
    }
    line.atlasHeight = y + shelf + 1;
    std::vector<float> widths(pieces.size(), 0.0f);
    for (const Glyph& glyph : glyphs)
        widths[glyph.piece] += float(glyph.advance) + pieces[glyph.piece].letterSpacing;
    line.penEnds.assign(pieces.size(), 0.0f);
    for (size_t p = 0; p < pieces.size(); ++p)
        line.penEnds[p] = pieces[p].x;
    line.atlas.assign(size_t(line.atlasWidth) * size_t(line.atlasHeight), 0);

    // The dark copies of all outlined pieces go first, under every text.
    constexpr float kOutline[4][2] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
    auto addGlyphQuads = [&](bool copies)
    {
        float penX = 0, baseline = 0;
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            const Glyph& glyph = glyphs[i];
            const TextPiece& piece = pieces[glyph.piece];
            if ((i == 0 || glyphs[i - 1].piece != glyph.piece) && !piece.followsPrevious)
            {
                penX = piece.centred ? std::round(piece.x - widths[glyph.piece] / 2.0f) : piece.x;
                baseline = piece.baseline;
            }
            if (glyph.width > 0 && glyph.height > 0 && (!copies || piece.outlined))
            {
                const auto [atX, atY] = places[i];
                const float pad = kQuadMargin;
                const PixelRect at{penX + float(glyph.left) - pad, baseline + float(glyph.top - glyph.height) - pad,
                                   penX + float(glyph.left + glyph.width) + pad, baseline + float(glyph.top) + pad};
                const float w = float(line.atlasWidth), h = float(line.atlasHeight);
                // Rows were copied top first: v grows downwards in the picture.
                const PixelRect uv{(float(atX) - pad) / w, (float(atY + glyph.height) + pad) / h,
                                   (float(atX + glyph.width) + pad) / w, (float(atY) - pad) / h};
                for (int32_t copy = 0; copy < (copies ? 4 : 1) && piece.strokeWidth == 0; ++copy)
                {
                    const float dx = copies ? kOutline[copy][0] : 0.0f, dy = copies ? kOutline[copy][1] : 0.0f;
                    const PixelRect moved{at.left + dx, at.bottom + dy, at.right + dx, at.top + dy};
                    AddQuad(line.quads, moved, uv, copies ? 0x000000 : piece.rgb, halfWidth, halfHeight,
                            copies ? 0.8f : 1.0f);
                    line.pixels += OnScreen(moved, halfWidth, halfHeight);
                }
                if (piece.strokeWidth > 0)
                    AddStroke(line, at, uv, piece, halfWidth, halfHeight);
            }
            penX += float(glyph.advance) + piece.letterSpacing;
            line.penEnds[glyph.piece] = penX;
        }
    };
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const Glyph& glyph = glyphs[i];
        const auto [atX, atY] = places[i];
        for (int32_t row = 0; row < glyph.height; ++row)
            std::memcpy(&line.atlas[size_t(atY + row) * size_t(line.atlasWidth) + size_t(atX)],
                        &glyph.coverage[size_t(row) * size_t(glyph.width)], size_t(glyph.width));
    }
    addGlyphQuads(true);
    addGlyphQuads(false);
    return true;
}

// The sample's line of rich text, centred on the raised middle, its baseline
// half an ascent below.
std::vector<TextPiece> SampleLinePieces(float& width, int32_t& ascent, std::string& error)
{
    std::vector<TextPiece> pieces;
    for (const SampleTextRun& run : SampleTextRuns())
        pieces.push_back(TextPiece{run.text, run.size != 0 ? run.size : kSampleFontSize, run.bold, run.rgb, 0, 0,
                                   !pieces.empty(), false});
    std::vector<Glyph> glyphs;
    width = 0;
    ascent = 0;
    if (RenderGlyphs(pieces, glyphs, ascent, error))
        for (const Glyph& glyph : glyphs)
            width += float(glyph.advance);
    if (!pieces.empty())
    {
        pieces[0].x = -width / 2.0f;
        pieces[0].baseline = kSampleTextRaise - float(ascent) / 2.0f;
    }
    return pieces;
}

// The sample's novel text as the engine lays it out in its box, 300 pixels
// wide, its top 10 pixels above the screen's middle: two lines with a pixel
// between characters, the ruby at half the size over its base characters
// (spread to its width), the underline and the strike a dash's slices. Each
// glyph stands a tenth of its size above its line's baseline.
std::vector<TextPiece> SampleNovelTextPieces()
{
    constexpr float kLeft = -150.0f, kFirstBaseline = -10.0f, kSecondBaseline = -34.0f;
    constexpr int32_t kSize = 20, kRubySize = 10;
    constexpr uint32_t kWhite = 0xFFFFFF;
    auto piece = [&](const char* text, int32_t size, float x, float baseline, float spacing)
    {
        TextPiece made{text, size, false, kWhite, kLeft + x, baseline + 0.1f * float(size)};
        made.letterSpacing = spacing;
        return made;
    };
    // A dash's middle: the underline's on its line's baseline, the strike's half
    // the size above.
    auto stroke = [&](float x, float middle, float width)
    {
        TextPiece made{"—", kSize, false, kWhite, kLeft + x, middle};
        made.strokeWidth = width;
        return made;
    };
    return {
        piece("Welcome to ", kSize, 0, kFirstBaseline, 1),
        piece("東京", kSize, 137.5f, kFirstBaseline, 5),
        piece(", ", kSize, 185, kFirstBaseline, 1),
        piece("とうきょう", kRubySize, 135, kFirstBaseline + float(kSize), 0),
        piece("underlined and struck text.", kSize, 0, kSecondBaseline, 1),
        stroke(0, kSecondBaseline, 118),
        stroke(174, kSecondBaseline + float(kSize) / 2.0f, 67),
    };
}

// ---- GL ----
GLuint CompileProgram(const char* fragment)
{
    static const char* const kVertex =
        "#version 300 es\n"
        "in highp vec2 position;\n"
        "in highp vec2 uv;\n"
        "in lowp vec4 colour;\n"
        "out highp vec2 texel;\n"
        "out lowp vec4 tint;\n"
        "void main() { gl_Position = vec4(position, 0.0, 1.0); texel = uv; tint = colour; }\n";
    auto shader = [](GLenum kind, const char* source)
    {
        const GLuint name = glCreateShader(kind);
        glShaderSource(name, 1, &source, nullptr);
        glCompileShader(name);
        return name;
    };
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, fragment));
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "uv");
    glBindAttribLocation(program, 2, "colour");
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE ? program : 0;
}

GLuint MakeTexture(GLenum format, int32_t width, int32_t height, const void* pixels, GLint filter)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

bool WritePPM(const std::string& path, int32_t width, int32_t height)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int32_t row = height - 1; row >= 0; --row)
        for (int32_t column = 0; column < width; ++column)
            std::fwrite(&rgba[(size_t(row) * size_t(width) + size_t(column)) * 4], 1, 3, file);
    return std::fclose(file) == 0;
}

// ---- Scenes ----
// What a frame draws: one vertex buffer, and draws of ranges of it, each with a
// program, a texture and blending or not.
// An indexed draw takes its triangles from the index list (first and count
// count indices); the others take the vertices in order. A draw may write its
// shape into the stencil instead of colours, or draw only where the stencil
// holds its value.
enum class StencilUse
{
    None,
    Write,
    Test
};

struct Stencil
{
    StencilUse use = StencilUse::None;
    GLint value = 0;
};

struct PlainDraw
{
    GLuint program = 0;
    GLuint texture = 0;
    GLint first = 0;
    GLsizei count = 0;
    bool blended = false;
    double pixels = 0;
    bool indexed = false;
    Stencil stencil;
};

struct PlainScene
{
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<PlainDraw> draws;
    GLuint textured = 0;
    GLuint tinted = 0;
    GLuint glyphs = 0;
    GLuint stencilled = 0;
    GLsizei drawnVertices = 0;
    GLsizei drawnIndices = 0;
    // The story's character, as its meshes.
    size_t characterMeshes = 0, characterVertices = 0, characterTriangles = 0;
    // The moon's quad, moved and faded each frame: its first vertex (-1: no
    // moon), its place at height 0 and the pixels of a unit.
    GLint moonFirst = -1;
    PixelRect moonAtZero{};
    float pixelsPerUnit = 0;

    // Adds a draw of the vertices added since the last draw of vertices.
    void Draw(GLuint program, GLuint texture, bool blended, double pixels)
    {
        draws.push_back(PlainDraw{program, texture, drawnVertices, GLsizei(vertices.size()) - drawnVertices, blended,
                                  pixels, false, Stencil{}});
        drawnVertices = GLsizei(vertices.size());
    }
    // Adds a draw of the indices added since the last indexed draw; their
    // vertices are no draw of their own.
    void DrawIndexed(GLuint program, GLuint texture, bool blended, double pixels, Stencil stencil = {})
    {
        draws.push_back(PlainDraw{program, texture, drawnIndices, GLsizei(indices.size()) - drawnIndices, blended,
                                  pixels, true, stencil});
        drawnIndices = GLsizei(indices.size());
        drawnVertices = GLsizei(vertices.size());
    }
    // The pixels of the draws that write colours (or only the blended ones).
    double Pixels(bool onlyBlended) const
    {
        double total = 0;
        for (const PlainDraw& draw : draws)
            total += draw.stencil.use != StencilUse::Write && (!onlyBlended || draw.blended) ? draw.pixels : 0.0;
        return total;
    }
    double StencilPixels() const
    {
        double total = 0;
        for (const PlainDraw& draw : draws)
            total += draw.stencil.use == StencilUse::Write ? draw.pixels : 0.0;
        return total;
    }
    bool UsesStencil() const
    {
        return std::any_of(draws.begin(), draws.end(),
                           [](const PlainDraw& draw) { return draw.stencil.use != StencilUse::None; });
    }
};

bool MakePrograms(PlainScene& scene, std::string& error)
{
    scene.textured = CompileProgram("#version 300 es\n"
                                    "uniform lowp sampler2D picture;\n"
                                    "in highp vec2 texel;\n"
                                    "out lowp vec4 colour;\n"
                                    "void main() { colour = texture(picture, texel); }\n");
    scene.tinted = CompileProgram("#version 300 es\n"
                                  "uniform lowp sampler2D picture;\n"
                                  "in highp vec2 texel;\n"
                                  "in lowp vec4 tint;\n"
                                  "out lowp vec4 colour;\n"
                                  "void main() { colour = texture(picture, texel) * tint; }\n");
    scene.glyphs = CompileProgram("#version 300 es\n"
                                  "uniform lowp sampler2D picture;\n"
                                  "in highp vec2 texel;\n"
                                  "in lowp vec4 tint;\n"
                                  "out lowp vec4 colour;\n"
                                  "void main() { colour = vec4(tint.rgb, tint.a * texture(picture, texel).a); }\n");
    // A clip shape: where its texture is at least half covered.
    scene.stencilled = CompileProgram("#version 300 es\n"
                                      "uniform lowp sampler2D picture;\n"
                                      "in highp vec2 texel;\n"
                                      "out lowp vec4 colour;\n"
                                      "void main()\n"
                                      "{\n"
                                      "    if (texture(picture, texel).a < 0.5)\n"
                                      "        discard;\n"
                                      "    colour = vec4(0.0);\n"
                                      "}\n");
    if (scene.textured == 0 || scene.tinted == 0 || scene.glyphs == 0 || scene.stencilled == 0)
    {
        error = "the programs do not build";
        return false;
    }
    return true;
}

void AddText(PlainScene& scene, const TextLine& text)
{
    scene.vertices.insert(scene.vertices.end(), text.quads.begin(), text.quads.end());
    scene.Draw(scene.glyphs, MakeTexture(GL_ALPHA, text.atlasWidth, text.atlasHeight, text.atlas.data(), GL_LINEAR),
               true, text.pixels);
}

// ---- The moon ----
// The sample's moon (SampleMoonPicture) as the player animates it, on its
// clock: the player shows a frame every second refresh (its default of 30
// frames a second), and the first frame is one frame's time in. Once risen, the
// moon's script cross-fades into its glow in kMoonFadeSeconds.
constexpr double kMoonFadeSeconds = 0.5;
constexpr double kRefreshesAPlayerFrame = 2.0;

// Both keys of each of the moon's curves have flat tangents.
double Eased(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

// The moon's height in units and its alpha at the frame.
std::pair<float, float> MoonAt(uint64_t frame, double refreshRate)
{
    const double seconds = double(frame + 1) * kRefreshesAPlayerFrame / refreshRate;
    const double risen = Eased(std::min(seconds / kSampleMoonRiseSeconds, 1.0));
    const float y = kSampleMoonRiseFromY + float(risen) * (kSampleMoonRiseToY - kSampleMoonRiseFromY);
    if (seconds <= kSampleMoonRiseSeconds)
        return {y, 1.0f};
    const double glowing = seconds - kSampleMoonRiseSeconds;
    const double phase = std::fmod(glowing, 2.0 * kSampleMoonGlowSeconds) / kSampleMoonGlowSeconds; // ping-pong
    const double glow = 1.0 + Eased(phase <= 1.0 ? phase : 2.0 - phase) * (kSampleMoonDimmestAlpha - 1.0);
    const double weight = std::min(glowing / kMoonFadeSeconds, 1.0);
    return {y, float(1.0 + weight * (glow - 1.0))};
}

// The sample's frame: the sky, the quad, the moon, the line of rich text and
// the novel text below it.
bool BuildSampleScene(float halfWidth, float halfHeight, PlainScene& scene, std::string& error)
{
    if (!MakePrograms(scene, error))
        return false;
    // The camera's view in pixels from the middle; a unit is this many pixels.
    const float pixelsPerUnit = halfHeight / kSampleCameraOrthographicSize;
    const SamplePicture sky = SampleSkyPicture();
    const SamplePicture marker = SampleMarkerPicture();
    const float skyHalfWidth = float(sky.width) / 2.0f / kSampleSkyPixelsPerUnit * pixelsPerUnit;
    const float skyHalfHeight = float(sky.height) / 2.0f / kSampleSkyPixelsPerUnit * pixelsPerUnit;
    const float quadHalf = kSampleQuadHalfSize * pixelsPerUnit;
    const PixelRect skyRect{-skyHalfWidth, -skyHalfHeight, skyHalfWidth, skyHalfHeight};
    const PixelRect quadRect{-quadHalf, -quadHalf, quadHalf, quadHalf};
    const PixelRect wholeTexture{0, 0, 1, 1};
    float lineWidth = 0;
    int32_t ascent = 0;
    const std::vector<TextPiece> pieces = SampleLinePieces(lineWidth, ascent, error);
    TextLine text;
    if (!error.empty() || !LayOutText(pieces, halfWidth, halfHeight, text, error))
        return false;

    AddQuad(scene.vertices, skyRect, wholeTexture, 0xFFFFFF, halfWidth, halfHeight);
    scene.Draw(scene.textured, MakeTexture(GL_RGBA, sky.width, sky.height, sky.rgba.data(), GL_LINEAR), false,
               OnScreen(skyRect, halfWidth, halfHeight));
    AddQuad(scene.vertices, quadRect, wholeTexture, 0xFFFFFF, halfWidth, halfHeight);
    scene.Draw(scene.textured, MakeTexture(GL_RGBA, marker.width, marker.height, marker.rgba.data(), GL_NEAREST), false,
               OnScreen(quadRect, halfWidth, halfHeight));
    AddText(scene, text);
    const SamplePicture moon = SampleMoonPicture();
    const float moonHalf = float(moon.width) / 2.0f / kSampleSkyPixelsPerUnit * pixelsPerUnit;
    scene.moonFirst = GLint(scene.vertices.size());
    scene.moonAtZero = PixelRect{kSampleMoonX * pixelsPerUnit - moonHalf, -moonHalf,
                                 kSampleMoonX * pixelsPerUnit + moonHalf, moonHalf};
    scene.pixelsPerUnit = pixelsPerUnit;
    AddQuad(scene.vertices, scene.moonAtZero, wholeTexture, 0xFFFFFF, halfWidth, halfHeight);
    scene.Draw(scene.tinted, MakeTexture(GL_RGBA, moon.width, moon.height, moon.rgba.data(), GL_LINEAR), true,
               OnScreen(scene.moonAtZero, halfWidth, halfHeight));
    TextLine novelText;
    if (!LayOutText(SampleNovelTextPieces(), halfWidth, halfHeight, novelText, error))
        return false;
    AddText(scene, novelText);
    return true;
}

// ---- The character ----
// The sample character's meshes, their vertices, texture coordinates and
// triangles read from its model, every parameter at its default and her arm
// hanging (the pose the story's idle motion keeps), placed through their
// deformers as the model places them: a warp maps its unit square by its grid's
// two triangles a cell, a rotation turns, scales and moves pixels to its
// origin. Canvas pixels, y down.
struct CharacterMesh
{
    std::string id;
    std::vector<std::string> clips; // the drawables whose shapes it is drawn within
    int32_t texture = 0;
    int32_t drawOrder = 0;
    std::vector<float> points;
    std::vector<float> uvs;
    std::vector<int32_t> indices;
};

// Where a deformer puts the points of what hangs on it, in canvas pixels.
struct Placement
{
    bool warp = false;
    int32_t columns = 0, rows = 0;
    std::vector<float> grid; // warp: its points on the canvas
    float originX = 0, originY = 0, angleDegrees = 0, scale = 1;

    void Place(float& x, float& y) const
    {
        if (!warp)
        {
            const float angle = angleDegrees * 3.14159265f / 180.0f, c = std::cos(angle) * scale,
                        s = std::sin(angle) * scale;
            const float px = x, py = y;
            x = originX + c * px - s * py;
            y = originY + s * px + c * py;
            return;
        }
        // The cell's two triangles; points past the grid follow its edge cell.
        const float P = float(columns) * x, Q = float(rows) * y;
        const int32_t i = std::clamp(int32_t(std::floor(P)), 0, columns - 1),
                      j = std::clamp(int32_t(std::floor(Q)), 0, rows - 1);
        const float tx = P - float(i), ty = Q - float(j);
        auto g = [&](int32_t a, int32_t b, int32_t axis) { return grid[size_t(2 * (a + b * (columns + 1)) + axis)]; };
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            const float value = tx + ty < 1.0f
                                    ? (1.0f - tx - ty) * g(i, j, axis) + tx * g(i + 1, j, axis) + ty * g(i, j + 1, axis)
                                    : (tx + ty - 1.0f) * g(i + 1, j + 1, axis) + (1.0f - tx) * g(i, j + 1, axis) +
                                          (1.0f - ty) * g(i + 1, j, axis);
            (axis == 0 ? x : y) = value;
        }
    }
};

// The keyform of the parameters' defaults (the nearest pivot of each, the first parameter fastest).
size_t DefaultKeyform(const std::vector<marot2d::PivotShape>& pivots, const std::vector<marot2d::ParamShape>& params)
{
    size_t index = 0, stride = 1;
    for (const marot2d::PivotShape& pivot : pivots)
    {
        float value = 0;
        for (const marot2d::ParamShape& param : params)
            if (param.id == pivot.param)
                value = param.defaultValue;
        size_t nearest = 0;
        for (size_t i = 1; i < pivot.values.size(); ++i)
            if (std::fabs(pivot.values[i] - value) < std::fabs(pivot.values[nearest] - value))
                nearest = i;
        index += nearest * stride;
        stride *= pivot.values.size();
    }
    return index;
}

// The ids of a mesh's clip list, written comma-separated.
std::vector<std::string> ClipList(const std::string& written)
{
    std::vector<std::string> ids;
    for (size_t start = 0; start < written.size();)
    {
        const size_t comma = std::min(written.find(',', start), written.size());
        if (comma > start)
            ids.push_back(written.substr(start, comma - start));
        start = comma + 1;
    }
    return ids;
}

std::vector<CharacterMesh> CharacterMeshes()
{
    const marot2d::ModelShape model = marot2d::SampleCharacterModel();
    // Deformers are placed once their targets are: a part's may hang on a later part's.
    std::map<std::string, Placement> placed{{"", Placement{}}};
    std::vector<const marot2d::DeformerShape*> waiting;
    for (const marot2d::PartShape& part : model.parts)
        for (const marot2d::DeformerShape& deformer : part.deformers)
            waiting.push_back(&deformer);
    auto placeThrough = [&](const std::string& target, float& x, float& y) { placed.at(target).Place(x, y); };
    while (!waiting.empty())
    {
        const size_t before = waiting.size();
        for (auto it = waiting.begin(); it != waiting.end();)
        {
            const marot2d::DeformerShape& deformer = **it;
            if (placed.count(deformer.target) == 0)
            {
                ++it;
                continue;
            }
            const size_t keyform = DefaultKeyform(deformer.pivots, model.params);
            Placement placement;
            placement.scale = placed.at(deformer.target).scale;
            if (deformer.forms.empty())
            {
                placement.warp = true;
                placement.columns = deformer.columns;
                placement.rows = deformer.rows;
                placement.grid = deformer.grids[keyform];
                for (size_t p = 0; p + 1 < placement.grid.size(); p += 2)
                    placeThrough(deformer.target, placement.grid[p], placement.grid[p + 1]);
            }
            else
            {
                // The origin on the canvas, and the turn its target gives a short step up from it.
                const marot2d::FormShape& form = deformer.forms[keyform];
                const float step = placed.at(deformer.target).warp ? -0.1f : -10.0f;
                float x = form.originX, y = form.originY, upX = form.originX, upY = form.originY + step;
                placeThrough(deformer.target, x, y);
                placeThrough(deformer.target, upX, upY);
                const float turned = std::atan2(step, 0.0f) - std::atan2(upY - y, upX - x);
                placement.originX = x;
                placement.originY = y;
                placement.angleDegrees = form.angle - turned * 180.0f / 3.14159265f;
                placement.scale *= form.scaleX;
            }
            placed[deformer.id] = std::move(placement);
            it = waiting.erase(it);
        }
        if (waiting.size() == before)
            break; // a target that no deformer names: its meshes are left out
    }
    std::vector<CharacterMesh> meshes;
    for (const marot2d::PartShape& part : model.parts)
    {
        if (part.id == marot2d::kSampleArmParts[1])
            continue;
        for (const marot2d::MeshShape& shape : part.meshes)
        {
            if (placed.count(shape.target) == 0)
                continue;
            const size_t keyform = DefaultKeyform(shape.pivots, model.params);
            CharacterMesh mesh{shape.id,
                               ClipList(shape.clip),
                               shape.texture,
                               shape.drawOrders[std::min(keyform, shape.drawOrders.size() - 1)],
                               shape.keyforms[keyform],
                               shape.uvs,
                               shape.indices};
            for (size_t p = 0; p + 1 < mesh.points.size(); p += 2)
                placeThrough(shape.target, mesh.points[p], mesh.points[p + 1]);
            meshes.push_back(std::move(mesh));
        }
    }
    std::stable_sort(meshes.begin(), meshes.end(),
                     [](const CharacterMesh& a, const CharacterMesh& b) { return a.drawOrder < b.drawOrder; });
    return meshes;
}

// The pixels whose centres the triangle covers, on a screen of that half size.
double TrianglePixels(const Vertex& a, const Vertex& b, const Vertex& c, float halfWidth, float halfHeight)
{
    auto px = [&](const Vertex& v) { return (v.x + 1.0f) * halfWidth; };
    auto py = [&](const Vertex& v) { return (v.y + 1.0f) * halfHeight; };
    const float ax = px(a), ay = py(a), bx = px(b), by = py(b), cx = px(c), cy = py(c);
    const float area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (area == 0.0f)
        return 0;
    const int32_t x0 = std::max(0, int32_t(std::floor(std::min({ax, bx, cx})))),
                  x1 = std::min(int32_t(2 * halfWidth), int32_t(std::ceil(std::max({ax, bx, cx})))),
                  y0 = std::max(0, int32_t(std::floor(std::min({ay, by, cy})))),
                  y1 = std::min(int32_t(2 * halfHeight), int32_t(std::ceil(std::max({ay, by, cy}))));
    auto edge = [&](float x0e, float y0e, float x1e, float y1e, float x, float y)
    { return ((x1e - x0e) * (y - y0e) - (y1e - y0e) * (x - x0e)) * (area > 0 ? 1.0f : -1.0f); };
    double covered = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
        {
            const float sx = float(x) + 0.5f, sy = float(y) + 0.5f;
            if (edge(ax, ay, bx, by, sx, sy) >= 0 && edge(bx, by, cx, cy, sx, sy) >= 0 &&
                edge(cx, cy, ax, ay, sx, sy) >= 0)
                covered += 1;
        }
    return covered;
}

// Where the sample novel's character sheet and its layer put her: the canvas
// 1.05 times its size, its middle 300 pixels left of the screen's, raised so
// that 0.38 of its height is at the screen's middle.
constexpr float kStudentScale = 1.05f, kStudentX = -300.0f, kStudentPivotY = 0.38f;

// Her meshes in draw order, blended, a draw for each run of meshes of one
// texture and one clip list. A clipped run is drawn within its clip drawables'
// shapes: they go into the stencil first under a value of that clip list's
// (their texture's transparent texels left out), and the run is drawn where the
// stencil holds it.
void AddCharacter(PlainScene& scene, float screenScale, float halfWidth, float halfHeight)
{
    const std::vector<marot2d::SampleTexture> textures = marot2d::SampleCharacterTextures();
    std::vector<GLuint> names;
    for (const marot2d::SampleTexture& texture : textures)
        names.push_back(MakeTexture(GL_RGBA, texture.width, texture.height, texture.rgba.data(), GL_LINEAR));
    const marot2d::ModelShape model = marot2d::SampleCharacterModel();
    const float middleX = kStudentX, middleY = kStudentScale * float(model.canvasHeight) * (0.5f - kStudentPivotY);
    const std::vector<CharacterMesh> meshes = CharacterMeshes();
    std::vector<uint16_t> bases;
    std::map<std::string, size_t> byId;
    for (const CharacterMesh& mesh : meshes)
    {
        byId.emplace(mesh.id, bases.size());
        bases.push_back(uint16_t(scene.vertices.size()));
        for (size_t p = 0; p + 1 < mesh.points.size(); p += 2)
        {
            // Canvas pixels to pixels from the screen's middle, y up.
            const float x =
                (middleX + (mesh.points[p] - float(model.canvasWidth) / 2.0f) * kStudentScale) * screenScale;
            const float y =
                (middleY - (mesh.points[p + 1] - float(model.canvasHeight) / 2.0f) * kStudentScale) * screenScale;
            scene.vertices.push_back(Vertex{x / halfWidth, y / halfHeight, mesh.uvs[p], mesh.uvs[p + 1], 1, 1, 1, 1});
        }
        scene.characterMeshes += 1;
        scene.characterVertices += mesh.points.size() / 2;
        scene.characterTriangles += mesh.indices.size() / 3;
    }
    // Adds the mesh's triangles to the index list; returns their pixels.
    auto addTriangles = [&](size_t m)
    {
        const CharacterMesh& mesh = meshes[m];
        double pixels = 0;
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        {
            for (size_t corner = 0; corner < 3; ++corner)
                scene.indices.push_back(uint16_t(bases[m] + mesh.indices[t + corner]));
            pixels += TrianglePixels(scene.vertices[bases[m] + size_t(mesh.indices[t])],
                                     scene.vertices[bases[m] + size_t(mesh.indices[t + 1])],
                                     scene.vertices[bases[m] + size_t(mesh.indices[t + 2])], halfWidth, halfHeight);
        }
        return pixels;
    };
    std::map<std::vector<std::string>, GLint> stencilValues;
    double pixels = 0;
    for (size_t m = 0; m < meshes.size(); ++m)
    {
        const CharacterMesh& mesh = meshes[m];
        if (!mesh.clips.empty() && (m == 0 || meshes[m - 1].clips != mesh.clips))
        {
            // A clip drawable that is not drawn (its part hidden) has no shape.
            const GLint value = stencilValues.emplace(mesh.clips, GLint(stencilValues.size() + 1)).first->second;
            for (const std::string& clip : mesh.clips)
                if (const auto found = byId.find(clip); found != byId.end())
                {
                    const double clipPixels = addTriangles(found->second);
                    scene.DrawIndexed(scene.stencilled, names.at(size_t(meshes[found->second].texture)), false,
                                      clipPixels, Stencil{StencilUse::Write, value});
                }
        }
        pixels += addTriangles(m);
        const bool runEnds =
            m + 1 == meshes.size() || meshes[m + 1].texture != mesh.texture || meshes[m + 1].clips != mesh.clips;
        if (runEnds)
        {
            const Stencil stencil =
                mesh.clips.empty() ? Stencil{} : Stencil{StencilUse::Test, stencilValues.at(mesh.clips)};
            scene.DrawIndexed(scene.tinted, names.at(size_t(mesh.texture)), true, pixels, stencil);
            pixels = 0;
        }
    }
}

// The novel's steady story frame on its 1334 x 750 design, scaled to the
// screen: the room; the student's meshes where she stands; the message window's panel with its Log button and the
// menu row's five buttons; the glyphs of the page, her name and the labels.
bool BuildStoryScene(float halfWidth, float halfHeight, PlainScene& scene, std::string& error)
{
    if (!MakePrograms(scene, error))
        return false;
    const float scale = halfHeight * 2.0f / float(kSampleNovelDesignHeight);
    // A rectangle of the design, given from its top left corner, y down.
    auto design = [&](float left, float top, float width, float height)
    {
        const float x = left - float(kSampleNovelDesignWidth) / 2.0f, y = float(kSampleNovelDesignHeight) / 2.0f - top;
        return PixelRect{x * scale, (y - height) * scale, (x + width) * scale, y * scale};
    };
    const PixelRect whole{0, 0, 1, 1};

    const SamplePicture room = SampleNovelPictures("")[0].second;
    const PixelRect roomRect = design(0, 0, float(kSampleNovelDesignWidth), float(kSampleNovelDesignHeight));
    AddQuad(scene.vertices, roomRect, whole, 0xFFFFFF, halfWidth, halfHeight);
    scene.Draw(scene.textured, MakeTexture(GL_RGBA, room.width, room.height, room.rgba.data(), GL_LINEAR), false,
               OnScreen(roomRect, halfWidth, halfHeight));

    AddCharacter(scene, scale, halfWidth, halfHeight);

    // The texts, at the window's and the buttons' places (baselines in the
    // design); the page's text spaced a pixel a letter, as the novel's text is.
    // A button's label is centred on it.
    auto at =
        [&](const char* text, int32_t size, uint32_t rgb, float x, float baseline, bool outlined, bool centred = false)
    {
        const PixelRect point = design(x, baseline, 0, 0);
        TextPiece piece{text,    int32_t(std::lround(float(size) * scale)), false, rgb, point.left, point.top, false,
                        outlined};
        piece.centred = centred;
        return piece;
    };
    std::vector<TextPiece> pieces{at("Student", 36, 0xFFD966, 44, 577, true),
                                  at("Good morning. Courage is 0.", 40, 0xFFFFFF, 44, 630, false),
                                  at("Log", 32, 0xFFFFFF, 1142 + 76, 573, true, true)};
    constexpr size_t kPageText = 1;
    pieces[kPageText].letterSpacing = scale;
    const char* const labels[5] = {"Skip", "Auto", "Save", "Load", "Config"};
    for (int32_t column = 0; column < 5; ++column)
        pieces.push_back(at(labels[column], 32, 0xFFFFFF, 22.0f + 120.0f * float(column) + 55.0f, 46, true, true));
    TextLine text;
    if (!LayOutText(pieces, halfWidth, halfHeight, text, error))
        return false;

    // The panels, sliced: the window's backdrop at its transparency, the
    // buttons, and the page-end icon a quarter of its width after the page's
    // last letter's advance, on its baseline.
    const SamplePicture panel =
        SampleRoundedPicture(SampleRoundedLook{{20, 28, 56, 200}, {230, 230, 240, 240}, 6.0f, 2.0f});
    const float border = kSampleSlicedBorder * scale, borderUV = kSampleSlicedBorder / float(kSampleRoundedSize);
    double panelPixels = 0;
    auto addPanel = [&](const PixelRect& at, uint32_t rgb, float alpha)
    {
        AddSlicedQuad(scene.vertices, at, border, borderUV, rgb, halfWidth, halfHeight, alpha);
        panelPixels += OnScreen(at, halfWidth, halfHeight);
    };
    addPanel(design(16, 526, 1302, 208), 0xFFFFFF, 0.7f);
    const float iconLeft = text.penEnds[kPageText] - pieces[kPageText].letterSpacing + 6.0f * scale;
    const float iconBottom = pieces[kPageText].baseline;
    addPanel(PixelRect{iconLeft, iconBottom, iconLeft + 24.0f * scale, iconBottom + 24.0f * scale}, 0xFFD966, 1.0f);
    addPanel(design(1142, 538, 152, 48), 0x99BFFF, 1.0f);
    for (int32_t column = 0; column < 5; ++column)
        addPanel(design(22.0f + 120.0f * float(column), 7, 110, 56), 0x99BFFF, 1.0f);
    scene.Draw(scene.tinted, MakeTexture(GL_RGBA, panel.width, panel.height, panel.rgba.data(), GL_LINEAR), true,
               panelPixels);
    AddText(scene, text);
    return true;
}

// The moon's quad where and as the frame shows it, written over its vertices.
void MoveMoon(const PlainScene& scene, uint64_t frame, double refreshRate, float halfWidth, float halfHeight)
{
    if (scene.moonFirst < 0)
        return;
    const auto [y, alpha] = MoonAt(frame, refreshRate);
    const float up = y * scene.pixelsPerUnit;
    const PixelRect& at = scene.moonAtZero;
    std::vector<Vertex> quad;
    AddQuad(quad, PixelRect{at.left, at.bottom + up, at.right, at.top + up}, PixelRect{0, 0, 1, 1}, 0xFFFFFF, halfWidth,
            halfHeight, alpha);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(size_t(scene.moonFirst) * sizeof(Vertex)),
                    GLsizeiptr(quad.size() * sizeof(Vertex)), quad.data());
}

void SetStencil(const Stencil& stencil)
{
    if (stencil.use == StencilUse::None)
    {
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return;
    }
    const bool write = stencil.use == StencilUse::Write;
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(write ? GL_ALWAYS : GL_EQUAL, stencil.value, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, write ? GL_REPLACE : GL_KEEP);
    glColorMask(!write, !write, !write, !write);
}

void DrawScene(const PlainScene& scene)
{
    bool blending = false;
    StencilUse stencilUse = StencilUse::None;
    for (const PlainDraw& draw : scene.draws)
    {
        if (draw.blended != blending)
        {
            (draw.blended ? glEnable : glDisable)(GL_BLEND);
            blending = draw.blended;
        }
        if (draw.stencil.use != StencilUse::None || stencilUse != StencilUse::None)
        {
            SetStencil(draw.stencil);
            stencilUse = draw.stencil.use;
        }
        glUseProgram(draw.program);
        glBindTexture(GL_TEXTURE_2D, draw.texture);
        if (draw.indexed)
            glDrawElements(GL_TRIANGLES, draw.count, GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(size_t(draw.first) * sizeof(uint16_t)));
        else
            glDrawArrays(GL_TRIANGLES, draw.first, draw.count);
    }
    if (blending)
        glDisable(GL_BLEND);
    if (stencilUse != StencilUse::None)
        SetStencil(Stencil{});
}

struct Options
{
    uint64_t frames = 600;
    UIScreenConfiguration screen;
    std::string ppm;
    bool pacedByClock = false;
    bool window = false;
    bool help = false;
    bool story = false;
};

bool ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--help")
            options.help = true;
        else if (argument == "--frames" && hasValue)
        {
            char* end = nullptr;
            options.frames = std::strtoull(argv[++i], &end, 10);
            if (*end != '\0' || options.frames <= kWarmUpFrames)
            {
                error = "--frames needs a number above 10";
                return false;
            }
        }
        else if (argument == "--screen" && hasValue)
        {
            if (!ParseScreenConfiguration(argv[++i], options.screen))
            {
                error = std::string("--screen needs WIDTHxHEIGHT or WIDTHxHEIGHT@SCALE, not '") + argv[i] + "'";
                return false;
            }
        }
        else if (argument == "--window")
            options.window = true;
        else if (argument == "--story")
            options.story = true;
        else if (argument == "--ppm" && hasValue)
            options.ppm = argv[++i];
        else if (argument == "--pacing")
        {
            const std::string pacing = hasValue ? argv[++i] : "";
            if (pacing != "clock" && pacing != "free")
            {
                error = "--pacing needs clock or free";
                return false;
            }
            options.pacedByClock = pacing == "clock";
        }
        else
        {
            error = "unknown option " + argument + " (see --help)";
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
        return Fail(error);
    if (options.help)
    {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // The player's screen: its points times its scale, a renderbuffer that a
    // layer of that size stores, on a context of the same kit; with a window,
    // the player's window backend shows the layer (made before the context, as
    // the player makes it).
    CAEAGLLayer layer;
    layer.pixelWidth = uint32_t(options.screen.width * options.screen.scale);
    layer.pixelHeight = uint32_t(options.screen.height * options.screen.scale);
    std::unique_ptr<SDLWindowBackend> window;
    if (options.window)
    {
        HeadlessConfiguration configuration;
        configuration.screen = options.screen;
        configuration.pacing = options.pacedByClock ? HeadlessPacing::Clock : HeadlessPacing::FreeRunning;
        configuration.pacingChosen = true;
        window = SDLWindowBackend::Create(std::move(configuration), error);
        if (!window)
            return Fail("--window: " + error);
        layer.window = window->MainScreenWindow();
        // The plain way: the window's OpenGL ES surface swapped.
        layer.window->sharedMemoryPresent = false;
    }
    std::shared_ptr<EAGLContext> context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
    if (!context || !EAGLContext::SetCurrentContext(context.get()))
        return Fail("no OpenGL ES 3 context");
    GLuint colour = 0, framebuffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    if (!context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &layer))
        return Fail("no screen renderbuffer");
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    const int32_t width = int32_t(layer.pixelWidth), height = int32_t(layer.pixelHeight);
    glViewport(0, 0, width, height);

    const float halfWidth = float(width) / 2.0f, halfHeight = float(height) / 2.0f;
    PlainScene scene;
    if (!(options.story ? BuildStoryScene(halfWidth, halfHeight, scene, error)
                        : BuildSampleScene(halfWidth, halfHeight, scene, error)))
        return Fail(error);
    // Clipped draws need a stencil beside the colours, cleared with them.
    GLbitfield cleared = GL_COLOR_BUFFER_BIT;
    if (scene.UsesStencil())
    {
        GLuint stencil = 0;
        glGenRenderbuffers(1, &stencil);
        glBindRenderbuffer(GL_RENDERBUFFER, stencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return Fail("no stencil for the screen's framebuffer");
        glClearStencil(0);
        cleared |= GL_STENCIL_BUFFER_BIT;
    }
    GLuint buffer = 0, array = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scene.vertices.size() * sizeof(Vertex)), scene.vertices.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    for (GLuint attribute = 0; attribute < 3; ++attribute)
        glEnableVertexAttribArray(attribute);
    GLuint indexBuffer = 0;
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(scene.indices.size() * sizeof(uint16_t)), scene.indices.data(),
                 GL_STATIC_DRAW);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.1f, 0.1f, 0.15f, 1.0f);

    double steadyStart = 0;
    timespec clockStart{};
    clock_gettime(CLOCK_MONOTONIC, &clockStart);
    for (uint64_t frame = 0; frame < options.frames; ++frame)
    {
        if (frame == kWarmUpFrames)
            steadyStart = ProcessCpuSeconds();
        glClear(cleared);
        MoveMoon(scene, frame, options.screen.refreshRate, halfWidth, halfHeight);
        DrawScene(scene);
        if (!options.ppm.empty() && frame + 1 == options.frames && !WritePPM(options.ppm, width, height))
            return Fail("cannot write " + options.ppm);
        if (!context->PresentRenderbuffer(GL_RENDERBUFFER))
            return Fail(layer.window ? "--window: " + layer.window->failure : "the present failed");
        if (window && !window->HandleWindowEvents())
            return Fail("--window: the window was closed");
        if (options.pacedByClock)
            WaitForRefresh(clockStart, frame, options.screen.refreshRate);
    }
    const uint64_t steadyFrames = options.frames - kWarmUpFrames;
    const double perFrame = (ProcessCpuSeconds() - steadyStart) / double(steadyFrames);

    std::printf("Frames: %llu drawn, %llu after %llu warm-up frames, %d x %d pixels\n",
                static_cast<unsigned long long>(options.frames), static_cast<unsigned long long>(steadyFrames),
                static_cast<unsigned long long>(kWarmUpFrames), width, height);
    std::printf("  processor time per frame    %9.3f us mean of %llu frames, the whole process\n", perFrame * 1e6,
                static_cast<unsigned long long>(steadyFrames));
    // With a window the present copies the frame into the window's picture.
    const long long copied =
        window ? static_cast<long long>(layer.window->picture.width) * layer.window->picture.height : 0;
    std::printf("  the frame: 1 render pass, %zu draw calls, %lld pixels cleared, %lld drawn, %lld blended, %lld "
                "copied%s\n",
                scene.draws.size(), static_cast<long long>(width) * height,
                static_cast<long long>(std::llround(scene.Pixels(false))),
                static_cast<long long>(std::llround(scene.Pixels(true))), copied, window ? " into the window" : "");
    if (scene.UsesStencil())
        std::printf("  the clips: %lld pixels of clip shapes written into the stencil (cleared with the colours), the "
                    "clipped draws tested against it\n",
                    static_cast<long long>(std::llround(scene.StencilPixels())));
    if (scene.characterMeshes > 0)
        std::printf("  the character: %zu meshes of the sample character's model, %zu vertices, %zu triangles, "
                    "indexed\n",
                    scene.characterMeshes, scene.characterVertices, scene.characterTriangles);
    return 0;
}
