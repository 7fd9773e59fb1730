// The object-core and component internal calls as scripts reach them: whether an
// instance ID exists; the component forwarders once the game object is gone, the
// generic searches; and the managed component model's records, attributes and
// shortcuts.

#include "Managed/Engine/BaseClasses/ComponentAttributes.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Physics/ControllerColliderHit.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/SerializedFile/SerializeFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using BehaviourTests::LifecycleScript;
using ManagedTransform = RovedEngine::Transform;

namespace
{
// The complete text for a null reference with an empty message. Tests compare against it where the
// message matters, and match only the type's name where it does not.
const char kEmptyNullReference[] = "System.NullReferenceException: ";

class ObjectCoreBindingsTest : public ScriptTest
{
protected:
    // Gives the managed object standing for the native transform, creating it when there is none.
    // Tests compare these pointers directly, so repeated calls for a living transform have to give
    // the same object.
    static ManagedTransform* Wrap(GameObject& gameObject)
    {
        return reinterpret_cast<ManagedTransform*>(GetOrCreateScriptingWrapper(gameObject.GetTransform()));
    }
    static System::String* Text(const char* text) { return ri2var::StringNew(text); }
};
} // namespace

// ---- RovedEngine.Object ----

TEST_F(ObjectCoreBindingsTest, AnInstanceIDExistsWhenLiveOrReadableFromAKnownFile)
{
    EnsureLoadingTestSetup();
    ScopedPersistentManager files;
    TemporaryFolder folder;
    // Writes one object to a file and gets the ID it would have once read. The object itself is
    // not loaded by this, which the last check relies on.
    const int32_t storedID = StoreSingleObject(folder / "assets", SerializeFixtureClassID::Current);
    ASSERT_NE(storedID, 0);
    GameObject& live = MakeObject("Live");
    const int32_t liveID = live.GetInstanceID();
    GameObject& doomed = MakeObject("Doomed");
    // The ID is taken while the object lives, as it cannot be asked for it after DestroyNow.
    const int32_t doomedID = doomed.GetInstanceID();
    DestroyNow(doomed);

    struct Case
    {
        const char* what;
        int32_t instanceID;
        bool exists;
    };
    // The file holds a single object, so an ID 1000 further on belongs to a known file's
    // neighbourhood but to no object in it. Zero is the ID of no object and has to answer false
    // without a search succeeding.
    for (const Case& c : {Case{"zero", 0, false}, Case{"live", liveID, true}, Case{"destroyed", doomedID, false},
                          Case{"unread file object", storedID, true}, Case{"not in the file", storedID + 1000, false}})
        EXPECT_EQ(RovedEngine::Object::DoesObjectWithInstanceIDExist(c.instanceID), c.exists) << c.what;
    // The stored object is still absent from the map of live objects: the query answered from the
    // file's contents and did not load it.
    EXPECT_EQ(GetInstanceIDMap().Find(storedID), nullptr) << "asking reads nothing";
}

// ---- Component forwarders ----

TEST_F(ObjectCoreBindingsTest, ForwardersOfAComponentWithoutGameObjectRaiseNullReference)
{
    GameObject& owner = MakeObject("Owner");
    // Static, so that the lambdas below can use it without a capture. They read the variable when
    // called, so assigning another script to it turns the same list of forwarders on that script.
    static LifecycleScript* script;
    script = reinterpret_cast<LifecycleScript*>(AddScript<LifecycleScript>(owner).GetInstance());
    static System::Type* type;
    type = RovedEngine::TypeOf<LifecycleScript>();
    // With the game object alive the forwarder finds the script itself, so the exceptions below
    // come from the missing game object and not from the lookup.
    ASSERT_EQ(script->GetComponent(type), script);

    const std::vector<std::function<void()>> forwarders = {
        [] { script->GetComponent(type); },
        [] { script->GetComponent<LifecycleScript>(); },
        [] { script->GetComponentInChildren(type); },
        [] { script->GetComponentsInChildren(type); },
        [] { script->GetComponentInParent(type); },
        [] { script->GetComponentsInParent(type); },
        [] { script->GetComponents(type); },
        [] { script->get_tag(); },
        [] { script->set_tag(ri2var::StringNew("Untagged")); },
    };
    // Compares the start of the text only, since rfind with position 0 can match nowhere else. The
    // forwarders may therefore differ in message, but each has to raise this type.
    auto expectAllRaise = [&](const char* state)
    {
        for (size_t i = 0; i < forwarders.size(); ++i)
            EXPECT_EQ(ManagedExceptionOf(forwarders[i]).rfind("System.NullReferenceException", 0), 0u)
                << state << ", forwarder " << i;
    };

    // A behaviour that never had a game object: the game object comes back null.
    auto* loose = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // Gives the bare behaviour a script class so that it has a managed instance to call, though it
    // was added to no game object.
    loose->SetScriptClass(ri2var::ClassOf<LifecycleScript>());
    // Remembers the script that has an owner while the variable points at the loose one.
    LifecycleScript* attached = script;
    script = reinterpret_cast<LifecycleScript*>(loose->GetInstance());
    expectAllRaise("loose");
    DeleteObject(loose);

    // The game object destroyed with its components: the wrapper is dead.
    script = attached;
    // Destroying the owner takes its components along; the managed script stays as an object, but
    // its native side is gone.
    DestroyNow(owner);
    expectAllRaise("destroyed");
    EXPECT_EQ(ManagedExceptionOf([] { script->get_gameObject(); }), kEmptyNullReference);
}

