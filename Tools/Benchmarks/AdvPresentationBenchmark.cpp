// 1,000 sprite nodes in 10 trees of depth 4 (100 nodes a tree), one root's colour
// and order changed each frame, 600 frames, beside 1,000 plain scripts, one per
// node, each multiplying its parent's colour and adding its parent's order when
// flagged and flagging its children. The nodes' frames must stay within 2x of
// the plain scripts' main-thread time. A steady frame of the nodes (nothing
// changed) must take no heap block.

#include "External/Platform/PlatformTime.h"
#include "Game/ADV/Lib/Node2D.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Tools/Adv/AdvToolFrames.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace AdvPresentationBenchmark
{
using namespace Zurad;
using RovedEngine::Color;

constexpr int kTrees = 10;
constexpr int kFrames = 600;
// Children per node at each depth: 1 + 3 + 12 + 84 = 100 nodes a tree.
constexpr int kBranching[] = {3, 4, 7};

// The baseline: what a node does, written as a plain script.
struct PlainNode : RovedEngine::MonoBehaviour
{
    PlainNode* _parent;
    System::Collections::Generic::List<PlainNode*>* _children;
    Color _localColor;
    Color _color;
    int32_t _localOrder;
    int32_t _order;
    bool _flagged;
    RovedEngine::SpriteRenderer* _renderer;

    void Update()
    {
        if (!_flagged)
            return;
        _flagged = false;
        const Color parentColor = _parent != nullptr ? _parent->_color : Color{1, 1, 1, 1};
        _color = Color{parentColor.r * _localColor.r, parentColor.g * _localColor.g, parentColor.b * _localColor.b,
                       parentColor.a * _localColor.a};
        _order = (_parent != nullptr ? _parent->_order : 0) + _localOrder;
        _renderer->set_color(_color);
        _renderer->set_sortingOrder(_order);
        for (PlainNode* child : *_children)
            child->_flagged = true;
    }
    static void Describe(ri2var::ClassBuilder<PlainNode>& c)
    {
        using Self = PlainNode;
        c.Name("AdvPresentationBenchmark", "PlainNode")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_FIELD(_parent)
            .RI2VAR_FIELD(_children)
            .RI2VAR_FIELD(_localColor)
            .RI2VAR_FIELD(_color)
            .RI2VAR_FIELD(_localOrder)
            .RI2VAR_FIELD(_order)
            .RI2VAR_FIELD(_flagged)
            .RI2VAR_FIELD(_renderer)
            .RI2VAR_METHOD(Update, ri2var::kMethodPrivate);
    }
};

RovedEngine::GameObject* NewSpriteObject(RovedEngine::GameObject* parent)
{
    auto* object = ri2var::New<RovedEngine::GameObject>(Str("Node"));
    if (parent != nullptr)
        object->get_transform()->SetParent(parent->get_transform());
    object->AddComponent<RovedEngine::SpriteRenderer>();
    return object;
}

// A tree below the object: its children, then theirs, to the given depth.
void GrowTree(RovedEngine::GameObject* parent, int depth, const std::function<void(RovedEngine::GameObject*)>& add)
{
    if (depth >= int(std::size(kBranching)))
        return;
    for (int i = 0; i < kBranching[depth]; ++i)
    {
        RovedEngine::GameObject* child = NewSpriteObject(parent);
        add(child);
        GrowTree(child, depth + 1, add);
    }
}

// The trees' roots as the kind of node; every object of the trees carries one.
template <typename T> ri2var::Array<T*>* MakeForest(const std::function<T*(RovedEngine::GameObject*)>& attach)
{
    auto* roots = ri2var::NewArray<T*>(kTrees);
    for (int tree = 0; tree < kTrees; ++tree)
    {
        RovedEngine::GameObject* root = NewSpriteObject(nullptr);
        roots->Data()[tree] = attach(root);
        GrowTree(root, 0, [&](RovedEngine::GameObject* object) { attach(object); });
    }
    return roots;
}

// A frame's root change: another colour and order for the frame's root.
Color FrameColor(int frame)
{
    return Color{0.5f + 0.5f * float(frame % 7) / 7.0f, 1.0f, 0.25f + 0.5f * float(frame % 5) / 5.0f, 1.0f};
}

// The main thread's time of the frames; the best of three runs, since a run
// lasts only some tens of milliseconds.
double TimeFrames(const std::function<void(int)>& change)
{
    double best = 0.0;
    for (int run = 0; run < 3; ++run)
    {
        double seconds = 0.0;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const double before = GetThreadCpuSeconds();
            change(frame);
            RunAdvFrame();
            seconds += GetThreadCpuSeconds() - before;
        }
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

int Run()
{
    StartAdvFrames("AdvPresentationBenchmark");
    // Static storage: the collector sees the roots.
    static ri2var::Array<Node2D*>* nodeRoots = nullptr;
    static ri2var::Array<PlainNode*>* plainRoots = nullptr;

    nodeRoots = MakeForest<Node2D>([](RovedEngine::GameObject* object) { return object->AddComponent<Node2D>(); });
    RunAdvFrame();
    const double nodeSeconds = TimeFrames(
        [](int frame)
        {
            Node2D* root = nodeRoots->Data()[frame % kTrees];
            root->set_Color(FrameColor(frame));
            root->set_LocalSortingOrder(frame);
        });
    const int64_t steadyBlocks = AdvBlocksPerSteadyFrame();
    for (Node2D* root : *nodeRoots)
        RovedEngine::Object::Destroy(root->get_gameObject());
    RunAdvFrame();

    plainRoots = MakeForest<PlainNode>(
        [](RovedEngine::GameObject* object)
        {
            auto* node = object->AddComponent<PlainNode>();
            node->_children = ri2var::New<System::Collections::Generic::List<PlainNode*>>();
            node->_localColor = Color{1, 1, 1, 1};
            node->_renderer = object->GetComponent<RovedEngine::SpriteRenderer>();
            RovedEngine::Transform* parent = object->get_transform()->get_parent();
            if (parent != nullptr)
            {
                node->_parent = parent->get_gameObject()->GetComponent<PlainNode>();
                node->_parent->_children->Add(node);
            }
            node->_flagged = true;
            return node;
        });
    RunAdvFrame();
    const double plainSeconds = TimeFrames(
        [](int frame)
        {
            PlainNode* root = plainRoots->Data()[frame % kTrees];
            root->_localColor = FrameColor(frame);
            root->_localOrder = frame;
            root->_flagged = true;
        });

    std::printf("1,000 sprite nodes in %d trees of depth 4, one root's colour and order changed a frame, %d frames\n",
                kTrees, kFrames);
    std::printf("%-40s %10.1f us/frame\n", "Node2D trees", nodeSeconds * 1e6 / kFrames);
    std::printf("%-40s %10.1f us/frame (baseline)\n", "plain scripts", plainSeconds * 1e6 / kFrames);
    const double ratio = plainSeconds > 0 ? nodeSeconds / plainSeconds : 0.0;
    std::printf("ratio %.2fx (goal: within 2x)\n", ratio);
    PrintBaselineDoes("1,000 plain scripts, one per node, each multiplying its parent's colour and adding its parent's "
                      "order when flagged and flagging its children, the propagation the nodes also make");
    std::printf("heap blocks in a steady frame of the nodes: %lld (goal: 0)\n", static_cast<long long>(steadyBlocks));
    return ratio <= 2.0 && steadyBlocks == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
} // namespace AdvPresentationBenchmark

int main()
{
    return AdvPresentationBenchmark::Run();
}
