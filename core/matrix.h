#pragma once
// mat4, the 4x4 matrix of the GL layer, and Matrix2D, the 2-D affine
// transform of vector models and the interface.

#include "core/vector_math.h"

namespace orvane
{

// A 4x4 matrix stored column-major, the layout GL matrix uploads take: the
// element of row i, column j is at index 4j + i.
class mat4
{
public:
    // All zero.
    mat4();
    // Elements in storage order: m0..m3 are column 0, and so on.
    mat4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
         float m10, float m11, float m12, float m13, float m14, float m15);
    mat4(const vec4& c0, const vec4& c1, const vec4& c2, const vec4& c3);

    static mat4 identity();
    // The identity with column 3 = (v, 1).
    static mat4 translate(const vec3& v);
    // Diagonal (v.x, v.y, v.z, 1).
    static mat4 scale(const vec3& v);
    // Right-handed rotation by radians about axis; the axis is used as given,
    // not normalised.
    static mat4 rotate(float radians, const vec3& axis);
    // Perspective projection. Unlike the classic GL matrix, elements (2, 2)
    // and (2, 3) are positive: the near plane maps to depth +1 and the far
    // plane to -1, which clips the same set of points.
    static mat4 frustum(double left, double right, double bottom, double top, double near_plane,
                        double far_plane);

    // this = this x m: m applies first to a column vector.
    mat4& operator*=(const mat4& m);
    // The column vector this x v.
    vec4 operator*(const vec4& v) const;

    float* data() { return _elements; }
    const float* data() const { return _elements; }

private:
    float& at(int row, int column) { return _elements[4 * column + row]; }
    float at(int row, int column) const { return _elements[4 * column + row]; }

    float _elements[16];
};

// The affine map x' = a x + c y + tx, y' = b x + d y + ty. As a 3x2 matrix
// with rows [a b], [c d], [tx ty] it multiplies row vectors [x y 1], so
// A * B applies A first and then B. Angles are in degrees, counter-clockwise.
class Matrix2D
{
public:
    float a, b, c, d, tx, ty;

    // Leaves the coefficients unset; every user assigns before reading.
    Matrix2D() {}
    // The identity when identity is true; unset otherwise.
    explicit Matrix2D(bool identity)
    {
        if(identity)
            setIdentity();
    }
    Matrix2D(float a_, float b_, float c_, float d_, float tx_, float ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_)
    {
    }

    void setIdentity() { *this = Matrix2D(1, 0, 0, 1, 0, 0); }

    // The coefficients a, b, c, d, tx, ty by index 0..5.
    float& operator[](unsigned index);
    float operator[](unsigned index) const;

    // this applied first, then m.
    Matrix2D operator*(const Matrix2D& m) const;
    void mul(const Matrix2D& m) { *this = *this * m; }
    // Transforms the point p.
    vec2 operator*(const vec2& p) const { return vec2(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty); }

    // Scale, then rotate counter-clockwise by degrees, then translate.
    static Matrix2D fromScaleRotateTranslate(const vec2& s, float degrees, const vec2& t);
    static Matrix2D fromScaleTranslate(const vec2& s, const vec2& t) { return Matrix2D(s.x, 0, 0, s.y, t.x, t.y); }
    static Matrix2D fromTranslation(const vec2& t) { return Matrix2D(1, 0, 0, 1, t.x, t.y); }
    void setTranslation(const vec2& t)
    {
        tx = t.x;
        ty = t.y;
    }

    // The GL form: columns (a, b, 0, 0), (c, d, 0, 0), (0, 0, 1, 0), (tx, ty, 0, 1).
    void to_mat4_transpose(mat4& out) const;

    // Splits the transform into translation, per-axis scale and rotation in
    // degrees (the angle of (a, b), so +-90 when a is 0).
    void decompose(vec2& translation, vec2& scale, float& degrees) const;

    // True when a and d are within 1e-8 of 1 and the rest within 1e-8 of 0;
    // since the float neighbours of 1 lie further away, a and d must be exactly 1.
    bool isIdentity() const;
    static bool areNear(float x, float y, float eps) { return mIsZero(x - y, eps); }
    // Signed degrees from u to v, single precision.
    static float getAngleBetween(const vec2& u, const vec2& v)
    {
        return mRadToDeg(mAtan(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y));
    }

    // Reads a, b, c, d, tx, ty in that order, each a float of four
    // little-endian bytes, from any stream with bool read(float*). Returns
    // false when the stream runs out; the matrix is then the identity, never
    // a mix of read and unread coefficients.
    template<typename stream_type>
    bool read(stream_type& stream)
    {
        setIdentity();
        float values[6];
        for(float& value : values)
            if(!stream.read(&value))
                return false;
        *this = Matrix2D(values[0], values[1], values[2], values[3], values[4], values[5]);
        return true;
    }
};

} // namespace orvane
