#pragma once

// The internal calls of RovedEngine.Shader: shader property names as IDs.

#include "External/ManagedRuntime/InternalCall.h"

#include <cstdint>

namespace RovedEngine::ShaderCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.Shader::PropertyToID(System.String)", int32_t(System::String*)>
    PropertyToID;
} // namespace RovedEngine::ShaderCalls
