#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/NativeTextGenerator.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Laying out and meshing 10,000 characters of rich text with a dynamic font, with
// the glyph cache emptied before each run (cold), kept (warm: the same text and
// settings again) and kept with a new colour each run (a full layout), beside loading
// and rendering the same glyphs with FreeType alone: once each distinct glyph, and
// once every character of the text. The cold layout's baseline does the same work
// plainly: each distinct glyph rendered with FreeType and copied into a texture on
// shelves, then one loop over the text reading its tags, placing each glyph,
// wrapping words at the width and writing four vertices and six indices for every
// character (of no area for spaces and tags, as the generator's), and, as the
// generator gives them, each character's cursor position and advance and a
// record of each line. For reference, the earlier form of that baseline, which
// meshes the text but records no characters or lines.

namespace
{
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TextRenderingPrivate::Font* gFont = nullptr;
std::vector<uint8_t> gFontBytes;

const std::string& RichText()
{
    static const std::string text = []
    {
        const std::string phrase = "<b>Bold</b> words, <color=#ff8000>orange</color> and <size=24>big</size> "
                                   "<i>slanted</i> text; 0123456789 ({[]}) quick brown fox jumps. ";
        std::string all;
        while (all.size() + phrase.size() <= 10000)
            all += phrase;
        return all;
    }();
    return text;
}

TextGenerationRequest Request()
{
    TextGenerationRequest request;
    request.fontSize = 16;
    request.richText = true;
    request.extents = Vector2f{800.0f, 100000.0f};
    return request;
}

void BM_TextLayoutCold(benchmark::State& state)
{
    NativeTextGenerator generator;
    for (auto _ : state)
    {
        state.PauseTiming();
        gFont->ResetCachedTexture();
        state.ResumeTiming();
        generator.Populate(RichText(), gFont, Request());
        benchmark::DoNotOptimize(generator.GetVertexCount());
    }
    state.counters["lines"] = double(generator.GetLines().size());
}

void BM_TextLayoutWarm(benchmark::State& state)
{
    NativeTextGenerator generator;
    generator.Populate(RichText(), gFont, Request());
    for (auto _ : state)
    {
        generator.Populate(RichText(), gFont, Request());
        benchmark::DoNotOptimize(generator.GetVertexCount());
    }
}

// Warm glyphs but a layout every time: the colour alternates, so the generator
// cannot keep its last results.
void BM_TextLayoutWarmNewColour(benchmark::State& state)
{
    NativeTextGenerator generator;
    TextGenerationRequest request = Request();
    generator.Populate(RichText(), gFont, request);
    for (auto _ : state)
    {
        request.color.r ^= 1;
        generator.Populate(RichText(), gFont, request);
        benchmark::DoNotOptimize(generator.GetVertexCount());
    }
}

// The glyphs of the text (character, size, style) as the cache holds them after a
// layout, each loaded and rendered with FreeType alone: synthetic styles through
// the same transform, no packing, no layout.
void BM_FreeTypeAlone(benchmark::State& state)
{
    NativeTextGenerator generator;
    gFont->ResetCachedTexture();
    generator.Populate(RichText(), gFont, Request());
    const std::vector<TextRenderingPrivate::CharacterInfo> glyphs(gFont->GetCharacterCache().begin(),
                                                                  gFont->GetCharacterCache().end());
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Memory_Face(library, gFontBytes.data(), FT_Long(gFontBytes.size()), 0, &face);
    for (auto _ : state)
    {
        for (const TextRenderingPrivate::CharacterInfo& glyph : glyphs)
        {
            FT_Matrix matrix{(glyph.style & 1) != 0 ? 0x14000 : 0x10000, (glyph.style & 2) != 0 ? 0x4000 : 0, 0,
                             0x10000};
            FT_Set_Transform(face, &matrix, nullptr);
            FT_Set_Char_Size(face, 0, FT_F26Dot6(glyph.size * 64), 72, 72);
            const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(glyph.index));
            if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) == 0)
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.counters["glyphs"] = double(glyphs.size());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Every character of the text (tags left out) loaded and rendered with FreeType
// alone in text order, as text drawn without a glyph cache would be.
void BM_FreeTypeEveryCharacter(benchmark::State& state)
{
    NativeTextGenerator generator;
    gFont->ResetCachedTexture();
    generator.Populate(RichText(), gFont, Request());
    std::vector<uint32_t> codes;
    const std::string& text = RichText();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '<')
            i = text.find('>', i);
        else if (text[i] != ' ')
            codes.push_back(uint8_t(text[i]));
    }
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Memory_Face(library, gFontBytes.data(), FT_Long(gFontBytes.size()), 0, &face);
    FT_Set_Char_Size(face, 0, 16 * 64, 72, 72);
    for (auto _ : state)
    {
        for (uint32_t code : codes)
        {
            const FT_UInt index = FT_Get_Char_Index(face, code);
            if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) == 0)
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.counters["glyphs"] = double(codes.size());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// ---- The plain cold layout ----

