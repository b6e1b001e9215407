#pragma once
// Point lists for the shape, stroke, fill and wall tests: a path written in
// place, a primitive's outline, and a comparison of points with a tolerance.

#include "core/array.h"
#include "core/vector_math.h"
#include "lumarc/vector_primitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace orvane::test
{

inline array<vec2> path(std::initializer_list<vec2> points)
{
    array<vec2> result;
    for(const vec2& p : points)
        result.push_back(p);
    return result;
}

// The outline buildPath gives.
inline array<vec2> path_of(const VectorPrimitive& primitive)
{
    array<vec2> points;
    primitive.buildPath(points);
    return points;
}

// Both coordinates within tolerance of expected.
inline ::testing::AssertionResult near(const vec2& actual, const vec2& expected, float tolerance = 1e-5f)
{
    if(std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << "), expected (" << expected.x
                                         << ", " << expected.y << ")";
}

} // namespace orvane::test
