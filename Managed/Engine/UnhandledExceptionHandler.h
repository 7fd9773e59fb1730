#pragma once

// The managed side of exceptions that nobody caught.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
struct UnhandledExceptionHandler : System::Object
{
    // Called by the script manager once the script assemblies are open.
    static void RegisterUECatcher();
    static void Describe(ri2var::ClassBuilder<UnhandledExceptionHandler>& c);
};
} // namespace RovedEngine
