// The managed math against the golden bit patterns of
// Tools/MathGolden/math_golden.py, a separate implementation of the same formulas
// (run it to regenerate the table). A single differing bit is a failure: scripted
// animation and layout must come out the same on every device.

#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Utilities/Random.h"
#include "Runtime/Utilities/Random.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>

using namespace RovedEngine;

namespace
{
// NaN compares unequal even to itself, so rows that take it are checked through their result:
// RoundToInt gives 0 and Sign gives -1.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The inputs behind the Vector3.Lerp rows. With t = 0.3, x is 1 + (-4 - 1) * 0.3 = -0.5, which is
// 0xBF000000. Changing any of these constants invalidates the expected patterns that were computed
// from them.
constexpr Vector3 kLerpFrom{1.0f, 2.0f, 3.0f};
constexpr Vector3 kLerpTo{-4.0f, 0.5f, 9.0f};
constexpr Vector3 kUnnormalized{0.1f, -2.5f, 7.3f};
// Neither rotation has unit length (the squared lengths are 0.95 and 0.91), so a product that
// normalised its result would fail. The expected w is 0.9 * 0.7 + 0.1 * 0.4 - 0.2 * 0.5 - 0.3 *
// 0.1 = 0.54, or 0x3F0A3D70.
constexpr Quaternion kRotationA{0.1f, 0.2f, 0.3f, 0.9f};
constexpr Quaternion kRotationB{-0.4f, 0.5f, 0.1f, 0.7f};
constexpr Vector3 kPoint{1.5f, -2.0f, 0.25f};

// Comparing patterns instead of floats separates 0 from -0 (0x80000000) and lets a result fail on
// its last bit, which a float comparison with a tolerance would hide.
uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}
// The conversion wraps modulo 2^32, so a negative integer appears as its two's complement: -2
// becomes 0xFFFFFFFE.
uint32_t Bits(int32_t value)
{
    return uint32_t(value);
}
// Takes the Color32 channels and widens them with zeros: 254 becomes 0x000000FE.
uint32_t Bits(uint8_t value)
{
    return value;
}
// Gives truth values a fixed pattern, so comparisons such as Approximately fit in the same table
// as the numbers.
uint32_t Bits(bool value)
{
    return value ? 1u : 0u;
}

// SmoothDamp produces two values, the returned position and the velocity it updates by reference.
// Each has its own row in the table, so a mismatch names the one that differs.
struct SmoothDampResult
{
    uint32_t output;
    uint32_t velocity;
};
// The velocity is taken by value: SmoothDamp updates this local copy, so the output row and the
// velocity row of one case both start from the same input.
SmoothDampResult SmoothDampBits(float current, float target, float velocity, float smoothTime, float maxSpeed,
                                float deltaTime)
{
    // This call has to come before velocity is read below, because it replaces the starting
    // velocity with the new one.
    const float output = Mathf::SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
    return {Bits(output), Bits(velocity)};
}

// Sends one angle through the vector function in x. The rows show a little slack below zero: -1
// becomes 359, but -0.001 stays, and 359.999 comes back as about -0.001 instead of remaining near
// 360.
float NormalizedAngle(float degrees)
{
    return Quaternion::Internal_NormalizeAngles(Vector3{degrees, 0.0f, 0.0f}).x;
}

// One row of the table. The computation is stored as a callable, so it runs when the loop reaches
// the row and not while the table is being built.
struct GoldenCase
{
    const char* name;
    // Must be called once per run for the random rows, since each call moves the global generator
    // on and a second call would shift every later random row.
    std::function<uint32_t()> compute;
    // The pattern as Bits returns it: IEEE single precision for floats, two's complement for
    // integers, 0 or 1 for truth values.
    uint32_t expected;
};
} // namespace

