// The checks before creating scriptable objects, destroying objects and unloading assets.

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingBindingChecks.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/SerializedFile/SerializeFixtures.h"

#include <gtest/gtest.h>

using namespace BehaviourTests;
using Calls = std::vector<std::string>;

namespace
{
using BindingChecksTest = ScriptTest;

// The instance must already be bound to its native behaviour, since the pointer is cast and
// followed without a check.
MonoBehaviour& HostOf(ScriptingObjectPtr instance)
{
    return *static_cast<MonoBehaviour*>(ScriptingWrapperGetNativePtr(instance));
}
} // namespace

TEST_F(BindingChecksTest, DestroyWithoutDelayDisablesTheBehavioursOfTheObjectAndItsChildrenAtOnce)
{
    GameObject& root = MakeObject("Root");
    GameObject& child = MakeObject("Child", root.GetTransform());
    GameObject& grandchild = MakeObject("Grandchild", child.GetTransform());
    MonoBehaviour& onRoot = AddScript<LifecycleScript>(root);
    MonoBehaviour& onChild = AddScript<LifecycleScript>(child);
    MonoBehaviour& onGrandchild = AddScript<LifecycleScript>(grandchild);
    const int32_t rootID = root.GetInstanceID();

    // A delay of zero still goes through the delayed calls: the behaviours are switched off now,
    // but the object itself stays until the next frame.
    DestroyObjectDelayedChecked(rootID, 0.0f);
    EXPECT_FALSE(onRoot.GetEnabled());
    EXPECT_FALSE(onChild.GetEnabled());
    // Disabling reaches the object and its direct children but no deeper, so the grandchild's
    // behaviour is still enabled although it will go with the hierarchy.
    EXPECT_TRUE(onGrandchild.GetEnabled());
    EXPECT_NE(GetInstanceIDMap().Find(rootID), nullptr);
    // Drops what the scripts recorded up to here, so that the loop below looks at the coming frame
    // alone.
    ClearCalls();
    // The early pass of delayed calls comes before the behaviours' Update, so even the enabled
    // grandchild is gone before it could record "Update".
    RunFrame();
    EXPECT_EQ(GetInstanceIDMap().Find(rootID), nullptr);
    // Destroyed in the first pass, before any Update of the frame.
    for (const Call& call : Script::Calls())
        EXPECT_NE(call.what, "Update");
}

TEST_F(BindingChecksTest, DestroyWithADelayLeavesTheBehavioursRunningUntilThen)
{
    GameObject& gameObject = MakeObject("Later");
    MonoBehaviour& behaviour = AddScript<LifecycleScript>(gameObject);
    const int32_t instanceID = gameObject.GetInstanceID();
    RunFrame();
    RunFrame();
    // The frames below bring the time since this request to 0.1, 0.2 and 0.3 seconds. The object
    // must survive the first two and be gone after the third, the first to pass 0.25.
    DestroyObjectDelayedChecked(instanceID, 0.25f);
    EXPECT_TRUE(behaviour.GetEnabled());
    RunFrame(0.1);
    RunFrame(0.1);
    EXPECT_NE(GetInstanceIDMap().Find(instanceID), nullptr);
    RunFrame(0.1);
    EXPECT_EQ(GetInstanceIDMap().Find(instanceID), nullptr);

    // Nothing for a missing object; the immediate routine is handed the object itself.
    DestroyObjectDelayedChecked(instanceID, 0.0f);
    // There is nothing to compare here; the calls pass by returning without a crash.
    DestroyObjectImmediateChecked(nullptr);
}

