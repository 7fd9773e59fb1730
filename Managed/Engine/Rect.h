#pragma once

// RovedEngine.Rect: a rectangle as its minimum corner and its size, four floats
// in the order x, y, width, height, the layout in which it crosses to the engine.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
struct Rect
{
    float m_XMin;
    float m_YMin;
    float m_Width;
    float m_Height;
    static void Describe(ri2var::ClassBuilder<Rect>& c);
};
} // namespace RovedEngine
