// The 2D physics module beside plain Box2D, one thread each: 500 test bodies
// falling on a floor for 600 fixed steps of IPhysics2D::Simulate (step, pose
// write-back, messages) beside the same squares in a bare Box2D world stepped with
// the positions read back; 100,000 all-hit raycasts over 2,000 static boxes beside
// b2World::RayCast with a collecting callback and a sort. Then the heap blocks of
// a settled step.
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/DropSceneFigures.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Both sides of each comparison use these counts. The benchmark names and the printed goals spell
// them out in words, so a change here has to be made there too.
constexpr int32_t kBodies = 500;
constexpr int32_t kSteps = 600;
constexpr int32_t kRays = 100000;
constexpr int32_t kStaticBoxes = 2000;
constexpr float kColliderFriction = 0.4f;

// Where the drop scene puts square i of many (DropScene's 2D layout).
b2Vec2 SquareStart(int32_t i)
{
    // Squares come in blocks of 100, ten across and ten up, each block 3 above the last. Square
    // 237 is column 7, row 3, block 2: x = (7 - 4.5) * 0.5 = 1.25 and y = 3 + 0.9 + 6 = 9.9.
    return b2Vec2((float(i % 10) - 4.5f) * 0.5f, 3.0f + float((i / 10) % 10) * 0.3f + float(i / 100) * 3.0f);
}

// The same drop in a bare Box2D world.
struct PlainWorld
{
    b2World world{b2Vec2(0.0f, -9.81f)};
    // The world owns the bodies; these pointers are valid only as long as it lives.
    std::vector<b2Body*> bodies;

    PlainWorld()
    {
        b2BodyDef floorDef;
        floorDef.position.Set(0.0f, -0.5f);
        b2PolygonShape floorShape;
        // SetAsBox takes half sizes, so the floor is 10 wide and 1 high, and with its centre at
        // -0.5 its top lies at y = 0.
        floorShape.SetAsBox(5.0f, 0.5f);
        b2FixtureDef floorFixture;
        floorFixture.shape = &floorShape;
        floorFixture.friction = kColliderFriction;
        world.CreateBody(&floorDef)->CreateFixture(&floorFixture);
        b2PolygonShape square;
        // Squares of side 0.2, set 0.5 apart across and 0.3 apart upwards, so none touch at the
        // start.
        square.SetAsBox(0.1f, 0.1f);
        for (int32_t i = 0; i < kBodies; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = SquareStart(i);
            b2Body* body = world.CreateBody(&def);
            // The friction a collider without material has, so both worlds settle alike.
            b2FixtureDef fixture;
            // Box2D copies the shape into the fixture, so one local shape serves every body.
            fixture.shape = &square;
            fixture.density = 1.0f;
            fixture.friction = kColliderFriction;
            body->CreateFixture(&fixture);
            bodies.push_back(body);
        }
    }
};

// The static boxes the rays cross: a grid of 40 columns by 50 rows.
b2Vec2 StaticBoxCentre(int32_t i)
{
    // Columns run from x = -10 to 9.5 and rows from y = 0 to 24.5. Box 85 is column 5, row 2, at
    // (-7.5, 1).
    return b2Vec2(float(i % 40) * 0.5f - 10.0f, float(i / 40) * 0.5f);
}

// Every crossing, as the engine's query collects them.
struct CollectAll final : b2RayCastCallback
{
    struct Hit
    {
        b2Fixture* fixture;
        float fraction;
    };
    std::vector<Hit> hits;
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        hits.push_back(Hit{fixture, fraction});
        // Returning 1 lets the ray go on at full length. Returning the fraction would cut it at
        // this hit and lose the boxes behind.
        return 1.0f;
    }
};

b2Vec2 RayOrigin(int32_t i)
{
    // Starts above the top row and moves 0.05 to the right with each ray, repeating after 400. Ray
    // 0 runs down the middle of the first column and crosses its 50 boxes; ray 5, at x = -9.75,
    // passes between two columns and hits nothing.
    return b2Vec2(float(i % 400) * 0.05f - 10.0f, 30.0f);
}

void BM_ModuleDropsFiveHundredBodies(benchmark::State& state)
{
    TimeDropSceneSteps(state, kBodies, DropScene::Dimensions::k2D, kSteps);
}

void BM_PlainBox2DDropsFiveHundredBodies(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new world for each iteration, since the last one has already settled. It is built
        // before the clock is read, so only stepping and reading back are timed.
        PlainWorld plain;
        float sum = 0.0f;
        const double start = ThreadSeconds();
        for (int32_t step = 0; step < kSteps; ++step)
        {
            // Steps of 0.02 seconds with 8 velocity and 3 position iterations; 600 of them make 12
            // simulated seconds.
            plain.world.Step(0.02f, 8, 3);
            for (b2Body* body : plain.bodies)
                sum += body->GetPosition().y + body->GetAngle();
        }
        state.SetIterationTime(ThreadSeconds() - start);
        // Uses the sum, so the compiler cannot drop the position and angle reads that stand for
        // the module's pose write-back.
        benchmark::DoNotOptimize(sum);
    }
}

