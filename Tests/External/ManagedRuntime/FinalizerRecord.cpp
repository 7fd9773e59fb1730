/*
 * Counts finalizer runs per token and folds each run's thread check into one flag. A single mutex
 * guards both, so a finalizer thread can record while a test thread reads. The state is
 * process-wide and carries over from test to test until ResetFinalizerRecord clears it.
 */
#include "Tests/External/ManagedRuntime/FinalizerRecord.h"

#include "External/ManagedRuntime/Runtime.h"

#include <map>
#include <mutex>

namespace RuntimeTests
{
namespace
{
std::mutex gMutex;
std::map<int32_t, int32_t> gCounts;
bool gAllOnFinalizerThread = true;
} // namespace

void RecordFinalizer(int32_t token)
{
    std::lock_guard<std::mutex> lock(gMutex);
    ++gCounts[token];
    // Between resets the flag can only go from true to false, so one run on a wrong thread is
    // remembered. Where finalizers have no thread of their own the right-hand side is true for
    // every run.
    gAllOnFinalizerThread &= ri2var::CurrentThreadIsFinalizerThread() || !ri2var::FinalizersHaveAThreadOfTheirOwn();
}

void ResetFinalizerRecord()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gCounts.clear();
    gAllOnFinalizerThread = true;
}

int32_t FinalizedCount(int32_t token)
{
    std::lock_guard<std::mutex> lock(gMutex);
    // Uses find, not operator[], so asking about a token that was not recorded gives 0 without
    // adding an entry.
    auto found = gCounts.find(token);
    return found != gCounts.end() ? found->second : 0;
}

bool AllFinalizersRanOnFinalizerThread()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gAllOnFinalizerThread;
}
} // namespace RuntimeTests
