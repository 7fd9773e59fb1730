// Internal calls of RovedEngine.SystemInfo backed by the graphics capabilities.

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
// Whole megabytes, truncated.
int32_t SystemInfo_get_graphicsMemorySize()
{
    return int32_t(GetGraphicsCapabilities().graphicsMemorySizeMB);
}
} // namespace

void RegisterSystemInfoInternalCalls()
{
    ScriptingAddInternalCall("RovedEngine.SystemInfo::get_graphicsMemorySize",
                             reinterpret_cast<const void*>(&SystemInfo_get_graphicsMemorySize));
}
