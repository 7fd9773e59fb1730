#pragma once

// Four floats x, y, z, w (w is the real part).
struct Quaternionf
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    bool operator==(const Quaternionf&) const = default;
};
