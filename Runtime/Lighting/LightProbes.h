#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// A value stored as a one-slot "staticvector": the slot keeps its value when the
// stored list is empty, and only the first of a longer stored list is kept.
template <class T> struct OneSlotVector
{
    T value;
};

template <class T> struct SerializeTraits<OneSlotVector<T>>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr uint64_t kMinimumSerializedSize = 4;
    static const char* GetTypeString() { return CommonString("staticvector"); }
    template <class TransferFunction> static void Transfer(OneSlotVector<T>& data, TransferFunction& transfer)
    {
        std::vector<T> items(1, data.value);
        transfer.TransferSTLStyleArray(items);
        if constexpr (TransferFunction::kIsReading)
        {
            if (!items.empty())
                data.value = items.front();
        }
    }
};

// 3 rows by 4 columns, held column by column: (row r, column c) at index 3c + r.
struct Matrix3x4f
{
    float m_Data[12] = {};

    float Get(int row, int column) const { return m_Data[3 * column + row]; }
    float& Get(int row, int column) { return m_Data[3 * column + row]; }

    static const char* GetTypeString() { return "Matrix3x4f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A cell of the probe tetrahedralization. indices[3] < 0 marks an outer cell: a
// hull triangle swept outwards along the hull rays, whose matrix holds the
// coefficients of a cubic (-1) or a quadratic (other negative values) in the
// sweep distance. An inner cell's matrix maps (p - vertex 3) to the first three
// barycentric weights. Neighbour k lies across the face opposite vertex k.
struct Tetrahedron
{
    int32_t indices[4] = {};
    int32_t neighbors[4] = {};
    Matrix3x4f matrix;

    bool IsOuter() const { return indices[3] < 0; }
    static const char* GetTypeString() { return "Tetrahedron"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> m_Tetrahedra;
    // Indexed by probe: the outward direction of each hull probe.
    dynamic_array<Vector3f> m_HullRays;

    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A realtime-GI probe set: its probes are [m_Offset, m_Offset + m_Size).
struct ProbeSetIndex
{
    Hash128 m_Hash;
    int32_t m_Offset = 0;
    int32_t m_Size = 0;

    static const char* GetTypeString() { return "ProbeSetIndex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The occlusion of one baked light at a probe.
struct LightProbeOcclusion
{
    OneSlotVector<int32_t> m_BakedLightIndex{-2};
    OneSlotVector<float> m_Occlusion{1.0f};

    static const char* GetTypeString() { return "LightProbeOcclusion"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Where a position falls in the tetrahedralization: its cell (-1 when there was
// nothing to search), the weights of the cell's probes and, in an outer cell, the
// sweep distance.
struct LightProbeCoordinates
{
    float weights[4] = {};
    float t = 0.0f;
    int32_t cellIndex = -1;
};

struct LightProbeData
{
    ProbeSetTetrahedralization m_Tetrahedralization;
    dynamic_array<ProbeSetIndex> m_ProbeSets{kMemGI};
    dynamic_array<Vector3f> m_Positions{kMemGI};
    // Loaded and saved with the asset; filled by baking, not read at run time.
    std::map<Hash128, int32_t> m_NonTetrahedralizedProbeSetIndexMap;

    static const char* GetTypeString() { return "LightProbeData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Walks from the hint cell (in/out) to the cell holding p and writes its
    // weights; malformed cells end the walk with hint -1 and no weights.
    static void LocateTetrahedron(const LightProbeData& data, const Vector3f& p, int32_t& hint, float weights[4],
                                  float& t);
    static void GetOuterCellWeights(const Vector3f vertices[3], const dynamic_array<Vector3f>& hullRays,
                                    const Vector3f& p, const Tetrahedron& cell, float weights[4], float& t);
};

// The barycentric weights of p in a triangle, worked out in the two coordinates
// the triangle's normal dominates least.
void TriangleBarycentric(const Vector3f& q0, const Vector3f& q1, const Vector3f& q2, const Vector3f& p,
                         float barycentric[3]);

using ProbeSetIndexMap = std::vector<std::pair<Hash128, ProbeSetIndex>>;

// The baked light probes of a scene: positions, their tetrahedralization, baked
// lighting and occlusion, and the realtime lighting the GI runtime attaches.
class LightProbes : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(LightProbes, NamedObject, ClassID::LightProbes)
    ROVED_DECLARE_TRANSFER()
public:
    LightProbes(MemoryLabel label, ObjectCreationMode mode);
    ~LightProbes() override;

    // The class's start-up and shutdown hooks: the probe sets keep no class-wide
    // state, so both have nothing to do.
    static void InitializeClass() {}
    static void CleanupClass() {}

    int32_t GetProbeCount() const { return static_cast<int32_t>(m_Data.m_Positions.size()); }
    void RebuildProbeSetIndexMap();
    const ProbeSetIndexMap& GetProbeSetIndexMap() const { return m_ProbeSetIndexMap; }
    static int32_t FindProbeSetOffset(const ProbeSetIndexMap& map, const Hash128& hash);
    // Refused (nothing changes, nothing is announced) when a non-null array's
    // length is not the probe count.
    void SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients);
    const dynamic_array<SphericalHarmonicsL2>* GetRealtimeCoefficients() const { return m_RealtimeCoefficients; }
    // Probe i's lighting: baked (zero past the array) plus the scaled realtime part.
    void GetProbeLighting(int32_t probe, float indirectOutputScale, SphericalHarmonicsL2& result) const;

    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients;
    dynamic_array<LightProbeOcclusion> m_BakedLightOcclusion;

private:
    ProbeSetIndexMap m_ProbeSetIndexMap;
    const dynamic_array<SphericalHarmonicsL2>* m_RealtimeCoefficients = nullptr;
};
