#pragma once

// RovedEngine.SystemInfo: facts about the device, each one internal call.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

#include <cstdint>

namespace RovedEngine::SystemInfoCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.SystemInfo::get_systemMemorySize()", int32_t()> get_systemMemorySize;
inline constexpr ri2var::InternalCall<"RovedEngine.SystemInfo::get_graphicsMemorySize()", int32_t()>
    get_graphicsMemorySize;
} // namespace RovedEngine::SystemInfoCalls

namespace RovedEngine
{
struct SystemInfo : System::Object
{
    // The device's physical memory in megabytes, as the platform layer reports it.
    static int32_t get_systemMemorySize() { return SystemInfoCalls::get_systemMemorySize(); }
    // The graphics device's memory in megabytes.
    static int32_t get_graphicsMemorySize() { return SystemInfoCalls::get_graphicsMemorySize(); }
    static void Describe(ri2var::ClassBuilder<SystemInfo>& c);
};
} // namespace RovedEngine
