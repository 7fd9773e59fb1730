/*
 * Connects loading to the scripting runtime, so that the preload thread, the unused-asset
 * collection and waiting coroutines need not know the runtime themselves. A collection begins a
 * scan, feeds it static fields and script components, and finishes it; each managed object found
 * is reported as an instance ID through the collector's mark function. The scan object carries
 * that function and the liveness state through all the steps, and finishing it frees both.
 * Coroutine waits are three plain functions working on an untyped operation pointer.
 */
#include "Runtime/Loading/ScriptingLoadingServices.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingWrappers.h"

// One collection's scan: where found objects are reported, and the runtime's
// liveness state (null when managed code has no class for engine objects).
struct ManagedReferenceScan
{
    IScriptingLoadingServices::MarkFunction mark;
    void* collector;
    // Stays null until BeginManagedScan finds the engine object class; the scanning steps test it
    // before they use it.
    ScriptingLivenessState* liveness = nullptr;
};

namespace
{
void ReportManagedObjects(ScriptingObjectPtr* objects, int32_t count, void* userData)
{
    const ManagedReferenceScan& scan = *static_cast<ManagedReferenceScan*>(userData);
    // Objects without an instance ID are reported as 0, so the mark function has to accept and
    // ignore 0.
    for (int32_t i = 0; i < count; ++i)
        scan.mark(ScriptingGetInstanceIDOrZero(objects[i]), scan.collector);
}

void ScanFromRoot(ManagedReferenceScan& scan, ScriptingObjectPtr root)
{
    if (root != nullptr && scan.liveness != nullptr)
        ScriptingLivenessFromRoot(root, scan.liveness);
}

class ScriptingLoadingServices : public IScriptingLoadingServices
{
public:
    // ---- The preload thread ----
    ScriptingDomainPtr GetDomain() override { return ScriptingDomainGet(); }
    void AttachCurrentThread(ScriptingDomainPtr domain) override { ScriptingThreadAttach(domain); }
    void DetachCurrentThread() override
    {
        // A thread that is not attached has no current scripting thread, and detaching it does
        // nothing.
        if (ScriptingThreadPtr thread = ScriptingThreadGetCurrent())
            ScriptingThreadDetach(thread);
    }

    // ---- The unused-asset collection ----
    ManagedReferenceScan* BeginManagedScan(int32_t capacity, MarkFunction mark, void* collector) override
    {
        // Allocated on the heap because its address is handed to the liveness state as user data
        // and must stay valid until FinishManagedScan.
        auto* scan = new ManagedReferenceScan{mark, collector};
        if (ScriptingClassPtr filter = GetScriptingClassForClassID(ClassID::Object))
            scan->liveness = ScriptingLivenessBegin(filter, capacity, &ReportManagedObjects, scan, nullptr, nullptr);
        return scan;
    }
    void ScanManagedStatics(ManagedReferenceScan& scan) override
    {
        if (scan.liveness != nullptr)
            ScriptingLivenessFromStatics(scan.liveness);
    }
    void ScanScriptComponent(ManagedReferenceScan& scan, Object& object) override
    {
        // The cast is unchecked: callers must pass only objects that are script components.
        auto& behaviour = static_cast<MonoBehaviour&>(object);
        // The script asset is marked directly by its ID, so it is kept even when there is no
        // liveness state to follow managed references.
        scan.mark(behaviour.GetScript().GetInstanceID(), scan.collector);
        ScanFromRoot(scan, behaviour.GetCachedScriptingObject());
        behaviour.GetActiveCoroutines().ForEachOldestFirst(
            [&scan](Coroutine& coroutine)
            {
                // A running coroutine's enumerator can hold objects that no field of the behaviour
                // refers to, so each one is a root of its own.
                ScanFromRoot(scan, coroutine.GetEnumerator());
                return true;
            });
    }
    void FinishManagedScan(ManagedReferenceScan* scan) override
    {
        // The liveness state still holds the scan's address, so it is finalized before the scan is
        // deleted.
        if (scan->liveness != nullptr)
            ScriptingLivenessFinalize(scan->liveness);
        delete scan;
    }
    void CallOnDisableBeforeUnload(Object& behaviour) override
    {
        static_cast<MonoBehaviour&>(behaviour).CallOnDisableBeforeUnload();
    }
};

// ---- Coroutines waiting on operations ----

bool WaitForOperation(void* operation, DelayedCallback resume, Object* owner, void* userData,
                      DelayedCallCleanup cleanup)
{
    // Coroutines carry the operation as void*, and these functions cast it straight back, so the
    // pointer must have started out as an AsyncOperation*.
    return static_cast<AsyncOperation*>(operation)->RegisterWaitingCoroutine(resume, owner, userData, cleanup);
}
void StopWaitingForOperation(void* operation)
{
    static_cast<AsyncOperation*>(operation)->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
}
void ReleaseOperation(void* operation)
{
    static_cast<AsyncOperation*>(operation)->Release();
}
} // namespace

void InstallScriptingLoadingServices()
{
    // The static object is built on the first call and outlives the installed pointer's use;
    // calling again installs the same object.
    static ScriptingLoadingServices services;
    SetScriptingLoadingServices(&services);
    SetCoroutineOperationWait({&WaitForOperation, &StopWaitingForOperation, &ReleaseOperation});
}
