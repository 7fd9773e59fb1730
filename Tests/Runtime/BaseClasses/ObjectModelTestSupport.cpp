#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Misc/EngineClassList.h"

void EnsureEngineClassesRegistered()
{
    // Checked on every call: the static-initialisation tests run the process's
    // cleanups, which destroy the class registry, and later tests need it back.
    if (Object::GetRTTIByClassID(ClassID::GlobalGameManager) != nullptr)
        return;
    RegisterAllClasses();
    RunClassRegistrations();
}
