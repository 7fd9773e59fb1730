#pragma once

// RovedEngine.Matrix4x4: sixteen floats in column-major order (m00, m10, m20, m30,
// m01, ...), the layout in which matrices cross to the engine by reference.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace RovedEngine
{
struct Matrix4x4
{
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;
    static void Describe(ri2var::ClassBuilder<Matrix4x4>& c);
};
} // namespace RovedEngine
