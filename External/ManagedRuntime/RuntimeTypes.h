#pragma once

// The metadata of the managed runtime: classes, fields, methods, types and images.
// Everything here is created once per process by the declarations of the managed
// code (see Declare.h) and never freed. Metadata lives outside the collected heap;
// the few managed objects it refers to (System.Type objects, attribute instances)
// are allocated uncollectable.

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace System
{
struct Object;
}

namespace ri2var
{
struct Class;
struct Image;
struct Method;

// Size of the header every managed object starts with: the class pointer, then a
// word the runtime keeps for itself.
constexpr int32_t kObjectHeaderSize = 16;
// One-dimensional arrays: the object header, the bounds word, then the element count.
constexpr int32_t kArrayHeaderSize = 32;

// Type-kind codes, as the runtime reports them for a type.
enum TypeKind : int32_t
{
    kTypeKindVoid = 1,
    kTypeKindBoolean = 2,
    kTypeKindChar = 3,
    kTypeKindSByte = 4,
    kTypeKindByte = 5,
    kTypeKindInt16 = 6,
    kTypeKindUInt16 = 7,
    kTypeKindInt32 = 8,
    kTypeKindUInt32 = 9,
    kTypeKindInt64 = 10,
    kTypeKindUInt64 = 11,
    kTypeKindSingle = 12,
    kTypeKindDouble = 13,
    kTypeKindString = 14,
    kTypeKindPointer = 15,
    kTypeKindValueType = 17,
    kTypeKindClass = 18,
    kTypeKindGenericInstance = 21,
    kTypeKindIntPtr = 24,
    kTypeKindUIntPtr = 25,
    kTypeKindObject = 28,
    kTypeKindSzArray = 29,
};

// Type attribute word of a class.
enum TypeAttributes : uint32_t
{
    kTypeNotPublic = 0x0,
    kTypePublic = 0x1,
    kTypeNestedPublic = 0x2,
    kTypeInterface = 0x20,
    kTypeAbstract = 0x80,
    kTypeSealed = 0x100,
    kTypeSerializable = 0x2000,
};

// Attribute word of a field: the access level in the low three bits.
enum FieldAttributes : uint32_t
{
    kFieldPrivate = 0x1,
    kFieldFamily = 0x4,
    kFieldPublic = 0x6,
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldNotSerialized = 0x80,
};

// Attribute word of a method.
enum MethodAttributes : uint32_t
{
    kMethodPrivate = 0x1,
    kMethodFamily = 0x4,
    kMethodPublic = 0x6,
    kMethodStatic = 0x10,
    kMethodVirtual = 0x40,
    kMethodNewSlot = 0x100,
    kMethodAbstract = 0x400,
    kMethodSpecialName = 0x800,
};

// A type as fields, parameters and results carry it: a class, its kind code and
// whether it is passed by reference. Every class owns its two types.
struct Type
{
    Class* klass = nullptr;
    int32_t kind = kTypeKindClass;
    bool byRef = false;
};

// A constructor argument of a custom attribute as declared.
struct AttributeArgument
{
    enum Kind : uint8_t
    {
        kBoolean,
        kInteger,
        kFloat,
        kString,
        kType, // a System.Type: the class, or null
    };
    Kind kind = kInteger;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;
    Class* type = nullptr;
};

// A custom attribute carried by a class, field or method.
struct CustomAttribute
{
    Class* klass = nullptr;
    std::vector<AttributeArgument> arguments;
};

struct Field
{
    std::string name;
    Type* type = nullptr;
    Class* parent = nullptr;
    // Byte offset inside the instance, object header included (also for value types).
    int32_t offset = 0;
    int32_t size = 0;
    uint32_t flags = kFieldPublic;
    // Storage of a static field.
    void* staticAddress = nullptr;
    std::vector<CustomAttribute> attributes;
};

// Calls a method on a target (the object, or a boxed value for value-type methods;
// ignored for static methods) with one pointer per argument: the object itself for
// reference types, the address of the value otherwise. Returns the result object,
// the boxed value, or null for void. Managed exceptions pass through as C++ exceptions.
using Invoker = System::Object* (*)(const Method* method, void* target, void** arguments);

struct Method
{
    std::string name;
    Class* klass = nullptr;
    Type* returnType = nullptr;
    std::vector<Type*> parameters;
    uint32_t flags = kMethodPublic;
    bool isGenericDefinition = false;
    bool isOverride = false;
    Invoker invoker = nullptr;
    // The method's typed entry: Result (*)(System::Object* self, Arguments...), the
    // self argument ignored by static methods. Virtual calls and delegates go through it.
    void* thunk = nullptr;
    // Index in the vtable for virtual methods; for interface methods the index
    // inside the interface's block.
    int32_t slot = -1;
    std::vector<CustomAttribute> attributes;
    // Per parameter (by position), the attributes its declaration carries (for
    // example the source text of its default value); empty when none has any.
    std::vector<std::vector<CustomAttribute>> parameterAttributes;
    // Where the method's body lives, when its declaration says so (stack traces
    // show it); null and 0 otherwise.
    const char* sourceFile = nullptr;
    int32_t sourceLine = 0;

