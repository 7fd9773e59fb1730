#pragma once

// The text-layout records the text generator fills and the managed UI reads. The
// engine copies them in place, so their field order and sizes are the interface.

#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Math/Vector4.h"

#include <cstddef>

namespace RovedEngine
{
// One character: its pen position and its width.
struct UICharInfo
{
    Vector2 cursorPosition;
    float advance;

    static void Describe(ri2var::ClassBuilder<UICharInfo>& c);
};
static_assert(sizeof(UICharInfo) == 12);

// One line: the index of its first character, its height and the y of its top edge.
struct UILineInfo
{
    int32_t firstCharIndex;
    int32_t lineHeight;
    float top;

    static void Describe(ri2var::ClassBuilder<UILineInfo>& c);
};
static_assert(sizeof(UILineInfo) == 12);

struct UIVertex
{
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 texCoord0;
    Vector2 texCoord1;
    Vector4 tangent;

    // Opaque white.
    static inline Color32 defaultColor{255, 255, 255, 255};
    static inline Vector4 defaultTangent{1.0f, 0.0f, 0.0f, -1.0f};
    // Facing the camera (normal along -z), opaque white, at the origin.
    static UIVertex simpleVertex;

    static void Describe(ri2var::ClassBuilder<UIVertex>& c);
};
static_assert(sizeof(UIVertex) == 60);
static_assert(offsetof(UIVertex, normal) == 12 && offsetof(UIVertex, color) == 24 &&
              offsetof(UIVertex, texCoord0) == 28 && offsetof(UIVertex, texCoord1) == 36 &&
              offsetof(UIVertex, tangent) == 44);

// Spelled out rather than built from the two statics above, so that every static
// is a constant from the start whatever order they are initialised in.
inline UIVertex UIVertex::simpleVertex{Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, -1.0f}, Color32{255, 255, 255, 255},
                                       Vector2{0.0f, 0.0f},       Vector2{0.0f, 0.0f},
                                       Vector4{1.0f, 0.0f, 0.0f, -1.0f}};
} // namespace RovedEngine
