/*
 * Builds four simple meshes from arithmetic alone and loads them into a Mesh. Geometry turns each
 * triangle into three vertices with one flat normal and three indices. The round volumes first
 * exist as a triangle list on the unit sphere, because their final scale is known only once every
 * face is there. Fill picks the builder by name and hands the finished arrays over.
 */
#include "Tools/SampleData/BuiltinRenderMeshes.h"

#include "Runtime/Math/Vector3.h"
#include "Runtime/Meshes/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace builtin_render_meshes
{
// The three arrays grow in step: vertex i has positions[i], normals[i] and indices[i] == i, as no
// vertex is shared.
struct Geometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<uint16_t> indices;

    // A flat triangle with its own vertices, wound counter-clockwise seen from outside.
    void AddTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        const Vector3f n = Normalize(Cross(b - a, c - a));
        for (const Vector3f& p : {a, b, c})
        {
            // Read before the push, so it names the vertex about to be added. The 16-bit cast
            // would wrap past 65536 vertices; the largest mesh, the icosphere, has 320 * 3 = 960.
            indices.push_back(uint16_t(positions.size()));
            positions.push_back(p);
            normals.push_back(n);
        }
    }
};

using Triangles = std::vector<std::array<Vector3f, 3>>;

Triangles Icosahedron()
{
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    const Vector3f v[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    Triangles triangles;
    for (const auto& f : faces)
        triangles.push_back({Normalize(v[f[0]]), Normalize(v[f[1]]), Normalize(v[f[2]])});
    return triangles;
}

// Cuts each triangle in four and keeps its winding, so two rounds turn 20 faces into 80 and then
// 320. Normalize pushes the edge midpoints out to the unit sphere.
Triangles Subdivide(const Triangles& in)
{
    Triangles out;
    for (const auto& [a, b, c] : in)
    {
        const Vector3f ab = Normalize(a + b), bc = Normalize(b + c), ca = Normalize(c + a);
        out.push_back({a, ab, ca});
        out.push_back({ab, b, bc});
        out.push_back({ca, bc, c});
        out.push_back({ab, bc, ca});
    }
    return out;
}

// Scaled so that every face lies at least a unit from the centre: the light's
// whole sphere is inside.
void AddEnclosingSphere(Geometry& geometry, const Triangles& triangles)
{
    // A plane's distance from the centre is its unit normal dotted with one of its corners. For
    // the icosahedron it is about 0.795, so scale becomes about 1.258.
    float nearest = 1.0f;
    for (const auto& [a, b, c] : triangles)
        nearest = std::min(nearest, std::fabs(Dot(Normalize(Cross(b - a, c - a)), a)));
    const float scale = 1.0f / nearest;
    for (const auto& [a, b, c] : triangles)
        geometry.AddTriangle(a * scale, b * scale, c * scale);
}

void AddPyramid(Geometry& geometry)
{
    const Vector3f apex{0, 0, 0};
    const Vector3f corners[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    // The next corner comes before the current one to turn the sides outward: i = 0 gives a normal
    // along (0, -1, -1).
    for (int i = 0; i < 4; ++i)
        geometry.AddTriangle(apex, corners[(i + 1) % 4], corners[i]);
    geometry.AddTriangle(corners[0], corners[1], corners[2]);
    geometry.AddTriangle(corners[0], corners[2], corners[3]);
}

void AddCube(Geometry& geometry)
{
    const Vector3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f})
        {
            const Vector3f n = axes[axis] * sign;
            // With sign in both n and u it cancels out of v, and u x v equals n on all six faces,
            // so p runs counter-clockwise seen from outside.
            const Vector3f u = axes[(axis + 1) % 3] * sign;
            const Vector3f v = Cross(n, u);
            const Vector3f p[4] = {(n - u - v) * 0.5f, (n + u - v) * 0.5f, (n + u + v) * 0.5f, (n - u + v) * 0.5f};
            geometry.AddTriangle(p[0], p[1], p[2]);
            geometry.AddTriangle(p[2], p[3], p[0]);
        }
}
} // namespace builtin_render_meshes

namespace BuiltinRenderMeshes
{
// The name is compared exactly, case included, and must not be null. An unknown name returns
// before the mesh is touched.
bool Fill(Mesh& mesh, const char* name)
{
    using namespace builtin_render_meshes;
    Geometry geometry;
    if (std::strcmp(name, "icosahedron.fbx") == 0)
        AddEnclosingSphere(geometry, Icosahedron());
    else if (std::strcmp(name, "icosphere.fbx") == 0)
        AddEnclosingSphere(geometry, Subdivide(Subdivide(Icosahedron())));
    else if (std::strcmp(name, "pyramid.fbx") == 0)
        AddPyramid(geometry);
    else if (std::strcmp(name, "Cube.fbx") == 0)
        AddCube(geometry);
    else
        return false;
    mesh.SetName(name);
    mesh.SetVertices(geometry.positions.data(), geometry.positions.size());
    mesh.SetNormals(geometry.normals.data(), geometry.normals.size());
    mesh.SetSubMeshCount(1, false);
    mesh.SetIndices(geometry.indices.data(), uint32_t(geometry.indices.size()), 0, kMeshTopologyTriangles,
                    Mesh::kIndicesAre16Bit);
    mesh.RecalculateBounds();
    return true;
}
} // namespace BuiltinRenderMeshes
