#pragma once

#include <cstdint>

// The ordered table of static initialise and cleanup pairs. Engine-wide objects
// are created and destroyed through it in a controlled order instead of the order
// in which the C++ runtime happens to construct static objects.
using StaticInitFunction = void (*)(void* userData);

static constexpr int kMaxStaticInitializations = 400;

// Appends an entry; the 401st registration reports the overflow and ends the
// process with status -1.
void RegisterStaticInitAndCleanup(StaticInitFunction init, StaticInitFunction cleanup, int32_t order,
                                  void* userData = nullptr);

template <typename T>
T RegisterStaticInitAndCleanupAt(T object, StaticInitFunction init, StaticInitFunction cleanup, int32_t order,
                                 void* userData = nullptr)
{
    RegisterStaticInitAndCleanup(init, cleanup, order, userData);
    return object;
}

// Sorts by order (lower first) and runs every init not yet run; entries added
// while it runs are run too.
void ExecuteInitializations();
// Runs every cleanup from the last entry to the first, whether or not its init ran.
void ExecuteCleanup();

int GetStaticInitializationCount();
