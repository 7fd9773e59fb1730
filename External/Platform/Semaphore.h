#pragma once

#include <semaphore.h>

// Counting semaphore starting at 0. One waiter is woken per Signal; a Signal
// with no waiter lets the next Wait return at once.
class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Wait();
    void Signal();
    // Drops pending signals. Must not be called while a thread waits.
    void Reset();

private:
    sem_t m_Handle;
};
