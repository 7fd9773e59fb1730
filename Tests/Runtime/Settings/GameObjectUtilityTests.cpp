// The rules of composing game objects out of components, and the checks of
// removing and destroying them.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Settings/UserAuthorizationDialog.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Stand-ins for engine components under their own ClassIDs and names, so that
// the utility's tables apply to them.
template <class Base, int32_t ID> class TestComponent : public Base
{
public:
    using Super = Base;
    static constexpr int32_t kClassID = ID;
    static RTTI s_RTTI;
    int32_t GetDynamicClassID() const override { return kClassID; }
    TestComponent(MemoryLabel label, ObjectCreationMode mode) : Base(label, mode) {}
};
template <class Base, int32_t ID> RTTI TestComponent<Base, ID>::s_RTTI;

// A behaviour with nothing to update.
class IdleBehaviour : public Behaviour
{
public:
    IdleBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManagers() override {}
    void RemoveFromManagers() override {}
};

using Camera = TestComponent<IdleBehaviour, ClassID::Camera>;
using GUILayer = TestComponent<IdleBehaviour, ClassID::GUILayer>;
using FlareLayer = TestComponent<IdleBehaviour, ClassID::FlareLayer>;
using AudioSource = TestComponent<IdleBehaviour, ClassID::AudioSource>;
using Canvas = TestComponent<IdleBehaviour, ClassID::Canvas>;
using Rigidbody = TestComponent<Roved::Component, ClassID::Rigidbody>;
// Collider2D is abstract; two concrete colliders derive from it.
using Collider2D = TestComponent<IdleBehaviour, ClassID::Collider2D>;
using BoxCollider2D = TestComponent<Collider2D, ClassID::BoxCollider2D>;
using PolygonCollider2D = TestComponent<Collider2D, ClassID::PolygonCollider2D>;

template <class T, bool Abstract = false> void RegisterUnlessPresent(const char* name)
{
    if (Object::GetRTTIByClassID(T::kClassID) == nullptr)
        RegisterObjectClass<T, Abstract>(name);
}

class GameObjectUtilityTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureLoadingTestSetup();
        RegisterUnlessPresent<Camera>("Camera");
        RegisterUnlessPresent<GUILayer>("GUILayer");
        RegisterUnlessPresent<FlareLayer>("FlareLayer");
        RegisterUnlessPresent<AudioSource>("AudioSource");
        RegisterUnlessPresent<Canvas>("Canvas");
        RegisterUnlessPresent<Rigidbody>("Rigidbody");
        RegisterUnlessPresent<Collider2D, true>("Collider2D");
        RegisterUnlessPresent<BoxCollider2D>("BoxCollider2D");
        RegisterUnlessPresent<PolygonCollider2D>("PolygonCollider2D");
        GetClassRegistry().BuildTypeIndexTable();
        // The tables take the classes registered when they are built.
        BuildComponentRequirementMaps();
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Made)
        {
            if (GetInstanceIDMap().Find(m_MadeIDs[gameObject]) != nullptr)
                DestroyGameObjectHierarchy(*gameObject);
        }
    }

    GameObject& Make(const char* name, Transform* parent = nullptr)
    {
        const char* const components[] = {"Transform", nullptr};
        GameObject* gameObject = CreateGameObject(name, components);
        if (parent != nullptr)
            gameObject->GetTransform()->SetParent(parent);
        m_Made.push_back(gameObject);
        m_MadeIDs[gameObject] = gameObject->GetInstanceID();
        return *gameObject;
    }
    static std::vector<std::string> ComponentNames(GameObject& gameObject)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
            names.push_back(Object::GetClassNameOfObject(&gameObject.GetComponentAtIndex(i)));
        return names;
    }

    std::vector<GameObject*> m_Made;
    std::map<GameObject*, int32_t> m_MadeIDs;
};
} // namespace

