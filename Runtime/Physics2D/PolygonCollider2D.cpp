/*
 * Turns closed 2D paths into convex Box2D polygon shapes and hands them to the base collider as
 * fixtures. Points are mapped into body space and welded, all contours are tessellated together,
 * the triangles are merged into convex pieces, and each piece is filtered before it becomes a
 * shape. The setters store new paths, repair non-finite points and only then rebuild. Shapes are
 * passed on as pointers into a block held by the caller, so that block has to outlive their use.
 */
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Meshes/PolygonTessellation.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Sprites/SpriteRenderer.h"

#include <box2d/box2d.h>

#include <cmath>

ROVED_IMPLEMENT_OBJECT_CLASS(PolygonCollider2D, "PolygonCollider2D", false)

// "Polygon2D": the paths as a vector of point vectors.
template <> struct SerializeTraits<Polygon2D>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 4;
    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> static void Transfer(Polygon2D& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.GetPaths(), "m_Paths");
    }
};

namespace
{
// Both limits are squared lengths, which saves a square root: 6.25e-6 is a distance of 0.0025,
// half of Box2D's default linear slop of 0.005, and 1e12 is a distance of 1,000,000.
constexpr float kWeldDistanceSquared = 6.25e-6f;
constexpr float kFarthestSquared = 1e12f;
constexpr size_t kMaxPieceVertices = b2_maxPolygonVertices;

// Box2D asserts (and aborts) on a piece whose points weld together or whose area
// is not above its epsilon, so slivers from damaged or extreme paths are left out
// first. The area is taken as it does: in float, as a fan from the first point of
// the hull it makes (its rightmost point, not the piece's first: on a sliver far
// out the two fans round differently).
bool IsSolidEnoughForBox2D(const Vector2f* points, int32_t count)
{
    // Every pair is compared, not only neighbours, because Box2D welds any two close points
    // wherever they stand in the list. One close pair refuses the whole piece.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
        {
            const Vector2f apart = points[i] - points[j];
            if (apart.x * apart.x + apart.y * apart.y <= kWeldDistanceSquared)
                return false;
        }
    // The hull buffer has a fixed size, so count must not exceed kMaxPieceVertices; the size limit
    // in MergeTriangles keeps to that.
    Vector2f hull[kMaxPieceVertices];
    const int32_t hullCount = Box2DPolygonHull2D(points, count, hull);
    if (hullCount == 0)
        return false;
    // Sixteen float epsilons are about 1.9e-6, a margin above the single epsilon Box2D asserts on.
    constexpr float kMinimumArea = 16.0f * std::numeric_limits<float>::epsilon();
    float area = 0.0f;
    // A hull of n points gives n - 2 signed triangles. The unit square (1,0), (1,1), (0,1), (0,0)
    // adds 0.5 twice and yields 1.
    for (int32_t i = 1; i + 1 < hullCount; ++i)
    {
        const Vector2f e1 = hull[i] - hull[0];
        const Vector2f e2 = hull[i + 1] - hull[0];
        area += 0.5f * (e1.x * e2.y - e1.y * e2.x);
    }
    return area > kMinimumArea;
}

float SquaredDistance(const Vector2f& a, const Vector2f& b)
{
    const Vector2f d = a - b;
    return d.x * d.x + d.y * d.y;
}

// A convex piece, counter-clockwise.
using Piece = std::vector<Vector2f>;

// Takes the cross product of each two successive edges, wrapping at the end. A negative value is a
// right turn and refuses the piece; zero passes, so corners on a straight line do not prevent a
// merge.
bool IsConvex(const Piece& piece)
{
    const size_t n = piece.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f& a = piece[i];
        const Vector2f& b = piece[(i + 1) % n];
        const Vector2f& c = piece[(i + 2) % n];
        if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < 0.0f)
            return false;
    }
    return true;
}

// The union of two pieces sharing the edge p -> q of a (q -> p of b), or empty.
Piece MergeAlongSharedEdge(const Piece& a, const Piece& b)
{
    // Two counter-clockwise neighbours run along their common edge in opposite directions, hence
    // the swapped comparison. Corners must be exactly equal, without tolerance, and only the first
    // match is used.
    for (size_t i = 0; i < a.size(); ++i)
    {
        const Vector2f& p = a[i];
        const Vector2f& q = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); ++j)
        {
            if (!(b[j] == q && b[(j + 1) % b.size()] == p))
                continue;
            Piece merged;
            // With a = A B C and b = C B D the shared edge is B to C: this loop adds C A B, the
            // next adds D, and the result C A B D is still counter-clockwise.
            for (size_t k = 0; k < a.size(); ++k)
                merged.push_back(a[(i + 1 + k) % a.size()]); // q .. p
            for (size_t k = 2; k < b.size(); ++k)
                merged.push_back(b[(j + k) % b.size()]); // after p .. before q
            return merged;
        }
    }
    return {};
}

