/*
 * Drives an AwakeOrderQueue with stand-alone recorder objects and compares the resulting event log
 * with the expected order. The fixture builds the objects, adds them to a queue in a deliberately
 * unhelpful order, and the queue then calls back into their CheckConsistency and AwakeAfterLoad,
 * which append to one shared log. Script execution order reaches the queue through a global
 * provider that the fixture installs before a test and removes after it. The later tests turn to
 * the instance ID map, since the queue reaches its objects through their IDs.
 */
#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Shared by all recorders so that events of different objects stay in one sequence; SetUp empties
// it, because it outlives a single test.
std::vector<std::string> gEvents;

// An object that only claims a ClassID and records what happens to it.
class RecordingObject : public Object
{
public:
    RecordingObject(int32_t classID, std::string name)
        : Object(kMemBaseObject, kCreateObjectDefault), m_ClassID(classID), m_Name(std::move(name))
    {
    }
    // Reporting the claimed ID lets one C++ type stand for a manager, a shader or a script without
    // running any code of those classes.
    int32_t GetDynamicClassID() const override { return m_ClassID; }
    void CheckConsistency() override { gEvents.push_back("check " + m_Name); }
    void AwakeAfterLoad(int32_t mode) override
    {
        gEvents.push_back("awake " + m_Name + " " + std::to_string(mode));
        // Runs after the event is logged, so whatever the hook destroys or changes comes later
        // than this object's own awake entry.
        if (onAwake)
            onAwake();
    }

    std::function<void()> onAwake;
    // Read by the provider installed in SetUp; it has to be set before AwakeAll, which sorts by
    // it.
    int32_t executionOrder = 0;

private:
    int32_t m_ClassID;
    std::string m_Name;
};

class AwakeOrderQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineClassesRegistered();
        gEvents.clear();
        // The cast is unchecked: the provider relies on the behaviours in these tests being
        // RecordingObjects.
        SetScriptExecutionOrderProvider(
            [](Object& behaviour, int32_t& order)
            {
                order = static_cast<RecordingObject&>(behaviour).executionOrder;
                return true;
            });
    }
    void TearDown() override
    {
        // The provider is global, so leaving it installed would let later tests run the unchecked
        // cast on other objects.
        SetScriptExecutionOrderProvider(nullptr);
        for (RecordingObject* object : m_Objects)
        {
            // The object is asked for its ID before the map is consulted, so a test that destroys
            // an object itself must first take it out of m_Objects.
            if (GetInstanceIDMap().Find(object->GetInstanceID()) == object)
                DeleteObject(object);
        }
    }

    // A registered object with the next runtime instance ID.
    RecordingObject* Make(int32_t classID, const std::string& name, bool registered = true)
    {
        // Built by placement new rather than from the ClassID, because the C++ type is
        // RecordingObject whatever class it claims to be.
        void* memory = AllocateObjectMemory(int32_t(sizeof(RecordingObject)), kMemBaseObject);
        auto* object = new (memory) RecordingObject(classID, name);
        if (registered)
        {
            Object::RegisterWithNewInstanceID(object);
        }
        else
        {
            // Gives the object an ID and its class bits but no entry in the instance ID map, the
            // state RegisterAll is meant to complete.
            object->SetInstanceID(AllocateRuntimeInstanceID());
            Object::UpdateClassIDBits(object);
        }
        m_Objects.push_back(object);
        return object;
    }

    std::vector<RecordingObject*> m_Objects;
};
} // namespace

TEST_F(AwakeOrderQueueTest, CategoriesAreTestedInTheirFixedOrder)
{
    // Pairs of ClassID and expected category. Categories do not follow inheritance throughout:
    // Texture is in 3, yet Texture2D falls into 7 together with plain NamedObject and 1011, while
    // TimeManager and TagManager share 0 with GameManager.
    const std::pair<int32_t, int32_t> cases[] = {
        {ClassID::GameObject, 1},
        {ClassID::Transform, 2},
        {ClassID::RectTransform, 2},
        {ClassID::Animator, 12},
        {ClassID::MonoBehaviour, 13},
        {156, 6},
        {50, 9},
        {ClassID::Rigidbody, 9},
        {ClassID::Canvas, 8},
        {ClassID::GameManager, 0},
        {ClassID::TimeManager, 0},
        {ClassID::TagManager, 0},
        {ClassID::Material, 5},
        {ClassID::Shader, 4},
        {ClassID::Texture, 3},
        {ClassID::Texture2D, 7},
        {ClassID::NamedObject, 7},
        {1011, 7},
    };
    for (const auto& [classID, category] : cases)
        EXPECT_EQ(category, AwakeOrderQueue::BucketForClassID(classID)) << "ClassID " << classID;
}

