#pragma once

#include "Runtime/BaseClasses/ScriptingTypes.h"

// A thread of a library (the sound kit's mixer, say) calling managed code is
// attached to the domain for the length of the call and detached afterwards; the
// main thread and threads already attached are left as they are.
class ScriptingThreadAttachScope
{
public:
    explicit ScriptingThreadAttachScope(ScriptingDomainPtr domain);
    ~ScriptingThreadAttachScope();
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;

private:
    ScriptingThreadPtr m_Thread = nullptr;
};