TEST_F(BindingChecksTest, CreatingAScriptableObjectByNameNeedsAScriptableObjectScript)
{
    // Lookup by name works on script assets, so both are created first. "Missing" has none and
    // fails on the name, whereas LifecycleScript is found and fails on its base class.
    MonoScript* settings = CreateMonoScriptForClass(ri2var::ClassOf<TestSettings>());
    MonoScript* behaviour = CreateMonoScriptForClass(ri2var::ClassOf<LifecycleScript>());
    LogCapture capture;
    EXPECT_EQ(CreateScriptableObjectByName("Missing"), nullptr);
    EXPECT_TRUE(capture.Contains("Instance of Missing couldn't be created because there is no script with that name."));
    EXPECT_EQ(CreateScriptableObjectByName("LifecycleScript"), nullptr);
    EXPECT_TRUE(capture.Contains("Instance of LifecycleScript couldn't be created. The the script class needs to "
                                 "derive from ScriptableObject."));

    ScriptingObjectPtr instance = CreateScriptableObjectByName("TestSettings");
    ASSERT_NE(instance, nullptr);
    MonoBehaviour& host = HostOf(instance);
    // Shows that the instance is tied to the script asset found by name and not merely to the
    // class.
    EXPECT_EQ(host.GetScript().GetInstanceID(), settings->GetInstanceID());
    // The native side of a scriptable object is a MonoBehaviour as well, but one without a game
    // object. No scene object owns it, so the test deletes it itself.
    EXPECT_EQ(host.GetGameObjectPtr(), nullptr);
    EXPECT_EQ(CallsOf(host), (Calls{"Settings.Awake", "Settings.OnEnable"}));
    DeleteObject(&host);
    DeleteObject(settings);
    DeleteObject(behaviour);
}

TEST_F(BindingChecksTest, AScriptableObjectMadeWithNewIsWarnedAboutAndStillBound)
{
    // The warning and the binding must be the same whether or not the class has a script asset. In
    // the first round script stays null, and DeleteObject is given that null at the end.
    for (bool withScriptAsset : {false, true})
    {
        SCOPED_TRACE(withScriptAsset ? "with a script asset" : "without a script asset");
        MonoScript* script = withScriptAsset ? CreateMonoScriptForClass(ri2var::ClassOf<TestSettings>()) : nullptr;
        // Has to exist before New, because the warning is logged during construction.
        LogCapture capture;
        // New runs Ctor, which calls ScriptableObject::Ctor; by the time it returns, the object
        // has its native side.
        TestSettings* settings = ri2var::New<TestSettings>();
        EXPECT_EQ(capture.CountContaining("BehaviourTests.TestSettings must be instantiated using the "
                                          "ScriptableObject.CreateInstance method instead of new TestSettings."),
                  1u);
        ASSERT_NE(settings->GetNativePtr(), nullptr);
        MonoBehaviour& host = Native(settings);
        EXPECT_EQ(host.GetInstance(), ToScripting(settings));
        EXPECT_EQ(host.GetScriptType(), kScriptTypeScriptableObject);

        // A second bind of the same object changes nothing.
        capture.Clear();
        // Binding again must leave no message, so the log is emptied first and then expected to
        // stay empty.
        BindScriptableObjectCreatedWithNew(ToScripting(settings));
        EXPECT_EQ(capture.Count(), 0u);
        DeleteObject(&host);
        DeleteObject(script);
    }
}

TEST_F(BindingChecksTest, CreatingByTypeBindsTheClassDirectlyAndAwakesWhenAsked)
{
    ScriptingObjectPtr awake =
        CreateScriptableObjectFromType(ScriptingClassGetSystemType(ri2var::ClassOf<TestSettings>()), true);
    // With false the object is created and bound, but neither Awake nor OnEnable runs, so its list
    // of calls is empty.
    ScriptingObjectPtr quiet =
        CreateScriptableObjectFromType(ScriptingClassGetSystemType(ri2var::ClassOf<TestSettings>()), false);
    // No type gives no object, even when awaking is asked for.
    EXPECT_EQ(CreateScriptableObjectFromType(nullptr, true), nullptr);
    EXPECT_EQ(CallsOf(HostOf(awake)), (Calls{"Settings.Awake", "Settings.OnEnable"}));
    EXPECT_TRUE(CallsOf(HostOf(quiet)).empty());
    DeleteObject(&HostOf(awake));
    DeleteObject(&HostOf(quiet));
}

