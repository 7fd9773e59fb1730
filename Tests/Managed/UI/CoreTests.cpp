// The UI layer's pools, ordered sets and the update registry's pass.

#include "Managed/Engine/UI/Canvas.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Core/Pools.h"
#include "Tests/Managed/UI/UITestScripts.h"
#include "Tests/Managed/UI/UITestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace RovedEngine::UI;
using UITests::Journal;
using UITests::RebuildRecorder;

namespace
{
using Item = System::Object;

// Exercises the UI layer's containers, setters and rebuild registry directly and compares
// contents, order and logged errors. The container tests fill sets and pools with plain managed
// objects and read them back by index or by count. The registry tests queue RebuildRecorder
// scripts, start a pass with Canvas::SendWillRenderCanvases and then read the entries the
// recorders wrote, in the form "name:phase". That journal is shared, so it is cleared after
// queueing and just before the pass under test.
class UICoreTest : public UITest
{
protected:
    // Reads by position, so comparing the result checks the set's storage order as well as its
    // membership.
    static std::vector<Item*> Items(IndexedSet<Item*>* set)
    {
        std::vector<Item*> items;
        for (int32_t i = 0; i < set->get_Count(); ++i)
            items.push_back(set->get_Item(i));
        return items;
    }
    // The object's name becomes the part before the colon in the journal, so recorders in one test
    // need different names.
    RebuildRecorder* Recorder(const char* name, GameObject& parent)
    {
        return Add<RebuildRecorder>(MakeRectObject(name, parent, 0, 0, 10, 10, false));
    }
    static ICanvasRebuildTarget* Target(RebuildRecorder* recorder)
    {
        // The registry takes interface pointers. This cast keeps the address and changes only the
        // static type, so nothing checks here that the object implements the interface.
        return reinterpret_cast<ICanvasRebuildTarget*>(recorder);
    }
};

TEST_F(UICoreTest, IndexedSetRemovalMovesTheLastItemIntoTheGap)
{
    Item* a = ri2var::New<Item>();
    Item* b = ri2var::New<Item>();
    Item* c = ri2var::New<Item>();
    Item* d = ri2var::New<Item>();
    auto* set = ri2var::New<IndexedSet<Item*>>();
    for (Item* item : {a, b, c, d})
        set->Add(item);
    // A duplicate is reported with false and leaves the set as it was. Plain Add throws for the
    // same input, as the end of this test shows.
    EXPECT_FALSE(set->AddUnique(a));

    EXPECT_TRUE(set->Remove(b));
    // Removing b from index 1 of {a, b, c, d} puts d there and shortens the set, giving {a, d, c}.
    // Removal therefore does not keep the order, and the stored index of the moved item has to
    // follow it.
    EXPECT_EQ(Items(set), (std::vector<Item*>{a, d, c}));
    EXPECT_EQ(set->IndexOf(d), 1);
    EXPECT_EQ(set->IndexOf(b), -1);
    // Removing an item that is no longer there returns false and does not throw.
    EXPECT_FALSE(set->Remove(b));

    // c moves into a's place and is tested there.
    set->Clear();
    for (Item* item : {a, b, c})
        set->Add(item);
    // Index 0 has to be tested again after each removal: {a, b, c} becomes {c, b}, c matches too,
    // and b ends at index 0. Stepping on after the first removal would leave c in the set.
    set->RemoveAll([&](Item* item) { return item == a || item == c; });
    EXPECT_EQ(Items(set), (std::vector<Item*>{b}));
    EXPECT_EQ(set->IndexOf(b), 0);

    // At this point a is not in the set, so the exception comes from Insert itself and not from a
    // duplicate.
    EXPECT_THROW(set->Insert(0, a), ri2var::Ri2VarExceptionWrapper);
    EXPECT_THROW(set->GetEnumerator(), ri2var::Ri2VarExceptionWrapper);
    EXPECT_THROW(set->Add(b), ri2var::Ri2VarExceptionWrapper);
}

// Sorted with a comparison, every item is found at its new place; copied out, the
// set fills the array from the start index or refuses an array too short.
std::vector<Item*> g_Ranked;
// A free function, because the delegate is bound to a function known at compile time and cannot
// carry captured state. The wanted order is passed through g_Ranked instead.
int32_t ByRank(Item* x, Item* y)
{
    // An item missing from g_Ranked gets the list's size as its rank and so sorts behind the
    // listed ones.
    auto rank = [](Item* item)
    { return int32_t(std::find(g_Ranked.begin(), g_Ranked.end(), item) - g_Ranked.begin()); };
    return rank(x) - rank(y);
}

TEST_F(UICoreTest, IndexedSetSortsWithAComparisonAndCopiesIntoAnArray)
{
    Item* a = ri2var::New<Item>();
    Item* b = ri2var::New<Item>();
    Item* c = ri2var::New<Item>();
    auto* set = ri2var::New<IndexedSet<Item*>>();
    for (Item* item : {a, b, c})
        set->Add(item);
    // Must be filled before Sort, which reads it through ByRank. The ranks are c 0, a 1 and b 2.
    g_Ranked = {c, a, b};
    set->Sort(ri2var::MakeDelegate<System::Comparison<Item*>, &ByRank>());
    EXPECT_EQ(Items(set), (std::vector<Item*>{c, a, b}));
    // Sorting has to refresh the index lookup as well as the order: c was added at index 2 and
    // must now be found at 0.
    EXPECT_EQ(set->IndexOf(c), 0);
    EXPECT_EQ(set->IndexOf(b), 2);

    auto* array = ri2var::NewArray<Item*>(4);
    set->CopyTo(array, 1);
    // Three items copied from index 1 fill slots 1 to 3, and slot 0 keeps its null.
    EXPECT_EQ((std::vector<Item*>{array->Data()[0], array->Data()[1], array->Data()[2], array->Data()[3]}),
              (std::vector<Item*>{nullptr, c, a, b}));
    // From index 2 only two slots remain for three items.
    EXPECT_THROW(set->CopyTo(array, 2), ri2var::Ri2VarExceptionWrapper);
}

TEST_F(UICoreTest, PoolsCountTheirObjectsAndRefuseADoubleRelease)
{
    auto* pool = ri2var::New<ObjectPool<Item>>(nullptr, nullptr);
    Item* first = pool->Get();
    pool->Get();
    pool->Get();
    pool->Release(first);
    // Three objects were created and one came back, so all is 3 and active is 3 - 1 = 2.
    EXPECT_EQ(pool->get_countAll(), 3);
    EXPECT_EQ(pool->get_countActive(), 2);

    // Released twice, the object is still handed out only once.
    LogCapture log;
    pool->Release(first);
    // The second release logs one error and does not store the object again, so the inactive count
    // stays at 1.
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(pool->get_countInactive(), 1);
    EXPECT_EQ(pool->Get(), first);
    // Had the double release stored the object twice, this call would return it again and two
    // users would share it.
    EXPECT_NE(pool->Get(), first);

    // A list comes back empty and is reused.
    auto* list = ListPool<int32_t>::Get();
    list->Add(7);
    // Handed back while it still holds 7, so the empty list seen below is the pool's work and not
    // the caller's.
    ListPool<int32_t>::Release(list);
    auto* again = ListPool<int32_t>::Get();
    EXPECT_EQ(again, list);
    EXPECT_EQ(again->get_Count(), 0);
    ListPool<int32_t>::Release(again);
}

TEST_F(UICoreTest, SettersReportOnlyRealChanges)
{
    RovedEngine::Color color{1, 0, 0, 1};
    // The setters take the field by reference, assign only when the value differs and return
    // whether they did.
    EXPECT_FALSE(SetPropertyUtility::SetColor(color, {1, 0, 0, 1}));
    // A difference in alpha alone counts as a change.
    EXPECT_TRUE(SetPropertyUtility::SetColor(color, {1, 0, 0, 0.5f}));
    EXPECT_EQ(color.a, 0.5f);
    float value = 1.0f;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(value, 1.0f));
    EXPECT_TRUE(SetPropertyUtility::SetStruct(value, 2.0f));
    Item* reference = nullptr;
    // Null replaced by null is no change.
    EXPECT_FALSE(SetPropertyUtility::SetClass<Item>(reference, nullptr));
    Item* object = ri2var::New<Item>();
    EXPECT_TRUE(SetPropertyUtility::SetClass(reference, object));
    EXPECT_FALSE(SetPropertyUtility::SetClass(reference, object));
}

