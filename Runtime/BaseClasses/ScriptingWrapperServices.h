#pragma once

#include "Runtime/BaseClasses/ScriptingTypes.h"

// The managed side of the pairing between a native object and its managed wrapper,
// as far as the object model needs it. The scripting runtime installs its
// implementation at start-up; until then no wrapper can be bound.

class IScriptingWrapperServices
{
public:
    virtual ~IScriptingWrapperServices() = default;
    // A strong handle that keeps the managed object alive (and in place).
    virtual ScriptingGCHandle GCHandleNew(ScriptingObjectPtr object) = 0;
    virtual void GCHandleFree(ScriptingGCHandle handle) = 0;
    // Stores the native object's address in a wrapper; null makes the wrapper
    // compare equal to null in managed code.
    virtual void WrapperSetNativePtr(ScriptingObjectPtr wrapper, void* nativeObject) = 0;
};

void SetScriptingWrapperServices(IScriptingWrapperServices* services);
IScriptingWrapperServices* GetScriptingWrapperServices();