TEST_F(BindingChecksTest, UnloadAssetTakesOnlyIndividualAssets)
{
    auto make = [](int32_t classID, bool persistent)
    {
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        // The flag alone makes an object count as an asset here; no file stands behind these.
        object->SetPersistentFlag(persistent);
        return object;
    };
    Object* text = make(ClassID::TextAsset, true);
    // Differs from text in the flag alone, so its refusal can come from nothing else.
    Object* runtimeText = make(ClassID::TextAsset, false);
    Object* prefabObject = make(ClassID::GameObject, true);
    auto* behaviour = static_cast<MonoBehaviour*>(make(ClassID::MonoBehaviour, true));
    behaviour->SetScriptClass(ri2var::ClassOf<LifecycleScript>());
    // Has the same class ID and flag as behaviour. The script class decides: TestSettings is a
    // scriptable object and may be unloaded, while LifecycleScript is a component and may not.
    auto* settings = static_cast<MonoBehaviour*>(make(ClassID::MonoBehaviour, true));
    settings->SetScriptClass(ri2var::ClassOf<TestSettings>());

    struct Case
    {
        Object* object;
        const char* message; // null: unloaded
    };
    const char* individual = "UnloadAsset may only be used on individual assets and can not be used on GameObject's "
                             "/ Components or AssetBundles";
    const Case cases[] = {
        {runtimeText, "UnloadAsset can only be used on assets;"},
        {prefabObject, individual},
        {behaviour, individual},
        {text, nullptr},
        {settings, nullptr},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        // Read before the call, because the object may be freed by it and must not be touched
        // afterwards.
        const int32_t instanceID = c.object->GetInstanceID();
        UnloadAssetChecked(c.object);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(capture.Contains(c.message));
            // A refusal has to leave the object in memory as well as log the message.
            EXPECT_NE(GetInstanceIDMap().Find(instanceID), nullptr);
        }
        else
        {
            EXPECT_EQ(capture.Count(), 0u);
            EXPECT_EQ(GetInstanceIDMap().Find(instanceID), nullptr);
        }
    }
    UnloadAssetChecked(nullptr);
    // The three refused objects are still alive, while text and settings went in the loop. The
    // flag is cleared before deletion, so they are deleted as ordinary runtime objects.
    for (Object* leftover : {runtimeText, prefabObject, static_cast<Object*>(behaviour)})
    {
        leftover->SetPersistentFlag(false);
        DeleteObject(leftover);
    }
}

TEST_F(BindingChecksTest, AnUnloadedAssetIsReadAgainUnderItsIDWhenNextReferenced)
{
    EnsureLoadingTestSetup();
    // Stays in scope to the end of the test, since the second load needs it to find the stored
    // object again.
    ScopedPersistentManager files;
    TemporaryFolder folder;
    const int32_t storedID = StoreSingleObject(folder / "assets", SerializeFixtureClassID::Current, "Stored");
    ASSERT_NE(storedID, 0);
    Object* loaded = DereferenceOrLoad(storedID);
    ASSERT_NE(loaded, nullptr);
    // UnloadAssetChecked refuses objects that are not persistent, so the test would mean nothing
    // without this.
    ASSERT_TRUE(loaded->IsPersistent());

    UnloadAssetChecked(loaded);
    EXPECT_EQ(GetInstanceIDMap().Find(storedID), nullptr) << "gone from memory";
    // The file still knows the object: a reference held elsewhere reads it back.
    Object* again = DereferenceOrLoad(storedID);
    ASSERT_NE(again, nullptr);
    // The ID and the name are compared and not the pointers: a newly read object may happen to get
    // the old address.
    EXPECT_EQ(again->GetInstanceID(), storedID);
    EXPECT_STREQ(again->GetName(), "Stored");
}
