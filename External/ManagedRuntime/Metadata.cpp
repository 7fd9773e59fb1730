/*
 * Builds the runtime's class records and answers questions about them. A record comes from
 * NewClass, is filled in between BeginClassDescription and EndClassDescription, and is completed
 * by InitializeClass, which assigns method slots and works out pointer and finalizer facts.
 * Building happens under one process-wide lock, and a class's state is advanced only after the
 * data it vouches for. Casts, virtual dispatch, member lookup, type names and attribute creation
 * then read the finished records. Errors in declarations abort the process, while errors of
 * running managed code are raised as managed exceptions.
 */
#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/RuntimeInternal.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace ri2var
{
namespace
{
// ---- Class list ----

std::recursive_mutex& MetadataMutex()
{
    // Recursive because the lock is taken again while held: InitializeClass calls itself for
    // parents, interfaces and field types, and ArrayClassGet calls NewClass. As a local static it
    // is ready even for callers that run during static initialisation.
    static std::recursive_mutex mutex;
    return mutex;
}

// The caller must hold the metadata lock for as long as it uses the reference.
std::vector<Class*>& AllClassesUnlocked()
{
    static std::vector<Class*> classes;
    return classes;
}

// ---- Interfaces ----

bool SameParameters(const Method* a, const Method* b)
{
    // Return types play no part. Classes are compared by address, and a by-reference parameter
    // differs from a plain one of the same class.
    if (a->parameters.size() != b->parameters.size())
        return false;
    for (size_t i = 0; i < a->parameters.size(); ++i)
    {
        if (a->parameters[i]->klass != b->parameters[i]->klass || a->parameters[i]->byRef != b->parameters[i]->byRef)
            return false;
    }
    return true;
}

// The most derived instance method of the class chain matching the interface method.
Method* FindImplementation(const Class* klass, const Method* interfaceMethod)
{
    // Starting at the class itself lets a derived method win over a base one. The method need not
    // be virtual, and it may come from a base class that does not list the interface.
    for (const Class* c = klass; c != nullptr; c = c->parent)
    {
        for (Method* method : c->methods)
        {
            if (!method->IsStatic() && method->name == interfaceMethod->name && SameParameters(method, interfaceMethod))
                return method;
        }
    }
    return nullptr;
}

// The duplicate test comes before the recursion, so an interface reached along two paths is listed
// once and its parents are not walked again.
void CollectInterfaces(Class* interface, std::vector<Class*>& out)
{
    for (Class* existing : out)
    {
        if (existing == interface)
            return;
    }
    out.push_back(interface);
    for (Class* parent : interface->interfaces)
        CollectInterfaces(parent, out);
}

bool ImplementsInterface(const Class* klass, const Class* interface)
{
    // An initialised class lists every interface it implements, inherited and
    // implied ones too, in its interface blocks: one short scan instead of the walk
    // over its bases and their interfaces (asked for every component of a graphic
    // at each of its rebuilds). Interfaces and classes still being built walk.
    if (klass->IsInitialized() && !klass->isInterface)
    {
        for (const InterfaceOffset& block : klass->interfaceOffsets)
            if (block.interface == interface)
                return true;
        return false;
    }
    for (const Class* c = klass; c != nullptr; c = c->parent)
    {
        // Lets an interface match itself, which is how the recursive call below recognises a
        // declared interface as the one asked for.
        if (c == interface)
            return true;
        for (const Class* declared : c->interfaces)
        {
            if (ImplementsInterface(declared, interface))
                return true;
        }
    }
    return false;
}

// ---- Value-type layout ----

bool IsReferenceType(const Type* type)
{
    // A by-reference field counts too, whatever its class, because it may point into a managed
    // object.
    return !type->klass->isValueType || type->byRef;
}

// A value type holds no managed reference when every aligned word of it overlaps a
// declared field that holds none: an undeclared word might hold one.
bool ComputeValueTypePointerFree(Class* klass)
{
    if (klass->isPrimitive || klass->isEnum || klass->valueSize == 0)
        return true;
    // One flag per 8-byte word, rounded up: a value of 12 bytes has two.
    std::vector<bool> covered(size_t((klass->valueSize + 7) / 8), false);
    for (const Field* field : klass->fields)
    {
        if (field->flags & kFieldStatic)
            continue;
        if (IsReferenceType(field->type))
            return false;
        // The field type's own answer is computed during its initialisation, so that must happen
        // before the flag is read.
        InitializeClass(field->type->klass);
        if (!field->type->klass->pointerFree)
            return false;
        // Field offsets include the object header, the flags do not. In a 16-byte value, a 4-byte
        // field at offset 16 covers word 0 and one at offset 28 covers bytes 12 to 16, so word 1;
        // without the second, the value would not count as pointer-free.
        int32_t begin = field->offset - kObjectHeaderSize;
        int32_t end = begin + field->size;
        for (int32_t word = begin / 8; word * 8 < end && word < int32_t(covered.size()); ++word)
            covered[size_t(word)] = true;
    }
    for (bool word : covered)
    {
        if (!word)
            return false;
    }
    return true;
}

// ---- Virtual tables ----

void BuildVirtualTable(Class* klass)
{
    // Starting from a copy of the parent's table keeps slot numbers stable, so a slot taken from a
    // base method is valid in every derived class. The parent must therefore be initialised first.
    if (klass->parent != nullptr)
    {
        klass->vtable = klass->parent->vtable;
        klass->interfaceOffsets = klass->parent->interfaceOffsets;
    }
    for (Method* method : klass->methods)
    {
        if (!method->IsVirtual())
            continue;
        if (method->isOverride)
        {
            for (size_t slot = 0; slot < klass->vtable.size(); ++slot)
            {
                // Slots of interface methods that found no implementation are null.
                const Method* base = klass->vtable[slot];
                if (base != nullptr && base->name == method->name && SameParameters(base, method))
                {
                    klass->vtable[slot] = method;
                    method->slot = int32_t(slot);
                    // The first match is enough: copies of the same method in interface blocks are
                    // refreshed at the end of this function.
                    break;
                }
            }
            // No slot was found, so the declaration contradicts its base classes and the process
            // stops.
            if (method->slot < 0)
                FailDeclaration("Override of a method no base class declares virtual:", method->name.c_str());
        }
        else
        {
            // A virtual method not marked as an override gets a new slot even if a base method has
            // the same name and parameters, so calls through the base method keep their old
            // target.
            method->slot = int32_t(klass->vtable.size());
            klass->vtable.push_back(method);
        }
    }

    std::vector<Class*> interfaces;
    for (Class* declared : klass->interfaces)
        CollectInterfaces(declared, interfaces);
    for (Class* interface : interfaces)
    {
        // Gives the interface's methods their slot numbers, which the block lookup below adds to
        // the block's offset.
        InitializeClass(interface);
        bool inherited = false;
        for (const InterfaceOffset& existing : klass->interfaceOffsets)
            inherited |= existing.interface == interface;
        if (!inherited)
        {
            // A block is a run of consecutive slots at the end of the table. With 5 slots in use,
            // an interface of 2 methods gets offset 5, and its method with slot 1 is found at 6. A
            // block inherited from the parent keeps its place.
            klass->interfaceOffsets.push_back(InterfaceOffset{interface, int32_t(klass->vtable.size())});
            klass->vtable.resize(klass->vtable.size() + interface->methods.size(), nullptr);
        }
    }
    // Every interface block is resolved again: an override in this class replaces
    // the implementation a base class gave.
    for (const InterfaceOffset& block : klass->interfaceOffsets)
    {
        for (const Method* interfaceMethod : block.interface->methods)
        {
            Method* implementation = FindImplementation(klass, interfaceMethod);
            // Without a match the slot keeps its content, which is null in a new block.
            if (implementation != nullptr)
                klass->vtable[size_t(block.offset + interfaceMethod->slot)] = implementation;
        }
    }
}
} // namespace

// ---- Class registration ----

MetadataLock::MetadataLock()
{
    MetadataMutex().lock();
}

MetadataLock::~MetadataLock()
{
    MetadataMutex().unlock();
}

// Both embedded types point back to the class, so either leads to it. The new class is listed at
// once, before its description, so a snapshot may contain unfinished classes.
Class* NewClass()
{
    MetadataLock lock;
    auto* klass = new Class;
    klass->byvalType.klass = klass;
    klass->byrefType.klass = klass;
    klass->byrefType.byRef = true;
    AllClassesUnlocked().push_back(klass);
    return klass;
}

// Returns a copy, so the caller can walk it without the lock while other threads add classes.
std::vector<Class*> SnapshotAllClasses()
{
    MetadataLock lock;
    return AllClassesUnlocked();
}

// Gives a class an identity before it is described: the record has only its names here. The lock
// makes sure that two callers racing on the same handle get one shell.
Class* DeclaredClassShell(std::atomic<Class*>& handle, const char* nameSpace, const char* name)
{
    MetadataLock lock;
    Class* klass = handle.load(std::memory_order_relaxed);
    if (klass == nullptr)
    {
        klass = NewClass();
        klass->nameSpace = std::string(nameSpace);
        klass->name = std::string(name);
        // Stored after the names, with release order, so a thread that acquires the handle also
        // sees them.
        handle.store(klass, std::memory_order_release);
    }
    return klass;
}

// Binds a handle to the first class of that name among the loaded images. Finding none is a
// declaration error and does not return.
Class* FindDeclaredClass(std::atomic<Class*>& handle, const char* nameSpace, const char* name)
{
    for (const Image* image : LoadedImages())
    {
        Class* klass = ClassFromName(image, nameSpace, name);
        if (klass == nullptr)
            continue;
        Class* expected = nullptr;
        // The exchange fails if the handle is already set, and expected then holds the earlier
        // value. The same class is accepted, so repeated or racing lookups agree; another class
        // stops the process.
        if (!handle.compare_exchange_strong(expected, klass, std::memory_order_acq_rel) && expected != klass)
            FailDeclaration("A class declared by name is another class of a loaded assembly:",
                            ClassGetFullName(klass).c_str());
        return klass;
    }
    const std::string fullName = std::string(nameSpace) + "." + name;
    FailDeclaration("A class declared by name is in no loaded assembly:", fullName.c_str());
}

// Compares the names a class was declared under with those its description gave, and aborts when
// either part differs.
void CheckDeclaredName(const Class* klass, const char* nameSpace, const char* name)
{
    if (klass->nameSpace != nameSpace || klass->name != name)
    {
        const std::string detail = std::string(nameSpace) + "." + name + " is described as " + ClassGetFullName(klass);
        FailDeclaration("A class declared by name is described by another name:", detail.c_str());
    }
}

void BeginClassDescription(Class* klass)
{
    klass->state.store(kClassDescribing, std::memory_order_relaxed);
}

void EndClassDescription(Class* klass)
{
    if (klass->name.empty())
        FailDeclaration("A managed class was described without a name", "");
    // Just the general kind is refined; a description that set a specific one, such as the string
    // kind, keeps it. Generic instances are tested first, so a generic value type gets the generic
    // instance kind.
    if (klass->byvalType.kind == kTypeKindClass)
    {
        int32_t kind = klass->isGenericInstance ? kTypeKindGenericInstance
                       : klass->isValueType     ? kTypeKindValueType
                                                : kTypeKindClass;
        klass->byvalType.kind = kind;
        klass->byrefType.kind = kind;
    }
    // An instance of a generic class belongs to the image of its definition.
    if (klass->isGenericInstance && klass->genericDefinition != nullptr)
        klass->image = klass->genericDefinition->image;
    // Release order puts everything the description wrote before the state that lets
    // InitializeClass use it.
    klass->state.store(kClassDescribed, std::memory_order_release);
}

// Can be called any number of times. The state is tested without the lock for the common case and
// again under it, since another thread may have finished the class while this one waited.
void InitializeClass(Class* klass)
{
    if (klass->IsInitialized())
        return;
    MetadataLock lock;
    if (klass->IsInitialized())
        return;
    if (klass->state.load(std::memory_order_relaxed) < kClassDescribed)
        FailDeclaration("A class was used before its description finished:", klass->name.c_str());
    // BuildVirtualTable copies the parent's tables, so they have to be complete.
    if (klass->parent != nullptr)
        InitializeClass(klass->parent);
    if (klass->isInterface)
    {
        // An interface has no table of its own here; a method's slot is its position in the
        // interface, relative to the block in an implementing class.
        for (size_t i = 0; i < klass->methods.size(); ++i)
            klass->methods[i]->slot = int32_t(i);
    }
    else
        BuildVirtualTable(klass);

    if (klass->isValueType)
        klass->pointerFree = ComputeValueTypePointerFree(klass);

    // Looks at the slot Object.Finalize occupies. A different method there is an override, which
    // counts as a finalizer if it has a thunk. The root class is left out because it has no
    // parent.
    if (!klass->isValueType && !klass->isInterface && klass->parent != nullptr)
    {
        const Method* objectFinalize = MethodOf<&System::Object::Finalize>();
        if (objectFinalize != nullptr && objectFinalize->slot >= 0 &&
            size_t(objectFinalize->slot) < klass->vtable.size())
        {
            Method* finalizer = klass->vtable[size_t(objectFinalize->slot)];
            klass->hasFinalizer = finalizer != objectFinalize && finalizer != nullptr && finalizer->thunk != nullptr;
            klass->finalizer = klass->hasFinalizer ? finalizer : nullptr;
        }
    }
    // Comes last, because ImplementsInterface and the early return above trust the tables once
    // this state is set.
    klass->state.store(kClassInitialized, std::memory_order_release);
}

// Prints to the error stream and ends the process; callers rely on it not returning and have no
// fallback after it.
[[noreturn]] void FailDeclaration(const char* message, const char* detail)
{
    std::fprintf(stderr, "Managed declaration error: %s %s\n", message, detail);
    std::abort();
}

// ---- Class queries ----

bool ClassInheritsFrom(const Class* klass, const Class* parent)
{
    // A class counts as inheriting from itself. Interfaces are not considered; ClassIsSubclassOf
    // handles those.
    for (const Class* c = klass; c != nullptr; c = c->parent)
    {
        if (c == parent)
            return true;
    }
    return false;
}

// True also for the class itself, and for an interface it implements directly or through a base.
bool ClassIsSubclassOf(const Class* klass, const Class* parent)
{
    if (klass == nullptr || parent == nullptr)
        return false;
    if (parent->isInterface)
        return ImplementsInterface(klass, parent);
    if (ClassInheritsFrom(klass, parent))
        return true;
    // Reference-element arrays are covariant.
    if (klass->isArray && parent->isArray && klass->rank == parent->rank && !klass->elementClass->isValueType &&
        !parent->elementClass->isValueType)
        return ClassIsSubclassOf(klass->elementClass, parent->elementClass);
    return false;
}

// Null is an instance of nothing, so callers that accept null must test for it themselves.
bool ObjectIsInstanceOf(const System::Object* object, const Class* klass)
{
    return object != nullptr && ClassIsSubclassOf(ObjectGetClass(object), klass);
}

const Method* ClassGetMethodByParameters(const Class* klass, const char* name, int32_t bindingFlags,
                                         const Class* const* parameters, int32_t count)
{
    // The nearest class with a match wins, so a derived method hides a base one with the same
    // parameters.
    for (const Class* c = klass; c != nullptr; c = c->parent)
    {
        for (const Method* method : c->methods)
        {
            if (method->name != name || int32_t(method->parameters.size()) != count || method->isGenericDefinition)
                continue;
            // The low three flag bits hold the access level and are compared as a whole, not bit
            // by bit.
            const bool isPublic = (method->flags & 0x7) == kMethodPublic;
            // The caller has to pass at least one of the public and non-public bits, and likewise
            // one of the static and instance bits; otherwise nothing matches.
            if ((bindingFlags & (isPublic ? kBindingPublic : kBindingNonPublic)) == 0)
                continue;
            if ((bindingFlags & (method->IsStatic() ? kBindingStatic : kBindingInstance)) == 0)
                continue;
            // Private methods are found just in the class asked about, not in its bases.
            if (c != klass && (method->flags & 0x7) == kMethodPrivate)
                continue;
            bool same = true;
            // Parameter classes must be identical, with no conversion to a base class, and a
            // by-reference parameter does not match.
            for (int32_t i = 0; same && i < count; ++i)
                same = !method->parameters[size_t(i)]->byRef && method->parameters[size_t(i)]->klass == parameters[i];
            if (same)
                return method;
        }
        if ((bindingFlags & kBindingDeclaredOnly) != 0)
            break;
    }
    return nullptr;
}

Class* ClassFromQualifiedName(const char* qualifiedName)
{
    if (qualifiedName == nullptr)
        return nullptr;
    std::string text = qualifiedName;
    std::string assembly;
    const size_t comma = text.find(',');
    if (comma != std::string::npos)
    {
        assembly = text.substr(comma + 1);
        text.resize(comma);
        const size_t next = assembly.find(',');
        if (next != std::string::npos)
            assembly.resize(next);
        // If the text is all spaces, the search gives npos and this clears the string; in the next
        // line npos + 1 wraps to 0, which is a valid position in an empty string.
        assembly.erase(0, assembly.find_first_not_of(' '));
        assembly.erase(assembly.find_last_not_of(' ') + 1);
    }
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    // The last dot separates namespace and name: "Shop.Parts.Bolt" gives "Shop.Parts" and "Bolt".
    // Without a dot the whole text is the name.
    const size_t dot = text.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? std::string() : text.substr(0, dot);
    const std::string name = dot == std::string::npos ? text : text.substr(dot + 1);
    for (Image* image : LoadedImages())
    {
        // The assembly may be known by its own name or by its file name without the extension. If
        // none was given, all images are searched in order.
        if (!assembly.empty() && image->assemblyName != assembly && image->fileName != assembly + ".dll")
            continue;
        if (Class* klass = ClassFromName(image, nameSpace.c_str(), name.c_str()))
            return klass;
    }
    return nullptr;
}

// Static and instance fields are both found, and a derived field hides a base field of the same
// name.
Field* ClassGetFieldFromName(const Class* klass, const char* name)
{
    for (const Class* c = klass; c != nullptr; c = c->parent)
    {
        for (Field* field : c->fields)
        {
            if (field->name == name)
                return field;
        }
    }
    return nullptr;
}

// ---- Arrays ----

Class* ArrayClassGet(Class* elementClass, uint32_t rank)
{
    if (elementClass == nullptr)
        return nullptr;
    if (rank == 1)
    {
        // The fast path takes no lock. It relies on the class being stored in szArrayClass after
        // it is fully initialised.
        if (Class* existing = elementClass->szArrayClass.load(std::memory_order_acquire))
            return existing;
    }
    MetadataLock lock;
    if (rank == 1)
    {
        // Asked again under the lock, as another thread may have built the class in the meantime.
        if (Class* existing = elementClass->szArrayClass.load(std::memory_order_relaxed))
            return existing;
    }
    Class* arrayClass = NewClass();
    std::string suffix = "[";
    // One comma fewer than the rank: rank 1 gives "[]" and rank 3 gives "[,,]".
    suffix.append(size_t(rank - 1), ',');
    suffix.push_back(']');
    arrayClass->name = elementClass->name;
    arrayClass->name.append(suffix);
    arrayClass->nameSpace = elementClass->nameSpace;
    arrayClass->image = elementClass->image;
    arrayClass->parent = ClassOf<System::Array>();
    arrayClass->isArray = true;
    arrayClass->rank = int32_t(rank);
    arrayClass->elementClass = elementClass;
    arrayClass->elementSize = ClassGetArrayElementSize(elementClass);
    // Covers the header alone; the space for elements depends on each array's length and on
    // elementSize.
    arrayClass->instanceSize = kArrayHeaderSize;
    arrayClass->typeAttributes = kTypePublic | kTypeSealed | kTypeSerializable;
    arrayClass->byvalType.kind = kTypeKindSzArray;
    arrayClass->byrefType.kind = kTypeKindSzArray;
    // This class is described here by hand, so the state has to be advanced before
    // InitializeClass, which aborts on an undescribed class.
    arrayClass->state.store(kClassDescribed, std::memory_order_release);
    InitializeClass(arrayClass);
    if (rank == 1)
        elementClass->szArrayClass.store(arrayClass, std::memory_order_release);
    return arrayClass;
}

// The distance between neighbouring elements. Kinds not listed in the switch use the value size
// without a header if they are value types, and a pointer's size otherwise. A null class gives -1.
int32_t ClassGetArrayElementSize(const Class* klass)
{
    if (klass == nullptr)
        return -1;
    switch (klass->byvalType.kind)
    {
    case kTypeKindVoid:
        return 0;
    case kTypeKindBoolean:
    case kTypeKindSByte:
    case kTypeKindByte:
        return 1;
    case kTypeKindChar:
    case kTypeKindInt16:
    case kTypeKindUInt16:
        return 2;
    case kTypeKindInt32:
    case kTypeKindUInt32:
    case kTypeKindSingle:
        return 4;
    case kTypeKindInt64:
    case kTypeKindUInt64:
    case kTypeKindDouble:
    case kTypeKindIntPtr:
    case kTypeKindUIntPtr:
    case kTypeKindPointer:
        return 8;
    default:
        break;
    }
    if (klass->isValueType)
        return klass->valueSize;
    if (klass->isGenericDefinition)
        return -1;
    return int32_t(sizeof(void*));
}

// ---- System.Type and names ----

System::Object* ClassGetSystemType(Class* klass)
{
    if (klass == nullptr)
        return nullptr;
    if (klass->systemType != nullptr)
        return klass->systemType;
    MetadataLock lock;
    if (klass->systemType == nullptr)
    {
        Class* typeClass = ClassOf<System::Type>();
        // The object's size is read from the class in the next line, so the class is completed
        // first.
        InitializeClass(typeClass);
        auto* object = static_cast<System::Type*>(AllocateUncollectable(size_t(typeClass->instanceSize)));
        object->klass = typeClass;
        // Points at the by-value type inside the class record, which is the way back that
        // ClassFromSystemType follows.
        object->_impl = &klass->byvalType;
        klass->systemType = object;
    }
    return klass->systemType;
}

// The reverse of ClassGetSystemType. Gives null for null, for an object that is no type object and
// for one without a type behind it.
Class* ClassFromSystemType(const System::Object* systemType)
{
    if (systemType == nullptr)
        return nullptr;
    // Type objects are made of exactly System.Type; the subclass walk is for the rest.
    const Class* typeClass = ClassOf<System::Type>();
    const Class* actual = ObjectGetClass(systemType);
    if (actual != typeClass && !ClassIsSubclassOf(actual, typeClass))
        return nullptr;
    const ri2var::Type* type = static_cast<const System::Type*>(systemType)->_impl;
    return type != nullptr ? type->klass : nullptr;
}

std::string ClassGetFullName(const Class* klass)
{
    if (klass == nullptr)
        return std::string();
    // The array's own name starts with its element's name, so cutting that off leaves the
    // brackets: "Item[,]" minus "Item" is "[,]", and the result is "Shop.Item[,]".
    if (klass->isArray)
        return ClassGetFullName(klass->elementClass) + klass->name.substr(klass->elementClass->name.size());
    std::string name;
    // A nested class takes its prefix from the enclosing class, as in "Shop.Outer+Inner"; its own
    // namespace field is not used.
    if (klass->nestingClass != nullptr)
        name = ClassGetFullName(klass->nestingClass) + "+";
    else if (!klass->nameSpace.empty())
        name = klass->nameSpace + ".";
    name += klass->name;
    if (klass->isGenericInstance)
    {
        name += "[";
        // Arguments are written with their full names, recursively, so generic instances inside
        // generic instances work too.
        for (size_t i = 0; i < klass->genericArguments.size(); ++i)
        {
            if (i != 0)
                name += ",";
            name += ClassGetFullName(klass->genericArguments[i]);
        }
        name += "]";
    }
    return name;
}

std::string TypeGetName(const Type* type)
{
    if (type == nullptr)
        return std::string();
    return ClassGetFullName(type->klass) + (type->byRef ? "&" : "");
}

// ---- Custom attributes ----

bool AttributesContain(const std::vector<CustomAttribute>& attributes, const Class* attributeClass)
{
    for (const CustomAttribute& attribute : attributes)
    {
        // An attribute derived from the requested class counts as a match.
        if (ClassInheritsFrom(attribute.klass, attributeClass))
            return true;
    }
    return false;
}

AttributeArgument MakeAttributeArgument(bool value)
{
    AttributeArgument argument;
    argument.kind = AttributeArgument::kBoolean;
    // Kept in the integer member, so a bool reaches the constructor by the same path as a number.
    argument.integer = value ? 1 : 0;
    return argument;
}

AttributeArgument MakeAttributeArgument(int64_t value)
{
    AttributeArgument argument;
    argument.kind = AttributeArgument::kInteger;
    argument.integer = value;
    return argument;
}

AttributeArgument MakeAttributeArgument(double value)
{
    AttributeArgument argument;
    argument.kind = AttributeArgument::kFloat;
    argument.real = value;
    return argument;
}

AttributeArgument MakeAttributeArgument(const char* value)
{
    AttributeArgument argument;
    argument.kind = AttributeArgument::kString;
    // A std::string cannot be assigned from a null pointer, so null is replaced first.
    argument.text = value != nullptr ? value : "";
    return argument;
}

AttributeArgument MakeAttributeArgument(Class* type)
{
    AttributeArgument argument;
    argument.kind = AttributeArgument::kType;
    argument.type = type;
    return argument;
}

namespace
{
// The attribute's constructor that takes its arguments as one array of texts
// (declared with a variable list of strings); null when it has none.
const Method* FindTextListConstructor(const Class* klass)
{
    // Searches the class itself and not its bases, since constructors are not inherited.
    for (const Method* method : klass->methods)
    {
        if (method->name != ".ctor" || method->parameters.size() != 1)
            continue;
        const Type* parameter = method->parameters[0];
        if (parameter->kind == kTypeKindSzArray && parameter->klass != nullptr &&
            parameter->klass->elementClass != nullptr &&
            parameter->klass->elementClass->byvalType.kind == kTypeKindString)
            return method;
    }
    return nullptr;
}

bool AllTexts(const std::vector<AttributeArgument>& arguments)
{
    // True for an empty list as well; the caller rules that case out beforehand.
    for (const AttributeArgument& argument : arguments)
        if (argument.kind != AttributeArgument::kString)
            return false;
    return true;
}

// Texts given one by one reach a constructor declared with a variable list of
// strings as one array, as a compiler passes them.
System::Object* CreateWithTextList(const CustomAttribute& attribute)
{
    const Method* constructor = FindTextListConstructor(attribute.klass);
    if (constructor == nullptr)
        return nullptr;
    auto* texts = NewArray<System::String*>(attribute.arguments.size());
    for (size_t i = 0; i < attribute.arguments.size(); ++i)
        texts->Data()[i] = StringNew(attribute.arguments[i].text.c_str());
    System::Object* instance = ObjectNew(attribute.klass);
    // The constructor has one parameter, so it gets one pointer: the array object itself, not a
    // pointer to it.
    void* pointers[] = {texts};
    constructor->invoker(constructor, instance, pointers);
    return instance;
}
} // namespace

// Chooses a constructor by the number of arguments, turns the recorded arguments into the form its
// invoker expects and runs it on a new object.
System::Object* CreateAttributeInstance(const CustomAttribute& attribute)
{
    const size_t count = attribute.arguments.size();
    const Method* constructor = nullptr;
    for (const Class* c = attribute.klass; c != nullptr && constructor == nullptr; c = c->parent)
    {
        for (const Method* method : c->methods)
        {
            if (method->name == ".ctor" && method->parameters.size() == count)
            {
                constructor = method;
                break;
            }
        }
        // Without arguments the search ends at the attribute's own class; if that declares no
        // matching constructor, the object is returned as allocated.
        if (count == 0)
            break;
    }
    // Tried when no constructor takes that many arguments: three texts without a three-parameter
    // constructor become one array of three strings.
    if (constructor == nullptr && count > 0 && AllTexts(attribute.arguments))
        if (System::Object* instance = CreateWithTextList(attribute))
            return instance;
    System::Object* instance = ObjectNew(attribute.klass);
    if (constructor == nullptr)
        return instance;

    // Both vectors have their full size from the start, because pointers to elements of values are
    // kept and a reallocation would invalidate them.
    std::vector<uint64_t> values(count, 0);
    std::vector<void*> pointers(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        const AttributeArgument& argument = attribute.arguments[i];
        // An enum parameter is treated as its underlying integer kind.
        const int32_t kind = constructor->parameters[i]->klass->isEnum
                                 ? constructor->parameters[i]->klass->enumUnderlyingClass->byvalType.kind
                                 : constructor->parameters[i]->kind;
        if (kind == kTypeKindString)
        {
            // Strings and type objects are references, so the object pointer goes in directly and
            // the value slot stays unused.
            pointers[i] = StringNew(argument.text.c_str());
            continue;
        }
        if (argument.kind == AttributeArgument::kType)
        {
            pointers[i] = argument.type != nullptr ? ClassGetSystemType(argument.type) : nullptr;
            continue;
        }
        if (kind == kTypeKindSingle)
        {
            // An integer given for a floating-point parameter is converted by value: 3 becomes
            // 3.0. The four bytes are then copied to the start of the slot, where the constructor
            // reads them.
            float value = float(argument.kind == AttributeArgument::kFloat ? argument.real : double(argument.integer));
            std::memcpy(&values[i], &value, sizeof value);
        }
        else if (kind == kTypeKindDouble)
        {
            double value = argument.kind == AttributeArgument::kFloat ? argument.real : double(argument.integer);
            std::memcpy(&values[i], &value, sizeof value);
        }
        else
            values[i] = uint64_t(argument.integer); // little-endian: narrower integers read the low bytes
        pointers[i] = &values[i];
    }
    constructor->invoker(constructor, instance, pointers.data());
    return instance;
}

// ---- Virtual dispatch ----

const Method* ClassResolveVirtual(const Class* klass, const Method* method)
{
    // Needs an initialised class, since it reads the tables that InitializeClass fills. A method
    // that is not virtual is its own answer.
    if (method == nullptr || !method->IsVirtual())
        return method;
    if (method->klass->isInterface)
    {
        for (const InterfaceOffset& block : klass->interfaceOffsets)
        {
            // The method's slot counts within the interface: a block at offset 5 and slot 1 lead
            // to entry 6. The result is null when the class lacks the interface or has no
            // implementation for the method.
            if (block.interface == method->klass)
                return klass->vtable[size_t(block.offset + method->slot)];
        }
        return nullptr;
    }
    // A slot number means something just within the method's own class family. For an unrelated
    // class the same index would name another method, so the method is returned unchanged instead.
    if (method->slot >= 0 && size_t(method->slot) < klass->vtable.size() && ClassInheritsFrom(klass, method->klass))
        return klass->vtable[size_t(method->slot)];
    return method;
}

const Method* ObjectGetVirtualMethod(const System::Object* object, const Method* method)
{
    // With no object there is no class to dispatch on, so the method comes back as it is.
    if (object == nullptr)
        return method;
    return ClassResolveVirtual(ObjectGetClass(object), method);
}

// ---- Generic definitions ----

Class* FindGenericDefinition(const char* nameSpace, const char* name)
{
    for (Image* image : LoadedImages())
    {
        if (Class* klass = ClassFromName(image, nameSpace, name))
        {
            // A class of the same name that is not a generic definition does not end the search;
            // later images are still tried.
            if (klass->isGenericDefinition)
                return klass;
        }
    }
    return nullptr;
}

[[noreturn]] void RaiseMissingImplementation(const System::Object* object, const Method* method)
{
    std::string message = "Method not implemented by " + ClassGetFullName(ObjectGetClass(object)) + ": " +
                          ClassGetFullName(method->klass) + "." + method->name;
    Raise(ExceptionNew(ClassOf<System::MissingMethodException>(), message.c_str()));
}

[[noreturn]] void RaiseInvalidCast(const System::Object* object, const Class* target)
{
    // Null gets its own wording because there is no class to name as the source.
    std::string message = object == nullptr
                              ? "Cannot cast null to " + ClassGetFullName(target)
                              : "Specified cast is not valid: " + ClassGetFullName(ObjectGetClass(object)) + " to " +
                                    ClassGetFullName(target);
    Raise(ExceptionNew(ClassOf<System::InvalidCastException>(), message.c_str()));
}

// Array's index operator ends up here for negative indexes too: cast to unsigned, -1 becomes
// larger than any length.
[[noreturn]] void RaiseIndexOutOfRange()
{
    Raise(ExceptionNew(ClassOf<System::IndexOutOfRangeException>(), "Index was outside the bounds of the array."));
}

} // namespace ri2var
