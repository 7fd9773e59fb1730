/*
 * Checks the queue that carries GUI events from input to the GUI: records are appended, read by
 * index or popped from the front, and cleared at the end of a frame. Most tests build their own
 * queue and tag each event through its button number, so the order of the remaining events can be
 * compared as a plain list. Records own their command name, which is why copying, popping and
 * assigning are tested for separate strings. One test counts the thread's allocations to hold the
 * queue to reusing its storage.
 */
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
// The button serves as a tag that tells otherwise equal events apart; it need not fit the event's
// type.
GUIEventRecord Event(int64_t type, int32_t display = 0, int32_t button = 0)
{
    GUIEventRecord event(display);
    event.type = type;
    event.button = button;
    return event;
}

// Reads by index from front to back and removes nothing, so a test can call it between two steps.
std::vector<int32_t> Buttons(GUIEventManager& queue)
{
    std::vector<int32_t> buttons;
    for (int32_t i = 0; i < queue.GetEventCount(); ++i)
        buttons.push_back(queue.GetEventAt(i)->button);
    return buttons;
}
} // namespace

TEST(GUIEventManagerTest, NewRecordIsAnIgnoredEventOfItsDisplay)
{
    const GUIEventRecord event(3);
    EXPECT_EQ(kGUIEventIgnore, event.type);
    EXPECT_EQ(3, event.displayIndex);
    EXPECT_EQ(Vector2f{}, event.position);
    EXPECT_EQ(0.0f, event.pressure);
    EXPECT_EQ(0, event.clickCount);
    EXPECT_EQ(nullptr, event.GetCommandName());
}

TEST(GUIEventManagerTest, QueueIsFirstInFirstOutAndDropsEventsNeverQueued)
{
    GUIEventManager queue;
    queue.QueueEvent(GUIEventRecord(0)); // type 11
    queue.QueueEvent(Event(kGUIEventNeverQueued));
    EXPECT_EQ(0, queue.GetEventCount());

    queue.QueueEvent(Event(kGUIEventPointerDown, 0, 1));
    queue.QueueEvent(Event(kGUIEventUsed, 0, 2));
    queue.QueueEvent(Event(kGUIEventRepaint, 0, 3));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), Buttons(queue));

    // The output record starts with values unlike those of the queued event, so the checks below
    // show that the pop overwrote type, button and display.
    GUIEventRecord out = Event(kGUIEventPointerMove, 5, 9);
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(kGUIEventPointerDown, out.type);
    EXPECT_EQ(1, out.button);
    EXPECT_EQ(0, out.displayIndex);
    EXPECT_EQ((std::vector<int32_t>{2, 3}), Buttons(queue));

    queue.Clear();
    out = Event(kGUIEventPointerMove, 5, 9);
    EXPECT_FALSE(queue.PopEvent(out)); // out as it was
    EXPECT_EQ(kGUIEventPointerMove, out.type);
    EXPECT_EQ(5, out.displayIndex);
    EXPECT_EQ(9, out.button);
}

TEST(GUIEventManagerTest, LatestEventOfADisplayIsTheMostRecentlyQueued)
{
    GUIEventManager queue;
    EXPECT_EQ(nullptr, queue.FindLatestEventForDisplay(0));
    queue.QueueEvent(Event(kGUIEventPointerDown, 0, 1));
    queue.QueueEvent(Event(kGUIEventPointerDown, 1, 2));
    queue.QueueEvent(Event(kGUIEventPointerUp, 0, 3));
    // The assertion stops the test on null, before the next line dereferences the result.
    ASSERT_NE(nullptr, queue.FindLatestEventForDisplay(0));
    EXPECT_EQ(3, queue.FindLatestEventForDisplay(0)->button);
    EXPECT_EQ(2, queue.FindLatestEventForDisplay(1)->button);
    EXPECT_EQ(nullptr, queue.FindLatestEventForDisplay(2));
}