TEST_F(ObjectCoreBindingsTest, TheFastPathWritesTheCallersSlotAndClearsItBeforeRaising)
{
    GameObject& owner = MakeObject("Owner");
    static RovedEngine::GameObject* gameObject;
    gameObject = reinterpret_cast<RovedEngine::GameObject*>(GetOrCreateScriptingWrapper(&owner));
    // The caller passes the address of the second element and the result arrives in the element
    // before it. Any change to that distance would make the call write somewhere else in the
    // caller's memory.
    static void* holder[2];
    holder[0] = &holder; // anything stale
    gameObject->GetComponentFastPath(RovedEngine::TypeOf<ManagedTransform>(), &holder[1]);
    EXPECT_EQ(holder[0], Wrap(owner));
    // A miss has to overwrite the transform found by the previous call; leaving the slot alone
    // would look like a hit.
    gameObject->GetComponentFastPath(RovedEngine::TypeOf<LifecycleScript>(), &holder[1]);
    EXPECT_EQ(holder[0], nullptr) << "no such component";

    DestroyNow(owner);
    // Made stale again, so that the null found after the exception can only have been written by
    // the call before it raised.
    holder[0] = &holder;
    EXPECT_EQ(ManagedExceptionOf(
                  [] { gameObject->GetComponentFastPath(RovedEngine::TypeOf<ManagedTransform>(), &holder[1]); }),
              kEmptyNullReference);
    EXPECT_EQ(holder[0], nullptr);
}

TEST_F(ObjectCoreBindingsTest, GetComponentOfAMissingTypeIsNullAndAllocatesNothing)
{
    GameObject& gameObject = MakeObject("Plain");
    ManagedTransform* transform = Wrap(gameObject);
    RovedEngine::GameObject* managedObject = transform->get_gameObject();
    // Warm up: the type objects and wrappers exist before counting.
    transform->GetComponent<LifecycleScript>();
    // The game object's path is warmed separately from the transform's, as each may create things
    // on its first use.
    managedObject->GetComponent<LifecycleScript>();

    // Both counters belong to this thread, so allocations made by other threads do not disturb the
    // comparison.
    const int64_t managedBefore = ri2var::ThreadManagedAllocationCount();
    const uint64_t nativeBefore = MemoryManager::GetThreadAllocationCount();
    EXPECT_EQ(transform->GetComponent<LifecycleScript>(), nullptr);
    EXPECT_EQ(managedObject->GetComponent<LifecycleScript>(), nullptr);
    // A successful lookup is held to the same rule, since the wrapper it returns exists already.
    EXPECT_EQ(transform->GetComponent<ManagedTransform>(), transform);
    EXPECT_EQ(ri2var::ThreadManagedAllocationCount(), managedBefore);
    EXPECT_EQ(MemoryManager::GetThreadAllocationCount(), nativeBefore);
}

