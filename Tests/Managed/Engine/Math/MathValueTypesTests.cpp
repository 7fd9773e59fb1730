// The managed math value types: the rules beside the golden bit patterns
// (tolerant against exact equality, NaN, index checks, rectangles, rays, hashes
// in text, Euler angles through the engine).

#include "Managed/Engine/Geometry/Bounds.h"
#include "Managed/Engine/Geometry/Ray.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Utilities/Hash128.h"
#include "Managed/Engine/Utilities/Random.h"
#include "Runtime/Utilities/Random.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace RovedEngine;
using ri2var::Box;

namespace
{
constexpr float kQuietNaN = std::numeric_limits<float>::quiet_NaN();

// Shared base of the tests below, holding the helpers that turn managed results into values that
// can be compared.
class ManagedMathTest : public testing::Test
{
protected:
    // Runs once before the first test of the suite, not before each one, so all these tests use
    // the same started runtime.
    static void SetUpTestSuite() { StartScriptingRuntimeForTests(); }

    // Copies the managed text into a std::string; comparing the managed pointers themselves would
    // compare addresses, not characters.
    static std::string Text(System::String* text) { return ri2var::StringToUTF8(text); }

    // Element i holds i + 1, so every element is different and a read from the wrong place shows
    // up as a wrong number.
    static Matrix4x4 Numbered()
    {
        Matrix4x4 matrix{};
        for (int32_t index = 0; index < 16; ++index)
            matrix.set_Item(index, float(index + 1));
        return matrix;
    }
};
} // namespace

// ---- Equality ----

