#include "Runtime/CloudServices/CloudDeviceFacts.h"

#include "External/Platform/SystemInfo.h"

#include <atomic>
#include <sys/utsname.h>

namespace
{
std::atomic<CloudDeviceFactsSource> gSource{nullptr};
} // namespace

void SetCloudDeviceFactsSource(CloudDeviceFactsSource source)
{
    gSource.store(source);
}

CloudDeviceFacts GetCloudDeviceFacts()
{
    const CloudDeviceFactsSource source = gSource.load();
    return source != nullptr ? source() : GetProcessDeviceFacts();
}

CloudDeviceFacts GetProcessDeviceFacts()
{
    CloudDeviceFacts facts;
    utsname system{};
    if (uname(&system) == 0)
    {
        facts.os = std::string(system.sysname) + " " + system.release;
        facts.cpu = system.machine;
        facts.model = system.machine;
    }
    if (facts.cpu.empty())
        facts.cpu = "UNKNOWN";
    facts.cpuCount = GetCPUCount();
    facts.ramMB = GetPhysicalMemoryMB();
    return facts;
}
