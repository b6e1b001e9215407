// Level geometry from outside: the wall and void point lists a server sends
// become the level polygon set, which runs through the polygon decomposition
// library, down to the triangles of every area. The input is read as a
// polygon set on a small grid, so corners coincide, edges run along each other
// and polygons cross themselves; no input may assert, crash or hang, the loops
// must use every link exactly once and keep the signed area, and every
// triangle must name points of the set. The same polygons then go in as the
// barrier and void records of a level (widths -1, 0, 20, 40 in turn) and the
// client's wall meshes are built; every index of every mesh must name one of
// its vertices.
//
// Input: [polygons][corners][corner]... (each count taken mod 6 + 1 and mod 10 + 1)
//   corner 0xFF         a new point that is not a number
//   corner 0x80 | i     point i (mod the points so far) again
//   corner otherwise    a new point (bits 0-3, bits 4-6) on a 16 by 8 grid
#include "decomposition/polygon-decomposition.h"
#include "decomposition/triangulation.h"
#include "lumarc/level_walls.h"
#include "tests/decomposition/polygon_harness.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>
#include <cstdlib>

namespace
{

decomposition_test::PolygonSet decode(const uint8_t* data, size_t size)
{
    decomposition_test::PolygonSet set;
    size_t at = 0;
    if(at == size)
        return set;
    const int polygons = data[at++] % 6 + 1;
    for(int j = 0; j < polygons && at < size; j++)
    {
        const int corners = data[at++] % 10 + 1;
        decomposition::IndexList polygon;
        for(int c = 0; c < corners && at < size; c++)
        {
            const uint8_t b = data[at++];
            if((b & 0x80) && b != 0xFF && !set.points.empty())
            {
                polygon.push_back(int32_t((b & 0x7F) % set.points.size()));
                continue;
            }
            polygon.push_back(int32_t(set.points.size()));
            set.points.push_back(b == 0xFF ? glm::dvec2(NAN, 0) : glm::dvec2(b & 0x0F, (b >> 4) & 0x07));
        }
        set.polygons.push_back(polygon);
    }
    return set;
}

template <typename List>
void checkIndices(const orvane::array<uint32_t>& indices, const List& vertices)
{
    for(uint32_t i = 0; i < indices.size(); i++)
        if(indices[i] >= vertices.size())
            abort(); // an index past the mesh's vertices
}

void buildLevelWalls(const decomposition_test::PolygonSet& set)
{
    static const float widths[] = {-1.0f, 0.0f, 20.0f, 40.0f};
    orvane::level_walls walls;
    for(size_t j = 0; j < set.polygons.size(); j++)
    {
        orvane::array<orvane::vec2> points;
        for(const int32_t i : set.polygons[j])
            points.push_back(orvane::vec2(float(set.points[size_t(i)].x * 100), float(set.points[size_t(i)].y * 100)));
        walls.add_barrier(points, widths[j % 4]);
    }
    walls.construct_polytron_barriers();
    checkIndices(walls.mesh.indices, walls.mesh.verts);
    checkIndices(walls.outline.indices, walls.outline.verts);
    checkIndices(walls.fill.indices, walls.fill.verts);
    checkIndices(walls.upper_indices, walls.side_vertices);
    checkIndices(walls.lower_line_indices, walls.side_vertices);
}

std::vector<fuzz::bytes> make_seeds()
{
    return {
        {2, 3, 0x00, 0x04, 0x44, 0x40, 3, 0x22, 0x26, 0x66, 0x62},     // two overlapping squares
        {1, 4, 0x00, 0x44, 0x04, 0x40},                              // a bow tie
        {3, 4, 0x00, 0x0F, 0x7F, 0x70, 4, 0x11, 0x13, 0x33, 0x31, 3, 0x22, 0x81, 0x55}, // a frame, a void, a wall
        {2, 3, 0x00, 0x04, 0x80, 2, 0xFF, 0x33},                     // a repeated index and a point that is no number
    };
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enable_logging();
    fuzz::write_seeds_if_asked(*argc, *argv, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > 512)
        return 0;
    const decomposition_test::PolygonSet set = decode(data, size);
    const decomposition_test::DecompositionRun run = decomposition_test::runDecomposition(set);
    if(decomposition_test::loopLinksOf(run.loops) != decomposition_test::linksOf(run.graph))
        abort(); // a link in no loop or in two

    double scale = 1, loops = 0;
    const double input = decomposition_test::inputArea(set, scale);
    for(const decomposition::Polygon& loop : run.loops)
        loops += loop.area;
    if(std::abs(loops - input) > 1e-9 * scale)
        abort(); // the loops lost or gained area

    for(const decomposition::PolygonWithHolesTree& area : run.areas)
        for(const decomposition::Triangle& t : decomposition::triangulatePolygonWithHoles(run.points, area))
            for(int i = 0; i < 3; i++)
                if(t[i] < 0 || size_t(t[i]) >= run.points.size())
                    abort(); // a triangle over a point that does not exist

    buildLevelWalls(set);
    return 0;
}
