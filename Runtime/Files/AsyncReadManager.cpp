/*
 * Serves file requests on one background thread. Request puts a pointer to the caller's command in
 * a queue under the mutex and signals; Run swaps the whole queue out and performs the commands in
 * order without holding the mutex, and Complete publishes the status that WaitDone looks for.
 * While the thread runs, it alone touches the open files, so they need no lock, and closing one is
 * a queued command like a read.
 */
#include "Runtime/Files/AsyncReadManager.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
constexpr int kOpenFileSlots = 5;
// Reads of one block take a few microseconds, less than waking a sleeping thread.
// Both sides poll this many pause rounds (some tens of microseconds) before they
// block, so that a reader streaming a file block after block rarely sleeps.
constexpr int kSpinRounds = 1000;

class AsyncReader
{
public:
    AsyncReader() : m_Queue(kMemDynamicArray), m_Batch(kMemFile)
    {
        m_Queue.reserve(16);
        m_Batch.reserve(16);
        m_Thread.SetName("AsyncReadManager");
        // The thread uses the members at once, so it is started only here, when all of them have
        // been constructed.
        m_Thread.Start(&ThreadEntry, this);
    }

    ~AsyncReader()
    {
        m_Thread.SignalQuit();
        // The reader may be asleep on the semaphore; without this signal it would not get to see
        // the quit flag and Join would hang.
        m_WorkSemaphore.Signal();
        m_Thread.Join(false);
        CloseAllFiles();
    }

    void Request(AsyncReadCommand& command)
    {
        // The status must be set before the reader can take the command. Stored after the push and
        // without the lock, kQueued could overwrite the result of a command already completed, and
        // its requester would wait forever.
        MutexLock lock(m_Mutex);
        command.status.store(AsyncReadCommand::kQueued, std::memory_order_relaxed);
        m_Queue.push_back(&command);
        m_Pending.fetch_add(1, std::memory_order_release);
        m_WorkSemaphore.Signal();
    }

    void WaitDone(AsyncReadCommand& command)
    {
        for (int spin = 0; spin < kSpinRounds; ++spin)
        {
            if (command.status.load(std::memory_order_acquire) != AsyncReadCommand::kQueued)
                return;
            CpuYield();
        }
        {
            // Complete reads waiting and stores the status under this same mutex. So either the
            // final status is seen here, or Complete sees waiting set and signals; a wake-up
            // cannot be lost in between.
            MutexLock lock(m_Mutex);
            if (command.status.load(std::memory_order_relaxed) != AsyncReadCommand::kQueued)
                return;
            command.waiting = true;
        }
        command.semaphore.Wait();
        // Complete signals while it holds the mutex. Taking it here keeps the requester from
        // returning, and perhaps freeing the command with its semaphore, before Complete has let
        // go of it.
        MutexLock lock(m_Mutex);
        command.waiting = false;
    }

private:
    struct OpenFileSlot
    {
        File file;
        std::string path;
        int32_t stamp = 0;
    };

    static void* ThreadEntry(void* self)
    {
        static_cast<AsyncReader*>(self)->Run();
        return nullptr;
    }

    void Run()
    {
        while (!m_Thread.IsQuitSignaled())
        {
            for (int spin = 0; spin < kSpinRounds && m_Pending.load(std::memory_order_acquire) == 0; ++spin)
                CpuYield();
            // There is one signal for each command, but a pass takes the whole queue. Three
            // commands queued together are served in one pass, and the two signals left over cause
            // two passes with an empty batch. m_Pending only cuts the polling short.
            m_WorkSemaphore.Wait();
            {
                MutexLock lock(m_Mutex);
                // m_Batch is empty at this point, so the swap leaves an empty queue. Requesters
                // can go on queueing while the batch is read without the lock.
                m_Batch.swap(m_Queue);
                m_Pending.store(0, std::memory_order_relaxed);
            }
            for (AsyncReadCommand* command : m_Batch)
                Complete(*command, Perform(*command));
            m_Batch.clear();
        }
    }

