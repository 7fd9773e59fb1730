/*
 * Builds a Delaunay tetrahedral mesh over probe positions and closes it with outer cells that
 * cover the space beyond the hull. One array holds both kinds, inner cells first and outer cells
 * appended, and neighbours are indices into it, so no cell may move once linking begins.
 * BuildProbeTetrahedralization fixes the order: cells from qhull, flat ones dropped, faces
 * matched, inner matrices filled, gaps linked, outer cells added, then the hull rays and the outer
 * coefficients that need them. Between those steps a missing neighbour is what marks a hull face.
 */
#include "Tools/Lighting/ProbeTetrahedralization.h"

extern "C"
{
#include <libqhull_r/qhull_ra.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace
{
// ---- Delaunay cells from qhull -------------------------------------------------------------

constexpr int32_t kNoNeighbor = -1;

// Runs qhull and appends the Delaunay cells (their vertices only).
bool DelaunayCells(const std::vector<Vector3f>& positions, dynamic_array<Tetrahedron>& cells, std::string& error)
{
    // qhull takes one flat array, three coordinates per point in input order, so the id that
    // qh_pointid returns is also an index into positions. The vector keeps ownership (the False
    // argument below) and has to outlive the qhull calls.
    std::vector<coordT> points;
    for (const Vector3f& p : positions)
        points.insert(points.end(), {p.x, p.y, p.z});
    qhT context;
    qhT* qh = &context;
    qh_zero(qh, stderr);
    // The flags ask for a Delaunay triangulation with the lifted coordinate scaled, a point at
    // infinity added for cospherical input, and merged facets split into simplices. The array is
    // writable because qh_new_qhull takes a non-const string.
    char flags[] = "qhull d Qbb Qz Qt";
    FILE* quiet = std::fopen("/dev/null", "w");
    const int exitCode = qh_new_qhull(qh, 3, static_cast<int>(positions.size()), points.data(), False, flags, nullptr,
                                      quiet != nullptr ? quiet : stderr);
    if (exitCode == 0)
    {
        // qhull lifts the points onto a paraboloid in four dimensions. The lower side of that hull
        // is the Delaunay triangulation; the upper side is not, hence the skip. The macros work on
        // variables with exactly these names: qh, facet, vertex and vertexp.
        facetT* facet;
        FORALLfacets
        {
            if (facet->upperdelaunay)
                continue;
            Tetrahedron cell;
            int k = 0;
            vertexT *vertex, **vertexp;
            FOREACHvertex_(facet->vertices)
            {
                // Keeps a facet with more than four vertices from writing past the fourth index.
                if (k < 4)
                    cell.indices[k++] = qh_pointid(qh, vertex->point);
            }
            cells.push_back(cell);
        }
    }
    else
        error = "the probe positions span no volume";
    // Needed after a failed run as well: the first call frees the long blocks, the second the
    // pooled short ones. The vertex ids are already copied into cells, so nothing kept points into
    // qhull's memory.
    qh_freeqhull(qh, !qh_ALL);
    int currentLong = 0;
    int totalLong = 0;
    qh_memfreeshort(qh, &currentLong, &totalLong);
    if (quiet != nullptr)
        std::fclose(quiet);
    return exitCode == 0 && !cells.empty();
}

// ---- Cell geometry -------------------------------------------------------------------------

Vector3f OutwardNormal(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2)
{
    // The factor order agrees with the winding that AddOuterCells sets, which turns the result
    // away from the inner cell. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,-1), for an inner
    // vertex on the +z side. A triangle without area returns the zero vector instead of dividing
    // by zero.
    const Vector3f n = Cross(v2 - v0, v1 - v0);
    const float length = std::sqrt(Dot(n, n));
    return length > 0.0f ? n * (1.0f / length) : n;
}

// a·p + c.
struct LinearInP
{
    Vector3f a{0, 0, 0};
    float c = 0.0f;
};

void SetRow(Matrix3x4f& m, int row, const LinearInP& value, float scale)
{
    // The row times (p, 1) gives the scaled value back.
    m.Get(row, 0) = value.a.x * scale;
    m.Get(row, 1) = value.a.y * scale;
    m.Get(row, 2) = value.a.z * scale;
    m.Get(row, 3) = value.c * scale;
}

// The triangle swept to q_i = v_i + t r_i passes through p where
// det(q1 - q0, q2 - q0, p - q0) = 0, a cubic in t whose coefficients are linear in p.
void SetOuterCellCoefficients(Tetrahedron& cell, const Vector3f v[3], const Vector3f r[3])
{
    // With q1 - q0 = A + tB, q2 - q0 = C + tD and p - q0 = (p - v0) + tF, multiplying out the
    // determinant and collecting powers of t gives k0 to k3. Of these only k3 is free of p.
    const Vector3f A = v[1] - v[0];
    const Vector3f B = r[1] - r[0];
    const Vector3f C = v[2] - v[0];
    const Vector3f D = r[2] - r[0];
    const Vector3f F = -r[0];
    // det(X, Y, p - v0) = (X x Y)·p - (X x Y)·v0.
    const auto linear = [&](const Vector3f& axis, float constant) {
        return LinearInP{axis, constant - Dot(axis, v[0])};
    };
    // Corners (0,0,0), (1,0,0), (0,1,0) with all rays (0,0,-1) have B = D = 0 and F = (0,0,1), so
    // k0 = p.z, k1 = 1 and k2 = k3 = 0. The equation is t + p.z = 0, and a point at z = -2 lies on
    // the triangle swept to t = 2.
    const LinearInP k0 = linear(Cross(A, C), 0.0f);
    const LinearInP k1 = linear(Cross(B, C) + Cross(A, D), Dot(F, Cross(A, C)));
    const LinearInP k2 = linear(Cross(B, D), Dot(F, Cross(B, C)) + Dot(F, Cross(A, D)));
    const float k3 = Dot(F, Cross(B, D));
    // An outer cell has no fourth vertex, so indices[3] tells the form of its equation. -1 means
    // t^3 + row0 t^2 + row1 t + row2 after division by k3; -2 means the cubic term is negligible,
    // as with parallel rays, and the rows stay undivided.
    if (std::fabs(k3) > 1e-6f)
    {
        cell.indices[3] = -1;
        SetRow(cell.matrix, 0, k2, 1.0f / k3);
        SetRow(cell.matrix, 1, k1, 1.0f / k3);
        SetRow(cell.matrix, 2, k0, 1.0f / k3);
    }
    else
    {
        cell.indices[3] = -2;
        SetRow(cell.matrix, 0, k2, 1.0f);
        SetRow(cell.matrix, 1, k1, 1.0f);
        SetRow(cell.matrix, 2, k0, 1.0f);
    }
}

// Triangulating the cells qhull merges where probes lie on one sphere leaves
// flat cells (four probes in one plane): they enclose nothing and go.
void RemoveFlatCells(const std::vector<Vector3f>& positions, dynamic_array<Tetrahedron>& cells, float extent)
{
    // Compared with a triple product, which is six times the volume. Scaling by the cube of the
    // extent makes the limit independent of units: an extent of 10 gives 0.001.
    const float minimumVolume = 1e-6f * extent * extent * extent;
    dynamic_array<Tetrahedron> kept;
    for (const Tetrahedron& cell : cells)
    {
        const Vector3f& v3 = positions[size_t(cell.indices[3])];
        const float volume =
            Dot(positions[size_t(cell.indices[0])] - v3,
                Cross(positions[size_t(cell.indices[1])] - v3, positions[size_t(cell.indices[2])] - v3));
        // The sign depends only on the order of the vertices, so just the size is tested.
        if (std::fabs(volume) > minimumVolume)
            kept.push_back(cell);
    }
    cells = kept;
}

// Neighbour k shares the face opposite vertex k; faces of one cell only are hull
// faces (kNoNeighbor).
void MatchInnerFaces(dynamic_array<Tetrahedron>& cells)
{
    // Sorting the three indices gives both cells of a face the same key: {4,7,2,9} without its
    // first vertex and {9,5,7,2} without its second both yield {2,7,9}.
    std::map<std::array<int32_t, 3>, std::vector<std::pair<int32_t, int>>> faces;
    const auto faceKey = [](const Tetrahedron& cell, int k)
    {
        std::array<int32_t, 3> key{};
        int n = 0;
        for (int j = 0; j < 4; ++j)
            if (j != k)
                key[size_t(n++)] = cell.indices[j];
        std::sort(key.begin(), key.end());
        return key;
    };
    for (size_t i = 0; i < cells.size(); ++i)
        for (int k = 0; k < 4; ++k)
            faces[faceKey(cells[i], k)].emplace_back(int32_t(i), k);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            cells[i].neighbors[k] = kNoNeighbor;
            for (const auto& [other, face] : faces[faceKey(cells[i], k)])
                if (other != int32_t(i))
                    cells[i].neighbors[k] = other;
        }
    }
}

