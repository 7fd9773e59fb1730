/*
 * Builds and destroys small scene trees for tests and records what reaches their components.
 * EnsureSceneObjectClassesReady registers the classes and sees to a dispatch table; the fixture
 * runs it before each test and empties the log. Objects made by the fixture are listed in
 * m_Objects, which TearDown uses to find the roots and delete whole trees. The recorder's handlers
 * and overrides append to one log shared by all recorders, so the order of events across objects
 * is kept. ExpectTreeConsistent stands apart and compares a tree's child lists with the slot
 * arrays of its hierarchy.
 */
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(MessageRecorder, "TestMessageRecorder", false)
ROVED_IMPLEMENT_OBJECT_CLASS(TestBehaviour, "TestBehaviour", false)

namespace
{
// The messages RegisterTestHandlers subscribes the recorder to. A test that counts a message needs
// it in this list, or its count stays at zero.
const MessageIdentifier* const kRecordedMessages[] = {
    &kOnTransformChanged,         &kOnRectTransformDimensionsChange,
    &kOnTransformParentChanged,   &kOnBeforeTransformParentChanged,
    &kOnTransformChildrenChanged, &kOnLayersChanged,
    &kOnDidRemoveComponent,       &kOnRectTransformRemoved,
    &kOnApplicationPause,         &kOnApplicationFocus,
    &kOnApplicationQuit,          &kOnPreCull,
    &kOnPreRender,                &kOnPostRender,
    &kOnWillRenderObject,         &kOnBecameVisible,
    &kOnBecameInvisible,
};

// Shared handler for all recorded messages. It is registered only for the recorder's class ID,
// which the cast of the receiver relies on.
void RecordMessage(Object* receiver, int32_t messageIndex, MessageData& data)
{
    auto& recorder = *static_cast<MessageRecorder*>(receiver);
    const MessageIdentifier& message = GetMessageDispatchTable().GetMessage(messageIndex);
    const char* name = recorder.GetGameObjectPtr() != nullptr ? recorder.GetGameObjectPtr()->GetName() : "";
    // The event is logged before the callback runs, so onMessage finds its own event at the end of
    // the log.
    MessageRecorder::Log().push_back(MessageRecorder::Event{message.messageName, name, data.value});
    if (recorder.onMessage)
        recorder.onMessage(recorder, message, data);
}

void RegisterTestHandlers()
{
    for (const MessageIdentifier* message : kRecordedMessages)
        AddClassMessageHandler(MessageRecorder::kClassID, *message, &RecordMessage, 0);
}
} // namespace

// The list is created on first use and lives until the process ends. Events therefore carry over
// between tests unless SetUp clears them.
std::vector<MessageRecorder::Event>& MessageRecorder::Log()
{
    static std::vector<Event> log;
    return log;
}

// Both strings must match exactly. Objects that share a name are counted together.
int MessageRecorder::Count(const std::string& what, const std::string& receiver)
{
    return int(std::count_if(Log().begin(), Log().end(),
                             [&](const Event& e) { return e.what == what && e.receiver == receiver; }));
}

MessageRecorder::MessageRecorder(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}

void MessageRecorder::AwakeAfterLoad(int32_t awakeMode)
{
    // The base class runs first, so the callback sees a component whose own awake work is done.
    Super::AwakeAfterLoad(awakeMode);
    Log().push_back(Event{"Awake", GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "", awakeMode});
    if (onAwake)
        onAwake(*this, awakeMode);
}

void MessageRecorder::OnGameObjectDeactivated(int32_t deactivationMode)
{
    Super::OnGameObjectDeactivated(deactivationMode);
    // Logged while the component may still be attached to its game object; without one the
    // receiver is an empty string. TearDown deactivates with mode 2, so such events also arrive
    // after the test body.
    Log().push_back(
        Event{"Deactivated", GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "", deactivationMode});
    if (onDeactivated)
        onDeactivated(*this, deactivationMode);
}

TestBehaviour::TestBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void TestBehaviour::Update()
{
    // The label is logged before the callback, so anything onUpdate triggers comes later in the
    // list. The list belongs to the test and must outlive the updates.
    if (updateLog != nullptr)
        updateLog->push_back(label);
    if (onUpdate)
        onUpdate(*this);
}

void TestBehaviour::AddToManagers()
{
    // executionOrder is read at this point, so a test has to set it before the behaviour is added;
    // changing it later doesn't move the node.
    GetBehaviourManager().AddBehaviour(m_UpdateNode, executionOrder);
}

