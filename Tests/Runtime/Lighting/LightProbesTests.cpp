/*
 * Checks the light probe asset and the lighting that renderers draw from it. Two sources feed the
 * tests: CornerFixture builds a pair of cells by hand, so expected weights can be worked out on
 * paper, and ProbeLayers has BuildProbeTetrahedralization cut a larger set. LocateTetrahedron
 * turns a position and a starting cell into a cell, weights and a sweep distance t.
 * LightProbeContext blends probe lighting and occlusion with those weights, and PrepareRenderNode
 * and ComputeForwardLights carry the result to renderers. The update count is a global shared
 * between tests, so a test that reads it first holds a ScopedUpdateCounter.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"
#include "Tools/Lighting/ProbeTetrahedralization.h"

#include <cmath>

namespace
{
using LightProbesTest = LightingTest;

// A global, because the callback is registered as a bare function pointer and has no object to
// keep a count in.
int gUpdates = 0;
void CountUpdate()
{
    ++gUpdates;
}

// Counts lightProbesUpdated for the life of the scope.
struct ScopedUpdateCounter
{
    ScopedUpdateCounter()
    {
        // Zeroed before registering, so a count left by an earlier test does not leak in. The
        // callback list outlives the scope, which is why the destructor must take the function off
        // it again.
        gUpdates = 0;
        GetGlobalCallbacks().lightProbesUpdated.Register(&CountUpdate);
    }
    ~ScopedUpdateCounter() { GetGlobalCallbacks().lightProbesUpdated.Unregister(&CountUpdate); }
};

// One inner cell on the corner of the unit cube and the outer cell below its
// z = 0 face, swept straight down: a plane sweep, so the outer cell's polynomial
// is linear (a quadratic cell with leading coefficient 0).
LightProbeData CornerFixture()
{
    LightProbeData data;
    data.m_Positions = {};
    for (const Vector3f& p : {Vector3f{0, 0, 0}, Vector3f{1, 0, 0}, Vector3f{0, 1, 0}, Vector3f{0, 0, 1}})
        data.m_Positions.push_back(p);
    Tetrahedron inner;
    for (int k = 0; k < 4; ++k)
        inner.indices[k] = k;
    // Neighbour k lies across the face opposite corner k. The three faces without a cell behind
    // them point back at cell 0 itself. Face 3, opposite the probe at z = 1, is the z = 0 triangle
    // and leads to the outer cell.
    inner.neighbors[0] = inner.neighbors[1] = inner.neighbors[2] = 0;
    inner.neighbors[3] = 1;
    // The positions go in the order of the indices, so weight k belongs to indices[k]. For the
    // point (0.1, 0.2, 0.3) the weights are 1 - 0.6 = 0.4, then 0.1, 0.2 and 0.3.
    inner.matrix = InnerCellMatrix(data.m_Positions[0], data.m_Positions[1], data.m_Positions[2], data.m_Positions[3]);
    Tetrahedron outer;
    outer.indices[0] = 0;
    outer.indices[1] = 1;
    outer.indices[2] = 2;
    // A negative last index marks an outer cell: the first three name the swept triangle and there
    // is no fourth probe. The value picks the polynomial, -1 for a cubic and anything below -1 for
    // a quadratic.
    outer.indices[3] = -2;
    outer.neighbors[0] = outer.neighbors[1] = outer.neighbors[2] = 1;
    outer.neighbors[3] = 0;
    // det(q1 - q0, q2 - q0, p - q0) = 0 with q_i = v_i + t (0, 0, -1): p.z + t = 0.
    outer.matrix.Get(1, 3) = 1.0f;
    // Row 1 times (p, 1) is the factor of t and row 2 the constant term, so these two entries give
    // 1 * t + p.z = 0. At p.z = -2 that is t = 2. A point above the face, say p.z = 0.3, gives t =
    // -0.3, which lies on the inner cell's side.
    outer.matrix.Get(2, 2) = 1.0f;
    data.m_Tetrahedralization.m_Tetrahedra.push_back(inner);
    data.m_Tetrahedralization.m_Tetrahedra.push_back(outer);
    // Rays are looked up by probe index, like positions, so probe 3 gets one too although the
    // outer triangle does not use it. Equal rays keep the swept triangle's size, so its weights
    // follow from x and y alone.
    for (int k = 0; k < 4; ++k)
        data.m_Tetrahedralization.m_HullRays.push_back(Vector3f{0, 0, -1});
    return data;
}

// The corner cells with probe i lighting sh[0] = i, and probe 1 fully occluding
// the light of baked index 5.
void FillCornerProbes(LightProbes& probes)
{
    probes.m_Data = CornerFixture();
    probes.m_BakedCoefficients.resize(4);
    for (int i = 0; i < 4; ++i)
        probes.m_BakedCoefficients[size_t(i)].sh[0] = float(i);
    probes.m_BakedLightOcclusion.resize(4);
    // The other three entries keep their default index of -2 and occlusion of 1, so they leave
    // light 5 unshadowed. At the centroid this makes 0.25 * (1 + 0 + 1 + 1) = 0.75.
    probes.m_BakedLightOcclusion[1].m_BakedLightIndex.value = 5;
    probes.m_BakedLightOcclusion[1].m_Occlusion.value = 0.0f;
}
} // namespace

// ---- Tetrahedron walk --------------------------------------------------------------------

TEST(LightProbeWalkTest, FindsTheCellAndItsWeights)
{
    const LightProbeData data = CornerFixture();
    struct Case
    {
        const char* what;
        Vector3f p;
        int32_t hint;
        int32_t cell;
        float weights[4];
        float t;
    };
    // Hints cover a valid cell, no cell (-1) and an index beyond the two cells (7); the answer
    // must not depend on them. For the point below the hull, t = 2 moves the triangle to z = -2,
    // where (0.5, 0.25) has the weights 1 - 0.75 = 0.25, 0.5 and 0.25, and the unused fourth is 0.
    const Case cases[] = {
        {"a vertex", {0, 0, 0}, 0, 0, {1, 0, 0, 0}, 0},
        {"the centroid", {0.25f, 0.25f, 0.25f}, -1, 0, {0.25f, 0.25f, 0.25f, 0.25f}, 0},
        {"below the hull, from inside", {0.5f, 0.25f, -2.0f}, 0, 1, {0.25f, 0.5f, 0.25f, 0}, 2.0f},
        {"inside, from the outer cell", {0.1f, 0.2f, 0.3f}, 1, 0, {0.4f, 0.1f, 0.2f, 0.3f}, 0},
        {"a hint past the end", {0.1f, 0.2f, 0.3f}, 7, 0, {0.4f, 0.1f, 0.2f, 0.3f}, 0},
    };
    for (const Case& c : cases)
    {
        // The hint is both input and result: the search starts from it and leaves the found cell
        // in it, so the table's value is copied first.
        int32_t hint = c.hint;
        float weights[4] = {};
        float t = 0.0f;
        LightProbeData::LocateTetrahedron(data, c.p, hint, weights, t);
        EXPECT_EQ(c.cell, hint) << c.what;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(c.weights[k], weights[k], 1e-5f) << c.what << " weight " << k;
        // The sweep distance has a meaning just for the outer cell, so it is not compared for
        // points inside the hull.
        if (c.cell == 1)
        {
            EXPECT_NEAR(c.t, t, 1e-5f) << c.what;
        }
    }
}

TEST(LightProbeWalkTest, MalformedCellsEndTheWalkWithoutAReadOutside)
{
    // Below the z = 0 face, so a walk from cell 0 has to cross face 3 into cell 1. That route
    // brings the damaged fields of both cells into play.
    const Vector3f below{0.25f, 0.25f, -2.0f};
    struct Case
    {
        const char* what;
        void (*spoil)(LightProbeData&);
    };
    // The fixture has two cells, four probes and four rays, so neighbour 99 and probe 4 are out of
    // range. Cutting the rays to one leaves corners 1 and 2 of the outer triangle without theirs.
    // An index of -5 is an error in slot 0, where a negative number does not mark an outer cell.
    const Case cases[] = {
        {"neighbour past the end", [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[0].neighbors[3] = 99; }},
        {"probe past the end", [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[1].indices[1] = 4; }},
        {"no hull ray", [](LightProbeData& d) { d.m_Tetrahedralization.m_HullRays.resize(1); }},
        {"negative probe", [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[0].indices[0] = -5; }},
    };
    for (const Case& c : cases)
    {
        LightProbeData data = CornerFixture();
        c.spoil(data);
        int32_t hint = 0;
        float weights[4] = {};
        float t = 0.0f;
        LightProbeData::LocateTetrahedron(data, below, hint, weights, t);
        EXPECT_EQ(-1, hint) << c.what;
    }

    LightProbeData empty;
    int32_t hint = 5;
    // Without cells the hint becomes 0, not the -1 of a failed walk, and the weights are not
    // written. The nines are there to show that; a caller that needs defined weights must set them
    // beforehand.
    float weights[4] = {9, 9, 9, 9};
    float t = 0.0f;
    LightProbeData::LocateTetrahedron(empty, below, hint, weights, t);
    EXPECT_EQ(0, hint);
    EXPECT_EQ(9.0f, weights[0]);
}

TEST(LightProbeWalkTest, TriangleBarycentricInEachDominantPlane)
{
    // The same triangle, its normal along each axis in turn.
    const auto permute = [](const Vector3f& v, int axis) {
        // The components are rotated, not swapped, so the triangle keeps its winding while its
        // normal moves from z to x or y.
        return axis == 2 ? v : (axis == 0 ? Vector3f{v.z, v.x, v.y} : Vector3f{v.y, v.z, v.x});
    };
    for (int axis = 0; axis < 3; ++axis)
    {
        const Vector3f q0 = permute({0, 0, 5}, axis);
        const Vector3f q1 = permute({4, 0, 5}, axis);
        const Vector3f q2 = permute({0, 2, 5}, axis);
        float b[3];
        // The point floats 4 above the triangle's plane, and that height must drop out. In the
        // unrotated case the edges are 4 and 2 long, so (1, 1) gives 1/4 and 1/2, and the first
        // corner gets the remaining 1/4.
        TriangleBarycentric(q0, q1, q2, permute({1, 1, 9}, axis), b);
        EXPECT_NEAR(0.25f, b[0], 1e-6f) << axis;
        EXPECT_NEAR(0.25f, b[1], 1e-6f) << axis;
        EXPECT_NEAR(0.5f, b[2], 1e-6f) << axis;
    }
}

// ---- The asset ---------------------------------------------------------------------------

TEST_F(LightProbesTest, TheStoredLayoutAndEveryReadKind)
{
    ScopedUpdateCounter updates;
    LightProbes& written = NewObject<LightProbes>(ClassID::LightProbes);
    written.m_Data = CornerFixture();
    written.m_Data.m_Tetrahedralization.m_Tetrahedra[0].matrix.Get(2, 3) = 7.5f; // unused column, still stored
    written.m_Data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(1, 2), 0, 4});
    written.m_Data.m_NonTetrahedralizedProbeSetIndexMap[Hash128(3, 4)] = 6;
    written.m_BakedCoefficients.resize(4);
    written.m_BakedCoefficients[3].sh[26] = 0.5f;
    written.m_BakedLightOcclusion.resize(2);
    written.m_BakedLightOcclusion[1].m_BakedLightIndex.value = 3;
    written.m_BakedLightOcclusion[1].m_Occlusion.value = 0.25f;

    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ("m_Name m_Data m_BakedCoefficients m_BakedLightOcclusion", TypeTreeChildNames(root));
    EXPECT_EQ(
        "e00 e01 e02 e03 e10 e11 e12 e13 e20 e21 e22 e23",
        TypeTreeChildNames(FindTypeTreeNodeByPath(root, "m_Data.m_Tetrahedralization.m_Tetrahedra.Array.data.matrix")));
    EXPECT_STREQ("staticvector",
                 FindTypeTreeNodeByPath(root, "m_BakedLightOcclusion.Array.data.m_Occlusion").GetType());
    EXPECT_STREQ("map", FindTypeTreeNodeByPath(root, "m_Data.m_NonTetrahedralizedProbeSetIndexMap").GetType());

    const std::vector<uint8_t> bytes = WriteStructBytes(written);
    LightProbes& native = NewObject<LightProbes>(ClassID::LightProbes);
    LightProbes& swapped = NewObject<LightProbes>(ClassID::LightProbes);
    LightProbes& converted = NewObject<LightProbes>(ClassID::LightProbes);
    // Counting starts again here, so that the total of 3 below stems from the three reads and not
    // from setting up the objects.
    gUpdates = 0;
    ReadThroughEveryKind(bytes, tree, native, swapped, converted, "LightProbes");
    EXPECT_EQ(3, gUpdates) << "each read announces the change once";
    for (LightProbes* read : {&native, &swapped, &converted})
    {
        ASSERT_EQ(2u, read->m_Data.m_Tetrahedralization.m_Tetrahedra.size());
        // The whole 3 x 4 matrix is compared, including the 7.5 in a column the inner cell does
        // not use: a reader that skipped that column would shift the values after it.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(written.m_Data.m_Tetrahedralization.m_Tetrahedra[0].matrix.m_Data[i],
                      read->m_Data.m_Tetrahedralization.m_Tetrahedra[0].matrix.m_Data[i])
                << i;
        EXPECT_EQ(-2, read->m_Data.m_Tetrahedralization.m_Tetrahedra[1].indices[3]);
        EXPECT_EQ(4, read->GetProbeCount());
        EXPECT_EQ(Vector3f(0, 0, -1), read->m_Data.m_Tetrahedralization.m_HullRays[2]);
        EXPECT_EQ(4, read->m_Data.m_ProbeSets[0].m_Size);
        EXPECT_EQ(6, read->m_Data.m_NonTetrahedralizedProbeSetIndexMap.at(Hash128(3, 4)));
        EXPECT_EQ(0.5f, read->m_BakedCoefficients[3].sh[26]);
        // Entry 0 was left at its defaults before writing, so this shows that the "no light" index
        // of -2 survives storage as a value of its own.
        EXPECT_EQ(-2, read->m_BakedLightOcclusion[0].m_BakedLightIndex.value);
        EXPECT_EQ(3, read->m_BakedLightOcclusion[1].m_BakedLightIndex.value);
        EXPECT_EQ(0.25f, read->m_BakedLightOcclusion[1].m_Occlusion.value);
    }
}

namespace
{
// An occlusion entry as a list: the writer of the asset never stores other than
// one element, but stored data may.
struct OcclusionList
{
    std::vector<int32_t> index;
    std::vector<float> occlusion;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(index, "m_BakedLightIndex");
        transfer.Transfer(occlusion, "m_Occlusion");
    }
};
} // namespace

TEST(LightProbeOcclusionTest, AStoredSlotKeepsAtMostOneElement)
{
    OcclusionList none;
    LightProbeOcclusion read;
    // Two empty lists leave a fresh entry with the values it starts with: no light, and nothing
    // occluded.
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(WriteStructBytes(none), read));
    EXPECT_EQ(-2, read.m_BakedLightIndex.value);
    EXPECT_EQ(1.0f, read.m_Occlusion.value);

    // The lists differ in length on purpose. The first element of each is kept, but the surplus 5
    // and 6 must still be consumed: the occlusion list follows them in the bytes, and a reader
    // that stopped after 4 would not find 0.5.
    OcclusionList three{{4, 5, 6}, {0.5f, 0.75f}};
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(WriteStructBytes(three), read));
    EXPECT_EQ(4, read.m_BakedLightIndex.value);
    EXPECT_EQ(0.5f, read.m_Occlusion.value);
}

TEST_F(LightProbesTest, ProbeSetsAreFoundByHash)
{
    LightProbes& probes = NewObject<LightProbes>(ClassID::LightProbes);
    // The sets are added out of hash order and with one hash twice. The lookup works on the map,
    // so it has to be rebuilt after the sets change and before the first search.
    probes.m_Data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(9, 0), 10, 2});
    probes.m_Data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(1, 5), 20, 2});
    probes.m_Data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(1, 2), 30, 2});
    probes.m_Data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(1, 5), 40, 2});
    probes.RebuildProbeSetIndexMap();
    const ProbeSetIndexMap& map = probes.GetProbeSetIndexMap();
    EXPECT_EQ(10, LightProbes::FindProbeSetOffset(map, Hash128(9, 0)));
    EXPECT_EQ(30, LightProbes::FindProbeSetOffset(map, Hash128(1, 2)));
    // Which of two sets with the same hash answers is left open, so callers must not rely on the
    // first or the last.
    const int32_t duplicate = LightProbes::FindProbeSetOffset(map, Hash128(1, 5));
    EXPECT_TRUE(duplicate == 20 || duplicate == 40);
    // Two kinds of miss: a hash that shares its first part with stored ones but differs in the
    // second, and one whose first part is larger than that of the sets above. Both give -1, which
    // cannot be mistaken for an offset.
    EXPECT_EQ(-1, LightProbes::FindProbeSetOffset(map, Hash128(1, 3)));
    EXPECT_EQ(-1, LightProbes::FindProbeSetOffset(map, Hash128(10, 0)));
}

TEST_F(LightProbesTest, RealtimeLightingIsAttachedOnlyWithOneEntryPerProbe)
{
    ScopedUpdateCounter updates;
    LightProbes& probes = NewObject<LightProbes>(ClassID::LightProbes);
    probes.m_Data = CornerFixture();
    // Fewer baked entries than the four probes, so that probe 3 has realtime lighting and no baked
    // part.
    probes.m_BakedCoefficients.resize(2);
    probes.m_BakedCoefficients[1].sh[0] = 1.0f;

    // Three entries for four probes: the array is refused, the pointer stays null and no update is
    // announced.
    dynamic_array<SphericalHarmonicsL2> oneShort(3);
    probes.SetRealtimeCoefficients(&oneShort);
    EXPECT_EQ(nullptr, probes.GetRealtimeCoefficients());
    EXPECT_EQ(0, gUpdates);

    // The asset hands back this very pointer, so it refers to the caller's array instead of
    // copying it. The array must therefore live until it is detached at the end of the test.
    dynamic_array<SphericalHarmonicsL2> realtime(4);
    realtime[1].sh[0] = 0.5f;
    realtime[3].sh[0] = 2.0f;
    probes.SetRealtimeCoefficients(&realtime);
    EXPECT_EQ(&realtime, probes.GetRealtimeCoefficients());
    EXPECT_EQ(1, gUpdates);

    SphericalHarmonicsL2 lighting;
    probes.GetProbeLighting(1, 2.0f, lighting);
    EXPECT_EQ(2.0f, lighting.sh[0]) << "baked 1 + realtime 0.5 x 2";
    probes.GetProbeLighting(3, 2.0f, lighting);
    EXPECT_EQ(4.0f, lighting.sh[0]) << "past the baked array: realtime only";
    // An index outside the probes writes zero, rather than leaving the 4 from the previous call in
    // the output.
    probes.GetProbeLighting(-1, 2.0f, lighting);
    EXPECT_EQ(0.0f, lighting.sh[0]);

    probes.SetRealtimeCoefficients(nullptr);
    EXPECT_EQ(nullptr, probes.GetRealtimeCoefficients());
    EXPECT_EQ(2, gUpdates);
}

// ---- Probe lighting for renderers --------------------------------------------------------

TEST_F(LightProbesTest, RenderersBlendTheProbesOfTheirCell)
{
    LightProbeContext context;
    LightProbeCoordinates coordinates;
    // A context without probes reports failure and also sets the cell to -1, so coordinates kept
    // by a caller do not point at a stale cell.
    EXPECT_FALSE(context.LocateProbe(Vector3f{0, 0, 0}, 0, coordinates));
    EXPECT_EQ(-1, coordinates.cellIndex);

    LightProbes& probes = NewObject<LightProbes>(ClassID::LightProbes);
    FillCornerProbes(probes);
    context.probes = &probes;

    SphericalHarmonicsL2 sh;
    ASSERT_TRUE(context.LocateProbe(Vector3f{0.25f, 0.25f, 0.25f}, -1, coordinates));
    EXPECT_EQ(0, coordinates.cellIndex);
    context.InterpolateSH(coordinates, sh);
    // Probe i carries the value i, so the centroid blends to 0.25 * (0 + 1 + 2 + 3) = 1.5.
    EXPECT_NEAR(1.5f, sh.sh[0], 1e-5f);
    EXPECT_NEAR(0.75f, context.GetOcclusion(coordinates, 5), 1e-5f);
    // No probe has an entry for light 6, and a light without an entry counts as fully visible.
    EXPECT_EQ(1.0f, context.GetOcclusion(coordinates, 6));

    // Below the hull only the triangle's three probes take part.
    ASSERT_TRUE(context.LocateProbe(Vector3f{0.5f, 0.25f, -2.0f}, 0, coordinates));
    EXPECT_EQ(1, coordinates.cellIndex);
    context.InterpolateSH(coordinates, sh);
    EXPECT_NEAR(0.5f * 1 + 0.25f * 2, sh.sh[0], 1e-5f);

    // There are cells 0 and 1, so 9 is what coordinates could hold after the probe asset was
    // replaced by a smaller one. The lighting is then cleared and the occlusion is 1, not the
    // values of the last blend.
    coordinates.cellIndex = 9;
    context.InterpolateSH(coordinates, sh);
    EXPECT_EQ(0.0f, sh.sh[0]);
    EXPECT_EQ(1.0f, context.GetOcclusion(coordinates, 5));
}

TEST_F(LightProbesTest, ForwardLightsAddTheProbeTermOfRenderersThatBlendProbes)
{
    LightProbes& probes = NewObject<LightProbes>(ClassID::LightProbes);
    FillCornerProbes(probes);
    LightProbeContext context;
    context.probes = &probes;
    // Far above any blend of the probe values 0 to 3, so an ambient term mixed into a probe result
    // would show at once.
    context.ambientSH.sh[0] = 100.0f;

    // A main light of baked index 5, which probe 1 fully occludes.
    SharedLightData sun;
    sun.m_Type = kLightDirectional;
    sun.m_BakedIndex = 5;
    ActiveLights active;
    // This reference points into the list, so no further light may be added while it is in use.
    // The active light also refers to the record above, which has to outlive the computation.
    ActiveLight& main = active.lights.emplace_back();
    main.light = &sun;
    CopyAssignmentValues(sun, main);
    main.type = kLightDirectional;
    active.hasMainLight = true;

    struct Case
    {
        const char* name;
        uint32_t usage;
        int32_t cell;
        int32_t probe;
        float sh0, occlusion;
    };
    // A cell on the node comes before searching at the bounds' centre, and a single probe index
    // replaces the blend: probe 1 alone gives its value 1 and its full occlusion 0. With usage 2
    // and neither a cell nor a probe the lighting is zero, not ambient; the ambient term belongs
    // to usage 0.
    const Case cases[] = {
        {"located at the bounds' centre", 1, -1, -1, 1.5f, 0.75f},
        // The outer cell 1 holds probes 0, 1 and 2, weighted 0.5, 0.25, 0.25.
        {"the node's own coordinates", 1, 1, -1, 0.25f * 1 + 0.25f * 2, 0.5f + 0.25f},
        {"a single probe", 1, -1, 1, 1.0f, 0.0f},
        {"probes not blended", 2, -1, -1, 0.0f, 1.0f},
        {"no probe usage: the ambient term", 0, -1, -1, 100.0f, 1.0f},
    };
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    for (const Case& c : cases)
    {
        RenderNode node;
        node.lightmapIndex = node.realtimeLightmapIndex = 0xFFFF;
        node.flags = c.usage << kRendererLightProbeUsageShift;
        node.worldBounds = AABB{Vector3f{0.25f, 0.25f, 0.25f}, Vector3f{0.1f, 0.1f, 0.1f}};
        node.lightProbeTetrahedron = c.cell;
        // These weights are set in every case but fit just the outer cell. In the first case, with
        // cell -1, the result of 1.5 shows that they are ignored: they would have given 0.75.
        node.lightProbeWeights[0] = 0.5f;
        node.lightProbeWeights[1] = node.lightProbeWeights[2] = 0.25f;
        node.lightProbeIndex = c.probe;
        buffer.clear();
        const size_t offset = ComputeForwardLights(buffer, nullptr, 0, active, node, false,
                                                   MakeForwardLightSettings(kForwardProbeUsage, 4), context);
        // The block is placed in the buffer at the returned offset. The reference is good until
        // the buffer is cleared or grows, so it is read within the same pass of the loop.
        const auto& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
        EXPECT_EQ(&active.lights[0], block.mainLight) << c.name;
        EXPECT_NEAR(c.sh0, block.sh.sh[0], 1e-5f) << c.name;
        EXPECT_NEAR(c.occlusion, block.mainLightOcclusion, 1e-5f) << c.name;
    }
    EXPECT_EQ(2.0f, [&] { SphericalHarmonicsL2 sh; context.GetProbeSH(2, sh); return sh.sh[0]; }());
    EXPECT_EQ(1.0f, context.GetProbeOcclusion(7, 5)) << "past the end";
}

// A renderer's node carries the probe cell of its anchor (or its bounds' centre)
// with the cell's weights, and the renderer keeps the cell as where its next
// search starts; renderers that do not blend probes, and scenes without probe
// cells, leave the node without a cell.
TEST_F(LightProbesTest, NodesCarryTheProbeCellOfTheirAnchorAndRenderersKeepIt)
{
    // Class registration is global and outlasts the test, so it is done just once, when no type
    // information for the class exists yet.
    if (Object::GetRTTIByClassID(TestRenderer::kClassID) == nullptr)
    {
        RegisterClassCallback(TestRenderer::kClassID, &TestRenderer::RegisterClass, nullptr, nullptr, nullptr);
        RunClassRegistrations();
    }
    LightProbes& probes = NewObject<LightProbes>(ClassID::LightProbes);
    FillCornerProbes(probes);
    LightProbes& noCells = NewObject<LightProbes>(ClassID::LightProbes);
    LightmapSettings& settings = NewObject<LightmapSettings>(ClassID::LightmapSettings);
    // Renderers are not handed the probes here; they reach them through the settings in this
    // manager slot, which each case below points at its own asset.
    SetManagerBySlot(kLightmapSettingsSlot, &settings);
    GameObject& below = MakeObject("Below the hull");
    below.GetTransform()->SetPosition(Vector3f{0.5f, 0.25f, -2.0f});

    struct Case
    {
        const char* name;
        uint32_t usage;
        const LightProbes* probes;
        bool anchored;
        int32_t cell; // the node's, and then the renderer's hint
    };
    // The renderer stands at (0.25, 0.25, 0.25), inside cell 0, and the anchor below the hull, in
    // cell 1. A result of 1 therefore proves that the anchor was used instead of the bounds.
    const Case cases[] = {
        {"blended at the bounds' centre", 1, &probes, false, 0},
        {"blended at the anchor", 1, &probes, true, 1},
        {"a proxy volume falls back to blending", 2, &probes, false, 0},
        {"probes off", 0, &probes, false, -1},
        {"a scene whose probes have no cells", 1, &noCells, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings.m_LightProbes = PPtr<LightProbes>(const_cast<LightProbes*>(c.probes));
        GameObject& object = MakeObject("Renderer");
        object.GetTransform()->SetPosition(Vector3f{0.25f, 0.25f, 0.25f});
        // Each case gets a new renderer, so a cell remembered from the case before cannot serve as
        // its hint.
        TestRenderer& renderer = AddComponent<TestRenderer>(object);
        renderer.SetMaterialCount(0);
        renderer.SetFlagField(kRendererLightProbeUsageMask, kRendererLightProbeUsageShift, c.usage);
        if (c.anchored)
            renderer.SetProbeAnchor(below.GetTransform()->GetInstanceID());

        RenderNodeQueue queue;
        // The slot starts zeroed, and 0 is a valid cell. A renderer without a cell must therefore
        // write -1 into the node explicitly, which the last two cases check.
        queue.ResizeZeroed(1);
        RenderNodePageAllocator::Cursor cursor;
        RenderNodePreparationEntry entry{&renderer, 0.0f, 0, &queue.GetPageAllocator(), &cursor};
        ASSERT_EQ(0, renderer.PrepareRenderNode(queue.GetNodeArray(), entry));
        const RenderNode& node = queue.GetNode(0);
        EXPECT_EQ(c.cell, node.lightProbeTetrahedron);
        EXPECT_EQ(c.cell, renderer.GetLightProbeHint());
        if (c.cell >= 0)
        {
            LightProbeContext context;
            context.probes = c.probes;
            LightProbeCoordinates located;
            const Vector3f at = c.anchored ? Vector3f{0.5f, 0.25f, -2.0f} : Vector3f{0.25f, 0.25f, 0.25f};
            // The same position is located again without a hint, as an independent reference for
            // the weights and the sweep distance stored in the node.
            ASSERT_TRUE(context.LocateProbe(at, -1, located));
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(located.weights[k], node.lightProbeWeights[k], 1e-6f) << k;
            EXPECT_NEAR(located.t, node.lightProbeExtra, 1e-6f);
        }
        queue.Clear();
    }
    // The slot still holds this test's settings; emptying it keeps later tests from finding them.
    SetManagerBySlot(kLightmapSettingsSlot, nullptr);
}

// ---- Tetrahedralized probe grids ---------------------------------------------------------

namespace
{
// Three layers of 4 x 4 probes. The floor is an exact lattice, so its inner
// probes' hull rays point straight down (parallel sweeps, quadratic cells); the
// upper layers are moved off their lattice by a fixed pattern of the given size,
// as placed probes are. With 0 all is one lattice, whose cells can be cut in
// many equally valid ways.
LightProbeData ProbeLayers(float upperJitter = 0.15f)
{
    LightProbeData data;
    std::vector<Vector3f> positions;
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                // The running number is x + 4 * y + 16 * z, for example 21 for (1, 1, 1). It feeds
                // the sines, so the offsets look irregular but are the same in each run.
                const float i = float(positions.size());
                const float jitter = z == 0 ? 0.0f : upperJitter;
                positions.push_back(Vector3f{x + jitter * std::sin(i * 1.7f), y + jitter * std::sin(i * 2.3f + 1.0f),
                                             z + jitter * std::sin(i * 3.1f + 2.0f)});
            }
    // Cells and hull rays refer to probes by index, so the positions must be stored in the order
    // in which they go to the builder.
    for (const Vector3f& p : positions)
        data.m_Positions.push_back(p);
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. After a failure the caller still receives the data, so it has to check for cells
    // itself.
    EXPECT_TRUE(BuildProbeTetrahedralization(positions, data.m_Tetrahedralization, error)) << error;
    return data;
}

// The point the weights stand for: the cell's probes blended, or in an outer
// cell the swept triangle's corners.
Vector3f Reconstruct(const LightProbeData& data, int32_t cellIndex, const float weights[4], float t)
{
    const Tetrahedron& cell = data.m_Tetrahedralization.m_Tetrahedra[size_t(cellIndex)];
    Vector3f p{0, 0, 0};
    // An outer cell's last index is a marker and not a probe, so reading a fourth corner would
    // index out of the array. In the corner fixture, t = 2 moves the triangle to z = -2, and the
    // weights 0.25, 0.5, 0.25 give back (0.5, 0.25, -2).
    for (int k = 0; k < (cell.IsOuter() ? 3 : 4); ++k)
    {
        Vector3f corner = data.m_Positions[size_t(cell.indices[k])];
        if (cell.IsOuter())
            corner += t * data.m_Tetrahedralization.m_HullRays[size_t(cell.indices[k])];
        p += weights[k] * corner;
    }
    return p;
}
} // namespace

TEST(ProbeTetrahedralizationTest, EveryPositionFindsTheCellThatBlendsBackToIt)
{
    for (float jitter : {0.15f, 0.0f})
    {
        SCOPED_TRACE(jitter);
        const LightProbeData data = ProbeLayers(jitter);
        const auto& cells = data.m_Tetrahedralization.m_Tetrahedra;
        ASSERT_FALSE(cells.empty());
        // Outer cells under the flat floor sweep in parallel (quadratic), the others
        // fan out (cubic); the points below reach both kinds.
        bool cubicHit = false;
        bool quadraticHit = false;

        // Points inside, below the floor, beside the layers and far beyond a corner. In the pass
        // without jitter, (1, 1, 1) falls exactly on a probe, where several cells meet.
        const Vector3f points[] = {{1, 1, 1},           {0.3f, 1.6f, 0.2f},  {2.9f, 0.1f, 1.2f},
                                   {1.5f, 1.5f, -2.0f}, {1.4f, 1.7f, -0.5f}, {-2.0f, -1.5f, 4.0f},
                                   {1.2f, 5.0f, 0.7f},  {6, 6, 6},           {-0.5f, 1.0f, 1.0f}};
        for (const Vector3f& p : points)
        {
            int32_t hint = 0;
            float weights[4] = {};
            float t = 0.0f;
            LightProbeData::LocateTetrahedron(data, p, hint, weights, t);
            // Fatal, because the hint is used as an index right after it; -1 would mean that the
            // walk found no cell.
            ASSERT_GE(hint, 0);
            const bool outer = cells[size_t(hint)].IsOuter();
            cubicHit |= outer && cells[size_t(hint)].indices[3] == -1;
            quadraticHit |= outer && cells[size_t(hint)].indices[3] < -1;
            // A point on a shared face may come out slightly negative through rounding, so a small
            // tolerance is allowed.
            for (int k = 0; k < 4; ++k)
                EXPECT_GE(weights[k], -1e-4f) << p.x << " " << p.y << " " << p.z;
            // The sum takes in all four weights, so an outer cell has to write 0 into the fourth
            // one, which has no probe behind it.
            EXPECT_NEAR(1.0f, weights[0] + weights[1] + weights[2] + weights[3], 1e-4f);
            const Vector3f back = Reconstruct(data, hint, weights, t);
            EXPECT_NEAR(p.x, back.x, 1e-3f) << p.x << " " << p.y << " " << p.z;
            EXPECT_NEAR(p.y, back.y, 1e-3f);
            EXPECT_NEAR(p.z, back.z, 1e-3f);
        }
        // Guards the choice of points: if they missed one kind of outer cell, the checks above
        // would pass without testing its polynomial.
        EXPECT_TRUE(cubicHit);
        EXPECT_TRUE(quadraticHit);
    }
}

TEST(ProbeTetrahedralizationTest, AtAProbeAndAtACellCentroid)
{
    const LightProbeData data = ProbeLayers();
    // Cell 0 is taken to be an inner cell, since all four of its indices are used as probes below.
    const Tetrahedron& cell = data.m_Tetrahedralization.m_Tetrahedra[0];
    Vector3f centroid{0, 0, 0};
    for (int k = 0; k < 4; ++k)
        centroid += 0.25f * data.m_Positions[size_t(cell.indices[k])];
    int32_t hint = 0;
    float weights[4] = {};
    float t = 0.0f;
    LightProbeData::LocateTetrahedron(data, centroid, hint, weights, t);
    EXPECT_EQ(0, hint);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(0.25f, weights[k], 1e-5f);

    // A probe belongs to several cells: whichever the walk ends in weighs it 1.
    const int32_t probe = cell.indices[2];
    LightProbeData::LocateTetrahedron(data, data.m_Positions[size_t(probe)], hint, weights, t);
    ASSERT_GE(hint, 0);
    const Tetrahedron& found = data.m_Tetrahedralization.m_Tetrahedra[size_t(hint)];
    // The comparison goes by probe index and not by slot, because the probe can sit in a different
    // slot of the cell that was found. It holds for an outer cell too, whose negative last index
    // matches no probe and whose fourth weight is 0.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(found.indices[k] == probe ? 1.0f : 0.0f, weights[k], 1e-5f) << k;
}

TEST(ProbeTetrahedralizationTest, PositionsWithoutVolumeAreRefused)
{
    ProbeSetTetrahedralization result;
    std::string error;
    EXPECT_FALSE(BuildProbeTetrahedralization({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, result, error));
    EXPECT_EQ("at least four probe positions are needed", error);
    // Five positions pass the count check but lie in the plane z = 0, so no tetrahedron can be
    // formed. The refusal must leave the result without cells, not with a partial set.
    EXPECT_FALSE(BuildProbeTetrahedralization({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}}, result, error));
    EXPECT_TRUE(result.m_Tetrahedra.empty());
}
