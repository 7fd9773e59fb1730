/*
 * Forwards the engine's requests about managed classes, methods, fields, objects, strings, arrays,
 * handles and threads to the ri2var runtime, converting between the engine's handle types and the
 * runtime's object types on the way in and out. Simple questions are answered by reading the
 * runtime's metadata structs directly, and many of those getters dereference their argument
 * without a null check. Method calls take a longer path: a lookup climbs the class chain,
 * arguments may be unboxed, and a managed exception comes back through an out parameter instead of
 * being thrown. Some calls come in pairs that the caller must complete: handle new and free,
 * thread attach and detach, liveness begin and finalize.
 */
#include "Runtime/Mono/ScriptingApi.h"

#include "External/ManagedRuntime/ClassLibrary.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/ScriptingArguments.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingThreadAttachScope.h"

#include <cstring>
#include <string_view>

// ---- Classes --------------------------------------------------------------------------

const char* ScriptingClassGetName(ScriptingClassPtr klass)
{
    // The pointer refers to the class's own string, so the caller must not free it.
    return klass->name.c_str();
}

const char* ScriptingClassGetNamespace(ScriptingClassPtr klass)
{
    return klass->nameSpace.c_str();
}

ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass)
{
    return klass->image;
}

const char* ScriptingClassGetImageName(ScriptingClassPtr klass)
{
    // A class without an image gives an empty string, never null, so the result can go straight
    // into string functions.
    return klass->image != nullptr ? klass->image->fileName.c_str() : "";
}

ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass)
{
    return klass->parent;
}

ScriptingClassPtr ScriptingClassGetNestingClass(ScriptingClassPtr klass)
{
    return klass->nestingClass;
}

ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass)
{
    return &klass->byvalType;
}

ScriptingSystemTypeObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass)
{
    return ToScripting(ri2var::ClassGetSystemType(klass));
}

ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type)
{
    // Null passes through, so this can wrap a lookup that may fail: the class of
    // ScriptingClassGetElementType is simply null for a class that is not an array.
    return type != nullptr ? type->klass : nullptr;
}

ScriptingClassPtr ScriptingClassFromSystemType(ScriptingSystemTypeObjectPtr systemType)
{
    return ri2var::ClassFromSystemType(ToManaged(systemType));
}

ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type)
{
    if (type == nullptr)
        return nullptr;
    // Only one array level is removed, and a type that is not an array gives its own class.
    return type->klass->isArray ? type->klass->elementClass : type->klass;
}

int32_t ScriptingTypeGetKind(ScriptingTypePtr type)
{
    return type->kind;
}

std::string ScriptingTypeGetName(ScriptingTypePtr type)
{
    return ri2var::TypeGetName(type);
}

ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return ri2var::ClassFromName(image, nameSpace, name);
}

