#pragma once

// Managed classes the runtime tests declare, in the assembly "RuntimeTests.dll".

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Tests/External/ManagedRuntime/OwnerClasses.h"

namespace RuntimeTests
{
struct Marker : System::Attribute
{
    int32_t m_Value;
    System::String* m_Text;

    void Ctor(int32_t value, System::String* text)
    {
        m_Value = value;
        m_Text = text;
    }
    static void Describe(ri2var::ClassBuilder<Marker>& c);
};

struct Point
{
    float x;
    float y;
    static void Describe(ri2var::ClassBuilder<Point>& c);
};

enum class Colour : int32_t
{
    Red = 1,
    Green = 2,
};
void Describe(ri2var::ClassBuilder<Colour>& c);

struct IGreeter : System::Object
{
    System::String* Greet(System::String* name);
    static void Describe(ri2var::ClassBuilder<IGreeter>& c);
};

struct Animal : System::Object
{
    System::String* m_Name;
    int32_t m_Legs;
    Point m_Position;
    Colour m_Colour;
    System::Object* m_Friend;

    void Ctor(System::String* name, int32_t legs)
    {
        m_Name = name;
        m_Legs = legs;
    }
    System::String* Speak();
    int32_t Add(int32_t a, int32_t b) { return a + b; }
    float Scale(Point& point, float factor);
    void Fail(System::String* message);
    static int32_t Twice(int32_t value) { return value * 2; }
    Point GetPosition() { return m_Position; }
    System::String* Greet(System::String* name);

    static int32_t s_Count;
    static System::Object* s_Shared;

    struct Tail : System::Object
    {
        static void Describe(ri2var::ClassBuilder<Tail>& c);
    };

    static void Describe(ri2var::ClassBuilder<Animal>& c);
};

struct Dog : Animal
{
    System::String* Speak();
    ri2var::Coroutine Walk(int32_t steps);
    static void Describe(ri2var::ClassBuilder<Dog>& c);
};

// Records the thread its finalizer ran on.
struct Finalizable : System::Object
{
    int32_t m_Token;
    void Finalize();
    static void Describe(ri2var::ClassBuilder<Finalizable>& c);
};

// The class an owner knows by name only (OwnerClasses.h).
struct Kennel : System::Object
{
    int32_t m_Places;
    static void Describe(ri2var::ClassBuilder<Kennel>& c);
};

// Described under another name than it is declared by; in no assembly.
struct Stray : System::Object
{
    static void Describe(ri2var::ClassBuilder<Stray>& c);
};

extern const ri2var::AssemblyDefinition kRuntimeTestsAssembly;

// The class's own method of that name (the first one declared), or null.
const ri2var::Method* OwnMethod(const ri2var::Class* klass, const char* name);

// Starts the runtime (once) with the test assembly registered.
void EnsureRuntime();
} // namespace RuntimeTests
