/*
 * Starts a pthread on a wrapper that prepares the temporary allocator and name, runs the entry
 * function and cleans up. Quitting is cooperative: Join or SignalQuit sets a flag that the entry
 * function has to poll. A priority set before Start is kept and applied once the thread exists.
 */
#include "Runtime/Core/Threads/Thread.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sched.h>

namespace
{
constexpr size_t kMaxPlatformThreadName = 15;
}

void SetCurrentThreadName(const char* name)
{
    // Looked up at run time, as the call may be missing; then the thread stays unnamed.
    using SetName = int (*)(pthread_t, const char*);
    static SetName setName = reinterpret_cast<SetName>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    if (setName == nullptr || name == nullptr)
        return;
    char cut[kMaxPlatformThreadName + 1];
    std::strncpy(cut, name, kMaxPlatformThreadName);
    // strncpy writes no terminator when the name fills all 15 characters, so it is added here.
    cut[kMaxPlatformThreadName] = '\0';
    setName(pthread_self(), cut);
}

void* Thread::RunThreadWrapper(void* argument)
{
    auto* self = static_cast<Thread*>(argument);
    GetMemoryManager().SetupThreadTempAllocator(self->m_TempAllocatorSize);
    if (self->m_Name != nullptr)
        SetCurrentThreadName(self->m_Name);
    void* result = self->m_Entry(self->m_UserData);
    // Cleared before the allocator is released, so IsRunning can be false while the thread is
    // still finishing; only Join waits for its real end.
    self->m_Running.store(false, std::memory_order_seq_cst);
    GetMemoryManager().ReleaseThreadTempAllocator();
    return result;
}

bool Thread::Start(EntryFunction entry, void* userData, uint32_t stackSize, int32_t processorMask)
{
    m_QuitRequested.store(false, std::memory_order_seq_cst);
    m_Entry = entry;
    m_UserData = userData;
    m_ProcessorMask = processorMask;
    // Set before pthread_create, because a short thread may finish and store false before that
    // call returns here.
    m_Running.store(true, std::memory_order_seq_cst);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize);
    int error = pthread_create(&m_Thread, &attributes, &RunThreadWrapper, this);
    pthread_attr_destroy(&attributes);
    if (error != 0)
    {
        m_Running.store(false);
        return false;
    }
    m_HasThread = true;

    int policy;
    sched_param parameters;
    // Remembers the priority the thread began with, which MapPriority later uses as the meaning of
    // kNormalPriority.
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0)
        m_InitialPriority = parameters.sched_priority;
    if (m_Priority != kNormalPriority)
        ApplyPriority();
    return true;
}

void Thread::Join(bool signal)
{
    // Makes Join harmless on a thread that never started or was already joined.
    if (!m_HasThread)
        return;
    if (m_Running.load() && signal)
        SignalQuit();
    const bool joinsItself = pthread_equal(m_Thread, pthread_self()) != 0;
    if (joinsItself)
        ErrorString(Format("***Thread '%s' tried to join itself!***", m_Name != nullptr ? m_Name : ""));
    // A thread cannot join itself (the system would answer EDEADLK). The handle
    // stays, so that another thread can still join this one and free it.
    ROVED_CHECK_VOID(!joinsItself, "Error joining threads: %d", EDEADLK);
    int error = pthread_join(m_Thread, nullptr);
    if (error != 0)
        ErrorString(Format("Error joining threads: %d", error));
    m_HasThread = false;
    m_Thread = pthread_t{};
    m_Running.store(false);
}

void Thread::SignalQuit()
{
    m_QuitRequested.store(true, std::memory_order_seq_cst);
}

void Thread::SetPriority(int32_t priority)
{
    m_Priority = priority;
    // Without a live thread the value is only stored, and Start applies it.
    if (m_Running.load() && m_HasThread)
        ApplyPriority();
}

int Thread::MapPriority(int32_t priority, int minimum, int maximum, int initial)
{
    switch (priority)
    {
    case kHighestPriority:
        return maximum;
    case kNormalPriority:
        return initial;
    case kBelowNormalPriority:
        // Halfway between minimum and initial, rounded down: range 1 to 99 with initial 50 gives 1
        // + 49 / 2 = 25.
        return minimum + (initial - minimum) / 2;
    // kLowPriority lands here, as does any value without a case of its own.
    default:
        return minimum;
    }
}

void Thread::ApplyPriority()
{
    int policy;
    sched_param parameters;
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        return;
    int target = MapPriority(m_Priority, sched_get_priority_min(policy), sched_get_priority_max(policy),
                             m_InitialPriority);
    // Under a policy whose range is 0 to 0, such as SCHED_OTHER on Linux, every priority maps to 0
    // and the call ends here.
    if (target == parameters.sched_priority)
        return;
    parameters.sched_priority = target;
    pthread_setschedparam(m_Thread, policy, &parameters);
}