ScriptingClassPtr ScriptingFindClassByName(const char*, const char* nameSpace, const char* name)
{
    ScriptingImagePtr corlib = ri2var::GetCorlibImage();
    if (ScriptingClassPtr klass = ri2var::ClassFromName(corlib, nameSpace, name))
        return klass;
    // The first match wins, so when two assemblies define the same full name, the one earlier in
    // the loaded list is returned.
    for (ScriptingImagePtr image : ri2var::LoadedImages())
    {
        // The core library was already searched above, so looking there again could only fail a
        // second time.
        if (image == corlib)
            continue;
        if (ScriptingClassPtr klass = ri2var::ClassFromName(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

ScriptingImagePtr ScriptingGetCorlibImage()
{
    return ri2var::GetCorlibImage();
}

ScriptingImagePtr ScriptingGetImageByFileName(const char* fileName)
{
    return ri2var::OpenAssembly(fileName);
}

bool ScriptingClassIsValueType(ScriptingClassPtr klass)
{
    return klass->isValueType;
}

bool ScriptingClassIsEnum(ScriptingClassPtr klass)
{
    return klass->isEnum;
}

bool ScriptingClassIsAbstract(ScriptingClassPtr klass)
{
    return (klass->typeAttributes & ri2var::kTypeAbstract) != 0;
}

bool ScriptingClassIsInterface(ScriptingClassPtr klass)
{
    return klass->isInterface;
}

bool ScriptingClassIsGenericDefinition(ScriptingClassPtr klass)
{
    return klass->isGenericDefinition;
}

bool ScriptingClassIsGenericInstance(ScriptingClassPtr klass)
{
    return klass->isGenericInstance;
}

bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return ri2var::ClassIsSubclassOf(klass, parent);
}

bool ScriptingClassInheritsFrom(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return ri2var::ClassInheritsFrom(klass, parent);
}

// Null gives false. The name alone is not enough, because another assembly may define its own
// class called List`1, so the image must be the core library too. The explicit test for a null
// image matters when the core library image is itself null: without it, two nulls would compare
// equal and the class would pass.
bool ScriptingClassIsGenericList(ScriptingClassPtr klass)
{
    // Compared as views: the length first, the literal not measured each time.
    return klass != nullptr && std::string_view(klass->name) == std::string_view("List`1") &&
           klass->image != nullptr && klass->image == ri2var::GetCorlibImage();
}

uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass)
{
    // These are the raw attribute bits, the same ones ScriptingClassIsAbstract tests with its
    // mask.
    return klass->typeAttributes;
}

int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass)
{
    // For reference types this counts the object header as well; ScriptingClassGetNativeSize gives
    // the size without it.
    return klass->instanceSize;
}

int32_t ScriptingClassGetNativeSize(ScriptingClassPtr klass)
{
    // A value type reports the size of its bare value. For other classes the 16-byte object header
    // is taken off, so an instance size of 40 gives 24 bytes of fields.
    return klass->isValueType ? klass->valueSize : klass->instanceSize - kScriptingObjectHeaderSize;
}

int32_t ScriptingClassGetArrayElementSize(ScriptingClassPtr klass)
{
    return ri2var::ClassGetArrayElementSize(klass);
}

ScriptingTypePtr ScriptingClassGetElementType(ScriptingClassPtr arrayClass)
{
    // Null for a null class and for one that is not an array, which lets callers use the result as
    // an array test.
    return arrayClass != nullptr && arrayClass->isArray ? &arrayClass->elementClass->byvalType : nullptr;
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    // A null attribute class, as left by a failed class lookup, reads as "not present" instead of
    // reaching the runtime. The method and field versions below follow the same rule.
    return klass != nullptr && attributeClass != nullptr &&
           ri2var::AttributesContain(klass->attributes, attributeClass);
}

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return method != nullptr && attributeClass != nullptr &&
           ri2var::AttributesContain(method->attributes, attributeClass);
}

bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return field != nullptr && attributeClass != nullptr &&
           ri2var::AttributesContain(field->attributes, attributeClass);
}

void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out)
{
    // Appends without clearing, so a caller can gather several classes into one vector but must
    // empty it before reusing it for a fresh list. Base classes are not visited here. The method
    // and nested type versions behave the same way.
    out.insert(out.end(), klass->fields.begin(), klass->fields.end());
}

void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& out)
{
    out.insert(out.end(), klass->methods.begin(), klass->methods.end());
}

void ScriptingClassGetNestedTypes(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out)
{
    out.insert(out.end(), klass->nestedTypes.begin(), klass->nestedTypes.end());
}

ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name)
{
    return ri2var::ClassGetFieldFromName(klass, name);
}

namespace
{
// The list declares, in order: its default capacity (static), items, size, version.
ScriptingFieldPtr GenericListField(ScriptingClassPtr klass, size_t place)
{
    // The place is an index into the declared fields, so place 3 needs at least four of them. The
    // static field at index 0 counts too, which is why the three callers below start at 1. A
    // change in the list's field order would make them return the wrong field without any error.
    if (!ScriptingClassIsGenericList(klass) || klass->fields.size() <= place)
        return nullptr;
    return klass->fields[place];
}
} // namespace