// A glyph as the plain loop keeps it: its quad from the pen, its texture cell and advance.
struct PlainGlyph
{
    float left = 0, top = 0, right = 0, bottom = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
};

constexpr int32_t kPlainTextureSize = 512;
constexpr int32_t kBigSize = 24;

// Table slot of a character of a size (16 or 24) and style (bold 1, italic 2).
size_t PlainSlot(uint32_t code, int32_t size, int32_t style)
{
    return size_t((size == kBigSize ? 512 : 0) + style * 128 + int32_t(code & 127));
}

struct PlainLayout
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<TextRenderingPrivate::CharacterInfo> glyphs;
    std::vector<PlainGlyph> table = std::vector<PlainGlyph>(1024);
    std::vector<uint8_t> texture = std::vector<uint8_t>(size_t(kPlainTextureSize) * kPlainTextureSize);
    std::vector<UIVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<UICharInfo> characters;
    std::vector<UILineInfo> lines;
    // Off for the earlier form of this baseline, kept for reference: the mesh
    // alone, no character or line records.
    bool recordCharacters = true;

    // Renders every glyph and copies its bitmap into the texture, shelf by shelf.
    void RenderGlyphs()
    {
        int32_t x = 0, y = 0, shelf = 0;
        for (const TextRenderingPrivate::CharacterInfo& glyph : glyphs)
        {
            const int32_t size = glyph.size == 0 ? 16 : glyph.size;
            FT_Matrix matrix{(glyph.style & 1) != 0 ? 0x14000 : 0x10000, (glyph.style & 2) != 0 ? 0x4000 : 0, 0,
                             0x10000};
            FT_Set_Transform(face, &matrix, nullptr);
            FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64), 72, 72);
            const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(glyph.index));
            if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) != 0 ||
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
                continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            const int32_t width = int32_t(bitmap.width), height = int32_t(bitmap.rows);
            if (x + width > kPlainTextureSize)
            {
                x = 0;
                y += shelf + 1;
                shelf = 0;
            }
            for (int32_t row = 0; row < height && y + row < kPlainTextureSize; ++row)
                std::memcpy(&texture[size_t(y + row) * kPlainTextureSize + size_t(x)],
                            bitmap.buffer + ptrdiff_t(row) * bitmap.pitch, size_t(width));
            PlainGlyph& out = table[PlainSlot(uint32_t(glyph.index), size, glyph.style)];
            out.left = float(face->glyph->bitmap_left);
            out.top = -float(face->glyph->bitmap_top);
            out.right = out.left + float(width);
            out.bottom = out.top + float(height);
            out.u0 = float(x) / kPlainTextureSize;
            out.v0 = float(y) / kPlainTextureSize;
            out.u1 = float(x + width) / kPlainTextureSize;
            out.v1 = float(y + height) / kPlainTextureSize;
            out.advance = float(face->glyph->advance.x) / 64.0f;
            x += width + 1;
            shelf = std::max(shelf, height);
        }
    }

    // A character that shows nothing (a tag's, a space) still has its quad, of no area.
    void AddEmptyQuad(float x, float y, ColorRGBA8 color, float advance)
    {
        if (recordCharacters)
            characters.push_back(UICharInfo{{x, y}, advance});
        const uint16_t base = uint16_t(vertices.size());
        UIVertex vertex;
        vertex.position = Vector3f{x, y, 0};
        vertex.color = color;
        for (int k = 0; k < 4; ++k)
            vertices.push_back(vertex);
        for (uint16_t corner : {1, 2, 0, 2, 3, 0})
            indices.push_back(uint16_t(base + corner));
    }

    // One pass over the text, four vertices and a cursor a character: tags
    // change the size, style and colour; words that pass the width move to the
    // next line with their vertices and cursors, and the line is recorded.
    void Lay(const std::string& text, float width)
    {
        constexpr int32_t kLineHeight = 20;
        vertices.clear();
        indices.clear();
        characters.clear();
        lines.clear();
        if (recordCharacters)
            lines.push_back(UILineInfo{0, kLineHeight, 0.0f});
        int32_t size = 16, style = 0;
        ColorRGBA8 color{255, 255, 255, 255};
        float penX = 0, penY = 0, wordX = 0;
        size_t wordVertex = 0;
        for (size_t i = 0; i < text.size(); ++i)
        {
            const char c = text[i];
            if (c == '<')
            {
                const size_t end = text.find('>', i);
                const std::string_view tag(text.data() + i + 1, end - i - 1);
                if (tag == "b")
                    style |= 1;
                else if (tag == "/b")
                    style &= ~1;
                else if (tag == "i")
                    style |= 2;
                else if (tag == "/i")
                    style &= ~2;
                else if (tag.substr(0, 5) == "size=")
                    size = std::atoi(tag.data() + 5);
                else if (tag == "/size")
                    size = 16;
                else if (tag.substr(0, 6) == "color=")
                    color = ColorRGBA8(255, 128, 0, 255);
                else if (tag == "/color")
                    color = ColorRGBA8(255, 255, 255, 255);
                for (; i <= end; ++i)
                    AddEmptyQuad(penX, penY, color, 0.0f);
                --i;
                continue;
            }
            const PlainGlyph& glyph = table[PlainSlot(uint8_t(c), size, style)];
            if (c == ' ')
            {
                AddEmptyQuad(penX, penY, color, glyph.advance);
                penX += glyph.advance;
                wordX = penX;
                wordVertex = vertices.size();
                continue;
            }
            if (penX + glyph.advance > width && wordX > 0)
            {
                const float dx = -wordX, dy = float(kLineHeight);
                for (size_t v = wordVertex; v < vertices.size(); ++v)
                {
                    vertices[v].position.x += dx;
                    vertices[v].position.y -= dy;
                }
                for (size_t k = wordVertex / 4; k < characters.size(); ++k)
                {
                    characters[k].cursorPos.x += dx;
                    characters[k].cursorPos.y -= dy;
                }
                penX += dx;
                penY -= dy;
                wordX = 0;
                if (recordCharacters)
                    lines.push_back(UILineInfo{int32_t(wordVertex / 4), kLineHeight, penY});
            }
            if (recordCharacters)
                characters.push_back(UICharInfo{{penX, penY}, glyph.advance});
            const uint16_t base = uint16_t(vertices.size());
            const Vector3f corners[4] = {{penX + glyph.left, penY - glyph.top, 0},
                                         {penX + glyph.right, penY - glyph.top, 0},
                                         {penX + glyph.right, penY - glyph.bottom, 0},
                                         {penX + glyph.left, penY - glyph.bottom, 0}};
            const Vector2f uvs[4] = {{glyph.u0, glyph.v0}, {glyph.u1, glyph.v0}, {glyph.u1, glyph.v1}, {glyph.u0, glyph.v1}};
            for (int k = 0; k < 4; ++k)
            {
                UIVertex vertex;
                vertex.position = corners[k];
                vertex.color = color;
                vertex.uv0 = uvs[k];
                vertices.push_back(vertex);
            }
            for (uint16_t corner : {1, 2, 0, 2, 3, 0})
                indices.push_back(uint16_t(base + corner));
            penX += glyph.advance;
        }
    }
};

