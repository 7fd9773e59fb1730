#pragma once

// RovedEngine.Ray (an origin and a unit direction) and RovedEngine.InfiniteSurface
// (the points p with normal · p + distance = 0).

#include "Managed/Engine/Math/Vector3.h"

namespace RovedEngine
{
struct Ray
{
    Vector3 origin;
    Vector3 direction;

    void Ctor(Vector3 newOrigin, Vector3 newDirection)
    {
        origin = newOrigin;
        direction = Vector3::Normalize(newDirection);
    }
    Vector3 get_origin() { return origin; }
    Vector3 get_direction() { return direction; }
    Vector3 PointAtDistance(float along)
    {
        return Vector3::op_Addition(origin, Vector3::op_Multiply(direction, along));
    }
    System::String* ToString();

    static void Describe(ri2var::ClassBuilder<Ray>& c);
};

struct InfiniteSurface
{
    Vector3 normal;
    float distance;

    // The distance comes from the normal as given; callers pass unit normals.
    void Ctor(Vector3 surfaceNormal, Vector3 point)
    {
        normal = Vector3::Normalize(surfaceNormal);
        distance = -Vector3::Dot(surfaceNormal, point);
    }
    Vector3 get_normal() { return normal; }
    float get_distance() { return distance; }
    // False for a parallel ray (enter 0) and for a surface behind the origin
    // (enter then holds the signed distance).
    bool Raycast(Ray ray, float& enter)
    {
        const float a = Vector3::Dot(ray.direction, normal);
        const float b = -Vector3::Dot(ray.origin, normal) - distance;
        if (Mathf::Approximately(a, 0.0f))
        {
            enter = 0.0f;
            return false;
        }
        enter = b / a;
        return enter > 0.0f;
    }

    static void Describe(ri2var::ClassBuilder<InfiniteSurface>& c);
};
} // namespace RovedEngine