    int32_t Perform(AsyncReadCommand& command)
    {
        switch (command.kind)
        {
        case AsyncReadCommand::kCloseAllFiles:
            CloseAllFiles();
            return AsyncReadCommand::kDone;
        case AsyncReadCommand::kCloseFile:
            for (OpenFileSlot& slot : m_Slots)
            {
                if (slot.path == command.path)
                {
                    slot.file.Close();
                    slot.path.clear();
                }
            }
            return AsyncReadCommand::kDone;
        case AsyncReadCommand::kRead:
        {
            File* file = LookUp(command.path);
            if (file == nullptr)
                return AsyncReadCommand::kFailed;
            uint64_t count = file->ReadAt(command.offset, command.buffer, command.size);
            // A short read is a failure: 100 bytes out of 4096 requested gives kFailed.
            return count == command.size ? AsyncReadCommand::kDone : AsyncReadCommand::kFailed;
        }
        default:
            return AsyncReadCommand::kFailed;
        }
    }

    void Complete(AsyncReadCommand& command, int32_t status)
    {
        MutexLock lock(m_Mutex);
        // Once the status says done, a requester that did not block may return and
        // free the command: nothing of it may be touched after the store, unless
        // its requester is blocked on the semaphore and so cannot have left yet.
        bool requesterBlocked = command.waiting;
        command.status.store(status, std::memory_order_release);
        if (requesterBlocked)
            command.semaphore.Signal();
    }

    // The open file of the path: a cached one, or newly opened in the least
    // recently used slot.
    File* LookUp(const std::string& path)
    {
        ++m_UseCounter;
        for (OpenFileSlot& slot : m_Slots)
        {
            if (slot.path == path && slot.file.IsOpen())
            {
                slot.stamp = m_UseCounter;
                return &slot.file;
            }
        }

        // With stamps 7, 3, 9, 5, 6 the second slot is replaced and gets stamp 10. On equal stamps
        // the first slot wins, so a new reader, with all stamps 0, fills the slots from the front.
        OpenFileSlot* oldest = &m_Slots[0];
        for (OpenFileSlot& slot : m_Slots)
        {
            if (slot.stamp < oldest->stamp)
                oldest = &slot;
        }
        oldest->file.Close();
        if (oldest->file.OpenPath(path.c_str(), kFileReadMode))
        {
            oldest->stamp = m_UseCounter;
            oldest->path = path;
            return &oldest->file;
        }
        ErrorString(Format("Could not open file %s for read", path.c_str()));
        // Stamps of opened files start at 1, so 0 makes this slot the next one to be reused.
        oldest->stamp = 0;
        oldest->path.clear();
        return nullptr;
    }

    void CloseAllFiles()
    {
        for (OpenFileSlot& slot : m_Slots)
        {
            slot.file.Close();
            slot.path.clear();
        }
    }

    Mutex m_Mutex;
    std::atomic<int32_t> m_Pending{0};        // commands queued since the last batch
    dynamic_array<AsyncReadCommand*> m_Queue; // guarded by m_Mutex
    dynamic_array<AsyncReadCommand*> m_Batch; // reader thread only
    Semaphore m_WorkSemaphore;
    Thread m_Thread;
    OpenFileSlot m_Slots[kOpenFileSlots]; // reader thread only
    int32_t m_UseCounter = 0;
};

AsyncReader* gAsyncReader;

void FailAtOnce(AsyncReadCommand& command)
{
    command.status.store(AsyncReadCommand::kFailed, std::memory_order_release);
}
} // namespace

void AsyncReadManager::Request(AsyncReadCommand& command)
{
    // Without a reader the command gets its final status here, so that a WaitDone after it has
    // nothing to wait for.
    if (gAsyncReader == nullptr)
    {
        FailAtOnce(command);
        return;
    }
    gAsyncReader->Request(command);
}

void AsyncReadManager::WaitDone(AsyncReadCommand& command)
{
    if (gAsyncReader != nullptr)
        gAsyncReader->WaitDone(command);
}

void AsyncReadManager::CloseFile(const std::string& path)
{
    AsyncReadCommand command;
    command.path = path;
    command.kind = AsyncReadCommand::kCloseFile;
    // Commands are served in order, so reads of this path queued earlier have finished by the time
    // the handle is closed. The command lives on this stack frame, which is why the wait must
    // follow.
    Request(command);
    WaitDone(command);
}

void CreateAsyncReadManager()
{
    if (gAsyncReader == nullptr)
        gAsyncReader = NewWithLabel<AsyncReader>(kMemFile);
}

void DestroyAsyncReadManager()
{
    DeleteWithLabel(gAsyncReader, kMemFile);
    gAsyncReader = nullptr;
}

bool IsAsyncReadManagerCreated()
{
    return gAsyncReader != nullptr;
}
