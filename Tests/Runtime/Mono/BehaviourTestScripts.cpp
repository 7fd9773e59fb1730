/*
 * Keeps one shared log of what the managed test scripts did and describes their classes to the
 * runtime. A recording method hands its text to Script::Record, which stores it with the instance
 * ID and then runs the action kept under that text, so a test can check the order of calls and
 * also act from inside one. The Describe functions give the builder each class's name, parent,
 * fields and methods, and DescribeAssembly gathers the classes into one assembly. EnsureAssembly
 * must run before a test uses the classes. Script::Reset belongs between tests, because log and
 * actions are static and outlive them.
 */
#include "Tests/Runtime/Mono/BehaviourTestScripts.h"

#include "Managed/Engine/BaseClasses/ComponentAttributes.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Mono/Coroutine.h"

using namespace ri2var;

namespace BehaviourTests
{
using RovedEngine::WaitForEndOfFrame;
using RovedEngine::WaitForFixedUpdate;
using RovedEngine::WaitForSeconds;

std::vector<Call>& Script::Calls()
{
    // Built on first use, so it is ready whatever the order of static initialisation. Callers get
    // the list itself and append to it, read it or clear it in place.
    static std::vector<Call> calls;
    return calls;
}

std::map<std::string, std::function<void(RovedEngine::Object*)>>& Script::Actions()
{
    static std::map<std::string, std::function<void(RovedEngine::Object*)>> actions;
    return actions;
}

// The entry is stored before the action runs, so the action already finds its own call in the log,
// and whatever it records in turn comes after. The ID is read first as well, which keeps the entry
// usable when the action destroys the object. self must not be null.
void Script::Record(RovedEngine::Object* self, const std::string& what)
{
    Calls().push_back(Call{self->GetInstanceID(), what});
    // The whole text is the key, arguments included: an action for "TakeInt 5" does not run for
    // "TakeInt 6".
    auto found = Actions().find(what);
    // A key may hold an empty function, and calling one would throw std::bad_function_call.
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
    // Just the presence of the argument is recorded, so a test can tell a call with no hit object
    // from one that passed it through.
    Script::Record(this, hit != nullptr ? "Hit object" : "Hit null");
}

void LifecycleScript::TakeFloat(float value)
{
    // std::to_string writes six decimals: 1.5f is recorded as "TakeFloat 1.500000", and expected
    // texts and action keys must be spelled that way.
    Script::Record(this, "TakeFloat " + std::to_string(value));
}

void LifecycleScript::TakeInt(int32_t value)
{
    Script::Record(this, "TakeInt " + std::to_string(value));
}

void LifecycleScript::TakeDouble(double value)
{
    // Six decimals here too, so 2.5 gives "TakeDouble 2.500000" and the prefix alone tells it from
    // the float version.
    Script::Record(this, "TakeDouble " + std::to_string(value));
}

void LifecycleScript::TakeString(System::String* value)
{
    // The managed string is converted to UTF-8 because the log and the action keys are
    // std::string.
    Script::Record(this, "TakeString " + StringToUTF8(value));
}

void LifecycleScript::TakeLong(int64_t value)
{
    Script::Record(this, "TakeLong " + std::to_string(value));
}

ri2var::Coroutine LifecycleScript::Waiting()
{
    // The two records lie on either side of the yield: a coroutine that is stopped while suspended
    // leaves "Waiting begin" without "Waiting end".
    Script::Record(this, "Waiting begin");
    co_yield nullptr;
    Script::Record(this, "Waiting end");
}

void LifecycleScript::Describe(ClassBuilder<LifecycleScript>& c)
{
    using Self = LifecycleScript;
    // The runtime learns of a method through this list, so a new test method has to be added here
    // as well as declared. StaticPing is listed like the others, but it has no instance: it logs
    // ID 0 directly and runs no action.
    c.Name("BehaviourTests", "LifecycleScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(OnEnable, kMethodPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(FixedUpdate, kMethodPrivate)
        .RI2VAR_METHOD(OnDisable, kMethodPrivate)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate)
        .RI2VAR_METHOD(OnApplicationPause, kMethodPrivate)
        .RI2VAR_METHOD(OnBecameVisible, kMethodPrivate)
        .RI2VAR_METHOD(OnWillRenderObject, kMethodPrivate)
        .RI2VAR_METHOD(OnControllerColliderHit, kMethodPrivate)
        .RI2VAR_METHOD(Ping)
        .RI2VAR_METHOD(TakeFloat)
        .RI2VAR_METHOD(TakeInt)
        .RI2VAR_METHOD(TakeDouble)
        .RI2VAR_METHOD(TakeString)
        .RI2VAR_METHOD(TakeTwo)
        .RI2VAR_METHOD(TakeLong)
        .RI2VAR_METHOD(Waiting)
        .RI2VAR_METHOD(StaticPing);
}

// ---- MainStartScript ----

ri2var::Coroutine MainStartScript::Start()
{
    // Start is itself a coroutine here: this part is recorded on its first run, and "Start
    // resumed" not until something resumes it after the yield.
    Script::Record(this, "Start");
    co_yield nullptr;
    Script::Record(this, "Start resumed");
}

void MainStartScript::Describe(ClassBuilder<MainStartScript>& c)
{
    using Self = MainStartScript;
    c.Name("BehaviourTests", "MainStartScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Main, kMethodPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}

// ---- CoroutineScript ----

ri2var::Coroutine CoroutineScript::Counter()
{
    // Three yields make four runs of the body: the first three record "Counter 0", "Counter 1" and
    // "Counter 2", and the fourth leaves the loop and records "Counter done".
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
    // The yielded object names the moment to resume at. Seeing where "Fixed end" falls among the
    // other records shows in which pass that happened.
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
    // Yields the inner coroutine object and not a wait. A scheduler that finishes it first gives
    // the order "Outer begin", "Inner begin", "Inner end", "Outer end".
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
    // With no yield in the body, this statement is what makes the function a coroutine. It
    // finishes in its first run.
    co_return;
}

ri2var::Coroutine CoroutineScript::Throwing()
{
    Script::Record(this, "Throwing begin");
    // The yield puts the exception into a resumption and not into the first run, so "Throwing
    // begin" is in the log before anything fails.
    co_yield nullptr;
    Throw<System::InvalidOperationException>("coroutine failure");
}

ri2var::Coroutine CoroutineScript::YieldHeld()
{
    Script::Record(this, "YieldHeld begin");
    // The field is read when the body gets here, so a test has to fill it before the coroutine
    // starts.
    co_yield m_Yielded;
    Script::Record(this, "YieldHeld end");
}

void CoroutineScript::Describe(ClassBuilder<CoroutineScript>& c)
{
    using Self = CoroutineScript;
    c.Name("BehaviourTests", "CoroutineScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Yielded, kFieldPrivate)
        .RI2VAR_METHOD(Counter, kMethodPrivate)
        .RI2VAR_METHOD(Seconds, kMethodPrivate)
        .RI2VAR_METHOD(Fixed, kMethodPrivate)
        .RI2VAR_METHOD(EndOfFrame, kMethodPrivate)
        .RI2VAR_METHOD(Outer, kMethodPrivate)
        .RI2VAR_METHOD(Inner, kMethodPrivate)
        .RI2VAR_METHOD(Immediate, kMethodPrivate)
        .RI2VAR_METHOD(Throwing, kMethodPrivate)
        .RI2VAR_METHOD(YieldHeld, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}

// ---- Inheritance and signatures ----

void BaseScript::Describe(ClassBuilder<BaseScript>& c)
{
    using Self = BaseScript;
    c.Name("BehaviourTests", "BaseScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(OnlyInBase);
}

void DerivedScript::Describe(ClassBuilder<DerivedScript>& c)
{
    using Self = DerivedScript;
    // OnlyInBase is not listed again, so a lookup that starts at this class has to climb to
    // BaseScript for it. Update is described in both classes, and the recorded text shows which
    // one ran.
    c.Name("BehaviourTests", "DerivedScript").Parent<BaseScript>().RI2VAR_METHOD(Update, kMethodPrivate);
}

ri2var::Coroutine BadSignatures::LateUpdate()
{
    // Records nothing and ends at once; what matters to the tests is the coroutine return type on
    // a method named LateUpdate.
    co_return;
}

void BadSignatures::Describe(ClassBuilder<BadSignatures>& c)
{
    using Self = BadSignatures;
    // None of these bodies records anything, so they serve to test how methods are matched, not
    // called. Update, for instance, takes an int32_t here and nothing in LifecycleScript.
    c.Name("BehaviourTests", "BadSignatures")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Update)
        .RI2VAR_METHOD(LateUpdate)
        .RI2VAR_METHOD(OnCollisionEnter)
        .RI2VAR_METHOD(OnBecameVisible)
        .RI2VAR_METHOD(OnApplicationPause)
        .RI2VAR_METHOD(OnRenderImage)
        .RI2VAR_METHOD(OnLevelWasLoaded);
}

void ObjectRenderImage::OnRenderImage(System::Object* source, System::Object* destination)
{
    // One missing texture is enough for the shorter text, which does not say which of the two was
    // null.
    const bool both = source != nullptr && destination != nullptr;
    Script::Record(this, both ? "OnRenderImage with both textures" : "OnRenderImage");
}

void ObjectRenderImage::OnAudioFilterRead(ri2var::Array<float>*, int32_t channels)
{
    // The sample array is ignored; two channels give "OnAudioFilterRead 2".
    Script::Record(this, "OnAudioFilterRead " + std::to_string(channels));
}

void ObjectRenderImage::Describe(ClassBuilder<ObjectRenderImage>& c)
{
    using Self = ObjectRenderImage;
    c.Name("BehaviourTests", "ObjectRenderImage")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnRenderImage)
        .RI2VAR_METHOD(OnAudioFilterRead, kMethodPrivate);
}

void AbstractScript::Describe(ClassBuilder<AbstractScript>& c)
{
    c.Name("BehaviourTests", "AbstractScript").Parent<RovedEngine::MonoBehaviour>().Abstract();
}

void OncePerObjectScript::Describe(ClassBuilder<OncePerObjectScript>& c)
{
    // The required type goes in the first of three slots, and the other two stay null.
    c.Name("BehaviourTests", "OncePerObjectScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::SingleInstanceComponentAttribute>()
        .ClassAttribute<RovedEngine::RequiresComponentsAttribute>(TypeArgument<BaseScript>(), nullptr, nullptr);
}

void DerivedOncePerObjectScript::Describe(ClassBuilder<DerivedOncePerObjectScript>& c)
{
    // The single-instance attribute is not repeated, so the rule reaches this class through its
    // parent alone.
    c.Name("BehaviourTests", "DerivedOncePerObjectScript").Parent<OncePerObjectScript>();
}

void NotAScript::Describe(ClassBuilder<NotAScript>& c)
{
    c.Name("BehaviourTests", "NotAScript").Parent<RovedEngine::Object>();
}

// ---- Scriptable object and interface ----

void TestSettings::Describe(ClassBuilder<TestSettings>& c)
{
    using Self = TestSettings;
    // Ctor is named as the constructor and passes on to ScriptableObject::Ctor, so creating the
    // object with New also runs the base class's part.
    c.Name("BehaviourTests", "TestSettings")
        .Parent<RovedEngine::ScriptableObject>()
        .RI2VAR_FIELD(m_Value)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(OnEnable, kMethodPrivate)
        .RI2VAR_METHOD(OnDisable, kMethodPrivate)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate);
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
    // Takes the full name System.Int32 while living in the test assembly, so a lookup by name has
    // two candidates.
    c.Name("System", "Int32");
}

namespace
{
void DescribeAssembly(AssemblyBuilder& assembly)
{
    // A class that has a Describe function but is not added here does not become part of the
    // assembly.
    assembly.Add<LifecycleScript>()
        .Add<MainStartScript>()
        .Add<CoroutineScript>()
        .Add<BaseScript>()
        .Add<DerivedScript>()
        .Add<BadSignatures>()
        .Add<ObjectRenderImage>()
        .Add<AbstractScript>()
        .Add<OncePerObjectScript>()
        .Add<DerivedOncePerObjectScript>()
        .Add<NotAScript>()
        .Add<TestSettings>()
        .Add<IMarker>()
        .Add<MarkedScript>()
        .Add<FakeInt32>();
}
// The file name must stay equal to the one ScriptTest::SetUp gives the script manager.
const AssemblyDefinition kBehaviourTestsAssembly{"BehaviourTests.dll", &DescribeAssembly};
} // namespace

void EnsureAssembly()
{
    // The comma expression registers the assembly and then yields true. Being the initialiser of a
    // local static, it runs on the first call and is skipped on later ones, so each test may call
    // this function freely.
    static const bool registered = (RegisterAssembly(kBehaviourTestsAssembly), true);
    (void)registered;
}
} // namespace BehaviourTests
