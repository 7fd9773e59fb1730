#include "Tests/Runtime/Mono/MonoTestClasses.h"

#include "External/ManagedRuntime/InternalCall.h"

using namespace ri2var;

namespace MonoTests
{
std::atomic<bool> LogTraceSource::s_Enabled;

void Pair::Describe(ClassBuilder<Pair>& c)
{
    c.Name("MonoTests", "Pair").Field<&Pair::a>("a").Field<&Pair::b>("b");
}

void Describe(ClassBuilder<Mode>& c)
{
    c.Name("MonoTests", "Mode");
}

void Base::Describe(ClassBuilder<Base>& c)
{
    c.Name("MonoTests", "Base")
        .Field<&Base::m_Mode>("m_Mode")
        .Method<&Base::Work>("Work")
        .Method<&Base::WorkWith>("Work")
        .Method<&Base::Helper>("Helper")
        .Method<&Base::OnlyInBase>("OnlyInBase");
}

void Derived::Describe(ClassBuilder<Derived>& c)
{
    c.Name("MonoTests", "Derived")
        .Parent<Base>()
        .Nested<Derived::Inner>()
        .Method<&Derived::WorkStatic>("Work")
        .GenericMethodDefinition("Pick", 1)
        .Method<&Derived::Pick>("Pick");
}

void Derived::Inner::Describe(ClassBuilder<Inner>& c)
{
    c.Name("", "Inner");
}

void Calls::Fail()
{
    Throw<System::InvalidOperationException>("managed failure");
}

bool Calls::FailBool()
{
    Throw<System::InvalidOperationException>("managed failure");
}

void Calls::RaiseThroughEngine(System::String* text)
{
    ICALL("MonoTests.Calls::EngineRaise(System.String)", void(System::String*))(text);
}

void Calls::Describe(ClassBuilder<Calls>& c)
{
    c.Name("MonoTests", "Calls")
        .Method<&Calls::Fail>("Fail")
        .Method<&Calls::ReturnTrue>("ReturnTrue")
        .Method<&Calls::FailBool>("FailBool")
        .Method<&Calls::Add>("Add")
        .Method<&Calls::SumPair>("SumPair")
        .Method<&Calls::One>("One")
        .Method<&Calls::Two>("Two")
        .Method<&Calls::RaiseThroughEngine>("RaiseThroughEngine");
}

void NativeHolder::Finalize()
{
    ICALL("MonoTests.NativeHolder::ReleaseRecord(System.IntPtr)", void(void*))(m_Record);
}

void NativeHolder::Describe(ClassBuilder<NativeHolder>& c)
{
    c.Name("MonoTests", "NativeHolder")
        .Field<&NativeHolder::m_Record>("m_Record")
        .Override<&NativeHolder::Finalize>("Finalize", kMethodFamily);
}

System::String* LogTraceSource::ExtractStackTrace()
{
    return StringNew(s_Enabled.load() ? "at MonoTests.Frame()" : "");
}

void LogTraceSource::Describe(ClassBuilder<LogTraceSource>& c)
{
    // Named as the engine assembly's helper, which this test build lacks.
    c.Name("RovedEngine", "StackTraceUtility").Method<&LogTraceSource::ExtractStackTrace>("ExtractStackTrace");
}

namespace
{
void DescribeAssembly(AssemblyBuilder& assembly)
{
    assembly.Add<Pair>().Add<Base>().Add<Derived>().Add<Calls>().Add<NativeHolder>().Add<LogTraceSource>();
}
const AssemblyDefinition kMonoTestsAssembly{"MonoTests.dll", &DescribeAssembly};
} // namespace

void EnsureRuntime()
{
    StartScriptingRuntimeForTests();
    RegisterAssembly(kMonoTestsAssembly);
}
} // namespace MonoTests
