/*
 * A matrix stack whose top matrix is changed in place, with new matrices multiplied on the right,
 * and a dirty flag that marks any change a reader must pick up; it starts with exactly one matrix
 * and must end with exactly one.
 */
#include "lumarc/matrix_stack.h"

#include "core/core_assert.h"

namespace orvane
{

MatrixStack::MatrixStack() : dirty(false)
{
    stack.push_back(mat4::identity());
}

MatrixStack::~MatrixStack()
{
    core_assert(stack.size() == 1 && "a push without its pop: every push is popped before the stack goes");
}

void MatrixStack::push()
{
    stack.push_back(stack.last());
}

void MatrixStack::pop()
{
    core_assert(stack.size() > 1 && "a pop without a push: the bottom matrix stays");
    stack.pop_back();
    // Popping changes what top() returns, so it marks the stack dirty; push does not, because the
    // new top equals the old one.
    dirty = true;
}

void MatrixStack::identity()
{
    set(mat4::identity());
}

void MatrixStack::set(const mat4& m)
{
    stack.last() = m;
    dirty = true;
}

void MatrixStack::mul(const mat4& m)
{
    stack.last() *= m;
    dirty = true;
}

void MatrixStack::translate(float x, float y, float z)
{
    mul(mat4::translate(vec3(x, y, z)));
}

void MatrixStack::scale(float x, float y, float z)
{
    mul(mat4::scale(vec3(x, y, z)));
}

void MatrixStack::rotate(float degrees, float x, float y, float z)
{
    mul(mat4::rotate(degrees * 3.1415927f / 180.0f, vec3(x, y, z)));
}

} // namespace orvane