TEST_F(GameObjectUtilityTest, ConflictingComponentsAreRefusedWithTheExistingOneNamed)
{
    GameObject& body = Make("Body");
    ASSERT_NE(nullptr, AddComponent(body, ClassID::Rigidbody));
    std::string error;
    EXPECT_EQ(nullptr, AddComponent(body, ClassID::BoxCollider2D, nullptr, &error));
    EXPECT_EQ("Can't add component 'BoxCollider2D' to Body because it conflicts with the existing 'Rigidbody' derived "
              "component!",
              error);

    GameObject& shape = Make("Shape");
    ASSERT_NE(nullptr, AddComponent(shape, ClassID::PolygonCollider2D));
    EXPECT_EQ(nullptr, AddComponent(shape, ClassID::Rigidbody, nullptr, &error));
    EXPECT_EQ("Can't add component 'Rigidbody' to Shape because it conflicts with the existing 'PolygonCollider2D' "
              "derived component!",
              error);
    EXPECT_EQ((std::vector<std::string>{"Transform", "PolygonCollider2D"}), ComponentNames(shape));
}

TEST_F(GameObjectUtilityTest, OnlyClassesThatAllowItAppearTwice)
{
    GameObject& gameObject = Make("Eye");
    ASSERT_NE(nullptr, AddComponent(gameObject, ClassID::Camera));
    std::string error;
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID::Camera, nullptr, &error));
    EXPECT_EQ("Can't add component 'Camera' to Eye because such a component is already added to the game object!",
              error);
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID::AudioSource));
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID::AudioSource));
    EXPECT_EQ(2, gameObject.CountDerivedComponents(ClassID::AudioSource));
}

TEST_F(GameObjectUtilityTest, RequiredComponentsAreAddedFirst)
{
    GameObject& gameObject = Make("Lens");
    Roved::Component* flare = AddComponent(gameObject, ClassID::FlareLayer);
    ASSERT_NE(nullptr, flare);
    EXPECT_EQ(ClassID::FlareLayer, flare->GetClassIDFromFlags());
    EXPECT_EQ((std::vector<std::string>{"Transform", "Camera", "FlareLayer"}), ComponentNames(gameObject));
    EXPECT_EQ(&gameObject, flare->GetGameObjectPtr());
}

TEST_F(GameObjectUtilityTest, ACanvasPutsARectTransformInTheTransformsPlace)
{
    GameObject& parent = Make("Parent");
    GameObject& panel = Make("Panel", parent.GetTransform());
    Make("Child", panel.GetTransform());
    panel.GetTransform()->SetLocalPosition(Vector3f{1.0f, 2.0f, 3.0f});
    const int32_t oldTransformID = panel.GetTransform()->GetInstanceID();
    ASSERT_NE(nullptr, AddComponent(panel, ClassID::Canvas));
    EXPECT_EQ((std::vector<std::string>{"RectTransform", "Canvas"}), ComponentNames(panel));
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(oldTransformID));
    Transform* rect = panel.GetTransform();
    EXPECT_EQ(parent.GetTransform(), rect->GetParent());
    EXPECT_EQ(1u, rect->GetChildrenCount());
    EXPECT_EQ(3.0f, rect->GetLocalPosition().z);

    // With a RectTransform already there only the Canvas is added.
    GameObject& second = Make("Second");
    ASSERT_NE(nullptr, AddComponent(second, ClassID::RectTransform));
    ASSERT_NE(nullptr, AddComponent(second, ClassID::Canvas));
    EXPECT_EQ((std::vector<std::string>{"RectTransform", "Canvas"}), ComponentNames(second));
}

TEST_F(GameObjectUtilityTest, RefusalsLeaveTheGameObjectUnchanged)
{
    GameObject& gameObject = Make("Plain");
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {ClassID::Collider2D, "Cannot add component of type 'Collider2D' because it is abstract. Add component of "
                              "type that is derived from 'Collider2D' instead."},
        {SerializeFixtureClassID::Current,
         "Can't add component because 'SerializeFixture' is not derived from Component."},
        {ClassID::Transform, "Can't add component 'Transform' to Plain because such a component is already added "
                             "to the game object!"},
    };
    for (const auto& [classID, message] : cases)
    {
        std::string error;
        EXPECT_EQ(nullptr, AddComponent(gameObject, classID, nullptr, &error));
        EXPECT_EQ(message, error);
    }
    EXPECT_EQ(std::vector<std::string>{"Transform"}, ComponentNames(gameObject));

    std::string error;
    EXPECT_NE(nullptr, AddComponentByName(gameObject, "RovedEngine.Camera", &error));
    EXPECT_EQ(nullptr, AddComponentByName(gameObject, "NoSuchThing", &error));
    EXPECT_EQ("Can't add component because class 'NoSuchThing' doesn't exist!", error);
    EXPECT_EQ(nullptr, AddComponentByName(gameObject, "SerializeFixture", &error));
    EXPECT_EQ("Can't add component because 'SerializeFixture' is not derived from Component.", error);

    gameObject.WillDestroyGameObject();
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID::AudioSource, nullptr, &error));
    EXPECT_EQ("Can't add component to object that is being destroyed.", error);
}

