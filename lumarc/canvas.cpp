/*
 * Draws 2-D shapes through a GL-style API. Every vertex is transformed on the CPU by a combined
 * projection × model-view matrix, and GL receives only the final 2-D positions. The canvas keeps
 * the current colour twice, as bytes and as floats, along with the viewport, the combined matrix
 * and the blend mode. The matrix and the blend mode are updated lazily: setters only mark them
 * dirty, and draw_prepare applies them just before each draw. Immediate-mode shapes go through
 * _draw_gl_primitive. Array drawing needs a fixed call order: enable_vertex_array, then the
 * draw_array_* calls, then disable_vertex_array with the same record type.
 */
#include "lumarc/canvas.h"

#include "core/core_assert.h"
#include "core/scalar_math.h"
#include "lumarc/gl_api.h"

#include <cstdint>

namespace orvane
{

namespace
{
// Toward zero; outside the int range the nearest end, NaN 0 (a float outside
// the range has no int, and window sizes come from outside the program).
int32_t truncate_to_int(float value)
{
    // Only NaN compares unequal to itself.
    if(!(value == value))
        return 0;
    // 2147483648.0f is 2^31, which a float holds exactly. Anything at or beyond it has no int32,
    // so 3e9 gives INT32_MAX.
    if(value >= 2147483648.0f)
        return INT32_MAX;
    if(value <= -2147483648.0f)
        return INT32_MIN;
    // Casting truncates toward zero, so -1.9 gives -1 and 7.99 gives 7.
    return static_cast<int32_t>(value);
}

// ---- Per-vertex state in immediate mode (see render_vertex.h) ----

void _emit_vertex_properties(const gl_api&, const vec2*) {}
// GL takes the current colour or texture coordinate when glVertex is called, so these overloads
// run before each vertex is emitted.
void _emit_vertex_properties(const gl_api& g, const RenderVertex2C* v)
{
    g.glColor4ub(v->color.r, v->color.g, v->color.b, v->color.a);
}
void _emit_vertex_properties(const gl_api& g, const RenderVertex2T* v)
{
    g.glTexCoord2f(v->tex.x, v->tex.y);
}
void _emit_vertex_properties(const gl_api& g, const RenderVertex2TT* v)
{
    g.glTexCoord2f(v->tex.x, v->tex.y);
    // The second texture unit gets its own coordinates from tex1.
    g.glMultiTexCoord2f(GL_TEXTURE1, v->tex1.x, v->tex1.y);
}
void _emit_vertex_properties(const gl_api& g, const RenderVertex3T* v)
{
    g.glTexCoord2f(v->tex.x, v->tex.y);
}

// ---- Positions: z is 0 for points and 2-D records ----

vec3 position_of(const vec2& v)
{
    return vec3(v.x, v.y, 0);
}
template <typename T>
vec3 position_of(const T& record)
{
    // Records whose pos is the size of a vec3 keep their z; smaller ones get z = 0.
    if constexpr(sizeof(record.pos) == sizeof(vec3))
        return vec3(record.pos.x, record.pos.y, record.pos.z);
    else
        return vec3(record.pos.x, record.pos.y, 0);
}

// Address of a member of the first record, as GL's array pointer. Computed
// on integers so that an empty (null) record array is not pointer arithmetic
// on null.
const void* member_address(const void* records, size_t offset)
{
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(records) + offset);
}

// The 32 points of draw_circle and fill_circle on the unit circle: the angle
// starts at 0 and, while it is below 6.283 widened to double, a point
// (cos a, sin a) is made in single precision and a += 0.2 in double, stored
// back as a float.
constexpr unsigned circle_capacity = 40;
// The angle runs 0, 0.2, … 6.2, giving 32 points. Capacity 40 leaves headroom, and the assert
// stops the loop from writing past the array.
struct circle_table
{
    vec2 unit[circle_capacity];
    unsigned count = 0;

