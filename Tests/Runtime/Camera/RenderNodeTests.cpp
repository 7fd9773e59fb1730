// Render nodes, their queue and what renderers write into them.
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using RenderNodeTest = RenderingTest;

// Shared material data that counts its releases.
class CountedMaterialData : public ThreadSharedObject
{
};

// The cleanup callback is a free function, so its count lives here, and a test that uses it sets
// it back to zero first.
int gCleanupCalls = 0;
void CountCleanup(RenderNodeQueue&, int32_t)
{
    ++gCleanupCalls;
}

std::vector<std::string> NodeNames(const RenderNodeQueue& queue)
{
    // Each node must have a Renderer behind it, since the pointer is cast and used unchecked.
    // Nodes appended by QueueNodeSource have none and must not be passed through here.
    std::vector<std::string> names;
    for (int32_t i = 0; i < queue.GetNodeCount(); ++i)
        names.push_back(static_cast<Renderer*>(queue.GetNode(i).renderer)->GetGameObject().GetName());
    return names;
}

// Renderer type 3 prepares in jobs only the renderers named "J...", leaving the
// others to the generic path; its main-thread preparer takes runs whole.
int32_t PrepareNamedInJob(RenderNodePreparationRun& run)
{
    // Each position in the half-open range from first to end is either prepared or deferred.
    // Returning the end reports the whole run as dealt with.
    for (int32_t i = run.GetFirst(); i < run.GetEnd(); ++i)
    {
        if (static_cast<Renderer&>(run.GetRenderer(i)).GetGameObject().GetName()[0] == 'J')
            run.PrepareRenderNode(i);
        else
            run.DeferToGenericPath(i);
    }
    return run.GetEnd();
}

int32_t PrepareOnMainThread(RenderNodePreparationRun& run)
{
    for (int32_t i = run.GetFirst(); i < run.GetEnd(); ++i)
        run.PrepareRenderNode(i);
    return run.GetEnd();
}

// A material system where every material is built, except instance ID 77: its
// data is not ready, so only the main thread (which builds it) can take it.
constexpr int32_t kMaterialNotReady = 77;
// Set while a ReadyMaterialsScope is alive. The functions below use it without a check, so they
// may be called only within such a scope.
CountedMaterialData* gReadyData = nullptr;

ThreadSharedObject* AcquireReadyData(int32_t, int32_t& customRenderQueue)
{
    // The material ID is ignored, so this main-thread path also serves the material that is not
    // ready for jobs.
    customRenderQueue = 2000;
    // The reference added here belongs to the caller. Each material entry of a node therefore adds
    // one to the count, which is what the tests measure.
    gReadyData->AddRef();
    return gReadyData;
}
ThreadSharedObject* AcquireDefaultData()
{
    gReadyData->AddRef();
    return gReadyData;
}
bool TryAcquireReadyDataInJob(int32_t materialInstanceID, int32_t& customRenderQueue, ThreadSharedObject*& data)
{
    // A refusal must leave the caller with nothing to release: the pointer is null and no
    // reference has been added.
    data = nullptr;
    if (materialInstanceID == kMaterialNotReady)
        return false;
    // ID 0 stands for an empty slot, which succeeds with the default data and a queue of -1. So ID
    // 0 gives -1, ID 5 gives 2000, and ID 77 has already returned false.
    customRenderQueue = materialInstanceID != 0 ? 2000 : -1;
    gReadyData->AddRef();
    data = gReadyData;
    return true;
}
const RenderNodeMaterialSource kReadyMaterials{&AcquireReadyData, &AcquireDefaultData, &TryAcquireReadyDataInJob};

// Installs the material system above for one test.
class ReadyMaterialsScope
{
public:
    // Declare it first in a test, so that it is destroyed last, after the queues and culling
    // results whose nodes may still hold references to the data.
    ReadyMaterialsScope()
    {
        gReadyData = new CountedMaterialData; // one reference, the test's
        SetRenderNodeMaterialSource(&kReadyMaterials);
    }
    ~ReadyMaterialsScope()
    {
        // The source goes before the data, so nothing can ask for materials once the data has been
        // given up.
        SetRenderNodeMaterialSource(nullptr);
        gReadyData->ReleaseSelfDeleting();
        gReadyData = nullptr;
    }
};
} // namespace

