// Internal calls of RovedEngine.SystemInfo backed by the platform and the graphics
// capabilities.

#include "External/Platform/SystemInfo.h"
#include "Managed/Engine/Graphics/SystemInfo.h"
#include "Runtime/Graphics/GraphicsBindings.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
int32_t SystemInfo_get_systemMemorySize()
{
    return GetPhysicalMemoryMB();
}

// Whole megabytes, truncated.
int32_t SystemInfo_get_graphicsMemorySize()
{
    return int32_t(GetGraphicsCapabilities().graphicsMemorySizeMB);
}
} // namespace

void RegisterSystemInfoInternalCalls()
{
    RegisterInternalCall(RovedEngine::SystemInfoCalls::get_systemMemorySize, &SystemInfo_get_systemMemorySize);
    RegisterInternalCall(RovedEngine::SystemInfoCalls::get_graphicsMemorySize, &SystemInfo_get_graphicsMemorySize);
}