ScriptingFieldPtr ScriptingGenericListItemsField(ScriptingClassPtr klass)
{
    return GenericListField(klass, 1);
}

ScriptingFieldPtr ScriptingGenericListSizeField(ScriptingClassPtr klass)
{
    return GenericListField(klass, 2);
}

ScriptingFieldPtr ScriptingGenericListVersionField(ScriptingClassPtr klass)
{
    return GenericListField(klass, 3);
}

// ---- Methods --------------------------------------------------------------------------

ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount,
                                            int32_t flags)
{
    // Starting at the class itself lets a derived method hide a base method of the same name. The
    // filters apply before a match is accepted: if the class has Foo(int) and its base has Foo(),
    // asking for 0 parameters skips the first and returns the second, while -1 returns the first.
    // A null class gives null at once.
    for (ScriptingClassPtr current = klass; current != nullptr; current = current->parent)
    {
        for (const ri2var::Method* method : current->methods)
        {
            if (method->isGenericDefinition || method->name != name)
                continue;
            if (parameterCount != -1 && int32_t(method->parameters.size()) != parameterCount)
                continue;
            // This filter and the next exclude each other, so passing both flags rejects every
            // method.
            if ((flags & kScriptingMethodStaticOnly) && !method->IsStatic())
                continue;
            if ((flags & kScriptingMethodInstanceOnly) && method->IsStatic())
                continue;
            // This filter works beside the parameter count: with a count of -1 it still accepts
            // only methods without parameters, and with a count of 1 nothing can match.
            if ((flags & kScriptingMethodNoParameters) && !method->parameters.empty())
                continue;
            return method;
        }
        // Tested after the class's own methods have been tried, so the flag stops the climb to the
        // base class but not the search of the class itself.
        if (flags & kScriptingMethodThisClassOnly)
            return nullptr;
    }
    return nullptr;
}

ScriptingMethodPtr ScriptingClassGetMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount)
{
    return ScriptingClassFindMethod(klass, name, parameterCount, kScriptingMethodAny);
}

const char* ScriptingMethodGetName(ScriptingMethodPtr method)
{
    return method->name.c_str();
}

ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method)
{
    return method->klass;
}

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method)
{
    return method->returnType;
}

int32_t ScriptingMethodGetParameterCount(ScriptingMethodPtr method)
{
    return int32_t(method->parameters.size());
}

ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethodPtr method, int32_t index)
{
    // Negative indexes are turned away before the cast to an unsigned type. For a method with two
    // parameters, 0 and 1 are valid, and -1 and 2 give null.
    if (index < 0 || size_t(index) >= method->parameters.size())
        return nullptr;
    return method->parameters[size_t(index)];
}

