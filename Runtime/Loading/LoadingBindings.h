#pragma once

// Registers the internal calls of RovedEngine.AsyncOperation.
void RegisterAsyncOperationInternalCalls();
// Registers the internal calls of RovedEngine.SceneManagement's scene manager and
// scenes, and Object.DontDestroyOnLoad, and hooks the managed scene events to the
// scene callbacks.
void RegisterSceneManagerInternalCalls();
// Registers the internal calls of RovedEngine.Resources.
void RegisterResourcesInternalCalls();
