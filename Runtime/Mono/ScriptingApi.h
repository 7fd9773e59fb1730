#pragma once

// The engine's one narrow surface over the managed runtime. Every access to
// classes, methods, fields, objects, strings, arrays, GC handles, threads and
// exceptions goes through these free functions; none takes ownership of a handle.
// Lookups give null on failure and do not log; callers decide.

#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ScriptingArguments;

namespace ri2var
{
// The runtime's call (External/ManagedRuntime/Runtime.h), declared here for the
// inline no-argument invoke below.
System::Object* RuntimeInvoke(const Method* method, void* target, void** arguments, System::Object** exception);
} // namespace ri2var

// Layout facts the engine relies on.
constexpr int32_t kScriptingObjectHeaderSize = 16;
constexpr int32_t kScriptingArrayHeaderSize = 32;

// ---- Wrappers of engine objects ------------------------------------------------------

// The native object pointer in the word right after a wrapper's header; null for a
// null wrapper.
inline void* ScriptingWrapperGetNativePtr(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + kScriptingObjectHeaderSize)
                              : nullptr;
}
inline void ScriptingWrapperSetNativePtr(ScriptingObjectPtr wrapper, void* native)
{
    *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + kScriptingObjectHeaderSize) = native;
}
inline ScriptingObjectPtr ScriptingNullObject()
{
    return nullptr;
}

// ---- Classes --------------------------------------------------------------------------

const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
const char* ScriptingClassGetImageName(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetNestingClass(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
ScriptingSystemTypeObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type);
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingSystemTypeObjectPtr systemType);
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type);
int32_t ScriptingTypeGetKind(ScriptingTypePtr type);
// The full type name ("System.Collections.Generic.List`1[System.Int32]").
std::string ScriptingTypeGetName(ScriptingTypePtr type);
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
// The core library first, then every other loaded assembly in load order; the
// assembly name is not used.
ScriptingClassPtr ScriptingFindClassByName(const char* assemblyName, const char* nameSpace, const char* name);
ScriptingImagePtr ScriptingGetCorlibImage();
// The file name of the engine's managed assembly.
inline constexpr char kEngineAssembly[] = "RovedEngine.dll";
// The loaded assembly of that file name ("RovedEngine.dll"), or null.
ScriptingImagePtr ScriptingGetImageByFileName(const char* fileName);

bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass);
bool ScriptingClassIsGenericDefinition(ScriptingClassPtr klass);
bool ScriptingClassIsGenericInstance(ScriptingClassPtr klass);
// Interfaces count.
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr parent);
// Base-class chain only; the class itself counts.
bool ScriptingClassInheritsFrom(ScriptingClassPtr klass, ScriptingClassPtr parent);
// Named "List`1" and defined in the core library.
bool ScriptingClassIsGenericList(ScriptingClassPtr klass);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass);
int32_t ScriptingClassGetNativeSize(ScriptingClassPtr klass);
int32_t ScriptingClassGetArrayElementSize(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetElementType(ScriptingClassPtr arrayClass);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
void ScriptingClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out);
void ScriptingClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& out);
void ScriptingClassGetNestedTypes(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out);
ScriptingFieldPtr ScriptingClassGetField(ScriptingClassPtr klass, const char* name);
// The generic list's declared fields by their place (its backing array, its count,
// its version), found without a lookup by name; null for other classes.
ScriptingFieldPtr ScriptingGenericListItemsField(ScriptingClassPtr klass);
ScriptingFieldPtr ScriptingGenericListSizeField(ScriptingClassPtr klass);
ScriptingFieldPtr ScriptingGenericListVersionField(ScriptingClassPtr klass);

// ---- Methods --------------------------------------------------------------------------

// The first method of the name (and parameter count, -1 for any) passing the flag
// filters, in the class's own order, then in its base classes unless flag 8 is set.
// Open generic method definitions are skipped.
ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount,
                                            int32_t flags);
ScriptingMethodPtr ScriptingClassGetMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount);
const char* ScriptingMethodGetName(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
int32_t ScriptingMethodGetParameterCount(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetParameterType(ScriptingMethodPtr method, int32_t index);
bool ScriptingMethodIsInstance(ScriptingMethodPtr method);
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);
// Runs the method with the block's arguments; a managed exception goes to
// *exception and the result is null. With convert, value-type parameters given as
// objects are unboxed and the argument count must match.
ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                         ScriptingArguments& arguments, ScriptingExceptionPtr* exception, bool convert);
// Inline: every behaviour's per-frame messages come through here.
inline ScriptingObjectPtr ScriptingMethodInvokeNoArgs(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                                      ScriptingExceptionPtr* exception)
{
    System::Object* raised = nullptr;
    System::Object* result = ri2var::RuntimeInvoke(method, target, nullptr, &raised);
    if (exception != nullptr)
        *exception = reinterpret_cast<ScriptingExceptionPtr>(raised);
    return reinterpret_cast<ScriptingObjectPtr>(result);
}

// ---- Fields ---------------------------------------------------------------------------

const char* ScriptingFieldGetName(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field);
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
inline bool ScriptingFieldIsPublic(uint32_t fieldFlags)
{
    return (fieldFlags & 0xF) == 6;
}

