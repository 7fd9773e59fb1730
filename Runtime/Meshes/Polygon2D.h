#pragma once

// Closed 2D paths: the shape of a 2D polygon collider, set path by path, made
// regular, or traced from a sprite's outline.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <vector>

class Sprite;

class Polygon2D
{
public:
    // Points in the collider's local space, the path implicitly closed; a new
    // path's points are charged to the DynamicArray label.
    using Path = dynamic_array<Vector2f>;

    // One square path (-1, -1) .. (1, 1).
    void Reset();
    void SetPath(int32_t index, const Path& points);
    void GenerateFromSprite(Sprite& sprite, const Vector2f& offset, float alphaTolerance, bool keepHoles, float detail);
    // count points on an ellipse of half sizes 'scale', the first straight above the centre, clockwise.
    void GenerateNSidedPolygon(int32_t count, const Vector2f& scale, const Vector2f& centre);
    // Points with an infinite or undefined coordinate become (0, 0).
    void RepairNonFinitePoints();

    size_t GetPathCount() const { return m_Paths.size(); }
    const Path& GetPath(size_t index) const { return m_Paths[index]; }
    const std::vector<Path>& GetPaths() const { return m_Paths; }
    std::vector<Path>& GetPaths() { return m_Paths; }

private:
    std::vector<Path> m_Paths;
};

// The path primitives the collider's stored form and the outline tracer build
// paths with.
// count paths: new ones empty, surplus ones destroyed from the last.
void Vector2fPathsResize(std::vector<Polygon2D::Path>& paths, size_t count);
// Appends one point; a full path doubles its room (an empty one makes room for one),
// so tracing a contour point by point reallocates only now and then.
void Vector2fPathPushBack(Polygon2D::Path& path, const Vector2f& point);
