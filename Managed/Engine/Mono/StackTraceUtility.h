#pragma once

// RovedEngine.StackTraceUtility: turns managed call stacks and exceptions into the
// text the engine attaches to log records, and cleans the runtime's own stack
// traces. The engine calls ExtractStackTrace, ExtractStringFromExceptionInternal,
// PostprocessStacktrace and SetProjectFolder by name.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Diagnostics.h"

namespace RovedEngine
{
struct StackTraceUtility : System::Object
{
    // The path prefix cut from file names; empty until SetProjectFolder.
    static inline System::String* s_ProjectRoot; // static storage: seen by the collector

    static void SetProjectFolder(System::String* folder);
    // The current managed stack without this member's own frame.
    static System::String* ExtractStackTrace();
    // One line per frame: "Namespace.Type:Method(ParamType,ParamType)", followed by
    // " (at File:Line)" when the frame has a file.
    static System::String* FormatStackTrace(System::Diagnostics::StackTrace* stackTrace);
    // message: the innermost exception's "Type: message" line; stackTrace: the
    // chain's traces, innermost first, each outer one under "Rethrow as <line>",
    // then the current stack.
    static void ExtractStringFromExceptionInternal(System::Object* exception, System::String*& message,
                                                   System::String*& stackTrace);
    // The runtime's stack-trace text cleaned line by line; with strip, runtime-internal
    // frames and the engine's own location lines go too.
    static System::String* PostprocessStacktrace(System::String* text, bool strip);
    // True when the text (a string) starts like a runtime-internal frame.
    static bool IsSystemFrameLine(System::Object* value);

    static void Describe(ri2var::ClassBuilder<StackTraceUtility>& c);
};
} // namespace RovedEngine
