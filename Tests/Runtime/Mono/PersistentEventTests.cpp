/*
 * Checks how persistent events turn their stored listeners into calls and in what order these run.
 * The fixture puts ListenerScript behaviours on game objects, AddStored writes listener entries
 * into an event, and Invoke builds the calls and runs them. The listeners append lines to
 * CallbackLog, so a test reads the call order, the arguments and the target's tag from one list of
 * strings. That list is shared between tests, which is why SetUp empties it.
 */
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Mono/SerializationCommands.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Runtime/Mono/ScriptFieldTestClasses.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

using namespace ScriptFieldTests;
using RovedEngine::ListenerArgumentKind;
using RovedEngine::PersistentEvent;
using RovedEngine::SerializedListener;

// The assembly name is added in the constructor so that it is in m_ExtraAssemblies before SetUp
// runs, and SetUp makes sure the assembly exists before it hands over to ScriptTest.
class PersistentEventTest : public ScriptTest
{
protected:
    PersistentEventTest() { m_ExtraAssemblies.push_back("ScriptFieldTests.dll"); }
    void SetUp() override
    {
        ScriptFieldTests::EnsureAssembly();
        ScriptTest::SetUp();
        CallbackLog().clear();
    }

    // A listener script on a new game object, tagged for the log.
    ListenerScript* Listener(const char* tag)
    {
        // Each listener gets its own game object, so a test can destroy one target without
        // touching the others.
        GameObject& gameObject = MakeObject(tag);
        MonoBehaviour& behaviour = AddScript<ListenerScript>(gameObject);
        auto* script = reinterpret_cast<ListenerScript*>(behaviour.GetInstance());
        script->tag = ri2var::StringNew(tag);
        return script;
    }

    // Writes the entry straight into the event's list, without going through a method of the
    // event. The tests add their entries before the first Invoke, which builds the calls. A new
    // SerializedListener already has its m_ListenerArguments, and the returned pointer lets the
    // caller fill them in.
    static SerializedListener* AddStored(RovedEngine::PersistentEventBase* event, RovedEngine::Object* target,
                                         const char* method, ListenerArgumentKind kind)
    {
        auto* listener = ri2var::New<SerializedListener>();
        listener->m_TargetObject = target;
        listener->m_Method = ri2var::StringNew(method);
        listener->m_ArgumentKind = kind;
        event->m_SerializedListeners->m_Entries->Add(listener);
        return listener;
    }
};

TEST_F(PersistentEventTest, StoredListenersRunInOrderBeforeRuntimeOnesAndDestroyedTargetsAreSkipped)
{
    ListenerScript* first = Listener("first");
    ListenerScript* gone = Listener("gone");
    ListenerScript* third = Listener("third");
    auto* event = ri2var::New<PersistentEvent>();
    // A runtime listener added before the stored ones are built still runs after them.
    event->AddListener(ri2var::MakeDelegate<RovedEngine::EventCallback, &ListenerScript::OnRuntime>(first));
    AddStored(event, first, "OnPing", ListenerArgumentKind::NoArguments);
    AddStored(event, gone, "OnPing", ListenerArgumentKind::NoArguments);
    AddStored(event, third, "OnFloat", ListenerArgumentKind::FloatValue)->m_ListenerArguments->m_FloatValue = 2.5f;
    AddStored(event, third, "NoSuchMethod", ListenerArgumentKind::NoArguments);
    // Destroying the target after its entry was stored leaves the entry in the event, but with a
    // target that is no longer alive when Invoke runs.
    DestroyNow(*Native(gone).GetGameObjectPtr());

    event->Invoke();
    // The second call must give the same lines again: built calls are neither lost nor added
    // twice.
    event->Invoke();
    const std::vector<std::string> once = {"ping first", "float 2.500000 third", "runtime first"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(CallbackLog(), twice);
    // The count covers the stored entries, including the dead target and the unknown method, so it
    // is 4 although two of them ran.
    EXPECT_EQ(event->GetSerializedListenerCount(), 4);
}

TEST_F(PersistentEventTest, AListenerWhoseMethodIsGoneIsSkippedAndReportedOnce)
{
    ListenerScript* target = Listener("target");
    auto* event = ri2var::New<PersistentEvent>();
    AddStored(event, target, "OnPing", ListenerArgumentKind::NoArguments);
    AddStored(event, target, "OnPinf", ListenerArgumentKind::NoArguments); // one bit of the name flipped
    LogCapture log;
    event->Invoke();
    event->OnAfterDeserialize(); // the calls are built again, as after every load
    event->Invoke();
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"ping target", "ping target"}));
    // The calls are built twice, yet the message must appear once, while the valid listener runs
    // at each Invoke.
    EXPECT_EQ(log.CountContaining("The persistent listener's method ScriptFieldTests.ListenerScript.OnPinf does not "
                                  "exist for its arguments; the listener is skipped."),
              1u);
}

