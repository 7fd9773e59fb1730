#pragma once

// Three floats x, y, z.
struct Vector3f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const Vector3f&) const = default;
};
