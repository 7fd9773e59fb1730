// The recycling list of 10,000 rows of varying heights: Rebuild (the heights asked
// of the data source, the rows in view shown) and 100,000 FindRowAtY look-ups over
// the content, beside a plain prefix-sum array of the same heights searched with
// std::lower_bound. Goal: at most 1.5x. Then steady scrolling over pooled cells:
// the cells made and the heap blocks of a frame that scrolls one row (goal: none).

#include "External/ManagedRuntime/Runtime.h"
#include "External/Platform/PlatformTime.h"
#include "Game/App/Lists/RecyclingList.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Tools/Adv/AdvToolFrames.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace AppListBenchmark
{
using RovedEngine::RectTransform;
using RovedEngine::Vector2;
using ri2var::Cast;

constexpr int32_t kRows = 10000;
// The printed labels in Run spell out 100,000 look-ups and 10,000 heights as text, so a change to
// this constant or to kRows has to be made there too.
constexpr int32_t kLookUps = 100000;
constexpr float kSpacing = 10.0f;
constexpr float kViewHeight = 600.0f;

// The remainder runs from 0 to 60, so heights are whole numbers from 40 to 100: row 0 is 40, row 1
// is 77, and row 2 is 40 + 74 % 61 = 53. Because 37 and 61 share no factor, each run of 61 rows
// takes every height once. Both sides of the comparison call this function, so they search the
// same content.
float RowHeight(int32_t row)
{
    return 40.0f + float(row * 37 % 61);
}

// Rows of the heights above, each shown by a plain cell from the pool when it has one.
struct BenchRows : RovedEngine::MonoBehaviour
{
    // Serves both as the template to copy and as the source of the reuse identifier, so Run sets
    // it before it hands this object to the list as data source.
    App::RecyclingListCell* cellPrefab;
    // Goes up only when the pool had no cell to give. Run prints the difference between two
    // readings, never the total.
    int32_t createdCells;

    int32_t GetRowCount(App::RecyclingList*) { return kRows; }
    float GetRowHeight(App::RecyclingList*, int32_t row) { return RowHeight(row); }
    App::RecyclingListCell* GetCellForRow(App::RecyclingList* list, int32_t)
    {
        App::RecyclingListCell* cell = list->TakeReusableCell(cellPrefab->get_ReuseIdentifier());
        if (cell != nullptr)
            return cell;
        ++createdCells;
        return RovedEngine::Object::Instantiate(cellPrefab);
    }
    static void Describe(ri2var::ClassBuilder<BenchRows>& c)
    {
        using Self = BenchRows;
        // The C++ struct derives from MonoBehaviour alone; the data source interface is declared
        // here instead, which is why Run needs a reinterpret_cast to pass the object to the list.
        c.Name("AppListBenchmark", "BenchRows")
            .Parent<RovedEngine::MonoBehaviour>()
            .Implements<App::RecyclingListDataSource>()
            .RI2VAR_FIELD(cellPrefab)
            .RI2VAR_METHOD(GetRowCount)
            .RI2VAR_METHOD(GetRowHeight)
            .RI2VAR_METHOD(GetCellForRow);
    }
};

RovedEngine::GameObject* RectObject(const char* name, RovedEngine::GameObject* parent, Vector2 size)
{
    auto* object = ri2var::New<RovedEngine::GameObject>(ri2var::StringNew(name));
    auto* rect = object->AddComponent<RectTransform>();
    rect->set_sizeDelta(size);
    if (parent != nullptr)
        object->get_transform()->SetParent(parent->get_transform(), false);
    return object;
}

// The best of three runs of the work, in processor seconds.
double Best(const std::function<void()>& work)
{
    // The first run replaces this 0; otherwise std::min would keep it and every result would be 0.
    double best = 0.0;
    for (int run = 0; run < 3; ++run)
    {
        // Processor time of this thread only, so time spent waiting is left out.
        const double before = GetThreadCpuSeconds();
        work();
        const double seconds = GetThreadCpuSeconds() - before;
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// Positions spread over the content, the same for both sides.
std::vector<float> LookUpPositions(float contentHeight)
{
    std::vector<float> positions(kLookUps);
    // A fixed seed makes the positions the same from one run of the program to the next.
    uint32_t state = 12345;
    for (float& y : positions)
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state fit a float exactly, and dividing by 2^24 gives a fraction
        // from 0 to just under 1. A shifted value of 8,388,608, for example, gives 0.5 and lands
        // halfway down the content.
        y = float(state >> 8) / float(1 << 24) * contentHeight;
    }
    return positions;
}

int Run()
{
    StartAdvFrames("AppListBenchmark");
    // Static storage: the collector sees the roots.
    static App::RecyclingList* list = nullptr;
    static BenchRows* rows = nullptr;

    RovedEngine::GameObject* view = RectObject("List", nullptr, Vector2{400, kViewHeight});
    RovedEngine::GameObject* content = RectObject("Content", view, Vector2{0, 0});
    auto* contentRect = Cast<RectTransform>(content->get_transform());
    // Both anchors lie on the view's top edge and the pivot is the top left corner, so the content
    // grows downwards as its height increases.
    contentRect->set_anchorMin(Vector2{0, 1});
    contentRect->set_anchorMax(Vector2{1, 1});
    contentRect->set_pivot(Vector2{0, 1});
    // The plain prefix sums add the same spacing between rows; the two must agree for the look-ups
    // to match.
    content->AddComponent<RovedEngine::UI::VerticalLayoutGroup>()->set_spacing(kSpacing);
    auto* scroll = view->AddComponent<RovedEngine::UI::ScrollRect>();
    scroll->set_content(contentRect);
    scroll->set_horizontal(false);
    scroll->set_inertia(false);
    list = view->AddComponent<App::RecyclingList>();
    RovedEngine::GameObject* prefab = RectObject("Cell", nullptr, Vector2{400, 40});
    rows = view->AddComponent<BenchRows>();
    rows->cellPrefab = prefab->AddComponent<App::RecyclingListCell>();
    list->set_DataSource(reinterpret_cast<App::RecyclingListDataSource*>(rows));
    // The content was created with a height of 0. This frame runs before its height is read below,
    // since a height of 0 would put every look-up at position 0.
    RunAdvFrame();

    const std::vector<float> positions = LookUpPositions(contentRect->get_sizeDelta().y);
    // Volatile, so the compiler has to keep the look-ups whose sum is stored here.
    static volatile int64_t sink = 0;
    const double listSeconds = Best(
        [&]
        {
            list->Rebuild();
            int64_t sum = 0;
            for (float y : positions)
                sum += list->FindRowAtY(y);
            sink = sum;
        });
    const double plainSeconds = Best(
        [&]
        {
            // The array is allocated and filled inside the timed work, as Rebuild is on the other
            // side.
            std::vector<float> sums(kRows);
            float total = 0.0f;
            for (int32_t row = 0; row < kRows; ++row)
            {
                // Each entry is the bottom edge of its row, with the gap counted above it: 40 for
                // row 0, 40 + 77 + 10 = 127 for row 1, 190 for row 2. The first entry not below y
                // is then the row: 100 finds row 1, and 45, in the gap, also finds row 1.
                total += RowHeight(row) + (row > 0 ? kSpacing : 0.0f);
                sums[size_t(row)] = total;
            }
            int64_t sum = 0;
            // The clamp keeps a position that rounding puts past the last sum on row 9,999 instead
            // of one past the end.
            for (float y : positions)
                sum += std::min<int64_t>(std::lower_bound(sums.begin(), sums.end(), y) - sums.begin(), kRows - 1);
            sink = sum;
        });

    // Steady scrolling: one row's height a frame, down and back, once the pool is full.
    float y = 0.0f;
    auto scrollFrame = [&](int frame)
    {
        // Adds 55 for 200 frames and takes it away for the next 200, so y climbs to 11,000 and is
        // back at 0 after 400. The second loop can therefore start again at frame 0.
        y += (frame / 200) % 2 == 0 ? 55.0f : -55.0f;
        list->set_ScrollY(y);
        RunAdvFrame();
    };
    // A whole trip down and back before the counters are read, so that filling the pool is not
    // counted as steady scrolling.
    for (int frame = 0; frame < 400; ++frame)
        scrollFrame(frame);
    const int32_t cellsBefore = rows->createdCells;
    const uint64_t engineBefore = MemoryManager::GetThreadAllocationCount();
    const int64_t managedBefore = ri2var::ThreadManagedAllocationCount();
    constexpr int kSteadyFrames = 400;
    int32_t furthestRow = 0;
    for (int frame = 0; frame < kSteadyFrames; ++frame)
    {
        scrollFrame(frame);
        furthestRow = std::max(furthestRow, list->get_VisibleRowRange().start);
    }
    const int64_t engineBlocks = int64_t(MemoryManager::GetThreadAllocationCount() - engineBefore);
    const int64_t managedBlocks = ri2var::ThreadManagedAllocationCount() - managedBefore;
    // A list that stood still would also make no cells and no blocks, and so seem to meet the
    // goal. Since 61 rows with their gaps take 4,880, a scroll of 11,000 goes beyond row 122 and
    // clears this bound.
    if (furthestRow < 100)
    {
        std::fprintf(stderr, "AppListBenchmark: the list did not scroll\n");
        return EXIT_FAILURE;
    }

    std::printf("a recycling list of %d rows of 40 to 100, spacing %.0f, a %.0f-high view; best of 3\n", kRows,
                kSpacing, kViewHeight);
    std::printf("%-52s %10.1f us\n", "Rebuild + 100,000 FindRowAtY", listSeconds * 1e6);
    std::printf("%-52s %10.1f us (baseline)\n", "prefix sums + 100,000 std::lower_bound", plainSeconds * 1e6);
    std::printf("ratio %.2fx (goal: at most 1.5x)\n", plainSeconds > 0 ? listSeconds / plainSeconds : 0.0);
    PrintBaselineDoes("a plain prefix-sum array of the same 10,000 heights searched 100,000 times with "
                      "std::lower_bound, the sums and searches Rebuild and FindRowAtY also make");
    std::printf("steady scrolling, %d frames of one row each: %d cells made, %lld engine and %lld managed heap "
                "blocks (goal: 0); rows 0 to %d and back\n",
                kSteadyFrames, rows->createdCells - cellsBefore, static_cast<long long>(engineBlocks),
                static_cast<long long>(managedBlocks), furthestRow);
    return EXIT_SUCCESS;
}
} // namespace AppListBenchmark

int main()
{
    return AppListBenchmark::Run();
}
