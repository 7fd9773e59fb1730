#pragma once

// The managed side of exceptions that nobody caught.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine
{
namespace UnhandledExceptionHandlerCalls
{
// Ends the process when called on the main thread.
inline constexpr ri2var::InternalCall<"RovedEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()",
                                      void()>
    NativeUnhandledExceptionHandler;
} // namespace UnhandledExceptionHandlerCalls

struct UnhandledExceptionHandler : System::Object
{
    // Called by the script manager once the script assemblies are open.
    static void RegisterUECatcher();
    static void Describe(ri2var::ClassBuilder<UnhandledExceptionHandler>& c);
};
} // namespace RovedEngine