TEST_F(AwakeOrderQueueTest, AwakeAllChecksGameObjectsAndTransformsFirstThenAwakesCategoryByCategory)
{
    AwakeOrderQueue queue(kMemTempAlloc);
    // Added in an order that matches neither the categories nor the expected log, so insertion
    // order cannot make the test pass.
    for (auto [classID, name] : std::vector<std::pair<int32_t, const char*>>{{ClassID::Texture2D, "texture2D"},
                                                                             {ClassID::Canvas, "canvas"},
                                                                             {ClassID::Material, "material"},
                                                                             {ClassID::Transform, "transform"},
                                                                             {ClassID::Shader, "shader"},
                                                                             {ClassID::GameManager, "manager"},
                                                                             {ClassID::GameObject, "gameObject"}})
        queue.Add(*Make(classID, name));
    EXPECT_EQ(7, queue.Size());

    // The first argument arrives unchanged as the mode in AwakeAfterLoad; the second asks for
    // consistency checks.
    queue.AwakeAll(4, true);
    // The game object and transform are checked before anything awakes. The rest are checked just
    // before their own awake, in category order: manager 0, gameObject 1, transform 2, shader 4,
    // material 5, texture2D 7, canvas 8.
    const std::vector<std::string> expected = {
        "check gameObject",  "check transform",   "check manager",  "awake manager 4", "awake gameObject 4",
        "awake transform 4", "check shader",      "awake shader 4", "check material",  "awake material 4",
        "check texture2D",   "awake texture2D 4", "check canvas",   "awake canvas 4"};
    EXPECT_EQ(expected, gEvents);
}

TEST_F(AwakeOrderQueueTest, ScriptComponentsAwakeByExecutionOrderAndLoadedOnesByInstanceID)
{
    AwakeOrderQueue queue(kMemTempAlloc);
    RecordingObject* late = Make(ClassID::MonoBehaviour, "late");
    RecordingObject* earlyFirst = Make(ClassID::MonoBehaviour, "equal, created first");
    RecordingObject* earlySecond = Make(ClassID::MonoBehaviour, "equal, created second");
    RecordingObject* first = Make(ClassID::MonoBehaviour, "first");
    late->executionOrder = 5;
    earlyFirst->executionOrder = 0;
    earlySecond->executionOrder = 0;
    first->executionOrder = -10;
    // The second of the equal pair goes in ahead of the first, so the tie below is settled by
    // instance ID and not by insertion.
    for (RecordingObject* object : {late, earlySecond, first, earlyFirst})
        queue.Add(*object);
    ASSERT_GT(earlyFirst->GetInstanceID(), earlySecond->GetInstanceID()) << "runtime IDs count down";

    // Order -10 leads, 5 comes last, and the tie at 0 goes to the higher ID, which is the object
    // created earlier. With false as the second argument no check events appear.
    queue.AwakeAll(8, false);
    EXPECT_EQ((std::vector<std::string>{"awake first 8", "awake equal, created first 8",
                                        "awake equal, created second 8", "awake late 8"}),
              gEvents);
    EXPECT_EQ(5, GetScriptExecutionOrder(late->GetInstanceID()));
    EXPECT_EQ(0, GetScriptExecutionOrder(0));

    gEvents.clear();
    // The entries are still queued after AwakeAll, so the same four run again, now with mode 3.
    // "first" leads here because it was created last and so has the lowest ID, not because of its
    // order of -10; the equal pair swaps places for the same reason.
    queue.AwakeAllLoaded();
    EXPECT_EQ((std::vector<std::string>{"check first", "check equal, created second", "check equal, created first",
                                        "check late", "awake first 3", "awake equal, created second 3",
                                        "awake equal, created first 3", "awake late 3"}),
              gEvents)
        << "ascending instance IDs, execution order ignored, loaded objects checked before they awake";
}

TEST_F(AwakeOrderQueueTest, RegisterAllEntersObjectsAndDestroyedObjectsAreSkipped)
{
    AwakeOrderQueue queue(kMemSerialization);
    RecordingObject* manager = Make(ClassID::GameManager, "manager", false);
    RecordingObject* texture = Make(ClassID::Texture, "texture", false);
    // The texture is queued first, but its category 3 comes after the manager's 0, which the
    // destruction below depends on.
    queue.Add(*texture);
    queue.Add(*manager);
    // Adding to the queue does not enter an object in the map.
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(manager->GetInstanceID()));

    queue.RegisterAll();
    EXPECT_EQ(manager, GetInstanceIDMap().Find(manager->GetInstanceID()));
    EXPECT_EQ(texture, GetInstanceIDMap().Find(texture->GetInstanceID()));
    EXPECT_EQ(ClassID::Texture, texture->GetClassIDFromFlags());

    // The manager awakes first and destroys the texture, which is then skipped.
    manager->onAwake = [this, texture]
    {
        // Erased before the deletion, since TearDown would otherwise call GetInstanceID on a
        // destroyed object.
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), texture));
        DeleteObject(texture);
    };
    queue.AwakeAll(3, true);
    // Not even a check of the texture is logged: its entry is resolved when its category comes up,
    // after the manager has awoken.
    EXPECT_EQ((std::vector<std::string>{"check manager", "awake manager 3"}), gEvents);

    queue.Clear();
    EXPECT_EQ(0, queue.Size());
}

TEST_F(AwakeOrderQueueTest, AnEntryWhoseIDTheMapHoldsForAnotherObjectReachesTheMapsObject)
{
    AwakeOrderQueue queue(kMemSerialization);
    RecordingObject* registered = Make(ClassID::Texture, "registered");
    RecordingObject* stray = Make(ClassID::Texture, "stray", false);
    // The entry's pointer and ID disagree on purpose: it points to the stray object but carries
    // the ID under which the map holds the registered one.
    queue.Add({stray, registered->GetInstanceID(), ClassID::Texture});

    queue.RegisterAll();
    queue.AwakeAll(3, true);
    // The ID wins over the pointer, and RegisterAll has not replaced the object the map already
    // held.
    EXPECT_EQ((std::vector<std::string>{"check registered", "awake registered 3"}), gEvents);
}
