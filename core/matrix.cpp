/*
 * Builds and multiplies the column-major mat4 and the row-vector Matrix2D. mat4 elements are
 * reached through at(row, column), so the formulas read in row and column terms. Matrix2D indexing
 * goes through a table of member pointers, which lets its product loop over the rows [a b], [c d]
 * and [tx ty].
 */
#include "core/matrix.h"

#include "core/core_assert.h"

namespace orvane
{

mat4::mat4() : _elements{} {}

mat4::mat4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
           float m10, float m11, float m12, float m13, float m14, float m15)
    : _elements{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
{
}

mat4::mat4(const vec4& c0, const vec4& c1, const vec4& c2, const vec4& c3)
    : _elements{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w}
{
}

mat4 mat4::identity()
{
    return scale(vec3(1, 1, 1));
}

mat4 mat4::translate(const vec3& v)
{
    mat4 result = identity();
    result.at(0, 3) = v.x;
    result.at(1, 3) = v.y;
    result.at(2, 3) = v.z;
    return result;
}

mat4 mat4::scale(const vec3& v)
{
    mat4 result;
    result.at(0, 0) = v.x;
    result.at(1, 1) = v.y;
    result.at(2, 2) = v.z;
    result.at(3, 3) = 1;
    return result;
}

mat4 mat4::rotate(float radians, const vec3& axis)
{
    const float c = mCos(radians);
    const float s = mSin(radians);
    const float k = 1 - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    // Each vec4 is a column. For a unit axis this is the rotation matrix of Rodrigues' formula,
    // with k the 1 - cos term.
    return mat4(vec4(x * x * k + c, y * x * k + z * s, z * x * k - y * s, 0),
                vec4(x * y * k - z * s, y * y * k + c, z * y * k + x * s, 0),
                vec4(x * z * k + y * s, y * z * k - x * s, z * z * k + c, 0), vec4(0, 0, 0, 1));
}

mat4 mat4::frustum(double left, double right, double bottom, double top, double near_plane, double far_plane)
{
    mat4 result = identity();
    // With z = -near and x = right, x' = near and w' = near, because (3, 2) = -1 sets w' to -z.
    // After the divide, right therefore lands on +1 and left on -1; y works the same way.
    result.at(0, 0) = static_cast<float>(2 * near_plane / (right - left));
    result.at(1, 1) = static_cast<float>(2 * near_plane / (top - bottom));
    result.at(0, 2) = static_cast<float>((right + left) / (right - left));
    result.at(1, 2) = static_cast<float>((top + bottom) / (top - bottom));
    result.at(2, 2) = static_cast<float>((far_plane + near_plane) / (far_plane - near_plane));
    result.at(2, 3) = static_cast<float>(2 * far_plane * near_plane / (far_plane - near_plane));
    result.at(3, 2) = -1;
    result.at(3, 3) = 0;
    return result;
}

mat4& mat4::operator*=(const mat4& m)
{
    // The product is built in a temporary so that at() never reads an element already overwritten,
    // including when m is *this.
    mat4 product;
    for(int row = 0; row < 4; ++row)
        for(int column = 0; column < 4; ++column)
        {
            float sum = 0;
            for(int k = 0; k < 4; ++k)
                sum += at(row, k) * m.at(k, column);
            product.at(row, column) = sum;
        }
    *this = product;
    return *this;
}

vec4 mat4::operator*(const vec4& v) const
{
    float result[4];
    for(int row = 0; row < 4; ++row)
        result[row] = at(row, 0) * v.x + at(row, 1) * v.y + at(row, 2) * v.z + at(row, 3) * v.w;
    return vec4(result[0], result[1], result[2], result[3]);
}

namespace
{
// operator[] reads and writes through these member pointers, so it does not depend on how the six
// fields are laid out.
constexpr float Matrix2D::*coefficients[6] = {&Matrix2D::a, &Matrix2D::b,  &Matrix2D::c,
                                              &Matrix2D::d, &Matrix2D::tx, &Matrix2D::ty};
} // namespace

float& Matrix2D::operator[](unsigned index)
{
    core_assert(index < 6);
    return this->*coefficients[index];
}

float Matrix2D::operator[](unsigned index) const
{
    core_assert(index < 6);
    return this->*coefficients[index];
}

Matrix2D Matrix2D::operator*(const Matrix2D& m) const
{
    Matrix2D result;
    for(unsigned row = 0; row < 3; ++row)
    {
        // This multiplies row [p q] of this by the 2x2 part of m. Rows 0 and 1 have a zero third
        // element and take no translation. Row 2 ([tx ty 1]) gets m's translation added after the
        // loop.
        result[2 * row] = (*this)[2 * row] * m.a + (*this)[2 * row + 1] * m.c;
        result[2 * row + 1] = (*this)[2 * row] * m.b + (*this)[2 * row + 1] * m.d;
    }
    // Example: this = fromTranslation((1, 0)) and m = fromScaleTranslate((2, 2), (0, 0)) give tx =
    // 1 * 2 = 2, so the origin moves to (1, 0) and is then scaled to (2, 0).
    result.tx += m.tx;
    result.ty += m.ty;
    return result;
}

Matrix2D Matrix2D::fromScaleRotateTranslate(const vec2& s, float degrees, const vec2& t)
{
    const float r = mDegToRad(degrees);
    const float cosine = mCos(r);
    const float sine = mSin(r);
    // (1, 0) maps to s.x (cos, sin) and (0, 1) to s.y (-sin, cos). These are the scaled axes
    // turned counter-clockwise, then offset by t.
    return Matrix2D(s.x * cosine, s.x * sine, -s.y * sine, s.y * cosine, t.x, t.y);
}

void Matrix2D::to_mat4_transpose(mat4& out) const
{
    out = mat4(vec4(a, b, 0, 0), vec4(c, d, 0, 0), vec4(0, 0, 1, 0), vec4(tx, ty, 0, 1));
}

void Matrix2D::decompose(vec2& translation, vec2& scale, float& degrees) const
{
    translation.set(tx, ty);
    // Each scale is the length of the image of one unit axis; the rotation is read from the image
    // of the x axis alone.
    scale.set(vec2(a, b).len(), vec2(c, d).len());
    degrees = getAngleBetween(vec2(1, 0), vec2(a, b));
}

bool Matrix2D::isIdentity() const
{
    const float eps = 1e-8f;
    return areNear(a, 1, eps) && areNear(b, 0, eps) && areNear(c, 0, eps) && areNear(d, 1, eps) &&
           areNear(tx, 0, eps) && areNear(ty, 0, eps);
}

} // namespace orvane
