#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const float kHalfPi = kPI / 2.0f;
const float kSin45 = std::sin(kPI / 4.0f);
const float kCos45 = std::cos(kPI / 4.0f);

Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return m.MultiplyVector3(v);
}

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* label)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << label;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << label;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << label;
}

// Equal as rotations: q and -q turn alike.
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance, const char* label)
{
    EXPECT_NEAR(1.0f, std::fabs(Dot(expected, actual)), tolerance) << label;
}
} // namespace

TEST(QuaternionTest, EulerQuarterTurnAboutZ)
{
    Quaternionf q = QuaternionFromEulerRad(Vector3f{0, 0, kHalfPi}, kRotationOrderXYZ);
    EXPECT_EQ((Quaternionf{0, 0, kSin45, kCos45}), q);
    ExpectVectorNear(Vector3f{0, 0, kHalfPi}, QuaternionToEulerRad(q, kRotationOrderXYZ), 1e-6f, "back");
}

// Quarter turns about all three axes applied to (1, 2, 3): each order names the axes in
// the order its rotations act (a quarter turn maps X: (x, y, z) -> (x, -z, y),
// Y: -> (z, y, -x), Z: -> (-y, x, z)).
TEST(QuaternionTest, EulerOrdersApplyTheirAxesInTurn)
{
    struct Case
    {
        RotationOrder order;
        Vector3f expected;
    };
    const Case cases[] = {
        {kRotationOrderXYZ, {3, 2, -1}}, {kRotationOrderXZY, {2, 1, -3}}, {kRotationOrderYZX, {-2, 1, 3}},
        {kRotationOrderYXZ, {-1, 3, 2}}, {kRotationOrderZXY, {1, -3, 2}}, {kRotationOrderZYX, {3, -2, 1}},
    };
    for (const Case& c : cases)
    {
        Quaternionf q = QuaternionFromEulerRad(Vector3f{kHalfPi, kHalfPi, kHalfPi}, c.order);
        ExpectVectorNear(c.expected, Rotate(q, Vector3f{1, 2, 3}), 1e-5f, "order");
    }
}

TEST(QuaternionTest, EulerRoundTripInEveryOrder)
{
    // Within (-π/2, π/2) on every axis the angles come back as they went in; beyond,
    // an equivalent set comes back that gives the same rotation.
    const Vector3f unique[] = {{0.3f, -0.7f, 1.1f}, {-1.5f, 0.2f, 0.4f}, {1.0f, 1.2f, -1.4f}, {0, 0, 0}};
    const Vector3f wide[] = {{-2.5f, 3.0f, 0.4f}, {2.0f, -2.2f, -3.0f}};
    for (int order = kRotationOrderXYZ; order <= kRotationOrderZYX; ++order)
    {
        for (const Vector3f& e : unique)
            ExpectVectorNear(
                e, QuaternionToEulerRad(QuaternionFromEulerRad(e, RotationOrder(order)), RotationOrder(order)), 1e-5f,
                "round trip");
        for (const Vector3f& e : wide)
        {
            Quaternionf q = QuaternionFromEulerRad(e, RotationOrder(order));
            Vector3f back = QuaternionToEulerRad(q, RotationOrder(order));
            ExpectSameRotation(q, QuaternionFromEulerRad(back, RotationOrder(order)), 1e-6f, "equivalent angles");
        }
    }
}

// At a middle angle of a quarter turn the first and last axes coincide: the first angle
// comes back as 0 and the last one carries the whole turn, so the rotation survives.
TEST(QuaternionTest, GimbalLockZeroesTheFirstAngleInEveryOrder)
{
    struct Case
    {
        RotationOrder order;
        int first;
        int middle;
    };
    const Case cases[] = {{kRotationOrderXYZ, 0, 1}, {kRotationOrderXZY, 0, 2}, {kRotationOrderYZX, 1, 2},
                          {kRotationOrderYXZ, 1, 0}, {kRotationOrderZXY, 2, 0}, {kRotationOrderZYX, 2, 1}};
    for (const Case& c : cases)
    {
        for (float middleAngle : {kHalfPi, -kHalfPi})
        {
            Vector3f e{0.4f, 0.4f, 0.4f};
            e[c.middle] = middleAngle;
            Quaternionf q = QuaternionFromEulerRad(e, c.order);
            Vector3f back = QuaternionToEulerRad(q, c.order);
            EXPECT_EQ(0.0f, back[c.first]) << c.order;
            EXPECT_NEAR(middleAngle, back[c.middle], 2e-3f) << c.order;
            ExpectSameRotation(q, QuaternionFromEulerRad(back, c.order), 1e-5f, "gimbal");
        }
    }

    // A plain quarter turn about Y in the XYZ order.
    Vector3f back = QuaternionToEulerRad(Quaternionf{0, kSin45, 0, kCos45}, kRotationOrderXYZ);
    EXPECT_EQ(0.0f, back.x);
    EXPECT_NEAR(kHalfPi, back.y, 2e-3f);
    EXPECT_NEAR(0.0f, back.z, 1e-6f);
}

