/*
 * Builds and edits the closed paths of a 2D polygon: a default square, paths set by index, a
 * sprite's outline or a regular polygon. Both generators empty the path list first, so nothing of
 * an earlier shape remains.
 */
#include "Runtime/Meshes/Polygon2D.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Meshes/Sprite.h"

#include <cmath>
#include <cstring>

void Vector2fPathsResize(std::vector<Polygon2D::Path>& paths, size_t count)
{
    while (paths.size() > count)
        paths.pop_back();
    paths.resize(count);
}

void Vector2fPathPushBack(Polygon2D::Path& path, const Vector2f& point)
{
    if (path.size() == path.capacity())
        path.reserve(path.capacity() == 0 ? 1 : path.capacity() * 2);
    path.push_back(point);
}

void Polygon2D::Reset()
{
    m_Paths.assign(1, Path({{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}, kMemDynamicArray));
}

void Polygon2D::SetPath(int32_t index, const Path& points)
{
    // An empty polygon accepts index 0 by making that path; a higher index has to exist already.
    if (index == 0 && m_Paths.empty())
        Vector2fPathsResize(m_Paths, 1);
    ROVED_CHECK_VOID(index >= 0 && size_t(index) < m_Paths.size(), "Failed setting path. Index is out of bounds.");
    if (&m_Paths[size_t(index)] != &points)
        m_Paths[size_t(index)] = points;
}

void Polygon2D::GenerateFromSprite(Sprite& sprite, const Vector2f& offset, float alphaTolerance, bool keepHoles,
                                   float detail)
{
    Vector2fPathsResize(m_Paths, 0);
    sprite.GenerateOutline(alphaTolerance, keepHoles, m_Paths, 0, detail);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (Path& path : m_Paths)
        for (Vector2f& point : path)
            point += offset;
}

void Polygon2D::GenerateNSidedPolygon(int32_t count, const Vector2f& scale, const Vector2f& centre)
{
    // Going through zero gives a fresh, empty path, and a count below 1 leaves it so.
    Vector2fPathsResize(m_Paths, 0);
    Vector2fPathsResize(m_Paths, 1);
    if (count < 1)
        return;
    Path& path = m_Paths[0];
    path.resize(size_t(count));
    const float step = 6.2831855f / float(count);
    float angle = 0.0f;
    for (Vector2f& point : path)
    {
        // A count of 4 with scale (1, 1) and centre (0, 0) gives about (0, 1), (1, 0), (0, -1),
        // (-1, 0).
        point = Vector2f{centre.x + scale.x * std::sin(angle), centre.y + scale.y * std::cos(angle)};
        angle += step;
    }
}

void Polygon2D::RepairNonFinitePoints()
{
    const auto nonFinite = [](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        // All exponent bits set means infinity or NaN in IEEE single precision; one such
        // coordinate resets the whole point.
        return (bits & 0x7F800000u) == 0x7F800000u;
    };
    for (Path& path : m_Paths)
        for (Vector2f& point : path)
            if (nonFinite(point.x) || nonFinite(point.y))
                point = Vector2f{};
}