    bool IsStatic() const { return (flags & kMethodStatic) != 0; }
    bool IsVirtual() const { return (flags & kMethodVirtual) != 0; }
};

struct InterfaceOffset
{
    Class* interface;
    int32_t offset;
};

enum ClassState : int32_t
{
    kClassShell = 0,      // created by a reference, not described yet
    kClassDescribing = 1, // its description is running
    kClassDescribed = 2,  // name, parent and members known
    kClassInitialized = 3 // layout, vtable and interface offsets built
};

struct Class
{
    std::atomic<int32_t> state{kClassShell};

    std::string name;
    std::string nameSpace;
    Image* image = nullptr;
    Class* parent = nullptr;
    Class* nestingClass = nullptr;
    std::vector<Class*> nestedTypes;
    std::vector<Class*> interfaces; // declared on this class
    std::vector<Field*> fields;     // own fields in declaration order
    std::vector<Method*> methods;   // own methods in declaration order
    std::vector<CustomAttribute> attributes;
    uint32_t typeAttributes = kTypePublic;

    bool isValueType = false;
    bool isEnum = false;
    bool isInterface = false;
    bool isGenericDefinition = false;
    bool isGenericInstance = false;
    bool isArray = false;
    bool isPrimitive = false;
    // Instances hold no managed references: allocated where the collector does not look.
    bool pointerFree = false;
    bool hasFinalizer = false;

    // Bytes of an instance, header included (a boxed value for value types).
    int32_t instanceSize = 0;
    // Bytes of the value itself for value types (0 for reference types).
    int32_t valueSize = 0;
    int32_t alignment = 8;

    // Arrays: the element class, the rank and the bytes of one element.
    Class* elementClass = nullptr;
    int32_t rank = 0;
    int32_t elementSize = 0;
    std::atomic<Class*> szArrayClass{nullptr};

    // Enums: the class of the underlying integer.
    Class* enumUnderlyingClass = nullptr;

    // Generic instances.
    Class* genericDefinition = nullptr;
    std::vector<Class*> genericArguments;
    int32_t genericArity = 0;

    Type byvalType;
    Type byrefType;
    System::Object* systemType = nullptr; // uncollectable System.Type object, made on first request

    // Built at initialisation.
    std::vector<Method*> vtable;
    std::vector<InterfaceOffset> interfaceOffsets;
    Method* finalizer = nullptr;
    // Which kind of C++ described this class; used only to print helpful errors.
    const char* cppTypeName = nullptr;

    bool IsInitialized() const { return state.load(std::memory_order_acquire) == kClassInitialized; }
};

// An assembly, known by its file name ("mscorlib.dll", "RovedEngine.dll").
struct Image
{
    std::string fileName;
    std::string assemblyName;
    std::vector<Class*> classes;                           // top-level classes in declaration order
    std::unordered_map<std::string, Class*> classesByName; // "namespace\x1Fname"
};

struct Domain
{
    std::string name;
};

// A thread the runtime knows: attached threads are scanned by the collector.
struct RuntimeThread
{
    uint64_t threadID = 0;
    bool isMainThread = false;
};

} // namespace ri2var
