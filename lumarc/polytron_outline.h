#pragma once
// Two meshes derived from a built polytron (lumarc/polytron.h):
//
// polytron_outline<T>: a band of quads along every border loop of the mesh,
// reaching width_neg to the -corner side and width_pos to the +corner side,
// mitred at the corners. Where one side of a segment would run backward along
// its edge (at a sharp concave corner), that side is replaced by two vertices
// pulled in toward the loop. Vertices with texture coordinates get s = 0 on
// the - side, 1 on the + side (between for pulled-in vertices) and t = the
// position's perimeter fraction u; the colour of a coloured vertex is left to
// the owner.
//
// polytron_fill<T>: the mesh's triangle list over only the points that
// triangles use, renumbered in order of first use; x and y written, the rest
// of each vertex left as default-constructed.
//
// Both are templates over the vertex type they fill; polytron_vertex<T> says
// how to write and read a vertex of type T (below for vec2 and the canvas's
// RenderVertex2CT and RenderVertex3T). Lifetime: owned by their user
// (the client game keeps one band and one fill for its own life), rebuilt
// whole by every set().

#include "core/array.h"
#include "core/core_assert.h"
#include "core/vector_math.h"
#include "lumarc/polytron.h"
#include "lumarc/render_vertex.h"

#include <cstdint>

namespace orvane
{

// How the band and the fill write a vertex of type T: set_position,
// set_tex_coords (nothing for a type without them) and position.
template <typename T>
struct polytron_vertex;

template <>
struct polytron_vertex<vec2>
{
    static void set_position(vec2& v, const vec2& p) { v = p; }
    static void set_tex_coords(vec2&, float, float) {}
    static vec2 position(const vec2& v) { return v; }
};

// The glow band along the walls: position and (s, t); the colour is the owner's.
template <>
struct polytron_vertex<RenderVertex2CT>
{
    static void set_position(RenderVertex2CT& v, const vec2& p) { v.pos = p; }
    static void set_tex_coords(RenderVertex2CT& v, float s, float t) { v.tex.set(s, t); }
    static vec2 position(const RenderVertex2CT& v) { return v.pos; }
};

// The wall tops: x and y; z and the texture coordinates are the owner's.
template <>
struct polytron_vertex<RenderVertex3T>
{
    static void set_position(RenderVertex3T& v, const vec2& p)
    {
        v.pos.x = p.x;
        v.pos.y = p.y;
    }
    static void set_tex_coords(RenderVertex3T& v, float s, float t) { v.tex.set(s, t); }
    static vec2 position(const RenderVertex3T& v) { return vec2(v.pos.x, v.pos.y); }
};

template <typename T>
class polytron_outline
{
public:
    // One border loop's part of the band.
    struct beam
    {
        float length = 0.0f;       // the loop's perimeter
        uint32_t index_start = 0;  // first position of its quads in `indices`
        uint32_t index_count = 0;  // 4 per quad
        uint32_t vertex_start = 0; // first vertex in `verts`
        uint32_t vertex_count = 0; // two per loop position plus two per pulled-in segment side
    };

    float width_pos = 0.0f;
    float width_neg = 0.0f;
    array<T> verts;          // all loops' vertices, loop after loop
    array<uint32_t> indices; // quads, four indices each, into `verts` of the whole band
    array<beam> beams;       // one per border loop, in the mesh's loop order

    static void fill_vertex(T& v, const vec2& p, float s, float t)
    {
        polytron_vertex<T>::set_position(v, p);
        polytron_vertex<T>::set_tex_coords(v, s, t);
    }
    static vec2 get_vertex(const T& v) { return polytron_vertex<T>::position(v); }

    // Rebuilds the band of a built mesh; both widths 0 leave it empty.
    void set(const polytron& mesh, float a, float b)
    {
        verts.clear();
        indices.clear();
        beams.clear();
        width_neg = a;
        width_pos = b;
        if(a == 0.0f && b == 0.0f)
            return;
        reserve(mesh);
        beams.resize(mesh.prims.size());
        for(uint32_t l = 0; l < mesh.prims.size(); l++)
            add_loop(mesh, mesh.prims[l], beams[l]);
    }

private:
    void reserve(const polytron& mesh)
    {
        verts.reserve(uint32_t(float(mesh.verts.size() + mesh.prims.size()) * 2.1f));
        uint32_t quads = 0;
        for(uint32_t l = 0; l < mesh.prims.size(); l++)
        {
            core_assert(mesh.prims[l].vertex_count > 1); // every loop of a built mesh has two positions or more
            quads += mesh.prims[l].vertex_count - 1;
        }
        indices.reserve(4 * quads);
    }

