#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

// A platform thread with a name, a priority, a quit flag the body polls, and its
// own label-1 stack allocator. Every engine thread is created through it.
class Thread
{
public:
    using EntryFunction = void* (*)(void* userData);

    enum Priority : int32_t
    {
        kLowPriority = 0,
        kBelowNormalPriority = 1,
        kNormalPriority = 2,
        kHighestPriority = 4,
    };

    Thread() = default;
    ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0 = platform default; the processor mask is stored, not applied.
    // False when the platform could not create the thread.
    bool Start(EntryFunction entry, void* userData, uint32_t stackSize = 0, int32_t processorMask = -1);
    // Joins the thread; with signal, asks it to quit first.
    void Join(bool signal = true);
    void SignalQuit();
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_seq_cst); }
    bool IsRunning() const { return m_Running.load(std::memory_order_seq_cst); }

    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return m_Priority; }
    // Names longer than the platform allows are cut, not refused.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    void SetTempAllocatorSize(uint64_t size) { m_TempAllocatorSize = size; }

    // The scheduler priority a priority maps to, given the policy's range and the
    // thread's initial priority.
    static int MapPriority(int32_t priority, int minimum, int maximum, int initial);

    static constexpr uint64_t kDefaultTempAllocatorSize = 0x10000;

private:
    static void* RunThreadWrapper(void* self);
    void ApplyPriority();

    pthread_t m_Thread{};
    bool m_HasThread = false;
    int m_InitialPriority = 0;
    int32_t m_ProcessorMask = -1;
    void* m_UserData = nullptr;
    EntryFunction m_Entry = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    int32_t m_Priority = kNormalPriority;
    uint64_t m_TempAllocatorSize = kDefaultTempAllocatorSize;
    const char* m_Name = nullptr;
};

// Names the calling thread; Linux allows 15 characters, longer names are cut.
void SetCurrentThreadName(const char* name);
