/*
 * Describes the managed test classes to the runtime and registers them as one assembly. Each
 * Describe function gives the builder a managed name with the fields and methods that managed code
 * can see, and DescribeAssembly collects classes into the assembly. EnsureRuntime starts the
 * runtime and then registers the assembly, so tests call it before they use a class. The failing
 * methods throw managed exceptions, while RaiseThroughEngine and the finalizer call into
 * implementations that the tests supply.
 */
#include "Tests/Runtime/Mono/MonoTestClasses.h"

using namespace ri2var;

namespace MonoTests
{
void Pair::Describe(ClassBuilder<Pair>& c)
{
    using Self = Pair;
    c.Name("MonoTests", "Pair").RI2VAR_FIELD(a).RI2VAR_FIELD(b);
}

void Describe(ClassBuilder<Mode>& c)
{
    c.Name("MonoTests", "Mode");
}

void Base::Describe(ClassBuilder<Base>& c)
{
    using Self = Base;
    // WorkWith is an overload of Work in managed code.
    c.Name("MonoTests", "Base")
        .RI2VAR_FIELD(m_Mode)
        .RI2VAR_METHOD(Work)
        .Method<&Self::WorkWith>("Work")
        .RI2VAR_METHOD(Helper)
        .RI2VAR_METHOD(OnlyInBase);
}

void Derived::Describe(ClassBuilder<Derived>& c)
{
    using Self = Derived;
    // WorkStatic hides the base's Work in managed code.
    c.Name("MonoTests", "Derived")
        .Parent<Base>()
        .Nested<Derived::Inner>()
        .Method<&Self::WorkStatic>("Work")
        .GenericMethodDefinition("Pick", 1)
        .RI2VAR_METHOD(Pick);
}

void Derived::Inner::Describe(ClassBuilder<Inner>& c)
{
    // The namespace is empty because Inner is placed by its nesting in Derived.
    c.Name("", "Inner");
}

void Calls::Fail()
{
    Throw<System::InvalidOperationException>("managed failure");
}

bool Calls::FailBool()
{
    // No return follows, so the function depends on Throw not returning.
    Throw<System::InvalidOperationException>("managed failure");
}

void Calls::RaiseThroughEngine(System::String* text)
{
    EngineCalls::EngineRaise(text);
}

void Calls::Describe(ClassBuilder<Calls>& c)
{
    using Self = Calls;
    c.Name("MonoTests", "Calls")
        .RI2VAR_METHOD(Fail)
        .RI2VAR_METHOD(ReturnTrue)
        .RI2VAR_METHOD(FailBool)
        .RI2VAR_METHOD(Add)
        .RI2VAR_METHOD(SumPair)
        .RI2VAR_METHOD(One)
        .RI2VAR_METHOD(Two)
        .RI2VAR_METHOD(RaiseThroughEngine);
}

void NativeHolder::Finalize()
{
    // The implementation has to be registered before a holder is collected, since this runs on
    // finalization.
    EngineCalls::ReleaseRecord(m_Record);
}

void NativeHolder::Describe(ClassBuilder<NativeHolder>& c)
{
    using Self = NativeHolder;
    c.Name("MonoTests", "NativeHolder").RI2VAR_FIELD(m_Record).RI2VAR_OVERRIDE(Finalize, kMethodFamily);
}

void Frame::Describe(ClassBuilder<Frame>& c)
{
    using Self = Frame;
    c.Name("MonoTests", "Frame").RI2VAR_METHOD(Run);
}

namespace
{
void DescribeAssembly(AssemblyBuilder& assembly)
{
    assembly.Add<Pair>().Add<Base>().Add<Derived>().Add<Calls>().Add<NativeHolder>().Add<Frame>();
}
const AssemblyDefinition kMonoTestsAssembly{"MonoTests.dll", &DescribeAssembly};
} // namespace

void EnsureRuntime()
{
    StartScriptingRuntimeForTests();
    RegisterAssembly(kMonoTestsAssembly);
}
} // namespace MonoTests
