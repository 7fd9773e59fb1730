#pragma once

// The internal calls of RovedEngine.SystemInfo: facts about the device.

#include "External/ManagedRuntime/InternalCall.h"

#include <cstdint>

namespace RovedEngine::SystemInfoCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.SystemInfo::get_systemMemorySize()", int32_t()> get_systemMemorySize;
inline constexpr ri2var::InternalCall<"RovedEngine.SystemInfo::get_graphicsMemorySize()", int32_t()>
    get_graphicsMemorySize;
} // namespace RovedEngine::SystemInfoCalls
