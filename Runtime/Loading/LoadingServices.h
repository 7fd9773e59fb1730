#pragma once

#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <atomic>
#include <cstdint>

class Object;

// What the loading operations ask of the graphics device, of the
// procedural-material system and of the scripting layer. Those subsystems install
// their side; until then nothing is uploaded asynchronously, no procedural work is
// waited for, and managed code takes no part in loading (see below).

// An asynchronous upload in flight: opaque to the loader; the manager answers
// whether it still runs.
struct AsyncUploadRequest
{
    void* request = nullptr;
    uint64_t ticket = 0;
};

class IAsyncUploadService
{
public:
    virtual ~IAsyncUploadService() = default;
    // Advances the uploads by the current quality level's time slice (main thread).
    virtual void Step() = 0;
    // False for objects without an asynchronous upload.
    virtual bool RequestUpload(Object& object, AsyncUploadRequest& request) = 0;
    // True while the request still carries the ticket (the upload has not finished).
    virtual bool IsRequestPending(const AsyncUploadRequest& request) = 0;
};
void SetAsyncUploadService(IAsyncUploadService* service);
IAsyncUploadService* GetAsyncUploadService();

class ISubstanceSystem
{
public:
    virtual ~ISubstanceSystem() = default;
    virtual bool IsBusy() = 0;
    // Integrates finished work on the main thread.
    virtual void Integrate(int32_t flags) = 0;
    // Counted up by every load operation's Perform, never down.
    std::atomic<int32_t> loadOperationCount{0};
};
void SetSubstanceSystem(ISubstanceSystem* system);
ISubstanceSystem* GetSubstanceSystem();

// A single scene change first hides the platform's on-screen keyboard when it is
// shown; the platform layer installs how (without one nothing happens).
using OnScreenKeyboardHider = void (*)();
void SetOnScreenKeyboardHider(OnScreenKeyboardHider hide);
void HideOnScreenKeyboard();

// What loading asks of the scripting layer. The preload thread joins the scripting
// domain, because loads may run managed constructors; the unused-asset collection
// follows what script components and managed code keep alive, and gives each
// script component it unloads its last call. Without it the preload thread stays
// outside managed code, script components are walked like any other object and
// go without the call.
struct ManagedReferenceScan; // one collection's scan, opaque to loading
class IScriptingLoadingServices
{
public:
    using MarkFunction = void (*)(int32_t instanceID, void* collector);

    virtual ~IScriptingLoadingServices() = default;

    // ---- The preload thread ----
    // Main thread, as the preload thread starts: the domain it joins; null for none.
    virtual ScriptingDomainPtr GetDomain() = 0;
    virtual void AttachCurrentThread(ScriptingDomainPtr domain) = 0;
    // As the preload thread ends: leaves the domain when it joined one.
    virtual void DetachCurrentThread() = 0;

    // ---- The unused-asset collection ----
    // Starts following what managed code keeps alive (capacity: the number of
    // candidates); every engine object found reaches mark with its instance ID.
    virtual ManagedReferenceScan* BeginManagedScan(int32_t capacity, MarkFunction mark, void* collector) = 0;
    virtual void ScanManagedStatics(ManagedReferenceScan& scan) = 0;
    // What a script component keeps alive: its script (marked), its managed wrapper
    // and the enumerators of its coroutines, oldest first.
    virtual void ScanScriptComponent(ManagedReferenceScan& scan, Object& behaviour) = 0;
    // Ends the scan and frees it.
    virtual void FinishManagedScan(ManagedReferenceScan* scan) = 0;
    // A script component's last call before it is unloaded (a scriptable object's OnDisable).
    virtual void CallOnDisableBeforeUnload(Object& behaviour) = 0;
};
void SetScriptingLoadingServices(IScriptingLoadingServices* services);
IScriptingLoadingServices* GetScriptingLoadingServices();
