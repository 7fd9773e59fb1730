// The 3D physics module beside plain Bullet, one thread each: 1,000 boxes falling
// on a floor for 600 steps of the physics manager's fixed step (simulation, pose
// write-back to the transforms, events) beside the same boxes in a bare Bullet
// world stepped and read back in a loop; 100,000 closest-hit raycasts of the
// manager beside rayTest with a closest-hit callback. Then the heap blocks of a
// steady step after 120 steps.
#include "Runtime/Physics/PhysicsManager.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"
#include "Tools/Benchmarks/Support/DropSceneFigures.h"

#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kBoxes = 1000;
constexpr int32_t kSteps = 600;
constexpr int32_t kRays = 100000;

// Lays the boxes out in ten layers of ten by ten, 0.5 apart: i % 10 picks x, the tens digit picks
// z and i / 100 picks the layer. Box 0 starts at (-2.25, 3.0, -2.25), box 237 at (1.25, 4.0,
// -0.75) and box 999 at (2.25, 7.5, 2.25). Boxes are 0.2 wide, so none touch at the start.
btVector3 BoxStart(int32_t i)
{
    return btVector3((float(i % 10) - 4.5f) * 0.5f, 3.0f + float(i / 100) * 0.5f, (float((i / 10) % 10) - 4.5f) * 0.5f);
}

// The same scene in a bare Bullet world.
struct PlainWorld
{
    // The order of the members matters: the world keeps pointers to the configuration, dispatcher,
    // broadphase and solver, so they must be built before it and outlive it. The bodies come last
    // and so are destroyed first, before the shapes they point to.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(5.0f, 0.5f, 5.0f)};
    btBoxShape boxShape{btVector3(0.1f, 0.1f, 0.1f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    PlainWorld()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        // A mass of 0 makes the body static. There is no motion state, so the pose is set on the
        // body itself and read back from it.
        btRigidBody::btRigidBodyConstructionInfo floorInfo(0, nullptr, &floorShape);
        bodies.push_back(std::make_unique<btRigidBody>(floorInfo));
        // The floor is 0.5 thick either way from its centre, so a centre at y = -0.5 puts its top
        // at y = 0. The pose is set before addRigidBody, which enters the body in the broadphase
        // with the bounds it has at that moment.
        bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addRigidBody(bodies.back().get());
        btVector3 inertia;
        // One inertia serves the thousand boxes, as they share shape and mass. Left at zero,
        // Bullet would take the boxes as unable to turn.
        boxShape.calculateLocalInertia(1.0f, inertia);
        for (int32_t i = 0; i < kBoxes; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
            bodies.push_back(std::make_unique<btRigidBody>(info));
            bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), BoxStart(i)));
            world.addRigidBody(bodies.back().get());
        }
    }
    ~PlainWorld()
    {
        // The world holds plain pointers to the bodies, and the vector frees them before the world
        // itself goes, so they have to leave the world here.
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }
};

void BM_ManagerDropsAThousandBoxes(benchmark::State& state)
{
    TimeDropSceneSteps(state, kBoxes, DropScene::Dimensions::k3D, kSteps);
}

void BM_PlainBulletDropsAThousandBoxes(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A fresh world for each iteration, since the last one ends with its boxes fallen.
        // Building it comes before the clock is read and so is not counted.
        PlainWorld plain;
        float sum = 0.0f;
        const double start = ThreadSeconds();
        for (int32_t step = 0; step < kSteps; ++step)
        {
            // With 0 as the most substeps Bullet takes exactly one step of the length given,
            // without saving up or interpolating time. 600 steps of 0.02 s make 12 s of fall.
            plain.world.stepSimulation(0.02f, 0, 0.02f);
            for (auto& body : plain.bodies)
                sum += body->getWorldTransform().getOrigin().y() + body->getWorldTransform().getRotation().w();
        }
        state.SetIterationTime(ThreadSeconds() - start);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_ManagerRaycasts(benchmark::State& state)
{
    DropScene scene(kBoxes);
    for (int32_t step = 0; step < 60; ++step)
        scene.Step();
    for (auto _ : state)
    {
        int32_t hits = 0;
        const double start = ThreadSeconds();
        for (int32_t i = 0; i < kRays; ++i)
        {
            RaycastHit hit;
            // The origins form a grid of 100 x 100 points, 0.1 apart, from -5.0 to 4.9 on x and z,
            // gone through ten times in 100,000 rays. Ray 12345 starts at x = -0.5, z = -2.7.
            const Vector3f origin{float(i % 100) * 0.1f - 5.0f, 10.0f, float((i / 100) % 100) * 0.1f - 5.0f};
            hits += scene.GetManager().Raycast(origin, Vector3f{0, -1, 0}, hit, ~0u, 0, 100.0f) ? 1 : 0;
        }
        state.SetIterationTime(ThreadSeconds() - start);
        benchmark::DoNotOptimize(hits);
    }
}

void BM_PlainBulletRayTests(benchmark::State& state)
{
    PlainWorld plain;
    // 60 steps are 1.2 s, and the lowest boxes need about 0.77 s to fall their 2.9 to the floor,
    // so the rays meet boxes that have come down.
    for (int32_t step = 0; step < 60; ++step)
        plain.world.stepSimulation(0.02f, 0, 0.02f);
    for (auto _ : state)
    {
        int32_t hits = 0;
        const double start = ThreadSeconds();
        for (int32_t i = 0; i < kRays; ++i)
        {
            const btVector3 from(float(i % 100) * 0.1f - 5.0f, 10.0f, float((i / 100) % 100) * 0.1f - 5.0f);
            const btVector3 to = from - btVector3(0, 100.0f, 0);
            // The callback keeps the nearest hit so far and cuts the ray there, so a new one is
            // needed per ray: a reused one would carry the last ray's hit along.
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            plain.world.rayTest(from, to, closest);
            hits += closest.hasHit() ? 1 : 0;
        }
        state.SetIterationTime(ThreadSeconds() - start);
        benchmark::DoNotOptimize(hits);
    }
}

// The iteration count and the manual time become part of a benchmark's name, so a change here has
// to be made in the names main passes to PrintComparisons too.
BENCHMARK(BM_ManagerDropsAThousandBoxes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_PlainBulletDropsAThousandBoxes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_ManagerRaycasts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlainBulletRayTests)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PrintSteadyAllocations()
{
    const uint64_t blocks = SettledStepAllocations(kBoxes, DropScene::Dimensions::k3D, 120);
    std::printf("\nheap blocks of one fixed step after 120 (%d boxes): %llu (goal 0)\n", kBoxes,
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
    reporter.PrintComparisons({{"BM_ManagerDropsAThousandBoxes/iterations:2/manual_time",
                                "BM_PlainBulletDropsAThousandBoxes/iterations:2/manual_time"}},
                              "600 fixed steps at most 1.3 times the bare world's processor time",
                              "the same 1,000 boxes dropped in a bare Bullet world, stepped 600 times and their poses "
                              "read back, the stepping and write-back the manager also does");
    reporter.PrintComparisons(
        {{"BM_ManagerRaycasts/iterations:3/manual_time", "BM_PlainBulletRayTests/iterations:3/manual_time"}},
        "100,000 raycasts at most 1.5 times rayTest with a closest-hit callback",
        "btCollisionWorld::rayTest over the same scene with a closest-hit callback, the query each raycast of the "
        "manager also makes");
    PrintSteadyAllocations();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