TEST(QuaternionTest, SlerpTakesTheShorterArc)
{
    Quaternionf identity;
    Quaternionf quarterZ{0, 0, kSin45, kCos45};
    ExpectSameRotation(Quaternionf{0, 0, std::sin(kPI / 8), std::cos(kPI / 8)}, Slerp(identity, quarterZ, 0.5f), 1e-6f,
                       "halfway");
    ExpectSameRotation(identity, Slerp(identity, quarterZ, 0.0f), 1e-6f, "start");
    ExpectSameRotation(quarterZ, Slerp(identity, quarterZ, 1.0f), 1e-6f, "end");

    // -quarterZ is the same rotation; the path must not swing the long way round.
    Quaternionf halfway = Slerp(identity, -quarterZ, 0.5f);
    EXPECT_GT(halfway.w, 0.9f);
    ExpectSameRotation(Quaternionf{0, 0, std::sin(kPI / 8), std::cos(kPI / 8)}, halfway, 1e-6f, "flipped");

    // Opposite signs of one rotation: nothing to interpolate.
    Quaternionf q{0.5f, 0.5f, 0.5f, 0.5f};
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
        EXPECT_EQ(q, Slerp(q, -q, t)) << t;
}

TEST(QuaternionTest, MatrixRoundTripCoversEveryBranch)
{
    // Positive trace, and a largest diagonal element in x, y and z.
    const Quaternionf rotations[] = {Normalize(Quaternionf{0.1f, 0.2f, 0.3f, 0.9f}),
                                     Normalize(Quaternionf{0.9f, 0.2f, 0.1f, 0.1f}),
                                     Normalize(Quaternionf{0.1f, -0.9f, 0.2f, 0.1f}),
                                     Normalize(Quaternionf{0.2f, 0.1f, 0.9f, -0.1f}),
                                     Quaternionf{1, 0, 0, 0},
                                     Quaternionf{0, 1, 0, 0},
                                     Quaternionf{0, 0, 1, 0}};
    for (const Quaternionf& q : rotations)
    {
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        Quaternionf back = MatrixToQuaternion(m);
        ExpectSameRotation(q, back, 1e-6f, "round trip");
        EXPECT_NEAR(1.0f, Dot(back, back), 1e-6f);
    }
}

TEST(QuaternionTest, LookRotation)
{
    Quaternionf q;
    ASSERT_TRUE(LookRotation(Vector3f{0, 0, 5}, Vector3f{0, 1, 0}, q));
    ExpectSameRotation(Quaternionf{}, q, 1e-6f, "forward");

    ASSERT_TRUE(LookRotation(Vector3f{1, 0, 0}, Vector3f{0, 1, 0}, q));
    ExpectVectorNear(Vector3f{1, 0, 0}, Rotate(q, Vector3f{0, 0, 1}), 1e-6f, "right: forward axis");
    ExpectVectorNear(Vector3f{0, 1, 0}, Rotate(q, Vector3f{0, 1, 0}), 1e-6f, "right: up axis");

    // Up only hints: the up axis is made perpendicular to forward.
    ASSERT_TRUE(LookRotation(Vector3f{0, 0, 1}, Vector3f{0, 1, 1}, q));
    ExpectVectorNear(Vector3f{0, 1, 0}, Rotate(q, Vector3f{0, 1, 0}), 1e-6f, "tilted up");

    Quaternionf untouched{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_FALSE(LookRotation(Vector3f{0, 2, 0}, Vector3f{0, 1, 0}, untouched));
    EXPECT_FALSE(LookRotation(Vector3f{0, 0, 0.000001f}, Vector3f{0, 1, 0}, untouched));
    EXPECT_EQ((Quaternionf{0.5f, 0.5f, 0.5f, 0.5f}), untouched);

    Matrix3x3f m;
    m.Scale(Vector3f{2, 2, 2});
    EXPECT_FALSE(LookRotationToMatrix(Vector3f{0, 0, 1}, Vector3f{0, 0, -3}, m));
    EXPECT_EQ(Matrix3x3f().m_Data[0], m.m_Data[0]);
    EXPECT_EQ(1.0f, m.Get(2, 2));
}

TEST(QuaternionTest, FromToRotation)
{
    struct Case
    {
        const char* label;
        Vector3f from;
        Vector3f to;
    };
    const Case cases[] = {
        {"general", {1, 0, 0}, Normalize(Vector3f{1, 1, 1})},
        {"same", {0, 1, 0}, {0, 1, 0}},
        {"opposite", Normalize(Vector3f{0, 1, 1}), Normalize(Vector3f{0, -1, -1})},
        {"opposite along x", {1, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        ExpectVectorNear(c.to, m.MultiplyVector3(c.from), 1e-6f, c.label);
        // A rotation: orthonormal with determinant 1.
        Vector3f x = m.GetColumn(0), y = m.GetColumn(1), z = m.GetColumn(2);
        EXPECT_NEAR(1.0f, Dot(Cross(x, y), z), 1e-5f) << c.label;
        EXPECT_NEAR(0.0f, Dot(x, y), 1e-6f) << c.label;
    }
}
