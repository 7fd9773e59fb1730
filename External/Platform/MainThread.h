#pragma once

#include <pthread.h>

// The thread the program runs its frames on: the engine marks it as it starts,
// and the platform's application kit runs only there.
void SetCurrentThreadAsMainThread();
bool CurrentThreadIsMainThread();
// A default-constructed ID until a thread is marked.
pthread_t GetMainThreadID();
