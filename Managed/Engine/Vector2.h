#pragma once

// RovedEngine.Vector2: two floats, as internal calls pass them by reference.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
struct Vector2
{
    float x;
    float y;
    static void Describe(ri2var::ClassBuilder<Vector2>& c);
};
} // namespace RovedEngine
