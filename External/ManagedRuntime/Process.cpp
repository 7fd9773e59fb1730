// System.Diagnostics.Process: the running process.

#include "External/ManagedRuntime/Process.h"

#include "External/ManagedRuntime/IO.h"

#include <ctime>
#include <unistd.h>

using namespace ri2var;

namespace System::Diagnostics
{
namespace
{
const timespec kProcessStart = []
{
    // Zeroed first, so a failed clock read leaves the Unix epoch instead of indeterminate values.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();
} // namespace

Process* Process::GetCurrentProcess()
{
    // Each call makes a new object, so two results are equal in what they report but not the same
    // reference.
    return New<Process>();
}

int32_t Process::get_Id()
{
    return int32_t(::getpid());
}

DateTime Process::get_StartTime()
{
    // Converts the stored instant on each call; the clock is not read again.
    return System::LocalDateTimeFromUnix(int64_t(kProcessStart.tv_sec), int64_t(kProcessStart.tv_nsec));
}

void Process::Describe(ClassBuilder<Process>& c)
{
    using Self = Process;
    c.Name("System.Diagnostics", "Process")
        .RI2VAR_METHOD(GetCurrentProcess)
        .RI2VAR_METHOD(get_Id);
}
} // namespace System::Diagnostics