void RunFreeTypeAndPlainLayout(benchmark::State& state, bool recordCharacters)
{
    PlainLayout plain;
    plain.recordCharacters = recordCharacters;
    NativeTextGenerator generator;
    gFont->ResetCachedTexture();
    generator.Populate(RichText(), gFont, Request());
    plain.glyphs.assign(gFont->GetCharacterCache().begin(), gFont->GetCharacterCache().end());
    FT_Init_FreeType(&plain.library);
    FT_New_Memory_Face(plain.library, gFontBytes.data(), FT_Long(gFontBytes.size()), 0, &plain.face);
    plain.vertices.reserve(RichText().size() * 4);
    plain.indices.reserve(RichText().size() * 6);
    plain.characters.reserve(RichText().size());
    plain.lines.reserve(RichText().size());
    for (auto _ : state)
    {
        plain.RenderGlyphs();
        plain.Lay(RichText(), Request().extents.x);
        benchmark::DoNotOptimize(plain.vertices.data());
        benchmark::DoNotOptimize(plain.characters.data());
        benchmark::DoNotOptimize(plain.lines.data());
        benchmark::DoNotOptimize(plain.texture.data());
    }
    state.counters["vertices"] = double(plain.vertices.size());
    state.counters["lines"] = double(plain.lines.size());
    FT_Done_Face(plain.face);
    FT_Done_FreeType(plain.library);
}

