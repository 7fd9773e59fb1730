#pragma once

// RovedEngine.Color: red, green, blue and alpha as floats from 0 to 1.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
struct Color
{
    float r;
    float g;
    float b;
    float a;
    static void Describe(ri2var::ClassBuilder<Color>& c);
};
} // namespace RovedEngine