void BM_ModuleRaycastsAll(benchmark::State& state)
{
    std::vector<GameObject*> boxes;
    for (int32_t i = 0; i < kStaticBoxes; ++i)
    {
        const b2Vec2 centre = StaticBoxCentre(i);
        // Full sides of 0.3 here match the half sides of 0.15 in the bare world.
        boxes.push_back(&MakeDropSceneBox2D("Static", Vector3f{centre.x, centre.y, 0.0f}, Vector2f{0.3f, 0.3f}));
    }
    // A ray crosses at most the 50 boxes of one column, so 64 slots hold every hit and none is cut
    // off.
    std::vector<RaycastHit2D> hits(64);
    for (auto _ : state)
    {
        int64_t count = 0;
        const double start = ThreadSeconds();
        for (int32_t i = 0; i < kRays; ++i)
        {
            const b2Vec2 origin = RayOrigin(i);
            count += Physics2DQueries::Raycast(Vector2f{origin.x, origin.y}, Vector2f{0.0f, -1.0f}, ~0u, nullptr,
                                               false, hits.data(), int32_t(hits.size()), 40.0f, -INFINITY, INFINITY);
        }
        state.SetIterationTime(ThreadSeconds() - start);
        benchmark::DoNotOptimize(count);
    }
    // The boxes live in the module's own world and would otherwise stay there for whatever runs
    // next.
    for (GameObject* box : boxes)
        DestroyDropSceneObject(*box);
}

void BM_PlainBox2DRayCastsAll(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2PolygonShape shape;
    shape.SetAsBox(0.15f, 0.15f);
    const b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    for (int32_t i = 0; i < kStaticBoxes; ++i)
    {
        // All boxes are fixtures of one static body, each with its centre written into the shape.
        shape.SetAsBox(0.15f, 0.15f, StaticBoxCentre(i), 0.0f);
        ground->CreateFixture(&shape, 0.0f);
    }
    CollectAll collect;
    for (auto _ : state)
    {
        int64_t count = 0;
        const double start = ThreadSeconds();
        for (int32_t i = 0; i < kRays; ++i)
        {
            // Drops the last ray's hits but keeps the vector's memory, so collecting soon stops
            // allocating.
            collect.hits.clear();
            const b2Vec2 origin = RayOrigin(i);
            // Box2D takes an end point, not a direction and length: from y = 30 down 40 to y =
            // -10, below the lowest row.
            world.RayCast(&collect, origin, origin - b2Vec2(0.0f, 40.0f));
            // Box2D reports fixtures in no set order, so sorting by fraction puts them nearest
            // first.
            std::sort(collect.hits.begin(), collect.hits.end(),
                      [](const CollectAll::Hit& a, const CollectAll::Hit& b) { return a.fraction < b.fraction; });
            count += int64_t(collect.hits.size());
        }
        state.SetIterationTime(ThreadSeconds() - start);
        benchmark::DoNotOptimize(count);
    }
}

// The fixed iteration count and manual time become part of the name, as in
// /iterations:2/manual_time, which main repeats in its pairs. Manual time makes the library use
// the seconds passed to SetIterationTime, which leave out the scene set-up.
BENCHMARK(BM_ModuleDropsFiveHundredBodies)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_PlainBox2DDropsFiveHundredBodies)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_ModuleRaycastsAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlainBox2DRayCastsAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PrintSettledAllocations()
{
    // Uses the same number of bodies as the timed drop, but runs on its own after the comparisons
    // are printed.
    const uint64_t blocks = SettledStepAllocations(kBodies, DropScene::Dimensions::k2D, 400);
    std::printf("\nheap blocks of one settled 2D step (%d bodies): %llu (goal 0)\n", kBodies,
                static_cast<unsigned long long>(blocks));
}
} // namespace

int main(int argc, char** argv)
{
    StartDropEngine(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The measured benchmark stands first and its bare Box2D counterpart second, under their full
    // registered names.
    reporter.PrintComparisons({{"BM_ModuleDropsFiveHundredBodies/iterations:2/manual_time",
                                "BM_PlainBox2DDropsFiveHundredBodies/iterations:2/manual_time"}},
                              "600 fixed steps at most 1.3 times the bare world's processor time",
                              "the same 500 squares dropped in a bare Box2D world, stepped 600 times and their "
                              "positions read back, the stepping and pose reads the module also does");
    reporter.PrintComparisons(
        {{"BM_ModuleRaycastsAll/iterations:3/manual_time", "BM_PlainBox2DRayCastsAll/iterations:3/manual_time"}},
        "100,000 all-hit raycasts at most 1.5 times RayCast with collecting and sorting",
        "b2World::RayCast over the same 2,000 boxes with a callback collecting every hit and a sort by distance, as "
        "each all-hit raycast does");
    PrintSettledAllocations();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
