#include "Managed/Engine/UnhandledExceptionHandler.h"

using namespace ri2var;

namespace RovedEngine
{
void UnhandledExceptionHandler::RegisterUECatcher()
{
    // Managed code runs only inside the engine's invocations, each of which catches
    // and logs what it throws: the runtime has no unhandled-exception event to join.
}

void UnhandledExceptionHandler::Describe(ClassBuilder<UnhandledExceptionHandler>& c)
{
    using Self = UnhandledExceptionHandler;
    c.Name("RovedEngine", "UnhandledExceptionHandler").Abstract().Sealed().RI2VAR_METHOD(RegisterUECatcher);
}
} // namespace RovedEngine
