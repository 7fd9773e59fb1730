// The managed face of components, game objects and behaviours, through their
// internal calls: default arguments, the forwarders through the game object,
// coroutines and invokes started from scripts, and the calls' refusals.

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

using namespace BehaviourTests;
using Calls = std::vector<std::string>;
using RovedEngine::Component;

namespace
{
// Holds one scripted game object from both sides, the native behaviour and the managed instance
// bound to it, so a test can act through one side and check the effect on the other.
class ManagedBehaviourApiTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_Object = &MakeObject("Scripted");
        m_Behaviour = &AddScript<LifecycleScript>(*m_Object);
        // The instance comes back as a general managed pointer. The cast is valid because the line
        // above bound exactly this class.
        m_Script = reinterpret_cast<LifecycleScript*>(m_Behaviour->GetInstance());
        // Adding the script has already run Awake and OnEnable. Dropping them from the record lets
        // each test list just the calls it causes itself.
        ClearCalls();
    }

    GameObject* m_Object = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    // The pointer is still used after its native behaviour is destroyed: the refusal test calls
    // through it to see the managed exception.
    LifecycleScript* m_Script = nullptr;
};

System::String* Text(const char* text)
{
    return ri2var::StringNew(text);
}
} // namespace

TEST_F(ManagedBehaviourApiTest, ComponentsFindTheirGameObjectTransformAndSiblings)
{
    RovedEngine::GameObject* gameObject = m_Script->get_gameObject();
    ASSERT_NE(gameObject, nullptr);
    EXPECT_EQ(gameObject->GetNativePtr(), m_Object);
    // This compares pointers: a game object asked for its own game object must hand back the same
    // wrapper, not a second one for the same native object.
    EXPECT_EQ(gameObject->get_gameObject(), gameObject);
    RovedEngine::Transform* transform = m_Script->get_transform();
    EXPECT_EQ(transform->GetNativePtr(), m_Object->GetTransform());
    EXPECT_EQ(gameObject->get_transform(), transform);
    EXPECT_EQ(m_Script->GetComponent<RovedEngine::Transform>(), transform);
    EXPECT_EQ(m_Script->GetComponent<LifecycleScript>(), m_Script);
    // The object carries no CoroutineScript, and a search without a match gives null instead of
    // raising.
    EXPECT_EQ(gameObject->GetComponent<CoroutineScript>(), nullptr);
    // The lookups by template, by name and by type object must all end at the same wrapper.
    EXPECT_EQ(m_Script->GetComponent(Text("Transform")), transform);
    EXPECT_EQ(m_Script->GetComponent(RovedEngine::TypeOf<LifecycleScript>()), m_Script);
}

TEST_F(ManagedBehaviourApiTest, ArrayQueriesPassTheirFlagsAndReturnComponents)
{
    GameObject& child = MakeObject("Child", m_Object->GetTransform());
    AddScript<LifecycleScript>(child);
    // The child is switched off after its script was added, so it still holds a matching component
    // but counts as inactive in the searches below.
    child.Deactivate(0);
    RovedEngine::GameObject* gameObject = m_Script->get_gameObject();
    ri2var::Array<Component*>* own = gameObject->GetComponents(RovedEngine::TypeOf<LifecycleScript>());
    EXPECT_EQ(own->Length(), 1u);
    // Children: include-inactive defaults to false.
    EXPECT_EQ(m_Script->GetComponentsInChildren(RovedEngine::TypeOf<LifecycleScript>())->Length(), 1u);
    // The search includes the object it starts from: its own script is the 1 found by default, and
    // the inactive child's script makes it 2.
    EXPECT_EQ(m_Script->GetComponentsInChildren(RovedEngine::TypeOf<LifecycleScript>(), true)->Length(), 2u);
    EXPECT_EQ(gameObject->GetComponents<LifecycleScript>()->Data()[0], m_Script);

    auto* list = ri2var::New<System::Collections::Generic::List<Component*>>();
    m_Script->GetComponents(RovedEngine::TypeOf<Component>(), list);
    // Asking for the base class Component matches the transform as well as the script, hence two
    // entries in the caller's list.
    EXPECT_EQ(list->get_Count(), 2);
}

