/*
 * Stores light probes with the tetrahedra that connect them, and finds which cell holds a point
 * and with what weights. LocateTetrahedron walks from cell to cell, starting at a hint, until no
 * weight is negative. Cells outside the hull get their weights from GetOuterCellWeights, which
 * solves for how far the hull triangle must be swept to reach the point. GetProbeLighting gives
 * the light of one probe, and changes to the probe data are announced through a global callback.
 */
#include "Runtime/Lighting/LightProbes.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cmath>

ROVED_IMPLEMENT_OBJECT_CLASS(LightProbes, "LightProbes", false)

namespace
{
// The scene view shows probe positions and hull rays from these fields.
constexpr uint32_t kProbePositionFieldFlag = 0x200000;
} // namespace

LightProbes::LightProbes(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

LightProbes::~LightProbes() = default;

// ---- Serialization -----------------------------------------------------------------------

template <class TransferFunction> void Matrix3x4f::Transfer(TransferFunction& transfer)
{
    // Stored row by row, held column by column.
    static const char* const kNames[3][4] = {
        {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(Get(row, column), kNames[row][column]);
}

template <class TransferFunction> void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int k = 0; k < 4; ++k)
        transfer.Transfer(indices[k], kIndexNames[k]);
    for (int k = 0; k < 4; ++k)
        transfer.Transfer(neighbors[k], kNeighborNames[k]);
    transfer.Transfer(matrix, "matrix");
}

template <class TransferFunction> void ProbeSetTetrahedralization::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
    transfer.Transfer(m_HullRays, "m_HullRays", kProbePositionFieldFlag);
}

template <class TransferFunction> void ProbeSetIndex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Hash, "m_Hash");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Size, "m_Size");
}

template <class TransferFunction> void LightProbeOcclusion::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_BakedLightIndex, "m_BakedLightIndex");
    transfer.Transfer(m_Occlusion, "m_Occlusion");
}

ROVED_INSTANTIATE_TRANSFER(LightProbeOcclusion)

template <class TransferFunction> void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
    transfer.Transfer(m_ProbeSets, "m_ProbeSets");
    transfer.Transfer(m_Positions, "m_Positions", kProbePositionFieldFlag);
    transfer.Transfer(m_NonTetrahedralizedProbeSetIndexMap, "m_NonTetrahedralizedProbeSetIndexMap");
}

template <class TransferFunction> void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
    transfer.Transfer(m_BakedLightOcclusion, "m_BakedLightOcclusion");
    // Sent after every transfer, whatever its direction, once all fields have been handled.
    GetGlobalCallbacks().lightProbesUpdated.Invoke();
}

ROVED_IMPLEMENT_TRANSFER(LightProbes)

// ---- Probe sets and realtime lighting ----------------------------------------------------

namespace
{
bool HashLess(const Hash128& a, const Hash128& b)
{
    return a.u64[0] < b.u64[0] || (a.u64[0] == b.u64[0] && a.u64[1] < b.u64[1]);
}
} // namespace

// The map holds copies of the sets, so it has to be rebuilt after m_ProbeSets changes.
// FindProbeSetOffset does a binary search on it, so the sort must use the same HashLess order.
void LightProbes::RebuildProbeSetIndexMap()
{
    m_ProbeSetIndexMap.clear();
    for (const ProbeSetIndex& set : m_Data.m_ProbeSets)
        m_ProbeSetIndexMap.emplace_back(set.m_Hash, set);
    std::sort(m_ProbeSetIndexMap.begin(), m_ProbeSetIndexMap.end(),
              [](const auto& a, const auto& b) { return HashLess(a.first, b.first); });
}

int32_t LightProbes::FindProbeSetOffset(const ProbeSetIndexMap& map, const Hash128& hash)
{
    auto found = std::lower_bound(map.begin(), map.end(), hash,
                                  [](const auto& entry, const Hash128& key) { return HashLess(entry.first, key); });
    // The search gives the first entry not below the hash; if the hash is below that entry, it is
    // absent. With keys 10 and 30, looking for 20 lands on 30 and returns -1.
    if (found == map.end() || HashLess(hash, found->first))
        return -1;
    return found->second.m_Offset;
}

void LightProbes::SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients)
{
    // Null takes the realtime part away. An array of the wrong length is ignored and the earlier
    // pointer stays.
    if (coefficients != nullptr && static_cast<int32_t>(coefficients->size()) != GetProbeCount())
        return;
    // Render jobs read the pointer: none may be in flight while it changes.
    if (GfxDevice* device = FindGfxDevice())
        device->WaitOnPendingJobFences();
    // Only the pointer is kept, so the array must stay alive until it is replaced.
    m_RealtimeCoefficients = coefficients;
    GetGlobalCallbacks().lightProbesUpdated.Invoke();
}

