#pragma once

// RovedEngine.LayerMask: a bit set of the layers 0-31.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"

namespace RovedEngine
{
namespace LayerMaskCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.LayerMask::NameToLayer(System.String)", int32_t(System::String*)>
    NameToLayer;
}

struct LayerMask
{
    int32_t value;

    static int32_t op_ImplicitToInt(LayerMask mask) { return mask.value; }
    static LayerMask op_ImplicitFromInt(int32_t value) { return LayerMask{value}; }
    // -1 when no layer has the name.
    static int32_t NameToLayer(System::String* name) { return LayerMaskCalls::NameToLayer(name); }

    static void Describe(ri2var::ClassBuilder<LayerMask>& c);
};
} // namespace RovedEngine
