#pragma once

#include "Runtime/Math/Vector2.h"

#include <cstdint>

class Object;

// One hit of a 2D query, also the element layout of managed 2D hit arrays (the
// collider then holds its managed object). The 2D physics module fills it; the
// camera's 2D picking reads it through the module interface.
struct RaycastHit2D
{
    Vector2f centroid; // where the cast shape's centre is at the hit; for rays the hit point
    Vector2f point;
    Vector2f normal; // points away from the hit collider
    float distance = 0.0f;
    float fraction = 0.0f;
    Object* collider = nullptr; // a Collider2D
};
static_assert(sizeof(RaycastHit2D) == 40);