TEST_F(UICoreTest, TheRegistryRebuildsEachElementOncePerPhaseParentsFirst)
{
    GameObject& canvas = MakeCanvasObject("Canvas");
    GameObject& level1 = MakeRectObject("level1", canvas, 0, 0, 10, 10, false);
    GameObject& level2 = MakeRectObject("level2", level1, 0, 0, 10, 10, false);
    // The deepest element is queued first, so plain queue order could not produce the
    // parents-first result expected below.
    RebuildRecorder* deep = Recorder("deep", level2);    // three ancestors
    RebuildRecorder* shallow = Recorder("shallow", canvas); // one
    RebuildRecorder* middle = Recorder("middle", level1);  // two
    for (int i = 0; i < 3; ++i)
        for (RebuildRecorder* element : {deep, shallow, middle})
            CanvasUpdateRegistry::QueueLayoutRebuild(Target(element));
    // Already queued, so the Try variant answers false. The three rounds above likewise add each
    // element only once.
    EXPECT_FALSE(CanvasUpdateRegistry::TryQueueLayoutRebuild(Target(deep)));
    CanvasUpdateRegistry::QueueGraphicRebuild(Target(middle));
    Journal().clear();

    RovedEngine::Canvas::SendWillRenderCanvases();
    // Each layout phase (0 to 2) runs over all elements before the next begins, and layoutDone
    // follows for all. Only middle was queued for graphics, so it alone runs phases 3 and 4 and
    // gets graphicDone.
    EXPECT_EQ(Journal(), (std::vector<std::string>{
                             "shallow:0", "middle:0", "deep:0", "shallow:1", "middle:1", "deep:1", "shallow:2",
                             "middle:2", "deep:2", "shallow:layoutDone", "middle:layoutDone", "deep:layoutDone",
                             "middle:3", "middle:4", "middle:graphicDone"}));
    EXPECT_FALSE(CanvasUpdateRegistry::IsRunningLayoutPass());
    EXPECT_FALSE(CanvasUpdateRegistry::IsRunningGraphicPass());

    // Both queues are empty afterwards.
    Journal().clear();
    RovedEngine::Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(Journal().empty());
}

