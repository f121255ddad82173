#pragma once
// Component-wise closeness of two vectors, each axis reported on its own.
#include <gtest/gtest.h>

#include "engine/math/math.hpp"

namespace testing_support {

inline void expect_near(engine::Vec3 a, engine::Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace testing_support
