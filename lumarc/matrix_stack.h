#pragma once
// MatrixStack: the canvas's model-view and projection stacks.
//
// Never empty: one identity matrix at construction, and exactly one again
// when destroyed (an unbalanced push is a programmer error and stops the
// program). Every change of the top matrix sets the dirty flag, which the
// canvas reads and clears when it recomputes its combined matrix. A new
// matrix always multiplies on the right (top := top x m), so the transform
// issued last acts first on the vertices. Angles are in degrees.

#include "core/array.h"
#include "core/matrix.h"

#include <cstdint>

namespace orvane
{

class MatrixStack
{
public:
    MatrixStack();
    ~MatrixStack();
    MatrixStack(const MatrixStack&) = delete;
    MatrixStack& operator=(const MatrixStack&) = delete;

    // Appends a copy of the top; the dirty flag is left as it was.
    void push();
    // Removes the top; more than one matrix must be on the stack.
    void pop();
    const mat4& top() const { return stack.last(); }
    uint32_t size() const { return stack.size(); }

    // Each of these replaces the top and sets the dirty flag, even when the
    // matrix does not change (a translation by zero).
    void identity();
    void set(const mat4& m);
    void mul(const mat4& m);
    void translate(float x, float y, float z);
    void translate(const vec3& v) { translate(v.x, v.y, v.z); }
    void scale(float x, float y, float z);
    void scale(const vec3& v) { scale(v.x, v.y, v.z); }
    // About the axis as given (not normalised), by degrees * 3.1415927 / 180
    // radians: OpenGL's glRotate matrix.
    void rotate(float degrees, float x, float y, float z);
    void rotate(float degrees, const vec3& axis) { rotate(degrees, axis.x, axis.y, axis.z); }

    bool is_dirty() const { return dirty; }
    void clear_dirty() { dirty = false; }

private:
    array<mat4> stack;
    bool dirty;
};

} // namespace orvane