void TestBehaviour::RemoveFromManagers()
{
    m_UpdateNode.RemoveFromList();
}

void EnsureSceneObjectClassesReady()
{
    // Other tests run the static cleanups, which take the class registry with them.
    if (Object::GetRTTIByClassID(MessageRecorder::kClassID) == nullptr)
    {
        // Engine classes come first and the two test classes after them; RunClassRegistrations
        // then processes what was registered.
        EnsureEngineClassesRegistered();
        RegisterClassCallback(MessageRecorder::kClassID, &MessageRecorder::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallback(TestBehaviour::kClassID, &TestBehaviour::RegisterClass, nullptr, nullptr, nullptr);
        RunClassRegistrations();
    }
    InitializeGameObjectClass();
    InitializeBehaviourClass();
    // Another test may have replaced the engine's dispatch table.
    MessageDispatchTable& table = GetMessageDispatchTable();
    // Looks for one message on both the recorder and the rect transform. A table that supports
    // only one of them lacks handlers these tests need and is rebuilt.
    if (table.IsSupported(MessageRecorder::kClassID, kOnTransformChanged.messageID) &&
        table.IsSupported(ClassID::RectTransform, kOnTransformChanged.messageID))
        return;
    RebuildSceneMessageDispatchTable(nullptr);
}

// Handlers have to be added between creating the table and building it. The rect transform's own
// come first, then the recorder's, then the caller's.
void RebuildSceneMessageDispatchTable(void (*moreHandlers)())
{
    CreateMessageDispatchTable();
    InitializeRectTransformClass();
    RegisterTestHandlers();
    if (moreHandlers != nullptr)
        moreHandlers();
    BuildMessageDispatchTable();
}

void SceneObjectTest::SetUp()
{
    EnsureSceneObjectClassesReady();
    MessageRecorder::Log().clear();
}

namespace
{
// Deletes depth first, so children go before their parent. The game object is fetched before the
// loop, because the transform is one of the components the loop deletes.
void DeleteTree(Transform& transform)
{
    for (Transform* child : transform.GetChildren())
        DeleteTree(*child);
    GameObject* gameObject = transform.GetGameObjectPtr();
    while (gameObject->GetComponentCount() != 0)
    {
        // Working from the back keeps the remaining indices unchanged and leaves the transform,
        // which MakeInactiveObject adds first, to the end.
        Roved::Component& component = gameObject->GetComponentAtIndex(gameObject->GetComponentCount() - 1);
        gameObject->RemoveComponentAtIndex(gameObject->GetComponentCount() - 1);
        DeleteObject(&component);
    }
    DeleteObject(gameObject);
}
} // namespace

// Works in stages over all objects: silence the callbacks, find the roots, deactivate every root,
// then delete the trees.
void SceneObjectTest::TearDown()
{
    for (GameObject* gameObject : m_Objects)
    {
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (gameObject->GetComponentClassIDAtIndex(i) == MessageRecorder::kClassID)
            {
                auto& recorder = static_cast<MessageRecorder&>(gameObject->GetComponentAtIndex(i));
                // The callbacks may capture locals of a test body that has already ended, and the
                // deactivation below would call them.
                recorder.onMessage = nullptr;
                recorder.onAwake = nullptr;
                recorder.onDeactivated = nullptr;
            }
        }
    }
    // Only roots are collected; the objects below them are deleted with their tree, and listing
    // them too would delete them twice.
    std::vector<Transform*> roots;
    for (GameObject* gameObject : m_Objects)
    {
        if (gameObject->GetTransform()->GetParent() == nullptr)
            roots.push_back(gameObject->GetTransform());
    }
    for (Transform* root : roots)
    {
        root->GetGameObjectPtr()->WillDestroyGameObject();
        root->GetGameObjectPtr()->Deactivate(2);
    }
    for (Transform* root : roots)
    {
        // The root's storage goes with the root transform; the others must not
        // outlive it, so the children are deleted first.
        DeleteTree(*root);
    }
    // With the list empty, a second TearDown does nothing, so a test may call TearDown and SetUp
    // between its cases.
    m_Objects.clear();
}

