#pragma once

// The managed runtime: a small runtime for managed code written in C++. Managed
// objects live on a collected heap (a conservative collector), carry a 16-byte
// header whose first word is their class, and are described by the metadata of
// RuntimeTypes.h, which the managed code declares through Declare.h. This header
// is the runtime's native interface: start-up, assemblies, objects, strings,
// arrays, GC handles, threads, invocation, exceptions and internal calls.

#include "External/ManagedRuntime/RuntimeTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace System
{
struct Object;
struct String;
struct Array;
struct Exception;
} // namespace System

namespace ri2var
{
struct AssemblyDefinition;

// ---- Start-up and shutdown -------------------------------------------------------

void SetArguments(int argc, const char* const* argv);
void SetConfigDirectory(const char* path);
void SetDataDirectory(const char* path);
const std::string& GetConfigDirectory();
const std::string& GetDataDirectory();

// How the runtime starts a thread of its own (the finalizer thread) and waits for
// its end. A program embedding the runtime installs its own before
// InitializeRootDomain, so that such a thread is set up as the program's other
// threads are (the engine gives each of its threads a scratch allocator, which
// finalizers calling into the engine use); without one it is a plain platform
// thread.
struct ThreadStarter
{
    // Starts entry(userData) on a new thread named name; returns the handle join
    // takes, or null when no thread could be started.
    void* (*start)(const char* name, void* (*entry)(void*), void* userData);
    void (*join)(void* thread);
};
void SetThreadStarter(const ThreadStarter& starter);

// Starts the collector, loads the class library and every registered assembly,
// attaches the calling thread (the main thread) and starts the finalizer thread.
// Called once per process; the runtime is never brought up a second time.
Domain* InitializeRootDomain(const char* domainName);
// Stops the finalizer thread; the heap and the metadata stay until the process ends.
void Shutdown();
bool IsRunning();
Domain* GetRootDomain();

// ---- Assemblies -------------------------------------------------------------------

// Makes an assembly available under its file name. Registered assemblies are
// loaded by InitializeRootDomain; one registered later is loaded at once when the
// runtime already runs.
void RegisterAssembly(const AssemblyDefinition& definition);
// The image of a registered assembly (loading it when needed), or null.
Image* OpenAssembly(const char* fileName);
Image* GetCorlibImage();
// Every loaded image, the class library first, then in load order.
std::vector<Image*> LoadedImages();
// A top-level class of the image by namespace and name, or null.
Class* ClassFromName(const Image* image, const char* nameSpace, const char* name);

// ---- Classes ----------------------------------------------------------------------

// Builds the layout, vtable and interface offsets (parents first). Idempotent.
void InitializeClass(Class* klass);
// True when klass is parent, derives from it, or implements it (parent an interface).
bool ClassIsSubclassOf(const Class* klass, const Class* parent);
// Base-class chain only; the class itself counts.
bool ClassInheritsFrom(const Class* klass, const Class* parent);
// A field by exact name in the class or its bases, or null.
Field* ClassGetFieldFromName(const Class* klass, const char* name);
// Binding flags of reflected method lookups.
enum BindingFlags : int32_t
{
    kBindingDeclaredOnly = 0x2,
    kBindingInstance = 0x4,
    kBindingStatic = 0x8,
    kBindingPublic = 0x10,
    kBindingNonPublic = 0x20,
};
// The method named so whose parameters are exactly the classes given (by value),
// static or instance and public or not as the flags allow; the class's own
// methods first, then its bases' (not their private ones) unless declared-only.
// Null when none.
const Method* ClassGetMethodByParameters(const Class* klass, const char* name, int32_t bindingFlags,
                                         const Class* const* parameters, int32_t count);
// A class by its qualified name: "Namespace.Name", optionally followed by ", " and
// the assembly's name (and further parts, ignored). Null when unknown; never raises.
Class* ClassFromQualifiedName(const char* qualifiedName);
// The array class of the element class (rank 1 only is allocatable).
Class* ArrayClassGet(Class* elementClass, uint32_t rank = 1);
// Bytes one element of this class takes in an array: 1, 2, 4 or 8 for primitives
// and references, the value size for structs, 0 for void, -1 when it cannot be one.
int32_t ClassGetArrayElementSize(const Class* klass);
// The System.Type object standing for the class (one per class), and back.
System::Object* ClassGetSystemType(Class* klass);
Class* ClassFromSystemType(const System::Object* systemType);
// "Namespace.Outer/Inner" plus generic arguments "[A,B]" and "[]" for arrays.
std::string ClassGetFullName(const Class* klass);
std::string TypeGetName(const Type* type);
bool AttributesContain(const std::vector<CustomAttribute>& attributes, const Class* attributeClass);
// A new instance of the attribute, its constructor run with the declared arguments.
System::Object* CreateAttributeInstance(const CustomAttribute& attribute);

// The implementation of a virtual or interface method for the object's class;
// the method itself when it is not virtual.
const Method* ObjectGetVirtualMethod(const System::Object* object, const Method* method);
const Method* ClassResolveVirtual(const Class* klass, const Method* method);

// ---- Objects ----------------------------------------------------------------------

// A new zeroed instance, no constructor run. Finalizable classes are registered
// with the collector. Raises OutOfMemoryException when the heap cannot grow.
System::Object* ObjectNew(Class* klass);
inline Class* ObjectGetClass(const System::Object* object)
{
    return *reinterpret_cast<Class* const*>(object);
}
bool ObjectIsInstanceOf(const System::Object* object, const Class* klass);
// A boxed copy of the value at the address; for reference classes the reference
// stored there; a nullable without value gives null.
System::Object* ValueBox(Class* klass, const void* value);
inline void* ValueUnbox(System::Object* boxed)
{
    return reinterpret_cast<char*>(boxed) + kObjectHeaderSize;
}

// ---- Strings ----------------------------------------------------------------------

System::String* StringNew(const char* utf8);
System::String* StringNewWithLength(const char* utf8, size_t byteCount);
// The text before the first NUL among at most maxBytes bytes (all of them without one).
System::String* StringNewUpToNul(const char* utf8, size_t maxBytes);
System::String* StringNewUTF16(const char16_t* characters, int32_t count);
// One string of the pieces in turn (toView gives each piece's UTF-16 text):
// short texts, as paths and messages are, are joined on the stack and copied
// once into the string.
template <typename Pieces, typename ToView>
System::String* StringNewJoined(const Pieces& pieces, ToView toView)
{
    constexpr size_t kStackUnits = 512;
    size_t length = 0;
    for (const auto& piece : pieces)
        length += toView(piece).size();
    char16_t stackUnits[kStackUnits];
    std::u16string heapUnits;
    char16_t* out = stackUnits;
    if (length > kStackUnits)
    {
        heapUnits.resize(length);
        out = heapUnits.data();
    }
    size_t at = 0;
    for (const auto& piece : pieces)
    {
        const std::u16string_view text = toView(piece);
        std::copy(text.begin(), text.end(), out + at);
        at += text.size();
    }
    return StringNewUTF16(out, int32_t(length));
}
// True when the string holds exactly the text before the first NUL among at
// most maxBytes bytes (compared as ASCII; text with other bytes reads as different).
bool StringEqualsUpToNul(const System::String* string, const char* utf8, size_t maxBytes);
System::String* StringEmpty();
std::string StringToUTF8(const System::String* string);
// Converts UTF-16 to UTF-8 into out, which holds at least 3 bytes per code unit.
// Unpaired surrogates become U+FFFD. Returns the bytes written.
size_t ConvertUTF16ToUTF8(const char16_t* characters, size_t count, char* out);
bool StringEquals(const System::String* a, const System::String* b);
int32_t StringHash(const System::String* string);
// The class library's two-lane multiply-add hash of the code units, each taken
// through unit (the identity for StringHash; an upper-casing for a comparer that
// ignores case, so that equal keys hash alike).
template <typename Unit> int32_t StringHashOfUnits(const char16_t* chars, int32_t length, Unit unit)
{
    uint32_t hash1 = 5381;
    uint32_t hash2 = hash1;
    for (int32_t i = 0; i < length; i += 2)
    {
        hash1 = ((hash1 << 5) + hash1) ^ unit(chars[i]);
        if (i + 1 < length)
            hash2 = ((hash2 << 5) + hash2) ^ unit(chars[i + 1]);
    }
    return int32_t(hash1 + hash2 * 1566083941u);
}

// ---- Arrays -----------------------------------------------------------------------

// A new zeroed one-dimensional array of the element class.
System::Array* ArrayNew(Class* elementClass, uintptr_t length);
uintptr_t ArrayLength(const System::Array* array);
void* ArrayElementAddress(System::Array* array, uintptr_t index, int32_t elementSize);

// ---- Collector and GC handles ----------------------------------------------------

// A strong handle: the object is kept alive until the handle is freed. Handles are
// 32-bit numbers, 0 meaning none.
uint32_t GCHandleNew(System::Object* object, bool pinned);
System::Object* GCHandleGetTarget(uint32_t handle);
void GCHandleFree(uint32_t handle);
// A full collection; finalizers of the objects it frees run on the finalizer thread.
void GCCollect();
// Blocks until the finalizers queued so far have run.
void WaitForPendingFinalizers();
void GCSuppressFinalize(System::Object* object);
void GCReRegisterForFinalize(System::Object* object);
int64_t GCGetHeapSize();
// The heap's bytes not free: what is thought to be allocated.
int64_t GCGetUsedSize();
// Objects, strings and arrays the calling thread has allocated on the managed heap
// so far (what a promise of "allocates nothing" is checked against).
int64_t ThreadManagedAllocationCount();
int64_t GCGetCollectionCount();
bool CurrentThreadIsFinalizerThread();
// False in the thread-sanitizer build, whose finalizers run on the thread that
// waits for them and at the runtime's end.
bool FinalizersHaveAThreadOfTheirOwn();
// Zeroes the calling thread's stack below the caller: stale words there would look
// like references to the conservative collector.
void ClearDeadStack();
// Memory the collector scans and never frees (for runtime-owned roots).
void* AllocateUncollectable(size_t size);
// Memory for C++20 coroutine frames: scanned, collected once unreachable.
void* AllocateScanned(size_t size);
void FreeScanned(void* memory);

// Liveness scan over the managed heap, following the references the metadata
// declares: every object derived from the filter class that is reachable from
// the roots given (and from static fields) is reported in batches.
struct LivenessState;
using LivenessReportCallback = void (*)(System::Object** objects, int32_t count, void* userData);
using LivenessWorldCallback = void (*)();
LivenessState* LivenessBegin(Class* filter, int32_t capacity, LivenessReportCallback report, void* userData,
                             LivenessWorldCallback onWorldStop, LivenessWorldCallback onWorldStart);
void LivenessFromRoot(System::Object* root, LivenessState* state);
void LivenessFromStatics(LivenessState* state);
void LivenessFinalize(LivenessState* state);

// ---- Threads ----------------------------------------------------------------------

// Attaches the calling thread (and registers it with the collector); a thread
// already attached gets its existing record.
RuntimeThread* ThreadAttach(Domain* domain);
void ThreadDetach(RuntimeThread* thread);
// The calling thread's record, or null when it is not attached.
RuntimeThread* ThreadGetCurrent();

// ---- Invocation -------------------------------------------------------------------

// Calls the method with one pointer per argument (see Invoker). A managed
// exception is stored in *exception (when given) and null returned; without an
// exception slot it propagates.
System::Object* RuntimeInvoke(const Method* method, void* target, void** arguments, System::Object** exception);
// As RuntimeInvoke, the arguments given as objects: value-type parameters receive
// their boxed values unboxed. The count must match the parameter count.
System::Object* RuntimeInvokeConverting(const Method* method, void* target, void** arguments, int32_t count,
                                        System::Object** exception);

// ---- Managed frames ---------------------------------------------------------------

// The runtime has no machine-level managed frames: it records the method of every
// call it dispatches (RuntimeInvoke and its converting form) on the calling thread,
// innermost last. Recording is a store into a fixed per-thread array, so the normal
// call path allocates nothing; calls nested deeper than the array are counted but
// not named.
constexpr int32_t kMaxRecordedFrames = 256;
// Frames of the calling thread, named or not.
int32_t FrameCount();
// The method of frame `index`, 0 the innermost; null beyond the named frames.
const Method* FrameMethod(int32_t index);
// The runtime's text of the calling thread's frames, innermost first, skipping
// `skip` innermost ones: one line per frame,
// "  at Namespace.Class:Method(Param,Param)" and, for a method with a declared
// source, " [0x00000] in: File:Line"; each line ends with a line feed.
std::string FormatFrames(int32_t skip);
// Records the method as the innermost frame while the scope lives, as a dispatch
// does: a coroutine's step runs in the frame of the method that started it.
class ManagedFrameScope
{
public:
    explicit ManagedFrameScope(const Method* method);
    ~ManagedFrameScope();
    ManagedFrameScope(const ManagedFrameScope&) = delete;
    ManagedFrameScope& operator=(const ManagedFrameScope&) = delete;
};

// ---- Exceptions -------------------------------------------------------------------

// The native carrier of a managed exception: thrown by Raise, caught by the
// invocation. It keeps the exception object alive while it exists.
class Ri2VarExceptionWrapper
{
public:
    explicit Ri2VarExceptionWrapper(System::Exception* exception);
    Ri2VarExceptionWrapper(const Ri2VarExceptionWrapper& other);
    Ri2VarExceptionWrapper& operator=(const Ri2VarExceptionWrapper& other) = delete;
    ~Ri2VarExceptionWrapper();

