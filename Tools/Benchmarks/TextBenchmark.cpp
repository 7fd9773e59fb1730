#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Misc/EngineClassList.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/NativeTextGenerator.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Laying out and meshing 10,000 characters of rich text with a dynamic font, with
// the glyph cache emptied before each run (cold), kept (warm: the same text and
// settings again) and kept with a new colour each run (a full layout), beside loading
// and rendering the same glyphs with FreeType alone: once each distinct glyph, and
// once every character of the text.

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
    const std::vector<TextRenderingPrivate::CharacterInfo> glyphs = gFont->GetCharacterCache();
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
    reporter.PrintComparisons({{"BM_TextLayoutCold", "BM_FreeTypeAlone"},
                               {"BM_TextLayoutCold", "BM_FreeTypeEveryCharacter"},
                               {"BM_TextLayoutWarm", "BM_TextLayoutCold"}},
                              "cold layout within 1.5x of FreeType alone; warm layout under 0.2x of the cold one");
    std::printf("\nheap allocations of one warm layout of %zu characters: %llu (goal: 0)\n", RichText().size(),
                static_cast<unsigned long long>(AllocationsOfWarmLayout()));
    TextRenderingPrivate::DestroyDynamicFont(gFont);
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
