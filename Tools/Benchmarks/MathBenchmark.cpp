// The managed math value types beside the engine's own math: a million each of
// vector lerp and normalise, quaternion product and point rotation, and
// SmoothDamp. Scripts run these in every tween and layout pass, so the managed
// forms must stay within 1.1x of Runtime/Math's, give the same bits (checked
// before timing) and allocate nothing.

#include "Managed/Engine/Math/Quaternion.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SmoothDamp.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

namespace
{
constexpr int kOperations = 1000000;
// One less than a power of two, so i & kInputMask equals i % 1024: after 1023 the index returns to
// 0. The arrays hold kInputMask + 1 entries to match.
constexpr int kInputMask = 1023; // inputs cycle through 1,024 values that stay in cache

// The same values in the engine's types and in the managed ones, so neither loop
// converts.
template <typename Vector, typename Rotation> struct Inputs
{
    // Both instantiations share this order of members, which the byte copy in GetManagedInputs
    // depends on.
    Vector from[kInputMask + 1];
    Vector to[kInputMask + 1];
    float t[kInputMask + 1];
    Rotation rotation[kInputMask + 1];
};
using EngineInputs = Inputs<Vector3f, Quaternionf>;
using ManagedInputs = Inputs<RovedEngine::Vector3, RovedEngine::Quaternion>;

float NextUnit(uint32_t& state)
{
    // A linear congruential step; the unsigned multiplication wraps modulo 2^32 by definition.
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly. A state of 0x80000000 gives 2^23 / 2^24 * 2 - 1 = 0.
    return float(state >> 8) / float(1u << 24) * 2.0f - 1.0f; // [-1, 1)
}

const EngineInputs& GetEngineInputs()
{
    // Built on the first call and kept until the program ends. The fixed seed gives the same
    // inputs on every run.
    static const EngineInputs* inputs = []
    {
        auto* made = new EngineInputs;
        uint32_t state = 0x9E3779B9u;
        for (int i = 0; i <= kInputMask; ++i)
        {
            // The + 60 keeps z at 10 or more, so the vectors that get normalised are never near
            // zero length. Values in braces are evaluated left to right, which fixes the order of
            // the random numbers.
            made->from[i] = Vector3f{NextUnit(state) * 50.0f, NextUnit(state) * 50.0f, NextUnit(state) * 50.0f + 60.0f};
            made->to[i] = Vector3f{NextUnit(state) * 50.0f, NextUnit(state) * 50.0f, NextUnit(state) * 50.0f};
            // Maps to [0, 1), so the clamp in the lerps never changes a value.
            made->t[i] = NextUnit(state) * 0.5f + 0.5f;
            // With w at least 0.5 before normalising, the quaternion cannot have zero length.
            made->rotation[i] =
                Normalize(Quaternionf{NextUnit(state), NextUnit(state), NextUnit(state), NextUnit(state) + 1.5f});
        }
        return made;
    }();
    return *inputs;
}

const ManagedInputs& GetManagedInputs()
{
    static const ManagedInputs* inputs = []
    {
        static_assert(sizeof(ManagedInputs) == sizeof(EngineInputs));
        auto* made = new ManagedInputs;
        // Copying the bytes instead of converting gives both forms identical input bits, without
        // which comparing the bits of their results would mean little.
        std::memcpy(static_cast<void*>(made), &GetEngineInputs(), sizeof(ManagedInputs));
        return made;
    }();
    return *inputs;
}

template <typename Input> const Input& GetInputs()
{
    // The branch not taken is discarded at compile time, so each instantiation returns its own
    // type.
    if constexpr (std::is_same_v<Input, EngineInputs>)
        return GetEngineInputs();
    else
        return GetManagedInputs();
}

// ---- The operations, one million each; the sums keep the work observable ----

template <typename Input, typename Operation> float LerpAll(Operation lerp)
{
    // Fetched once before the loop, so the check of the function's static is not part of each
    // operation. The operation comes in as its own lambda type, which lets the compiler inline it.
    const Input& in = GetInputs<Input>();
    float sum = 0.0f;
    // Float addition depends on order, so both forms must go through the inputs in the same
    // sequence for their sums to match bit for bit.
    for (int i = 0; i < kOperations; ++i)
        sum += lerp(in.from[i & kInputMask], in.to[i & kInputMask], in.t[i & kInputMask]);
    return sum;
}

float ManagedLerp()
{
    using RovedEngine::Vector3;
    return LerpAll<ManagedInputs>([](Vector3 a, Vector3 b, float t) { return Vector3::Lerp(a, b, t).y; });
}
float EngineLerp()
{
    // The managed Lerp clamps t to 0..1; so does its baseline.
    return LerpAll<EngineInputs>([](const Vector3f& a, const Vector3f& b, float t)
                                 { return Lerp(a, b, std::clamp(t, 0.0f, 1.0f)).y; });
}

template <typename Input, typename Operation> float NormaliseAll(Operation normalise)
{
    const Input& in = GetInputs<Input>();
    float sum = 0.0f;
    for (int i = 0; i < kOperations; ++i)
        sum += normalise(in.from[i & kInputMask]);
    return sum;
}

float ManagedNormalise()
{
    return NormaliseAll<ManagedInputs>([](RovedEngine::Vector3 v) { return RovedEngine::Vector3::Normalize(v).z; });
}
float EngineNormalise()
{
    return NormaliseAll<EngineInputs>([](const Vector3f& v) { return Normalize(v).z; });
}

template <typename Input, typename Operation> float ProductAll(Operation product)
{
    const Input& in = GetInputs<Input>();
    float sum = 0.0f;
    // Each rotation is multiplied by its neighbour; the mask pairs the last one, 1023, with 0.
    for (int i = 0; i < kOperations; ++i)
        sum += product(in.rotation[i & kInputMask], in.rotation[(i + 1) & kInputMask]);
    return sum;
}

float ManagedProduct()
{
    using RovedEngine::Quaternion;
    return ProductAll<ManagedInputs>([](Quaternion a, Quaternion b) { return Quaternion::op_Multiply(a, b).w; });
}
float EngineProduct()
{
    return ProductAll<EngineInputs>([](const Quaternionf& a, const Quaternionf& b) { return (a * b).w; });
}

template <typename Input, typename Operation> float RotateAll(Operation rotate)
{
    const Input& in = GetInputs<Input>();
    float sum = 0.0f;
    for (int i = 0; i < kOperations; ++i)
        sum += rotate(in.rotation[i & kInputMask], in.from[i & kInputMask]);
    return sum;
}

float ManagedRotate()
{
    using RovedEngine::Quaternion;
    return RotateAll<ManagedInputs>([](Quaternion q, RovedEngine::Vector3 p) { return Quaternion::op_Multiply(q, p).x; });
}
float EngineRotate()
{
    return RotateAll<EngineInputs>([](const Quaternionf& q, const Vector3f& p) { return RotateVectorByQuat(q, p).x; });
}

// A follower chained through its own velocity, as a tween drives it frame by frame.
template <typename Input, typename Operation> float DampAll(Operation damp)
{
    const Input& in = GetInputs<Input>();
    float current = 0.0f;
    float velocity = 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < kOperations; ++i)
    {
        // Each step needs the position and velocity of the one before, so the steps cannot
        // overlap. The arguments are a smoothing time of 0.3 s, a top speed of 1000 and a frame of
        // 1/60 s.
        current = damp(current, in.from[i & kInputMask].x, velocity, 0.3f, 1000.0f, 1.0f / 60.0f);
        sum += current;
    }
    // Adding the final velocity lets a difference in it show in the result too.
    return sum + velocity;
}