    System::Exception* GetException() const;

private:
    uint32_t m_Handle;
};

// Throws the exception to the nearest managed catch. An exception raised for the
// first time is given the runtime's text of the frames it was raised in as its stack trace.
[[noreturn]] void Raise(System::Exception* exception);
// A new exception of the class with the message (null for the class's default).
System::Exception* ExceptionNew(Class* exceptionClass, const char* message);
System::Exception* ExceptionFromName(const Image* image, const char* nameSpace, const char* name, const char* message);
[[noreturn]] void RaiseByName(const Image* image, const char* nameSpace, const char* name, const char* message);
[[noreturn]] void RaiseNullReference();
// The managed form of the exception being handled in a catch block: the carried
// exception, or a new System exception for a native one.
System::Exception* ExceptionFromCurrent();
std::string ExceptionGetMessage(const System::Exception* exception);

// ---- Records passed to native code by value ----------------------------------------

// A record (an instance of a class, or a boxed value) in its native layout: its
// instance fields in declaration order, base class first, each at its natural
// alignment; bool as a 32-bit integer, strings as newly allocated UTF-8 texts,
// value types inline. A record with a field of any other kind (arrays, objects)
// is refused with MarshalDirectiveException "Cannot marshal field '<field>' of
// type '<class>'." before anything is written; for an object reference the text
// ends "...of type '<class>': Reference type field marshaling is not supported."
size_t MarshalNativeSize(Class* klass);
void MarshalToNative(System::Object* record, void* native);
// Fills the record from native data; strings become new managed strings.
void MarshalFromNative(const void* native, System::Object* record);
// Frees what MarshalToNative allocated (the texts) and nulls those pointers.
void MarshalReleaseNative(Class* klass, void* native);

// ---- Internal calls ---------------------------------------------------------------

// Registers (or replaces) the native implementation of a managed method, named
// "Namespace.Class::Method" without argument list.
void AddInternalCall(const char* name, const void* function);
// Resolves a full signature "Namespace.Class::Method(Args)": the whole string,
// then the text before its first '('. Null when neither is registered.
const void* LookupInternalCall(const char* signature);
// As LookupInternalCall; raises MissingMethodException with the signature when
// nothing is registered.
const void* ResolveInternalCall(const char* signature);

} // namespace ri2var
