/*
 * Holds the one block of engine event lists and logs a refused registration as a fatal error.
 */
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

namespace
{
constinit GlobalCallbacks gGlobalCallbacks;
}

GlobalCallbacks& GetGlobalCallbacks()
{
    return gGlobalCallbacks;
}

void ReportCallbackRegistrationFailure()
{
    LogMessage("Callback registration failed. Increase kMaxCallback.", 0, __FILE__, __LINE__, kLogModeFatalError);
}