// The layer value fills the upper 16 bits and the order the lower 16, each shifted up by 0x8000 so
// that negative numbers sort below positive ones as unsigned. For layer -1 and order -5 that is
// 0x7FFF and 0x7FFB, together 0x7FFF7FFB.
TEST(RendererSortKeyTest, OrdersByLayerValueThenOrderAsUnsignedNumbers)
{
    const struct
    {
        int16_t layerValue, order;
        uint32_t key;
    } cases[] = {{-1, -5, 0x7FFF7FFBu}, {0, 0, 0x80008000u}, {1, 0, 0x80018000u}, {0, 32767, 0x8000FFFFu}};
    for (const auto& test : cases)
        EXPECT_EQ(test.key, ComputeRendererSortKey(test.layerValue, test.order)) << test.layerValue << " " << test.order;
    // The layer outweighs any order: 0x7FFF8064 is below 0x80007F9C although 100 is greater than
    // -100.
    EXPECT_LT(ComputeRendererSortKey(-1, 100), ComputeRendererSortKey(0, -100));
}

// Five visible renderers yield four nodes. The job takes J1 and J4 and defers the rest, then the
// main thread adds M0 and M3 behind them. Within each group the scene order is kept.
TEST_F(RenderNodeTest, QueuesHoldNoHolesAndJobPreparedNodesComeFirst)
{
    const ReadyMaterialsScope materials;
    Camera& camera = MakeCamera("Main");
    MakeRenderer("M0", Vector3f{0.0f, 0.0f, 5.0f});
    MakeRenderer("J1", Vector3f{0.5f, 0.0f, 5.0f});
    TestRenderer& empty = MakeRenderer("Empty", Vector3f{1.0f, 0.0f, 5.0f});
    // This renderer is visible and gets deferred like the M ones, but produces no node. The next
    // node must close up to the previous one instead of leaving a zeroed gap.
    empty.refuseToDraw = true;
    MakeRenderer("M3", Vector3f{1.5f, 0.0f, 5.0f});
    MakeRenderer("J4", Vector3f{2.0f, 0.0f, 5.0f});
    for (int32_t i = 0; i < GetRendererScene().GetRendererCount(); ++i)
    {
        auto* renderer = static_cast<TestRenderer*>(GetRendererScene().GetNode(i).renderer);
        // All renderers need type 3, as the preparers are registered per type and others would not
        // go through the functions above.
        renderer->SetFlagField(kRendererTypeMask, 0, 3);
    }
    RegisterRenderNodePreparation(3, &PrepareOnMainThread, &PrepareNamedInJob, nullptr, nullptr);

    CullResults results;
    camera.Cull(results);
    RenderNodeQueue& queue = results.GetSharedRendererScene().queue;
    EXPECT_EQ((std::vector<std::string>{"J1", "J4", "M0", "M3"}), NodeNames(queue));
    // The registration outlives this test, so it is cleared; the nodes already in the queue can
    // still be read.
    RegisterRenderNodePreparation(3, nullptr, nullptr, nullptr, nullptr);

    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(1, node.materialCount) << "a reset renderer has one material slot";
    EXPECT_EQ(-1, node.materials[0].customRenderQueue) << "no material: the default one";
    EXPECT_EQ(0, node.subsetIndices[0]);
    EXPECT_EQ(-1, node.reflectionProbeIndices[0]);
    // Layer value 0 and order 0 do not give a key of zero, because both halves are shifted by
    // 0x8000.
    EXPECT_EQ(0x80008000u, node.sortKey);
}

namespace
{
// A source of one self-drawing node whose render queue is its layer.
class QueueNodeSource final : public RenderNodeSource
{
public:
    explicit QueueNodeSource(int32_t renderQueue) : m_RenderQueue(renderQueue) {}
    void AppendRenderNodes(RenderNodeQueue& queue) override
    {
        // The old count is the index of the new node. Growing keeps the nodes before it, and the
        // fields not set here stay zero, so the node has no renderer, materials or cleanup
        // callback.
        const int32_t at = queue.GetNodeCount();
        queue.ResizeZeroed(at + 1);
        // Prepared nodes have kind 0, so the kind tells the two sorts of node apart.
        queue.GetNode(at).nodeKind = 1;
        queue.GetNode(at).layer = m_RenderQueue;
    }

private:
    int32_t m_RenderQueue;
};
} // namespace

