// Components asked for by managed type and name, messages sent by name to game
// objects and hierarchies, and all loaded objects of a type.

#include "Managed/Engine/BaseClasses/Behaviour.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/ScriptingBindingChecks.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <gtest/gtest.h>

using namespace BehaviourTests;
using Calls = std::vector<std::string>;

namespace
{
// Takes a class known only at run time, such as the common string class, which the tests below use
// without naming a C++ type.
ScriptingSystemTypeObjectPtr TypeOf(ScriptingClassPtr klass)
{
    return ScriptingClassGetSystemType(klass);
}
template <typename T> ScriptingSystemTypeObjectPtr TypeOf()
{
    return TypeOf(ri2var::ClassOf<T>());
}

// The native objects behind the wrappers of a managed array.
std::vector<Object*> NativesOf(ScriptingObjectPtr array)
{
    // The order of the array is kept, so the comparisons in the tests check the order of the
    // matches as well as their number.
    std::vector<Object*> natives;
    // The cast is unchecked: only an array result may be passed. A single-result search returns
    // the component's wrapper itself, and its native pointer is read directly.
    auto* managed = reinterpret_cast<ScriptingArrayPtr>(array);
    for (uintptr_t i = 0; i < ScriptingArrayLength(managed); ++i)
        natives.push_back(static_cast<Object*>(ScriptingWrapperGetNativePtr(ScriptingArrayGetRef(managed, i))));
    return natives;
}

class ComponentQueryTest : public ScriptTest
{
protected:
    // Runs one search from start and returns what the query returns: an array of matches, or one
    // wrapper when single is set. The defaults search downwards for all matches.
    ScriptingObjectPtr Find(GameObject& start, ScriptingSystemTypeObjectPtr type, bool recursive, bool includeInactive,
                            int32_t direction = ComponentSearchQuery::kChildren, bool single = false)
    {
        ComponentSearchQuery query;
        query.gameObject = &start;
        query.type = type;
        query.recursive = recursive;
        query.includeInactive = includeInactive;
        query.direction = direction;
        query.singleResult = single;
        query.typedResultArray = true;
        return FindComponentsByType(query);
    }
};
} // namespace

TEST_F(ComponentQueryTest, ATypeMatchesByEngineClassScriptClassOrInterface)
{
    GameObject& gameObject = MakeObject("Mixed");
    MonoBehaviour& base = AddScript<BaseScript>(gameObject);
    MonoBehaviour& derived = AddScript<DerivedScript>(gameObject);
    MonoBehaviour& marked = AddScript<MarkedScript>(gameObject);
    Transform* transform = gameObject.GetTransform();

    struct Case
    {
        ScriptingSystemTypeObjectPtr type;
        std::vector<Object*> expected;
    };
    // Matches are expected in component order, the transform first and then the scripts as they
    // were added. DerivedScript also answers to BaseScript, and MarkedScript is the one that
    // answers to IMarker. No LifecycleScript was added, so that case expects an empty array.
    const Case cases[] = {
        {TypeOf<RovedEngine::MonoBehaviour>(), {&base, &derived, &marked}},
        {TypeOf<RovedEngine::Behaviour>(), {&base, &derived, &marked}},
        {TypeOf<RovedEngine::Component>(), {transform, &base, &derived, &marked}},
        {TypeOf<BaseScript>(), {&base, &derived}},
        {TypeOf<DerivedScript>(), {&derived}},
        {TypeOf<IMarker>(), {&marked}},
        {TypeOf<LifecycleScript>(), {}},
    };
    for (const Case& c : cases)
    {
        // Names the type in any failure, since all cases share the same two expectations.
        SCOPED_TRACE(ScriptingClassGetName(ScriptingClassFromSystemType(c.type)));
        EXPECT_EQ(NativesOf(Find(gameObject, c.type, false, true)), c.expected);
        // The single result must be the first of the full list. With no match its native pointer
        // must be null, and the empty check is needed because front() on an empty vector is
        // undefined.
        ScriptingObjectPtr first = Find(gameObject, c.type, false, true, ComponentSearchQuery::kChildren, true);
        EXPECT_EQ(ScriptingWrapperGetNativePtr(first), c.expected.empty() ? nullptr : c.expected.front());
    }
    EXPECT_EQ(ScriptingWrapperGetNativePtr(GetComponentFastPath(&gameObject, TypeOf<RovedEngine::Transform>())),
              transform);
    EXPECT_EQ(ScriptingWrapperGetNativePtr(GetComponentFastPath(&gameObject, TypeOf<DerivedScript>())), &derived);
    EXPECT_EQ(ScriptingWrapperGetNativePtr(GetComponentByName(&gameObject, "Transform")), transform);
    // The script is found by its name with the namespace, the transform by its bare class name.
    EXPECT_EQ(ScriptingWrapperGetNativePtr(GetComponentByName(&gameObject, "BehaviourTests.DerivedScript")), &derived);
    EXPECT_EQ(GetComponentByName(&gameObject, "Nothing"), nullptr);
}

