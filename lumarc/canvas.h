#pragma once
// The canvas: the program's one drawing context.
//
// It drives fixed-function OpenGL in immediate mode and with client-side
// vertex arrays, always through gl() (lumarc/gl_api.h), but never uses GL's
// own matrices: both stay at identity (the platform layer loads them once),
// and every vertex is multiplied on the CPU, in single precision, by one
// combined matrix (top of projection x top of modelView), divided by w, and
// handed to GL as glVertex2f(x / w, y / w). No clipping or test of w happens
// on the CPU and depth never reaches GL.
//
// The blend mode is applied lazily: set_blend_mode records a mode that
// differs from the stored one and marks it dirty, and the next draw_prepare
// issues the GL calls. draw_prepare also recomputes the combined matrix, at
// most once per draw and only after a stack changed or the viewport was set.
//
// Lifetime: one per application (its member C), built before the GL context
// exists; no operation may be called before the context is current. Both
// stacks hold exactly one matrix between frames. Main thread only.

#include "core/array.h"
#include "core/color.h"
#include "core/matrix.h"
#include "core/rect.h"
#include "core/ref_object.h"
#include "core/vector_math.h"
#include "lumarc/matrix_stack.h"
#include "lumarc/render_vertex.h"

#include <GL/gl.h>
#include <cstdint>

namespace orvane
{

// The values set_blend_mode takes; any other value issues no GL call.
enum BlendMode : int32_t
{
    blend_mode_off = 0,            // glDisable(GL_BLEND)
    blend_mode_alpha = 1,          // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    blend_mode_additive_alpha = 2, // GL_SRC_ALPHA, GL_ONE
    blend_mode_additive = 3,       // GL_ONE, GL_ONE
};

// Mirroring of draw_bitmap_stretch_SR's source rectangle; bits may be combined.
enum BitmapFlipMode : uint32_t
{
    BitmapFlipNone = 0,
    BitmapFlipHorizontal = 1, // swaps the source's left and right
    BitmapFlipVertical = 2,   // swaps the source's top and bottom
};

// Accepted by draw_bitmap_stretch_SR, which always filters linearly.
enum GFXTextureFilterType : uint32_t
{
    GFXTextureFilterNearest = 0,
    GFXTextureFilterLinear = 1,
};

class TextureObject;

// glColor4f(c.r, c.g, c.b, alpha), leaving every canvas's stored colour alone.
void glColor(const Color& c, float alpha);

class canvas
{
public:
    canvas();
    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;

    // ---- Colour and state ----

    // Bytes: each of c.r, c.g, c.b and alpha clamped to 0..1, times 255,
    // truncated (NaN gives 0); floats: (c.r, c.g, c.b, alpha) unchanged; then
    // glColor4f with the floats.
    void color(const Color& c, float alpha);
    // Bytes: c; floats: each byte * 0.003921569; then glColor4ub.
    void color(const ColorI& c);
    void colorf(float r, float g, float b, float a) { color(Color(r, g, b), a); }

    // glClearColor with the colour floats, then clears colour and depth.
    void clear();
    // Truncates the four values toward zero (values outside the int range
    // are clamped, NaN gives 0), stores them, forces the combined matrix to
    // be recomputed at the next draw, and calls glViewport.
    void set_viewport(float x, float y, float width, float height);
    // Records the mode; nothing reaches GL until the next draw_prepare, and
    // then only when it differs from the mode stored before.
    void set_blend_mode(BlendMode mode);
    // Brings the combined matrix and GL's blend state up to date. Every
    // drawing operation calls it; code that issues its own glBegin calls it
    // before glBegin.
    void draw_prepare();

    // ---- Immediate mode: draw_prepare, glBegin, per vertex its state and
    // transformed position, glEnd. A count of 0 gives an empty pair. ----

