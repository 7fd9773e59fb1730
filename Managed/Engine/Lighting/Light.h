#pragma once

// RovedEngine.Light: a light component; scripts read and set its colour, as
// authored (gamma space).

#include "Managed/Engine/BaseClasses/Behaviour.h"
#include "Managed/Engine/Math/Color.h"

namespace RovedEngine
{
struct Light;
namespace LightCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Light::INTERNAL_get_color(RovedEngine.Color&)", void(Light*, Color*)>
    INTERNAL_get_color;
inline constexpr InternalCall<"RovedEngine.Light::INTERNAL_set_color(RovedEngine.Color&)", void(Light*, Color*)>
    INTERNAL_set_color;
} // namespace LightCalls

struct Light : Behaviour
{
    void Ctor() { Behaviour::Ctor(); }

    Color get_color()
    {
        Color value{};
        LightCalls::INTERNAL_get_color(this, &value);
        return value;
    }
    void set_color(Color value) { LightCalls::INTERNAL_set_color(this, &value); }

    static void Describe(ri2var::ClassBuilder<Light>& c);
};
} // namespace RovedEngine