TEST_F(ObjectCoreBindingsTest, GenericSearchesCastTheirResults)
{
    GameObject& parentObject = MakeObject("Parent");
    GameObject& childObject = MakeObject("Child", parentObject.GetTransform());
    AddScript<LifecycleScript>(childObject);
    // Only the child is switched off; the parent stays active, so the search starts normally and
    // the child alone decides the result.
    childObject.Deactivate(0);
    ManagedTransform* parent = Wrap(parentObject);

    // An inactive child is searched only when asked.
    EXPECT_EQ(parent->GetComponentInChildren<LifecycleScript>(), nullptr);
    LifecycleScript* found = parent->GetComponentInChildren<LifecycleScript>(true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(parent->GetComponentsInChildren<LifecycleScript>(true)->Length(), 1u);
    // Nothing found gives an empty array, not null.
    EXPECT_EQ(parent->GetComponentsInChildren<LifecycleScript>()->Length(), 0u);

    // A list is refilled, its old contents gone.
    auto* list = ri2var::New<System::Collections::Generic::List<ManagedTransform*>>();
    // Two entries go in beforehand: if the call appended, the count would be 3 instead of 1.
    list->Add(parent);
    list->Add(parent);
    Wrap(childObject)->GetComponentsIntoList<ManagedTransform>(list);
    ASSERT_EQ(list->get_Count(), 1);
    EXPECT_EQ(list->get_Item(0), Wrap(childObject));
}

// ---- Managed component model ----

TEST_F(ObjectCoreBindingsTest, TheComponentModelsClassesAreFoundByNameWithTheirFieldsInOrder)
{
    ScriptingImagePtr engine = ScriptingGetImageByFileName("RovedEngine.dll");
    ScriptingClassPtr hit = ScriptingClassFromName(engine, "RovedEngine", "ControllerColliderHit");
    ASSERT_NE(hit, nullptr);
    // The names are collected in the order the class lists them and compared as a whole, so a
    // missing, extra or moved field fails.
    std::vector<std::string> fields;
    for (const ri2var::Field* field : hit->fields)
        fields.push_back(field->name);
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Controller", "m_Collider", "m_Point", "m_Normal", "m_MoveDirection",
                                                "m_MoveLength", "m_Push"}));
    for (const char* attribute : {"SingleInstanceComponentAttribute", "RunsInEditModeAttribute"})
    {
        ScriptingClassPtr klass = ScriptingClassFromName(engine, "RovedEngine", attribute);
        ASSERT_NE(klass, nullptr) << attribute;
        // Both have to derive from System.Attribute and carry no fields: their presence on a class
        // is all they say.
        EXPECT_TRUE(ri2var::ClassIsSubclassOf(klass, ri2var::ClassOf<System::Attribute>())) << attribute;
        EXPECT_TRUE(klass->fields.empty()) << attribute;
    }
}

TEST_F(ObjectCoreBindingsTest, AControllerHitReadsItsFieldsAndNeedsItsColliderForTheRest)
{
    // Static for the same reason as in the forwarder test: the lambdas below use it without
    // capturing.
    static RovedEngine::ControllerColliderHit* hit;
    hit = ri2var::New<RovedEngine::ControllerColliderHit>();
    // The fields are written directly, so each getter is checked against the field it should read.
    hit->m_MoveLength = 2.5f;
    hit->m_Normal = {0.0f, 1.0f, 0.0f};
    EXPECT_FLOAT_EQ(hit->get_moveLength(), 2.5f);
    EXPECT_FLOAT_EQ(hit->get_normal().y, 1.0f);
    EXPECT_FALSE(hit->get_push());
    hit->set_push(true);
    EXPECT_TRUE(hit->m_Push);
    // No collider was set. Its own getter answers null, but the three getters below go through the
    // collider and raise.
    EXPECT_EQ(hit->get_collider(), nullptr);
    for (const std::function<void()>& throughCollider :
         std::vector<std::function<void()>>{[] { hit->get_gameObject(); }, [] { hit->get_transform(); },
                                            [] { hit->get_rigidbody(); }})
        EXPECT_EQ(ManagedExceptionOf(throughCollider).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(ObjectCoreBindingsTest, ListAndByNameShortcutsReachTheirInternalCalls)
{
    GameObject& owner = MakeObject("Owner");
    auto* script = reinterpret_cast<LifecycleScript*>(AddScript<LifecycleScript>(owner).GetInstance());
    // A second script on the same object, so that the list has to hold 2 and stopping at the first
    // match would show.
    AddScript<LifecycleScript>(owner);
    RovedEngine::GameObject* gameObject = script->get_gameObject();

    auto* list = ri2var::New<System::Collections::Generic::List<LifecycleScript*>>();
    gameObject->GetComponentsIntoList<LifecycleScript>(list);
    EXPECT_EQ(list->get_Count(), 2);

    EXPECT_NE(script->StartCoroutineByName(Text("Waiting")), nullptr);
    // A null name raises before any coroutine starts, and its message is the text "(null)", unlike
    // the empty message of a dead wrapper.
    EXPECT_EQ(ManagedExceptionOf([&] { script->StartCoroutineByName(nullptr); }),
              "System.NullReferenceException: (null)");
}