// The render manager's node sources append their nodes after the prepared ones,
// in key order, as the queue's extra nodes; also when no renderer is seen.
TEST_F(RenderNodeTest, RenderNodeSourcesAppendTheirNodesAfterThePreparedOnesInKeyOrder)
{
    QueueNodeSource late(3000), early(1000);
    auto& sources = GetRenderManager().GetRenderNodeSources();
    // Key 7 is inserted before key 2, so finding 1000 ahead of 3000 in the queue shows that the
    // keys decide and not the order of insertion.
    sources[7] = &late;
    sources[2] = &early;
    Camera& camera = MakeCamera("Main");
    MakeRenderer("Seen", Vector3f{0.0f, 0.0f, 5.0f});
    {
        CullResults results;
        camera.Cull(results);
        const RenderNodeQueue& queue = results.GetSharedRendererScene().queue;
        // One prepared node for the visible renderer and one extra node from each of the two
        // sources.
        ASSERT_EQ(3, queue.GetNodeCount());
        EXPECT_EQ(1, queue.GetPreparedCount());
        EXPECT_EQ(2, queue.GetExtraCount());
        EXPECT_EQ(0, queue.GetNode(0).nodeKind);
        EXPECT_EQ((std::vector<int32_t>{1000, 3000}), (std::vector<int32_t>{queue.GetNode(1).layer, queue.GetNode(2).layer}));
    }
    T(*camera.GetGameObjectPtr()).SetPosition(Vector3f{0.0f, 0.0f, 50.0f}); // the renderer is behind it now
    {
        // With no visible renderer there is nothing to prepare, yet the sources must still be
        // asked for their nodes.
        CullResults results;
        camera.Cull(results);
        const RenderNodeQueue& queue = results.GetSharedRendererScene().queue;
        EXPECT_EQ(0, queue.GetPreparedCount());
        EXPECT_EQ(2, queue.GetExtraCount());
    }
    // The map holds pointers to the two local sources, and the manager is still there after this
    // test.
    sources.clear();
}

namespace
{
// The two lookups stand for both possible answers: the index of a volume, or -1 for none.
int32_t FindVolumeThree(const BaseRenderer&)
{
    return 3;
}

int32_t FindNoVolume(const BaseRenderer&)
{
    return -1;
}
} // namespace

// The renderer asks for usage 2. A node keeps that value only when the lookup returns a volume;
// otherwise it falls back to usage 1 with a volume index of -1. The fallback is written to the
// node's flags alone, so each case starts from the same renderer setting.
TEST_F(RenderNodeTest, AProxyVolumeUsageDrawsWithBlendedProbesWhenNoVolumeIsFound)
{
    const struct
    {
        const char* name;
        RenderNodeProbeVolumeLookup lookup;
        uint32_t nodeUsage;
        int16_t volumeIndex;
    } cases[] = {
        {"no lookup installed", nullptr, 1, -1},
        {"no volume found", &FindNoVolume, 1, -1},
        {"a volume found", &FindVolumeThree, 2, 3},
    };
    Camera& camera = MakeCamera("Main");
    TestRenderer& renderer = MakeRenderer("Box", Vector3f{0.0f, 0.0f, 5.0f});
    renderer.SetFlagField(kRendererLightProbeUsageMask, kRendererLightProbeUsageShift, 2);
    // With no materials the node must have null arrays, not pointers to empty ones, as the checks
    // at the end of the loop expect.
    renderer.SetMaterialCount(0);
    for (const auto& c : cases)
    {
        // Nodes are filled while culling, so the lookup has to be in place before the call to
        // Cull.
        SetRenderNodeProbeVolumeLookup(c.lookup);
        CullResults results;
        camera.Cull(results);
        const RenderNodeQueue& queue = results.GetSharedRendererScene().queue;
        ASSERT_EQ(1, queue.GetNodeCount()) << c.name;
        const RenderNode& node = queue.GetNode(0);
        // The usage is a bit field inside the flags and has to be masked and shifted down before
        // it can be compared.
        EXPECT_EQ(c.nodeUsage, (node.flags & kRendererLightProbeUsageMask) >> kRendererLightProbeUsageShift) << c.name;
        EXPECT_EQ(c.volumeIndex, node.lightProbeProxyVolumeIndex) << c.name;
        EXPECT_EQ(2, renderer.GetLightProbeUsage()) << c.name << ": the renderer keeps its own setting";
        EXPECT_EQ(0, node.materialCount);
        EXPECT_EQ(nullptr, node.materials);
        EXPECT_EQ(nullptr, node.subsetIndices);
        EXPECT_EQ(renderer.GetInstanceID(), node.rendererInstanceID);
    }
    // The lookup is global and would change the nodes of later tests.
    SetRenderNodeProbeVolumeLookup(nullptr);
}