// Where probes lie on one sphere qhull's cells can meet face to face without
// sharing the face (two cuttings of one square), and dropped flat cells leave
// gaps: a face that is not on the hull then leads to the cell just across it.
bool OnHull(const std::vector<Vector3f>& positions, const Vector3f face[3], float tolerance)
{
    // The normal keeps its raw length, so side grows with the cube of the scene's size, and the
    // caller scales the tolerance the same way.
    const Vector3f normal = Cross(face[1] - face[0], face[2] - face[0]);
    bool above = false;
    bool below = false;
    for (const Vector3f& p : positions)
    {
        const float side = Dot(p - face[0], normal);
        above |= side > tolerance;
        below |= side < -tolerance;
    }
    return !(above && below);
}

int32_t FindInnerCell(const std::vector<Vector3f>& positions, const dynamic_array<Tetrahedron>& cells,
                      const Vector3f& p, int32_t except)
{
    for (size_t i = 0; i < cells.size(); ++i)
    {
        if (int32_t(i) == except)
            continue;
        const Tetrahedron& cell = cells[i];
        // The matrix rows give the weights of the first three vertices, and last is what remains
        // of 1 for the fourth; p is inside when none is negative. The matrices must therefore be
        // filled before this runs. The small tolerance admits points on a face, and the first cell
        // that fits wins.
        const Vector3f d = p - positions[size_t(cell.indices[3])];
        float last = 1.0f;
        bool inside = true;
        for (int r = 0; r < 3 && inside; ++r)
        {
            const float w = cell.matrix.Get(r, 0) * d.x + cell.matrix.Get(r, 1) * d.y + cell.matrix.Get(r, 2) * d.z;
            inside = w >= -1e-5f;
            last -= w;
        }
        if (inside && last >= -1e-5f)
            return int32_t(i);
    }
    return kNoNeighbor;
}

