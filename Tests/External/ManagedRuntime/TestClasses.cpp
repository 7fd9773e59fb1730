#include "Tests/External/ManagedRuntime/TestClasses.h"

#include "Tests/External/ManagedRuntime/FinalizerRecord.h"

using namespace ri2var;

namespace RuntimeTests
{
int32_t Animal::s_Count;
System::Object* Animal::s_Shared;

void Marker::Describe(ClassBuilder<Marker>& c)
{
    c.Name("RuntimeTests", "Marker")
        .Parent<System::Attribute>()
        .Field<&Marker::m_Value>("m_Value")
        .Field<&Marker::m_Text>("m_Text")
        .Constructor<&Marker::Ctor>();
}

void Point::Describe(ClassBuilder<Point>& c)
{
    c.Name("RuntimeTests", "Point").Field<&Point::x>("x").Field<&Point::y>("y");
}

void Describe(ClassBuilder<Colour>& c)
{
    c.Name("RuntimeTests", "Colour");
}

System::String* IGreeter::Greet(System::String* name)
{
    return CallVirtual<&IGreeter::Greet>(this, name);
}

void IGreeter::Describe(ClassBuilder<IGreeter>& c)
{
    c.Name("RuntimeTests", "IGreeter").Interface().Method<&IGreeter::Greet>("Greet");
}

System::String* Animal::Speak()
{
    return StringNew("...");
}

float Animal::Scale(Point& point, float factor)
{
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
    c.Name("RuntimeTests", "Animal")
        .Serializable()
        .Implements<IGreeter>()
        .Nested<Animal::Tail>()
        .ClassAttribute<Marker>(7, "animal")
        .Field<&Animal::m_Name>("m_Name")
        .Attribute<Marker>(1, "name")
        .Field<&Animal::m_Legs>("m_Legs", kFieldPrivate)
        .Field<&Animal::m_Position>("m_Position")
        .Field<&Animal::m_Colour>("m_Colour")
        .Field<&Animal::m_Friend>("m_Friend")
        .StaticField<&Animal::s_Count>("s_Count")
        .StaticField<&Animal::s_Shared>("s_Shared")
        .Constructor<&Animal::Ctor>()
        .Virtual<&Animal::Speak>("Speak")
        .Method<&Animal::Add>("Add")
        .Attribute<Marker>(2, "add")
        .Method<&Animal::Scale>("Scale")
        .Method<&Animal::Fail>("Fail")
        .Method<&Animal::Twice>("Twice")
        .Method<&Animal::GetPosition>("GetPosition")
        .Method<&Animal::Greet>("Greet")
        .GenericMethodDefinition("Find", 1);
}

System::String* Dog::Speak()
{
    return StringNew("Woof");
}

ri2var::Coroutine Dog::Walk(int32_t steps)
{
    for (int32_t step = 1; step <= steps; ++step)
        co_yield step;
    co_yield m_Name;
    if (steps < 0)
        Throw<System::ArgumentException>("negative walk");
}

void Dog::Describe(ClassBuilder<Dog>& c)
{
    c.Name("RuntimeTests", "Dog").Parent<Animal>().Override<&Dog::Speak>("Speak").Method<&Dog::Walk>("Walk");
}

void Finalizable::Finalize()
{
    RecordFinalizer(m_Token);
}

void Finalizable::Describe(ClassBuilder<Finalizable>& c)
{
    c.Name("RuntimeTests", "Finalizable")
        .Field<&Finalizable::m_Token>("m_Token")
        .Override<&Finalizable::Finalize>("Finalize", kMethodFamily);
}

namespace
{
void DescribeAssembly(AssemblyBuilder& assembly)
{
    assembly.Add<Marker>().Add<Point>().Add<Colour>().Add<IGreeter>().Add<Animal>().Add<Dog>().Add<Finalizable>();
}
} // namespace

const AssemblyDefinition kRuntimeTestsAssembly{"RuntimeTests.dll", &DescribeAssembly};

const Method* OwnMethod(const Class* klass, const char* name)
{
    for (const Method* method : klass->methods)
    {
        if (method->name == name)
            return method;
    }
    return nullptr;
}

void EnsureRuntime()
{
    if (GetRootDomain() != nullptr)
        return;
    RegisterAssembly(kRuntimeTestsAssembly);
    InitializeRootDomain("Test Domain");
}
} // namespace RuntimeTests
