/*
 * Runs script tests against real managers, with a clock that moves when a test says so. SetUp
 * starts the runtime, fills the manager slots and installs the fixture itself as the game-object
 * utility; TearDown takes this apart, so a change to one usually needs its counterpart in the
 * other. In between, a test attaches scripts, advances s_Clock through RunFrame and reads the
 * results from the log in BehaviourTests::Script. Destruction requested through the utility
 * arrives back at the fixture, which then forgets the game objects that are gone.
 */
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <algorithm>

double ScriptTest::s_Clock = 0.0;

namespace
{
// The time manager takes a plain function without a fixture pointer, which is why the clock is a
// static member.
double FakeClock()
{
    return ScriptTest::s_Clock;
}

// Scripts' messages and, as in the player, the rect transform's handler that folds
// a moved position into its anchored position.
void EnsureScriptMessageHandler()
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    // The class count is compared first, so the handlers are looked up just when the table reaches
    // that class ID. The table is rebuilt if any of the three conditions fails.
    if (table.GetClassCount() > ClassID::MonoBehaviour &&
        table.GetClassHandlers(ClassID::MonoBehaviour).defaultHandler == &MonoBehaviour::HandleNotifyMessage &&
        table.IsSupported(ClassID::RectTransform, kOnTransformChanged.messageID))
        return;
    InitializeMonoBehaviourClass();
    InitializeRectTransformClass();
    // Comes after both initialisers, so that the table is built with the handlers they register.
    BuildMessageDispatchTable();
}
} // namespace

void ScriptTest::SetUp()
{
    SceneObjectTest::SetUp();
    StartScriptingRuntimeForTests();
    BehaviourTests::EnsureAssembly();
    EnsureScriptMessageHandler();
    BehaviourTests::Script::Reset();
    // Saved before it is replaced, since TearDown has to put it back.
    m_PreviousUtility = GetGameObjectUtility();
    SetGameObjectUtility(this);

    // The clock is static and keeps the last test's value, so it is set before ResetTime can read
    // it.
    s_Clock = 100.0;
    m_Time = static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    m_Time->SetMonotonicClock(&FakeClock);
    m_Time->ResetTime(true);
    SetManagerBySlot(kTimeManagerSlot, m_Time);
    m_Calls = static_cast<DelayedCallManager*>(
        Object::CreateByClassID(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(kDelayedCallManagerSlot, m_Calls);
    m_Mono = static_cast<MonoManager*>(
        Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<EngineString> assemblies{"BehaviourTests.dll"};
    for (const char* name : m_ExtraAssemblies)
        assemblies.emplace_back(name);
    // The names have to be in place before AwakeAfterLoad, so that the manager wakes with its full
    // list.
    m_Mono->SetAssemblyNames(std::move(assemblies));
    m_Mono->AwakeAfterLoad(kAwakeFromCode);
}

void ScriptTest::TearDown()
{
    // The scene goes first, while the managers its behaviours may call still exist. The log is
    // cleared afterwards, which also removes what the scripts recorded while being destroyed.
    SceneObjectTest::TearDown();
    BehaviourTests::Script::Reset();
    DeleteObject(m_Calls);
    DeleteObject(m_Mono);
    DeleteObject(m_Time);
    // The script manager took the log pipeline's managed stack traces with it.
    InstallScriptingStackTraceProvider();
    SetGameObjectUtility(m_PreviousUtility);
}

MonoBehaviour& ScriptTest::AddScript(GameObject& gameObject, ScriptingClassPtr klass)
{
    auto* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // The class is set before the behaviour joins the game object, so it is already bound when it
    // is added.
    behaviour->SetScriptClass(klass);
    gameObject.AddComponentInternal(behaviour);
    return *behaviour;
}

void ScriptTest::RunFrame(double seconds)
{
    s_Clock += seconds;
    m_Time->Update();
    m_Calls->Update(DelayedCallMode::EarlyPass);
    // Runs as often as the elapsed time calls for, which may be not at all or several times in a
    // frame.
    while (m_Time->StepFixedTime())
    {
        GetFixedBehaviourManager().Update();
        m_Calls->Update(DelayedCallMode::FixedStepPass);
    }
    GetBehaviourManager().Update();
    m_Calls->Update(DelayedCallMode::UpdatePass);
    GetLateBehaviourManager().Update();
    // The same pass as after Update, run again so that calls which became ready during LateUpdate
    // get their turn in this frame.
    m_Calls->Update(DelayedCallMode::UpdatePass);
    m_Calls->Update(DelayedCallMode::EndOfFramePass);
}

std::vector<std::string> ScriptTest::CallsOf(const MonoBehaviour& behaviour) const
{
    std::vector<std::string> texts;
    for (const BehaviourTests::Call& call : BehaviourTests::Script::Calls())
    {
        if (call.instanceID == behaviour.GetInstanceID())
            texts.push_back(call.what);
    }
    return texts;
}

std::vector<std::string> ScriptTest::AllCalls() const
{
    std::vector<std::string> texts;
    for (const BehaviourTests::Call& call : BehaviourTests::Script::Calls())
        texts.push_back(call.what);
    return texts;
}

void ScriptTest::On(const std::string& what, std::function<void(RovedEngine::Object*)> action)
{
    // Replaces an earlier action for the same text; two actions cannot share one.
    BehaviourTests::Script::Actions()[what] = std::move(action);
}

MonoBehaviour& ScriptTest::Native(RovedEngine::Object* script)
{
    // The cast is unchecked: the script must be bound to a native MonoBehaviour.
    return *static_cast<MonoBehaviour*>(script->GetNativePtr());
}

Roved::Component* ScriptTest::AddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                                           std::string* error)
{
    // The engine's own addition, with the components each class requires.
    return ::AddComponent(gameObject, classID, scriptClass, error);
}

GameObject* ScriptTest::CreateGameObject(const char* name, const char* const*)
{
    // The component names are ignored, so the object comes without them.
    return &MakeObject(name);
}

void ScriptTest::DestroyObjectWithChecks(Object* object, bool force)
{
    ::DestroyObjectWithChecks(object, force);
    // The game objects the engine took are no longer the fixture's to delete. They
    // may be freed already: only the live ones are looked at.
    dynamic_array<Object*> live(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::GameObject, live, false);
    // binary_search needs sorted input. The test compares addresses and never follows the
    // fixture's pointers, which may dangle by now.
    std::sort(live.begin(), live.end());
    std::erase_if(m_Objects, [&](GameObject* gameObject)
                  { return !std::binary_search(live.begin(), live.end(), static_cast<Object*>(gameObject)); });
}

void ScriptTest::DestroyNow(Object& object)
{
    // Goes through the override above, so the fixture's list is brought up to date too.
    DestroyObjectWithChecks(&object, false);
}

ScriptingObjectPtr ScriptTest::BoxInt(int32_t value)
{
    // Boxing reads the value through a bare pointer, so the C++ type must match the class: int32_t
    // with int32, float with floatSingle, double with floatDouble.
    return ScriptingValueBox(GetCommonScriptingClasses().int32, &value);
}

ScriptingObjectPtr ScriptTest::BoxFloat(float value)
{
    return ScriptingValueBox(GetCommonScriptingClasses().floatSingle, &value);
}

ScriptingObjectPtr ScriptTest::BoxDouble(double value)
{
    return ScriptingValueBox(GetCommonScriptingClasses().floatDouble, &value);
}
