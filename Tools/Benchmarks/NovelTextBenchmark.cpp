/*
 * Times a novel-text component's full mesh build and its one-character reveal step, beside a plain
 * build of the same page and the engine's text generator. main prepares the engine, a recording
 * graphics device and a one-canvas scene, sets the generated page on the component and builds it
 * once. It then copies the component's settings for the plain build and goes on only if both
 * builds agree. The benchmark functions take no inputs of their own: they read the file's globals,
 * so main must fill these before it runs them.
 */
#include "External/Platform/SystemInfo.h"
#include "Game/ADV/AdvAssembly.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/TextRendering/Font.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/PlainNovelTextBuild.h"
#include "Tools/NovelText/NovelTextScene.h"
#include "Tools/UI/UIDemoScripts.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A novel-text page of 2,000 characters (a ruby every 20 characters, two underlined
// spans), its glyphs already in the font texture: the full build (parse, glyph
// reads, line layout, ruby and strokes, click areas, vertices and mesh fill) beside
// the same build written plainly (below), whose records and mesh are checked to
// agree with the component's. Goal: within 3x. For reference, the engine text
// generator laying out the page's characters with rich text off (no tags, ruby,
// strokes, click areas or per-character records). Then one reveal step (the length of view one
// further: a vertex build and a mesh fill): under 0.1 of the build, and no heap
// block, engine or managed (the vertex list comes from the pool).

