/*
 * Turns scene lights into the records of the lighting kit and sends them to an update manager,
 * checking both the numbers in the records and the lights the manager then holds. The fixture's
 * manager has no worker thread and applies a command at once, while a second, threaded one has to
 * be flushed before its count can be read. The last two tests start the runtime themselves, for
 * its allocator and its falloff table, and shut it down again before they end.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/LightUpdateCommands.h"
#include "Tests/Runtime/Lighting/LightingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class GILightCommandsTest : public LightingTest
{
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        m_Manager = Enlighten::MultithreadCpuUpdateManager::Create(Enlighten::UpdateManagerProperties{});
    }
    void TearDown() override
    {
        // The manager is released before the base fixture takes down its own state.
        m_Manager->Release();
        LightingTest::TearDown();
    }
    Enlighten::MultithreadCpuUpdateManager* m_Manager = nullptr;
};
} // namespace

TEST_F(GILightCommandsTest, RecordsOfEachKind)
{
    Light& spot = MakeLight("Spot", kLightSpot);
    spot.GetWritableLightData().m_SpotAngle = 90.0f;
    spot.SetColor(ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f});
    spot.SetIntensity(2.0f);
    Enlighten::Spotlight record;
    ASSERT_TRUE(MakeSpotlightRecord(spot, record));
    EXPECT_EQ(record.header.type, 0);
    // The record holds the full cone angle in radians, not half of it: 90 degrees become pi / 2.
    EXPECT_NEAR(record.outerAngle, 3.14159265f / 2.0f, 1e-6f);
    EXPECT_NEAR(record.innerAngle, 1.2464f, 1e-4f);
    // White times intensity 2 is raised to the power 2.2, giving 4.595. The fourth component stays
    // at the plain 2.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(record.colour[c], std::pow(2.0f, 2.2f), 1e-3f) << "≈ 4.595";
    EXPECT_FLOAT_EQ(record.colour[3], 2.0f);
    EXPECT_EQ(record.falloff, nullptr) << "without a runtime the worker's own table";

    Light& sun = MakeLight("Sun", kLightDirectional);
    // The position is set only to show that it leaves the direction alone. A quarter turn about y
    // takes the forward axis from +z to +x.
    T(*sun.GetGameObjectPtr()).SetPosition(Vector3f{3.0f, 4.0f, 5.0f});
    T(*sun.GetGameObjectPtr()).SetRotation(QuaternionFromEulerRad(Vector3f{0.0f, 1.5707963f, 0.0f}, kRotationOrderXYZ));
    Enlighten::DirectionalLight directional;
    ASSERT_TRUE(MakeDirectionalLightRecord(sun, directional));
    EXPECT_EQ(directional.header.type, 2);
    EXPECT_EQ(directional.reserved, -1);
    EXPECT_NEAR(directional.direction[0], 1.0f, 1e-5f) << "the forward axis of the rotation only";
    EXPECT_NEAR(directional.direction[2], 0.0f, 1e-5f);
    EXPECT_EQ(directional.direction[3], 0.0f);
}

TEST_F(GILightCommandsTest, IssuedUpdatesReachTheWorker)
{
    Light& point = MakeLight("Lamp", kLightPoint);
    const Hash128 id(7, 9);
    EXPECT_FALSE(IssueLightUpdate(id, point, nullptr));
    point.SetBounceIntensity(0.0f);
    EXPECT_FALSE(IssueLightUpdate(id, point, m_Manager)) << "no bounce, no light";
    Light& area = MakeLight("Panel", kLightArea);
    EXPECT_FALSE(IssueLightUpdate(id, area, m_Manager));
    // None of the three refused calls may have left a light behind.
    EXPECT_EQ(m_Manager->GetLightCount(), 0u);

    point.SetBounceIntensity(1.0f);
    EXPECT_TRUE(IssueLightUpdate(id, point, m_Manager));
    EXPECT_EQ(m_Manager->GetLightCount(), 1u) << "applied at once without a worker thread";
    EXPECT_TRUE(IssueLightUpdate(id, point, m_Manager));
    EXPECT_EQ(m_Manager->GetLightCount(), 1u) << "the same ID replaces its light";

    Enlighten::UpdateManagerProperties properties;
    properties.m_UseWorkerThread = true;
    Enlighten::MultithreadCpuUpdateManager* threaded = Enlighten::MultithreadCpuUpdateManager::Create(properties);
    Light& spot = MakeLight("Spot", kLightSpot);
    EXPECT_TRUE(IssueLightUpdate(Hash128(1, 1), spot, threaded));
    EXPECT_TRUE(IssueLightUpdate(Hash128(1, 2), point, threaded));
    // The commands run on the worker thread, so the count is settled only after this wait.
    threaded->FlushAndWait();
    EXPECT_EQ(threaded->GetLightCount(), 2u);
    // The two halves of the hash are the two halves of the kit's ID, in the same order. The light
    // left over differs only in the second half.
    threaded->EnqueueRemoveLight(Geo::GeoGuid{1, 1});
    threaded->FlushAndWait();
    EXPECT_EQ(threaded->GetLightCount(), 1u);
    threaded->Release();
}

TEST_F(GILightCommandsTest, WhileTheRuntimeLivesTheKitAllocatesThroughItsAllocator)
{
    InitializeEnlightenRuntime();
    Geo::IGeoMemoryAllocator* allocator = Geo::GetMemoryAllocator();
    ASSERT_NE(dynamic_cast<Geo::AnsiAllocator*>(allocator), nullptr);
    // The runtime may hold allocations of its own, so the test compares with this count and not
    // with zero.
    const int64_t live = Geo::GetLiveAllocationCount();
    void* block = Geo::GeoAlignedMalloc(100, 64, "test");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_EQ(Geo::GetLiveAllocationCount(), live + 1);
    Geo::GeoAlignedFree(block, "test");
    EXPECT_EQ(Geo::GetLiveAllocationCount(), live);
    CleanupEnlightenRuntime();
    EXPECT_EQ(Geo::GetMemoryAllocator(), nullptr) << "removed with the runtime";
}

TEST_F(GILightCommandsTest, RealtimeLightsFallOffByTheRuntimesTable)
{
    InitializeEnlightenRuntime();
    EnlightenRuntimeManager& runtime = *GetEnlightenRuntimeManager();
    const Enlighten::FalloffTable* table = runtime.GetLightFalloffTable();
    ASSERT_NE(table, nullptr);
    // The records carry a bare pointer to the table, so it has to stay the same object for as long
    // as commands may use it.
    EXPECT_EQ(runtime.GetLightFalloffTable(), table) << "made once, kept for queued commands";

    Light& point = MakeLight("Lamp", kLightPoint);
    Light& spot = MakeLight("Spot", kLightSpot);
    Enlighten::PointLight pointRecord;
    Enlighten::Spotlight spotRecord;
    ASSERT_TRUE(MakePointLightRecord(point, pointRecord));
    ASSERT_TRUE(MakeSpotlightRecord(spot, spotRecord));
    EXPECT_EQ(pointRecord.falloff, table);
    EXPECT_EQ(spotRecord.falloff, table);

    // The engine's attenuation of d² at the kit's sample distances: nothing at the
    // range's edge, the fade window's zero beyond it, the kit's 1 at the light.
    const struct
    {
        // Entries run from far to near, with distances as fractions of the range. Entry 8 lies at
        // 0.25, so its value is 1 / (1 + 25 * 0.0625), about 0.39.
        int index;
        float value;
    } cases[] = {
        {0, 0.0f},
        {1, 0.0f},
        {2, 1.0f / (1.0f + 25.0f * 0.6813852f * 0.6813852f)},
        {8, 1.0f / (1.0f + 25.0f * 0.0625f)},
        {14, 1.0f / (1.0f + 25.0f * 0.0714286f * 0.0714286f)},
        {15, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(table->values[c.index], c.value, 1e-6f) << "entry " << c.index;

    // Between samples the kit interpolates in distance; past the range it is 0.
    const float d8 = Enlighten::FalloffTable::kSampleDistances[8];
    const float d9 = Enlighten::FalloffTable::kSampleDistances[9];
    // Sample takes a squared distance but interpolates over the distance itself. Halfway between
    // two sample distances it must therefore give the plain average of their values; interpolating
    // over the square would give another result.
    const float middle = 0.5f * (d8 + d9);
    EXPECT_NEAR(table->Sample(d8 * d8), table->values[8], 1e-6f);
    EXPECT_NEAR(table->Sample(middle * middle), 0.5f * (table->values[8] + table->values[9]), 1e-6f);
    EXPECT_EQ(table->Sample(1.5f), 0.0f);
    EXPECT_EQ(table->Sample(0.0f), 1.0f);
    EXPECT_EQ(table->Sample(-1.0f), 1.0f) << "a negative distance reads as the light's own point";
    // Comes last because the table belongs to the runtime, and the checks above still read it.
    CleanupEnlightenRuntime();
}
