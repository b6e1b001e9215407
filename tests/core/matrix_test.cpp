/*
 * Checks the column-major 4x4 matrix and the six-coefficient 2D affine matrix against hand-worked
 * numbers: storage order, how vectors are transformed, how products compose, the perspective
 * frustum, decomposition back to scale, angle and translation, the identity tolerance and reading
 * from a byte stream. Table-driven tests stream the row index or inputs on failure so a bad case
 * can be found. The byte_stream helper feeds Matrix2D::read little-endian floats and lets a test
 * cut the stream short at any byte.
 */
#include "core/matrix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace orvane;

namespace
{
// A tolerance of 0 demands exact equality, which the tests use where every step is exact in float.
void expect_near(const vec2& actual, const vec2& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Walks the sixteen floats in storage order, so the expected list must be written column by column
// and hold at least sixteen entries.
void expect_elements(const mat4& m, const std::vector<float>& expected)
{
    for(int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m.data()[i], expected[i]) << "element " << i;
}

// A stream of little-endian floats that runs out after its bytes.
class byte_stream
{
public:
    explicit byte_stream(std::vector<uint8_t> bytes) : _bytes(std::move(bytes)) {}

    // Each float's bit pattern is split lowest byte first, so a later read rebuilds the same value
    // whatever the host's byte order.
    static byte_stream of_floats(const std::vector<float>& values)
    {
        std::vector<uint8_t> bytes;
        for(float value : values)
        {
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            for(int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<uint8_t>(bits >> shift));
        }
        return byte_stream(bytes);
    }

    // Fails without moving the position when fewer than four bytes remain, so a stream of 23 bytes
    // gives five floats and then one failure.
    bool read(float* value)
    {
        // The position only grows after this check, so the subtraction cannot wrap below zero.
        if(_bytes.size() - _position < 4)
            return false;
        uint32_t bits = 0;
        for(int i = 0; i < 4; ++i)
            bits |= uint32_t(_bytes[_position++]) << (8 * i);
        std::memcpy(value, &bits, 4);
        return true;
    }

private:
    std::vector<uint8_t> _bytes;
    size_t _position = 0;
};
} // namespace

TEST(Mat4, ConstructionKeepsColumnMajorStorage)
{
    expect_elements(mat4(), std::vector<float>(16, 0));
    expect_elements(mat4(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    // Each vec4 is one column, so the columns land in storage one after another.
    expect_elements(mat4(vec4(1, 2, 3, 4), vec4(5, 6, 7, 8), vec4(9, 10, 11, 12), vec4(13, 14, 15, 16)),
                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    expect_elements(mat4::identity(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // The translation sits in elements 12 to 14, the fourth column.
    expect_elements(mat4::translate(vec3(2, 3, 4)), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1});
    expect_elements(mat4::scale(vec3(2, 3, 4)), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
}

TEST(Mat4, TransformsColumnVectorsAndComposesRightFirst)
{
    struct case_row
    {
        mat4 matrix;
        vec4 in;
        vec4 out;
    };
    // Scale is applied first and the translation after: (1, 1, 1) scales to (2, 2, 2), then moves
    // to (3, 4, 5).
    mat4 translate_after_scale = mat4::translate(vec3(1, 2, 3));
    translate_after_scale *= mat4::scale(vec3(2, 2, 2));
    const case_row rows[] = {
        {mat4::translate(vec3(1, 2, 3)), vec4(1, 1, 1, 1), vec4(2, 3, 4, 1)},
        {mat4::translate(vec3(1, 2, 3)), vec4(1, 1, 1, 0), vec4(1, 1, 1, 0)},
        {translate_after_scale, vec4(1, 1, 1, 1), vec4(3, 4, 5, 1)},
        {mat4::rotate(float_pi / 2, vec3(0, 0, 1)), vec4(1, 0, 0, 1), vec4(0, 1, 0, 1)},
        {mat4::rotate(float_pi / 2, vec3(1, 0, 0)), vec4(0, 1, 0, 1), vec4(0, 0, 1, 1)},
        {mat4::rotate(float_pi / 2, vec3(0, 1, 0)), vec4(0, 0, 1, 1), vec4(1, 0, 0, 1)},
        {mat4::rotate(0, vec3(0, 0, 2)), vec4(0, 0, 1, 1), vec4(0, 0, 1, 1)},
        // The axis is used as given: one of length 2 gives z z k + c = 4 * 2 - 1.
        {mat4::rotate(float_pi, vec3(0, 0, 2)), vec4(0, 0, 1, 1), vec4(0, 0, 7, 1)},
    };
    for(size_t i = 0; i < std::size(rows); ++i)
    {
        const vec4 out = rows[i].matrix * rows[i].in;
        for(int k = 0; k < 4; ++k)
            EXPECT_NEAR(out.data()[k], rows[i].out.data()[k], 1e-6f) << "row " << i << " component " << k;
    }
}

TEST(Mat4, FrustumMapsNearToPlusOneAndFarToMinusOne)
{
    // With n = 1, f = 3 the point at z = -1 gives z' = -2 + 3 = 1 over w' = 1, and z = -3 gives -6
    // + 3 = -3 over w' = 3, which is -1.
    const mat4 m = mat4::frustum(-1, 1, -2, 2, 1, 3);
    expect_elements(m, {1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 2, -1, 0, 0, 3, 0});

    const vec4 near_point = m * vec4(0, 0, -1, 1);
    const vec4 far_point = m * vec4(0, 0, -3, 1);
    EXPECT_FLOAT_EQ(near_point.z / near_point.w, 1);
    EXPECT_FLOAT_EQ(far_point.z / far_point.w, -1);

    // Off-centre bounds move the third column away from zero: (2 + 0) / (2 - 0) = 1 and (4 + 0) /
    // (4 - 0) = 1.
    const mat4 off_centre = mat4::frustum(0, 2, 0, 4, 1, 3);
    EXPECT_FLOAT_EQ(off_centre.data()[8], 1) << "(r + l) / (r - l)";
    EXPECT_FLOAT_EQ(off_centre.data()[9], 1) << "(t + b) / (t - b)";
}

TEST(Matrix2D, CoefficientsByIndex)
{
    Matrix2D m(1, 2, 3, 4, 5, 6);
    for(unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(m[i], float(i + 1));
    // Index 4 is the x translation, and writing through the index changes the named field.
    m[4] = 9;
    EXPECT_EQ(m.tx, 9);
    const Matrix2D& view = m;
    EXPECT_EQ(view[5], 6);
    EXPECT_TRUE(Matrix2D(true).isIdentity());
}

TEST(Matrix2DDeathTest, IndexSixIsOutOfRange)
{
    Matrix2D m(true);
    // The expected text is the failed assertion's condition, which the death test matches against
    // stderr.
    EXPECT_DEATH(m[6] = 0, "index < 6");
}

TEST(Matrix2D, ProductAppliesTheLeftMatrixFirst)
{
    const Matrix2D scale = Matrix2D::fromScaleTranslate(vec2(2, 1), vec2(0, 0));
    const Matrix2D shift = Matrix2D::fromTranslation(vec2(3, 0));
    const Matrix2D turn = Matrix2D::fromScaleRotateTranslate(vec2(1, 1), 90, vec2(0, 0));
    const Matrix2D mixed(1, 2, -1, 3, 4, -5);
    const Matrix2D pairs[][2] = {{scale, shift}, {shift, scale}, {turn, shift}, {shift, turn}, {mixed, turn}, {turn, mixed}};
    const vec2 points[] = {vec2(1, 1), vec2(0, 0), vec2(-2, 5)};
    for(const auto& pair : pairs)
        for(const vec2& p : points)
        {
            // The product must act like applying pair[0] and then pair[1], checked over several
            // points including the origin and a non-trivial matrix.
            const Matrix2D product = pair[0] * pair[1];
            expect_near(product * p, pair[1] * (pair[0] * p));
            Matrix2D accumulated = pair[0];
            accumulated.mul(pair[1]);
            // mul on a copy must give exactly the same result as operator*.
            expect_near(accumulated * p, product * p, 0);
        }
    // Scaling (1, 1) by (2, 1) gives (2, 1), and shifting by 3 gives (5, 1); in the other order
    // (4, 1) scales to (8, 1).
    expect_near((scale * shift) * vec2(1, 1), vec2(5, 1), 0);
    expect_near((shift * scale) * vec2(1, 1), vec2(8, 1), 0);
}

TEST(Matrix2D, BuildersAndTranslation)
{
    expect_near(Matrix2D::fromTranslation(vec2(3, -4)) * vec2(1, 2), vec2(4, -2), 0);
    expect_near(Matrix2D::fromScaleTranslate(vec2(2, 3), vec2(1, 1)) * vec2(1, 1), vec2(3, 4), 0);
    // Scale, then a quarter turn counter-clockwise, then translate.
    expect_near(Matrix2D::fromScaleRotateTranslate(vec2(2, 3), 90, vec2(5, 6)) * vec2(1, 1), vec2(2, 8));

    Matrix2D m(1, 2, 3, 4, 5, 6);
    // Only the last two coefficients change; the linear part stays as it was.
    m.setTranslation(vec2(-1, -2));
    const Matrix2D expected(1, 2, 3, 4, -1, -2);
    for(unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(m[i], expected[i]);

    mat4 gl;
    m.to_mat4_transpose(gl);
    // The 2D coefficients fill the top-left of the first two columns and the translation the
    // fourth column, with z passed through unchanged.
    expect_elements(gl, {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, -1, -2, 0, 1});
}

TEST(Matrix2D, DecomposeRecoversScaleRotateTranslate)
{
    struct case_row
    {
        vec2 scale;
        float degrees;
        vec2 translation;
    };
    const case_row rows[] = {
        {vec2(2, 3), 90, vec2(5, 6)}, // a comes out near -8.7e-8, not 0
        {vec2(1, 1), 0, vec2(0, 0)},
        {vec2(1, 1), -45, vec2(-1, 2)},
        {vec2(0.5f, 4), 135, vec2(0, 0)},
        {vec2(1, 1), -90, vec2(0, 0)},
    };
    for(const case_row& row : rows)
    {
        vec2 translation, scale;
        float degrees;
        Matrix2D::fromScaleRotateTranslate(row.scale, row.degrees, row.translation).decompose(translation, scale, degrees);
        expect_near(translation, row.translation);
        expect_near(scale, row.scale);
        EXPECT_NEAR(degrees, row.degrees, 1e-4f) << row.degrees;
    }
}

// Each row has a exactly zero, and the expected angle follows the sign of b: positive gives 90,
// negative gives -90 and zero gives 0.
TEST(Matrix2D, DecomposeWithAExactlyZeroKeepsTheQuarterTurn)
{
    struct case_row
    {
        Matrix2D matrix;
        float degrees;
    };
    const case_row rows[] = {
        {Matrix2D(0, 2, -3, 0, 5, 6), 90},
        {Matrix2D(0, -1, 1, 0, 0, 0), -90},
        {Matrix2D(0, 0, 0, 1, 0, 0), 0},
    };
    for(const case_row& row : rows)
    {
        vec2 translation, scale;
        float degrees;
        row.matrix.decompose(translation, scale, degrees);
        EXPECT_FLOAT_EQ(degrees, row.degrees) << row.matrix.b;
    }
    vec2 translation, scale;
    float degrees;
    Matrix2D(0, 2, -3, 0, 5, 6).decompose(translation, scale, degrees);
    // Exact equality holds here because no trigonometry rounds the values.
    EXPECT_EQ(scale, vec2(2, 3));
    EXPECT_EQ(translation, vec2(5, 6));
}

TEST(Matrix2D, IsIdentityIsStrictAtOneE8)
{
    struct case_row
    {
        Matrix2D matrix;
        bool identity;
    };
    // These are the floats next to 1 on each side, about 1.2e-7 and 6e-8 away, so any tolerance of
    // 1e-8 rejects both.
    const float just_above_one = 1.0f + 1.0f / (1 << 23);
    const float just_below_one = 1.0f - 1.0f / (1 << 24);
    const case_row rows[] = {
        {Matrix2D(1, 0, 0, 1, 0, 0), true},
        {Matrix2D(1, 0, 0, 1, 5e-9f, 0), true},
        {Matrix2D(1, 0, 0, 1, 0, -5e-9f), true},
        {Matrix2D(just_above_one, 0, 0, 1, 0, 0), false},
        {Matrix2D(1, 0, 0, just_below_one, 0, 0), false},
        {Matrix2D(1, 1e-8f, 0, 1, 0, 0), false}, // the bound itself fails
        {Matrix2D(1, 0, -2e-8f, 1, 0, 0), false},
        {Matrix2D(1, 0, 0, 1, 0, 1), false},
    };
    for(size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(rows[i].matrix.isIdentity(), rows[i].identity) << "row " << i;
}

TEST(Matrix2D, ReadTakesSixLittleEndianFloatsAndReportsAShortStream)
{
    byte_stream whole = byte_stream::of_floats({1.5f, -2, 3, 4, 5, 6.25f});
    Matrix2D m(1, 1, 1, 1, 1, 1);
    EXPECT_TRUE(m.read(whole));
    const Matrix2D expected(1.5f, -2, 3, 4, 5, 6.25f);
    for(unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(m[i], expected[i]);

    // Every length is below the 24 bytes six floats need, including 0 and one that stops inside
    // the last float.
    const size_t short_lengths[] = {0, 3, 4, 20, 23};
    for(size_t length : short_lengths)
    {
        std::vector<uint8_t> bytes(length, 0x41);
        byte_stream truncated(bytes);
        Matrix2D partial(7, 7, 7, 7, 7, 7);
        EXPECT_FALSE(partial.read(truncated)) << length << " bytes";
        // The matrix starts as all sevens and the bytes are all 0x41, so identity afterwards shows
        // that a failed read resets the matrix rather than keeping old or partly read
        // coefficients.
        EXPECT_TRUE(partial.isIdentity()) << "no half-read coefficients after " << length << " bytes";
    }
}