    void draw_line(const vec2& a, const vec2& b);
    // n points taken in pairs, as GL_LINES.
    void draw_lines(const vec2* points, unsigned n);
    // For vec2 and RenderVertex2C.
    template <typename T>
    void draw_line_strip(const T* vertices, unsigned n);
    void draw_line_loop(const vec2* points, unsigned n);
    // A convex polygon, as GL_TRIANGLE_FAN.
    void draw_poly(const vec2* points, unsigned n);
    // Exactly four vertices, as GL_QUADS; for RenderVertex2C, RenderVertex2T,
    // RenderVertex2TT and RenderVertex3T.
    template <typename T>
    void draw_quad(const T* vertices);
    // 32 points from angle 0 in steps of 0.2 radians, as GL_LINE_LOOP.
    void draw_circle(const vec2& centre, float radius);
    // The same 32 points as GL_POLYGON.
    void fill_circle(const vec2& centre, float radius);
    // corner, corner + (size.x, 0), corner + size, corner + (0, size.y), as
    // GL_LINE_LOOP.
    void draw_rect(const vec2& corner, const vec2& size);

    // A textured quad in the current colour (GL_MODULATE), alpha-blended:
    // the destination corners p0, p1, p2, p3 receive the source corners
    // (min.x, min.y), (max.x, min.y), (min.x, max.y), (max.x, max.y), after
    // the flip. The source is in the texture's own coordinates (0..1 for a 2-D
    // texture, texels for a rectangle texture); depth is every corner's z.
    // Filters linearly with clamped edges whatever filter says; the last flag
    // has no effect. Leaves the texture target disabled and the blend mode
    // set to off for the next draw. An empty texture draws nothing.
    void draw_bitmap_stretch_SR(const ref_ptr<TextureObject>& texture, vec2 p0, vec2 p1, vec2 p2, vec2 p3,
                                Rect source, float depth, BitmapFlipMode flip, GFXTextureFilterType filter, bool);

    // One transformed vertex, for callers inside their own glBegin/glEnd
    // (after draw_prepare).
    void _glVertexXF(const vec2& p) { _glVertex2fXF(p.x, p.y); }
    void _glVertex2fXF(float x, float y);

    // ---- Client-side vertex arrays, for RenderVertex2C, RenderVertex2CT,
    // RenderVertex3C, RenderVertex3T and RenderVertex3CT. Call enable, one or
    // more draws, disable. The colour and texture-coordinate pointers address
    // the caller's records, which must stay alive and unchanged until
    // disable; the draws themselves do not call draw_prepare. ----

    // draw_prepare; transforms every position into the transformed array and
    // points GL_VERTEX_ARRAY at it; enables the record's colour and/or
    // texture-coordinate arrays, pointing into the records.
    template <typename T>
    void enable_vertex_array(const T* records, unsigned count);
    // Disables GL_VERTEX_ARRAY and the record type's other arrays.
    template <typename T>
    void disable_vertex_array(const T* records);

    void draw_array_triangles(unsigned first, unsigned count);
    void draw_array_triangle_strip(unsigned first, unsigned count);
    void draw_array_triangles_indexed(const unsigned* indices, unsigned count);
    void draw_array_lines_indexed(const unsigned* indices, unsigned count);
    void draw_array_quads_indexed(const unsigned* indices, unsigned count);

    // ---- Reading the state (tests, and code that saves and restores it) ----

    const ColorI& get_color() const { return colour_bytes; }
    const float* get_color_floats() const { return colour_floats; }
    const int32_t* get_viewport() const { return viewport; }
    const mat4& get_combined() const { return combined; }
    BlendMode get_blend_mode() const { return blend_mode; }
    // Where a point lands in normalised device coordinates under the current
    // combined matrix (x / w, y / w of combined x (x, y, z, 1)). Valid after
    // draw_prepare.
    vec2 transform(float x, float y, float z) const;

private:
    template <typename T>
    void _draw_gl_primitive(const T* vertices, unsigned count, GLenum primitive);
    void _draw_circle_points(const vec2& centre, float radius, GLenum primitive);

    void _apply_blend_mode();
    template <typename T>
    void _enable_vertex_arrays(const T* records, unsigned count);
    void _disable_vertex_arrays();

    ColorI colour_bytes;      // 0, 0, 0, 255 at construction
    float colour_floats[4];   // 0, 0, 0, 0 at construction; clear() uses them
    int32_t viewport[4];      // x, y, width, height last set
    mat4 combined;            // top of projection x top of modelView
    array<vec2> transformed;  // positions of the vertex array in use
    bool combined_dirty;      // set by set_viewport
    bool blend_dirty;         // blend_mode changed since it was last applied
    BlendMode blend_mode;     // the mode last asked for

public:
    MatrixStack modelView;
    MatrixStack projection;
};

} // namespace orvane