void LinkAcrossGaps(const std::vector<Vector3f>& positions, dynamic_array<Tetrahedron>& cells, float extent)
{
    for (size_t i = 0; i < cells.size(); ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (cells[i].neighbors[k] != kNoNeighbor)
                continue;
            Vector3f face[3];
            int n = 0;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    face[n++] = positions[size_t(cells[i].indices[j])];
            if (OnHull(positions, face, 1e-5f * extent * extent * extent))
                continue;
            Vector3f normal = Cross(face[1] - face[0], face[2] - face[0]);
            // Vertex k lies on the inner side, so the normal is turned to point away from it.
            if (Dot(positions[size_t(cells[i].indices[k])] - face[0], normal) > 0.0f)
                normal = -normal;
            const Vector3f centre = (face[0] + face[1] + face[2]) * (1.0f / 3.0f);
            const float length = std::sqrt(Dot(normal, normal));
            // Steps from the middle of the face by a thousandth of the extent, 0.01 for an extent
            // of 10, and asks which cell lies there. The link can be one-way, since the cell found
            // need not name this one as its neighbour.
            const Vector3f across = centre + normal * (1e-3f * extent / length);
            cells[i].neighbors[k] = FindInnerCell(positions, cells, across, int32_t(i));
        }
    }
}

// ---- Outer cells ---------------------------------------------------------------------------

// One outer cell per hull face of an inner cell, its triangle wound so that the
// inner side is negative.
void AddOuterCells(const std::vector<Vector3f>& positions, dynamic_array<Tetrahedron>& cells)
{
    // Taken before the loop, so the cells appended in it are not visited as inner ones.
    const size_t innerCount = cells.size();
    for (size_t i = 0; i < innerCount; ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (cells[i].neighbors[k] != kNoNeighbor)
                continue;
            Tetrahedron outer;
            int n = 0;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    outer.indices[n++] = cells[i].indices[j];
            const Vector3f& inside = positions[size_t(cells[i].indices[k])];
            const Vector3f& v0 = positions[size_t(outer.indices[0])];
            // The same product as in OutwardNormal: a positive result means the normal would point
            // at the inner vertex, and swapping two corners reverses it.
            if (Dot(inside - v0,
                    Cross(positions[size_t(outer.indices[2])] - v0, positions[size_t(outer.indices[1])] - v0)) > 0.0f)
                std::swap(outer.indices[1], outer.indices[2]);
            outer.neighbors[3] = static_cast<int32_t>(i);
            // The size before push_back is the index the new cell is about to get. Slot 3 of the
            // outer cell leads back to the inner one.
            cells[i].neighbors[k] = static_cast<int32_t>(cells.size());
            cells.push_back(outer);
        }
    }
    // Outer neighbour k shares the hull edge opposite vertex k.
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> edges;
    const auto edgeKey = [](int32_t a, int32_t b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
    // The edge opposite vertex k joins the other two corners: 1-2 for k = 0, 2-0 for k = 1, 0-1
    // for k = 2. This runs after the winding swaps, so the slots match the final corner order.
    for (size_t o = innerCount; o < cells.size(); ++o)
        for (int k = 0; k < 3; ++k)
            edges[edgeKey(cells[o].indices[(k + 1) % 3], cells[o].indices[(k + 2) % 3])].push_back(int32_t(o));
    for (size_t o = innerCount; o < cells.size(); ++o)
    {
        for (int k = 0; k < 3; ++k)
        {
            const auto& sharing = edges[edgeKey(cells[o].indices[(k + 1) % 3], cells[o].indices[(k + 2) % 3])];
            cells[o].neighbors[k] = kNoNeighbor;
            for (int32_t other : sharing)
                if (other != int32_t(o))
                    cells[o].neighbors[k] = other;
        }
    }
}
} // namespace