namespace
{
// Answers with a box at the anchor (or the bounds) and probe 4 for an anchor.
const Transform* gAskedAnchor = nullptr;
// Shows that a renderer costs one lookup for each cull, with or without an anchor.
int gReflectionLookups = 0;
void LookUpProbesAtTheAnchor(const Transform* anchor, const AABB& bounds, AABB& box, int16_t indices[2])
{
    ++gReflectionLookups;
    gAskedAnchor = anchor;
    // The box starts as the renderer's bounds and an anchor moves only its centre, so the extent
    // is the same in all cases.
    box = bounds;
    if (anchor != nullptr)
        box.m_Center = Vector3f{7.0f, 8.0f, 9.0f};
    // An index of -1 means no probe; the second slot stays empty in both cases.
    indices[0] = anchor != nullptr ? 4 : -1;
    indices[1] = -1;
}
} // namespace

// The reflection probes are chosen from the renderer's probe anchor when it has
// one, else from its bounds; an anchor that is gone counts as none.
TEST_F(RenderNodeTest, NodesTakeTheirReflectionProbesFromTheProbeAnchor)
{
    Camera& camera = MakeCamera("Main");
    TestRenderer& renderer = MakeRenderer("Box", Vector3f{0.0f, 0.0f, 5.0f});
    renderer.SetMaterialCount(0);
    GameObject& anchorObject = MakeObject("Anchor");
    Transform* anchor = anchorObject.GetTransform();
    SetRenderNodeReflectionProbeLookup(&LookUpProbesAtTheAnchor);
    // The last case uses an ID that belongs to no object. It must reach the lookup as a null
    // anchor and give the same result as the first case.
    const struct
    {
        const char* what;
        int32_t anchorID;
        const Transform* asked;
        int16_t probe;
        Vector3f center;
    } cases[] = {
        {"no anchor", 0, nullptr, -1, Vector3f{0.0f, 0.0f, 5.0f}},
        {"an anchor", anchor->GetInstanceID(), anchor, 4, Vector3f{7.0f, 8.0f, 9.0f}},
        {"an anchor that is gone", 123456, nullptr, -1, Vector3f{0.0f, 0.0f, 5.0f}},
    };
    for (const auto& c : cases)
    {
        // The counter restarts for each case, but the recorded anchor does not. As the missing
        // anchor is tried after a real one, the null seen there must come from its own cull.
        gReflectionLookups = 0;
        renderer.SetProbeAnchor(c.anchorID);
        CullResults results;
        camera.Cull(results);
        const RenderNodeQueue& queue = results.GetSharedRendererScene().queue;
        ASSERT_EQ(1, queue.GetNodeCount()) << c.what;
        const RenderNode& node = queue.GetNode(0);
        EXPECT_EQ(1, gReflectionLookups) << c.what;
        EXPECT_EQ(c.asked, gAskedAnchor) << c.what;
        EXPECT_EQ(c.probe, node.reflectionProbeIndices[0]) << c.what;
        EXPECT_EQ(-1, node.reflectionProbeIndices[1]) << c.what;
        EXPECT_EQ(c.center, node.reflectionProbeLookupBox.m_Center) << c.what;
        EXPECT_EQ(node.worldBounds.m_Extent, node.reflectionProbeLookupBox.m_Extent) << c.what;
    }
    // Put back for later tests, as the lookup is global.
    SetRenderNodeReflectionProbeLookup(nullptr);
}

