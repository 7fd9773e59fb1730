// The behaviour that carries a script: binding, the life-cycle calls over frames,
// destruction, scriptable objects and the stored fields.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Instantiate/Instantiate.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace BehaviourTests;
using Calls = std::vector<std::string>;

namespace
{
using MonoBehaviourTest = ScriptTest;
}

TEST_F(MonoBehaviourTest, LifeCycleOverFramesRunsEachPhaseInThePlayerLoopOrder)
{
    GameObject& gameObject = MakeObject("Player");
    MonoBehaviour& behaviour = AddScript<LifecycleScript>(gameObject);
    // Awake and OnEnable while the behaviour joins its managers; Start waits for
    // the first delayed-call pass.
    EXPECT_EQ(CallsOf(behaviour), (Calls{"Awake", "OnEnable"}));
    EXPECT_TRUE(behaviour.DidAwake());
    // Being awake and being started are separate states: between adding the script and the first
    // frame, the first holds and the second does not.
    EXPECT_FALSE(behaviour.DidStart());

    RunFrame();
    EXPECT_EQ(CallsOf(behaviour), (Calls{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
    ClearCalls();
    // Start does not come back in the second frame; it belongs to the first one alone.
    RunFrame(0.02);
    EXPECT_EQ(CallsOf(behaviour), (Calls{"FixedUpdate", "Update", "LateUpdate"}));

    ClearCalls();
    behaviour.SetEnabled(false);
    RunFrame();
    // OnDisable comes from the switch itself, and the frame that follows adds nothing, because a
    // disabled behaviour gets no phase calls.
    EXPECT_EQ(CallsOf(behaviour), (Calls{"OnDisable"}));
    ClearCalls();
    behaviour.SetEnabled(true);
    EXPECT_EQ(CallsOf(behaviour), (Calls{"OnEnable"}));

    ClearCalls();
    DestroyNow(behaviour);
    // The behaviour no longer exists here, so the record is read as a whole instead of being asked
    // for this behaviour's calls.
    EXPECT_EQ(AllCalls(), (Calls{"OnDisable", "OnDestroy"}));
}

TEST_F(MonoBehaviourTest, ADisabledBehaviourIsAwokenButEnabledOnlyLater)
{
    GameObject& gameObject = MakeObject("Player");
    // Built by hand instead of through AddScript, because the enabled flag has to be cleared
    // before the behaviour joins the game object, which is when Awake runs.
    auto* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetScriptClass(ri2var::ClassOf<LifecycleScript>());
    behaviour->SetEnabled(false);
    gameObject.AddComponentInternal(behaviour);
    // Awake depends on joining an active game object, not on the flag; OnEnable does depend on it.
    EXPECT_EQ(CallsOf(*behaviour), (Calls{"Awake"}));
    RunFrame();
    EXPECT_EQ(CallsOf(*behaviour), (Calls{"Awake"}));

    // OnEnable runs inside this call, while Start waits for the next frame and comes before that
    // frame's FixedUpdate.
    behaviour->SetEnabled(true);
    EXPECT_EQ(CallsOf(*behaviour), (Calls{"Awake", "OnEnable"}));
    RunFrame();
    EXPECT_EQ(CallsOf(*behaviour), (Calls{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
}

TEST_F(MonoBehaviourTest, AnExceptionInAwakeIsLoggedAndLeavesTheBehaviourDisabledWithoutOnEnableOrStart)
{
    // The handler must be in place before the script is added, since Awake runs during AddScript.
    On("Awake", [](RovedEngine::Object*) { ri2var::Throw<System::InvalidOperationException>("awake failed"); });
    LogCapture capture;
    GameObject& gameObject = MakeObject("Player");
    MonoBehaviour& behaviour = AddScript<LifecycleScript>(gameObject);
    EXPECT_TRUE(capture.Contains("awake failed"));
    EXPECT_FALSE(behaviour.GetEnabled());
    // The frame shows that neither Start nor an update phase reaches a script whose Awake failed.
    RunFrame();
    // Disabling leaves the managers, which tells an awoken script.
    EXPECT_EQ(CallsOf(behaviour), (Calls{"Awake", "OnDisable"}));
}

TEST_F(MonoBehaviourTest, AScriptExceptionIsLoggedWithACleanedTraceNamingTheScriptMethod)
{
    GetCoreScriptingClasses(); // as the engine's start-up does
    On("Update", [](RovedEngine::Object*) { ri2var::Throw<System::InvalidOperationException>("update failed"); });
    GameObject& gameObject = MakeObject("Player");
    AddScript<LifecycleScript>(gameObject);
    // Capturing begins after the script was added, so the entries come from the frame alone.
    LogCapture capture;
    RunFrame();
    // Besides ruling out double logging, this makes sure the loop below finds its entry; without a
    // match it would check nothing and still pass.
    ASSERT_EQ(capture.CountContaining("InvalidOperationException: update failed"), 1u);
    for (const LogCapture::Entry& entry : capture.Entries())
    {
        if (entry.message == "InvalidOperationException: update failed")
        {
            // The trace is a single line, the script's method with its namespace and class. The
            // calls through which the engine reached it do not appear.
            EXPECT_EQ(entry.stackTrace, "BehaviourTests.LifecycleScript:Update()\n");
        }
    }
}

TEST_F(MonoBehaviourTest, MainRunsBeforeStartOnceEachAndStartMayBeACoroutine)
{
    GameObject& gameObject = MakeObject("Player");
    MonoBehaviour& behaviour = AddScript<MainStartScript>(gameObject);
    // The first Update comes before the queued start call: it runs Start itself.
    GetBehaviourManager().Update();
    EXPECT_EQ(CallsOf(behaviour), (Calls{"Main", "Start", "Update"}));
    // Each of the two frames adds one Update, and the coroutine that Start returned resumes once
    // between them. Main and Start are not repeated, although the queued start call was still
    // outstanding.
    RunFrame();
    RunFrame();
    EXPECT_EQ(CallsOf(behaviour), (Calls{"Main", "Start", "Update", "Update", "Start resumed", "Update"}));
    // A coroutine that has run to its end is taken off the behaviour's list.
    EXPECT_TRUE(behaviour.GetActiveCoroutines().empty());
}

TEST_F(MonoBehaviourTest, AScriptDestroyingItsGameObjectInUpdateStopsTheWalkAndTheOtherBehaviour)
{
    GameObject& gameObject = MakeObject("Doomed");
    MonoBehaviour& first = AddScript<LifecycleScript>(gameObject);
    // The ID is saved now because the behaviour is gone after the frame and can no longer be asked
    // for it.
    const int32_t firstID = first.GetInstanceID();
    // The destruction happens inside the script's own Update, while the manager is still walking
    // its behaviours, so the walk must cope with its current entry vanishing.
    On("Update", [this](RovedEngine::Object* script) { DestroyNow(Native(script).GetGameObject()); });
    RunFrame();
    // Looking up the saved ID tells whether the object is gone without touching its memory.
    EXPECT_EQ(GetInstanceIDMap().Find(firstID), nullptr);
    // OnDisable and OnDestroy follow directly on Update, and LateUpdate is absent although the
    // frame went on to its end.
    EXPECT_EQ(AllCalls(), (Calls{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "OnDisable", "OnDestroy"}));
}

TEST_F(MonoBehaviourTest, ASecondDestroyDuringOnDestroyIsRefused)
{
    GameObject& gameObject = MakeObject("Player");
    MonoBehaviour& behaviour = AddScript<LifecycleScript>(gameObject);
    LogCapture capture;
    // Calls back into the destruction that is already under way. Without a refusal, OnDestroy
    // would run again from within itself.
    On("OnDestroy", [](RovedEngine::Object* script) { Native(script).WillDestroyComponent(); });
    behaviour.WillDestroyComponent();
    EXPECT_TRUE(capture.Contains(
        "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"));
    // OnDestroy is recorded once. OnDisable is absent because the destroy step was called
    // directly, without first taking the behaviour out of its managers.
    EXPECT_EQ(CallsOf(behaviour), (Calls{"Awake", "OnEnable", "OnDestroy"}));
    // The object itself still exists; it is merely marked, which is why its record can be read
    // after the call.
    EXPECT_TRUE(behaviour.IsDestroying());
}

TEST_F(MonoBehaviourTest, MissingAndInvalidScriptsWarnAndGetNoInstance)
{
    GameObject& gameObject = MakeObject("Broken");
    LogCapture capture;
    MonoBehaviour& missing = AddScript(gameObject, nullptr);
    // Setting a null reference binds nothing, but it does trigger the warning, which names the
    // game object to help find the broken component.
    missing.SetScript(PPtr<MonoScript>());
    EXPECT_TRUE(capture.Contains("The referenced script on this Behaviour (Game Object 'Broken') is missing!"));
    EXPECT_FALSE(missing.HasInstance());

    // Emptied so that the next check cannot be met by text from the first case.
    capture.Clear();
    MonoBehaviour& abstract = AddScript<AbstractScript>(gameObject);
    EXPECT_TRUE(capture.Contains("The class named 'BehaviourTests.AbstractScript' is abstract."));
    EXPECT_FALSE(abstract.HasInstance());
    // The kind of failure is kept on the behaviour, so an abstract class can still be recognised
    // after the warning.
    EXPECT_EQ(abstract.GetScriptType(), kScriptTypeAbstract);
    EXPECT_EQ(abstract.GetCachedScriptingObject(), nullptr);
    RunFrame();
    // Behaviours without an instance stay on the object and pass through a frame without a single
    // script call.
    EXPECT_TRUE(AllCalls().empty());
}

TEST_F(MonoBehaviourTest, BindingAScriptAssetUsesItsClassAndExecutionOrder)
{
    // The asset is created before the behaviour is bound, so that binding by class has something
    // to find.
    MonoScript* script = CreateMonoScriptForClass(ri2var::ClassOf<LifecycleScript>());
    script->SetExecutionOrder(-5);
    GameObject& gameObject = MakeObject("Player");
    auto* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // Binding by class finds the script asset the script manager knows.
    behaviour->SetScriptClass(ri2var::ClassOf<LifecycleScript>());
    EXPECT_EQ(behaviour->GetScript().GetInstanceID(), script->GetInstanceID());
    gameObject.AddComponentInternal(behaviour);
    EXPECT_EQ(behaviour->GetScriptFullClassName(), "BehaviourTests.LifecycleScript");
    EXPECT_EQ(behaviour->GetScriptClassName(), "LifecycleScript");

    // Rebinding to another script while in the managers: out (the old instance is
    // disabled) and back in with a new instance, which is not awoken again.
    ScriptingObjectPtr before = behaviour->GetInstance();
    MonoScript* other = CreateMonoScriptForClass(ri2var::ClassOf<DerivedScript>());
    ClearCalls();
    behaviour->SetScript(PPtr<MonoScript>(other));
    EXPECT_NE(behaviour->GetInstance(), before);
    // The old managed object may live on, but it no longer points to a native one, so scripts that
    // still hold it see a destroyed object.
    EXPECT_EQ(ScriptingWrapperGetNativePtr(before), nullptr);
    EXPECT_EQ(CallsOf(*behaviour), (Calls{"OnDisable"}));
    RunFrame();
    // The next frame calls the new class. No Awake is recorded for it, since the behaviour had
    // already been awoken with its first script.
    EXPECT_EQ(CallsOf(*behaviour), (Calls{"OnDisable", "Derived.Update"}));
    // The behaviour goes before the script assets it was bound to.
    DestroyNow(*behaviour);
    DeleteObject(script);
    DeleteObject(other);
}

TEST_F(MonoBehaviourTest, ABehaviourWithoutGameObjectKeepsItsOwnName)
{
    auto* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetName("Loose");
    EXPECT_STREQ(behaviour->GetName(), "Loose");
    GameObject& gameObject = MakeObject("Owner");
    gameObject.AddComponentInternal(behaviour);
    // From the moment it is attached, the behaviour answers with the game object's name; its own
    // "Loose" no longer shows.
    EXPECT_STREQ(behaviour->GetName(), "Owner");
    behaviour->SetName("Renamed");
    // Renaming the attached behaviour passes through to the game object.
    EXPECT_STREQ(gameObject.GetName(), "Renamed");
}

TEST_F(MonoBehaviourTest, StoredFieldsRoundTripAndDescribeThemselves)
{
    // With the script asset in place first, AddScript can bind to it, so the stored reference
    // carries a real ID to compare later.
    MonoScript* script = CreateMonoScriptForClass(ri2var::ClassOf<LifecycleScript>());
    GameObject& gameObject = MakeObject("Saved");
    MonoBehaviour& behaviour = AddScript<LifecycleScript>(gameObject);
    // Stored as disabled, so that a copy which simply kept a default of enabled would be noticed.
    behaviour.SetEnabled(false);
    const std::vector<uint8_t> bytes = WriteStructBytes(behaviour);
    // m_GameObject (4 + 8), m_Enabled aligned to 4, m_Script (4 + 8), m_Name (empty string).
    EXPECT_EQ(bytes.size(), 12u + 4u + 12u + 4u);

    auto* copy = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, *copy));
    EXPECT_EQ(copy->GetScript().GetInstanceID(), script->GetInstanceID());
    EXPECT_EQ(copy->GetGameObjectPtr(), &gameObject);
    EXPECT_FALSE(copy->GetEnabled());
    // Reading the fields also binds the script: the copy has a managed instance without
    // SetScriptClass having been called.
    EXPECT_TRUE(copy->HasInstance());
    // The copy refers to the game object through its stored field but was not added to it as a
    // component, so the link is cut before the copy is deleted.
    copy->SetGameObjectInternal(nullptr);
    DeleteObject(copy);

    // A stored script reference naming an object of another class binds nothing.
    std::vector<uint8_t> wrongScript = bytes;
    const int32_t gameObjectID = gameObject.GetInstanceID();
    // Offset 16 is where m_Script begins: 12 bytes for m_GameObject plus 4 for m_Enabled with its
    // padding. Overwriting the four ID bytes makes the reference name the game object.
    std::memcpy(wrongScript.data() + 16, &gameObjectID, sizeof gameObjectID);
    auto* misread = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    LogCapture capture;
    // The read itself succeeds, because the layout is intact; the wrong reference shows up
    // afterwards as a missing script.
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(wrongScript, *misread));
    EXPECT_EQ(misread->GetScriptClass(), nullptr);
    EXPECT_FALSE(misread->HasInstance());
    EXPECT_TRUE(capture.Contains("The referenced script on this Behaviour (Game Object 'Saved') is missing!"));
    misread->SetGameObjectInternal(nullptr);
    DeleteObject(misread);

    TypeTree tree;
    GenerateTypeTree(behaviour, tree, 0);
    std::vector<std::string> fields;
    // Walks the direct children only, so the members inside the references and the string do not
    // appear in the list.
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        fields.push_back(std::string(child.GetType()) + " " + child.GetName());
    EXPECT_EQ(std::string(tree.Root().GetType()), "MonoBehaviour");
    // The order is that of the stored bytes measured above: game object, enabled flag, script,
    // name.
    EXPECT_EQ(fields, (Calls{"PPtr<GameObject> m_GameObject", "UInt8 m_Enabled", "PPtr<MonoScript> m_Script",
                             "string m_Name"}));
    DeleteObject(script);
}

TEST_F(MonoBehaviourTest, AScriptableObjectIsAwokenAndEnabledWhenCreated)
{
    auto* host = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    host->SetScriptClass(ri2var::ClassOf<TestSettings>());
    // There is no game object whose AddComponentInternal would wake this one, so it is awoken
    // explicitly, after its class was set.
    ResetAndAwake(*host, true);
    EXPECT_EQ(CallsOf(*host), (Calls{"Settings.Awake", "Settings.OnEnable"}));
    host->WillDestroyComponent();
    // Without a game object, WillDestroyComponent runs OnDisable ahead of OnDestroy itself, where
    // the attached behaviour in the earlier test recorded OnDestroy alone.
    EXPECT_EQ(CallsOf(*host),
              (Calls{"Settings.Awake", "Settings.OnEnable", "Settings.OnDisable", "Settings.OnDestroy"}));
    DeleteObject(host);
}

TEST_F(MonoBehaviourTest, AnInstantiatedCopyCarriesItsOwnInstanceOfTheSameScript)
{
    GameObject& original = MakeObject("Original");
    MonoBehaviour& behaviour = AddScript<LifecycleScript>(original);
    behaviour.SetEnabled(false);
    ClearCalls();
    auto* copy = static_cast<GameObject*>(InstantiateObject(original));
    ASSERT_NE(copy, nullptr);
    // Handed to the fixture's list of objects, so that the copy is cleaned up with those from
    // MakeObject.
    m_Objects.push_back(copy);
    // Index 0 holds the transform, so the script is the second component.
    auto& copied = static_cast<MonoBehaviour&>(copy->GetComponentAtIndex(1));
    EXPECT_EQ(copied.GetScriptClass(), ri2var::ClassOf<LifecycleScript>());
    // Both behaviours use the same class, but a shared instance would let changes to the copy
    // reach the original.
    EXPECT_NE(copied.GetInstance(), behaviour.GetInstance());
    EXPECT_FALSE(copied.GetEnabled());
    EXPECT_STREQ(copied.GetName(), "Original(Clone)");
    // The disabled copy is awoken, not enabled.
    EXPECT_EQ(AllCalls(), (Calls{"Awake"}));
}
