#pragma once

// One managed wrapper per native engine object. The wrapper holds the native
// object's address in its first field; the native object holds the wrapper and a
// strong (pinned) GC handle on it. This is the native side of that pairing:
// finding or creating the one wrapper of an object, binding a managed object made
// elsewhere, and the lookups by instance ID that hand wrappers to managed code.
//
// The engine's object model is reached through ScriptingObjectModel, the little
// the pairing needs of it; the object model installs its implementation at start-up.

#include "Runtime/Mono/ScriptingTypes.h"

#include <string>

// What the scripting bridge needs of the engine's object model.
class ScriptingObjectModel
{
public:
    virtual ~ScriptingObjectModel() = default;

    // The object-registry lock (recursive).
    virtual void LockRegistry() = 0;
    virtual void UnlockRegistry() = 0;

    virtual int32_t GetInstanceID(const void* object) = 0;
    virtual int32_t GetClassID(const void* object) = 0;
    // The class ID of the base class; 0 for the root.
    virtual int32_t GetSuperClassID(int32_t classID) = 0;
    virtual bool IsDerivedFrom(const void* object, int32_t classID) = 0;

    // The cached wrapper; read without the lock, changed only under it.
    virtual ScriptingObjectPtr GetCachedScriptingObject(const void* object) = 0;
    // Binds (creating the strong handle) or, with null, releases the wrapper
    // (clearing the wrapper's native pointer and freeing the handle).
    virtual void SetScriptWrapper(void* object, ScriptingObjectPtr wrapper) = 0;

    // The live object of the ID from the instance-ID map (caller holds the lock), or null.
    virtual void* FindLiveObject(int32_t instanceID) = 0;
    // The reference rule: the live object, else the object loaded from its file, else null.
    virtual void* DereferenceOrLoad(int32_t instanceID) = 0;
    // An object of that ID already being loaded, without starting a load; null when none.
    virtual void* FindObjectBeingLoaded(int32_t instanceID) = 0;

    // "name (type)" as managed code's ToString shows a live object.
    virtual std::string DescribeObject(const void* object) = 0;
};

void SetScriptingObjectModel(ScriptingObjectModel* model);
ScriptingObjectModel* GetScriptingObjectModel();

// Class IDs the pairing knows by number.
constexpr int32_t kClassIDMonoBehaviour = 114;
constexpr int32_t kClassIDBehaviour = 8;
constexpr int32_t kClassIDGameObject = 1;
// Byte offset of the instance ID inside a native object: it follows the object's
// virtual-table pointer. Managed code reads it there.
constexpr int32_t kInstanceIDOffsetInNativeObject = 8;
// Flag of GetScriptingWrapperForInstanceIDWithFlags: never load from disk.
constexpr int32_t kScriptingWrapperDoNotLoad = 0x800000;

// The managed class of wrappers of an engine class: its own, or that of the nearest
// base class that has one (the class-ID table of the script manager).
void SetScriptingClassForClassID(int32_t classID, ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassForClassID(int32_t classID);
void ClearScriptingClassesForClassIDs();

ScriptingObjectPtr GetOrCreateScriptingWrapper(void* object);
ScriptingObjectPtr ScriptingBindWrapper(ScriptingObjectPtr managed, void* object);
// 0 for a null wrapper or one whose native object is gone.
int32_t ScriptingGetInstanceIDOrZero(ScriptingObjectPtr wrapper);
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID);
ScriptingObjectPtr GetScriptingWrapperForInstanceIDWithFlags(int32_t instanceID, int32_t flags);
void* DereferenceOrLoad(int32_t instanceID);
void* DereferenceAsBehaviour(int32_t instanceID);
void* DereferenceAsGameObject(int32_t instanceID);
// A new managed object of the class, no constructor run; null for a null class.
ScriptingObjectPtr CreateScriptingObjectOfClass(ScriptingClassPtr klass);
// The managed companion of a native record that is not an engine object: kept by a
// strong handle in the record's own slot; its first field holds the record's address.
ScriptingObjectPtr GetOrCreateManagedCompanion(void* record, ScriptingGCHandle& handleSlot, ScriptingClassPtr klass);

// A new object of the class bound as the native object's wrapper (and, with
// WithInit, its default constructor run).
ScriptingObjectPtr ScriptingObjectNewForNative(ScriptingClassPtr klass, void* object);
ScriptingObjectPtr ScriptingObjectNewForNativeWithInit(ScriptingClassPtr klass, void* object,
                                                       ScriptingExceptionPtr* exception);

// Runs the release of a native record at once on the main thread, else hands it to
// the main thread's message queue: managed finalizers run on the finalizer thread
// and must not free engine data there.
void ScriptingReleaseOnMainThread(void (*release)(void* record), void* record);

// The native object of a managed receiver or required argument; raises
// NullReferenceException (empty message) for a null or destroyed one.
void* ScriptingWrapperGetNativeSelf(ScriptingObjectPtr wrapper);