// Adds the scaled realtime part to the baked one. Each array is checked on its own, so either may
// be missing, and an index outside both gives zero. Negative indices leave before the cast, which
// would make them huge.
void LightProbes::GetProbeLighting(int32_t probe, float indirectOutputScale, SphericalHarmonicsL2& result) const
{
    ClearSHL2Coefficients(result);
    if (probe < 0)
        return;
    const size_t index = static_cast<size_t>(probe);
    if (index < m_BakedCoefficients.size())
        result = m_BakedCoefficients[index];
    if (m_RealtimeCoefficients != nullptr && index < m_RealtimeCoefficients->size())
        result.AddWeighted((*m_RealtimeCoefficients)[index], indirectOutputScale);
}

// ---- Tetrahedron walk --------------------------------------------------------------------

void TriangleBarycentric(const Vector3f& q0, const Vector3f& q1, const Vector3f& q2, const Vector3f& p,
                         float barycentric[3])
{
    // The axis where the normal is largest is dropped, which keeps the projected triangle as large
    // as possible: normal (0, 0, 5) keeps x and y. The weights are ratios of signed areas, so the
    // winding cancels out.
    const Vector3f normal = Cross(q1 - q0, q2 - q0);
    const float nx = std::fabs(normal.x);
    const float ny = std::fabs(normal.y);
    const float nz = std::fabs(normal.z);
    // The two coordinates kept: (u, v) of each point.
    int u = 1;
    int v = 2;
    if (!(nx >= ny && nx >= nz))
    {
        u = 0;
        v = ny >= nz ? 2 : 1;
    }
    const auto coordinate = [](const Vector3f& point, int axis)
    { return axis == 0 ? point.x : (axis == 1 ? point.y : point.z); };
    const auto area = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        return (coordinate(b, u) - coordinate(a, u)) * (coordinate(c, v) - coordinate(a, v)) -
               (coordinate(c, u) - coordinate(a, u)) * (coordinate(b, v) - coordinate(a, v));
    };
    const float inverse = 1.0f / area(q0, q1, q2);
    barycentric[0] = area(p, q1, q2) * inverse;
    barycentric[1] = area(p, q2, q0) * inverse;
    barycentric[2] = 1.0f - barycentric[0] - barycentric[1];
}