    circle_table()
    {
        float angle = 0;
        while(static_cast<double>(angle) < 6.283)
        {
            core_assert(count < circle_capacity);
            unit[count++] = vec2(mCos(angle), mSin(angle));
            angle = static_cast<float>(static_cast<double>(angle) + 0.2);
        }
    }
};

const circle_table& circle_points()
{
    // A function-local static is built once, on the first call, and shared by every circle drawn
    // after that.
    static const circle_table table;
    return table;
}
} // namespace

void glColor(const Color& c, float alpha)
{
    // Sets GL's colour without touching any canvas's stored colour, so canvas::clear does not see
    // it.
    gl().glColor4f(c.r, c.g, c.b, alpha);
}

// combined starts as identity and not dirty. The constructor makes no GL calls.
canvas::canvas()
    : colour_bytes(0, 0, 0, 255), colour_floats{0, 0, 0, 0}, viewport{0, 0, 0, 0}, combined(mat4::identity()),
      combined_dirty(false), blend_dirty(false), blend_mode(blend_mode_off)
{
}

// ---- Colour and state ----

void canvas::color(const Color& c, float alpha)
{
    // Keeping both forms lets clear() pass floats to GL with no conversion.
    colour_bytes.set(c, alpha);
    colour_floats[0] = c.r;
    colour_floats[1] = c.g;
    colour_floats[2] = c.b;
    colour_floats[3] = alpha;
    gl().glColor4f(c.r, c.g, c.b, alpha);
}

void canvas::color(const ColorI& c)
{
    colour_bytes = c;
    // 0.003921569 is about 1/255, so 255 gives about 1.0 and 128 gives about 0.502.
    colour_floats[0] = c.r * 0.003921569f;
    colour_floats[1] = c.g * 0.003921569f;
    colour_floats[2] = c.b * 0.003921569f;
    colour_floats[3] = c.a * 0.003921569f;
    gl().glColor4ub(c.r, c.g, c.b, c.a);
}