TEST(GUIEventManagerTest, UsedEventsAreRemovedHighestIndexFirstKeepingTheOrder)
{
    GUIEventManager queue;
    for (int32_t button = 0; button < 5; ++button)
        queue.QueueEvent(Event(kGUIEventPointerDown, 0, button));

    // The GUI module's walk: dispatch copies, collect the used indices, remove them.
    std::vector<int32_t> used;
    for (int32_t i = 0; i < queue.GetEventCount(); ++i)
    {
        // Marking the copy as used leaves the queued record as it was, so the index has to be
        // remembered to remove it later.
        GUIEventRecord copy = *queue.GetEventAt(i);
        if (copy.button == 1 || copy.button == 3)
            copy.type = kGUIEventUsed;
        if (copy.type == kGUIEventUsed)
            used.push_back(i);
    }
    // Removing an event shifts the later ones down by one. With used = {1, 3}, taking out 3 first
    // leaves index 1 valid; taking out 1 first would move button 3 to index 2, and index 3 would
    // then hit button 4.
    for (auto index = used.rbegin(); index != used.rend(); ++index)
        queue.RemoveEventAt(*index);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 4}), Buttons(queue));

    // Indices outside the queue are no records.
    queue.RemoveEventAt(3);
    queue.RemoveEventAt(-1);
    EXPECT_EQ(3, queue.GetEventCount());
    EXPECT_EQ(nullptr, queue.GetEventAt(3));
    EXPECT_EQ(nullptr, queue.GetEventAt(-1));
}

// A frame queues the touches' pointer events and the player loop empties the
// queue: once the queue has held a frame's events, frames allocate nothing,
// wherever the pops of earlier frames left its front.
TEST(GUIEventManagerTest, FramesAllocateNothingOnceTheQueueHasGrownWhateverWasPoppedBefore)
{
    // Each round queues popped + 1 events and pops all but one, so the front of the queue lies at
    // a different place in each of the 40 rounds.
    for (int popped = 0; popped < 40; ++popped)
    {
        SCOPED_TRACE(popped);
        GUIEventManager queue;
        GUIEventRecord out;
        for (int i = 0; i <= popped; ++i)
            queue.QueueEvent(Event(kGUIEventPointerDown));
        for (int i = 0; i < popped; ++i)
            queue.PopEvent(out);
        const auto frame = [&queue] {
            for (int i = 0; i < 6; ++i)
                queue.QueueEvent(Event(kGUIEventPointerMove));
            queue.Clear();
        };
        // The first frame may still grow the storage: it holds the one leftover event and six new
        // ones. Later frames start empty and need room for only six, so the count is taken after
        // it.
        frame();
        const uint64_t before = MemoryManager::GetThreadAllocationCount();
        for (int i = 0; i < 5; ++i)
            frame();
        EXPECT_EQ(before, MemoryManager::GetThreadAllocationCount());
    }
}

TEST(GUIEventManagerTest, CommandNamesAreOwnedByEachCopy)
{
    // A writable array, so that overwriting it afterwards shows whether the record kept the text
    // or only the pointer.
    char name[] = "Copy";
    GUIEventRecord original = Event(kGUIEventUsed);
    original.SetCommandName(name);
    std::memcpy(name, "Gone", 4);
    EXPECT_STREQ("Copy", original.GetCommandName());

    GUIEventManager queue;
    queue.QueueEvent(original);
    queue.QueueEvent(original);
    original.SetCommandName("Paste");
    EXPECT_STREQ("Copy", queue.GetEventAt(0)->GetCommandName());
    // Equal text at different addresses: two queued copies of one record must not share a buffer,
    // or destroying one would leave the other dangling.
    EXPECT_NE(queue.GetEventAt(0)->GetCommandName(), queue.GetEventAt(1)->GetCommandName());

    GUIEventRecord out = original; // its old name is replaced
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_STREQ("Copy", out.GetCommandName());
    EXPECT_STREQ("Paste", original.GetCommandName());

    GUIEventRecord assigned(0);
    assigned = out;
    assigned = assigned; // self-assignment keeps the name
    // Clearing the name of the source must not reach the record assigned from it.
    out.SetCommandName(nullptr);
    EXPECT_STREQ("Copy", assigned.GetCommandName());
    EXPECT_EQ(nullptr, out.GetCommandName());
    // Destroying the queue with a named record still in it frees that copy.
}

TEST(GUIEventManagerTest, GlobalQueueIsEmptiedAtTheEndOfTheFrame)
{
    GUIEventManager& queue = GetGUIEventManager();
    EXPECT_EQ(&queue, &GetGUIEventManager());
    queue.QueueEvent(Event(kGUIEventPointerDown));
    queue.QueueEvent(Event(kGUIEventPointerUp));
    queue.Clear();
    // The global queue is shared by the whole process, so this test also has to leave it empty.
    EXPECT_EQ(0, queue.GetEventCount());
}
