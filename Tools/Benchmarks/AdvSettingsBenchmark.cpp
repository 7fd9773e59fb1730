#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Tools/Adv/AdvToolStartup.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// Booting the setting tables from a book of 20,000 setting rows: texture labels
// of one to eight pictures (continuation rows) with thumbnails, and sounds.
// The baseline is building the same sheets' grids alone (splitting the text
// into rows and cells); the boot builds those grids too and then reads every row
// into its table, making each named file's record. The goal: the boot within
// 3x of the grid parse. Both are printed as paired, interleaved runs first.

namespace
{
constexpr int kRows = 20000;

struct BookText
{
    std::string texture;
    std::string sound;
};

const BookText& Book()
{
    static const BookText book = []
    {
        BookText text;
        text.texture = "Label\tType\tFileName\tPivot\tScale\tConditional\tVersion\tThumbnail\tCgCategory\n";
        text.sound = "Label\tType\tFileName\tStreaming\tVersion\tTitle\n";
        int rows = 0;
        for (int label = 0; rows < kRows * 9 / 10; ++label)
        {
            int pictures = 1 + label % 8;
            std::string name = "ev" + std::to_string(label);
            text.texture += name + "\tEvent\t" + name + "_0\tBottom\t1.5\t\t1\tthumb" + std::to_string(label / 3) +
                            "\tChapter" + std::to_string(label % 5) + "\n";
            for (int p = 1; p < pictures; ++p)
                text.texture += "\t\t" + name + "_" + std::to_string(p) + "\t\t\tflag" + std::to_string(p) + "\t1\t\t\n";
            rows += pictures;
        }
        for (; rows < kRows; ++rows)
            text.sound += "se" + std::to_string(rows) + "\tSe\tse" + std::to_string(rows) + "\t\t1\t\n";
        return text;
    }();
    return book;
}

Zurad::AdvChapterData* ParseBook()
{
    using namespace Zurad;
    auto* chapter = ri2var::New<AdvChapterData>(Str("bench"));
    chapter->get_DataGridList()->Add(
        ri2var::New<StringGrid>(Str("book:Texture"), StringGridType::Tsv, Str(Book().texture)));
    chapter->get_DataGridList()->Add(ri2var::New<StringGrid>(Str("book:Sound"), StringGridType::Tsv, Str(Book().sound)));
    return chapter;
}

// A fresh asset-file manager, as a new run of the application has.
void NewFileManager()
{
    if (RovedEngine::Object::op_Implicit(Zurad::AssetFileManager::s_Instance))
        RovedEngine::Object::DestroyImmediate(Zurad::AssetFileManager::s_Instance->get_gameObject());
    Zurad::AssetFileManager::s_Instance = nullptr;
    ri2var::New<RovedEngine::GameObject>(Zurad::Str("Files"))->AddComponent<Zurad::AssetFileManager>();
}

Zurad::AdvSettingDataManager* BootBook()
{
    auto* settings = ri2var::New<Zurad::AdvSettingDataManager>();
    settings->AddChapter(ParseBook());
    settings->BootInit(Zurad::Str("Resources"));
    return settings;
}

void BM_GridParse(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseBook());
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void BM_SettingsBoot(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        NewFileManager();
        state.ResumeTiming();
        benchmark::DoNotOptimize(BootBook());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

BENCHMARK(BM_GridParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsBoot)->Unit(benchmark::kMillisecond);

double Milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}
} // namespace

int main(int argc, char** argv)
{
    StartAdvTool("AdvSettingsBenchmark", nullptr);
    NewFileManager();
    Zurad::AdvSettingDataManager* check = BootBook();
    int entries = check->get_TextureSetting()->get_Count() + check->get_SoundSetting()->get_Count();
    std::printf("book: %d setting rows, %d entries\n", kRows, entries);

    // Paired, interleaved rounds: the best of each.
    double parse = 1e30;
    double boot = 1e30;
    for (int round = 0; round < 5; ++round)
    {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ParseBook());
        parse = std::min(parse, Milliseconds(std::chrono::steady_clock::now() - start));
        NewFileManager();
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BootBook());
        boot = std::min(boot, Milliseconds(std::chrono::steady_clock::now() - start));
    }
    std::printf("settings boot %.1f ms beside the grid parse alone (baseline) %.1f ms: %.2fx (goal: at most 3x)\n", boot,
                parse, boot / parse);
    PrintBaselineDoes("the same sheets' text split into rows and cells, the grids the boot also builds before it reads "
                      "every row into its table");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
