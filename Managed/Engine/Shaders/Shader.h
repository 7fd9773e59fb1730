#pragma once

// RovedEngine.Shader: shaders found by name, and shader property names as IDs.

#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/BaseClasses/Object.h"

#include <cstdint>

namespace RovedEngine
{
struct Shader;
namespace ShaderCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.Shader::PropertyToID(System.String)", int32_t(System::String*)>
    PropertyToID;
inline constexpr ri2var::InternalCall<"RovedEngine.Shader::Find(System.String)", Shader*(System::String*)> Find;
} // namespace ShaderCalls

struct Shader : Object
{
    // The shader the project's shader table holds under the name (or under the
    // current name of a renamed built-in shader); null when none.
    static Shader* Find(System::String* name) { return ShaderCalls::Find(name); }
    static int32_t PropertyToID(System::String* name) { return ShaderCalls::PropertyToID(name); }

    static void Describe(ri2var::ClassBuilder<Shader>& c);
};
} // namespace RovedEngine
