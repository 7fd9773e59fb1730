// The tree wind manager: what a tree is given with no wind zone, with a
// directional zone and near a spherical one, and that only dirty trees change.
#include "Runtime/Rendering/SpeedTreeWind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Stands in for a tree's wind and keeps what the manager last passed to it. The starting times of
// -1 differ from any time the tests use, so an untouched value can be recognised.
class RecordingWindModel : public SpeedTreeWindModel
{
public:
    Vector3f GetDefaultDirection() const override { return Vector3f{0.0f, 0.0f, 1.0f}; }
    float GetDefaultStrength() const override { return 0.25f; }
    void SetWind(const Vector3f& d, float s) override
    {
        direction = d;
        strength = s;
        ++windSets;
    }
    void Advance(float t) override { advancedTo = t; }
    void SetTime(float t) override { time = t; }

    Vector3f direction{0.0f, 0.0f, 0.0f};
    float strength = 0.0f;
    int windSets = 0;
    float advancedTo = -1.0f;
    float time = -1.0f;
};

// The zone source is installed as a plain function, which can't carry data of its own, so the
// zones it hands out are kept in a global.
std::vector<WindZoneRecord> gZones;
void Zones(std::vector<WindZoneRecord>& out)
{
    out = gZones;
}

class SpeedTreeWindTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The source is shared by the whole process. Left installed, it would feed this test's
        // zones to the next one.
        SetWindZoneSource(nullptr);
        gZones.clear();
    }
};
} // namespace

TEST_F(SpeedTreeWindTest, WithoutZonesADirtyTreeTakesItsOwnDefaultAndOnlyDirtyTreesChange)
{
    SpeedTreeWindManager manager;
    RecordingWindModel tree;
    manager.AddTree(tree);
    // A newly added tree counts as dirty: its first update sets the wind and advances the model,
    // without any call to MarkDirty.
    manager.Update(2.0f);
    EXPECT_EQ(tree.direction.z, 1.0f);
    EXPECT_EQ(tree.strength, 0.25f);
    EXPECT_EQ(tree.advancedTo, 2.0f);
    manager.Update(3.0f);
    EXPECT_EQ(tree.windSets, 1) << "a clean tree only keeps the time";
    EXPECT_EQ(tree.time, 3.0f);
    manager.MarkDirty(tree);
    manager.Update(4.0f);
    EXPECT_EQ(tree.windSets, 2);
    // The time remains 3 to the end. The update at 4 found the tree dirty and advanced it instead
    // of setting its time, and the one at 5 no longer reaches it.
    manager.RemoveTree(tree);
    manager.Update(5.0f);
    EXPECT_EQ(tree.time, 3.0f);
}

TEST_F(SpeedTreeWindTest, DirectionalZonesBlowEverywhereAndSphericalOnesOnlyWithinTheirRadius)
{
    // The first zone is directional, with a forward axis of length 2 and strength 3; the second is
    // a sphere of radius 5 and strength 2 centred at z = 10.
    gZones = {WindZoneRecord{{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, 0, 0.0f, 3.0f},
              WindZoneRecord{{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 1.0f}, 1, 5.0f, 2.0f}};
    SetWindZoneSource(&Zones);
    // The axis is normalised first, giving 1 * 3 = 3. Using it as it stands would give 6.
    const Vector3f global = ComputeWindAt(WindPositionRecord{}, 0);
    EXPECT_FLOAT_EQ(global.x, 3.0f) << "the zone's forward axis normalised, times its strength";
    // Raised by half the tree's height, 4 units above the sphere's centre: inside.
    const Vector3f near = ComputeWindAt(WindPositionRecord{{0.0f, 2.0f, 10.0f}, 2.0f}, 1);
    // The wind blows away from the centre, here straight up. At 4 of 5 units it still has the full
    // strength 2, so it doesn't weaken towards the edge.
    EXPECT_FLOAT_EQ(near.y, 2.0f);
    EXPECT_EQ(ComputeWindAt(WindPositionRecord{{0.0f, 6.0f, 10.0f}, 0.0f}, 1).y, 0.0f) << "outside the radius";

    SpeedTreeWindManager manager;
    RecordingWindModel tree, local;
    manager.AddTree(tree);
    manager.AddLocalWind(local, WindPositionRecord{{0.0f, 2.0f, 10.0f}, 2.0f});
    manager.Update(1.0f);
    // The manager splits the wind (3, 0, 0) into a unit direction and a strength before giving it
    // to the tree.
    EXPECT_FLOAT_EQ(tree.direction.x, 1.0f);
    EXPECT_FLOAT_EQ(tree.strength, 3.0f);
    // The winds are added as vectors: (3, 0, 0) and (0, 2, 0) are perpendicular, so the length is
    // the root of 9 + 4, not 5.
    EXPECT_FLOAT_EQ(local.strength, std::sqrt(13.0f)) << "the global wind plus the near sphere's";
    manager.RemoveLocalWind(local);
}
