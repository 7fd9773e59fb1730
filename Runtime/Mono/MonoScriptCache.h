#pragma once

// The method cache of one script class: what kind of script the class is, and the
// methods the engine calls by convention, decided once when the cache is built.
// Entries 0 to 28 are the life-cycle methods; entry 29 + i is engine message i of
// the message dispatch table. Signature problems are reported once, at build time,
// and leave the entry empty, so the method is never called. All behaviours and
// scriptable objects of a class share its cache (reference-counted, registered in
// the script manager).

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <atomic>
#include <cstdint>
#include <string>

class Object;
struct SerializationCommandTable;

// Fixed entries of the method table.
enum ScriptMethodIndex : int32_t
{
    kMethodUpdate = 0,
    kMethodLateUpdate = 1,
    kMethodFixedUpdate = 2,
    kMethodAwake = 3,
    kMethodInternalAwake = 4,
    kMethodStartPlain = 5,
    kMethodMainPlain = 6,
    kMethodOnRenderObject = 7,
    kMethodOnEnable = 8,
    kMethodOnDisable = 9,
    kMethodOnDisableInternal = 10,
    kMethodStart = 11,
    kMethodMain = 12,
    kMethodOnRenderImage = 13,
    kMethodOnDrawGizmos = 14,
    kMethodOnGUI = 15,
    kMethodOnValidate = 16,
    kMethodOnSerializeNetworkView = 17,
    kMethodOnNetworkInstantiate = 18,
    kMethodOnDestroy = 19,
    kMethodOnAudioFilterRead = 20,
    kMethodOnDidApplyAnimationProperties = 21,
    // 22 to 28 belong to modules that register them at start-up.
    kFirstModuleMethod = 22,
    kScriptMethodCount = 29,
    // Room in the name table (its last slot is never filled).
    kScriptMethodSlotCount = 30,
};

// Kinds of script.
enum ScriptType : int32_t
{
    kScriptTypeMonoBehaviour = 0,
    kScriptTypeScriptableObject = 1,
    kScriptTypeNoClassInformation = -1,
    kScriptTypeNotDerived = -2,
    kScriptTypeAbstract = -4,
    kScriptTypeGeneric = -6,
    kScriptTypeMissing = -7,
};

// A checker decides on a found method: the method to keep, or null (it may log).
using ScriptMethodChecker = ScriptingMethodPtr (*)(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                                   Object* behaviour);

struct MonoScriptCache
{
    std::atomic<int32_t> refCount{1};
    ScriptingClassPtr scriptClass = nullptr;
    dynamic_array<ScriptingMethodPtr> methodTable{kMemDynamicArray};
    int32_t scriptType = kScriptTypeMissing;
    bool isStateMachineBehaviour = false;
    bool sharedBetweenAnimators = false;
    // The compiled field-serialization programs of the class, built on its first
    // transfer and installed once.
    std::atomic<SerializationCommandTable*> serializationCommands{nullptr};

    MonoScriptCache() = default;
    ~MonoScriptCache();
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    ScriptingMethodPtr GetMethod(int32_t index) const
    {
        return size_t(index) < methodTable.size() ? methodTable[size_t(index)] : nullptr;
    }
    // The method of engine message i.
    ScriptingMethodPtr GetMessageMethod(int32_t messageIndex) const
    {
        return GetMethod(kScriptMethodCount + messageIndex);
    }

    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Raises the count and registers the cache in the script manager when its
    // class has no cache there yet.
    void RetainAndRegister();
    // Lowers the count; frees the cache at zero. When only the script manager's
    // reference is left, the manager drops its registration (and so frees it).
    void Release();
    int32_t GetRefCount() const { return refCount.load(std::memory_order_relaxed); }
};

// The registered cache of the class, else a new one (count 1, not registered).
// Signature errors name the behaviour given as context.
MonoScriptCache* GetScriptCache(ScriptingClassPtr klass, Object* behaviour);
MonoScriptCache* BuildScriptCache(ScriptingClassPtr klass, Object* behaviour);
// GetScriptCache, retained for the caller and registered: a new cache's first
// reference becomes the script manager's. Without a manager the caller holds the
// only reference. Give it back with Release.
MonoScriptCache* AcquireScriptCache(ScriptingClassPtr klass, Object* behaviour);

// The text a behaviour logs for a script type it cannot instantiate ("" for 0 and 1).
std::string ScriptTypeErrorMessage(int32_t scriptType, const char* className);

// Fills a name slot (and its checker) of the fixed table; called by modules at
// start-up, before any cache is built.
void RegisterScriptMethodCacheEntry(int32_t entry, ScriptMethodChecker checker, const char* name);
// The network module's callback, told every method that carries the "RPC" attribute.
using RPCMethodCallback = void (*)(const char* name, ScriptingMethodPtr method);
void SetRPCMethodCallback(RPCMethodCallback callback);

// Whether the method's parameters are exactly count and each is System.Object or
// a class the expected type is or derives from; logs the script error otherwise.
bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected,
                           int32_t count, Object* behaviour);
bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr expected0,
                           Object* behaviour);
bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr expected0,
                           ScriptingClassPtr expected1, Object* behaviour);
bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr expected0,
                           ScriptingClassPtr expected1, ScriptingClassPtr expected2, Object* behaviour);
bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr expected0,
                           ScriptingClassPtr expected1, ScriptingClassPtr expected2, ScriptingClassPtr expected3,
                           Object* behaviour);