TEST_F(ManagedMathTest, TolerantOperatorsAndExactEqualsDisagreeWhereTheyShould)
{
    const Vector3 zero{0.0f, 0.0f, 0.0f};
    const Vector3 nan{kQuietNaN, 0.0f, 0.0f};
    // The operators' tolerance lies between the two offsets used here: 1e-6 still counts as equal,
    // 1e-5 already as different. Equals allows no difference at all.
    EXPECT_TRUE(Vector3::op_Equality(zero, Vector3{1e-6f, 0.0f, 0.0f}));
    EXPECT_FALSE(Vector3{}.Equals(Box(Vector3{1e-6f, 0.0f, 0.0f})));
    EXPECT_TRUE(Vector3::op_Inequality(zero, Vector3{1e-5f, 0.0f, 0.0f}));
    // NaN fails both operators but equals itself exactly.
    EXPECT_FALSE(Vector3::op_Equality(nan, nan));
    // Both operators return false for NaN, so op_Inequality cannot be replaced by the negation of
    // op_Equality.
    EXPECT_FALSE(Vector3::op_Inequality(nan, zero));
    EXPECT_TRUE(Vector3(nan).Equals(Box(nan)));
    // -0 equals 0 both ways.
    EXPECT_TRUE(Vector3::op_Equality(zero, Vector3{-0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Vector3(zero).Equals(Box(Vector3{-0.0f, 0.0f, 0.0f})));
    // Another type, or null, is never equal.
    EXPECT_FALSE(Vector3(zero).Equals(Box(Vector4{0.0f, 0.0f, 0.0f, 0.0f})));
    EXPECT_FALSE(Vector3(zero).Equals(nullptr));

    const Color red = Color::get_red();
    // Differs from red only in green and by 1e-6, enough for Equals to refuse it but within the
    // tolerance of the operator.
    const Color nearlyRed{1.0f, 1e-6f, 0.0f, 1.0f};
    EXPECT_TRUE(Color::op_Equality(red, nearlyRed));
    EXPECT_FALSE(Color(red).Equals(Box(nearlyRed)));
    EXPECT_TRUE(Color(red).Equals(Box(Color::get_red())));
}

TEST_F(ManagedMathTest, QuaternionOfOppositeSignIsUnequal)
{
    // A quaternion and its negation turn a point the same way, yet the operator reports them as
    // different: their dot product is -1, not 1.
    const Quaternion q{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_TRUE(Quaternion::op_Inequality(q, Quaternion{-0.5f, -0.5f, -0.5f, -0.5f}));
    EXPECT_FALSE(Quaternion::op_Inequality(q, q));
}

// ---- Vectors ----

TEST_F(ManagedMathTest, NormalizeDropsTinyVectorsAndAngleOfZeroIsARightAngle)
{
    // A length of 1e-6 is treated as no direction, so the result is the zero vector and not (1, 0,
    // 0).
    const Vector3 tiny = Vector3::Normalize(Vector3{1e-6f, 0.0f, 0.0f});
    EXPECT_TRUE(tiny.EqualsExactly(Vector3{0.0f, 0.0f, 0.0f}));
    // Length 5, so the components are 3/5 and 4/5, and they must match the float literals without
    // tolerance.
    const Vector3 unit = Vector3::Normalize(Vector3{0.0f, 3.0f, 4.0f});
    EXPECT_TRUE(unit.EqualsExactly(Vector3{0.0f, 0.6f, 0.8f}));
    // The zero vector has no direction; its dot product with anything is 0, and the arc cosine of
    // 0 is 90 degrees.
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3{1.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, 0.0f}), 90.0f);
}

TEST_F(ManagedMathTest, ComponentIndexOutsideTheTypeRaisesAndLeavesTheValue)
{
    Vector3 v{1.0f, 2.0f, 3.0f};
    Vector2 w{1.0f, 2.0f};
    EXPECT_EQ(ManagedExceptionOf([&] { v.get_Item(3); }), "System.IndexOutOfRangeException: Invalid Vector3 index!");
    // Covers the negative side of the range, where a check of the upper limit alone would let -1
    // through. The next check confirms that x was not written.
    EXPECT_EQ(ManagedExceptionOf([&] { w.set_Item(-1, 5.0f); }),
              "System.IndexOutOfRangeException: Invalid Vector2 index!");
    EXPECT_EQ(w.x, 1.0f);
    v.set_Item(2, 7.0f);
    EXPECT_EQ(v.z, 7.0f);
    EXPECT_TRUE(Vector2::op_ImplicitToVector3(Vector2{1.0f, 2.0f}).EqualsExactly(Vector3{1.0f, 2.0f, 0.0f}));
}

TEST_F(ManagedMathTest, ToStringListsTheComponentsInOrder)
{
    Vector3 v{1.0f, 2.5f, -3.0f};
    EXPECT_EQ(Text(v.ToString()), "(1, 2.5, -3)");
    Color32 bytes{1, 2, 3, 255};
    EXPECT_EQ(Text(bytes.ToString()), "RGBA(1, 2, 3, 255)");
    // Brace initialisation fills the stored centre and extents directly, so the text shows (2, 2,
    // 2) unchanged. Ctor takes a full size instead, as the encapsulate test below shows.
    Bounds box{Vector3{0.0f, 1.0f, 0.0f}, Vector3{2.0f, 2.0f, 2.0f}};
    EXPECT_EQ(Text(box.ToString()), "Center: (0, 1, 0), Extents: (2, 2, 2)");
    Matrix4x4 numbered = Numbered();
    // Row by row: row 0 holds elements 0, 4, 8 and 12.
    EXPECT_EQ(Text(numbered.ToString()).substr(0, 9), "1\t5\t9\t13\n");
}

// ---- Mathf ----

TEST_F(ManagedMathTest, MathfEdgesOutsideTheGoldenTable)
{
    // NaN is neither below 0 nor above 1, so clamping passes it on instead of forcing it into the
    // range.
    EXPECT_TRUE(std::isnan(Mathf::Clamp01(kQuietNaN)));
    // Equal ends would mean dividing by zero; the answer is 0 whatever the value. The next line
    // shows the clamp: 15 between 0 and 10 would be 1.5 and reads as 1.
    EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 7.0f), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(0.0f, 10.0f, 15.0f), 1.0f);
    // Exactly half a turn stays positive, while 181 wraps to -179 in the golden table.
    EXPECT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
    // The value runs up to 3 and then back, so 4 is one step into the return: 3 - 1 = 2.
    EXPECT_EQ(Mathf::PingPong(4.0f, 3.0f), 2.0f);

    ri2var::Array<int32_t>* values = ri2var::NewArray<int32_t>(3);
    (*values)[0] = 3;
    (*values)[1] = 1;
    (*values)[2] = 1;
    EXPECT_EQ(Mathf::MinIntArray(values), 1);
    EXPECT_EQ(Mathf::MaxIntArray(values), 3);
    // An empty array yields 0 and raises nothing, unlike the null array on the next line.
    EXPECT_EQ(Mathf::MinIntArray(ri2var::NewArray<int32_t>(0)), 0);
    // rfind with position 0 tests only for the prefix, so the exception class is fixed while its
    // message is left open.
    EXPECT_EQ(ManagedExceptionOf([] { Mathf::MaxIntArray(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(ManagedMathTest, NextPowerOfTwoWrapsOnThirtyTwoBits)
{
    // The results are those of subtracting 1, filling every bit below the highest one and adding
    // 1, on 32 bits. For 5: 4 is 100, filled to 111, plus 1 is 8. For 64: 63 is already filled, so
    // 64 stays. Zero and small negatives fill all 32 bits and wrap to 0, and anything just above
    // 2^30 lands on the sign bit, INT32_MIN.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},       {1, 1},       {3, 4},  {5, 8},
                                                 {64, 64},     {1024, 1024}, {1025, 2048},
                                                 {-5, 0},      {-3, 0},      {INT32_MIN, INT32_MIN},
                                                 {(1 << 30) + 1, INT32_MIN}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(Mathf::NextPowerOfTwo(value), expected) << value;
}

TEST_F(ManagedMathTest, SmoothDampWithoutTimeHoldsStillAndCurrentAtTargetMakesNaN)
{
    float velocity = 3.0f;
    // With no time elapsed neither the position nor the velocity moves.
    EXPECT_EQ(Mathf::SmoothDamp(2.0f, 5.0f, velocity, 0.3f, 100.0f, 0.0f), 2.0f);
    EXPECT_EQ(velocity, 3.0f);
    velocity = 3.0f;
    // Here the position already equals the target. The output is still 5, but the new velocity is
    // a zero distance divided by a zero time, hence NaN. Velocity was reset first because the call
    // overwrites it.
    EXPECT_EQ(Mathf::SmoothDamp(5.0f, 5.0f, velocity, 0.3f, 100.0f, 0.0f), 5.0f);
    EXPECT_TRUE(std::isnan(velocity));
    // A zero smooth time behaves as 0.0001.
    float a = 0.0f;
    // Each call gets its own velocity, since both write to it and the order in which the two
    // arguments are evaluated is not fixed.
    float b = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, 1.0f, a, 0.0f, 1e9f, 1e-5f), Mathf::SmoothDamp(0.0f, 1.0f, b, 0.0001f, 1e9f, 1e-5f));
}

// ---- Colours and bounds ----

TEST_F(ManagedMathTest, Color32ConvertsBackByDividingBy255)
{
    // 254 / 255 is 0.996078432 as a float, compared exactly. A channel of 255 gives exactly 1.
    const Color back = Color32::op_ImplicitToColor(Color32{254, 255, 255, 0});
    EXPECT_EQ(back.r, 0.996078432f);
    EXPECT_EQ(back.g, 1.0f);
    EXPECT_EQ(back.a, 0.0f);
    // A NaN channel ends up as 0 instead of an arbitrary byte.
    EXPECT_EQ(Color32::op_ImplicitFromColor(Color{kQuietNaN, 0.0f, 0.0f, 0.0f}).r, 0);
}

TEST_F(ManagedMathTest, BoundsWithNegativeSizeKeepTheirOrderThroughEncapsulate)
{
    Bounds bounds{};
    // The size is halved into extents, so -2 in x becomes -1. Minimum is centre minus extents, 0 +
    // 1 = 1, and maximum is -1: the edges stay swapped and are not sorted.
    bounds.Ctor(Vector3{0.0f, 0.0f, 0.0f}, Vector3{-2.0f, 2.0f, 2.0f});
    EXPECT_EQ(bounds.get_min().x, 1.0f);
    EXPECT_EQ(bounds.get_max().x, -1.0f);
    bounds.Encapsulate(Vector3{0.0f, 3.0f, 0.0f});
    // x: min(1, 0) = 0 and max(-1, 0) = 0; y grows to 3.
    EXPECT_TRUE(bounds.get_min().EqualsExactly(Vector3{0.0f, -1.0f, -1.0f}));
    EXPECT_TRUE(bounds.get_max().EqualsExactly(Vector3{0.0f, 3.0f, 1.0f}));
}

// ---- Matrix4x4 ----

TEST_F(ManagedMathTest, MatrixTwoIndexGetterChecksRowAndColumnEachOnTheirOwn)
{
    Matrix4x4 matrix = Numbered();
    // Elements are stored column by column: row 1, column 2 is 1 + 2 * 4 = 9, which Numbered fills
    // with 10.
    EXPECT_EQ(matrix.get_Item(1, 2), 10.0f); // element 9
    // Row 5 would alias element 5 (row 1, column 1): refused like any bad index.
    EXPECT_EQ(ManagedExceptionOf([&] { matrix.get_Item(5, 0); }),
              "System.IndexOutOfRangeException: Invalid matrix index!");
    EXPECT_EQ(ManagedExceptionOf([&] { matrix.get_Item(0, 4); }),
              "System.IndexOutOfRangeException: Invalid matrix index!");
    EXPECT_EQ(ManagedExceptionOf([&] { matrix.set_Item(16, 0.0f); }),
              "System.IndexOutOfRangeException: Invalid matrix index!");
    // The columns are one past the end, one before the start, and one whose multiple of 4 does not
    // fit in 32 bits, so a range check made after that multiplication could be fooled.
    for (int32_t column : {4, -1, INT32_MAX})
        EXPECT_EQ(ManagedExceptionOf([&] { matrix.GetColumn(column); }),
                  "System.IndexOutOfRangeException: Invalid matrix index!")
            << column;
    // None of the refused calls above changed an element.
    EXPECT_TRUE(matrix.Equals(Box(Numbered())));
}

TEST_F(ManagedMathTest, IdentityProductIsExactAndLastRowTwoHalvesThePoint)
{
    const Matrix4x4 numbered = Numbered();
    // Multiplying by ones and zeros introduces no rounding, so the product can be compared with
    // exact equality.
    EXPECT_TRUE(Matrix4x4::op_Multiply(Matrix4x4::get_identity(), numbered).Equals(Box(numbered)));
    Matrix4x4 halving = Matrix4x4::get_identity();
    // m33 makes the divisor w equal to 2, and m03 moves x by 4. MultiplyPoint gives x = (2 + 4) /
    // 2 = 3, y = 4 / 2 = 2 and z = 6 / 2 = 3. MultiplyPoint3x4 ignores the last row and returns
    // (6, 4, 6).
    halving.m33 = 2.0f;
    halving.m03 = 4.0f;
    EXPECT_TRUE(halving.MultiplyPoint(Vector3{2.0f, 4.0f, 6.0f}).EqualsExactly(Vector3{3.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(halving.MultiplyPoint3x4(Vector3{2.0f, 4.0f, 6.0f}).EqualsExactly(Vector3{6.0f, 4.0f, 6.0f}));
}

// ---- Quaternion through the engine ----

TEST_F(ManagedMathTest, EulerAnglesReadBackNormalisedWithTheSlackBelowZero)
{
    const struct
    {
        float degrees;
        float reads;
    } cases[] = {{0.0f, 0.0f}, {-0.001f, -0.001f}, {-1.0f, 359.0f}, {359.999f, -0.001f}, {90.0f, 90.0f}};
    for (const auto& c : cases)
    {
        const Vector3 angles = Quaternion::Euler(0.0f, c.degrees, 0.0f).get_eulerAngles();
        // The angle passes through a quaternion and back, so it is compared with a tolerance. That
        // is narrow enough to tell 359.999 from -0.001, but not -0.001 from 0; the golden rows
        // settle the exact slack.
        EXPECT_NEAR(angles.y, c.reads, 2e-3f) << c.degrees;
    }
    EXPECT_TRUE(Quaternion::get_identity().get_eulerAngles().EqualsExactly(Vector3{0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Quaternion{}.get_eulerAngles().EqualsExactly(Vector3{0.0f, 0.0f, 0.0f}));
}

TEST_F(ManagedMathTest, InverseIsTheConjugateWithoutNormalising)
{
    // This quaternion has unit length, so its conjugate is also its true inverse. The golden rows
    // for (0, 0, 0, 2) cover the case where the two differ.
    const Quaternion inverse = Quaternion::Inverse(Quaternion{0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(inverse.x == -0.5f && inverse.y == -0.5f && inverse.z == -0.5f && inverse.w == 0.5f);
}

// ---- Rect, Ray, InfiniteSurface ----

TEST_F(ManagedMathTest, RectEdgesMinimumInsideMaximumOutside)
{
    Rect rect{0.0f, 0.0f, 10.0f, 10.0f};
    EXPECT_TRUE(rect.Contains(Vector2{0.0f, 0.0f}));
    EXPECT_FALSE(rect.Contains(Vector2{10.0f, 5.0f}));
    // The rectangles touch along x = 10 without sharing any area, which does not count as an
    // overlap.
    EXPECT_FALSE(rect.Overlaps(Rect{10.0f, 0.0f, 5.0f, 5.0f}));
    // Moves the left edge and keeps the right one at 10, so the width shrinks from 10 to 6.
    rect.set_xMin(4.0f);
    EXPECT_TRUE(Rect::op_Equality(rect, Rect{4.0f, 0.0f, 6.0f, 10.0f}));

    // Covers x from 10 down to 0 through its negative width. The smaller rectangle lies inside
    // that span, but is found only when inverse sizes are allowed; leaving the flag out acts like
    // false.
    Rect inverted{10.0f, 0.0f, -10.0f, 10.0f};
    const Rect small{2.0f, 2.0f, 2.0f, 2.0f};
    EXPECT_FALSE(inverted.Overlaps(small));
    EXPECT_FALSE(inverted.Overlaps(small, false));
    EXPECT_TRUE(inverted.Overlaps(small, true));
}

TEST_F(ManagedMathTest, RayAgainstASurface)
{
    InfiniteSurface ground{};
    // The surface faces up and passes through y = -2.
    ground.Ctor(Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, -2.0f, 0.0f});
    Ray down{};
    down.Ctor(Vector3{0.0f, 3.0f, 0.0f}, Vector3{0.0f, -10.0f, 0.0f});
    // The direction is normalised on construction, so the hit distance is in units of length: from
    // y = 3 down to y = -2 is 5, not 0.5.
    EXPECT_TRUE(down.get_direction().EqualsExactly(Vector3{0.0f, -1.0f, 0.0f}));
    float enter = -1.0f;
    EXPECT_TRUE(ground.Raycast(down, enter));
    EXPECT_EQ(enter, 5.0f);
    Ray away{};
    away.Ctor(Vector3{0.0f, 3.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f});
    // A miss still writes enter. The surface lies 5 units behind this ray, hence -5, so callers
    // must look at the return value and not only at the distance.
    EXPECT_FALSE(ground.Raycast(away, enter));
    EXPECT_EQ(enter, -5.0f);
    Ray parallel{};
    parallel.Ctor(Vector3{0.0f, 3.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(ground.Raycast(parallel, enter));
    // A parallel ray never meets the surface and gets 0, replacing the -5 left by the previous
    // call.
    EXPECT_EQ(enter, 0.0f);
}

// ---- Hash128 and Random through the engine ----

TEST_F(ManagedMathTest, Hash128TextRoundTripsAndReadsBadDigitsAsZero)
{
    Hash128 one{1, 0, 0, 0};
    const std::string text = Text(one.ToString());
    // Each word is written lowest byte first, so 1 reads as 01000000 and not 00000001.
    EXPECT_EQ(text, "01000000" + std::string(24, '0'));
    EXPECT_TRUE(Hash128::op_Equality(Hash128::Parse(ri2var::StringNew(text.c_str())), one));
    const Hash128 zero{};
    EXPECT_TRUE(Hash128::op_Equality(Hash128::Parse(ri2var::StringNew("f")), zero));
    EXPECT_TRUE(Hash128::op_Equality(Hash128::Parse(ri2var::StringNew("0G")), zero));
    EXPECT_TRUE(Hash128::op_Equality(Hash128::Parse(nullptr), zero));
    Hash128 words{1, 2, 4, 8};
    // Every word sets a different bit, so leaving any of them out of the hash would change 15.
    EXPECT_EQ(words.GetHashCode(), 15);
}

TEST_F(ManagedMathTest, EqualIntegerBoundsReturnMinWithoutDrawing)
{
    // A copy, while after below refers to the live generator; two references would compare the
    // state with itself.
    const XorshiftRandom before = GetGlobalRandom();
    // With equal bounds there is nothing to choose, so such a call does not shift the sequence for
    // later draws.
    EXPECT_EQ(Random::Range(5, 5), 5);
    const XorshiftRandom& after = GetGlobalRandom();
    EXPECT_TRUE(before.x == after.x && before.y == after.y && before.z == after.z && before.w == after.w);
}
