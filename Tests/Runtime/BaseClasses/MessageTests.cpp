/*
 * Checks how messages get their indices and how a dispatch table routes them to handlers by class.
 * The index tests copy the registered identifiers, so they can add conflicting records, and then
 * have indices written into the copies. One test works on the engine's own identifiers and global
 * table instead and destroys that table at its end. The dispatch tests build a small class
 * registry and then keep a fixed order: add class handlers, call Build, send. Handlers are plain
 * function pointers without a context argument, so they report through a static list that SetUp
 * empties before each test.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Indexes a copy of the engine's registered identifiers, so that tests can add
// conflicting definitions without touching the engine's list.
struct IndexedCopies
{
    explicit IndexedCopies(const ClassRegistry& classes) : table(classes)
    {
        for (const MessageIdentifier* identifier : GetRegisteredMessageIdentifiers())
            copies.push_back(*identifier);
    }
    void Assign()
    {
        // The list holds pointers into copies. It is built here, after a test has added its
        // records, because a later push_back could move the vector's storage and leave the
        // pointers dangling.
        dynamic_array<MessageIdentifier*> list;
        for (MessageIdentifier& copy : copies)
            list.push_back(&copy);
        // Writes the indices into the copies themselves through the pointers, which is why tests
        // read messageID from copies afterwards.
        AssignMessageIndices(table, list);
    }
    // Finds a record by text, not by pointer. The name must be present, since the search result is
    // dereferenced directly. With duplicates the first match is returned, so a test that appends a
    // second "OnApplicationPause" still gets the engine's record here and has to reach its own
    // through copies.
    const MessageIdentifier& Copy(const char* name) const
    {
        return *std::find_if(copies.begin(), copies.end(),
                             [name](const MessageIdentifier& m) { return std::strcmp(m.messageName, name) == 0; });
    }

    MessageDispatchTable table;
    std::vector<MessageIdentifier> copies;
};
} // namespace

TEST(MessageIdentifiers, IndicesFollowByteWiseNameOrder)
{
    // An empty registry is enough for this test: the indices come from the names, and no class
    // handler is involved.
    ClassRegistry classes;
    IndexedCopies messages(classes);
    messages.Assign();

    ASSERT_EQ(72u, messages.copies.size());
    // One of the 72 identifiers is left out of the index, so the table holds 71 messages with
    // indices 0 to 70.
    EXPECT_EQ(71, messages.table.GetMessageCount());
    const std::pair<const char*, int32_t> fixedPoints[] = {
        {"ForceRecreateCollider", 0}, // upper-case 'F' sorts before every "On..."
        {"OnAnimatorIK", 1},          // 'I' < 'M'
        {"OnAnimatorMove", 2},        // a name sorts before its longer extensions
        {"OnAnimatorMoveBuiltin", 3}, {"OnApplicationPause", 5},
        {"OnWillRenderObject", 70},   {"OnDestroyedComponent", -1}, // not part of the indexed set
    };
    for (const auto& [name, index] : fixedPoints)
    {
        // The index is checked from both sides: as stored in the identifier and as found by name
        // in the table. For the message that is not indexed both give -1.
        EXPECT_EQ(index, messages.Copy(name).messageID) << name;
        EXPECT_EQ(index, messages.table.FindMessageIndex(name)) << name;
    }
    for (int32_t i = 0; i < messages.table.GetMessageCount(); ++i)
    {
        EXPECT_EQ(i, messages.table.GetMessage(i).messageID);
        if (i > 0)
        {
            // Strictly less, not less or equal: a name that took up two neighbouring rows would
            // fail here as well as a wrong order.
            EXPECT_LT(
                std::strcmp(messages.table.GetMessage(i - 1).messageName, messages.table.GetMessage(i).messageName), 0);
        }
    }
    EXPECT_STREQ("NetworkPlayer", messages.Copy("OnPlayerConnected").scriptParameterName);
    EXPECT_EQ(100001, messages.Copy("OnApplicationPause").parameterClassID);
}

TEST(MessageIdentifiers, ConflictingDuplicatesAreLoggedAndTheFirstStays)
{
    ClassRegistry classes;
    IndexedCopies messages(classes);
    // The engine's record has parameter class 100001, so 100000 is a conflict of definitions.
    // These records are appended behind the engine's 72, at positions 72 to 75, which makes the
    // engine's records the first ones.
    messages.copies.push_back(MessageIdentifier("OnApplicationPause", 100000, 1));
    messages.copies.push_back(MessageIdentifier("OnLayersChanged", 0, 1)); // different options
    messages.copies.push_back(MessageIdentifier("OnTriggerEnter", 56, 1)); // identical: fine
    // A new name would normally raise the message count. This option keeps it out of the index, so
    // the count stays at 71 and its messageID at -1.
    messages.copies.push_back(MessageIdentifier("OnBrandNew", 0, MessageIdentifier::kNotIndexed));
    // Has to exist before Assign, which is the call that logs the conflicts.
    LogCapture log;
    messages.Assign();

    EXPECT_EQ(1u, log.CountContaining("There are conflicting definitions of the message: OnApplicationPause. The "
                                      "parameter of one message has to be the same across all definitions of that "
                                      "message."));
    EXPECT_EQ(1u, log.CountContaining("There are conflicting options of the message: OnLayersChanged"));
    // Two conflicts give two log entries in total, so neither the identical "OnTriggerEnter" nor
    // the new unindexed message logs anything.
    EXPECT_EQ(2u, log.Count());
    // Row 5 is "OnApplicationPause". It still has the parameter class of the engine's record, not
    // the 100000 of the appended one.
    EXPECT_EQ(100001, messages.table.GetMessage(5).parameterClassID);
    EXPECT_EQ(71, messages.table.GetMessageCount());
    EXPECT_EQ(-1, messages.copies.back().messageID);
    // The duplicate record is given the index of its name.
    EXPECT_EQ(5, messages.copies[72].messageID);
}

TEST(MessageIdentifiers, EngineIdentifiersAreIndexedWhenTheDispatchTableIsCreated)
{
    // Here the indices are written to the engine's global identifiers, not to copies. The results
    // must match those of the copied set: index 5 for "OnApplicationPause" and 71 messages.
    CreateMessageDispatchTable();
    EXPECT_EQ(5, kOnApplicationPause.messageID);
    EXPECT_EQ(-1, kOnDestroyedComponent.messageID);
    EXPECT_EQ(71, GetMessageDispatchTable().GetMessageCount());
    DestroyMessageDispatchTable();
}

namespace
{
// A small class tree with engine ClassIDs: Component (2) with Collider (56) and
// BoxCollider (65), Behaviour (8) with MonoBehaviour (114), and Transform (4).
class DispatchFixture : public testing::Test
{
protected:
    // Builds the tree from the root down, so that a base has been registered before the classes
    // that name it. The type index table is built when all classes are in, and only then is the
    // dispatch table constructed from the registry. Handlers are left to the tests, which add them
    // and call Build themselves.
    void SetUp() override
    {
        Register(0, "Object", -1);
        Register(18, "EditorExtension", 0);
        Register(2, "Component", 18);
        Register(4, "Transform", 2);
        Register(8, "Behaviour", 2);
        Register(114, "MonoBehaviour", 8);
        Register(56, "Collider", 2);
        Register(65, "BoxCollider", 56);
        m_Classes.BuildTypeIndexTable();
        m_Messages = std::make_unique<IndexedCopies>(m_Classes);
        m_Messages->Assign();
        gDelivered.clear();
    }

    // A negative base marks the root and passes a null base record. The records live in a std::map
    // because its elements keep their addresses when more are inserted; the registry is given
    // pointers to them.
    void Register(int32_t classID, const char* name, int32_t base)
    {
        m_Classes.RegisterClass(classID, &m_Records[classID], base >= 0 ? &m_Records[base] : nullptr, name, 16, nullptr,
                                false);
    }
    const MessageIdentifier& Message(const char* name) { return m_Messages->Copy(name); }
    MessageDispatchTable& Table() { return m_Messages->table; }

    // Components are stand-ins: the handlers only record the pointer they receive.
    static Object* Component(int n) { return reinterpret_cast<Object*>(uintptr_t(0x1000 * n)); }

    struct Entry
    {
        int32_t classID;
        Object* component;
    };
    // Passes the list as two callables, one for its current size and one for the entry at a
    // position, so a handler that changes the list during the send is seen by the running loop.
    // Build must have been called on the table before.
    void Send(std::vector<Entry>& list, const char* message)
    {
        MessageData data = MessageData::Int(7);
        Table().SendToComponents([&] { return list.size(); },
                                 [&](size_t i) { return std::make_pair(list[i].classID, list[i].component); },
                                 Message(message), data);
    }

    static inline std::vector<std::pair<std::string, Object*>> gDelivered;
    // The list that RemovesItself shrinks. A test using that handler has to set it to the list it
    // sends to.
    static inline std::vector<Entry>* gList;
    static void ColliderHandler(Object* receiver, int32_t, MessageData&)
    {
        gDelivered.emplace_back("collider", receiver);
    }
    static void TransformHandler(Object* receiver, int32_t, MessageData&)
    {
        gDelivered.emplace_back("transform", receiver);
    }
    static void ScriptHandler(Object* receiver, int32_t, MessageData&) { gDelivered.emplace_back("script", receiver); }
    // Answers whether a script has the method: only component 9 does. It is asked by
    // WillAnyComponentHandle; a test below shows that sending delivers to component 8 too.
    static bool ScriptHasMethod(Object* receiver, int32_t, MessageData&) { return receiver == Component(9); }
    // Erases the front entry, so the receiver must be at position 0 for it to remove itself.
    static void RemovesItself(Object* receiver, int32_t, MessageData&)
    {
        gDelivered.emplace_back("removes", receiver);
        gList->erase(gList->begin());
    }

    // Declared before the registry and the table so that the records are destroyed last, after the
    // objects that were given pointers to them or were built on top of them.
    std::map<int32_t, RTTI> m_Records;
    ClassRegistry m_Classes;
    std::unique_ptr<IndexedCopies> m_Messages;
};
} // namespace

TEST_F(DispatchFixture, SubclassInheritsItsNearestBaseHandler)
{
    // Only Collider gets a handler. BoxCollider has none of its own and takes over the one of
    // Collider during Build, while Transform, on another branch, stays without.
    Table().AddClassMessageHandler(56, Message("OnLayersChanged"), &ColliderHandler, 0);
    Table().Build();
    EXPECT_TRUE(Table().IsSupported(65, Message("OnLayersChanged").messageID));
    EXPECT_FALSE(Table().IsSupported(4, Message("OnLayersChanged").messageID));

    std::vector<Entry> list{{4, Component(1)}, {65, Component(2)}, {56, Component(3)}};
    Send(list, "OnLayersChanged");
    const std::vector<std::pair<std::string, Object*>> expected{{"collider", Component(2)}, {"collider", Component(3)}};
    EXPECT_EQ(expected, gDelivered);
}

TEST_F(DispatchFixture, OwnHandlerWinsOverTheBaseHandler)
{
    Table().AddClassMessageHandler(56, Message("OnLayersChanged"), &ColliderHandler, 0);
    // TransformHandler is used for BoxCollider only because its tag differs from that of the base
    // handler, which shows which of the two was called.
    Table().AddClassMessageHandler(65, Message("OnLayersChanged"), &TransformHandler, 0);
    Table().Build();
    std::vector<Entry> list{{65, Component(2)}};
    Send(list, "OnLayersChanged");
    ASSERT_EQ(1u, gDelivered.size());
    EXPECT_EQ("transform", gDelivered[0].first);
}

TEST_F(DispatchFixture, DefaultHandlerReceivesOnlyMessagesForScripts)
{
    Table().SetClassDefaultMessageHandler(114, &ScriptHandler, &ScriptHasMethod);
    Table().Build();
    // Both entries are MonoBehaviours, but ScriptHasMethod says yes for component 9 and no for
    // component 8.
    std::vector<Entry> list{{114, Component(9)}, {114, Component(8)}};

    Send(list, "OnLayersChanged"); // options bit 0 clear: never reaches scripts
    EXPECT_TRUE(gDelivered.empty());
    Send(list, "OnBecameVisible");
    // Both components get the message, also the one without the method: the method check does not
    // filter deliveries.
    EXPECT_EQ(2u, gDelivered.size());

    auto count = [&] { return list.size(); };
    auto entry = [&](size_t i) { return std::make_pair(list[i].classID, list[i].component); };
    // Asking is stricter than sending: one component that has the method is enough for a yes,
    // while a list with component 8 alone gives a no.
    EXPECT_TRUE(Table().WillAnyComponentHandle(count, entry, Message("OnBecameVisible")));
    std::vector<Entry> withoutMethod{{114, Component(8)}};
    EXPECT_FALSE(Table().WillAnyComponentHandle(
        [&] { return withoutMethod.size(); },
        [&](size_t i) { return std::make_pair(withoutMethod[i].classID, withoutMethod[i].component); },
        Message("OnBecameVisible")));
    // Component 9 would say yes, but the message is not meant for scripts, so the answer is no.
    EXPECT_FALSE(Table().WillAnyComponentHandle(count, entry, Message("OnLayersChanged")));
}

TEST_F(DispatchFixture, MismatchedParameterTypeIsReportedAndTheClassNeverReceivesIt)
{
    // The message's own parameter class is 2. The handler with 43 is dropped by Build, and the
    // matching handler of Transform for the same message is kept.
    Table().AddClassMessageHandler(56, Message("OnDidRemoveComponent"), &ColliderHandler, 43);
    Table().AddClassMessageHandler(4, Message("OnDidRemoveComponent"), &TransformHandler, 2);
    // Created after the handlers are added and before Build, which is where the mismatch is
    // reported.
    LogCapture log;
    Table().Build();
    EXPECT_EQ(1u, log.CountContaining("The message: OnDidRemoveComponent in the class with classID: 56 uses a "
                                      "parameter type that is different from the message's parameter type: 43 != 2."));
    EXPECT_FALSE(Table().IsSupported(56, Message("OnDidRemoveComponent").messageID));
    EXPECT_TRUE(Table().IsSupported(4, Message("OnDidRemoveComponent").messageID));
}

TEST_F(DispatchFixture, RemovingTheCurrentComponentShiftsTheListUnderTheRunningPosition)
{
    Table().AddClassMessageHandler(4, Message("OnLayersChanged"), &RemovesItself, 0);
    Table().AddClassMessageHandler(56, Message("OnLayersChanged"), &ColliderHandler, 0);
    Table().Build();
    std::vector<Entry> list{{4, Component(1)}, {56, Component(2)}, {56, Component(3)}};
    gList = &list;
    Send(list, "OnLayersChanged");
    // Component 2 moved into position 0 and is passed over; the loop ends at the new end.
    const std::vector<std::pair<std::string, Object*>> expected{{"removes", Component(1)}, {"collider", Component(3)}};
    EXPECT_EQ(expected, gDelivered);
}

TEST_F(DispatchFixture, NothingHandledNothingCalled)
{
    Table().Build();
    std::vector<Entry> empty;
    Send(empty, "OnLayersChanged");
    std::vector<Entry> list{{4, Component(1)}};
    Send(list, "OnLayersChanged");
    Send(list, "OnDestroyedComponent"); // no index at all
    EXPECT_TRUE(gDelivered.empty());
    EXPECT_EQ(115, Table().GetClassCount()); // 1 + the largest registered ClassID (MonoBehaviour 114)
}

namespace
{
class BoxColliderStandIn : public Object
{
public:
    BoxColliderStandIn() : Object(kMemBaseObject, kCreateObjectDefault) {}
    // Gives the object the class 65 of the test tree. Dispatch reads the class from the object's
    // flag bits, so this value has no effect until UpdateClassIDBits has copied it there.
    int32_t GetDynamicClassID() const override { return 65; }
};
} // namespace

TEST_F(DispatchFixture, SendToObjectDeliversByTheObjectsClass)
{
    Table().AddClassMessageHandler(56, Message("OnLayersChanged"), &ColliderHandler, 0);
    Table().Build();
    auto* collider = NewWithLabel<BoxColliderStandIn>(kMemBaseObject);
    MessageData data;
    Table().SendToObject(collider, Message("OnLayersChanged"), data); // ClassID bits not written yet: class 0
    EXPECT_TRUE(gDelivered.empty());
    // From here on the object counts as class 65 and reaches the handler inherited from Collider.
    Object::UpdateClassIDBits(collider);
    Table().SendToObject(collider, Message("OnLayersChanged"), data);
    // A null receiver is ignored, so the count below stays at one.
    Table().SendToObject(nullptr, Message("OnLayersChanged"), data);
    ASSERT_EQ(1u, gDelivered.size());
    EXPECT_EQ(collider, gDelivered[0].second);
    DeleteObject(collider);
}
