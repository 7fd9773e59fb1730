#pragma once

#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

// Each component of the vector within the tolerance of the expected one.
inline void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* label)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << label;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << label;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << label;
}