namespace
{
constexpr int32_t kFontSize = 24;
constexpr float kWidth = 900, kHeight = 4000;
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Filled by MakeNovelTextObject in main; everything below reaches the text component and its
// generator through it.
NovelTextObjects gNovel;
RovedEngine::UI::VertexHelper* gHelper = nullptr; // static storage: seen by the collector
RovedEngine::TextGenerator* gPlainGenerator = nullptr;
System::String* gPlainTexts[2] = {}; // two texts in turn: the engine keeps no layout from the run before
RovedEngine::TextGenerationSettings gPlainSettings{};

// Words of four to seven letters; every twentieth character starts a ruby over two
// base characters; two spans of 40 characters are underlined.
std::string PageText(std::string& plain)
{
    // The tagged and the plain string grow together, and count follows the characters of the plain
    // one, so tags never move the positions tested below.
    std::string tagged;
    const char* const words[] = {"story", "night", "lamp", "river", "quiet", "window", "letter", "garden"};
    int32_t count = 0, word = 0;
    while (count < 2000)
    {
        // The eight words with a space after each make a cycle of 50 characters, so the page is 40
        // cycles and its last character is a space.
        const std::string next = words[word++ % 8];
        for (size_t i = 0; i < next.size() && count < 2000; ++i, ++count)
        {
            // Underline tags are written only while a letter is being added, so their positions
            // must not fall on a space. Positions 200 and 1200 are the first letter of "story",
            // and 239 and 1239 lie inside "letter". Other words or lengths would move these
            // places.
            if (count == 200 || count == 1200)
                tagged += "<u>";
            // Both base characters must come from the same word. Position 20 is the "e" of "river"
            // and gives a ruby over "er"; position 60 is the last letter of "night" and stays
            // plain.
            if (count % 20 == 0 && i + 1 < next.size())
            {
                tagged += "<ruby=abc>" + next.substr(i, 2) + "</ruby>";
                plain += next.substr(i, 2);
                // The ruby took two letters and the loop header steps over only one, so the second
                // is counted here.
                ++i;
                ++count;
            }
            else
            {
                tagged += next[i];
                plain += next[i];
            }
            // Tested after the letter is added, so the closing tag follows character 239 and the
            // span covers 200 to 239, which is 40 characters.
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

// Kept between builds, so the vectors it holds can be used again and are not allocated afresh in
// each iteration.
PlainNovelTextBuild gPlain;
PlainNovelTextBuild::Settings gPlainBuildSettings{};
std::u16string gTaggedText;

void FullBuild()
{
    // Marks the generator dirty first, so that the mesh call has to build the whole page again and
    // not just refill from the last layout.
    gNovel.generator->SetAllDirty();
    gNovel.text->OnPopulateMesh(gHelper);
}

void BM_NovelTextBuild(benchmark::State& state)
{
    for (auto _ : state)
        FullBuild();
    // Counting 2,000 items an iteration makes the reported rate one of characters per second,
    // comparable across the three build benchmarks.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(BM_NovelTextBuild)->Unit(benchmark::kMillisecond);

void BM_PlainNovelTextBuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Takes the tagged text, not parsed records, so parsing is timed here as it is in the
        // component's build.
        gPlain.Build(gTaggedText, gPlainBuildSettings);
        benchmark::DoNotOptimize(gPlain.Indices().data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(BM_PlainNovelTextBuild)->Unit(benchmark::kMillisecond);

void BM_TextGeneratorPopulate(benchmark::State& state)
{
    int32_t turn = 0;
    for (auto _ : state)
    {
        // Invalidate and the change of text both keep the generator from answering with its last
        // layout. The low bit of turn picks text 0, 1, 0, 1 and so on.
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
    // Nothing is marked dirty here, unlike in FullBuild: only the length of view changes before
    // the mesh is filled again. The length goes 1,999, 2,000, then back to 1, so the step can be
    // repeated without end.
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

// Counts the heap blocks of a single reveal step on this thread, engine and managed together, as
// the difference of two counters read before and after it.
int64_t BlocksPerRevealStep()
{
    // Five uncounted steps come first, so that pools and buffers which fill on first use do not
    // show up in the count.
    for (int32_t step = 0; step < 5; ++step)
        RevealStep();
    const uint64_t engineBefore = MemoryManager::GetThreadAllocationCount();
    const int64_t managedBefore = ri2var::ThreadManagedAllocationCount();
    RevealStep();
    return int64_t(MemoryManager::GetThreadAllocationCount() - engineBefore) +
           (ri2var::ThreadManagedAllocationCount() - managedBefore);
}

// Reads the settings back from the live component, so that the plain build works from the same
// values and a change to the component's defaults reaches both. Only the width and height come
// from the constants that main also made the object with.
PlainNovelTextBuild::Settings PlainSettingsOf(RovedEngine::Font* font)
{
    Zurad::NovelText* text = gNovel.text;
    Zurad::NovelTextGenerator* generator = gNovel.generator;
    PlainNovelTextBuild::Settings settings{};
    // The plain build reads glyphs from the native font, so the managed wrapper is exchanged for
    // the native object behind it.
    settings.font = static_cast<TextRenderingPrivate::Font*>(ScriptingWrapperGetNativeSelf(ToScripting(font)));
    settings.fontSize = text->get_fontSize();
    settings.fontStyle = int32_t(text->get_fontStyle());
    settings.width = kWidth;
    settings.height = kHeight;
    settings.lineSpacing = text->get_lineSpacing();
    settings.letterSpacing = generator->get_LetterSpacing();
    settings.rubySizeScale = generator->get_RubySizeScale();
    settings.alignmentPivot = RovedEngine::UI::Text::AnchorPivot(text->get_alignment());
    settings.rectPivot = generator->get_CachedRectTransform()->get_pivot();
    settings.color = Zurad::NovelTextCharLayout::ToColor32(text->get_color());
    settings.dashChar = generator->get_DashChar();
    return settings;
}

// The plain build's records and mesh beside the component's: the parsed
// characters' places and widths, then every vertex of the mesh. Prints the first
// difference; false when there is one.
bool PlainBuildAgrees()
{
    // Leaves the component's records in the generator and its mesh in gHelper, where the
    // comparisons below read them.
    FullBuild();
    gPlain.Build(gTaggedText, gPlainBuildSettings);
    // Places and sizes may differ by up to 0.0001, as the two builds need not round their float
    // sums in the same order.
    auto differs = [](float a, float b) { return std::fabs(a - b) > 1e-4f; };
    Zurad::NovelTextCharList* records = gNovel.generator->get_Chars();
    for (int32_t i = 0; i < records->get_Count(); ++i)
    {
        Zurad::NovelTextCharLayout* c = records->get_Item(i);
        const PlainNovelTextBuild::Record& r = gPlain.Records()[size_t(i)];
        if (c->get_Char() != r.code || differs(c->x, r.x) || differs(c->y, r.y) || differs(c->width, r.width) ||
            differs(c->rubySpacing, r.rubySpacing))
        {
            std::printf("the plain build differs at character %d: (%g, %g) width %g, the component (%g, %g) width %g\n",
                        i, r.x, r.y, r.width, c->x, c->y, c->width);
            return false;
        }
    }
    // Vertex and index totals have to match before the loop below can pair vertices by their
    // position in the list.
    const int32_t count = gHelper->get_currentVertCount();
    if (size_t(count) != gPlain.Positions().size() ||
        size_t(gHelper->get_currentIndexCount()) != gPlain.Indices().size())
    {
        std::printf("the plain build makes %zu vertices, the component %d\n", gPlain.Positions().size(), count);
        return false;
    }
    for (int32_t v = 0; v < count; ++v)
    {
        RovedEngine::UIVertex vertex{};
        // Copies vertex v out of the helper into the local.
        gHelper->PopulateUIVertex(vertex, v);
        const RovedEngine::Vector3 p = gPlain.Positions()[size_t(v)];
        const RovedEngine::Vector2 uv = gPlain.Uv0s()[size_t(v)];
        const RovedEngine::Color32 color = gPlain.Colors()[size_t(v)];
        if (differs(p.x, vertex.position.x) || differs(p.y, vertex.position.y) || differs(uv.x, vertex.texCoord0.x) ||
            differs(uv.y, vertex.texCoord0.y) || color.r != vertex.color.r || color.a != vertex.color.a)
        {
            std::printf("the plain build differs at vertex %d: (%g, %g), the component (%g, %g)\n", v, p.x, p.y,
                        vertex.position.x, vertex.position.y);
            return false;
        }
    }
    std::printf("the plain build agrees with the component: %d records, %d vertices\n", records->get_Count(), count);
    return true;
}

// Console hook that ignores its message and returns false. The benchmark's own results are written
// with std::printf and do not pass through it.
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
    // Handed over by address, so it has to live as long as anything may draw; it is set before the
    // demo graphics and the scene start.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    StartUIDemoGraphics();
    StartUIDemoScripts({&Zurad::kAdvAssembly});
    TextRenderingPrivate::InitializeFreeType();

    UIDemoScene scene;
    std::vector<UIDemoElement> elements;
    std::string error;
    // The scene is built only if the layout parses, and whichever step fails leaves its reason in
    // error. The canvas is called "main", the name the text object is attached to below.
    if (!ParseUIDemoLayout("canvas main overlay\n", elements, error) || !scene.Build(elements, error))
    {
        std::fprintf(stderr, "NovelTextBenchmark: %s\n", error.c_str());
        return EXIT_FAILURE;
    }
    RovedEngine::Font* font = scene.LoadFont(kFontFile);
    // The font is tested first, so no text object is made without one. LoadFont is not given
    // error, hence the separate "no font" message.
    if (font == nullptr || !MakeNovelTextObject(scene, "main", font, kFontSize, 0, 0, kWidth, kHeight, gNovel, error))
    {
        std::fprintf(stderr, "NovelTextBenchmark: %s\n", font == nullptr ? "no font" : error.c_str());
        return EXIT_FAILURE;
    }
    std::string plain;
    const std::string tagged = PageText(plain);
    gNovel.text->set_text(ri2var::StringNew(tagged.c_str()));
    // Can only be made once the scripts are running, as it is a managed object.
    gHelper = ri2var::New<RovedEngine::UI::VertexHelper>();
    FullBuild(); // the glyphs go into the texture once
    std::printf("%d characters in %d lines, %d ruby groups, %d strokes\n",
                gNovel.generator->get_TextData()->get_Length(), gNovel.generator->get_Lines()->get_Count(),
                gNovel.generator->get_Extras()->get_RubyGroups()->get_Count(),
                gNovel.generator->get_Extras()->get_Strokes()->get_Count());

    gPlainTexts[0] = ri2var::StringNew(plain.c_str());
    // Same length as the first text, with the closing space turned into a full stop, so the two
    // differ in one character and cost about the same to lay out.
    gPlainTexts[1] = ri2var::StringNew((plain.substr(0, plain.size() - 1) + ".").c_str());
    gPlainGenerator = ri2var::New<RovedEngine::TextGenerator>();
    // Starts from the component's own settings for font, size and style, then turns off tags and
    // lets lines wrap at the width and run past the height, so that no characters are cut.
    gPlainSettings = gNovel.text->BuildGenerationSettings(RovedEngine::Vector2{kWidth, kHeight});
    gPlainSettings.richText = false;
    gPlainSettings.horizontalMode = RovedEngine::HorizontalWrapMode::Wrap;
    gPlainSettings.verticalMode = RovedEngine::VerticalWrapMode::Overflow;

    gTaggedText.assign(tagged.begin(), tagged.end()); // the page is ASCII
    gPlainBuildSettings = PlainSettingsOf(font);
    // Stops before any timing: a ratio against a baseline that makes a different mesh would mean
    // nothing.
    if (!PlainBuildAgrees())
        return EXIT_FAILURE;

    gPlainGenerator->Populate(gPlainTexts[0], gPlainSettings);
    std::printf("the engine text generator: %d vertices, %d lines\n", gPlainGenerator->get_vertices()->get_Count(),
                gPlainGenerator->get_lineCount());

    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so whatever is left is a mistyped option and ends
    // the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d cores\n", GetCPUCount());
    std::printf("\nbaseline: the same build written plainly (the page's tags parsed into plain records, glyphs read "
                "from the native font, lines broken under the default rules, ruby spread and placed, strokes cut at "
                "line ends as three-slice dashes, click spans collected, each record's vertices, the seven mesh "
                "streams filled), kept in vectors from build to build\n");
    // In each pair the measured benchmark comes first and its baseline second. Both names must
    // match the registered functions.
    reporter.PrintComparisons({{"BM_NovelTextBuild", "BM_PlainNovelTextBuild"}},
                              "a full novel-text build within 3x of the plain build",
                              "the same page parsed, its glyphs read, laid out in lines with its ruby and strokes, its "
                              "click areas and per-character records made and its vertices filled into a mesh, written "
                              "plainly, as the component's build does");
    // No goal text is passed, since this pair is printed for reference only.
    reporter.PrintComparisons(
        {{"BM_NovelTextBuild", "BM_TextGeneratorPopulate"}}, nullptr,
        "(the earlier baseline, for reference) the engine text generator laying out the page's characters with rich "
        "text off, with no tags, ruby, strokes, click areas or per-character records");
    reporter.PrintComparisons({{"BM_NovelTextRevealStep", "BM_NovelTextBuild"}},
                              "a reveal step under 0.1 of the full build",
                              "the component's own full build of the page, everything a reveal step may skip");
    // Counted after the timed runs, outside any benchmark loop, so the counter reads do not affect
    // the timings.
    std::printf("a reveal step: %lld heap blocks, engine and managed (goal: 0)\n",
                static_cast<long long>(BlocksPerRevealStep()));
    return EXIT_SUCCESS;
}
