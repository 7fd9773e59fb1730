#pragma once

#include <type_traits>

// An axis-aligned rectangle: its lower-left corner and its size.
struct Rectf
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool operator==(const Rectf&) const = default;
};

static_assert(std::is_trivially_copyable_v<Rectf> && sizeof(Rectf) == 16);