// The queue is filled by hand here, without culling, so the counts show exactly what Clear does:
// it runs the cleanup callback and releases the materials of the written node, and a second Clear
// finds nothing left to release.
TEST(RenderNodeQueueTest, ClearReleasesWhatNodesHoldOnceAndNeverTouchesUnwrittenNodes)
{
    gCleanupCalls = 0;
    RenderNodeQueue queue;
    queue.ResizeZeroed(2);
    auto* material = new CountedMaterialData;
    // New data starts with one reference, the test's. This second one belongs to the node and is
    // the one Clear must give back.
    material->AddRef();
    // The entries are on the stack and the node merely points at them, so they must stay in scope
    // until the queue has been cleared.
    RenderNodeMaterial entries[1] = {{material, 2000}};
    RenderNode& node = queue.GetNode(0);
    node.materials = entries;
    node.materialCount = 1;
    node.cleanupCallback = &CountCleanup;
    // Node 1 was reserved but never written: it must hold nothing.
    EXPECT_EQ(nullptr, queue.GetNode(1).cleanupCallback);
    EXPECT_EQ(nullptr, queue.GetNode(1).materials);

    queue.Clear();
    EXPECT_EQ(1, gCleanupCalls);
    // Back from two to one: the node's reference is gone and the test's remains.
    EXPECT_EQ(1, material->GetRefCount());
    queue.Clear();
    EXPECT_EQ(1, gCleanupCalls);
    EXPECT_EQ(0, queue.GetNodeCount());

    // Growing again after use gives zeroed nodes, not old contents.
    queue.ResizeZeroed(1);
    EXPECT_EQ(nullptr, queue.GetNode(0).cleanupCallback);
    // Drops the test's own reference, the last one.
    material->ReleaseSelfDeleting();
}

// A preparation job takes only materials that are ready and looks up no probe;
// a renderer with a material that is not ready is left to the main thread
// holding nothing, where it is prepared with every material.
TEST_F(RenderNodeTest, AJobPreparesWithReadyMaterialsOnlyAndLeavesTheRestHoldingNothing)
{
    const ReadyMaterialsScope materials;
    Camera& camera = MakeCamera("Main");
    TestRenderer& ready = MakeRenderer("J ready", Vector3f{0.0f, 0.0f, 5.0f});
    TestRenderer& waiting = MakeRenderer("J waiting", Vector3f{0.5f, 0.0f, 5.0f});
    for (TestRenderer* renderer : {&ready, &waiting})
    {
        renderer->SetFlagField(kRendererTypeMask, 0, 3);
        renderer->SetFlagField(kRendererReflectionProbeUsageMask, kRendererReflectionProbeUsageShift, 1);
        renderer->SetFlagField(kRendererLightProbeUsageMask, kRendererLightProbeUsageShift, 1);
        // The slots without a material count as ready, since the source succeeds for ID 0. The
        // first renderer can therefore be prepared wholly in the job.
        renderer->SetMaterialCount(3);
        // The property sheet is reference counted, so its count tells whether a node holds on to
        // it: 1 for the renderer alone, 2 with a node.
        renderer->GetOrCreatePropertySheet();
    }
    // The unready material is in the last slot, so the data for the two slots before it may
    // already have been acquired when the job has to give up. Those references must be returned.
    waiting.SetMaterial(2, kMaterialNotReady);
    RegisterRenderNodePreparation(3, &PrepareOnMainThread, &PrepareNamedInJob, nullptr, nullptr);

    // Seen from inside the job: what it made and what it handed on.
    RenderNodeQueue queue;
    // There is room for a node per renderer, although the job will fill just one.
    queue.ResizeZeroed(2);
    RenderNodePageAllocator::Cursor cursor;
    SceneCullingParameters parameters;
    SceneNode nodes[2];
    nodes[0].renderer = &ready;
    nodes[1].renderer = &waiting;
    const SceneNode* positions[] = {&nodes[0], &nodes[1]};
    dynamic_array<int32_t> handedOn(kMemTempAlloc);
    // The run offers positions 0 and 1, writes nodes from index 0 and collects the positions it
    // hands on in the list.
    RenderNodePreparationRun run(queue, parameters, positions, 0, 2, 0, cursor, &handedOn);
    EXPECT_EQ(2, PrepareNamedInJob(run));
    // Both positions were dealt with but only one node was written, so the next free node is 1 and
    // position 1 is in the list for the main thread.
    ASSERT_EQ(1, run.GetNextNode());
    EXPECT_EQ((std::vector<int32_t>{1}), std::vector<int32_t>(handedOn.begin(), handedOn.end()));
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(&ready, node.renderer);
    // The usages are cleared in the node's copy of the flags, while the renderer still has its
    // value of 1.
    EXPECT_EQ(0u, node.flags & (kRendererReflectionProbeUsageMask | kRendererLightProbeUsageMask))
        << "a job looks up no probe";
    EXPECT_EQ(-1, node.reflectionProbeIndices[0]);
    EXPECT_EQ(-1, node.lightProbeProxyVolumeIndex);
    EXPECT_EQ(1, ready.GetLightProbeUsage()) << "the renderer keeps its own setting";
    EXPECT_EQ(3, node.materialCount);
    // One reference of the test and three of the ready node. Any left over from the renderer
    // handed on would make this 5 or more.
    EXPECT_EQ(4, gReadyData->GetRefCount()) << "the job's node holds its three materials";
    EXPECT_EQ(2, ready.GetCustomProperties()->GetRefCount());
    EXPECT_EQ(1, waiting.GetCustomProperties()->GetRefCount()) << "the renderer handed on holds nothing";
    // Empties the hand-made queue before culling, so that the later count comes from the culled
    // nodes alone.
    queue.Clear();
    EXPECT_EQ(1, gReadyData->GetRefCount());

    // Through culling the main thread prepares the one handed on, with all its materials.
    CullResults results;
    camera.Cull(results);
    RenderNodeQueue& culled = results.GetSharedRendererScene().queue;
    EXPECT_EQ((std::vector<std::string>{"J ready", "J waiting"}), NodeNames(culled));
    EXPECT_EQ(3, culled.GetNode(1).materialCount);
    // The main thread may look up probes, so this node keeps the renderer's usage where the job's
    // node had it cleared.
    EXPECT_EQ(1u, (culled.GetNode(1).flags & kRendererLightProbeUsageMask) >> kRendererLightProbeUsageShift);
    // One reference of the test plus three for each of the two nodes, the unready material
    // included.
    EXPECT_EQ(7, gReadyData->GetRefCount());
    RegisterRenderNodePreparation(3, nullptr, nullptr, nullptr, nullptr);
}