TEST_F(GameObjectUtilityTest, AComponentOthersDependOnCannotBeRemoved)
{
    GameObject& gameObject = Make("Viewer");
    auto* camera = AddComponent(gameObject, ClassID::Camera);
    AddComponent(gameObject, ClassID::GUILayer);
    std::string error;
    EXPECT_FALSE(CanRemoveComponent(*camera, &error));
    EXPECT_EQ("Can't remove Camera because GUILayer depends on it", error);
    AddComponent(gameObject, ClassID::FlareLayer);
    EXPECT_FALSE(CanRemoveComponent(*camera, &error));
    EXPECT_EQ("Can't remove Camera because GUILayer, FlareLayer depends on it", error);

    LogCapture log;
    DestroyObjectWithChecks(camera, false);
    EXPECT_TRUE(log.Contains("Can't remove Camera because GUILayer, FlareLayer depends on it"));
    EXPECT_EQ(camera, gameObject.QueryComponentExactClassID(ClassID::Camera));

    // Forced, the dependants are not asked.
    const int32_t cameraID = camera->GetInstanceID();
    DestroyObjectWithChecks(camera, true);
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(cameraID));
    EXPECT_EQ((std::vector<std::string>{"Transform", "GUILayer", "FlareLayer"}), ComponentNames(gameObject));
}

TEST_F(GameObjectUtilityTest, TheTransformIsNeverDestroyedOnItsOwn)
{
    GameObject& gameObject = Make("Holder");
    Transform* transform = gameObject.GetTransform();
    LogCapture log;
    DestroyObjectWithChecks(transform, false);
    EXPECT_TRUE(log.Contains("Can't destroy Transform component of 'Holder'. If you want to destroy the game object, "
                             "please call 'Destroy' on the game object instead. Destroying the transform component "
                             "is not allowed."));
    DestroyObjectWithChecks(transform, true);
    EXPECT_TRUE(log.Contains("Can't destroy Transform component of 'Holder'. If you want to destroy the game object, "
                             "please call 'Destroy' on the game object instead. Destroying the Transform component "
                             "is not allowed."));
    EXPECT_EQ(transform, gameObject.GetTransform());
}

TEST_F(GameObjectUtilityTest, DestroyingAGameObjectTakesItsHierarchy)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", root.GetTransform());
    GameObject& grandchild = Make("Grandchild", child.GetTransform());
    AddComponent(grandchild, ClassID::AudioSource);
    GameObject& sibling = Make("Sibling");
    EXPECT_EQ("Root/Child", GetHierarchyPath(child.GetTransform()));
    EXPECT_EQ("Root/Child/Grandchild", GetHierarchyPath(&grandchild));
    EXPECT_EQ("Scene hierarchy path \"Root/Child\"", FormatSceneHierarchyPath(&child));
    EXPECT_EQ("", FormatSceneHierarchyPath(nullptr));
    EXPECT_EQ("Child (RovedEngine.GameObject)", DescribeObjectForLog(&child));
    EXPECT_EQ("null", DescribeObjectForLog(nullptr));
    EXPECT_EQ(grandchild.QueryComponentExactClassID(ClassID::Transform),
              GetComponentInParents(grandchild, ClassID::Transform));
    EXPECT_EQ(nullptr, GetComponentInParents(grandchild, ClassID::Camera));
    AddComponent(root, ClassID::Camera);
    EXPECT_EQ(root.QueryComponentExactClassID(ClassID::Camera), GetComponentInParents(grandchild, ClassID::Camera));

    std::vector<int32_t> ids;
    for (GameObject* gameObject : {&child, &grandchild})
    {
        ids.push_back(gameObject->GetInstanceID());
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            ids.push_back(gameObject->GetComponentAtIndex(i).GetInstanceID());
    }
    DestroyObjectWithChecks(&child, false);
    for (int32_t id : ids)
        EXPECT_EQ(nullptr, GetInstanceIDMap().Find(id));
    EXPECT_EQ(0u, root.GetTransform()->GetChildrenCount());
    EXPECT_NE(nullptr, GetInstanceIDMap().Find(sibling.GetInstanceID()));
}

