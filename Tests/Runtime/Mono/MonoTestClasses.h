#pragma once

// Managed classes the scripting-bridge tests call, in the assembly "MonoTests.dll".

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <atomic>

namespace MonoTests
{
struct Pair
{
    int32_t a;
    int32_t b;
    static void Describe(ri2var::ClassBuilder<Pair>& c);
};

enum class Mode : int64_t
{
};
void Describe(ri2var::ClassBuilder<Mode>& c);

struct Base : System::Object
{
    Mode m_Mode;
    void Work() {}
    void WorkWith(int32_t) {}
    static void Helper() {}
    void OnlyInBase() {}
    static void Describe(ri2var::ClassBuilder<Base>& c);
};

struct Derived : Base
{
    static void WorkStatic(System::String*) {}
    void Pick(int32_t) {}
    static void Describe(ri2var::ClassBuilder<Derived>& c);

    struct Inner : System::Object
    {
        static void Describe(ri2var::ClassBuilder<Inner>& c);
    };
};

// The engine calls the test classes make; the tests register their implementations.
namespace EngineCalls
{
inline constexpr ri2var::InternalCall<"MonoTests.Calls::EngineRaise(System.String)", void(System::String*)> EngineRaise;
inline constexpr ri2var::InternalCall<"MonoTests.NativeHolder::ReleaseRecord(System.IntPtr)", void(void*)>
    ReleaseRecord;
} // namespace EngineCalls

struct Calls : System::Object
{
    static void Fail();
    static bool ReturnTrue() { return true; }
    static bool FailBool();
    static int32_t Add(int32_t a, int32_t b) { return a + b; }
    static int32_t SumPair(Pair pair) { return pair.a + pair.b; }
    static int32_t One(int32_t value) { return value; }
    static int32_t Two(int32_t a, int32_t b) { return a * 10 + b; }
    // Calls the engine, whose implementation raises with the text.
    static void RaiseThroughEngine(System::String* text);
    static void Describe(ri2var::ClassBuilder<Calls>& c);
};

// A managed class owning a native record, released by its finalizer through the engine.
struct NativeHolder : System::Object
{
    void* m_Record;
    void Finalize();
    static void Describe(ri2var::ClassBuilder<NativeHolder>& c);
};

// Stands in for the engine assembly's stack-trace helper in log tests.
// Runs native test code inside a method the runtime dispatches, so that what it
// logs has a managed stack: "MonoTests.Frame:Run()".
struct Frame : System::Object
{
    static inline void (*s_Body)(void* context);
    static inline void* s_Context;
    static void Run() { s_Body(s_Context); }
    static void Describe(ri2var::ClassBuilder<Frame>& c);
};

template <typename Body> void RunInManagedFrame(Body&& body)
{
    Frame::s_Body = [](void* context) { (*static_cast<std::remove_reference_t<Body>*>(context))(); };
    Frame::s_Context = &body;
    ri2var::ClassOf<Frame>();
    ri2var::RuntimeInvoke(ri2var::MethodOf<&Frame::Run>(), nullptr, nullptr, nullptr);
}

// Starts the scripting runtime with the test assembly.
void EnsureRuntime();
} // namespace MonoTests
