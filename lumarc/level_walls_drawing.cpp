// What a client builds from its wall mesh once a level is complete, and how it
// draws it: sides and skirts, the glow band, the wall tops.
#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"
#include "lumarc/level_walls.h"

namespace orvane
{
namespace
{
// Heights in world units: skirts run from -100 up to the floor at 0, and sides run from 0 to 35,
// which is also where the tops lie.
constexpr float skirt_height = -100.0f;
constexpr float top_height = 35.0f;
constexpr float glow_width = 25.0f;
// World units per repeat of the top texture, and of the beam texture along a loop; bind_texture
// sets GL_REPEAT for both.
constexpr float top_texture_size = 512.0f;
constexpr float beam_texture_length = 256.0f;

// Side vertex k (0 to 5) of numbered point n.
uint32_t side(uint32_t n, uint32_t k)
{
    // Point n owns six consecutive side vertices, so point 2's are 12 to 17.
    return 6 * n + k;
}

void push_triangle(array<uint32_t>& list, uint32_t a, uint32_t b, uint32_t c)
{
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);
}

void push_line(array<uint32_t>& list, uint32_t a, uint32_t b)
{
    list.push_back(a);
    list.push_back(b);
}

void bind_texture(GLuint name, GLint mode)
{
    // A name of 0 changes no texture state, so texturing stays off here only because draw_tops
    // disables it before the later passes.
    if(name == 0)
        return;
    gl().glEnable(GL_TEXTURE_2D);
    gl().glBindTexture(GL_TEXTURE_2D, name);
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl().glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}

template <typename T>
const T* first_of(const array<T>& list)
{
    // An empty list gives nullptr instead of indexing element 0, and the draw calls then get a
    // count of 0.
    return list.size() ? &list[0] : nullptr;
}
} // namespace

void level_walls::construct_polytron_barriers()
{
    // build_mesh must run first because the other three read mesh.
    build_mesh();
    build_sides();
    build_outline();
    build_fill();
}

void level_walls::build_sides()
{
    // Cleared first so that building a second time does not append to the sides built before.
    side_vertices.clear();
    upper_indices.clear();
    lower_indices.clear();
    upper_line_indices.clear();
    lower_line_indices.clear();
    index_sides(number_border_points());
}

array<uint32_t> level_walls::number_border_points()
{
    constexpr uint32_t unset = 0xFFFFFFFFu;
    array<uint32_t> number;
    number.resize(mesh.verts.size());
    for(uint32_t i = 0; i < number.size(); i++)
        number[i] = unset;
    for(uint32_t l = 0; l < mesh.prims.size(); l++)
    {
        const polytron::primitive& loop = mesh.prims[l];
        for(uint32_t k = loop.first; k < loop.first + loop.vertex_count; k++)
        {
            // A point shared by several loops, or repeated as a loop's closing index, keeps the
            // number it got first.
            uint32_t& n = number[mesh.indices[k]];
            if(n != unset)
                continue;
            // Numbers run 0, 1, 2 in order of first use, since each new point appends exactly six
            // vertices.
            n = side_vertices.size() / 6;
            const vec2 p = mesh.verts[mesh.indices[k]];
            // Vertices 0 to 2 (skirt bottom, floor, top) serve the triangles, and 3 to 5 sit at
            // the same heights with the line colours; the skirt bottom's alpha of 0 fades the
            // skirt out downward.
            const RenderVertex3C six[6] = {
                {vec3(p.x, p.y, skirt_height), ColorI(32, 32, 64, 0)},
                {vec3(p.x, p.y, 0.0f), ColorI(96, 96, 192, 255)},
                {vec3(p.x, p.y, top_height), ColorI(128, 128, 255, 255)},
                {vec3(p.x, p.y, skirt_height), ColorI(32, 32, 64, 0)},
                {vec3(p.x, p.y, 0.0f), ColorI(96, 96, 192, 255)},
                {vec3(p.x, p.y, top_height), ColorI(255, 255, 255, 255)},
            };
            for(const RenderVertex3C& v : six)
                side_vertices.push_back(v);
        }
    }
    return number;
}

void level_walls::index_sides(const array<uint32_t>& number)
{
    for(uint32_t l = 0; l < mesh.prims.size(); l++)
    {
        const polytron::primitive& loop = mesh.prims[l];
        const uint32_t f = loop.first, m = loop.vertex_count;
        // Each pair of neighbouring loop indices adds a skirt quad and a side quad, two triangles
        // each, and a vertical line at the later point: the loop 7, 8, 9, 7 gives edges 7-8, 8-9
        // and 9-7 and lines at 8, 9 and 7.
        for(uint32_t k = f + 1; k < f + m; k++)
        {
            const uint32_t p = number[mesh.indices[k - 1]], q = number[mesh.indices[k]];
            push_triangle(lower_indices, side(p, 0), side(p, 1), side(q, 1));
            push_triangle(lower_indices, side(p, 0), side(q, 1), side(q, 0));
            push_triangle(upper_indices, side(p, 1), side(p, 2), side(q, 2));
            push_triangle(upper_indices, side(p, 1), side(q, 2), side(q, 1));
            push_line(upper_line_indices, side(q, 4), side(q, 5));
            push_line(lower_line_indices, side(q, 3), side(q, 4));
        }
        // Without a repeated first index, no pair ends at the first point, so its lines are added
        // here (loop 7, 8, 9: the line at 7); m > 0 keeps f + m - 1 in range.
        if(m > 0 && mesh.indices[f] != mesh.indices[f + m - 1])
        {
            const uint32_t first = number[mesh.indices[f]];
            push_line(upper_line_indices, side(first, 4), side(first, 5));
            push_line(lower_line_indices, side(first, 3), side(first, 4));
        }
    }
}

