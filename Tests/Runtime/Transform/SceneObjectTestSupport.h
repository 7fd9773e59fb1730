#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A component that records what reaches it: the messages of interest, awake and
// deactivation calls. Registered under a ClassID no engine class uses.
class MessageRecorder : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(MessageRecorder, Roved::Component, 250)
public:
    struct Event
    {
        std::string what;     // message name, "Awake" or "Deactivated"
        std::string receiver; // the game object's name
        int64_t value;        // message value, awake mode or deactivation mode
    };
    static std::vector<Event>& Log();
    static int Count(const std::string& what, const std::string& receiver);

    MessageRecorder(MemoryLabel label, ObjectCreationMode mode);
    void AwakeAfterLoad(int32_t awakeMode) override;
    void OnGameObjectDeactivated(int32_t deactivationMode) override;

    // Called on receipt of any recorded message, after recording it.
    std::function<void(MessageRecorder&, const MessageIdentifier&, MessageData&)> onMessage;
    std::function<void(MessageRecorder&, int32_t)> onAwake;
    std::function<void(MessageRecorder&, int32_t)> onDeactivated;
};

// A behaviour that registers with the update manager at its execution order and
// logs its updates.
class TestBehaviour : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(TestBehaviour, Behaviour, 251)
public:
    TestBehaviour(MemoryLabel label, ObjectCreationMode mode);
    void Update() override;
    void AddToManagers() override;
    void RemoveFromManagers() override;

    int32_t executionOrder = 0;
    std::string label;
    std::vector<std::string>* updateLog = nullptr;
    std::function<void(TestBehaviour&)> onUpdate;

private:
    BehaviourListNode m_UpdateNode{this};
};

// The engine classes, the test classes and a built dispatch table (rebuilt when
// another test replaced it).
void EnsureSceneObjectClassesReady();
// A new dispatch table with the rect transform's and the test classes' handlers and
// those moreHandlers (may be null) registers: for tests of classes with handlers of
// their own.
void RebuildSceneMessageDispatchTable(void (*moreHandlers)());

// Creates game objects with transforms and destroys everything it made.
class SceneObjectTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a Transform (or a RectTransform).
    GameObject& MakeObject(const char* name, Transform* parent = nullptr, bool rect = false);
    // An inactive one.
    GameObject& MakeInactiveObject(const char* name, Transform* parent = nullptr, bool rect = false);
    template <typename T> T& AddComponent(GameObject& gameObject)
    {
        T* component = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        component->ResetToDefaults();
        gameObject.AddComponentInternal(component);
        return *component;
    }
    // Destroys a game object and its subtree now.
    void DestroyObject(GameObject& gameObject);
    MessageRecorder& AddRecorder(GameObject& gameObject) { return AddComponent<MessageRecorder>(gameObject); }
    static Transform& T(GameObject& gameObject) { return *gameObject.GetTransform(); }
    static UI::RectTransform& R(GameObject& gameObject)
    {
        return *static_cast<UI::RectTransform*>(gameObject.GetTransform());
    }

    std::vector<GameObject*> m_Objects;
};

// Checks the storage invariants of the tree of a transform: the chain from slot
// 0 is the depth-first order of the child lists, parents and deep counts agree
// and every transform is bound to its slot.
void ExpectTreeConsistent(Transform& anyMember);
