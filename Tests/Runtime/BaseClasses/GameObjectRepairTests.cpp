// Repair of component lists that come out of loading, and keeping exactly one
// transform when one is added to a live game object.

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Tests/Runtime/SceneManager/SceneTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <map>

#include <cmath>

namespace
{
// Builds game objects and components in the unverified state loading leaves behind, so that a test
// can break their links before calling CheckConsistency. Objects made through Loaded are tracked
// for deletion, including those the repair may delete first.
class GameObjectRepairTest : public SceneTest
{
protected:
    void TearDown() override
    {
        // Latest first: a component is deleted before the game object it names,
        // whose deletion leaves the back reference dangling.
        for (auto object = m_Loaded.rbegin(); object != m_Loaded.rend(); ++object)
        {
            // The pointer serves only as a key and is not dereferenced, because the repair may
            // already have deleted the object. It is deleted here only if the map still holds it
            // under the ID noted at creation.
            if (GetInstanceIDMap().Find(m_LoadedIDs[*object]) == *object)
                DeleteObject(*object);
        }
        SceneTest::TearDown();
    }

    // Objects as loading leaves them: registered, not awake, linked directly.
    template <typename T = Object> T* Loaded(int32_t classID)
    {
        // The cast to T below is unchecked, so the caller must pick a T that fits the ClassID.
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        object->ResetToDefaults();
        m_Loaded.push_back(object);
        // Noted now because the ID can no longer be read from an object that a merge has
        // destroyed.
        m_LoadedIDs[object] = object->GetInstanceID();
        return static_cast<T*>(object);
    }
    GameObject* LoadedGameObject(const char* name)
    {
        auto* gameObject = Loaded<GameObject>(ClassID::GameObject);
        gameObject->SetName(name);
        return gameObject;
    }
    // Writes both halves of the link by hand, the list entry and the back reference. This bypasses
    // the usual way of adding a component, so nothing is corrected before the test calls for it.
    Roved::Component* LoadedComponent(GameObject& owner, int32_t classID)
    {
        auto* component = Loaded<Roved::Component>(classID);
        // The entry records a ClassID beside the pointer, so the two can disagree, as one test
        // arranges.
        owner.GetComponentListInternal().push_back(GameObject::ComponentPair{classID, component});
        component->SetGameObjectInternal(&owner);
        return component;
    }

    static std::vector<int32_t> ClassIDs(const GameObject& gameObject)
    {
        std::vector<int32_t> classIDs;
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
            classIDs.push_back(gameObject.GetComponentClassIDAtIndex(i));
        return classIDs;
    }

    // In order of creation, which TearDown relies on when it walks backwards.
    std::vector<Object*> m_Loaded;
    std::map<Object*, int32_t> m_LoadedIDs;
};

constexpr int32_t kRecorder = MessageRecorder::kClassID;
constexpr int32_t kBehaviour = TestBehaviour::kClassID;
} // namespace

TEST_F(GameObjectRepairTest, TheTransformMovesFirstAndTheOtherEntriesKeepTheirOrder)
{
    GameObject* gameObject = LoadedGameObject("Loaded");
    LoadedComponent(*gameObject, kRecorder);
    LoadedComponent(*gameObject, kBehaviour);
    // Last in the list, so the repair has to bring it forward past two entries.
    LoadedComponent(*gameObject, ClassID::Transform);
    LogCapture log;
    gameObject->CheckConsistency();
    // The other two shift back by one. Swapping the transform with the first entry would have
    // reversed them.
    EXPECT_EQ((std::vector<int32_t>{ClassID::Transform, kRecorder, kBehaviour}), ClassIDs(*gameObject));
    // Reordering alone is not reported.
    EXPECT_EQ(0u, log.Count());
}