bool ScriptingMethodIsInstance(ScriptingMethodPtr method)
{
    return (method->flags & kScriptingMethodStaticBit) == 0;
}

ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return ri2var::ObjectGetVirtualMethod(ToManaged(object), method);
}

ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                         ScriptingArguments& arguments, ScriptingExceptionPtr* exception, bool convert)
{
    // Starts as null so that *exception ends up null unless the runtime reports something. If the
    // caller passes no exception pointer, a raised exception is dropped and only the returned
    // value is left to look at.
    System::Object* raised = nullptr;
    if (!convert)
    {
        // Without conversion the block's pointers go to the runtime as they stand, and neither
        // their count nor their kinds are compared with the method's parameters here.
        System::Object* result = ri2var::RuntimeInvoke(method, target, arguments.GetArgumentPointers(), &raised);
        if (exception != nullptr)
            *exception = ToScripting(raised);
        return ToScripting(result);
    }

    // Converting call: value-type parameters given as objects are passed unboxed.
    void* converted[ScriptingArguments::kMaxArguments] = {};
    const int32_t count = arguments.GetCount();
    // The loop below indexes the method's parameters by argument number, so the counts have to
    // agree before it starts.
    if (size_t(count) != method->parameters.size())
    {
        ScriptingExceptionPtr mismatch = nullptr;
        // The mismatch is reported the same way as an exception raised by the method itself. It is
        // thrown and caught right here to obtain a managed exception object. ExceptionFromCurrent
        // takes no argument, so it has to run inside the handler, while the exception is still
        // current.
        try
        {
            ri2var::Throw<System::ArgumentException>("Parameter count mismatch.");
        }
        catch (...)
        {
            mismatch = reinterpret_cast<ScriptingExceptionPtr>(ri2var::ExceptionFromCurrent());
        }
        if (exception != nullptr)
            *exception = mismatch;
        // The method has not run at this point; the caller sees a null result and, if it asked for
        // one, the exception.
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // The pointers are collected in a separate array, which leaves the caller's argument block
        // unchanged by the conversion.
        converted[i] = arguments.arguments[i];
        const ri2var::Type* parameter = method->parameters[size_t(i)];
        // Reference parameters take the object pointer itself, and arguments not marked as objects
        // are passed as they were given. Only an object meant for a value-type parameter goes on:
        // a boxed int holding 5 is replaced by a pointer to the 5 inside the box, while a string
        // argument stays as it is.
        if (!parameter->klass->isValueType || arguments.types[i] != ScriptingArguments::kObject)
            continue;
        auto* boxed = static_cast<System::Object*>(arguments.arguments[i]);
        if (boxed == nullptr)
        {
            // A null value is the type's default: zeroed storage of its size.
            System::Object* zero = ri2var::ObjectNew(parameter->klass);
            converted[i] = ri2var::ValueUnbox(zero);
        }
        else
            converted[i] = ri2var::ValueUnbox(boxed);
    }
    System::Object* result = ri2var::RuntimeInvoke(method, target, converted, &raised);
    if (exception != nullptr)
        *exception = ToScripting(raised);
    return ToScripting(result);
}

// ---- Fields ---------------------------------------------------------------------------

const char* ScriptingFieldGetName(ScriptingFieldPtr field)
{
    return field->name.c_str();
}

ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field)
{
    return field->type;
}

ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field)
{
    return field->parent;
}

int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field)
{
    return field->offset;
}

uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field)
{
    // The raw flags, in the form ScriptingFieldIsPublic expects. That function looks at the low
    // four bits only, so 0x16 counts as public and 0x11 does not.
    return field->flags;
}

std::string FormatUnsupportedEnumTypeMessage(ScriptingFieldPtr field)
{
    const std::string typeName = ScriptingTypeGetName(ScriptingFieldGetType(field));
    return Format("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName.c_str(),
                  ScriptingFieldGetName(field), ScriptingClassGetName(ScriptingFieldGetParent(field)));
}

// ---- Objects --------------------------------------------------------------------------

ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    // The runtime reports failure here by a C++ exception. Catching everything keeps it from
    // passing into engine code, at the price of losing the reason, so callers must check for null.
    try
    {
        return ToScripting(ri2var::ObjectNew(klass));
    }
    catch (...)
    {
        return nullptr;
    }
}

ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object)
{
    return object != nullptr ? ri2var::ObjectGetClass(ToManaged(object)) : nullptr;
}

// The exception pointer must not be null, since it is written before anything else. That early
// write means a null object, or one for which no parameterless constructor is found, comes back
// with a null exception just like a constructor that succeeded.
void ScriptingObjectInitWithException(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    if (object == nullptr)
        return;
    // The search begins at the object's actual class, not at a type chosen by the caller.
    ScriptingMethodPtr constructor =
        ScriptingClassFindMethod(ScriptingObjectGetClass(object), ".ctor", 0, kScriptingMethodInstanceOnly);
    if (constructor != nullptr)
        ScriptingMethodInvokeNoArgs(constructor, object, exception);
}

void ScriptingObjectInit(ScriptingObjectPtr object)
{
    // Left without a value on purpose of the callee's rule: ScriptingObjectInitWithException sets
    // it on every path, including the early returns.
    ScriptingExceptionPtr exception;
    ScriptingObjectInitWithException(object, &exception);
}