// Deletes a subtree in the middle of a test. Every object in it must have been made by this
// fixture, since each one is looked up in m_Objects.
void SceneObjectTest::DestroyObject(GameObject& gameObject)
{
    std::vector<Transform*> members;
    // A lambda can't refer to itself by name, so it receives itself as the first argument to
    // recurse.
    auto collect = [&](auto& self, Transform& transform) -> void
    {
        members.push_back(&transform);
        for (Transform* child : transform.GetChildren())
            self(self, *child);
    };
    collect(collect, *gameObject.GetTransform());
    gameObject.WillDestroyGameObject();
    gameObject.Deactivate(2);
    Transform& transform = *gameObject.GetTransform();
    // Detached first, so that a surviving parent no longer lists the deleted child.
    transform.RemoveFromParent();
    // The entries are erased while the transforms still exist, as the lookup goes through them.
    // Otherwise TearDown would visit deleted objects.
    for (Transform* member : members)
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), member->GetGameObjectPtr()));
    DeleteTree(transform);
}

// The transform is attached to the game object before it gets a parent, and the parent is set with
// the local values kept, so the defaults remain.
GameObject& SceneObjectTest::MakeInactiveObject(const char* name, Transform* parent, bool rect)
{
    auto* gameObject =
        static_cast<GameObject*>(Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    gameObject->SetName(name);
    gameObject->AwakeAfterLoad(kAwakeFromCode);
    auto* transform = static_cast<Transform*>(Object::CreateByClassID(
        rect ? ClassID::RectTransform : ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->ResetToDefaults();
    gameObject->AddComponentInternal(transform);
    if (parent != nullptr)
        transform->SetParent(parent, Transform::kLocalPositionStays);
    m_Objects.push_back(gameObject);
    return *gameObject;
}

GameObject& SceneObjectTest::MakeObject(const char* name, Transform* parent, bool rect)
{
    GameObject& gameObject = MakeInactiveObject(name, parent, rect);
    // Activation comes last, so the object already has its transform and its parent when it
    // becomes active.
    gameObject.Activate();
    return gameObject;
}

namespace
{
// Lists a parent before its children and the children in list order, which is the order the slot
// chain must have.
void CollectPreOrder(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (Transform* child : transform.GetChildren())
        CollectPreOrder(*child, out);
}

uint32_t SubtreeSize(Transform& transform)
{
    // The count includes the transform itself, so a leaf gives 1, as deepChildCount does.
    uint32_t size = 1;
    for (Transform* child : transform.GetChildren())
        size += SubtreeSize(*child);
    return size;
}
} // namespace

// Walks the child lists and the slot chain side by side. For a root with children A and C, where A
// has a child B, the order is root, A, B, C and the deep counts are 4, 2, 1, 1.
void ExpectTreeConsistent(Transform& anyMember)
{
    Transform& root = anyMember.GetRoot();
    TransformHierarchy* hierarchy = root.GetHierarchy();
    ASSERT_NE(nullptr, hierarchy);
    ASSERT_EQ(0, root.GetIndex());
    std::vector<Transform*> order;
    CollectPreOrder(root, order);
    ASSERT_EQ(order.size(), hierarchy->deepChildCount[0]);
    int32_t slot = 0;
    int32_t previous = -1;
    for (Transform* transform : order)
    {
        // Stops if the chain ends before the list of transforms does, since slot is used as an
        // index right after.
        ASSERT_NE(-1, slot) << transform->GetName();
        EXPECT_EQ(transform, hierarchy->transforms[slot]) << transform->GetName();
        EXPECT_EQ(hierarchy, transform->GetHierarchy()) << transform->GetName();
        EXPECT_EQ(slot, transform->GetIndex()) << transform->GetName();
        EXPECT_EQ(transform->GetParent() != nullptr ? transform->GetParent()->GetIndex() : -1,
                  hierarchy->parentIndices[slot])
            << transform->GetName();
        EXPECT_EQ(SubtreeSize(*transform), hierarchy->deepChildCount[slot]) << transform->GetName();
        EXPECT_EQ(previous, hierarchy->prevIndices[slot]) << transform->GetName();
        previous = slot;
        slot = hierarchy->nextIndices[slot];
    }
    // The chain must end with the last transform; another value means it has more slots than the
    // tree has members.
    EXPECT_EQ(-1, slot);
    uint32_t freeCount = 0;
    // Unused slots form their own chain through the same nextIndices array. With a capacity of 8
    // and 4 transforms it must hold 4 slots, so none is lost or listed twice.
    for (int32_t free = hierarchy->firstFreeIndex; free != -1; free = hierarchy->nextIndices[free])
        ++freeCount;
    EXPECT_EQ(hierarchy->capacity - order.size(), freeCount);
}
