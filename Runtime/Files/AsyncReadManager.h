#pragma once

#include "External/Platform/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <string>

// One read (or close) request to the asynchronous file reader. Owned by the
// requester, which must not free it before it has completed; it may be requested
// again once it has.
struct AsyncReadCommand
{
    enum Status : int32_t
    {
        kDone = 0,
        kQueued = 1, // queued or running
        kFailed = 2,
    };
    enum Kind : int32_t
    {
        kRead = 0,
        kCloseFile = 1, // close the reader's handle of this path
        kCloseAllFiles = 2,
    };

    std::string path;
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    std::atomic<int32_t> status{kDone};
    int32_t kind = kRead;
    bool waiting = false;
    Semaphore semaphore;
};

// The engine's asynchronous file reader: one thread, "AsyncReadManager", that
// serves read requests in order against a cache of the five most recently used
// open files. Request, WaitDone and CloseFile may be called from any thread; only
// the reader's thread touches the open files.
namespace AsyncReadManager
{
// Queues the command (status kQueued) and returns at once.
void Request(AsyncReadCommand& command);
// Blocks until the command has completed; returns at once when it has.
void WaitDone(AsyncReadCommand& command);
// Closes the reader's handle of the path before the caller touches the file.
void CloseFile(const std::string& path);
} // namespace AsyncReadManager

// The single reader is created during engine initialisation and destroyed at
// cleanup. Without it, requests fail at once.
void CreateAsyncReadManager();
void DestroyAsyncReadManager();
bool IsAsyncReadManagerCreated();