TEST(ManagedMathGolden, EveryCaseMatchesTheIndependentScriptBitForBit)
{
    StartScriptingRuntimeForTests();
    // The random cases follow the script's generator from this seed, in table order.
    XorshiftRandom saved = GetGlobalRandom();
    // Seeding follows the copy above, which would otherwise hold the seeded state. It also makes
    // the random rows independent of whatever earlier tests have drawn.
    GetGlobalRandom().Seed(1234);
    // Several rows fix choices that are easy to change by accident. Round takes halves to the even
    // number (2.5 to 2, 3.5 to 4), and RoundToInt saturates (3e9 to 0x7FFFFFFF). Clamp(5,10,0)
    // gives 10, the lower bound. Color32 truncates: 0.999 * 255 = 254.745 becomes 254. The hash of
    // (1,2,3) equals 0x3F800000 ^ (0x40000000 << 2) ^ (0x40400000 >> 2) on 32 bits, which is
    // 0x2F900000. Inverse only negates x, y and z, so zeros become -0 and w = 2 stays 2.
    const GoldenCase cases[] = {
        {"Round(2.5)", [] { return Bits(Mathf::Round(2.5f)); }, 0x40000000u},
        {"Round(3.5)", [] { return Bits(Mathf::Round(3.5f)); }, 0x40800000u},
        {"Round(-2.5)", [] { return Bits(Mathf::Round(-2.5f)); }, 0xC0000000u},
        {"Round(-3.5)", [] { return Bits(Mathf::Round(-3.5f)); }, 0xC0800000u},
        {"Round(2.49)", [] { return Bits(Mathf::Round(2.49f)); }, 0x40000000u},
        {"RoundToInt(-2.5)", [] { return Bits(Mathf::RoundToInt(-2.5f)); }, 0xFFFFFFFEu},
        {"RoundToInt(NaN)", [] { return Bits(Mathf::RoundToInt(kNaN)); }, 0x00000000u},
        {"RoundToInt(3e9)", [] { return Bits(Mathf::RoundToInt(3e9f)); }, 0x7FFFFFFFu},
        {"RoundToInt(-inf)", [] { return Bits(Mathf::RoundToInt(-kInfinity)); }, 0x80000000u},
        {"Round(inf)", [] { return Bits(Mathf::Round(kInfinity)); }, 0x7F800000u},
        {"Round(-1e20)", [] { return Bits(Mathf::Round(-1e20f)); }, 0xE0AD78ECu},
        {"Sign(-0)", [] { return Bits(Mathf::Sign(-0.0f)); }, 0x3F800000u},
        {"Sign(NaN)", [] { return Bits(Mathf::Sign(kNaN)); }, 0xBF800000u},
        {"Clamp(5,10,0)", [] { return Bits(Mathf::Clamp(5.0f, 10.0f, 0.0f)); }, 0x41200000u},
        {"Lerp(0,10,2)", [] { return Bits(Mathf::Lerp(0.0f, 10.0f, 2.0f)); }, 0x41200000u},
        {"Repeat(-1,3)", [] { return Bits(Mathf::Repeat(-1.0f, 3.0f)); }, 0x40000000u},
        {"PingPong(7,3)", [] { return Bits(Mathf::PingPong(7.0f, 3.0f)); }, 0x3F800000u},
        {"DeltaAngle(0,181)", [] { return Bits(Mathf::DeltaAngle(0.0f, 181.0f)); }, 0xC3330000u},
        {"DeltaAngle(350,10)", [] { return Bits(Mathf::DeltaAngle(350.0f, 10.0f)); }, 0x41A00000u},
        {"Approximately(0,1e-38)", [] { return Bits(Mathf::Approximately(0.0f, 1e-38f)); }, 0x00000001u},
        {"Approximately(1,1.01)", [] { return Bits(Mathf::Approximately(1.0f, 1.01f)); }, 0x00000000u},
        {"Approximately(1000,1000.001)", [] { return Bits(Mathf::Approximately(1000.0f, 1000.001f)); }, 0x00000001u},
        {"Log(1,10)", [] { return Bits(Mathf::Log(1.0f, 10.0f)); }, 0x00000000u},
        {"Pow(2,0.5)", [] { return Bits(Mathf::Pow(2.0f, 0.5f)); }, 0x3FB504F3u},
        {"SmoothDamp(0,1,v100) passes: output", [] { return SmoothDampBits(0.0f, 1.0f, 100.0f, 0.3f, kInfinity, 0.1f).output; }, 0x3F800000u},
        {"SmoothDamp(0,1,v100) passes: velocity", [] { return SmoothDampBits(0.0f, 1.0f, 100.0f, 0.3f, kInfinity, 0.1f).velocity; }, 0x00000000u},
        {"SmoothDamp(0,10,v0) step: output", [] { return SmoothDampBits(0.0f, 10.0f, 0.0f, 0.3f, kInfinity, 1.0f / 60.0f).output; }, 0x3D650D00u},
        {"SmoothDamp(0,10,v0) step: velocity", [] { return SmoothDampBits(0.0f, 10.0f, 0.0f, 0.3f, kInfinity, 1.0f / 60.0f).velocity; }, 0x40D423F0u},
        {"SmoothDamp(0,10) speed 2: output", [] { return SmoothDampBits(0.0f, 10.0f, 0.0f, 0.5f, 2.0f, 0.02f).output; }, 0x3B412400u},
        {"SmoothDamp(0,10) speed 2: velocity", [] { return SmoothDampBits(0.0f, 10.0f, 0.0f, 0.5f, 2.0f, 0.02f).velocity; }, 0x3E9741B1u},
        {"Color32(0.999,1,2,-1).r", [] { return Bits(Color32::op_ImplicitFromColor(Color{0.999f, 1.0f, 2.0f, -1.0f}).r); }, 0x000000FEu},
        {"Color32(0.999,1,2,-1).g", [] { return Bits(Color32::op_ImplicitFromColor(Color{0.999f, 1.0f, 2.0f, -1.0f}).g); }, 0x000000FFu},
        {"Color32(0.999,1,2,-1).b", [] { return Bits(Color32::op_ImplicitFromColor(Color{0.999f, 1.0f, 2.0f, -1.0f}).b); }, 0x000000FFu},
        {"Color32(0.999,1,2,-1).a", [] { return Bits(Color32::op_ImplicitFromColor(Color{0.999f, 1.0f, 2.0f, -1.0f}).a); }, 0x00000000u},
        {"Color32 254 to Color", [] { return Bits(Color32::op_ImplicitToColor(Color32{254, 255, 255, 0}).r); }, 0x3F7EFEFFu},
        {"Vector3 (0,0,0)==(1e-5,0,0)", [] { return Bits(Vector3::op_Equality(Vector3{0, 0, 0}, Vector3{1e-5f, 0, 0})); }, 0x00000000u},
        {"Vector3 hash (0,0,0)", [] { return Bits(Vector3{0.0f, 0.0f, 0.0f}.GetHashCode()); }, 0x00000000u},
        {"Vector3 hash (-0,0,0)", [] { return Bits(Vector3{-0.0f, 0.0f, 0.0f}.GetHashCode()); }, 0x80000000u},
        {"Vector3 hash (1,2,3)", [] { return Bits(Vector3{1.0f, 2.0f, 3.0f}.GetHashCode()); }, 0x2F900000u},
        {"Vector4 hash (1,-2,3,-4)", [] { return Bits(Vector4{1.0f, -2.0f, 3.0f, -4.0f}.GetHashCode()); }, 0xCFD00000u},
        {"Vector3.Lerp 0", [] { return Bits(Vector3::Lerp(kLerpFrom, kLerpTo, 0.3f).x); }, 0xBF000000u},
        {"Vector3.Lerp 1", [] { return Bits(Vector3::Lerp(kLerpFrom, kLerpTo, 0.3f).y); }, 0x3FC66666u},
        {"Vector3.Lerp 2", [] { return Bits(Vector3::Lerp(kLerpFrom, kLerpTo, 0.3f).z); }, 0x4099999Au},
        {"Vector3.Normalize 0", [] { return Bits(Vector3::Normalize(kUnnormalized).x); }, 0x3C54506Fu},
        {"Vector3.Normalize 1", [] { return Bits(Vector3::Normalize(kUnnormalized).y); }, 0xBEA5DED7u},
        {"Vector3.Normalize 2", [] { return Bits(Vector3::Normalize(kUnnormalized).z); }, 0x3F722BBFu},
        {"Quaternion product 0", [] { return Bits(Quaternion::op_Multiply(kRotationA, kRotationB).x); }, 0xBED70A3Du},
        {"Quaternion product 1", [] { return Bits(Quaternion::op_Multiply(kRotationA, kRotationB).y); }, 0x3EEB851Eu},
        {"Quaternion product 2", [] { return Bits(Quaternion::op_Multiply(kRotationA, kRotationB).z); }, 0x3EDC28F7u},
        {"Quaternion product 3", [] { return Bits(Quaternion::op_Multiply(kRotationA, kRotationB).w); }, 0x3F0A3D70u},
        {"Quaternion rotate 0", [] { return Bits(Quaternion::op_Multiply(kRotationA, kPoint).x); }, 0x400DC290u},
        {"Quaternion rotate 1", [] { return Bits(Quaternion::op_Multiply(kRotationA, kPoint).y); }, 0xBF3EB851u},
        {"Quaternion rotate 2", [] { return Bits(Quaternion::op_Multiply(kRotationA, kPoint).z); }, 0xBF533332u},
        {"NormalizeAngles(-1)", [] { return Bits(NormalizedAngle(-1.0f)); }, 0x43B38000u},
        {"NormalizeAngles(359.999)", [] { return Bits(NormalizedAngle(359.999f)); }, 0xBA840000u},
        {"NormalizeAngles(-0.001)", [] { return Bits(NormalizedAngle(-0.001f)); }, 0xBA83126Fu},
        {"Quaternion.Inverse(0,0,0,2) 0", [] { return Bits(Quaternion::Inverse(Quaternion{0, 0, 0, 2}).x); }, 0x80000000u},
        {"Quaternion.Inverse(0,0,0,2) 1", [] { return Bits(Quaternion::Inverse(Quaternion{0, 0, 0, 2}).y); }, 0x80000000u},
        {"Quaternion.Inverse(0,0,0,2) 2", [] { return Bits(Quaternion::Inverse(Quaternion{0, 0, 0, 2}).z); }, 0x80000000u},
        {"Quaternion.Inverse(0,0,0,2) 3", [] { return Bits(Quaternion::Inverse(Quaternion{0, 0, 0, 2}).w); }, 0x40000000u},
        {"Seed 1234: Range(-2,5) #0", [] { return Bits(Random::Range(-2.0f, 5.0f)); }, 0xBF8B1EB1u},
        {"Seed 1234: RandomRangeInt(-10,10) #0", [] { return Bits(Random::Range(-10, 10)); }, 0x00000006u},
        {"Seed 1234: RandomRangeInt(7,3) #0", [] { return Bits(Random::Range(7, 3)); }, 0x00000006u},
        {"Seed 1234: Range(-2,5) #1", [] { return Bits(Random::Range(-2.0f, 5.0f)); }, 0x3FFEEC6Fu},
        {"Seed 1234: RandomRangeInt(-10,10) #1", [] { return Bits(Random::Range(-10, 10)); }, 0x00000000u},
        {"Seed 1234: RandomRangeInt(7,3) #1", [] { return Bits(Random::Range(7, 3)); }, 0x00000007u},
        {"Seed 1234: Range(-2,5) #2", [] { return Bits(Random::Range(-2.0f, 5.0f)); }, 0x4092A0E1u},
        {"Seed 1234: RandomRangeInt(-10,10) #2", [] { return Bits(Random::Range(-10, 10)); }, 0xFFFFFFF9u},
        {"Seed 1234: RandomRangeInt(7,3) #2", [] { return Bits(Random::Range(7, 3)); }, 0x00000005u},
    };
    // Rows must run in table order, as the random ones share one generator and their expected
    // values depend on the draws before them. Inserting or moving a random row that draws changes
    // the results after it. EXPECT_EQ lets the loop go on after a mismatch, so one run reports
    // every differing row and still reaches the restore below.
    for (const GoldenCase& golden : cases)
        EXPECT_EQ(golden.compute(), golden.expected) << golden.name;
    // Puts the global generator back as it was, so this test's seed does not decide what later
    // tests in the process draw.
    GetGlobalRandom() = saved;
}
