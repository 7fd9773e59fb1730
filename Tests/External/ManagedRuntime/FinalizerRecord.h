#pragma once

#include <cstdint>

namespace RuntimeTests
{
// What the test finalizer saw: the token of the last object finalized, how many
// ran, and whether each ran on the runtime's finalizer thread (where the build
// has one).
void RecordFinalizer(int32_t token);
void ResetFinalizerRecord();
int32_t FinalizedCount(int32_t token);
bool AllFinalizersRanOnFinalizerThread();
} // namespace RuntimeTests