bool BuildProbeTetrahedralization(const std::vector<Vector3f>& positions, ProbeSetTetrahedralization& result,
                                  std::string& error)
{
    result = ProbeSetTetrahedralization();
    if (positions.size() < 4)
    {
        error = "at least four probe positions are needed";
        return false;
    }
    dynamic_array<Tetrahedron>& cells = result.m_Tetrahedra;
    if (!DelaunayCells(positions, cells, error))
    {
        cells.clear();
        return false;
    }
    Vector3f low = positions[0];
    Vector3f high = positions[0];
    for (const Vector3f& p : positions)
    {
        low = Vector3f{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = Vector3f{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Vector3f size = high - low;
    // Has to come before any linking, because dropping cells shifts the indices of those behind
    // them.
    RemoveFlatCells(positions, cells, std::max(size.x, std::max(size.y, size.z)));
    if (cells.empty())
    {
        error = "the probe positions span no volume";
        return false;
    }
    MatchInnerFaces(cells);
    const size_t innerCount = cells.size();
    for (size_t i = 0; i < innerCount; ++i)
    {
        const int32_t* v = cells[i].indices;
        // LinkAcrossGaps finds cells through these matrices, so they are filled first.
        cells[i].matrix = InnerCellMatrix(positions[size_t(v[0])], positions[size_t(v[1])], positions[size_t(v[2])],
                                          positions[size_t(v[3])]);
    }
    LinkAcrossGaps(positions, cells, std::max(size.x, std::max(size.y, size.z)));
    AddOuterCells(positions, cells);

    result.m_HullRays.resize(positions.size());
    for (size_t o = innerCount; o < cells.size(); ++o)
    {
        const int32_t* v = cells[o].indices;
        const Vector3f normal =
            OutwardNormal(positions[size_t(v[0])], positions[size_t(v[1])], positions[size_t(v[2])]);
        // Each triangle counts equally, whatever its area: a square hull side cut in two adds its
        // normal twice at the two corners both halves share.
        for (int k = 0; k < 3; ++k)
            result.m_HullRays[size_t(v[k])] += normal;
    }
    for (Vector3f& ray : result.m_HullRays)
    {
        const float length = std::sqrt(Dot(ray, ray));
        // Probes inside the hull belong to no outer cell, and the length test spares a zero ray
        // the division.
        if (length > 0.0f)
            ray *= 1.0f / length;
    }
    for (size_t o = innerCount; o < cells.size(); ++o)
    {
        Vector3f v[3];
        Vector3f r[3];
        for (int k = 0; k < 3; ++k)
        {
            v[k] = positions[size_t(cells[o].indices[k])];
            r[k] = result.m_HullRays[size_t(cells[o].indices[k])];
        }
        SetOuterCellCoefficients(cells[o], v, r);
    }
    return true;
}

Matrix3x4f InnerCellMatrix(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, const Vector3f& v3)
{
    const Vector3f a = v0 - v3;
    const Vector3f b = v1 - v3;
    const Vector3f c = v2 - v3;
    // The cross products divided by the determinant are the rows of the inverse of the matrix with
    // columns a, b, c. With v3 at the origin and v0 = (2,0,0), v1 = (0,1,0), v2 = (0,0,1), row 0
    // is (0.5,0,0), so p = (1,0,0) gets weight 0.5 from v0 and the remaining 0.5 from v3.
    const float inverse = 1.0f / Dot(a, Cross(b, c));
    const Vector3f rows[3] = {Cross(b, c) * inverse, Cross(c, a) * inverse, Cross(a, b) * inverse};
    Matrix3x4f m;
    for (int r = 0; r < 3; ++r)
    {
        m.Get(r, 0) = rows[r].x;
        m.Get(r, 1) = rows[r].y;
        m.Get(r, 2) = rows[r].z;
    }
    return m;
}