TEST_F(ManagedBehaviourApiTest, MessagesFromScriptsUseTheirDefaults)
{
    m_Script->SendMessage(Text("Ping"));
    // The argument travels as an object, so the integer is boxed here; the record "TakeInt 3"
    // shows that it arrived unboxed with its value.
    m_Script->BroadcastMessage(Text("TakeInt"), ri2var::Box<int32_t>(3));
    m_Script->get_gameObject()->SendMessage(Text("TakeString"), Text("hi"));
    m_Script->SendMessageUpwards(Text("Ping"), RovedEngine::SendMessageOptions::DontRequireReceiver);
    // The sends deliver at once and in order, so the record lists the four calls without a frame
    // having run.
    EXPECT_EQ(CallsOf(*m_Behaviour), (Calls{"Ping", "TakeInt 3", "TakeString hi", "Ping"}));
}

TEST_F(ManagedBehaviourApiTest, ScriptsStartAndStopCoroutinesAndInvokes)
{
    RovedEngine::Coroutine* coroutine = m_Script->StartCoroutine(Text("Waiting"));
    ASSERT_NE(coroutine, nullptr);
    // Stopped before its first resume. Both coroutines run up to their first yield when started,
    // so "Waiting begin" is recorded twice, but "Waiting end" comes once, from the second.
    m_Script->StopCoroutine(coroutine);
    RovedEngine::Coroutine* byEnumerator = m_Script->StartCoroutine(m_Script->Waiting());
    ASSERT_NE(byEnumerator, nullptr);
    RunFrame();
    // The surviving coroutine resumes after Update and before LateUpdate of the same frame.
    EXPECT_EQ(CallsOf(*m_Behaviour),
              (Calls{"Waiting begin", "Waiting begin", "Start", "FixedUpdate", "Update", "Waiting end", "LateUpdate"}));

    m_Script->Invoke(Text("Ping"), 0.0f);
    // A delay of zero still queues the call instead of running it on the spot, so it can be seen
    // as pending and then cancelled.
    EXPECT_TRUE(m_Script->IsInvoking(Text("Ping")));
    m_Script->CancelInvoke();
    EXPECT_FALSE(m_Script->IsInvoking());
    EXPECT_EQ(ManagedExceptionOf([&] { m_Script->InvokeRepeating(Text("Ping"), 0.0f, -1.0f); }),
              "RovedEngine.RovedException: Invoke repeat rate has to be larger than 0.00001F)");
    // The cast picks the overload that takes an enumerator; a bare null would fit the one taking a
    // method name too.
    EXPECT_EQ(
        ManagedExceptionOf([&] { m_Script->StartCoroutine(static_cast<System::Collections::IEnumerator*>(nullptr)); }),
        "System.NullReferenceException: (null)");
}

TEST_F(ManagedBehaviourApiTest, EnabledStateAndTheRefusalsOfTheObjectCalls)
{
    EXPECT_TRUE(m_Script->get_enabled());
    EXPECT_TRUE(m_Script->get_isActiveAndEnabled());
    m_Script->set_enabled(false);
    EXPECT_FALSE(m_Behaviour->GetEnabled());
    EXPECT_FALSE(m_Script->get_isActiveAndEnabled());

    EXPECT_EQ(ManagedExceptionOf([&] { m_Script->CompareTag(Text("Nope")); }),
              "RovedEngine.RovedException: Tag: Nope is not defined.");
    // A missing name and an unknown name are told apart: null raises a null reference exception,
    // an undefined tag the engine's own exception.
    EXPECT_EQ(ManagedExceptionOf([&] { m_Script->CompareTag(nullptr); }),
              "System.NullReferenceException: Tag: tag name is null.");
    // Unlike the tag calls above, a layer number of 32 raises nothing on the managed side.
    EXPECT_EQ(ManagedExceptionOf([&] { m_Script->get_gameObject()->set_layer(32); }), "no exception");

    // A component without game object has no transform.
    auto* loose = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // Binding the class is enough to create the managed instance, even though the behaviour
    // belongs to no game object.
    loose->SetScriptClass(ri2var::ClassOf<LifecycleScript>());
    auto* looseScript = reinterpret_cast<LifecycleScript*>(loose->GetInstance());
    EXPECT_EQ(ManagedExceptionOf([&] { looseScript->get_transform(); }),
              "RovedEngine.RovedException: The component is not attached to any game object!");
    EXPECT_EQ(ManagedExceptionOf([&] { looseScript->GetComponent(RovedEngine::TypeOf<LifecycleScript>()); }),
              "System.NullReferenceException: Exception of type 'System.NullReferenceException' was thrown.");
    // The behaviour was not added to an object of the fixture, so the test deletes it itself.
    DeleteObject(loose);

    // A destroyed behaviour's wrapper refuses every call.
    DestroyNow(*m_Behaviour);
    EXPECT_EQ(ManagedExceptionOf([&] { m_Script->get_enabled(); }), "System.NullReferenceException: ");
    RovedEngine::Object* script = m_Script;
    // The pointer is not null, yet the conversion to bool gives false, because it asks whether the
    // native object still exists.
    EXPECT_FALSE(RovedEngine::Object::op_Implicit(script));
}

