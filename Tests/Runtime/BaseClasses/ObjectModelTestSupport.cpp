#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Player/EngineClassList.h"

void EnsureEngineClassesRegistered()
{
    // Checked on every call: the static-initialisation tests run the process's
    // cleanups, which destroy the class registry, and later tests need it back.
    if (Object::GetRTTIByClassID(ClassID::GlobalGameManager) != nullptr)
        return;
    RegisterAllClasses();
    RunClassRegistrations();
}

ScopedManagerContext::ScopedManagerContext() : m_Saved(GetManagerContext())
{
    EnsureEngineClassesRegistered();
    for (GameManager*& manager : GetManagerContext().managers)
        manager = nullptr;
    InitializeManagerContextClassIDs();
}

ScopedManagerContext::~ScopedManagerContext()
{
    for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
    {
        if (GameManager* manager = GetManagerContext().managers[slot])
            DeleteObject(manager);
    }
    GetManagerContext() = m_Saved;
}