// Triangles merged greedily into convex pieces of at most eight vertices.
std::vector<Piece> MergeTriangles(const std::vector<Vector2f>& corners)
{
    std::vector<Piece> pieces;
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        pieces.push_back(Piece{corners[i], corners[i + 1], corners[i + 2]});
    // The scan starts again after every merge, since a grown piece may now fit a neighbour it was
    // refused with before. Each merge removes one piece, so the loop ends.
    for (bool merged = true; merged;)
    {
        merged = false;
        for (size_t i = 0; i < pieces.size() && !merged; ++i)
            for (size_t j = i + 1; j < pieces.size() && !merged; ++j)
            {
                // The two shared corners count once: 5 and 5 vertices give 8 and fit, 6 and 5 give
                // 9 and do not.
                if (pieces[i].size() + pieces[j].size() - 2 > kMaxPieceVertices)
                    continue;
                Piece candidate = MergeAlongSharedEdge(pieces[i], pieces[j]);
                if (candidate.empty() || !IsConvex(candidate))
                    continue;
                pieces[i] = std::move(candidate);
                // j is greater than i, so the erase does not move the merged piece stored at i.
                pieces.erase(pieces.begin() + std::ptrdiff_t(j));
                merged = true;
            }
    }
    return pieces;
}
} // namespace

// ---- Decomposition ------------------------------------------------------------------------

int32_t TransformPathPoints2D(const Polygon2D::Path& path, const Matrix4x4f& bodyMatrix, const Vector2f& offset,
                              dynamic_array<Vector2f>& points)
{
    points.clear();
    for (const Vector2f& p : path)
    {
        const Vector3f q = bodyMatrix.MultiplyPoint3(Vector3f{p.x + offset.x, p.y + offset.y, 0.0f});
        // The finite tests are needed besides the distance test, because a comparison with NaN is
        // false and would let the point through. One bad point refuses the whole path.
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || Dot(q, q) > kFarthestSquared)
        {
            points.clear();
            return 0;
        }
        const Vector2f kept{q.x, q.y};
        // The comparison is with the last kept point, not the last one read, so slow drift is not
        // lost: steps of 0.002 along a line keep every second point.
        if (points.empty() || SquaredDistance(kept, points.back()) > kWeldDistanceSquared)
            points.push_back(kept);
    }
    return int32_t(points.size());
}

std::vector<b2PolygonShape> PolygonCollider2D::DecomposePaths(const PolygonCollider2D& collider,
                                                              dynamic_array<b2Shape*>& shapes,
                                               const Matrix4x4f& bodyMatrix)
{
    // Cleared before any early return, so an empty list tells the caller that nothing was
    // accepted.
    shapes.clear();
    std::vector<b2PolygonShape> block;
    std::vector<std::vector<Vector2f>> contours;
    dynamic_array<Vector2f> scratch(kMemTempAlloc);
    for (const Polygon2D::Path& path : collider.GetPathData().GetPaths())
    {
        // A short or refused path is skipped on its own; the other paths still count.
        if (path.size() < 3 || TransformPathPoints2D(path, bodyMatrix, collider.GetOffset(), scratch) < 3)
            continue;
        contours.emplace_back(scratch.begin(), scratch.end());
    }
    std::vector<Vector2f> corners;
    // The contours go in together because the odd rule works across them: an area inside two
    // nested paths is enclosed twice, which is even, and becomes a hole.
    if (contours.empty() || !TessellateContours(contours, TessellationWinding::kOdd, corners) || corners.empty())
        return block;

    const std::vector<Piece> pieces = MergeTriangles(corners);
    block.reserve(pieces.size());
    for (const Piece& piece : pieces)
    {
        Vector2f kept[kMaxPieceVertices];
        int32_t count = 0;
        // Corners come from the tessellator, so the welding done on the path does not cover them
        // and is repeated for each piece.
        for (const Vector2f& v : piece)
            if (count == 0 || SquaredDistance(v, kept[count - 1]) > kWeldDistanceSquared)
                kept[count++] = v;
        if (count < 3 || !IsValidConvexPolygon2D(kept, count) || !IsSolidEnoughForBox2D(kept, count))
            continue;
        b2Vec2 vertices[kMaxPieceVertices];
        for (int32_t i = 0; i < count; ++i)
            vertices[i].Set(kept[i].x, kept[i].y);
        b2PolygonShape& shape = block.emplace_back();
        shape.Set(vertices, count);
    }
    // The block no longer grows: its addresses are final.
    for (b2PolygonShape& shape : block)
        shapes.push_back(&shape);
    // The vector is returned by elision or move, and both keep its heap storage, so the pointers
    // in shapes hold for as long as the caller keeps the result.
    return block;
}

