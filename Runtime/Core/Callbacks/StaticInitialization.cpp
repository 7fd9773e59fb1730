/*
 * Keeps a fixed table of init and cleanup functions. ExecuteInitializations sorts it by ascending
 * order and runs each init once; ExecuteCleanup walks the same table backwards, so later entries
 * are torn down first.
 */
#include "Runtime/Core/Callbacks/StaticInitialization.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
struct StaticInitEntry
{
    int32_t order;
    void* userData;
    StaticInitFunction init;
    StaticInitFunction cleanup;
    bool done;
};

// Zero-initialised static storage: filled by static constructors before main.
StaticInitEntry gEntries[kMaxStaticInitializations];
int gCount;
} // namespace

void RegisterStaticInitAndCleanup(StaticInitFunction init, StaticInitFunction cleanup, int32_t order, void* userData)
{
    if (gCount == kMaxStaticInitializations)
    {
        // This can happen before main, when logging is not yet usable; say why we stop.
        std::fprintf(stderr, "Static initialisation table is full (%d entries); cannot register more.\n",
                     kMaxStaticInitializations);
        std::fflush(stderr);
        std::fflush(stdout);
        std::_Exit(-1);
    }
    gEntries[gCount++] = StaticInitEntry{order, userData, init, cleanup, false};
}

void ExecuteInitializations()
{
    // The sort is not stable: entries with equal order may run in either sequence.
    std::sort(gEntries, gEntries + gCount,
              [](const StaticInitEntry& a, const StaticInitEntry& b) { return a.order < b.order; });
    // The count is read again on each pass, so an entry registered by an init runs in this same
    // walk, last, whatever its order.
    for (int i = 0; i < gCount; ++i)
    {
        StaticInitEntry& entry = gEntries[i];
        if (entry.init != nullptr && !entry.done)
        {
            // Marked before the call, so a repeated or nested run skips this entry.
            entry.done = true;
            entry.init(entry.userData);
        }
    }
}

void ExecuteCleanup()
{
    for (int i = gCount - 1; i >= 0; --i)
    {
        if (gEntries[i].cleanup != nullptr)
            gEntries[i].cleanup(gEntries[i].userData);
    }
}

int GetStaticInitializationCount()
{
    return gCount;
}
