/*
 * Checks how game objects switch on and off, change layer and tag, lose components and get
 * deleted. Most tests attach recorder components, which write what they receive into one shared
 * log, then compare the log or the object's state with the expected result. Tests that count or
 * list events clear the log right before the step they measure, or events from the setup would mix
 * in. Recorder callbacks run test code in the middle of a pass, which is how nested calls are
 * produced.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using GameObjectTest = SceneObjectTest;

// Keeps the log's order, so comparing the result with a list checks the order of delivery as well
// as the receivers. An event with receiver Child and value 8 becomes "Child:8".
std::vector<std::string> EventsOf(const std::string& what)
{
    std::vector<std::string> receivers;
    for (const MessageRecorder::Event& event : MessageRecorder::Log())
    {
        if (event.what == what)
            receivers.push_back(event.receiver + ":" + std::to_string(event.value));
    }
    return receivers;
}

bool InActiveList(const GameObject& gameObject, const GameObject::ActiveListNode& head)
{
    bool found = false;
    ForEachActiveGameObject(head,
                            [&](GameObject& listed)
                            {
                                // Once a match is seen the flag stays true, so game objects
                                // visited later cannot reset the answer.
                                found = found || &listed == &gameObject;
                                return true;
                            });
    return found;
}

// A game object made outside the fixture's list, for tests that free it themselves.
GameObject& NewLooseGameObject(const char* name)
{
    auto* gameObject =
        static_cast<GameObject*>(Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    gameObject->SetName(name);
    return *gameObject;
}
} // namespace

TEST_F(GameObjectTest, ActivatingAParentVisitsTheWholeSubtreeBeforeAnyAwakeAndChildrenFirst)
{
    GameObject& parent = MakeInactiveObject("Parent");
    GameObject& child = MakeInactiveObject("Child", &T(parent));
    GameObject& grandchild = MakeInactiveObject("Grandchild", &T(child));
    AddRecorder(parent);
    AddRecorder(child);
    MessageRecorder& deepest = AddRecorder(grandchild);
    child.Activate(); // its own flag is set, but the parent is inactive
    grandchild.Activate();
    EXPECT_FALSE(child.IsActiveInHierarchy());
    EXPECT_FALSE(child.IsInActiveList());

    // When the first awake call of the pass runs, every game object of the subtree
    // is already active and listed.
    bool subtreeReadyAtFirstAwake = false;
    // The hook sits on the grandchild because awake calls run children first, which makes this the
    // first one of the pass. On the parent it would run last and say nothing about the earlier
    // calls.
    deepest.onAwake = [&](MessageRecorder&, int32_t)
    { subtreeReadyAtFirstAwake = parent.IsInActiveList() && child.IsInActiveList() && grandchild.IsInActiveList(); };
    MessageRecorder::Log().clear();
    parent.Activate();

    EXPECT_TRUE(subtreeReadyAtFirstAwake);
    EXPECT_EQ((std::vector<std::string>{"Grandchild:8", "Child:8", "Parent:8"}), EventsOf("Awake"));
    EXPECT_TRUE(InActiveList(child, GetActiveGameObjectLists().untagged));

    MessageRecorder::Log().clear();
    // The 1 passed in comes back as the value of each Deactivated event. The grandchild leaves the
    // active list but keeps its own flag.
    parent.Deactivate(1);
    EXPECT_EQ((std::vector<std::string>{"Grandchild:1", "Child:1", "Parent:1"}), EventsOf("Deactivated"));
    EXPECT_FALSE(grandchild.IsInActiveList());
    EXPECT_TRUE(grandchild.IsSelfActive());
}

TEST_F(GameObjectTest, NestedActivationIsRefusedButAwakeCallsMayStartANewPass)
{
    GameObject& gameObject = MakeObject("Reentrant");
    MessageRecorder& recorder = AddRecorder(gameObject);
    // Runs while the SetActive(false) pass below is still under way, so this is the nested call
    // that gets refused.
    recorder.onDeactivated = [&](MessageRecorder&, int32_t) { gameObject.SetActive(true); };
    {
        LogCapture log;
        gameObject.SetActive(false);
        EXPECT_EQ(1, log.CountContaining("GameObject is already being activated or deactivated."));
    }
    EXPECT_TRUE(gameObject.IsSelfActive());         // the flag was set...
    EXPECT_FALSE(gameObject.IsActiveInHierarchy()); // ...but its pass was refused
    EXPECT_FALSE(gameObject.IsInActiveList());

    // From inside the awake calls the guard is already cleared.
    recorder.onDeactivated = nullptr;
    recorder.onAwake = [&](MessageRecorder& self, int32_t mode)
    {
        if (mode == kAwakeActivation)
        {
            self.onAwake = nullptr;
            gameObject.SetActive(false);
        }
    };
    LogCapture log;
    // The refused call left the object's own flag set, so it is cleared first to make
    // SetActive(true) a real change from off to on. The awake hook then calls SetActive(false),
    // which runs as a pass of its own, and the object ends inactive with no refusal logged.
    gameObject.SetActive(false);
    gameObject.SetActive(true);
    EXPECT_EQ(0, log.CountContaining("already being activated"));
    EXPECT_FALSE(gameObject.IsActiveInHierarchy());
}

TEST_F(GameObjectTest, FileObjectsAreNeverActive)
{
    GameObject& gameObject = MakeInactiveObject("FromFile");
    // Set before Activate, on an object without a parent, so the persistent flag is what keeps it
    // out of the active state.
    gameObject.SetPersistentFlag(true);
    gameObject.Activate();
    EXPECT_FALSE(gameObject.IsActiveInHierarchy());
    EXPECT_FALSE(gameObject.IsInActiveList());
    gameObject.SetPersistentFlag(false);
}

TEST_F(GameObjectTest, LayersOutsideTheRangeAreRefused)
{
    GameObject& gameObject = MakeObject("Layered");
    AddRecorder(gameObject);
    struct Case
    {
        uint32_t layer;
        uint32_t expected;
        int messages;
        int errors;
    };
    // The cases share one object and must run in this order. Layer 31 is accepted and sends one
    // message; 32 and 0xFFFFFFFF (what -1 becomes as unsigned) each log one error, send nothing
    // and leave the layer at 31; 0 is accepted again.
    const Case cases[] = {{31, 31, 1, 0}, {32, 31, 0, 1}, {0xFFFFFFFFu, 31, 0, 1}, {0, 0, 1, 0}};
    for (const Case& c : cases)
    {
        MessageRecorder::Log().clear();
        LogCapture log;
        gameObject.SetLayer(c.layer);
        EXPECT_EQ(c.expected, gameObject.GetLayer()) << c.layer;
        EXPECT_EQ(c.messages, MessageRecorder::Count("OnLayersChanged", "Layered")) << c.layer;
        EXPECT_EQ(c.errors, log.CountContaining("A game object can only be in one layer. The layer needs to be in the "
                                                "range [0...31]"))
            << c.layer;
    }
}

TEST_F(GameObjectTest, ChangingTheTagMovesAnActiveObjectBetweenTheLists)
{
    GameObject& first = MakeObject("First");
    GameObject& second = MakeObject("Second");
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    EXPECT_TRUE(InActiveList(second, lists.untagged));
    second.SetTag(5);
    EXPECT_TRUE(InActiveList(second, lists.tagged));
    EXPECT_FALSE(InActiveList(second, lists.untagged));

    // The lists are walked in the order game objects became active.
    std::vector<GameObject*> order;
    // The second object is in the tagged list at this point, so this walk can add only the first.
    // The later walk picks up only the second, after its tag is back to 0. An object listed twice
    // would make the vector too long.
    ForEachActiveGameObject(lists.untagged,
                            [&](GameObject& g)
                            {
                                if (&g == &first || &g == &second)
                                    order.push_back(&g);
                                return true;
                            });
    second.SetTag(0);
    ForEachActiveGameObject(lists.untagged,
                            [&](GameObject& g)
                            {
                                if (&g == &second)
                                    order.push_back(&g);
                                return true;
                            });
    EXPECT_EQ((std::vector<GameObject*>{&first, &second}), order);
}

TEST_F(GameObjectTest, RemovingAComponentTellsTheOthersBeforeTheMaskIsRecomputed)
{
    GameObject& gameObject = MakeObject("Owner");
    MessageRecorder& listener = AddRecorder(gameObject);
    MessageRecorder& removed = AddRecorder(gameObject);
    Object* reported = nullptr;
    listener.onMessage = [&](MessageRecorder&, const MessageIdentifier& message, MessageData& data)
    {
        if (message.messageID == kOnDidRemoveComponent.messageID)
            reported = data.GetObject();
    };
    // The recorder must still be attached here: GetComponentIndex answers -1 for a component it
    // does not find, and the cast would turn that into a huge index.
    gameObject.RemoveComponentAtIndex(size_t(gameObject.GetComponentIndex(&removed)));
    EXPECT_EQ(&removed, reported);
    EXPECT_EQ(nullptr, removed.GetGameObjectPtr());
    EXPECT_EQ(-1, gameObject.GetComponentIndex(&removed));
    EXPECT_STREQ("TestMessageRecorder", removed.GetName()); // detached: the class name
    // Removal only detaches the component, so the test has to delete it.
    DeleteObject(&removed);
}

TEST_F(GameObjectTest, TheTransformIsFoundAndTheInterestBitFollowsTheComponents)
{
    GameObject& gameObject = MakeObject("Interest");
    Transform& transform = T(gameObject);
    EXPECT_EQ(&transform, gameObject.GetTransform());
    EXPECT_EQ(&transform, gameObject.QueryComponentDerivedFrom(ClassID::Component));
    // Interest is kept in the hierarchy at the transform's index. It is off with the transform
    // alone, on once the recorder is added, and off again when the recorder is removed.
    EXPECT_FALSE(transform.GetHierarchy()->IsInterested(transform.GetIndex()));
    MessageRecorder& recorder = AddRecorder(gameObject);
    EXPECT_EQ(Transform::kSupportsTransformChanged, gameObject.GetSupportedMessages());
    EXPECT_TRUE(transform.GetHierarchy()->IsInterested(transform.GetIndex()));
    EXPECT_EQ(2, gameObject.CountDerivedComponents(ClassID::Component));
    gameObject.RemoveComponentAtIndex(size_t(gameObject.GetComponentIndex(&recorder)));
    EXPECT_FALSE(transform.GetHierarchy()->IsInterested(transform.GetIndex()));
    DeleteObject(&recorder);
}

// Objects are freed one at a time in whatever order their owner kept them (a writer
// freeing what it wrote, a file unloaded): neither side may keep a pointer to the
// one already gone.
TEST_F(GameObjectTest, DeletingAGameObjectOrAComponentAloneLeavesNoPointerToIt)
{
    {
        SCOPED_TRACE("game object first");
        GameObject& gameObject = NewLooseGameObject("Gone");
        MessageRecorder& first = AddRecorder(gameObject);
        MessageRecorder& second = AddRecorder(gameObject);
        // Both recorders outlive their owner here. Their owner pointers must be null before
        // GetName is called, since the name then comes from the class instead of the game object.
        DeleteObject(&gameObject);
        EXPECT_EQ(nullptr, first.GetGameObjectPtr());
        EXPECT_EQ(nullptr, second.GetGameObjectPtr());
        EXPECT_STREQ("TestMessageRecorder", first.GetName());
        DeleteObject(&first);
        DeleteObject(&second);
    }
    {
        SCOPED_TRACE("component first");
        GameObject& gameObject = NewLooseGameObject("Stays");
        MessageRecorder& kept = AddRecorder(gameObject);
        MessageRecorder* deleted = &AddRecorder(gameObject);
        DeleteObject(deleted);
        // An assertion that stops the test, because the next line reads index 0. The count is 1,
        // not 2, since a loose game object is made without a transform.
        ASSERT_EQ(1u, gameObject.GetComponentCount());
        EXPECT_EQ(&kept, &gameObject.GetComponentAtIndex(0));
        MessageRecorder::Log().clear();
        MessageData data;
        // Sending a message walks the remaining components, so a leftover entry for the deleted
        // recorder would show up here; exactly one delivery is expected.
        gameObject.SendMessage(kOnApplicationQuit, data);
        EXPECT_EQ(1, MessageRecorder::Count("OnApplicationQuit", "Stays"));
        DeleteObject(&gameObject);
        EXPECT_EQ(nullptr, kept.GetGameObjectPtr());
        DeleteObject(&kept);
    }
}
