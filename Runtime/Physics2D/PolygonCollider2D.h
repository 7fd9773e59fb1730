#pragma once

// The 2D collider whose outline is a set of closed paths (odd winding decides
// what is inside). Box2D takes only convex polygons of up to eight vertices, so
// the paths are tessellated into such pieces; each piece that passes Box2D's
// polygon conditions becomes one fixture.

#include "Runtime/Meshes/Polygon2D.h"
#include "Runtime/Physics2D/Collider2D.h"

#include <vector>

class b2PolygonShape;

class PolygonCollider2D final : public Collider2D
{
    ROVED_DECLARE_OBJECT_CLASS(PolygonCollider2D, Collider2D, ClassID::PolygonCollider2D)
    ROVED_DECLARE_TRANSFER()
public:
    PolygonCollider2D(MemoryLabel label, ObjectCreationMode mode);
    ~PolygonCollider2D() override;

    void CheckConsistency() override;
    void ResetToDefaults() override;
    void ResetFromContext() override;
    void CreateShapes(const PhysicsBody2D* excludedOwner) override;
    void SetPolygon(const Polygon2D& polygon) override;

    const Polygon2D& GetPathData() const { return m_Points; }
    // The paths without rebuilding the shapes (readers and fuzzing).
    Polygon2D& GetPathDataForWrite() { return m_Points; }
    // Replaces every path and rebuilds the shapes.
    void SetPaths(const Polygon2D& polygon);

    // Stored data may still name the paths "m_Poly".
    static void InitializeClass();

    // The convex pieces of the collider's paths in body space, one polygon shape
    // per accepted piece (shapes point into the returned block); an empty block
    // when nothing was accepted.
    static std::vector<b2PolygonShape> DecomposePaths(const PolygonCollider2D& collider,
                                                      dynamic_array<b2Shape*>& shapes, const Matrix4x4f& bodyMatrix);

private:
    Polygon2D m_Points;
};

// The path's points mapped through the body matrix after the offset, close points
// welded; 0 when the path is refused (a non-finite point or one beyond 1,000,000).
int32_t TransformPathPoints2D(const Polygon2D::Path& path, const Matrix4x4f& bodyMatrix, const Vector2f& offset,
                              dynamic_array<Vector2f>& points);