void ScriptingObjectInitLogged(ScriptingObjectPtr object)
{
    ScriptingExceptionPtr exception;
    ScriptingObjectInitWithException(object, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0);
}

ScriptingObjectPtr ScriptingValueBox(ScriptingClassPtr klass, const void* value)
{
    return ToScripting(ri2var::ValueBox(klass, value));
}

void* ScriptingValueUnbox(ScriptingObjectPtr boxed)
{
    return ri2var::ValueUnbox(ToManaged(boxed));
}

// ---- Strings --------------------------------------------------------------------------

ScriptingStringPtr ScriptingStringNew(const char* utf8)
{
    return ToScriptingString(ri2var::StringNew(utf8));
}

ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t byteCount)
{
    return ToScriptingString(ri2var::StringNewWithLength(utf8, byteCount));
}

ScriptingStringPtr ScriptingStringNewUpToNul(const char* utf8, size_t maxBytes)
{
    return ToScriptingString(ri2var::StringNewUpToNul(utf8, maxBytes));
}

bool ScriptingStringEqualsUpToNul(ScriptingStringPtr handle, const char* utf8, size_t maxBytes)
{
    return ri2var::StringEqualsUpToNul(ToManaged(handle), utf8, maxBytes);
}

std::string ScriptingStringToUTF8(ScriptingStringPtr handle)
{
    // The temporary lives until the end of this full expression, so the bytes are copied into the
    // returned string before its buffer is released.
    return std::string(ScriptingStringTempUTF8(handle).View());
}

ScriptingStringTempUTF8::ScriptingStringTempUTF8(ScriptingStringPtr handle)
{
    System::String* string = ToManaged(handle);
    // Null and empty strings take the same path: the constructor returns with the member defaults
    // in place, so View and CStr give an empty text and no block is allocated.
    const int32_t count = string != nullptr ? string->m_stringLength : 0;
    if (count <= 0)
        return;
    // Four bytes per code unit always suffice.
    m_Buffer = static_cast<char*>(ROVED_MALLOC(kMemTempAlloc, size_t(count) * 4 + 1));
    m_Size = ri2var::ConvertUTF16ToUTF8(string->Chars(), size_t(count), m_Buffer);
    // The extra byte in the allocation is for this terminator. For "abc" the block has 3 * 4 + 1 =
    // 13 bytes, the conversion writes 3 of them, and the NUL goes to index 3.
    m_Buffer[m_Size] = '\0';
    m_Text = m_Buffer;
}

ScriptingStringTempUTF8::~ScriptingStringTempUTF8()
{
    // The test is on m_Buffer and not on m_Text, because m_Text points to a literal when the
    // string was empty and that must not be freed. Copying is deleted in the class, so two objects
    // cannot free the same block.
    if (m_Buffer != nullptr)
        ROVED_FREE(kMemTempAlloc, m_Buffer);
}

std::string ICallStringToUTF8(const ScriptingStringPtr* argument)
{
    // The argument is the address of a string handle and must be valid; the handle stored there
    // may be null, which gives an empty string.
    return ScriptingStringToUTF8(*argument);
}

bool ICallStringIsNull(const ScriptingStringPtr* argument)
{
    return *argument == nullptr;
}

void ICallStringStore(ScriptingStringPtr* argument, ScriptingStringPtr value)
{
    *argument = value;
}

// ---- Arrays ---------------------------------------------------------------------------

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, uintptr_t length)
{
    return ToScriptingArray(ri2var::ArrayNew(elementClass, length));
}

ScriptingClassPtr ScriptingArrayClassGet(ScriptingClassPtr elementClass, uint32_t rank)
{
    return ri2var::ArrayClassGet(elementClass, rank);
}