// ---- Renderer component ----

TEST_F(RenderNodeTest, SubsetIndicesFollowTheMaterialCount)
{
    TestRenderer& renderer = MakeRenderer("Box", Vector3f{0.0f, 0.0f, 0.0f});
    renderer.SetMaterialCount(3);
    EXPECT_EQ(2, renderer.GetSubsetIndex(2)) << "no list: identity";
    // Setting one index creates the list for all three slots, with the untouched ones at their own
    // number.
    renderer.SetSubsetIndex(1, 5);
    EXPECT_EQ((std::vector<uint32_t>{0, 5, 2}), renderer.GetSubsetIndices());
    // Growing keeps the 5 that was set and gives the new slots 3 and 4 their own numbers.
    renderer.SetMaterialCount(5);
    EXPECT_EQ((std::vector<uint32_t>{0, 5, 2, 3, 4}), renderer.GetSubsetIndices());
    // Index 9 lies outside the five slots; the call is ignored and must not lengthen the list.
    renderer.SetSubsetIndex(9, 1);
    EXPECT_EQ(5u, renderer.GetSubsetIndices().size());
    // Clearing goes back to having no list, so slot 4 answers 4 again.
    renderer.ClearSubsetIndices();
    EXPECT_EQ(4, renderer.GetSubsetIndex(4));
}

TEST_F(RenderNodeTest, SortingLayersChangeTheKeyAndUnknownIDsAreRefused)
{
    TestRenderer& renderer = MakeRenderer("Box", Vector3f{0.0f, 0.0f, 0.0f});
    // The order alone changes the key: with layer value 0 and order -5 it becomes 0x80007FFB.
    renderer.SetSortingOrder(-5);
    EXPECT_EQ(ComputeRendererSortKey(0, -5), renderer.GetSortKey());

    LogCapture log;
    // An unknown ID is refused with one message and the renderer stays on layer 0.
    renderer.SetSortingLayerID(12345);
    EXPECT_EQ(1u, log.CountContaining("Invalid layer id. Please use the unique id of the layer (which is not the "
                                      "same as its index in the list)."));
    EXPECT_EQ(0, renderer.GetSortingLayerID());
    // Unlike an unknown ID, an unknown name adds no message, so the total below is still the one
    // from the ID.
    renderer.SetSortingLayerName("No such layer");
    EXPECT_EQ(0, renderer.GetSortingLayerID());
    EXPECT_EQ(1u, log.Count()) << "an unknown name selects the default layer silently";
}
