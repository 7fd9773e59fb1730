#include "External/Platform/Semaphore.h"

#include <cerrno>

Semaphore::Semaphore()
{
    sem_init(&m_Handle, 0, 0);
}

Semaphore::~Semaphore()
{
    sem_destroy(&m_Handle);
}

void Semaphore::Wait()
{
    // A signal handler may interrupt the wait; that is not a wake-up.
    while (sem_wait(&m_Handle) != 0 && errno == EINTR)
    {
    }
}

void Semaphore::Signal()
{
    sem_post(&m_Handle);
}

void Semaphore::Reset()
{
    sem_destroy(&m_Handle);
    sem_init(&m_Handle, 0, 0);
}
