#pragma once

// RovedEngine.Time: the frame clock as scripts read it.

#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine
{
namespace TimeCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.Time::get_deltaTime()", float()> get_deltaTime;
}
} // namespace RovedEngine
