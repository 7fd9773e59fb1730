#pragma once

// The managed side of exceptions that nobody caught: the chain is logged, then the
// engine decides whether the process ends.

#include "External/ManagedRuntime/AppDomain.h"
#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine
{
namespace UnhandledExceptionHandlerCalls
{
// Returns on any thread but the main thread; ends the process on the main thread.
inline constexpr ri2var::InternalCall<"RovedEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()",
                                      void()>
    NativeUnhandledExceptionHandler;
} // namespace UnhandledExceptionHandlerCalls

struct UnhandledExceptionHandler : System::Object
{
    // Called by the script manager once the script assemblies are open: joins the
    // current domain's unhandled-exception event.
    static void RegisterUECatcher();
    static void OnUnhandledException(System::Object* sender, System::UnhandledExceptionEventArgs* args);
    // One error per exception of the chain, the outermost under `title`, every inner
    // one under the inner-exception title.
    static void LogExceptionChain(System::String* title, System::Exception* exception);
    static void NativeUnhandledExceptionHandler() { UnhandledExceptionHandlerCalls::NativeUnhandledExceptionHandler(); }

    static void Describe(ri2var::ClassBuilder<UnhandledExceptionHandler>& c);
};
} // namespace RovedEngine
