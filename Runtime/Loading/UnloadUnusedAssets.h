#pragma once

#include "Runtime/BaseClasses/Component.h"

#include <cstdint>

class Object;

// Frees every object that nothing in use refers to: a stop-the-game mark and
// delete over all live objects, on the main thread. Roots are the scene's
// components, the global managers, objects with the keep-loaded hide flag (32)
// and what other subsystems mark through GlobalCallbacks::collectUnloadRoots;
// marking follows object references class by class and, with
// includeManagedReferences, the managed heap. Unmarked objects are deleted in
// batches (BatchDelete.h). Prints what it did and how long each phase took.
void UnloadUnusedAssets(bool includeManagedReferences);

// Reports the instance IDs an object of one class keeps alive, in place of its
// reference walk (ID 0 and IDs of no live object are passed over). The class's
// own module installs it, since the collector sits below the classes it visits;
// null takes it away again.
using MarkReferencedAssetsFunction = void (*)(const Object& object, MarkReferenceFunction mark, void* collector);
void SetReferencedAssetsMarker(int32_t classID, MarkReferencedAssetsFunction marker);