TEST_F(GameObjectRepairTest, BrokenEntriesAreRemovedOrFixedEachWithItsMessage)
{
    GameObject* gameObject = LoadedGameObject("Broken");
    GameObject* elsewhere = LoadedGameObject("Elsewhere");
    Roved::Component* transform = LoadedComponent(*gameObject, ClassID::Transform);
    Roved::Component* recorder = LoadedComponent(*gameObject, kRecorder);
    // Refers to the array itself and not its storage, so it stays valid while LoadedComponent
    // appends further entries.
    dynamic_array<GameObject::ComponentPair>& list = gameObject->GetComponentListInternal();
    list.push_back(GameObject::ComponentPair{kRecorder, recorder});       // repeated
    list.push_back(GameObject::ComponentPair{kBehaviour, nullptr});       // could not be loaded
    list.push_back(GameObject::ComponentPair{17, nullptr});               // dropped silently
    Roved::Component* foreign = LoadedComponent(*gameObject, kBehaviour); // belongs elsewhere
    // Only the back reference is changed: the component names another game object while still
    // being listed in this one.
    foreign->SetGameObjectInternal(elsewhere);
    Roved::Component* unowned = LoadedComponent(*gameObject, kRecorder); // lost its owner
    unowned->SetGameObjectInternal(nullptr);
    // Must follow the unowned recorder directly, as back() means the entry added last. Taken at
    // its word, this ID would make the recorder a second transform.
    list.back().classID = ClassID::Transform; // recorded under a wrong class

    LogCapture log;
    gameObject->CheckConsistency();
    // Five entries are broken but four messages appear: the null entry of class 17 goes without
    // one. The wrong ClassID of the last entry is also put right without a message of its own.
    ASSERT_EQ(4u, log.Count());
    EXPECT_EQ("Object GameObject (named 'Broken') has multiple entries of the same TestMessageRecorder component. "
              "Removing it!",
              log.Entries()[0].message);
    EXPECT_EQ("Component TestBehaviour could not be loaded when loading game object. Cleaning up!",
              log.Entries()[1].message);
    EXPECT_EQ("Failed to load component (TestBehaviour)! Removing it!", log.Entries()[2].message);
    EXPECT_EQ("Component (TestMessageRecorder) has a broken GameObject reference. Fixing!", log.Entries()[3].message);

    // Both recorders remain because they are different components of one class; a repeat means the
    // same component listed twice. The last entry has regained the ClassID of its component.
    ASSERT_EQ((std::vector<int32_t>{ClassID::Transform, kRecorder, kRecorder}), ClassIDs(*gameObject));
    EXPECT_EQ(transform, &gameObject->GetComponentAtIndex(0));
    // A component without an owner is adopted by the game object that lists it, whereas one naming
    // another owner is removed from the list.
    EXPECT_EQ(gameObject, unowned->GetGameObjectPtr());
    EXPECT_EQ(61u, foreign->GetHideFlags());
    EXPECT_EQ(elsewhere, foreign->GetGameObjectPtr()) << "a foreign component is not taken from its game object";
}

TEST_F(GameObjectRepairTest, AMissingTransformIsAddedWithItsMessage)
{
    GameObject* gameObject = LoadedGameObject("Bare");
    LoadedComponent(*gameObject, kRecorder);
    LogCapture log;
    gameObject->CheckConsistency();
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Transform component could not be found on game object. Adding one!", log.Entries()[0].message);
    // The new transform goes to the front, ahead of the recorder already there.
    EXPECT_EQ((std::vector<int32_t>{ClassID::Transform, kRecorder}), ClassIDs(*gameObject));
    // This transform was created by the repair and not by Loaded, so it is entered by hand for
    // TearDown. At the end of the list it is deleted before its game object.
    m_Loaded.push_back(&gameObject->GetComponentAtIndex(0));
    m_LoadedIDs[m_Loaded.back()] = m_Loaded.back()->GetInstanceID();
}

