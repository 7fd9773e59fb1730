#pragma once

// Managed test scripts, in the assembly "BehaviourTests.dll" (namespace
// "BehaviourTests"). Each method the engine calls records itself as
// (instance ID, text) and then runs the action a test registered for that text.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/ScriptableObject.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace BehaviourTests
{
struct Call
{
    int32_t instanceID;
    std::string what;
};

// What the scripts did, in order, and what they do on a given record.
struct Script
{
    static std::vector<Call>& Calls();
    static std::map<std::string, std::function<void(RovedEngine::Object*)>>& Actions();
    static void Record(RovedEngine::Object* self, const std::string& what);
    static void Reset();
};

// Every life-cycle method, messages and methods called by name.
struct LifecycleScript : RovedEngine::MonoBehaviour
{
    void Awake() { Script::Record(this, "Awake"); }
    void OnEnable() { Script::Record(this, "OnEnable"); }
    void Start() { Script::Record(this, "Start"); }
    void Update() { Script::Record(this, "Update"); }
    void LateUpdate() { Script::Record(this, "LateUpdate"); }
    void FixedUpdate() { Script::Record(this, "FixedUpdate"); }
    void OnDisable() { Script::Record(this, "OnDisable"); }
    void OnDestroy() { Script::Record(this, "OnDestroy"); }
    void OnApplicationPause(bool paused) { Script::Record(this, paused ? "Pause true" : "Pause false"); }
    void OnBecameVisible() { Script::Record(this, "OnBecameVisible"); }
    void OnWillRenderObject() { Script::Record(this, "OnWillRenderObject"); }
    void OnControllerColliderHit(RovedEngine::Object* hit);
    void Ping() { Script::Record(this, "Ping"); }
    void TakeFloat(float value);
    void TakeInt(int32_t value);
    void TakeDouble(double value);
    void TakeString(System::String* value);
    void TakeTwo(int32_t, int32_t) { Script::Record(this, "TakeTwo"); }
    void TakeLong(int64_t value);
    ri2var::Coroutine Waiting();
    // A class method: never a receiver of calls by name.
    static void StaticPing() { Script::Calls().push_back(Call{0, "StaticPing"}); }

    static void Describe(ri2var::ClassBuilder<LifecycleScript>& c);
};

// Main and a Start that is a coroutine.
struct MainStartScript : RovedEngine::MonoBehaviour
{
    void Main() { Script::Record(this, "Main"); }
    ri2var::Coroutine Start();
    void Update() { Script::Record(this, "Update"); }
    static void Describe(ri2var::ClassBuilder<MainStartScript>& c);
};

// Coroutine bodies.
struct CoroutineScript : RovedEngine::MonoBehaviour
{
    // What YieldHeld yields: a coroutine, an operation, anything.
    System::Object* m_Yielded;

    ri2var::Coroutine Counter();
    ri2var::Coroutine Seconds(float seconds);
    ri2var::Coroutine Fixed();
    ri2var::Coroutine EndOfFrame();
    ri2var::Coroutine Outer();
    ri2var::Coroutine Inner();
    ri2var::Coroutine Immediate();
    ri2var::Coroutine Throwing();
    ri2var::Coroutine YieldHeld();
    void Update() { Script::Record(this, "Update"); }
    static void Describe(ri2var::ClassBuilder<CoroutineScript>& c);
};

// A base with Update and a class that overrides it.
struct BaseScript : RovedEngine::MonoBehaviour
{
    void Update() { Script::Record(this, "Base.Update"); }
    void OnlyInBase() {}
    static void Describe(ri2var::ClassBuilder<BaseScript>& c);
};
struct DerivedScript : BaseScript
{
    void Update() { Script::Record(this, "Derived.Update"); }
    static void Describe(ri2var::ClassBuilder<DerivedScript>& c);
};

// Signatures the method cache rejects or accepts.
struct BadSignatures : RovedEngine::MonoBehaviour
{
    void Update(int32_t) {}
    ri2var::Coroutine LateUpdate();
    void OnCollisionEnter(int32_t, int32_t) {}
    void OnBecameVisible(int32_t) {}
    void OnApplicationPause(int32_t) {}
    void OnRenderImage(System::Object*) {}
    void OnLevelWasLoaded(int32_t) {}
    static void Describe(ri2var::ClassBuilder<BadSignatures>& c);
};
// The methods that become an image filter (its textures taken as System.Object)
// and an audio filter.
struct ObjectRenderImage : RovedEngine::MonoBehaviour
{
    void Start() { Script::Record(this, "Start"); }
    void OnRenderImage(System::Object* source, System::Object* destination);
    void OnAudioFilterRead(ri2var::Array<float>*, int32_t channels);
    static void Describe(ri2var::ClassBuilder<ObjectRenderImage>& c);
};
struct AbstractScript : RovedEngine::MonoBehaviour
{
    static void Describe(ri2var::ClassBuilder<AbstractScript>& c);
};
// At most one per game object, and it needs a BaseScript beside it.
struct OncePerObjectScript : RovedEngine::MonoBehaviour
{
    static void Describe(ri2var::ClassBuilder<OncePerObjectScript>& c);
};
// Below the single-instance class: it counts as one of those.
struct DerivedOncePerObjectScript : OncePerObjectScript
{
    static void Describe(ri2var::ClassBuilder<DerivedOncePerObjectScript>& c);
};
// Derives from neither script base.
struct NotAScript : RovedEngine::Object
{
    static void Describe(ri2var::ClassBuilder<NotAScript>& c);
};

// A scriptable object recording its life cycle.
struct TestSettings : RovedEngine::ScriptableObject
{
    int32_t m_Value;

    void Ctor() { ScriptableObject::Ctor(); }
    void Awake() { Script::Record(this, "Settings.Awake"); }
    void OnEnable() { Script::Record(this, "Settings.OnEnable"); }
    void OnDisable() { Script::Record(this, "Settings.OnDisable"); }
    void OnDestroy() { Script::Record(this, "Settings.OnDestroy"); }
    static void Describe(ri2var::ClassBuilder<TestSettings>& c);
};

// An interface and a behaviour implementing it (component queries by interface).
struct IMarker : System::Object
{
    static void Describe(ri2var::ClassBuilder<IMarker>& c);
};
struct MarkedScript : RovedEngine::MonoBehaviour
{
    static void Describe(ri2var::ClassBuilder<MarkedScript>& c);
};

// Named like a class of the class library, which lookups prefer.
struct FakeInt32 : System::Object
{
    static void Describe(ri2var::ClassBuilder<FakeInt32>& c);
};

// Registers the assembly with the running runtime (once).
void EnsureAssembly();
} // namespace BehaviourTests