namespace
{
// Solves t^3 + r0 t^2 + r1 t + r2 = 0 after a shift by r0 / 3 that removes the square term. With
// three real roots the cosine form yields the largest: for -6, 11, -6 (roots 1, 2, 3) a is -2 and
// b is -1/3, and 1.1547 * cos(30 degrees) + 2 gives 3.
float SolveCubic(double r0, double r1, double r2)
{
    const double a = r0 / 3.0;
    const double b = r1 / 3.0 - a * a;
    const double d = a * a * a - a * r1 / 2.0 + r2 / 2.0;
    const double delta = b * b * b + d * d;
    if (delta >= 0.0)
    {
        const double u = std::sqrt(delta) - d;
        const double s = u > 0.0 ? std::cbrt(u) : -std::cbrt(-u);
        return static_cast<float>(s - b / s - a);
    }
    const double r = std::sqrt(-b * b * b);
    const double theta = std::acos(-d / r);
    const double m = std::cbrt(r);
    return static_cast<float>((m - b / m) * std::cos(theta / 3.0) - a);
}

float SolveQuadratic(float r0, float r1, float r2)
{
    // A leading coefficient this small would spoil the division by r0, so the equation is solved
    // as a line, or gives 0 if that is flat too.
    if (std::fabs(r0) < 1e-5f)
        return std::fabs(r1) > 1e-5f ? -r2 / r1 : 0.0f;
    const float delta = r1 * r1 + (r0 * -4.0f) * r2;
    return delta < 0.0f ? 0.0f : (0.5f / r0) * (std::sqrt(delta) - r1);
}

bool ValidIndex(int32_t index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

// Whether every array read the cell's weights need is within bounds.
bool CellIsReadable(const Tetrahedron& cell, const LightProbeData& data)
{
    // An outer cell has three vertices, each with a hull ray; its fourth index only picks the
    // solver in GetOuterCellWeights.
    const size_t probes = data.m_Positions.size();
    const int vertexCount = cell.IsOuter() ? 3 : 4;
    for (int k = 0; k < vertexCount; ++k)
    {
        if (!ValidIndex(cell.indices[k], probes))
            return false;
        if (cell.IsOuter() && !ValidIndex(cell.indices[k], data.m_Tetrahedralization.m_HullRays.size()))
            return false;
    }
    return true;
}

// Index of the smallest weight, the later one on a tie: 0.4, -0.3, 0.6, 0.3 gives 1.
int ExitFace(const float weights[4])
{
    if (weights[0] < weights[1] && weights[0] < weights[2] && weights[0] < weights[3])
        return 0;
    if (weights[1] < weights[2] && weights[1] < weights[3])
        return 1;
    return weights[2] < weights[3] ? 2 : 3;
}
} // namespace

void LightProbeData::GetOuterCellWeights(const Vector3f vertices[3], const dynamic_array<Vector3f>& hullRays,
                                         const Vector3f& p, const Tetrahedron& cell, float weights[4], float& t)
{
    const float side = Dot(p - vertices[0], Cross(vertices[2] - vertices[0], vertices[1] - vertices[0]));
    t = side;
    // The point is on the inner side of the hull triangle. The lone -1 makes ExitFace answer 3, so
    // the walk leaves through that neighbour.
    if (side < 0.0f)
    {
        weights[0] = weights[1] = weights[2] = 0.0f;
        weights[3] = -1.0f;
        return;
    }
    const Matrix3x4f& m = cell.matrix;
    float r[3];
    for (int row = 0; row < 3; ++row)
        r[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
    // The matrix has turned p into the coefficients of a polynomial in t; a fourth index of -1
    // selects the cubic.
    t = cell.indices[3] == -1 ? SolveCubic(r[0], r[1], r[2]) : SolveQuadratic(r[0], r[1], r[2]);
    // Moved t along its hull rays, the triangle passes through p, so p's weights can be taken
    // within it.
    Vector3f swept[3];
    for (int i = 0; i < 3; ++i)
        swept[i] = vertices[i] + t * hullRays[static_cast<size_t>(cell.indices[i])];
    TriangleBarycentric(swept[0], swept[1], swept[2], p, weights);
    weights[3] = 0.0f;
}

void LightProbeData::LocateTetrahedron(const LightProbeData& data, const Vector3f& p, int32_t& hint, float weights[4],
                                       float& t)
{
    const dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
    const int32_t count = static_cast<int32_t>(cells.size());
    // The hint is both start and result. A value out of range restarts at cell 0; with no cells,
    // weights and t are left untouched.
    if (hint < 0 || hint >= count)
        hint = 0;
    if (count < 1)
        return;
    int32_t previous = -1;
    int32_t beforePrevious = -1;
    for (int32_t step = 0; step < count; ++step)
    {
        // A missing neighbour or an index out of range ends the walk with hint -1. The weights are
        // not reset, so the hint must be tested before they are used.
        if (!ValidIndex(hint, cells.size()) || !CellIsReadable(cells[static_cast<size_t>(hint)], data))
        {
            hint = -1;
            return;
        }
        const Tetrahedron& cell = cells[static_cast<size_t>(hint)];
        Vector3f vertices[4];
        for (int k = 0; k < (cell.IsOuter() ? 3 : 4); ++k)
            vertices[k] = data.m_Positions[static_cast<size_t>(cell.indices[k])];
        if (cell.IsOuter())
            GetOuterCellWeights(vertices, data.m_Tetrahedralization.m_HullRays, p, cell, weights, t);
        else
        {
            // The matrix maps the offset from the fourth vertex to the first three weights; its
            // last column is not needed here.
            const Vector3f d = p - vertices[3];
            for (int row = 0; row < 3; ++row)
                weights[row] =
                    cell.matrix.Get(row, 0) * d.x + cell.matrix.Get(row, 1) * d.y + cell.matrix.Get(row, 2) * d.z;
            weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
        }
        // Written as "not below zero" so that a NaN weight counts as negative.
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return;
        // The walk is back in the cell of two steps ago, so two neighbours are handing the point
        // to each other. It settles here, with the weights of this cell.
        if (hint == beforePrevious)
            return;
        // A negative weight k puts p beyond the face opposite vertex k, and neighbors[k] is the
        // cell to try next.
        const int32_t next = cell.neighbors[ExitFace(weights)];
        beforePrevious = previous;
        previous = hint;
        if (step + 1 == count)
            return; // the hint names the cell whose weights were written
        hint = next;
    }
}