void canvas::clear()
{
    // The clear colour is the last colour passed to color(), so choosing a clear colour means
    // calling color() first.
    gl().glClearColor(colour_floats[0], colour_floats[1], colour_floats[2], colour_floats[3]);
    gl().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void canvas::set_viewport(float x, float y, float width, float height)
{
    viewport[0] = truncate_to_int(x);
    viewport[1] = truncate_to_int(y);
    viewport[2] = truncate_to_int(width);
    viewport[3] = truncate_to_int(height);
    // Forces draw_prepare to rebuild combined before the next draw.
    combined_dirty = true;
    gl().glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void canvas::set_blend_mode(BlendMode mode)
{
    // Setting the same mode again marks nothing dirty, so repeated calls cost no GL work.
    if(mode == blend_mode)
        return;
    blend_mode = mode;
    blend_dirty = true;
}

void canvas::draw_prepare()
{
    // combined is rebuilt as projection × model-view only when something changed. Clearing both
    // stacks' dirty flags lets later draws skip the product until they change again.
    if(combined_dirty || modelView.is_dirty() || projection.is_dirty())
    {
        combined = projection.top();
        combined *= modelView.top();
        combined_dirty = false;
        modelView.clear_dirty();
        projection.clear_dirty();
    }
    if(blend_dirty)
    {
        blend_dirty = false;
        // Blending reaches GL only here, so set_blend_mode alone has no effect until something is
        // drawn.
        _apply_blend_mode();
    }
}

void canvas::_apply_blend_mode()
{
    const gl_api& g = gl();
    switch(blend_mode)
    {
    case blend_mode_off:
        g.glDisable(GL_BLEND);
        break;
    case blend_mode_alpha:
        g.glEnable(GL_BLEND);
        g.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case blend_mode_additive_alpha:
        g.glEnable(GL_BLEND);
        g.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case blend_mode_additive:
        g.glEnable(GL_BLEND);
        g.glBlendFunc(GL_ONE, GL_ONE);
        break;
    default:
        // Not a blend mode: GL's blending stays as it was.
        break;
    }
}

vec2 canvas::transform(float x, float y, float z) const
{
    // Rows 0, 1 and 3 of combined x (x, y, z, 1), summed in the order of
    // mat4's own product; row 2 (depth) is never used.
    const float* m = combined.data();
    const float px = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float py = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float pw = m[3] * x + m[7] * y + m[11] * z + m[15];
    // With an identity or affine combined matrix, pw is 1. For example, (3, 4, 0) under identity
    // comes out as (3, 4).
    return vec2(px / pw, py / pw);
}

void canvas::_glVertex2fXF(float x, float y)
{
    const vec2 p = transform(x, y, 0);
    gl().glVertex2f(p.x, p.y);
}

// ---- Immediate mode ----

template <typename T>
void canvas::_draw_gl_primitive(const T* vertices, unsigned count, GLenum primitive)
{
    // This runs first so the vertices below are transformed by an up-to-date combined matrix and
    // drawn with the current blend mode.
    draw_prepare();
    const gl_api& g = gl();
    g.glBegin(primitive);
    for(unsigned i = 0; i < count; i++)
    {
        // Colour and texture coordinates go out before glVertex2f so they attach to this vertex.
        _emit_vertex_properties(g, vertices + i);
        const vec3 p = position_of(vertices[i]);
        const vec2 out = transform(p.x, p.y, p.z);
        g.glVertex2f(out.x, out.y);
    }
    g.glEnd();
}

void canvas::draw_line(const vec2& a, const vec2& b)
{
    const vec2 points[2] = {a, b};
    _draw_gl_primitive(points, 2, GL_LINES);
}

void canvas::draw_lines(const vec2* points, unsigned n)
{
    _draw_gl_primitive(points, n, GL_LINES);
}

template <typename T>
void canvas::draw_line_strip(const T* vertices, unsigned n)
{
    _draw_gl_primitive(vertices, n, GL_LINE_STRIP);
}

void canvas::draw_line_loop(const vec2* points, unsigned n)
{
    _draw_gl_primitive(points, n, GL_LINE_LOOP);
}

void canvas::draw_poly(const vec2* points, unsigned n)
{
    _draw_gl_primitive(points, n, GL_TRIANGLE_FAN);
}

template <typename T>
void canvas::draw_quad(const T* vertices)
{
    _draw_gl_primitive(vertices, 4, GL_QUADS);
}

void canvas::_draw_circle_points(const vec2& centre, float radius, GLenum primitive)
{
    const circle_table& table = circle_points();
    // The stack array's capacity matches the table's, so every entry of table.count fits.
    vec2 points[circle_capacity];
    for(unsigned i = 0; i < table.count; i++)
        points[i] = vec2(centre.x + table.unit[i].x * radius, centre.y + table.unit[i].y * radius);
    _draw_gl_primitive(points, table.count, primitive);
}

void canvas::draw_circle(const vec2& centre, float radius)
{
    _draw_circle_points(centre, radius, GL_LINE_LOOP);
}

void canvas::fill_circle(const vec2& centre, float radius)
{
    // Uses the same 32 points as draw_circle, filled as a polygon instead of outlined as a loop.
    _draw_circle_points(centre, radius, GL_POLYGON);
}

void canvas::draw_rect(const vec2& corner, const vec2& size)
{
    // The corners go around the rectangle in order: corner, +x, opposite corner, +y. The loop then
    // closes back to the first corner.
    const vec2 points[4] = {corner, corner + vec2(size.x, 0), corner + size, corner + vec2(0, size.y)};
    _draw_gl_primitive(points, 4, GL_LINE_LOOP);
}

// ---- Client-side vertex arrays ----

template <typename T>
void canvas::_enable_vertex_arrays(const T* records, unsigned count)
{
    // transformed holds the CPU-transformed 2-D positions, and GL reads it when drawing. It is
    // resized on every call, so it must be left alone until the draw_array_* calls for this enable
    // are done.
    transformed.resize(count);
    for(unsigned i = 0; i < count; i++)
    {
        const vec3 p = position_of(records[i]);
        transformed[i] = transform(p.x, p.y, p.z);
    }
    gl().glEnableClientState(GL_VERTEX_ARRAY);
    // Two floats per vertex with stride 0 means tightly packed vec2 entries.
    gl().glVertexPointer(2, GL_FLOAT, 0, transformed.begin());
}

template <typename T>
void canvas::enable_vertex_array(const T* records, unsigned count)
{
    draw_prepare();
    _enable_vertex_arrays(records, count);
    // _enable_array_properties: colour, then texture coordinates, read by GL
    // straight from the caller's records.
    const gl_api& g = gl();
    // The requires check is evaluated at compile time, so only record types with a color member
    // enable the colour array. A stride of sizeof(T) steps GL through the caller's interleaved
    // records, which must stay alive until drawing.
    if constexpr(requires(const T& v) { v.color; })
    {
        g.glEnableClientState(GL_COLOR_ARRAY);
        g.glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(T), member_address(records, offsetof(T, color)));
    }
    if constexpr(requires(const T& v) { v.tex; })
    {
        g.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        g.glTexCoordPointer(2, GL_FLOAT, sizeof(T), member_address(records, offsetof(T, tex)));
    }
}

void canvas::_disable_vertex_arrays()
{
    gl().glDisableClientState(GL_VERTEX_ARRAY);
}

template <typename T>
void canvas::disable_vertex_array(const T*)
{
    // T must match the earlier enable_vertex_array call. With a different T, a colour or texture
    // array it enabled would stay on.
    _disable_vertex_arrays();
    // _disable_array_properties
    if constexpr(requires(const T& v) { v.color; })
        gl().glDisableClientState(GL_COLOR_ARRAY);
    if constexpr(requires(const T& v) { v.tex; })
        gl().glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void canvas::draw_array_triangles(unsigned first, unsigned count)
{
    // first and count index into the records passed to the last enable_vertex_array.
    gl().glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

void canvas::draw_array_triangle_strip(unsigned first, unsigned count)
{
    gl().glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

void canvas::draw_array_triangles_indexed(const unsigned* indices, unsigned count)
{
    // GL reads the indices from client memory during this call. Each index must be below the count
    // given to enable_vertex_array.
    gl().glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, indices);
}

void canvas::draw_array_lines_indexed(const unsigned* indices, unsigned count)
{
    gl().glDrawElements(GL_LINES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, indices);
}

void canvas::draw_array_quads_indexed(const unsigned* indices, unsigned count)
{
    gl().glDrawElements(GL_QUADS, static_cast<GLsizei>(count), GL_UNSIGNED_INT, indices);
}

// ---- The instances the drawing code uses ----

template void canvas::draw_line_strip(const vec2*, unsigned);
// The templates are defined in this file, so only the types instantiated here link; drawing with
// any other record type needs a new line here.
template void canvas::draw_line_strip(const RenderVertex2C*, unsigned);

template void canvas::draw_quad(const RenderVertex2C*);
template void canvas::draw_quad(const RenderVertex2T*);
template void canvas::draw_quad(const RenderVertex2TT*);
template void canvas::draw_quad(const RenderVertex3T*);

template void canvas::enable_vertex_array(const RenderVertex2C*, unsigned);
template void canvas::enable_vertex_array(const RenderVertex2CT*, unsigned);
template void canvas::enable_vertex_array(const RenderVertex3C*, unsigned);
template void canvas::enable_vertex_array(const RenderVertex3T*, unsigned);
template void canvas::enable_vertex_array(const RenderVertex3CT*, unsigned);

template void canvas::disable_vertex_array(const RenderVertex2C*);
template void canvas::disable_vertex_array(const RenderVertex2CT*);
template void canvas::disable_vertex_array(const RenderVertex3C*);
template void canvas::disable_vertex_array(const RenderVertex3T*);
template void canvas::disable_vertex_array(const RenderVertex3CT*);

} // namespace orvane
