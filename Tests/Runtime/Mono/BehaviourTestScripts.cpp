#include "Tests/Runtime/Mono/BehaviourTestScripts.h"

#include "Managed/Engine/Coroutine.h"

using namespace ri2var;

namespace BehaviourTests
{
using RovedEngine::WaitForEndOfFrame;
using RovedEngine::WaitForFixedUpdate;
using RovedEngine::WaitForSeconds;

std::vector<Call>& Script::Calls()
{
    static std::vector<Call> calls;
    return calls;
}

std::map<std::string, std::function<void(RovedEngine::Object*)>>& Script::Actions()
{
    static std::map<std::string, std::function<void(RovedEngine::Object*)>> actions;
    return actions;
}

void Script::Record(RovedEngine::Object* self, const std::string& what)
{
    Calls().push_back(Call{self->GetInstanceID(), what});
    auto found = Actions().find(what);
    if (found != Actions().end() && found->second)
        found->second(self);
}

void Script::Reset()
{
    Calls().clear();
    Actions().clear();
}

// ---- LifecycleScript ----

void LifecycleScript::OnControllerColliderHit(RovedEngine::Object* hit)
{
    Script::Record(this, hit != nullptr ? "Hit object" : "Hit null");
}

void LifecycleScript::TakeFloat(float value)
{
    Script::Record(this, "TakeFloat " + std::to_string(value));
}

void LifecycleScript::TakeInt(int32_t value)
{
    Script::Record(this, "TakeInt " + std::to_string(value));
}

void LifecycleScript::TakeDouble(double value)
{
    Script::Record(this, "TakeDouble " + std::to_string(value));
}

void LifecycleScript::TakeString(System::String* value)
{
    Script::Record(this, "TakeString " + StringToUTF8(value));
}

void LifecycleScript::TakeLong(int64_t value)
{
    Script::Record(this, "TakeLong " + std::to_string(value));
}

ri2var::Coroutine LifecycleScript::Waiting()
{
    Script::Record(this, "Waiting begin");
    co_yield nullptr;
    Script::Record(this, "Waiting end");
}

void LifecycleScript::Describe(ClassBuilder<LifecycleScript>& c)
{
    using Self = LifecycleScript;
    c.Name("BehaviourTests", "LifecycleScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .Method<&Self::Awake>("Awake", kMethodPrivate)
        .Method<&Self::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&Self::Start>("Start", kMethodPrivate)
        .Method<&Self::Update>("Update", kMethodPrivate)
        .Method<&Self::LateUpdate>("LateUpdate", kMethodPrivate)
        .Method<&Self::FixedUpdate>("FixedUpdate", kMethodPrivate)
        .Method<&Self::OnDisable>("OnDisable", kMethodPrivate)
        .Method<&Self::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&Self::OnApplicationPause>("OnApplicationPause", kMethodPrivate)
        .Method<&Self::OnBecameVisible>("OnBecameVisible", kMethodPrivate)
        .Method<&Self::OnWillRenderObject>("OnWillRenderObject", kMethodPrivate)
        .Method<&Self::OnControllerColliderHit>("OnControllerColliderHit", kMethodPrivate)
        .Method<&Self::Ping>("Ping")
        .Method<&Self::TakeFloat>("TakeFloat")
        .Method<&Self::TakeInt>("TakeInt")
        .Method<&Self::TakeDouble>("TakeDouble")
        .Method<&Self::TakeString>("TakeString")
        .Method<&Self::TakeTwo>("TakeTwo")
        .Method<&Self::TakeLong>("TakeLong")
        .Method<&Self::Waiting>("Waiting");
}

// ---- MainStartScript ----

ri2var::Coroutine MainStartScript::Start()
{
    Script::Record(this, "Start");
    co_yield nullptr;
    Script::Record(this, "Start resumed");
}

void MainStartScript::Describe(ClassBuilder<MainStartScript>& c)
{
    c.Name("BehaviourTests", "MainStartScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .Method<&MainStartScript::Main>("Main", kMethodPrivate)
        .Method<&MainStartScript::Start>("Start", kMethodPrivate)
        .Method<&MainStartScript::Update>("Update", kMethodPrivate);
}

// ---- CoroutineScript ----

ri2var::Coroutine CoroutineScript::Counter()
{
    for (int step = 0; step < 3; ++step)
    {
        Script::Record(this, "Counter " + std::to_string(step));
        co_yield nullptr;
    }
    Script::Record(this, "Counter done");
}

ri2var::Coroutine CoroutineScript::Seconds(float seconds)
{
    Script::Record(this, "Seconds begin");
    co_yield New<WaitForSeconds>(seconds);
    Script::Record(this, "Seconds end");
}

ri2var::Coroutine CoroutineScript::Fixed()
{
    Script::Record(this, "Fixed begin");
    co_yield New<WaitForFixedUpdate>();
    Script::Record(this, "Fixed end");
}

ri2var::Coroutine CoroutineScript::EndOfFrame()
{
    Script::Record(this, "EndOfFrame begin");
    co_yield New<WaitForEndOfFrame>();
    Script::Record(this, "EndOfFrame end");
}

ri2var::Coroutine CoroutineScript::Outer()
{
    Script::Record(this, "Outer begin");
    co_yield Inner();
    Script::Record(this, "Outer end");
}

ri2var::Coroutine CoroutineScript::Inner()
{
    Script::Record(this, "Inner begin");
    co_yield nullptr;
    Script::Record(this, "Inner end");
}

ri2var::Coroutine CoroutineScript::Immediate()
{
    Script::Record(this, "Immediate");
    co_return;
}

ri2var::Coroutine CoroutineScript::Throwing()
{
    Script::Record(this, "Throwing begin");
    co_yield nullptr;
    Throw<System::InvalidOperationException>("coroutine failure");
}

ri2var::Coroutine CoroutineScript::YieldHeld()
{
    Script::Record(this, "YieldHeld begin");
    co_yield m_Yielded;
    Script::Record(this, "YieldHeld end");
}

void CoroutineScript::Describe(ClassBuilder<CoroutineScript>& c)
{
    using Self = CoroutineScript;
    c.Name("BehaviourTests", "CoroutineScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .Field<&Self::m_Yielded>("m_Yielded", kFieldPrivate)
        .Method<&Self::Counter>("Counter", kMethodPrivate)
        .Method<&Self::Seconds>("Seconds", kMethodPrivate)
        .Method<&Self::Fixed>("Fixed", kMethodPrivate)
        .Method<&Self::EndOfFrame>("EndOfFrame", kMethodPrivate)
        .Method<&Self::Outer>("Outer", kMethodPrivate)
        .Method<&Self::Inner>("Inner", kMethodPrivate)
        .Method<&Self::Immediate>("Immediate", kMethodPrivate)
        .Method<&Self::Throwing>("Throwing", kMethodPrivate)
        .Method<&Self::YieldHeld>("YieldHeld", kMethodPrivate)
        .Method<&Self::Update>("Update", kMethodPrivate);
}

// ---- Inheritance and signatures ----

void BaseScript::Describe(ClassBuilder<BaseScript>& c)
{
    c.Name("BehaviourTests", "BaseScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .Method<&BaseScript::Update>("Update", kMethodPrivate)
        .Method<&BaseScript::OnlyInBase>("OnlyInBase");
}

void DerivedScript::Describe(ClassBuilder<DerivedScript>& c)
{
    c.Name("BehaviourTests", "DerivedScript")
        .Parent<BaseScript>()
        .Method<&DerivedScript::Update>("Update", kMethodPrivate);
}

ri2var::Coroutine BadSignatures::LateUpdate()
{
    co_return;
}

void BadSignatures::Describe(ClassBuilder<BadSignatures>& c)
{
    using Self = BadSignatures;
    c.Name("BehaviourTests", "BadSignatures")
        .Parent<RovedEngine::MonoBehaviour>()
        .Method<&Self::Update>("Update")
        .Method<&Self::LateUpdate>("LateUpdate")
        .Method<&Self::OnCollisionEnter>("OnCollisionEnter")
        .Method<&Self::OnBecameVisible>("OnBecameVisible")
        .Method<&Self::OnApplicationPause>("OnApplicationPause")
        .Method<&Self::OnRenderImage>("OnRenderImage")
        .Method<&Self::OnLevelWasLoaded>("OnLevelWasLoaded");
}

void ObjectRenderImage::Describe(ClassBuilder<ObjectRenderImage>& c)
{
    c.Name("BehaviourTests", "ObjectRenderImage")
        .Parent<RovedEngine::MonoBehaviour>()
        .Method<&ObjectRenderImage::OnRenderImage>("OnRenderImage");
}

void AbstractScript::Describe(ClassBuilder<AbstractScript>& c)
{
    c.Name("BehaviourTests", "AbstractScript").Parent<RovedEngine::MonoBehaviour>().Abstract();
}

void NotAScript::Describe(ClassBuilder<NotAScript>& c)
{
    c.Name("BehaviourTests", "NotAScript").Parent<RovedEngine::Object>();
}

// ---- Scriptable object and interface ----

void TestSettings::Describe(ClassBuilder<TestSettings>& c)
{
    using Self = TestSettings;
    c.Name("BehaviourTests", "TestSettings")
        .Parent<RovedEngine::ScriptableObject>()
        .Field<&Self::m_Value>("m_Value")
        .Constructor<&Self::Ctor>()
        .Method<&Self::Awake>("Awake", kMethodPrivate)
        .Method<&Self::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&Self::OnDisable>("OnDisable", kMethodPrivate)
        .Method<&Self::OnDestroy>("OnDestroy", kMethodPrivate);
}

void IMarker::Describe(ClassBuilder<IMarker>& c)
{
    c.Name("BehaviourTests", "IMarker").Interface();
}

void MarkedScript::Describe(ClassBuilder<MarkedScript>& c)
{
    c.Name("BehaviourTests", "MarkedScript").Parent<RovedEngine::MonoBehaviour>().Implements<IMarker>();
}

void FakeInt32::Describe(ClassBuilder<FakeInt32>& c)
{
    c.Name("System", "Int32");
}

namespace
{
void DescribeAssembly(AssemblyBuilder& assembly)
{
    assembly.Add<LifecycleScript>()
        .Add<MainStartScript>()
        .Add<CoroutineScript>()
        .Add<BaseScript>()
        .Add<DerivedScript>()
        .Add<BadSignatures>()
        .Add<ObjectRenderImage>()
        .Add<AbstractScript>()
        .Add<NotAScript>()
        .Add<TestSettings>()
        .Add<IMarker>()
        .Add<MarkedScript>()
        .Add<FakeInt32>();
}
const AssemblyDefinition kBehaviourTestsAssembly{"BehaviourTests.dll", &DescribeAssembly};
} // namespace

void EnsureAssembly()
{
    static const bool registered = (RegisterAssembly(kBehaviourTestsAssembly), true);
    (void)registered;
}
} // namespace BehaviourTests
