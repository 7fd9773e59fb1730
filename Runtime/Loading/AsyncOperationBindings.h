#pragma once

#include "Runtime/BaseClasses/ScriptingTypes.h"

class AsyncOperation;

// A new managed operation object of the class (no constructor run) holding the
// native operation, whose reference passes to it: the managed object's
// InternalDestroy releases it. Null for a null class or operation.
ScriptingObjectPtr CreateManagedAsyncOperation(ScriptingClassPtr klass, AsyncOperation* operation);
