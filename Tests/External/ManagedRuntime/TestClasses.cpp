/*
 * Defines the managed classes that the runtime tests use and describes them to the runtime. Each
 * Describe gives a builder the class's name, parent, fields and methods, and DescribeAssembly
 * gathers the classes into one assembly. EnsureRuntime registers that assembly and then creates
 * the root domain, so it has to run before a test creates an object. The method bodies are small,
 * with results that are easy to check from outside.
 */
#include "Tests/External/ManagedRuntime/TestClasses.h"

#include "Tests/External/ManagedRuntime/FinalizerRecord.h"

using namespace ri2var;

namespace RuntimeTests
{
int32_t Animal::s_Count;
System::Object* Animal::s_Shared;

void Marker::Describe(ClassBuilder<Marker>& c)
{
    using Self = Marker;
    c.Name("RuntimeTests", "Marker")
        .Parent<System::Attribute>()
        .RI2VAR_FIELD(m_Value)
        .RI2VAR_FIELD(m_Text)
        .Constructor<&Marker::Ctor>();
}

void Point::Describe(ClassBuilder<Point>& c)
{
    using Self = Point;
    c.Name("RuntimeTests", "Point").RI2VAR_FIELD(x).RI2VAR_FIELD(y);
}

void Describe(ClassBuilder<Colour>& c)
{
    c.Name("RuntimeTests", "Colour");
}

System::String* IGreeter::Greet(System::String* name)
{
    // The interface's body only forwards: it dispatches on the object itself, so a call through
    // IGreeter reaches the implementing class, such as Animal::Greet.
    return CallVirtual<&IGreeter::Greet>(this, name);
}

void IGreeter::Describe(ClassBuilder<IGreeter>& c)
{
    using Self = IGreeter;
    c.Name("RuntimeTests", "IGreeter").Interface().RI2VAR_METHOD(Greet);
}

System::String* Animal::Speak()
{
    return StringNew("...");
}

float Animal::Scale(Point& point, float factor)
{
    // The point arrives by reference and is changed in place: (1, 2) scaled by 3 leaves (3, 6)
    // with the caller and returns 9.
    point.x *= factor;
    point.y *= factor;
    return point.x + point.y;
}

void Animal::Fail(System::String* message)
{
    Throw<System::InvalidOperationException>(StringToUTF8(message).c_str());
}

System::String* Animal::Greet(System::String* name)
{
    return System::String::Concat(StringNew("Hello, "), name);
}

void Animal::Tail::Describe(ClassBuilder<Tail>& c)
{
    c.Name("", "Tail");
}

void Animal::Describe(ClassBuilder<Animal>& c)
{
    using Self = Animal;
    // Order matters in this chain: an Attribute call comes directly after the member it marks, so
    // Marker 1 goes with m_Name and Marker 2 with Add.
    c.Name("RuntimeTests", "Animal")
        .Serializable()
        .Implements<IGreeter>()
        .Nested<Animal::Tail>()
        .ClassAttribute<Marker>(7, "animal")
        .RI2VAR_FIELD(m_Name)
        .Attribute<Marker>(1, "name")
        .RI2VAR_FIELD(m_Legs, kFieldPrivate)
        .RI2VAR_FIELD(m_Position)
        .RI2VAR_FIELD(m_Colour)
        .RI2VAR_FIELD(m_Friend)
        .RI2VAR_STATIC_FIELD(s_Count)
        .RI2VAR_STATIC_FIELD(s_Shared)
        .Constructor<&Animal::Ctor>()
        .RI2VAR_VIRTUAL(Speak)
        .RI2VAR_METHOD(Add)
        .Attribute<Marker>(2, "add")
        .RI2VAR_METHOD(Scale)
        .RI2VAR_METHOD(Fail)
        .RI2VAR_METHOD(Twice)
        .RI2VAR_METHOD(GetPosition)
        .RI2VAR_METHOD(Greet)
        .GenericMethodDefinition("Find", 1);
}

System::String* Dog::Speak()
{
    return StringNew("Woof");
}

ri2var::Coroutine Dog::Walk(int32_t steps)
{
    // Walk(2) yields 1, 2 and then the name. With a negative count the loop is skipped, the name
    // is still yielded, and the exception comes only when the coroutine is resumed after it.
    for (int32_t step = 1; step <= steps; ++step)
        co_yield step;
    co_yield m_Name;
    if (steps < 0)
        Throw<System::ArgumentException>("negative walk");
}

void Dog::Describe(ClassBuilder<Dog>& c)
{
    using Self = Dog;
    c.Name("RuntimeTests", "Dog").Parent<Animal>().RI2VAR_OVERRIDE(Speak).RI2VAR_METHOD(Walk);
}

void Finalizable::Finalize()
{
    RecordFinalizer(m_Token);
}

void Finalizable::Describe(ClassBuilder<Finalizable>& c)
{
    using Self = Finalizable;
    c.Name("RuntimeTests", "Finalizable").RI2VAR_FIELD(m_Token).RI2VAR_OVERRIDE(Finalize, kMethodFamily);
}

void Kennel::Describe(ClassBuilder<Kennel>& c)
{
    using Self = Kennel;
    c.Name("RuntimeTests", "Kennel").RI2VAR_FIELD(m_Places);
}

void Stray::Describe(ClassBuilder<Stray>& c)
{
    c.Name("RuntimeTests", "Stray");
}

namespace
{
void DescribeAssembly(AssemblyBuilder& assembly)
{
    // Tail is not listed because Animal's description brings it in as a nested class.
    assembly.Add<Marker>().Add<Point>().Add<Colour>().Add<IGreeter>().Add<Animal>().Add<Dog>().Add<Finalizable>();
    assembly.Add<Owner>().Add<Kennel>();
}
} // namespace

const AssemblyDefinition kRuntimeTestsAssembly{"RuntimeTests.dll", &DescribeAssembly};

const Method* OwnMethod(const Class* klass, const char* name)
{
    // Looks only at the methods of this class and not at its parents, so an inherited method gives
    // null.
    for (const Method* method : klass->methods)
    {
        if (method->name == name)
            return method;
    }
    return nullptr;
}

void EnsureRuntime()
{
    // An existing root domain means the work is done, which lets each fixture call this.
    if (GetRootDomain() != nullptr)
        return;
    // Registration comes first so that the assembly is known when the domain is initialised.
    RegisterAssembly(kRuntimeTestsAssembly);
    InitializeRootDomain("Test Domain");
}
} // namespace RuntimeTests
