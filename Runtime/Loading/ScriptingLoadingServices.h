#pragma once

// Installs the scripting layer's side of loading (Runtime/Loading/LoadingServices.h):
// the preload thread's place in the scripting domain, the script components'
// part in the unused-asset collection, and the waits of coroutines that yield an
// asynchronous operation (Coroutine.h). Called when the script component class is
// initialised, so loading knows script components whenever they can exist.
void InstallScriptingLoadingServices();