TEST_F(ManagedBehaviourApiTest, ScriptsMakeGameObjectsAndAddComponentsByType)
{
    // Constructing the managed object also creates the native one, complete with its name and
    // transform, before the constructor returns.
    auto* made = ri2var::New<RovedEngine::GameObject>(Text("Made"));
    auto* native = static_cast<GameObject*>(made->GetNativePtr());
    ASSERT_NE(native, nullptr);
    EXPECT_STREQ(native->GetName(), "Made");
    EXPECT_EQ(made->get_transform()->GetNativePtr(), native->GetTransform());

    LifecycleScript* added = made->AddComponent<LifecycleScript>();
    ASSERT_NE(added, nullptr);
    // Awake and OnEnable have run by the time AddComponent returns; Start is still to come.
    EXPECT_EQ(CallsOf(Native(added)), (Calls{"Awake", "OnEnable"}));
    EXPECT_EQ(made->GetComponent<LifecycleScript>(), added);
    EXPECT_EQ(made->AddComponent<CoroutineScript>() != nullptr, true);
    // Searching by the base class finds both script types just added.
    EXPECT_EQ(made->GetComponents(RovedEngine::TypeOf<RovedEngine::MonoBehaviour>())->Length(), 2u);
}

TEST_F(ManagedBehaviourApiTest, CoroutineCallsRefuseAReceiverThatIsNoBehaviourAndUnnamedTagsRaise)
{
    // The managed side only passes behaviours; a transform's wrapper stands for a
    // receiver of the wrong class, which the native side must refuse by itself.
    auto* notABehaviour = reinterpret_cast<RovedEngine::MonoBehaviour*>(m_Script->get_transform().Get());
    // A real coroutine is needed for the stop case, so that the wrong receiver is what gets
    // refused and not the coroutine.
    RovedEngine::Coroutine* running = m_Script->StartCoroutine(Text("Waiting"));
    ASSERT_NE(running, nullptr);
    using namespace RovedEngine::MonoBehaviourCalls;
    const std::string started = "System.ArgumentException: Coroutines can only be started from a MonoBehaviour";
    const std::string stopped = "System.ArgumentException: Coroutines can only be stopped on a MonoBehaviour";
    // These go straight to the internal calls, past the managed methods. The first four pass the
    // wrong receiver; the last two pass a proper one with a null argument, which raises a
    // different exception.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { StartCoroutine_Auto(notABehaviour, m_Script->Waiting().Get()); }, started},
        {[&] { StartCoroutine(notABehaviour, Text("Waiting"), nullptr); }, started},
        {[&] { StopCoroutineViaEnumerator_Auto(notABehaviour, m_Script->Waiting().Get()); }, stopped},
        {[&] { StopCoroutine_Auto(notABehaviour, running); }, stopped},
        {[&] { StopCoroutine_Auto(m_Script, nullptr); }, "System.NullReferenceException: (null)"},
        {[&] { StartCoroutine(m_Script, nullptr, nullptr); }, "System.NullReferenceException: (null)"},
    };
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(ManagedExceptionOf(call), expected) << expected;

    // A tag number the tag manager has no name for.
    m_Object->SetTag(uint16_t(20000));
    // The number was stored without complaint; the failure comes when the getter has to turn it
    // into a name.
    EXPECT_EQ(ManagedExceptionOf([&] { m_Script->get_gameObject()->get_tag(); }),
              "RovedEngine.RovedException: GameObject has undefined tag!");
}