// "Unsupported enum type '%s' used for field '%s' in class '%s'" for the field: its
// type's full name, its name and its declaring class's name.
std::string FormatUnsupportedEnumTypeMessage(ScriptingFieldPtr field);

// ---- Objects --------------------------------------------------------------------------

// A new zeroed object, no constructor run; null when the runtime cannot make it.
ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
// Run the default constructor; a thrown exception is dropped / returned / logged.
void ScriptingObjectInit(ScriptingObjectPtr object);
void ScriptingObjectInitWithException(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
void ScriptingObjectInitLogged(ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingValueBox(ScriptingClassPtr klass, const void* value);
void* ScriptingValueUnbox(ScriptingObjectPtr boxed);

// ---- Strings --------------------------------------------------------------------------

ScriptingStringPtr ScriptingStringNew(const char* utf8);
ScriptingStringPtr ScriptingStringNewWithLength(const char* utf8, size_t byteCount);
// The text before the first NUL among at most maxBytes bytes: stored strings end there.
ScriptingStringPtr ScriptingStringNewUpToNul(const char* utf8, size_t maxBytes);
// True when the string holds exactly the text of the bytes before the first NUL
// among at most maxBytes (checked for ASCII text; other text reads as different).
bool ScriptingStringEqualsUpToNul(ScriptingStringPtr string, const char* utf8, size_t maxBytes);
// Empty for null.
std::string ScriptingStringToUTF8(ScriptingStringPtr string);
// A string's UTF-8, NUL-ended, in a block of the calling thread's temporary stack
// for as long as this lives: an engine call that only reads a name it is passed
// takes no heap block for it, however long the name. Empty for null.
class ScriptingStringTempUTF8
{
public:
    explicit ScriptingStringTempUTF8(ScriptingStringPtr string);
    ~ScriptingStringTempUTF8();
    ScriptingStringTempUTF8(const ScriptingStringTempUTF8&) = delete;
    ScriptingStringTempUTF8& operator=(const ScriptingStringTempUTF8&) = delete;

    std::string_view View() const { return std::string_view(m_Text, m_Size); }
    const char* CStr() const { return m_Text; }

private:
    char* m_Buffer = nullptr; // null for an empty text
    const char* m_Text = "";
    size_t m_Size = 0;
};
std::string ICallStringToUTF8(const ScriptingStringPtr* argument);
bool ICallStringIsNull(const ScriptingStringPtr* argument);
void ICallStringStore(ScriptingStringPtr* argument, ScriptingStringPtr value);

// ---- Arrays ---------------------------------------------------------------------------

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, uintptr_t length);
ScriptingClassPtr ScriptingArrayClassGet(ScriptingClassPtr elementClass, uint32_t rank);
// 0 for null.
uintptr_t ScriptingArrayLength(ScriptingArrayPtr array);
inline uintptr_t ScriptingArrayLengthRaw(ScriptingArrayPtr array)
{
    return *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(array) + 3 * sizeof(void*));
}
inline void* ScriptingArrayElementPtr(ScriptingArrayPtr array, uintptr_t index, int32_t elementSize)
{
    return reinterpret_cast<char*>(array) + kScriptingArrayHeaderSize + index * uintptr_t(elementSize);
}
inline ScriptingObjectPtr* ScriptingArrayRefAddress(ScriptingArrayPtr array, uintptr_t index)
{
    return static_cast<ScriptingObjectPtr*>(ScriptingArrayElementPtr(array, index, sizeof(void*)));
}
inline void ScriptingArraySetRef(ScriptingArrayPtr array, uintptr_t index, ScriptingObjectPtr object)
{
    *ScriptingArrayRefAddress(array, index) = object;
}
inline ScriptingObjectPtr ScriptingArrayGetRef(ScriptingArrayPtr array, uintptr_t index)
{
    return *ScriptingArrayRefAddress(array, index);
}

// ---- Collector, domain and threads ----------------------------------------------------

// A strong handle of the pinned kind: the object is neither collected nor moved.
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle);
void ScriptingGCHandleFree(ScriptingGCHandle handle);
void ScriptingGCCollect();
ScriptingDomainPtr ScriptingDomainGet();
// Null when the calling thread is not attached.
ScriptingThreadPtr ScriptingThreadGetCurrent();
ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain);
void ScriptingThreadDetach(ScriptingThreadPtr thread);

// The liveness scan of the unused-asset collection.
struct ScriptingLivenessState;
using ScriptingLivenessReport = void (*)(ScriptingObjectPtr* objects, int32_t count, void* userData);
using ScriptingLivenessWorldCallback = void (*)();
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int32_t capacity,
                                               ScriptingLivenessReport report, void* userData,
                                               ScriptingLivenessWorldCallback onWorldStop,
                                               ScriptingLivenessWorldCallback onWorldStart);
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
void ScriptingLivenessFinalize(ScriptingLivenessState* state);

// ---- Internal calls -------------------------------------------------------------------

// Enters (or replaces) a native implementation under "Namespace.Class::Method".
void ScriptingAddInternalCall(const char* name, const void* function);
