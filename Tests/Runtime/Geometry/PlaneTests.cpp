/*
 * Checks how planes are packed into groups of four and how boxes, spheres and points are tested
 * against plane sets. Planes face inward, so a shape is rejected once it lies wholly on the
 * negative side of one plane, and touching still counts as kept. The two helpers supply planes
 * with recognisable values and a cube whose plane order the mask tests rely on. Packed tests must
 * be given the count returned by PackPlanes, not the original number of planes.
 */
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Plane i is recognisable by its values: normal (i + 1, 10 + i, 20 + i), distance 30 + i.
std::vector<Plane> NumberedPlanes(int count)
{
    std::vector<Plane> planes;
    for (int i = 0; i < count; ++i)
        planes.push_back(Plane{Vector3f{float(i + 1), float(10 + i), float(20 + i)}, float(30 + i)});
    return planes;
}

// The six inside-facing planes of the box [-1, 1]³.
std::vector<Plane> CubePlanes()
{
    // The order matters to the tests below: the sixth plane, bit 5, is z <= 1, and the first is x
    // >= -1.
    return {{{1, 0, 0}, 1}, {{-1, 0, 0}, 1}, {{0, 1, 0}, 1}, {{0, -1, 0}, 1}, {{0, 0, 1}, 1}, {{0, 0, -1}, 1}};
}
} // namespace

TEST(PlaneTest, PackingRoundsUpAndRepeatsTheLastPlane)
{
    struct Case
    {
        int count;
        int packed;
    };
    // Counts round up to a multiple of four. With 5 planes, slots 5 to 7 repeat plane 4, which
    // leaves the outcome of a test unchanged because a repeated plane rejects nothing new.
    const Case cases[] = {{0, 0}, {1, 4}, {3, 4}, {4, 4}, {5, 8}, {6, 8}, {8, 8}};
    for (const Case& c : cases)
    {
        std::vector<Plane> planes = NumberedPlanes(c.count);
        // The fill value marks vectors that PackPlanes has not written. Two groups of four vectors
        // hold up to eight planes.
        std::vector<Vector4f> packed(8, Vector4f{-1, -1, -1, -1});
        ASSERT_EQ(c.packed, PackPlanes(planes.data(), c.count, packed.data())) << c.count;
        for (int slot = 0; slot < c.packed; ++slot)
        {
            // For no planes the packed count is 0, so this loop does not run and the index -1 is
            // not used.
            const Plane& expected = planes[std::min(slot, c.count - 1)];
            // A group stores four planes by component: one vector of x, one of y, one of z and one
            // of distances. Slot 6 is therefore lane 2 of the group starting at vector 4.
            const Vector4f* group = &packed[slot / 4 * 4];
            int lane = slot % 4;
            EXPECT_EQ(expected.normal.x, group[0][lane]) << c.count << " slot " << slot;
            EXPECT_EQ(expected.normal.y, group[1][lane]) << c.count << " slot " << slot;
            EXPECT_EQ(expected.normal.z, group[2][lane]) << c.count << " slot " << slot;
            EXPECT_EQ(expected.distance, group[3][lane]) << c.count << " slot " << slot;
        }
        for (int slot = c.packed; slot < 8; ++slot)
            EXPECT_EQ((Vector4f{-1, -1, -1, -1}), packed[slot]) << c.count << " wrote past the packed planes";
    }
}