TEST_F(ComponentQueryTest, WalksVisitChildrenAndParentsByTheirActiveState)
{
    GameObject& root = MakeObject("Root");
    GameObject& inactiveChild = MakeObject("InactiveChild", root.GetTransform());
    GameObject& grandchild = MakeObject("Grandchild", inactiveChild.GetTransform());
    GameObject& activeChild = MakeObject("ActiveChild", root.GetTransform());
    MonoBehaviour& onRoot = AddScript<MarkedScript>(root);
    MonoBehaviour& onGrandchild = AddScript<MarkedScript>(grandchild);
    MonoBehaviour& onActive = AddScript<MarkedScript>(activeChild);
    // Grandchild is not switched off itself, but it becomes inactive in the hierarchy through its
    // parent. The searches below depend on that difference.
    inactiveChild.Deactivate(0);

    const ScriptingSystemTypeObjectPtr marked = TypeOf<MarkedScript>();
    EXPECT_EQ(NativesOf(Find(root, marked, true, false)), (std::vector<Object*>{&onRoot, &onActive}));
    // The order is depth first: the whole branch under InactiveChild comes before ActiveChild.
    // InactiveChild carries no script and so adds nothing.
    EXPECT_EQ(NativesOf(Find(root, marked, true, true)), (std::vector<Object*>{&onRoot, &onGrandchild, &onActive}));
    // The start object is searched even when it is inactive.
    EXPECT_EQ(NativesOf(Find(grandchild, marked, true, false)), (std::vector<Object*>{&onGrandchild}));
    // Upwards, only objects active in the hierarchy count unless inactive ones are asked for.
    EXPECT_EQ(NativesOf(Find(grandchild, marked, true, false, ComponentSearchQuery::kParents)),
              (std::vector<Object*>{&onRoot}));
    // Going up, the start object comes first and the root last.
    EXPECT_EQ(NativesOf(Find(grandchild, marked, true, true, ComponentSearchQuery::kParents)),
              (std::vector<Object*>{&onGrandchild, &onRoot}));
}