TEST_F(GameObjectRepairTest, SurplusTransformsOfALoadedGameObjectAreMergedUnlessItIsAPrefab)
{
    // A Transform followed by a RectTransform: the RectTransform stays and takes
    // the Transform's local values, its position as the anchored position.
    GameObject* mixed = LoadedGameObject("Mixed");
    auto* plain = static_cast<Transform*>(LoadedComponent(*mixed, ClassID::Transform));
    // Kept for the lookup after the check, when plain itself has been deleted.
    const int32_t plainID = plain->GetInstanceID();
    plain->SetSerializedLocalValues(Vector3f{3.0f, 4.0f, 5.0f}, Quaternionf{0.0f, 0.0f, 0.0f, 1.0f},
                                    Vector3f{2.0f, 2.0f, 2.0f});
    auto* child = static_cast<Transform*>(LoadedComponent(*LoadedGameObject("Child"), ClassID::Transform));
    // Parent and child are linked in both directions by hand, so the test can see whether the
    // merge moves both.
    plain->GetChildrenInternal().push_back(child);
    child->SetParentInternal(plain);
    LoadedComponent(*mixed, kRecorder);
    auto* rect = static_cast<UI::RectTransform*>(LoadedComponent(*mixed, ClassID::RectTransform));
    {
        // Captured in its own scope, so that this message does not count towards the prefab case
        // below.
        LogCapture log;
        mixed->CheckConsistency();
        EXPECT_EQ(1u, log.CountContaining("GameObject has multiple Transform components! Merged into single one."));
        EXPECT_EQ(1u, log.Count());
    }
    EXPECT_EQ((std::vector<int32_t>{ClassID::RectTransform, kRecorder}), ClassIDs(*mixed));
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(plainID)) << "the merged transform is deleted";
    // From the position (3, 4, 5), x is read back as local position and, below, y as anchored
    // position, so both forms have been filled.
    EXPECT_EQ(3.0f, rect->GetSerializedLocalPosition().x);
    EXPECT_EQ(2.0f, rect->GetSerializedLocalScale().y);
    EXPECT_EQ(4.0f, rect->GetAnchoredPosition().y);
    ASSERT_EQ(1u, rect->GetChildrenCount());
    // The child is handed over in both directions; a parent left pointing at the old transform
    // would dangle.
    EXPECT_EQ(child, &rect->GetChild(0));
    EXPECT_EQ(rect, child->GetParent());

    // The same in a game object that belongs to a file is left alone.
    GameObject* prefab = LoadedGameObject("Prefab");
    // The persistent flag is what makes the check treat this as a prefab: it reports the surplus
    // transform and keeps both entries.
    prefab->SetPersistentFlag(true);
    LoadedComponent(*prefab, ClassID::Transform);
    LoadedComponent(*prefab, ClassID::Transform);
    LogCapture log;
    prefab->CheckConsistency();
    EXPECT_EQ(1u, log.CountContaining("Prefab has multiple Transform components! Removing them automatically would "
                                      "not be safe."));
    EXPECT_EQ((std::vector<int32_t>{ClassID::Transform, ClassID::Transform}), ClassIDs(*prefab));
    // Taken back so that TearDown deletes it as an ordinary game object.
    prefab->SetPersistentFlag(false);
}

TEST_F(GameObjectRepairTest, ARectTransformAddedToALiveGameObjectTakesTheTransformsPlaceInTheTree)
{
    LoadedScene("Assets/Scene.roved");
    GameObject& parent = MakeObject("Parent");
    GameObject& panel = MakeObject("Panel", parent.GetTransform());
    // Despite its name it follows Panel among the children, so Panel's transform is at index 0 and
    // a replacement merely appended would end up at 1.
    MakeObject("Before", parent.GetTransform());
    GameObject& child = MakeObject("Child", panel.GetTransform());
    T(panel).SetLocalPosition(Vector3f{1.0f, 2.0f, 3.0f});
    // Path of the child under the old transform, compared after the merge to show that its place
    // in the hierarchy is unchanged.
    const std::string parentPathBefore = T(child).BuildPath(nullptr);

    // Added the way the game-object utility adds components: attached, awake, then the check.
    auto& rect = AddComponent<UI::RectTransform>(panel);
    // Adding the second transform does not replace the first: until the check runs, the game
    // object still answers with the old one.
    Transform* old = panel.GetTransform();
    EXPECT_NE(&rect, old);
    EXPECT_TRUE(rect.IsListedSceneRoot()) << "a new transform starts as a root of its own";
    // False reports that the transform was not unique on entry, not that the repair failed; the
    // merge has been done by the time the call returns.
    EXPECT_FALSE(GameObject::EnsureUniqueTransform(panel, false, true)) << "two were found";

    EXPECT_EQ(&rect, panel.GetTransform());
    EXPECT_EQ(0, panel.GetComponentIndex(&rect));
    EXPECT_EQ(&T(parent), rect.GetParent());
    EXPECT_EQ(&rect, &T(parent).GetChild(0)) << "in the merged transform's place among its siblings";
    EXPECT_EQ(&rect, T(child).GetParent());
    // With a parent taken over, the new transform must leave the list of scene roots, or it would
    // be in the tree twice.
    EXPECT_FALSE(rect.IsListedSceneRoot());
    EXPECT_EQ(parentPathBefore, T(child).BuildPath(nullptr));
    // The local position set on the old transform has carried over.
    EXPECT_EQ(3.0f, rect.GetLocalPosition().z);
    ExpectTreeConsistent(T(parent));
}
