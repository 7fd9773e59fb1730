#pragma once

// RovedEngine.Rect: x and y (the minimum corner), width and height. The maximum
// edges are derived, so a negative size puts them below the minimum ones.

#include "Managed/Engine/Math/Vector2.h"

namespace RovedEngine
{
struct Rect
{
    float x;
    float y;
    float width;
    float height;

    void Ctor(float newX, float newY, float newWidth, float newHeight)
    {
        x = newX;
        y = newY;
        width = newWidth;
        height = newHeight;
    }
    void Ctor(Rect source) { *this = source; }

    float get_x() { return x; }
    void set_x(float value) { x = value; }
    float get_y() { return y; }
    void set_y(float value) { y = value; }
    float get_width() { return width; }
    void set_width(float value) { width = value; }
    float get_height() { return height; }
    void set_height(float value) { height = value; }
    Vector2 get_position() { return Vector2{x, y}; }
    Vector2 get_size() { return Vector2{width, height}; }
    Vector2 get_center() { return Vector2{x + width * 0.5f, y + height * 0.5f}; }
    float get_xMin() { return x; }
    float get_yMin() { return y; }
    float get_xMax() { return width + x; }
    float get_yMax() { return height + y; }
    Vector2 get_min() { return Vector2{get_xMin(), get_yMin()}; }
    Vector2 get_max() { return Vector2{get_xMax(), get_yMax()}; }
    // Moving a minimum edge keeps the maximum edge where it was.
    void set_xMin(float value)
    {
        const float oldXMax = get_xMax();
        x = value;
        width = oldXMax - x;
    }
    void set_yMin(float value)
    {
        const float oldYMax = get_yMax();
        y = value;
        height = oldYMax - y;
    }
    void set_xMax(float value) { width = value - x; }
    void set_yMax(float value) { height = value - y; }
    void set_min(Vector2 value)
    {
        set_xMin(value.x);
        set_yMin(value.y);
    }
    void set_max(Vector2 value)
    {
        set_xMax(value.x);
        set_yMax(value.y);
    }

    bool Contains(Vector2 point)
    {
        return point.x >= get_xMin() && point.x < get_xMax() && point.y >= get_yMin() && point.y < get_yMax();
    }
    bool Contains(Vector3 point) { return Contains(Vector2{point.x, point.y}); }
    // Touching edges do not overlap.
    bool Overlaps(Rect other)
    {
        return other.get_xMax() > get_xMin() && other.get_xMin() < get_xMax() && other.get_yMax() > get_yMin() &&
               other.get_yMin() < get_yMax();
    }
    bool Overlaps(Rect other, bool allowInverse)
    {
        if (!allowInverse)
            return Overlaps(other);
        return WithPositiveSize(*this).Overlaps(WithPositiveSize(other));
    }
    static Rect WithPositiveSize(Rect rect);

    static bool op_Equality(Rect a, Rect b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    static bool op_Inequality(Rect a, Rect b) { return !op_Equality(a, b); }

    int32_t GetHashCode()
    {
        return SingleHash(x) ^ (SingleHash(width) << 2) ^ (SingleHash(y) >> 2) ^
               (SingleHash(height) >> 1);
    }
    bool Equals(System::Object* other);
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<Rect>& c);
};

inline bool operator==(Rect a, Rect b)
{
    return Rect::op_Equality(a, b);
}
inline bool operator!=(Rect a, Rect b)
{
    return Rect::op_Inequality(a, b);
}
} // namespace RovedEngine