// The layout queue's count is read on every step: an element queued from inside
// the first phase is appended and still runs in that phase and the later ones.
TEST_F(UICoreTest, ElementsQueuedDuringALayoutPhaseRunInIt)
{
    GameObject& canvas = MakeCanvasObject("Canvas");
    RebuildRecorder* first = Recorder("first", canvas);
    RebuildRecorder* added = Recorder("added", canvas);
    // Only first is queued by the test. It queues added from its own layout rebuild, while the
    // registry is walking the queue.
    first->m_QueueInLayout = Target(added);
    CanvasUpdateRegistry::QueueLayoutRebuild(Target(first));
    Journal().clear();
    LogCapture log;

    RovedEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"first:0", "added:0", "first:1", "added:1", "first:2", "added:2",
                                                   "first:layoutDone", "added:layoutDone"}));
    // Queueing during layout is accepted silently, unlike queueing a graphic during the render
    // phases.
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(UICoreTest, FailuresInOneElementStopNoOther)
{
    GameObject& canvas = MakeCanvasObject("Canvas");
    RebuildRecorder* failing = Recorder("failing", canvas);
    RebuildRecorder* other = Recorder("other", canvas);
    // One element fails twice, in a rebuild phase and in the layout-done call, so both places have
    // to contain the exception.
    failing->m_ThrowInPhase = int32_t(CanvasUpdatePhase::Layout);
    failing->m_ThrowWhenLayoutDone = true;
    CanvasUpdateRegistry::QueueLayoutRebuild(Target(failing));
    CanvasUpdateRegistry::QueueLayoutRebuild(Target(other));
    CanvasUpdateRegistry::QueueGraphicRebuild(Target(other));
    Journal().clear();
    LogCapture log;

    RovedEngine::Canvas::SendWillRenderCanvases();
    const std::vector<std::string>& journal = Journal();
    // Looks for single entries instead of the whole journal. "failing:2" shows that an element
    // which threw still gets the next phase, and "other:3" that the graphic phases still run after
    // layout failures.
    for (const char* expected : {"other:1", "other:2", "failing:2", "other:layoutDone", "other:3", "other:4"})
        EXPECT_NE(std::find(journal.begin(), journal.end(), expected), journal.end()) << expected;
    EXPECT_EQ(log.CountContaining("rebuild failed"), 1u);
    EXPECT_EQ(log.CountContaining("done failed"), 1u);
    // The running flag has to be cleared even when an element threw during the pass.
    EXPECT_FALSE(CanvasUpdateRegistry::IsRunningLayoutPass());
}

TEST_F(UICoreTest, DestroyedElementsAreDroppedAndGraphicsCannotQueueDuringRender)
{
    GameObject& canvas = MakeCanvasObject("Canvas");
    GameObject& doomedObject = MakeRectObject("doomed", canvas, 0, 0, 10, 10, false);
    RebuildRecorder* doomed = Add<RebuildRecorder>(doomedObject);
    RebuildRecorder* late = Recorder("late", canvas);
    CanvasUpdateRegistry::QueueGraphicRebuild(Target(doomed));
    // Destroyed while still waiting in the graphic queue.
    DestroyNow(doomedObject);
    Journal().clear();
    RovedEngine::Canvas::SendWillRenderCanvases();
    // The rebuild phases skip the destroyed element, so there is no entry for 3 or 4, but
    // graphicDone still reaches the managed object, which writes "gone" in place of its name.
    EXPECT_EQ(Journal(), std::vector<std::string>{"gone:graphicDone"});

    // A graphic that queues another while the render phases run is refused with an error.
    RebuildRecorder* other = Recorder("other", canvas);
    late->m_QueueInRender = Target(other);
    CanvasUpdateRegistry::QueueGraphicRebuild(Target(late));
    Journal().clear();
    LogCapture log;
    RovedEngine::Canvas::SendWillRenderCanvases();
    // The attempt made in phase 3 returns false, and no entry for other follows. The element that
    // asked still finishes its own phases.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"late:3", "late:queued false", "late:4", "late:graphicDone"}));
    EXPECT_TRUE(log.Contains("other"));
}
} // namespace
