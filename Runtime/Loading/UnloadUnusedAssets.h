#pragma once

// Frees every object that nothing in use refers to: a stop-the-game mark and
// delete over all live objects, on the main thread. Roots are the scene's
// components, the global managers, objects with the keep-loaded hide flag (32)
// and what other subsystems mark through GlobalCallbacks::collectUnloadRoots;
// marking follows object references class by class and, with
// includeManagedReferences, the managed heap. Unmarked objects are deleted in
// batches (BatchDelete.h). Prints what it did and how long each phase took.
void UnloadUnusedAssets(bool includeManagedReferences);