// Every form of the box-against-planes test gives the same answer: plain, six-plane,
// masked with every plane selected, and packed.
TEST(PlaneTest, BoxAgainstPlanesInEveryForm)
{
    struct Case
    {
        const char* label;
        AABB box;
        std::vector<Plane> planes;
        bool kept;
    };
    // A box centred at x = 1 with extent 1 just reaches x = 2 and is kept; centred at 0.9 it ends
    // at 1.9 and is rejected.
    const Plane xAtLeast2{{1, 0, 0}, -2};
    const Case cases[] = {
        {"touching from the negative side", {{1, 0, 0}, {1, 1, 1}}, {xAtLeast2}, true},
        {"just outside", {{0.9f, 0, 0}, {1, 1, 1}}, {xAtLeast2}, false},
        {"straddling", {{2, 0, 0}, {1, 1, 1}}, {xAtLeast2}, true},
        {"wholly inside", {{5, 0, 0}, {1, 1, 1}}, {xAtLeast2}, true},
        {"inside the cube", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, CubePlanes(), true},
        {"outside the sixth plane only", {{0, 0, 3}, {0.5f, 0.5f, 0.5f}}, CubePlanes(), false},
        {"outside the first plane only", {{-3, 0, 0}, {0.5f, 0.5f, 0.5f}}, CubePlanes(), false},
        {"touching the cube from outside", {{0, 1.5f, 0}, {0.5f, 0.5f, 0.5f}}, CubePlanes(), true},
        {"no planes", {{0, 0, 0}, {1, 1, 1}}, {}, true},
    };
    for (const Case& c : cases)
    {
        int count = int(c.planes.size());
        EXPECT_EQ(c.kept, AABBIntersectsPlanes(c.box, c.planes.data(), count)) << c.label;
        // Sets one bit per plane: 6 planes give 0x3F, and none give 0, which keeps the box.
        EXPECT_EQ(c.kept, AABBIntersectsPlanesMasked(c.box, c.planes.data(), (1u << count) - 1)) << c.label;
        // This form takes no count and reads six planes, so shorter lists must not reach it.
        if (count == 6)
        {
            EXPECT_EQ(c.kept, AABBIntersectsPlanes6(c.box, c.planes.data())) << c.label;
        }
        Vector4f packed[8];
        int packedCount = PackPlanes(c.planes.data(), count, packed);
        EXPECT_EQ(c.kept, AABBIntersectsPackedPlanes(c.box, packed, packedCount)) << c.label;
    }
}

TEST(PlaneTest, MaskSelectsPlanesByBit)
{
    std::vector<Plane> cube = CubePlanes();
    const AABB outsideSixth{{0, 0, 3}, {0.5f, 0.5f, 0.5f}};
    // The box starts at z = 2.5 and violates the sixth plane alone. Selecting just that plane
    // rejects it, while the first five or an empty mask keep it.
    EXPECT_FALSE(AABBIntersectsPlanesMasked(outsideSixth, cube.data(), 1u << 5));
    EXPECT_TRUE(AABBIntersectsPlanesMasked(outsideSixth, cube.data(), 0x1F));
    EXPECT_TRUE(AABBIntersectsPlanesMasked(outsideSixth, cube.data(), 0));
}

// The sphere is passed as centre and radius in one vector. It is rejected when its centre lies
// further than the radius behind a plane: at z = 2 with radius 1 it touches z = 1 and is kept, at
// z = 2.5 it is 1.5 behind and is not.
TEST(PlaneTest, SphereAgainstPackedPlanes)
{
    std::vector<Plane> cube = CubePlanes();
    Vector4f packed[8];
    int count = PackPlanes(cube.data(), 6, packed);
    EXPECT_TRUE(SphereIntersectsPackedPlanes({0, 0, 0, 0.1f}, packed, count));
    EXPECT_TRUE(SphereIntersectsPackedPlanes({0, 0, 2, 1}, packed, count)); // touching from outside
    EXPECT_FALSE(SphereIntersectsPackedPlanes({0, 0, 2.5f, 1}, packed, count));
    EXPECT_FALSE(SphereIntersectsPackedPlanes({-2.5f, 0, 0, 1}, packed, count));
    EXPECT_TRUE(SphereIntersectsPackedPlanes({-2.5f, 0, 0, 1}, packed, 0));
}

// The result is a positive distance, the smallest among the violated planes, and 0 when none is
// violated or no planes are given.
TEST(PlaneTest, NearestViolatedPlaneDistance)
{
    std::vector<Plane> cube = CubePlanes();
    EXPECT_EQ(0.0f, NearestViolatedPlaneDistance({0.5f, 0, -0.5f}, cube.data(), 6));
    // Outside x <= 1 by 2 and y <= 1 by 0.5: the nearer violation is reported.
    EXPECT_EQ(0.5f, NearestViolatedPlaneDistance({3, 1.5f, 0}, cube.data(), 6));
    EXPECT_EQ(0.0f, NearestViolatedPlaneDistance({3, 1.5f, 0}, cube.data(), 0));
}
