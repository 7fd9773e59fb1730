/*
 * Four packed floats with indexed access and exact comparison; w starts at 0 like the rest, and
 * indices are not checked.
 */
#pragma once

#include <type_traits>

// Four floats x, y, z, w.
struct Vector4f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    bool operator==(const Vector4f&) const = default;

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
};

static_assert(std::is_trivially_copyable_v<Vector4f> && sizeof(Vector4f) == 16);