TEST_F(PersistentEventTest, StoredArgumentsReachTheirListenersAndObjectsOfTheWrongTypeArriveAsNull)
{
    ListenerScript* listener = Listener("target");
    GameObject& other = MakeObject("Other");
    auto* gameObjectWrapper = reinterpret_cast<RovedEngine::Object*>(GetOrCreateScriptingWrapper(&other));
    auto* transformWrapper = reinterpret_cast<RovedEngine::Object*>(GetOrCreateScriptingWrapper(other.GetTransform()));
    auto* event = ri2var::New<PersistentEvent>();
    struct Case
    {
        RovedEngine::Object* value;
        const char* expected;
    };
    // The expected type is GameObject in both cases: the first value fits, and the transform does
    // not, so its listener is still called but with null.
    for (const Case& entry :
         {Case{gameObjectWrapper, "object set target"}, Case{transformWrapper, "object null target"}})
    {
        SerializedListener* stored = AddStored(event, listener, "OnObject", ListenerArgumentKind::ObjectValue);
        stored->m_ListenerArguments->m_ObjectValue = entry.value;
        stored->m_ListenerArguments->m_ObjectValueTypeName =
            ri2var::StringNew("RovedEngine.GameObject, RovedEngine, Version=0.0.0.0, Culture=neutral");
        // Called by hand, as nothing is loaded here. It shortens the type name to class and
        // assembly, dropping the Version and Culture parts.
        stored->m_ListenerArguments->OnAfterDeserialize();
        EXPECT_EQ(ri2var::StringToUTF8(stored->m_ListenerArguments->m_ObjectValueTypeName),
                  "RovedEngine.GameObject, RovedEngine");
    }
    AddStored(event, listener, "OnNumber", ListenerArgumentKind::IntValue)->m_ListenerArguments->m_IntValue = 12;
    event->Invoke();
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"object set target", "object null target", "number 12 target"}));
}

// A stored object argument may name any engine class: an asset class such as
// Sprite, or a script's own class, reaches its method like the core classes do.
TEST_F(PersistentEventTest, StoredObjectArgumentsOfAnyEngineClassReachTheirListeners)
{
    // Sprite may already be registered by an earlier test in the same process, so it is registered
    // here only if it is not.
    if (Object::GetRTTIByClassID(ClassID::Sprite) == nullptr)
        Sprite::RegisterClass();
    ListenerScript* listener = Listener("target");
    ListenerScript* other = Listener("other");
    Object* sprite = Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault);
    auto* spriteWrapper = reinterpret_cast<RovedEngine::Object*>(GetOrCreateScriptingWrapper(sprite));
    auto* gameObjectWrapper = reinterpret_cast<RovedEngine::Object*>(GetOrCreateScriptingWrapper(&MakeObject("Go")));
    auto* event = ri2var::New<PersistentEvent>();
    struct Case
    {
        const char* method;
        const char* typeName;
        RovedEngine::Object* value;
    };
    // The type name works with or without the assembly part. The second and fourth values do not
    // fit their type and arrive as null; the other two arrive whole.
    const Case cases[] = {
        {"OnSprite", "RovedEngine.Sprite", spriteWrapper},
        {"OnSprite", "RovedEngine.Sprite, RovedEngine", gameObjectWrapper}, // not a sprite: arrives as null
        {"OnScript", "ScriptFieldTests.ListenerScript, ScriptFieldTests", other},
        {"OnScript", "ScriptFieldTests.ListenerScript, ScriptFieldTests", spriteWrapper},
    };
    for (const Case& entry : cases)
    {
        SerializedListener* stored = AddStored(event, listener, entry.method, ListenerArgumentKind::ObjectValue);
        stored->m_ListenerArguments->m_ObjectValue = entry.value;
        stored->m_ListenerArguments->m_ObjectValueTypeName = ri2var::StringNew(entry.typeName);
    }
    event->Invoke();
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"sprite set target", "sprite null target", "script other target",
                                                       "script null target"}));
    // Built by hand, such a call refuses a value its method cannot take.
    System::Reflection::MethodInfo* onSprite = RovedEngine::PersistentEventBase::FindListenerMethod(
        listener, ri2var::StringNew("OnSprite"),
        RovedEngine::EventParameterTypes({ri2var::ClassOf<RovedEngine::Sprite>()}));
    ASSERT_NE(onSprite, nullptr);
    // A stored call swaps an unfit value for null, but the constructor given the same kind of
    // value throws.
    EXPECT_THROW(ri2var::New<RovedEngine::FixedArgumentCall<System::Object*>>(listener, onSprite, gameObjectWrapper),
                 ri2var::Ri2VarExceptionWrapper);
    DeleteObject(sprite);
}

TEST_F(PersistentEventTest, ABuildCutShortByAnExceptionCallsNoListenerTwice)
{
    ListenerScript* listener = Listener("target");
    auto* event = ri2var::New<FailingEvent>();
    AddStored(event, listener, "OnPing", ListenerArgumentKind::NoArguments);
    AddStored(event, listener, "OnPing", ListenerArgumentKind::UseEventArguments);
    FailingEvent::s_Fail = true;
    EXPECT_THROW(event->Invoke(), ri2var::Ri2VarExceptionWrapper);
    // The build fails before a listener runs, so no part of the first Invoke is visible in the
    // log.
    EXPECT_TRUE(CallbackLog().empty());
    // The flag is static and outlives the event, so it has to be set back before the second
    // Invoke.
    FailingEvent::s_Fail = false;
    event->Invoke();
    // Two entries give two lines. Calls left over from the interrupted build would have added a
    // third.
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"ping target", "ping target"}));
}

