#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Collider;

// One hit of a 3D ray, also the element layout of managed hit arrays (the collider
// then holds its managed object). The physics module fills it; code that only asks
// for hits through the ray-query interface reads it.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID = -1; // the source triangle of a mesh hit, -1 for other shapes
    float distance = 0.0f;
    Vector2f uv;
    Collider* collider = nullptr;
};
static_assert(sizeof(RaycastHit) == 48);