TEST_F(ComponentQueryTest, ACallersListIsFilledInPlaceAndANullTypeIsRefused)
{
    GameObject& gameObject = MakeObject("Listed");
    MonoBehaviour& first = AddScript<MarkedScript>(gameObject);
    MonoBehaviour& second = AddScript<MarkedScript>(gameObject);
    // The capacity of 5 is more than the two matches need, so an unchanged capacity afterwards
    // shows that the list's own storage was reused.
    auto* list = ri2var::New<System::Collections::Generic::List<RovedEngine::Component*>>(5);
    // Three items before the search: the one past the two matches is cleared.
    auto* stale = reinterpret_cast<RovedEngine::Component*>(GetOrCreateScriptingWrapper(&second));
    for (int i = 0; i < 3; ++i)
        list->Add(stale);
    // Read after the Add calls, which change it too. The search is expected to raise it by exactly
    // one, however many items it writes, so that a running enumeration notices the change.
    const int32_t version = list->_version;

    ComponentSearchQuery query;
    query.gameObject = &gameObject;
    query.type = TypeOf<MarkedScript>();
    query.resultList = ToScripting(list);
    // With a list given, the matches go there and the return value is null.
    EXPECT_EQ(FindComponentsByType(query), nullptr);
    EXPECT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->get_Capacity(), 5);
    EXPECT_EQ(list->_version, version + 1);
    EXPECT_EQ(list->_items->Data()[0]->GetNativePtr(), &first);
    EXPECT_EQ(list->_items->Data()[1]->GetNativePtr(), &second);
    // The count is 2 by now, so this slot can only be read through the raw items. It must be null,
    // or the list would keep a component alive that it no longer contains.
    EXPECT_EQ(list->_items->Data()[2], nullptr);

    query.type = nullptr;
    try
    {
        FindComponentsByType(query);
        // Reached only if the call returns. An exception of another type is not caught here and
        // fails the test as well.
        ADD_FAILURE() << "a null type is refused";
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        EXPECT_EQ(ri2var::ExceptionGetMessage(wrapper.GetException()), "Type cannot be null.");
    }
}

TEST_F(ComponentQueryTest, MessagesByNameReachEveryBehaviourWithTheMethodInWalkOrder)
{
    GameObject& root = MakeObject("Root");
    GameObject& child = MakeObject("Child", root.GetTransform());
    GameObject& grandchild = MakeObject("Grandchild", child.GetTransform());
    MonoBehaviour& onRoot = AddScript<LifecycleScript>(root);
    MonoBehaviour& onChild = AddScript<LifecycleScript>(child);
    MonoBehaviour& onGrandchild = AddScript<LifecycleScript>(grandchild);
    AddScript<MarkedScript>(child); // has no such method
    // Drops whatever was recorded while the scripts were added, so that only the messages are
    // examined.
    ClearCalls();

    // Gives the receivers in the order they were called and then empties the record, so each
    // expectation sees only the send just before it.
    auto pingOrder = [&]()
    {
        std::vector<Object*> order;
        for (const Call& call : Script::Calls())
        {
            // The argument is part of the recorded text: a receiver that got a value other than 4
            // would be missing from the order.
            if (call.what == "Ping" || call.what == "TakeInt 4")
                order.push_back(GetInstanceIDMap().Find(call.instanceID));
        }
        ClearCalls();
        return order;
    };
    EXPECT_TRUE(SendMessageToGameObject(&child, "Ping", nullptr));
    EXPECT_EQ(pingOrder(), (std::vector<Object*>{&onChild}));
    EXPECT_TRUE(SendMessageUpwards(&grandchild, "Ping", nullptr));
    EXPECT_EQ(pingOrder(), (std::vector<Object*>{&onGrandchild, &onChild, &onRoot}));
    EXPECT_TRUE(BroadcastMessage(&root, "TakeInt", BoxInt(4)));
    EXPECT_EQ(pingOrder(), (std::vector<Object*>{&onRoot, &onChild, &onGrandchild}));
    // False means that no behaviour took the message, here because the script on the root has no
    // such method.
    EXPECT_FALSE(SendMessageToGameObject(&root, "NoSuchMethod", nullptr));

    child.Deactivate(0);
    // The script does have Ping, but an inactive game object receives nothing, and the send
    // reports that.
    EXPECT_FALSE(SendMessageToGameObject(&child, "Ping", nullptr));
}

TEST_F(ComponentQueryTest, AMessageStopsWhenAReceiverDestroysTheGameObject)
{
    GameObject& gameObject = MakeObject("Doomed");
    MonoBehaviour& first = AddScript<LifecycleScript>(gameObject);
    MonoBehaviour& second = AddScript<LifecycleScript>(gameObject);
    // Taken before the send, because the behaviour is destroyed during it and the reference must
    // not be used afterwards.
    const int32_t secondID = second.GetInstanceID();
    ClearCalls();
    // The handler destroys the game object at once, in the middle of the send, and both scripts go
    // with it.
    On("Ping", [this](RovedEngine::Object* script) { DestroyNow(Native(script).GetGameObject()); });
    (void)first;
    // Still true, since the first script received the message before the object was gone.
    EXPECT_TRUE(SendMessageToGameObject(&gameObject, "Ping", nullptr));
    int pings = 0;
    for (const Call& call : Script::Calls())
    {
        pings += call.what == "Ping";
        EXPECT_NE(call.instanceID == secondID && call.what == "Ping", true);
    }
    // Exactly one Ping: the first receiver ran, and the send did not go on to the destroyed second
    // one.
    EXPECT_EQ(pings, 1);
}