// ---- PolygonCollider2D ----------------------------------------------------------------------

PolygonCollider2D::PolygonCollider2D(MemoryLabel label, ObjectCreationMode mode) : Collider2D(label, mode) {}

PolygonCollider2D::~PolygonCollider2D() = default;

void PolygonCollider2D::InitializeClass()
{
    RegisterFieldRename("PolygonCollider2D", "m_Poly", "m_Points");
}

template <class TransferFunction> void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}

ROVED_IMPLEMENT_TRANSFER(PolygonCollider2D)

void PolygonCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Points.RepairNonFinitePoints();
}

void PolygonCollider2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    // With no paths left, CreateShapes makes nothing until paths are set or generated.
    Vector2fPathsResize(m_Points.GetPaths(), 0);
}

// Tries the sprite's outline first, then a pentagon fitted to the renderer's bounds, and last a
// pentagon of radius 1 around the origin.
void PolygonCollider2D::ResetFromContext()
{
    Super::ResetFromContext();
    if (GetGameObjectPtr() == nullptr)
        return;
    GameObject& gameObject = GetGameObject();
    if (auto* renderer = static_cast<SpriteRenderer*>(gameObject.QueryComponentExactClassID(ClassID::SpriteRenderer)))
    {
        if (Sprite* sprite = PPtr<Sprite>::Dereference(renderer->GetSpriteInstanceID()))
        {
            m_Points.GenerateFromSprite(*sprite, Vector2f{0.0f, 0.0f}, 200.0f, true, 0.25f);
            // Outline generation can leave no path at all; the pentagon below then takes over.
            if (m_Points.GetPathCount() > 0)
                return;
        }
    }
    AABB bounds;
    Vector2f centre{0.0f, 0.0f};
    float radius = 1.0f;
    if (GetRendererBoundsInTransformSpace(gameObject, bounds))
    {
        centre = Vector2f{bounds.m_Center.x, bounds.m_Center.y};
        const float extent = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        // The larger extent wins, so 3 by 2 gives radius 3; bounds without any size fall back to 1
        // rather than collapse the pentagon to a point.
        radius = extent > 0.0f ? extent : 1.0f;
    }
    m_Points.GenerateNSidedPolygon(5, Vector2f{radius, radius}, centre);
}

void PolygonCollider2D::CreateShapes(const PhysicsBody2D* excludedOwner)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActiveInHierarchy())
        return;
    if (m_Points.GetPathCount() == 0 || m_Points.GetPath(0).size() < 3)
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    GetBodyTransform(body, matrix, excludedOwner);
    dynamic_array<b2Shape*> shapes(kMemTempAlloc);
    // The block is not read again here, but it owns what shapes points to and must live until
    // CreateFixtures has returned.
    std::vector<b2PolygonShape> block = DecomposePaths(*this, shapes, matrix);
    if (shapes.empty())
        return;
    b2FixtureDef definition;
    CreateFixtures(matrix, definition, body, &shapes);
}

void PolygonCollider2D::SetPolygon(const Polygon2D& polygon)
{
    // Only path 0 is written; an empty polygon stores an empty path there, for which CreateShapes
    // makes no shapes.
    m_Points.SetPath(0, polygon.GetPathCount() > 0 ? polygon.GetPath(0) : Polygon2D::Path());
    // Repair has to come before the rebuild, since a single non-finite point would make
    // TransformPathPoints2D refuse its whole path.
    m_Points.RepairNonFinitePoints();
    RecreateShapes(true, nullptr);
}

void PolygonCollider2D::SetPaths(const Polygon2D& polygon)
{
    m_Points = polygon;
    m_Points.RepairNonFinitePoints();
    RecreateShapes(true, nullptr);
}