float ManagedSmoothDamp()
{
    return DampAll<ManagedInputs>([](float c, float g, float& v, float s, float m, float dt)
                                  { return RovedEngine::Mathf::SmoothDamp(c, g, v, s, m, dt); });
}
float EngineSmoothDamp()
{
    return DampAll<EngineInputs>([](float c, float g, float& v, float s, float m, float dt)
                                 { return SmoothDamp(c, g, v, s, m, dt); });
}

// One operation in both forms. The functions take no arguments, so the bit check and the timing
// can run the very same code.
struct Pair
{
    const char* name;
    float (*managed)();
    float (*engine)();
};
constexpr Pair kPairs[] = {
    {"Lerp", &ManagedLerp, &EngineLerp},
    {"Normalise", &ManagedNormalise, &EngineNormalise},
    {"QuaternionProduct", &ManagedProduct, &EngineProduct},
    {"PointRotation", &ManagedRotate, &EngineRotate},
    {"SmoothDamp", &ManagedSmoothDamp, &EngineSmoothDamp},
};

// Every sum over a million results is the same bits in both forms, and the
// managed form takes no heap block.
bool CheckSameBitsWithoutAllocation()
{
    GetManagedInputs(); // made once, before anything is counted
    bool sound = true;
    std::printf("%-20s %-12s %s\n", "operation", "same bits", "heap allocations");
    for (const Pair& pair : kPairs)
    {
        // Only the managed call stands between the two readings; the engine form runs afterwards
        // and is not counted.
        const uint64_t before = MemoryManager::GetThreadAllocationCount();
        const float managed = pair.managed();
        const uint64_t allocations = MemoryManager::GetThreadAllocationCount() - before;
        // Compares the bits rather than the values: 0 and -0 would differ here, though == calls
        // them equal.
        const bool same = std::bit_cast<uint32_t>(managed) == std::bit_cast<uint32_t>(pair.engine());
        std::printf("%-20s %-12s %llu\n", pair.name, same ? "yes" : "NO", static_cast<unsigned long long>(allocations));
        // A failed pair does not end the loop, so the table lists every operation.
        sound = sound && same && allocations == 0;
    }
    return sound;
}

void RunPair(benchmark::State& state, float (*operation)())
{
    for (auto _ : state)
        benchmark::DoNotOptimize(operation());
    // One iteration is a whole million operations: 3 iterations report 3,000,000 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * kOperations);
}
} // namespace

int main(int argc, char** argv)
{
    // Runs before the benchmarks; its result becomes the exit code at the end, so a mismatch or an
    // allocation fails the run even when the timings are good.
    const bool sound = CheckSameBitsWithoutAllocation();
    std::vector<std::pair<std::string, std::string>> comparisons;
    for (const Pair& pair : kPairs)
    {
        // The same two strings register the benchmarks and go into the comparison list, so the
        // pairs cannot drift apart.
        const std::string managed = std::string("BM_Managed") + pair.name;
        const std::string engine = std::string("BM_Engine") + pair.name;
        // The extra argument is handed on to RunPair, so a single function serves every registered
        // benchmark.
        benchmark::RegisterBenchmark(managed.c_str(), &RunPair, pair.managed)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(engine.c_str(), &RunPair, pair.engine)->Unit(benchmark::kMillisecond);
        comparisons.emplace_back(managed, engine);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons(
        comparisons, "each managed form within 1.1x of Runtime/Math's, same bits, no heap allocation",
        "the same million lerps, normalisations, quaternion products, point rotations and SmoothDamps on the same "
        "values with Runtime/Math's own types, the arithmetic the managed forms also do");
    benchmark::Shutdown();
    return sound ? EXIT_SUCCESS : EXIT_FAILURE;
}
