#include "External/Platform/SystemInfo.h"
#include "Game/ADV/AdvAssembly.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/TextRendering/Font.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/NovelText/NovelTextScene.h"
#include "Tools/UI/UIDemoScripts.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

// A novel-text page of 2,000 characters (a ruby every 20 characters, two underlined
// spans), its glyphs already in the font texture: the full build (parse, glyph
// reads, line layout, ruby and strokes, click areas, vertices and mesh fill) beside
// the engine text generator laying out the same characters with the same font,
// size and width. Goal: within 3x. Then one reveal step (the length of view one
// further: a vertex build and a mesh fill): under 0.1 of the build, and no heap
// block, engine or managed (the vertex list comes from the pool).

namespace
{
constexpr int32_t kFontSize = 24;
constexpr float kWidth = 900, kHeight = 4000;
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

NovelTextObjects gNovel;
RovedEngine::UI::VertexHelper* gHelper = nullptr; // static storage: seen by the collector
RovedEngine::TextGenerator* gPlainGenerator = nullptr;
System::String* gPlainTexts[2] = {}; // two texts in turn: the engine keeps no layout from the run before
RovedEngine::TextGenerationSettings gPlainSettings{};

// Words of four to seven letters; every twentieth character starts a ruby over two
// base characters; two spans of 40 characters are underlined.
std::string PageText(std::string& plain)
{
    std::string tagged;
    const char* const words[] = {"story", "night", "lamp", "river", "quiet", "window", "letter", "garden"};
    int32_t count = 0, word = 0;
    while (count < 2000)
    {
        const std::string next = words[word++ % 8];
        for (size_t i = 0; i < next.size() && count < 2000; ++i, ++count)
        {
            if (count == 200 || count == 1200)
                tagged += "<u>";
            if (count % 20 == 0 && i + 1 < next.size())
            {
                tagged += "<ruby=abc>" + next.substr(i, 2) + "</ruby>";
                plain += next.substr(i, 2);
                ++i;
                ++count;
            }
            else
            {
                tagged += next[i];
                plain += next[i];
            }
            if (count == 239 || count == 1239)
                tagged += "</u>";
        }
        if (count < 2000)
        {
            tagged += ' ';
            plain += ' ';
            ++count;
        }
    }
    return tagged;
}

void FullBuild()
{
    gNovel.generator->SetAllDirty();
    gNovel.text->OnPopulateMesh(gHelper);
}

void BM_NovelTextBuild(benchmark::State& state)
{
    for (auto _ : state)
        FullBuild();
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(BM_NovelTextBuild)->Unit(benchmark::kMillisecond);

void BM_TextGeneratorPopulate(benchmark::State& state)
{
    int32_t turn = 0;
    for (auto _ : state)
    {
        gPlainGenerator->Invalidate();
        benchmark::DoNotOptimize(gPlainGenerator->Populate(gPlainTexts[turn++ & 1], gPlainSettings));
        // The vertices as the UI text reads them for its mesh.
        benchmark::DoNotOptimize(gPlainGenerator->get_vertices()->get_Count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(BM_TextGeneratorPopulate)->Unit(benchmark::kMillisecond);

void RevealStep()
{
    const int32_t length = gNovel.text->get_LengthOfView();
    gNovel.text->set_LengthOfView(length >= 2000 ? 1 : length + 1);
    gNovel.text->OnPopulateMesh(gHelper);
}

void BM_NovelTextRevealStep(benchmark::State& state)
{
    for (auto _ : state)
        RevealStep();
}
BENCHMARK(BM_NovelTextRevealStep)->Unit(benchmark::kMillisecond);

int64_t BlocksPerRevealStep()
{
    for (int32_t step = 0; step < 5; ++step)
        RevealStep();
    const uint64_t engineBefore = MemoryManager::GetThreadAllocationCount();
    const int64_t managedBefore = ri2var::ThreadManagedAllocationCount();
    RevealStep();
    return int64_t(MemoryManager::GetThreadAllocationCount() - engineBefore) +
           (ri2var::ThreadManagedAllocationCount() - managedBefore);
}

bool Quiet(int, const char*, va_list)
{
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("NovelTextBenchmark");
    SetConsoleOutputHook(&Quiet);
    PrepareUIDemoEngine(1920, 1080);
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    StartUIDemoGraphics();
    StartUIDemoScripts({&Zurad::kAdvAssembly});
    TextRenderingPrivate::InitializeFreeType();

    UIDemoScene scene;
    std::vector<UIDemoElement> elements;
    std::string error;
    if (!ParseUIDemoLayout("canvas main overlay\n", elements, error) || !scene.Build(elements, error))
    {
        std::fprintf(stderr, "NovelTextBenchmark: %s\n", error.c_str());
        return EXIT_FAILURE;
    }
    RovedEngine::Font* font = scene.LoadFont(kFontFile);
    if (font == nullptr ||
        !MakeNovelTextObject(scene, "main", font, kFontSize, 0, 0, kWidth, kHeight, gNovel, error))
    {
        std::fprintf(stderr, "NovelTextBenchmark: %s\n", font == nullptr ? "no font" : error.c_str());
        return EXIT_FAILURE;
    }
    std::string plain;
    gNovel.text->set_text(ri2var::StringNew(PageText(plain).c_str()));
    gHelper = ri2var::New<RovedEngine::UI::VertexHelper>();
    FullBuild(); // the glyphs go into the texture once
    std::printf("%d characters in %d lines, %d ruby groups, %d strokes\n",
                gNovel.generator->get_TextData()->get_Length(), gNovel.generator->get_Lines()->get_Count(),
                gNovel.generator->get_Extras()->get_RubyGroups()->get_Count(),
                gNovel.generator->get_Extras()->get_Strokes()->get_Count());

    gPlainTexts[0] = ri2var::StringNew(plain.c_str());
    gPlainTexts[1] = ri2var::StringNew((plain.substr(0, plain.size() - 1) + ".").c_str());
    gPlainGenerator = ri2var::New<RovedEngine::TextGenerator>();
    gPlainSettings = gNovel.text->BuildGenerationSettings(RovedEngine::Vector2{kWidth, kHeight});
    gPlainSettings.richText = false;
    gPlainSettings.horizontalMode = RovedEngine::HorizontalWrapMode::Wrap;
    gPlainSettings.verticalMode = RovedEngine::VerticalWrapMode::Overflow;

    gPlainGenerator->Populate(gPlainTexts[0], gPlainSettings);
    std::printf("the engine text generator: %d vertices, %d lines\n", gPlainGenerator->get_vertices()->get_Count(),
                gPlainGenerator->get_lineCount());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d cores\n", GetCPUCount());
    reporter.PrintComparisons({{"BM_NovelTextBuild", "BM_TextGeneratorPopulate"}},
                              "a full novel-text build within 3x of the engine text generator");
    reporter.PrintComparisons({{"BM_NovelTextRevealStep", "BM_NovelTextBuild"}},
                              "a reveal step under 0.1 of the full build");
    std::printf("a reveal step: %lld heap blocks, engine and managed (goal: 0)\n",
                static_cast<long long>(BlocksPerRevealStep()));
    return EXIT_SUCCESS;
}