uintptr_t ScriptingArrayLength(ScriptingArrayPtr array)
{
    // The raw version reads the length straight out of the array's header, so null has to be
    // caught first.
    return array != nullptr ? ScriptingArrayLengthRaw(array) : 0;
}

// ---- Collector, domain and threads ----------------------------------------------------

ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object)
{
    // The object stays alive and in place until this handle is passed to ScriptingGCHandleFree, so
    // every handle needs a matching free.
    return ri2var::GCHandleNew(ToManaged(object), true);
}

ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle)
{
    return ToScripting(ri2var::GCHandleGetTarget(uint32_t(handle)));
}

void ScriptingGCHandleFree(ScriptingGCHandle handle)
{
    ri2var::GCHandleFree(uint32_t(handle));
}

void ScriptingGCCollect()
{
    ri2var::GCCollect();
}

ScriptingDomainPtr ScriptingDomainGet()
{
    return ri2var::GetRootDomain();
}

ScriptingThreadPtr ScriptingThreadGetCurrent()
{
    return ri2var::ThreadGetCurrent();
}

ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain)
{
    return ri2var::ThreadAttach(domain);
}

void ScriptingThreadDetach(ScriptingThreadPtr thread)
{
    ri2var::ThreadDetach(thread);
}

ScriptingThreadAttachScope::ScriptingThreadAttachScope(ScriptingDomainPtr domain)
{
    // Attaches only a thread that is not the main one and has no attachment yet, and only when
    // there is a domain to attach to. m_Thread therefore records that this scope did the
    // attaching, not merely that the thread is attached.
    if (!CurrentThreadIsMainThread() && domain != nullptr && ScriptingThreadGetCurrent() == nullptr)
        m_Thread = ScriptingThreadAttach(domain);
}

ScriptingThreadAttachScope::~ScriptingThreadAttachScope()
{
    // Scopes can nest: an inner one finds the thread already attached, records nothing and
    // detaches nothing, so the thread stays usable until the outer scope ends.
    if (m_Thread != nullptr)
        ScriptingThreadDetach(m_Thread);
}

// The header only declares this type, so callers hold a pointer they cannot look into and the
// runtime's own state type stays out of the interface.
struct ScriptingLivenessState
{
    ri2var::LivenessState* state;
};

// The caller owns the result and must end with one call to ScriptingLivenessFinalize. The root and
// statics scans belong between the two, as both use the runtime state created here.
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int32_t capacity,
                                               ScriptingLivenessReport report, void* userData,
                                               ScriptingLivenessWorldCallback onWorldStop,
                                               ScriptingLivenessWorldCallback onWorldStart)
{
    return new ScriptingLivenessState{ri2var::LivenessBegin(filter, capacity,
                                                            reinterpret_cast<ri2var::LivenessReportCallback>(report),
                                                            userData, onWorldStop, onWorldStart)};
}

void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    ri2var::LivenessFromRoot(ToManaged(root), state->state);
}

void ScriptingLivenessFromStatics(ScriptingLivenessState* state)
{
    ri2var::LivenessFromStatics(state->state);
}

void ScriptingLivenessFinalize(ScriptingLivenessState* state)
{
    // The runtime's state is finished first because its pointer is held in the wrapper deleted
    // next. The caller's pointer is invalid afterwards.
    ri2var::LivenessFinalize(state->state);
    delete state;
}

void ScriptingAddInternalCall(const char* name, const void* function)
{
    ri2var::AddInternalCall(name, function);
}

void scripting_internal::RegisterDeclaredInternalCall(const char* signature, const void* implementation)
{
    // Registration uses the name without its parameter list:
    // "Namespace.Class::Method(System.Int32)" is entered as "Namespace.Class::Method", and a
    // signature with no parenthesis is used whole. Overloads that differ only in their parameters
    // therefore share one name, and the one registered last replaces the others.
    const char* parenthesis = std::strchr(signature, '(');
    const std::string name = parenthesis != nullptr ? std::string(signature, parenthesis) : std::string(signature);
    ScriptingAddInternalCall(name.c_str(), implementation);
}
