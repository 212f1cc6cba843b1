/*
 * Compares boxes and points coordinate by coordinate with non-fatal checks, so one call can report
 * several wrong coordinates; eps is an absolute tolerance, and a difference equal to it still
 * passes.
 */
#pragma once

// Geometry comparisons shared by the drawing tests.

#include "engine/model/geometry.h"

#include <gtest/gtest.h>

namespace vntl::test {

inline void expectBox(const Box& actual, const Box& expected, double eps = 1e-9) {
    EXPECT_NEAR(actual.minX, expected.minX, eps);
    EXPECT_NEAR(actual.minY, expected.minY, eps);
    EXPECT_NEAR(actual.maxX, expected.maxX, eps);
    EXPECT_NEAR(actual.maxY, expected.maxY, eps);
}

inline void expectPoint(Vec2 actual, Vec2 expected, double eps = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

}  // namespace vntl::test