void BM_FreeTypeAndPlainLayout(benchmark::State& state)
{
    RunFreeTypeAndPlainLayout(state, true);
}

void BM_FreeTypeAndPlainMeshOnly(benchmark::State& state)
{
    RunFreeTypeAndPlainLayout(state, false);
}

// Heap allocations of one warm layout.
uint64_t AllocationsOfWarmLayout()
{
    NativeTextGenerator generator;
    generator.Populate(RichText(), gFont, Request());
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    generator.Populate(RichText(), gFont, Request());
    return MemoryManager::GetThreadAllocationCount() - before;
}

BENCHMARK(BM_TextLayoutCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLayoutWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLayoutWarmNewColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeEveryCharacter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeAndPlainLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeAndPlainMeshOnly)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("TextBenchmark");
    RegisterAllClasses();
    RunClassRegistrations();
    TextRenderingPrivate::InitializeFreeType();

    std::ifstream file(kFontFile, std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "TextBenchmark: %s is missing (fonts-dejavu-core)\n", kFontFile);
        return EXIT_FAILURE;
    }
    gFontBytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    gFont = TextRenderingPrivate::CreateDynamicFont(gFontBytes, 16, {"DejaVu Sans"});

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_TextLayoutCold", "BM_FreeTypeAndPlainLayout"},
                               {"BM_TextLayoutCold", "BM_FreeTypeAlone"},
                               {"BM_TextLayoutCold", "BM_FreeTypeEveryCharacter"},
                               {"BM_TextLayoutWarm", "BM_TextLayoutCold"}},
                              "cold layout within 1.5x of FreeType with a plain layout loop (the glyphs rendered "
                              "and packed, the text laid out and meshed, its characters and lines recorded); warm "
                              "layout under 0.2x of the cold one",
                              "each distinct glyph rendered with FreeType and packed into a texture, then one loop "
                              "reading the tags, placing, wrapping and meshing every character and recording its "
                              "cursor, advance and lines, as the cold layout does; FreeType alone loads and renders "
                              "the glyphs the layout also renders");
    reporter.PrintComparisons({{"BM_TextLayoutCold", "BM_FreeTypeAndPlainMeshOnly"}}, nullptr,
                              "(the earlier baseline, for reference) the same glyphs rendered and packed and the text "
                              "laid out and meshed, as the cold layout does, without its character and line records");
    std::printf("\nheap allocations of one warm layout of %zu characters: %llu (goal: 0)\n", RichText().size(),
                static_cast<unsigned long long>(AllocationsOfWarmLayout()));
    TextRenderingPrivate::DestroyDynamicFont(gFont);
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
