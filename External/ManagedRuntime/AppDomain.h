#pragma once

// System.AppDomain: the one application domain's unhandled-exception event, and
// the event's record and delegate type.

#include "External/ManagedRuntime/Delegates.h"

namespace System
{
struct EventArgs : Object
{
    static void Describe(ri2var::ClassBuilder<EventArgs>& c);
};

struct UnhandledExceptionEventArgs : EventArgs
{
    Object* _exception;
    bool _isTerminating;

    void Ctor(Object* exception, bool isTerminating)
    {
        _exception = exception;
        _isTerminating = isTerminating;
    }
    // Whatever was thrown; not necessarily an exception.
    Object* get_ExceptionObject() { return _exception; }
    bool get_IsTerminating() { return _isTerminating; }
    static void Describe(ri2var::ClassBuilder<UnhandledExceptionEventArgs>& c);
};

struct UnhandledExceptionEventHandler : MulticastDelegate
{
    void Invoke(Object* sender, UnhandledExceptionEventArgs* args)
    {
        ri2var::InvokeDelegate<void, Object*, UnhandledExceptionEventArgs*>(this, sender, args);
    }
    static void Describe(ri2var::ClassBuilder<UnhandledExceptionEventHandler>& c);
};

struct AppDomain : Object
{
    UnhandledExceptionEventHandler* UnhandledException;

    static inline AppDomain* s_CurrentDomain; // static storage: seen by the collector

    static AppDomain* get_CurrentDomain();
    void add_UnhandledException(UnhandledExceptionEventHandler* handler);
    void remove_UnhandledException(UnhandledExceptionEventHandler* handler);
    static void Describe(ri2var::ClassBuilder<AppDomain>& c);
};
} // namespace System

namespace ri2var
{
// Runs the current domain's unhandled-exception handlers for an exception that
// nothing caught on the calling thread (the thread is terminating). Does nothing
// without handlers.
void ReportUnhandledException(System::Object* exception);
} // namespace ri2var
