#include "Runtime/PlatformServices/PlatformServices.h"

#include <cstdio>
#include <unistd.h>

namespace
{
IPlatformServices s_NeutralPlatformServices;
IPlatformServices* s_PlatformServices = nullptr;
} // namespace

// What was logged must reach its reader before the process goes: an uncaught
// exception's report is the last line anyone sees.
void IPlatformServices::TerminateProcessNow()
{
    std::fflush(nullptr);
    _exit(1);
}

void SetPlatformServices(IPlatformServices* services)
{
    s_PlatformServices = services;
}

IPlatformServices& GetPlatformServices()
{
    return s_PlatformServices != nullptr ? *s_PlatformServices : s_NeutralPlatformServices;
}