TEST_F(ComponentQueryTest, AllObjectsOfATypeLeaveOutAssetsAndInactiveObjectsInSceneMode)
{
    GameObject& active = MakeObject("Active");
    GameObject& inactive = MakeObject("Inactive");
    MonoBehaviour& shown = AddScript<MarkedScript>(active);
    AddScript<MarkedScript>(inactive);
    inactive.Deactivate(0);
    ScriptingObjectPtr settings = CreateScriptableObjectFromType(TypeOf<TestSettings>(), true);
    // A behaviour made without a game object and marked persistent stands for an asset, which
    // scene mode must leave out.
    auto* asset = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    asset->SetScriptClass(ri2var::ClassOf<MarkedScript>());
    asset->SetPersistentFlag(true);

    EXPECT_EQ(NativesOf(ToScripting(FindAllObjectsOfType(TypeOf<MarkedScript>(), kFindSceneObjects))),
              (std::vector<Object*>{&shown}));
    // The three are the active script, the one on the inactive object and the asset.
    EXPECT_EQ(ScriptingArrayLength(FindAllObjectsOfType(TypeOf<MarkedScript>(), kFindObjectsIncludingAssets)), 3u);
    // A scriptable object sits on no game object, so there is no active state to exclude it, and
    // since it is not persistent it counts in scene mode.
    EXPECT_EQ(NativesOf(ToScripting(FindAllObjectsOfType(TypeOf<TestSettings>(), kFindSceneObjects))),
              (std::vector<Object*>{static_cast<Object*>(ScriptingWrapperGetNativePtr(settings))}));

    LogCapture capture;
    // Unlike the component search, which throws for a null type, this one logs a message and
    // returns null.
    EXPECT_EQ(FindAllObjectsOfType(nullptr, kFindSceneObjects), nullptr);
    EXPECT_TRUE(capture.Contains("FindAllObjectsOfType: Invalid Type"));
    EXPECT_EQ(FindAllObjectsOfType(TypeOf(GetCommonScriptingClasses().string), kFindSceneObjects), nullptr);
    EXPECT_TRUE(
        capture.Contains("FindAllObjectsOfType: The type has to be derived from RovedEngine.Object. Type is String."));

    // Neither object was made through MakeObject, so the test deletes both itself.
    asset->SetPersistentFlag(false);
    DeleteObject(asset);
    DeleteObject(static_cast<Object*>(ScriptingWrapperGetNativePtr(settings)));
}

TEST_F(ComponentQueryTest, ManagedClassesMapToTheEngineClassTheyStandFor)
{
    EXPECT_EQ(GetClassIDOfScriptingClass(ri2var::ClassOf<RovedEngine::Transform>()), ClassID::Transform);
    EXPECT_EQ(GetClassIDOfScriptingClass(ri2var::ClassOf<RovedEngine::Object>()), ClassID::Object);
    // A script class has no engine class of its own and maps to MonoBehaviour. TestSettings, a
    // scriptable object class, maps to the same one.
    EXPECT_EQ(GetClassIDOfScriptingClass(ri2var::ClassOf<DerivedScript>()), ClassID::MonoBehaviour);
    EXPECT_EQ(GetClassIDOfScriptingClass(ri2var::ClassOf<TestSettings>()), ClassID::MonoBehaviour);
    // A class outside the engine's object hierarchy gives -1, which callers must check for before
    // using the result as a class ID.
    EXPECT_EQ(GetClassIDOfScriptingClass(GetCommonScriptingClasses().string), -1);
}