TEST_F(PersistentEventTest, StoredListenersSurviveTheFieldSerializationOfTheirScript)
{
    ListenerScript* listener = Listener("stored");
    GameObject& holderObject = MakeObject("Holder");
    MonoBehaviour& holder = AddScript<EventHolder>(holderObject);
    auto* script = reinterpret_cast<EventHolder*>(holder.GetInstance());
    script->onPing = ri2var::New<PersistentEvent>();
    AddStored(script->onPing, listener, "OnPing", ListenerArgumentKind::NoArguments);

    dynamic_array<uint8_t> output;
    MemoryCacheWriter sink(output);
    BinaryWriteTransfer writer(0);
    writer.GetCursor().Init(sink);
    TransferScriptFields(writer, holder.GetInstance(), ri2var::ClassOf<EventHolder>(), nullptr);
    // Complete comes before the read, so that what the writer still buffers is in output and its
    // size is final.
    writer.GetCursor().Complete();

    // Reading into a separate object shows that onPing comes from the data and not from the script
    // it was written from.
    auto* copy = reinterpret_cast<EventHolder*>(ScriptingObjectNew(ri2var::ClassOf<EventHolder>()));
    MemoryCacheReader source(output.data(), output.size(), 64);
    BinaryReadTransfer reader(0);
    reader.GetCursor().Init(source, 0, output.size());
    TransferScriptFields(reader, reinterpret_cast<ScriptingObjectPtr>(copy), ri2var::ClassOf<EventHolder>(), nullptr);
    ASSERT_FALSE(reader.GetCursor().HasFailed());
    ASSERT_NE(copy->onPing, nullptr);
    EXPECT_EQ(copy->onPing->GetSerializedListenerCount(), 1);
    // The listener is still alive, so the target restored from the data leads back to it and logs
    // its tag.
    copy->onPing->Invoke();
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"ping stored"}));
}

TEST_F(PersistentEventTest, EventArgumentsReachListenersOfTheEventsOwnKindAndAreCheckedByType)
{
    ListenerScript* listener = Listener("target");
    auto* event = ri2var::New<RovedEngine::PersistentEventN<int32_t, float>>();
    AddStored(event, listener, "OnPair", ListenerArgumentKind::UseEventArguments);
    // A stored float argument does not change what an event-argument listener gets.
    AddStored(event, listener, "OnFloat", ListenerArgumentKind::FloatValue)->m_ListenerArguments->m_FloatValue = 4.0f;
    event->Invoke(3, 0.5f);
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"pair 3 0.500000 target", "float 4.000000 target"}));

    // A call given arguments of the wrong count or type refuses them before calling.
    auto* call = ri2var::New<RovedEngine::EventCallN<int32_t, float>>(
        static_cast<System::Object*>(listener), event->FindEventMethod(ri2var::StringNew("OnPair"), listener));
    // The lines of the earlier Invoke are removed, so the empty log at the end proves that neither
    // refused call reached OnPair.
    CallbackLog().clear();
    auto* wrongType = ri2var::NewArray<System::Object*>(2);
    // The array has the right length, so the type check is what fails; the second slot is left
    // null and the message speaks of the string in the first.
    wrongType->Data()[0] = reinterpret_cast<System::Object*>(ri2var::StringNew("3"));
    EXPECT_EQ(ManagedExceptionOf([&] { call->Invoke(wrongType); }),
              "System.ArgumentException: Passed argument of type System.String does not fit this event, which "
              "expects System.Int32.");
    EXPECT_THROW(call->Invoke(ri2var::NewArray<System::Object*>(1)), ri2var::Ri2VarExceptionWrapper);
    EXPECT_TRUE(CallbackLog().empty());
}

// An event raised every frame keeps its argument boxes: each raise still reaches
// its listeners with its own values, and only the first allocates.
TEST_F(PersistentEventTest, RaisingAgainReusesTheArgumentBoxesAndListenersSeeEachValue)
{
    ListenerScript* listener = Listener("target");
    auto* event = ri2var::New<RovedEngine::PersistentEventN<int32_t, float>>();
    AddStored(event, listener, "OnPair", ListenerArgumentKind::UseEventArguments);
    // The first raise builds the calls and allocates the argument boxes, so it has to come before
    // the allocation count is taken.
    event->Invoke(1, 0.25f);
    CallbackLog().clear();
    const int64_t before = ri2var::ThreadManagedAllocationCount();
    event->Invoke(2, 0.5f);
    event->Invoke(3, 0.75f);
    EXPECT_EQ(ri2var::ThreadManagedAllocationCount() - before, 0);
    // Different numbers in each raise would expose a reused box that kept the values of the raise
    // before.
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"pair 2 0.500000 target", "pair 3 0.750000 target"}));
}