TEST_F(GameObjectUtilityTest, TheMainCameraIsTheFirstEnabledCameraTaggedSo)
{
    GameObject& untagged = Make("Untagged");
    AddComponent(untagged, ClassID::Camera);
    EXPECT_EQ(nullptr, FindMainCamera());
    GameObject& disabled = Make("Disabled");
    static_cast<Behaviour*>(AddComponent(disabled, ClassID::Camera))->SetEnabled(false);
    disabled.SetTag(5);
    GameObject& main = Make("Main");
    Roved::Component* camera = AddComponent(main, ClassID::Camera);
    main.SetTag(5);
    EXPECT_EQ(camera, FindMainCamera());
}

TEST_F(GameObjectUtilityTest, GameObjectsWithATagAreCollectedInTheOrderTheyBecameActive)
{
    GameObject& first = Make("First");
    GameObject& other = Make("Other");
    GameObject& second = Make("Second");
    GameObject& sleeping = Make("Sleeping");
    first.SetTag(7);
    other.SetTag(8);
    second.SetTag(7);
    sleeping.SetTag(7);
    sleeping.SetActive(false);
    dynamic_array<GameObject*> found(kMemTempAlloc);
    found.push_back(&other); // collecting appends
    CollectGameObjectsWithTag(7, found);
    ASSERT_EQ(3u, found.size());
    EXPECT_EQ(&other, found[0]);
    EXPECT_EQ(&first, found[1]);
    EXPECT_EQ(&second, found[2]);
}

TEST_F(GameObjectUtilityTest, TagNamesFromManagedCode)
{
    StartScriptingRuntimeForTests();
    auto* tags =
        static_cast<TagManager*>(Object::CreateByClassID(ClassID::TagManager, 0, kMemBaseObject, kCreateObjectDefault));
    tags->ResetToDefaults();
    GameManager* previous = GetManagerBySlot(kTagManagerSlot);
    SetManagerBySlot(kTagManagerSlot, tags);
    EXPECT_EQ(5, TagFromManagedString(ScriptingStringNew("MainCamera")));
    EXPECT_ANY_THROW(TagFromManagedString(ScriptingStringNew("Nonexistent")));
    EXPECT_ANY_THROW(TagFromManagedString(nullptr));
    SetManagerBySlot(kTagManagerSlot, previous);
    DeleteObject(tags);
}

TEST_F(GameObjectUtilityTest, TheAuthorizationDialogLivesOnlyWhileARequestIsShown)
{
    UserAuthorizationDialogRecord& record = GetUserAuthorizationDialogRecord();
    EXPECT_EQ(3, record.kind);
    ASSERT_EQ(0, record.show);
    EXPECT_EQ(nullptr, GetUserAuthorizationDialog());
    EXPECT_EQ(0, record.instanceID);

    // Shown: a hidden game object with a transform and no script yet, made once.
    record.show = 1;
    EXPECT_EQ(nullptr, GetUserAuthorizationDialog());
    const int32_t dialogID = record.instanceID;
    auto* dialog = static_cast<GameObject*>(GetInstanceIDMap().Find(dialogID));
    ASSERT_NE(nullptr, dialog);
    EXPECT_STREQ("UserAuthorizationDialog", dialog->GetName());
    EXPECT_EQ(1u, dialog->GetHideFlags());
    EXPECT_EQ((std::vector<std::string>{"Transform"}), ComponentNames(*dialog));
    GetUserAuthorizationDialog();
    EXPECT_EQ(dialogID, record.instanceID);

    // Answered: the next event's question takes the dialog away.
    record.show = 0;
    EXPECT_EQ(nullptr, GetUserAuthorizationDialog());
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(dialogID));
    EXPECT_EQ(0, record.instanceID);
}
