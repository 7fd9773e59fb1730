/*
 * Keeps readers, waiting readers and writers in one atomic word and parks threads on two
 * semaphores. Each call changes the word first, then decides from the value it replaced whether to
 * wait or to wake others. Readers and writers hand the lock to each other, so neither side is
 * passed over for good.
 */
#include "Runtime/Core/Threads/ReadWriteLock.h"

namespace
{
constexpr int kReadersShift = 0;
constexpr int kWaitingReadersShift = 21;
constexpr int kWritersShift = 42;
constexpr uint64_t kFieldMask = (uint64_t(1) << 21) - 1;
constexpr uint64_t kOneReader = uint64_t(1) << kReadersShift;
constexpr uint64_t kOneWaitingReader = uint64_t(1) << kWaitingReadersShift;
constexpr uint64_t kOneWriter = uint64_t(1) << kWritersShift;

uint64_t Readers(uint64_t state)
{
    return (state >> kReadersShift) & kFieldMask;
}
uint64_t WaitingReaders(uint64_t state)
{
    return (state >> kWaitingReadersShift) & kFieldMask;
}
uint64_t Writers(uint64_t state)
{
    // The top field needs no mask, as nothing lies above it.
    return state >> kWritersShift;
}
} // namespace

uint64_t ReadWriteLock::WriterCount() const
{
    return Writers(m_State.load(std::memory_order_acquire));
}

uint64_t ReadWriteLock::WaitingReaderCount() const
{
    return WaitingReaders(m_State.load(std::memory_order_acquire));
}

void ReadWriteLock::ReadLock()
{
    uint64_t old = m_State.load(std::memory_order_relaxed);
    uint64_t desired;
    do
    {
        desired = old;
        if (Writers(old) == 0)
            desired += kOneReader;
        else
            desired += kOneWaitingReader;
    } while (!m_State.compare_exchange_weak(old, desired, std::memory_order_acquire, std::memory_order_relaxed));

    // After the exchange succeeds, old is the value it replaced, so this test matches the branch
    // that chose the counter.
    if (Writers(old) != 0)
        m_ReadSemaphore.Wait();
}

void ReadWriteLock::ReadUnlock()
{
    uint64_t old = m_State.fetch_sub(kOneReader, std::memory_order_release);
    // Only the last reader out wakes a writer.
    if (Readers(old) == 1 && Writers(old) != 0)
        m_WriteSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    uint64_t old = m_State.fetch_add(kOneWriter, std::memory_order_acquire);
    if (Readers(old) != 0 || Writers(old) != 0)
        m_WriteSemaphore.Wait();
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t old = m_State.load(std::memory_order_relaxed);
    uint64_t desired;
    uint64_t movedReaders;
    do
    {
        // With 2 writers and 3 waiting readers, the new word holds 1 writer and 3 readers. The
        // three signals below release those readers, and the last of them to unlock signals the
        // remaining writer.
        desired = old - kOneWriter;
        movedReaders = WaitingReaders(old);
        if (movedReaders != 0)
        {
            desired &= ~(kFieldMask << kWaitingReadersShift);
            desired += movedReaders * kOneReader;
        }
    } while (!m_State.compare_exchange_weak(old, desired, std::memory_order_release, std::memory_order_relaxed));

    if (movedReaders != 0)
    {
        for (uint64_t i = 0; i < movedReaders; ++i)
            m_ReadSemaphore.Signal();
    }
    else if (Writers(old) > 1)
    {
        m_WriteSemaphore.Signal();
    }
}
