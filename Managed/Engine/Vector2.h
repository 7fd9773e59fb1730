#pragma once

// RovedEngine.Vector2: two floats, the layout in which 2D points and sizes cross
// to the engine by reference.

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
