#pragma once

#include <atomic>
#include <cstdint>

class Object;

// What the loading operations ask of the graphics device and of the
// procedural-material system. Those subsystems install their side; until then
// nothing is uploaded asynchronously and no procedural work is waited for.

// An asynchronous upload in flight: opaque to the loader; the manager answers
// whether it still runs.
struct AsyncUploadRequest
{
    void* request = nullptr;
    uint64_t ticket = 0;
};

class IAsyncUploadManager
{
public:
    virtual ~IAsyncUploadManager() = default;
    // Advances the uploads by the current quality level's time slice (main thread).
    virtual void Step() = 0;
    // False for objects without an asynchronous upload.
    virtual bool RequestUpload(Object& object, AsyncUploadRequest& request) = 0;
    // True while the request still carries the ticket (the upload has not finished).
    virtual bool IsRequestPending(const AsyncUploadRequest& request) = 0;
};
void SetAsyncUploadManager(IAsyncUploadManager* manager);
IAsyncUploadManager* GetAsyncUploadManager();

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