void level_walls::build_outline()
{
    outline.set(mesh, 0.0f, glow_width);
    for(uint32_t b = 0; b < outline.beams.size(); b++)
    {
        const polytron_outline<RenderVertex2CT>::beam& beam = outline.beams[b];
        for(uint32_t v = beam.vertex_start; v < beam.vertex_start + beam.vertex_count; v++)
        {
            RenderVertex2CT& vertex = outline.verts[v];
            // u is 1 - tex.x: tex.x = 1 gives u = 0, colour (1, 0, 0) with alpha 0, and tex.x = 0
            // gives u = 1, colour (0, 0, 1), opaque.
            const float u = 1.0f - vertex.tex.x;
            // A beam 512 units long multiplies t by 2.
            vertex.tex.y *= beam.length / beam_texture_length;
            vertex.color = ColorI(Color(1.0f - u, 0.0f, u), u);
        }
    }
}

void level_walls::build_fill()
{
    fill.set(mesh);
    for(uint32_t i = 0; i < fill.verts.size(); i++)
    {
        RenderVertex3T& vertex = fill.verts[i];
        // A vertex at (1024, 256) gets texture coordinates (2, 0.5), so the texture tiles in world
        // space instead of stretching over each polygon.
        vertex.tex.set(vertex.pos.x / top_texture_size, vertex.pos.y / top_texture_size);
        vertex.pos.z = top_height;
    }
}

void level_walls::render_barriers(canvas& C, GLuint top_texture, GLuint beam_texture) const
{
    draw_tops(C, top_texture);
    draw_sides(C);
    draw_glow(C, beam_texture);
    // The glow pass leaves its texture enabled and alpha blending on, so both are reset here; the
    // depth mask is left off as well.
    gl().glDisable(GL_TEXTURE_2D);
    C.set_blend_mode(blend_mode_off);
    gl().glDisable(GL_DEPTH_TEST);
    gl().glDepthMask(GL_FALSE);
    gl().glDepthFunc(GL_ALWAYS);
}

void level_walls::draw_tops(canvas& C, GLuint top_texture) const
{
    // Tops go first with depth writes on and GL_LESS, so that they keep every pixel they cover.
    gl().glDepthMask(GL_TRUE);
    gl().glEnable(GL_DEPTH_TEST);
    gl().glDepthFunc(GL_LESS);
    C.set_blend_mode(blend_mode_off);
    bind_texture(top_texture, GL_REPLACE);
    if(fill.verts.size())
    {
        C.enable_vertex_array(&fill.verts[0], fill.verts.size());
        C.draw_array_triangles_indexed(first_of(fill.indices), fill.indices.size());
        C.disable_vertex_array(&fill.verts[0]);
    }
    // Sides carry only colours, so texturing goes off before them.
    gl().glDisable(GL_TEXTURE_2D);
}

void level_walls::draw_sides(canvas& C) const
{
    C.set_blend_mode(blend_mode_alpha);
    gl().glEnable(GL_CULL_FACE);
    // Only the back faces of the side and skirt triangles are drawn.
    gl().glCullFace(GL_FRONT);
    if(side_vertices.size())
    {
        C.enable_vertex_array(&side_vertices[0], side_vertices.size());
        C.draw_array_triangles_indexed(first_of(upper_indices), upper_indices.size());
        C.draw_array_lines_indexed(first_of(upper_line_indices), upper_line_indices.size());
        // Skirts still test depth but write none, so they take no pixels.
        gl().glDepthMask(GL_FALSE);
        C.draw_array_triangles_indexed(first_of(lower_indices), lower_indices.size());
        C.draw_array_lines_indexed(first_of(lower_line_indices), lower_line_indices.size());
        C.disable_vertex_array(&side_vertices[0]);
    }
    gl().glDepthMask(GL_TRUE);
    gl().glDisable(GL_CULL_FACE);
    C.set_blend_mode(blend_mode_off);
}

void level_walls::draw_glow(canvas& C, GLuint beam_texture) const
{
    bind_texture(beam_texture, GL_MODULATE);
    C.set_blend_mode(blend_mode_alpha);
    if(outline.verts.size())
    {
        C.enable_vertex_array(&outline.verts[0], outline.verts.size());
        for(uint32_t b = 0; b < outline.beams.size(); b++)
        {
            const polytron_outline<RenderVertex2CT>::beam& beam = outline.beams[b];
            // A beam with no indices is skipped, since its index_start may not point into indices.
            if(beam.index_count)
                C.draw_array_quads_indexed(&outline.indices[beam.index_start], beam.index_count);
        }
        C.disable_vertex_array(&outline.verts[0]);
    }
}

} // namespace orvane