    void push_vertex(const vec2& p, float s, float t)
    {
        T v{};
        fill_vertex(v, p, s, t);
        verts.push_back(v);
    }

    void push_quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, beam& out)
    {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
        indices.push_back(d);
        out.index_count += 4;
    }

    void add_loop(const polytron& mesh, const polytron::primitive& loop, beam& out)
    {
        out.vertex_start = verts.size();
        out.index_start = indices.size();
        out.index_count = 0;
        out.length = loop.length;
        const uint32_t f = loop.first, m = loop.vertex_count;
        for(uint32_t k = f; k < f + m; k++)
        {
            const vec2& p = mesh.verts[mesh.indices[k]];
            const polytron::index_prop& prop = mesh.props[k];
            push_vertex(p - prop.corner * width_neg, 0.0f, prop.u);
            push_vertex(p + prop.corner * width_pos, 1.0f, prop.u);
        }
        for(uint32_t j = 1; j < m; j++)
            add_segment(mesh, f + j - 1, f + j, out.vertex_start + 2 * (j - 1), out);
        out.vertex_count = verts.size() - out.vertex_start;
    }

    // The quad of the segment from position a to position b, whose side
    // vertices start at v: v, v + 2 on the - side, v + 1, v + 3 on the + side.
    void add_segment(const polytron& mesh, uint32_t a, uint32_t b, uint32_t v, beam& out)
    {
        const vec2 d = mesh.props[b].dir;
        const float length = d.len();
        const float advanceNeg = (get_vertex(verts[v + 2]) - get_vertex(verts[v])).dot(d);
        const float advancePos = (get_vertex(verts[v + 3]) - get_vertex(verts[v + 1])).dot(d);
        if(advanceNeg >= 0.0f && advancePos >= 0.0f)
            push_quad(v, v + 1, v + 3, v + 2, out);
        else if(advanceNeg >= 0.0f)
        {
            const uint32_t n = pull_in(mesh, a, b, length, advancePos, +1);
            push_quad(v, n, n + 1, v + 2, out);
        }
        else if(advancePos >= 0.0f)
        {
            const uint32_t n = pull_in(mesh, a, b, length, advanceNeg, -1);
            push_quad(n, v + 1, v + 3, n + 1, out);
        }
        // Both sides run backward: no quad.
    }

    // Appends the two vertices that replace one side (+1 or -1) of a segment
    // whose side runs backward by `advance`; returns the first one's number.
    uint32_t pull_in(const polytron& mesh, uint32_t a, uint32_t b, float length, float advance, int side)
    {
        const double scale = double(length) / (double(length) - double(advance) / double(length));
        const float s = float(0.5 + 0.5 * side * scale);
        const float w = (side > 0 ? width_pos : width_neg) * float(scale) * float(side);
        const uint32_t n = verts.size();
        push_vertex(mesh.verts[mesh.indices[a]] + mesh.props[a].corner * w, s, mesh.props[a].u);
        push_vertex(mesh.verts[mesh.indices[b]] + mesh.props[b].corner * w, s, mesh.props[b].u);
        return n;
    }
};

template <typename T>
class polytron_fill
{
public:
    array<T> verts;
    array<uint32_t> indices; // three per triangle, into `verts`

    static void fill_vertex(T& v, const vec2& p) { polytron_vertex<T>::set_position(v, p); }

    void set(const polytron& mesh)
    {
        verts.clear();
        indices.clear();
        constexpr uint32_t unset = 0xFFFFFFFFu;
        array<uint32_t> number;
        number.resize(mesh.verts.size());
        for(uint32_t i = 0; i < number.size(); i++)
            number[i] = unset;
        const uint32_t first = mesh.tri_prim.first, count = mesh.tri_prim.vertex_count;
        uint32_t used = 0;
        for(uint32_t k = first; k < first + count; k++)
            if(number[mesh.indices[k]] == unset)
                number[mesh.indices[k]] = used++;
        verts.resize(used);
        for(uint32_t i = 0; i < number.size(); i++)
            if(number[i] != unset)
                fill_vertex(verts[number[i]], mesh.verts[i]);
        indices.reserve(count);
        for(uint32_t k = first; k < first + count; k++)
            indices.push_back(number[mesh.indices[k]]);
    }
};

} // namespace orvane
