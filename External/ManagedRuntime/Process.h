#pragma once

#include "External/ManagedRuntime/ClassLibrary.h"

namespace System::Diagnostics
{
// The running process (Process.GetCurrentProcess()): its id and when it started.
struct Process : Object
{
    static Process* GetCurrentProcess();
    int32_t get_Id();
    // A local time, the kind DateTime.Now gives; taken as the program's statics
    // are made, before anything of the program runs.
    DateTime get_StartTime();
    static void Describe(ri2var::ClassBuilder<Process>& c);
};
} // namespace System::Diagnostics
