// A list view of 500 items: ListView::Reposition (the content's align group placing
// every item, the scroll switches, the centring) beside a plain loop writing the
// same anchors and anchored positions to the same rect transforms. Goal: within
// 2x. Then the heap blocks of a steady frame of the list and of a message window
// view following a revealed page (goal: none).

#include "External/Platform/PlatformTime.h"
#include "Game/ADV/UILib/ListView.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Tools/Adv/AdvToolFrames.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace UiListBenchmark
{
using namespace Zurad;
using RovedEngine::RectTransform;
using RovedEngine::Vector2;
using ri2var::Cast;

constexpr int kItems = 500;
constexpr int kRuns = 200;
constexpr float kItemHeight = 40.0f;
constexpr float kSpace = 4.0f;

RovedEngine::GameObject* RectObject(const char* name, RovedEngine::GameObject* parent)
{
    auto* object = ri2var::New<RovedEngine::GameObject>(Str(name));
    object->AddComponent<RectTransform>();
    if (parent != nullptr)
        object->get_transform()->SetParent(parent->get_transform(), false);
    return object;
}

// The best of three runs of the work, in processor seconds per call.
double Time(const std::function<void()>& work)
{
    double best = 0.0;
    for (int run = 0; run < 3; ++run)
    {
        const double before = GetThreadCpuSeconds();
        for (int i = 0; i < kRuns; ++i)
            work();
        const double seconds = (GetThreadCpuSeconds() - before) / kRuns;
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

int Run()
{
    StartAdvFrames("UiListBenchmark");
    // Static storage: the collector sees the roots.
    static ListView* list = nullptr;
    static ri2var::Array<RectTransform*>* rects = nullptr;

    RovedEngine::GameObject* view = RectObject("List", nullptr);
    Cast<RectTransform>(view->get_transform())->set_sizeDelta(Vector2{400, 300});
    RovedEngine::GameObject* content = RectObject("Content", view);
    auto* contentRect = Cast<RectTransform>(content->get_transform());
    contentRect->set_anchorMin(Vector2{0, 1});
    contentRect->set_anchorMax(Vector2{1, 1});
    contentRect->set_pivot(Vector2{0.5f, 1});
    auto* group = content->AddComponent<VerticalAlignGroup>();
    group->set_IsAutoResize(true);
    group->set_Space(kSpace);
    view->AddComponent<RovedEngine::UI::ScrollRect>()->set_content(contentRect);
    list = view->AddComponent<ListView>();
    list->set_ScrollType(1);
    RovedEngine::GameObject* prefab = RectObject("Item", nullptr);
    Cast<RectTransform>(prefab->get_transform())->set_sizeDelta(Vector2{400, kItemHeight});
    list->set_ItemPrefab(prefab);
    list->CreateItems(kItems, nullptr);
    rects = ri2var::NewArray<RectTransform*>(kItems);
    for (int i = 0; i < kItems; ++i)
        rects->Data()[i] = Cast<RectTransform>(list->get_Items()->get_Item(i)->get_transform());
    RunAdvFrame();

    const double reposition = Time([] { list->Reposition(); });
    const double plain = Time(
        []
        {
            float y = 0.0f;
            for (RectTransform* rect : *rects)
            {
                rect->set_anchorMin(Vector2{rect->get_anchorMin().x, 1});
                rect->set_anchorMax(Vector2{rect->get_anchorMax().x, 1});
                const float height = rect->get_rect().height;
                y -= height * 0.5f;
                rect->set_anchoredPosition(Vector2{rect->get_anchoredPosition().x, y});
                y -= height * 0.5f + kSpace;
            }
        });
    const int64_t steadyBlocks = AdvBlocksPerSteadyFrame();

    std::printf("a vertical list of %d items, %d repositions a run, best of 3\n", kItems, kRuns);
    std::printf("%-40s %10.1f us\n", "ListView::Reposition", reposition * 1e6);
    std::printf("%-40s %10.1f us (baseline)\n", "plain loop, same positions", plain * 1e6);
    const double ratio = plain > 0 ? reposition / plain : 0.0;
    std::printf("ratio %.2fx (goal: within 2x)\n", ratio);
    std::printf("heap blocks in a steady frame of the list: %lld (goal: 0)\n", static_cast<long long>(steadyBlocks));
    PrintBaselineDoes("a plain loop writing the same anchors and anchored positions to the same 500 rect transforms, "
                      "the writes ListView::Reposition also makes");
    return EXIT_SUCCESS;
}
} // namespace UiListBenchmark

int main()
{
    return UiListBenchmark::Run();
}
