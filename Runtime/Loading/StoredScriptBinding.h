#pragma once

#include <cstdint>

class Object;

// How a script component read from a file is bound to its script before its
// fields are read: the behaviour, its script's instance ID (always stored), and
// the script object when it is already loaded or pending and is a MonoScript
// (else null: the behaviour is bound to no class). The scripting layer installs it.
using StoredScriptBinder = void (*)(Object& behaviour, int32_t scriptInstanceID, Object* script);
void SetStoredScriptBinder(StoredScriptBinder binder);
