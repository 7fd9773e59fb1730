#pragma once

// One managed wrapper per native engine object. The wrapper holds the native
// object's address in its first field; the native object holds the wrapper and a
// strong (pinned) GC handle on it (Object::SetScriptWrapper). This is the native
// side of that pairing: finding or creating the one wrapper of an object, binding
// a managed object made elsewhere, and the lookups by instance ID that hand
// wrappers to managed code.

#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <string>

class Object;

// Class IDs the pairing knows by number.
constexpr int32_t kClassIDMonoBehaviour = 114;
// Flag of GetScriptingWrapperForInstanceIDWithFlags: never load from disk.
constexpr int32_t kScriptingWrapperDoNotLoad = 0x800000;

// Installs the runtime's side of Object::SetScriptWrapper (GC handles and the
// wrapper's native pointer) into the object model.
void InstallScriptingWrapperServices();

// The managed class of wrappers of an engine class: its own, or that of the nearest
// base class that has one (the class-ID table the script manager rebuilds).
void SetScriptingClassForClassID(int32_t classID, ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassForClassID(int32_t classID);
void ClearScriptingClassesForClassIDs();

ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object);
ScriptingObjectPtr ScriptingBindWrapper(ScriptingObjectPtr managed, Object* object);
// 0 for a null wrapper or one whose native object is gone.
int32_t ScriptingGetInstanceIDOrZero(ScriptingObjectPtr wrapper);
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID);
ScriptingObjectPtr GetScriptingWrapperForInstanceIDWithFlags(int32_t instanceID, int32_t flags);
// The live object, else the object loaded from its file, else null.
Object* DereferenceOrLoad(int32_t instanceID);
Object* DereferenceAsBehaviour(int32_t instanceID);
Object* DereferenceAsGameObject(int32_t instanceID);
// A new managed object of the class, no constructor run; null for a null class.
ScriptingObjectPtr CreateScriptingObjectOfClass(ScriptingClassPtr klass);
// The managed companion of a native record that is not an engine object: kept by a
// strong handle in the record's own slot; its first field holds the record's address.
ScriptingObjectPtr GetOrCreateManagedCompanion(void* record, ScriptingGCHandle& handleSlot, ScriptingClassPtr klass);

// A new object of the class bound as the native object's wrapper (and, with
// WithInit, its default constructor run).
ScriptingObjectPtr ScriptingObjectNewForNative(ScriptingClassPtr klass, Object* object);
ScriptingObjectPtr ScriptingObjectNewForNativeWithInit(ScriptingClassPtr klass, Object* object,
                                                       ScriptingExceptionPtr* exception);

// The native object of a managed receiver or required argument; raises
// NullReferenceException (empty message) for a null or destroyed one.
Object* ScriptingWrapperGetNativeSelf(ScriptingObjectPtr wrapper);

// Runs the release of a native record at once on the main thread, else hands it to
// the main thread's message queue: managed finalizers run on the finalizer thread
// and must not free engine data there.
void ScriptingReleaseOnMainThread(void (*release)(void* record), void* record);
