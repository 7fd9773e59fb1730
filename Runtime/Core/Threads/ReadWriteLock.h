#pragma once

#include "External/Platform/Semaphore.h"

#include <atomic>
#include <cstdint>

// A shared/exclusive lock: any number of readers, or one writer. The whole state
// lives in one 64-bit word so that taking and releasing an uncontended lock is a
// single compare-exchange; only a thread that has to wait touches a semaphore.
//   bits 0-20  readers holding the lock
//   bits 21-41 readers waiting for the writers to leave
//   bits 42-63 writers, holding or waiting
// A waiting writer holds new readers back, so writers are not starved.
class ReadWriteLock
{
public:
    ReadWriteLock() = default;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    // What the lock word says at this moment, for diagnostics and for tests that
    // wait until a thread has queued: writers holding or waiting, and readers
    // waiting for the writers to leave.
    uint64_t WriterCount() const;
    uint64_t WaitingReaderCount() const;

private:
    std::atomic<uint64_t> m_State{0};
    Semaphore m_ReadSemaphore;
    Semaphore m_WriteSemaphore;
};

class ReadLockScope
{
public:
    explicit ReadLockScope(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
    ~ReadLockScope() { m_Lock.ReadUnlock(); }
    ReadLockScope(const ReadLockScope&) = delete;
    ReadLockScope& operator=(const ReadLockScope&) = delete;

private:
    ReadWriteLock& m_Lock;
};

class WriteLockScope
{
public:
    explicit WriteLockScope(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
    ~WriteLockScope() { m_Lock.WriteUnlock(); }
    WriteLockScope(const WriteLockScope&) = delete;
    WriteLockScope& operator=(const WriteLockScope&) = delete;

private:
    ReadWriteLock& m_Lock;
};
