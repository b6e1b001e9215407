// The shadow volume's edge list: worked examples, and random scenes checked
// against a brute-force ray caster over every edge added.
#include "lumarc/shadow_volume.h"

#include "core/log.h"
#include "lumarc/canvas.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace orvane;
using test_support::log_lines;

namespace
{
constexpr float full_turn = 2 * float_pi;

struct segment
{
    vec2 a;
    vec2 b;
};

using test_support::channel_messages;
using test::gl_entry;

// The sides of the rectangle x0..x1, y0..y1 around the viewer, counter-
// clockwise so that they face it.
std::vector<segment> border(float x0, float y0, float x1, float y1)
{
    return {{vec2(x0, y0), vec2(x1, y0)},
            {vec2(x1, y0), vec2(x1, y1)},
            {vec2(x1, y1), vec2(x0, y1)},
            {vec2(x0, y1), vec2(x0, y0)}};
}

void add(shadow_volume& volume, const std::vector<segment>& segments, bool is_border)
{
    for(const segment& s : segments)
        volume.add_edge(s.a, s.b, is_border);
}

vec2 direction(float angle) { return vec2(std::cos(angle), std::sin(angle)); }

// Distance from the viewer along direction d to the line through a and b,
// or -1 when the ray misses the segment.
double ray_hit(const vec2& d, const vec2& a, const vec2& b, bool whole_line = false)
{
    const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
    const double denominator = double(d.x) * ey - double(d.y) * ex;
    if(denominator == 0)
        return -1;
    const double t = (double(a.x) * ey - double(a.y) * ex) / denominator;
    const double u = (double(a.x) * d.y - double(a.y) * d.x) / denominator;
    if(t <= 0 || (!whole_line && (u < -1e-9 || u > 1 + 1e-9)))
        return -1;
    return t;
}

bool faces_viewer(const segment& s)
{
    return double(s.a.x) * s.b.y - double(s.a.y) * s.b.x > 0;
}

// The nearest hit along the ray over every segment that faces the viewer.
double brute_force_depth(const std::vector<segment>& segments, float angle)
{
    double nearest = INFINITY;
    for(const segment& s : segments)
    {
        if(!faces_viewer(s))
            continue;
        const double hit = ray_hit(direction(angle), s.a, s.b);
        if(hit > 0 && hit < nearest)
            nearest = hit;
    }
    return nearest;
}

// The edge of the list covering angle, and the distance to it along the ray.
const shadow_volume::shadow_edge* edge_at(const shadow_volume& volume, float angle)
{
    for(const shadow_volume::shadow_edge& e : volume.edges())
        if(e.start.angle <= angle && angle < e.end.angle)
            return &e;
    return nullptr;
}

double list_depth(const shadow_volume& volume, float angle)
{
    const shadow_volume::shadow_edge* e = edge_at(volume, angle);
    return e ? ray_hit(direction(angle), e->start.point, e->end.point, true) : -1;
}

// Sorted, each edge starting where the one before ends, from 0 to 2 pi.
void expect_covers_the_circle(const shadow_volume& volume)
{
    const auto& edges = volume.edges();
    ASSERT_FALSE(edges.is_empty());
    EXPECT_EQ(edges[0].start.angle, 0.0f);
    EXPECT_EQ(edges.last().end.angle, full_turn);
    for(uint32_t i = 0; i < edges.size(); i++)
    {
        EXPECT_LE(edges[i].start.angle, edges[i].end.angle + 1e-5f) << "edge " << i;
        if(i + 1 < edges.size())
        {
            EXPECT_EQ(edges[i].end.angle, edges[i + 1].start.angle) << "edge " << i;
        }
    }
}

// The angles at which the list changes edge; rays too close to one are
// skipped, where the two neighbours' depths are both right.
bool near_a_boundary(const shadow_volume& volume, float angle)
{
    for(const shadow_volume::shadow_edge& e : volume.edges())
        if(std::fabs(e.start.angle - angle) < 1e-4f || std::fabs(e.end.angle - angle) < 1e-4f)
            return true;
    return false;
}
} // namespace

TEST(ShadowVolume, BorderAloneCoversTheCircleSplitAtAngleZero)
{
    shadow_volume volume;
    add(volume, border(-40, -30, 40, 30), true);
    // The right side crosses angle 0 and is split there: five edges.
    ASSERT_EQ(volume.edges().size(), 5u);
    expect_covers_the_circle(volume);
    EXPECT_FLOAT_EQ(volume.edges()[0].start.point.x, 40);
    EXPECT_FLOAT_EQ(volume.edges()[0].start.point.y, 0);
    EXPECT_NEAR(list_depth(volume, float_pi), 40, 1e-4);
    EXPECT_NEAR(list_depth(volume, float_pi / 2), 30, 1e-4);
}

TEST(ShadowVolume, BorderPiecesFillTheGapBeforeAnEdgeTheyOverlap)
{
    // Two pieces of the line y = 10; the second reaches further right.
    shadow_volume volume;
    volume.add_edge(vec2(5, 10), vec2(-5, 10), true);
    volume.add_edge(vec2(15, 10), vec2(0, 10), true);
    const auto& edges = volume.edges();
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_FLOAT_EQ(edges[0].start.point.x, 15);
    EXPECT_FLOAT_EQ(edges[0].end.point.x, 5);
    EXPECT_EQ(edges[0].end.angle, edges[1].start.angle);
    EXPECT_EQ(edges[1].end.angle, edges[2].start.angle);
    EXPECT_FLOAT_EQ(edges[2].end.point.x, -5);
    for(float angle : {0.7f, 1.3f, 1.9f})
        EXPECT_NEAR(list_depth(volume, angle), 10 / std::sin(angle), 1e-4) << "angle " << angle;
}

TEST(ShadowVolume, EdgesFacingAwayAddNothing)
{
    shadow_volume volume;
    add(volume, border(-40, -30, 40, 30), true);
    const uint32_t before = volume.edges().size();
    volume.add_edge(vec2(5, 5), vec2(5, -5), false);   // viewer on its far side
    volume.add_edge(vec2(-5, 0), vec2(-10, 0), false); // in line with the viewer
    EXPECT_EQ(volume.edges().size(), before);
}

TEST(ShadowVolume, WallsBeforeTheBorderAreDropped)
{
    shadow_volume volume;
    volume.add_edge(vec2(5, -5), vec2(5, 5), false);
    EXPECT_TRUE(volume.edges().is_empty());
}

TEST(ShadowVolume, AWallAcrossThePositiveXAxisBecomesTwoEdges)
{
    shadow_volume volume;
    add(volume, border(-40, -30, 40, 30), true);
    volume.add_edge(vec2(10, -10), vec2(10, 10), false);
    expect_covers_the_circle(volume);
    const auto& edges = volume.edges();
    // The wall starts the list at (10, 0) and ends it there at 2 pi.
    EXPECT_FLOAT_EQ(edges[0].start.point.x, 10);
    EXPECT_FLOAT_EQ(edges[0].start.point.y, 0);
    EXPECT_FLOAT_EQ(edges.last().end.point.x, 10);
    EXPECT_FLOAT_EQ(edges.last().end.point.y, 0);
    EXPECT_NEAR(list_depth(volume, 0.1f), 10 / std::cos(0.1), 1e-4);
    EXPECT_NEAR(list_depth(volume, full_turn - 0.1f), 10 / std::cos(0.1), 1e-4);
}

TEST(ShadowVolume, AFartherWallChangesNothing)
{
    shadow_volume volume;
    add(volume, border(-40, -30, 40, 30), true);
    volume.add_edge(vec2(-10, 10), vec2(-10, -10), false);
    const uint32_t before = volume.edges().size();
    volume.add_edge(vec2(-20, 5), vec2(-20, -5), false);
    EXPECT_EQ(volume.edges().size(), before);
    EXPECT_NEAR(list_depth(volume, float_pi), 10, 1e-4);
}

TEST(ShadowVolume, CrossingWallsSplitWhereTheyCross)
{
    // Two walls left of the viewer crossing at (-10, 0): each is nearer on
    // one side of the crossing.
    shadow_volume volume;
    add(volume, border(-40, -30, 40, 30), true);
    const std::vector<segment> walls = {{vec2(-8, 10), vec2(-12, -10)}, {vec2(-12, 10), vec2(-8, -10)}};
    add(volume, walls, false);
    expect_covers_the_circle(volume);
    const shadow_volume::shadow_edge* above = edge_at(volume, float_pi - 0.2f);
    const shadow_volume::shadow_edge* below = edge_at(volume, float_pi + 0.2f);
    ASSERT_TRUE(above && below);
    EXPECT_NEAR(above->end.point.x, -10, 1e-4);
    EXPECT_NEAR(above->end.point.y, 0, 1e-4);
    EXPECT_NEAR(below->start.point.x, -10, 1e-4);
    EXPECT_NEAR(list_depth(volume, float_pi - 0.2f), ray_hit(direction(float_pi - 0.2f), walls[0].a, walls[0].b), 1e-4);
    EXPECT_NEAR(list_depth(volume, float_pi + 0.2f), ray_hit(direction(float_pi + 0.2f), walls[1].a, walls[1].b), 1e-4);
}

TEST(ShadowVolume, RandomScenesMatchABruteForceRayCaster)
{
    std::mt19937 random(151);
    std::uniform_real_distribution<float> coordinate(-300, 300);
    std::uniform_real_distribution<float> unit(0, 1);
    channel_messages trouble("shadow_volume");
    for(int scene = 0; scene < 60; scene++)
    {
        // The viewer anywhere in the view; walls as loose segments and as
        // closed boxes, some reaching past the border.
        const vec2 viewer(coordinate(random) / 2, coordinate(random) / 3);
        std::vector<segment> all = border(-330 - viewer.x, -250 - viewer.y, 330 - viewer.x, 250 - viewer.y);
        shadow_volume volume;
        add(volume, all, true);
        const int walls = 1 + scene % 40;
        for(int w = 0; w < walls; w++)
        {
            const vec2 centre(coordinate(random), coordinate(random));
            std::vector<segment> pieces;
            if(w % 2)
            {
                pieces.push_back({centre, centre + direction(unit(random) * full_turn) * (5 + 200 * unit(random))});
            }
            else
            {
                const vec2 u = direction(unit(random) * full_turn) * (2 + 30 * unit(random));
                const vec2 v(-u.y, u.x);
                pieces = {{centre - u - v, centre + u - v}, {centre + u - v, centre + u + v},
                          {centre + u + v, centre - u + v}, {centre - u + v, centre - u - v}};
                // Clockwise boxes show their near sides, counter-clockwise
                // ones their far sides.
                if(w % 4 == 0)
                    for(segment& side : pieces)
                        std::swap(side.a, side.b);
            }
            for(segment& s : pieces)
            {
                s.a -= viewer;
                s.b -= viewer;
                volume.add_edge(s.a, s.b, false);
                all.push_back(s);
            }
        }
        expect_covers_the_circle(volume);
        for(int ray = 0; ray < 720; ray++)
        {
            const float angle = unit(random) * full_turn;
            if(near_a_boundary(volume, angle))
                continue;
            const double expected = brute_force_depth(all, angle);
            EXPECT_NEAR(list_depth(volume, angle), expected, 1e-3 * std::max(1.0, expected))
                << "scene " << scene << " angle " << angle;
        }
    }
    EXPECT_TRUE(trouble.lines.empty()) << trouble.lines.size() << " trouble reports, first " << trouble.lines[0];
}

TEST(ShadowVolume, TroubleIsReportedOnItsChannelWhichIsOnFromTheStart)
{
    channel_messages trouble("shadow_volume");
    shadow_volume volume;
    add(volume, border(-40, -30, 40, 30), true);
    // Points whose lengths say they cross the border while their positions
    // do not: the crossing falls outside the edge, and the merge goes on.
    polar_point a, b;
    a.set(vec2(-10, 35));
    b.set(vec2(-20, 36));
    a.length = 1;
    b.length = 100;
    volume.add_shadow_edge(a, b, false);
    ASSERT_EQ(trouble.lines.size(), 1u);
    EXPECT_EQ(trouble.lines[0], "Problem!");
}

// Drawing, on the GL recorder with a canvas whose matrices are the identity,
// so the positions reach GL unchanged.
TEST(ShadowVolumeDrawing, ShadowsAreOneRunOfBlackQuadsOutToTheRadius)
{
    shadow_volume volume;
    add(volume, border(-40, -30, 40, 30), true);
    volume.add_edge(vec2(-10, 10), vec2(-10, -10), false);
    test::gl_recorder gl;
    canvas C;
    const vec2 viewer(100, 200);
    volume.render_shadows(C, viewer, 500);

    EXPECT_EQ(gl.count(gl_entry::glBegin), 1u);
    EXPECT_EQ(gl.count(gl_entry::glEnd), 1u);
    ASSERT_EQ(gl.of(gl_entry::glColor4f).size(), 1u);
    EXPECT_TRUE(gl.of(gl_entry::glColor4f)[0].is(gl_entry::glColor4f, 0, 0, 0, 1));
    EXPECT_TRUE(gl.of(gl_entry::glBegin)[0].is(gl_entry::glBegin, GL_QUADS));
    const std::vector<vec2> corners = gl.vertices();
    ASSERT_EQ(corners.size(), 4 * volume.edges().size());
    for(uint32_t i = 0; i < volume.edges().size(); i++)
    {
        const shadow_volume::shadow_edge& e = volume.edges()[i];
        EXPECT_EQ(corners[4 * i], viewer + e.start.point);
        EXPECT_EQ(corners[4 * i + 1], viewer + e.end.point);
        EXPECT_NEAR((corners[4 * i + 2] - viewer).len(), 500, 1e-3);
        EXPECT_NEAR((corners[4 * i + 3] - viewer).len(), 500, 1e-3);
        EXPECT_NEAR((corners[4 * i + 3] - viewer).dot(e.start.perp), 0, 1e-3);
    }
}

TEST(ShadowVolumeDrawing, OutlineConnectsNeighboursAtDifferentDistances)
{
    shadow_volume volume;
    add(volume, border(-40, -30, 40, 30), true);
    canvas C;
    {
        // The border alone meets itself everywhere, also across angle 0.
        test::gl_recorder gl;
        volume.render(C, vec2());
        EXPECT_EQ(gl.count(gl_entry::glBegin), 1u);
        EXPECT_TRUE(gl.of(gl_entry::glBegin)[0].is(gl_entry::glBegin, GL_LINES));
        EXPECT_EQ(gl.vertices().size(), 2 * volume.edges().size());
    }
    // A wall left of the viewer: the border ends where the wall starts, at
    // another distance, and starts again where the wall ends.
    volume.add_edge(vec2(-10, 10), vec2(-10, -10), false);
    test::gl_recorder gl;
    volume.render(C, vec2());
    const std::vector<vec2> points = gl.vertices();
    EXPECT_EQ(points.size(), 2 * (volume.edges().size() + 2));
    std::vector<vec2> connectors;
    bool connector_colour = false;
    for(const test::gl_call& call : gl.calls)
    {
        if(call.entry == gl_entry::glColor4f)
        {
            connector_colour = call.is(gl_entry::glColor4f, 0.2f, 0.2f, 0.7f, 1.0f);
            EXPECT_TRUE(connector_colour || call.is(gl_entry::glColor4f, 0.5f, 0.5f, 1.0f, 1.0f)) << call.text();
        }
        if(call.entry == gl_entry::glVertex2f && connector_colour)
            connectors.push_back(vec2(float(call.args[0]), float(call.args[1])));
    }
    ASSERT_EQ(connectors.size(), 4u);
    EXPECT_NEAR(connectors[0].x, -30, 1e-4); // from the border above the wall
    EXPECT_NEAR(connectors[0].y, 30, 1e-4);
    EXPECT_NEAR(connectors[1].x, -10, 1e-4); // to the wall's start
    EXPECT_NEAR(connectors[2].x, -10, 1e-4); // from the wall's end
    EXPECT_NEAR(connectors[3].y, -30, 1e-4); // back to the border below
}

TEST(ShadowVolumeDrawing, AnEmptyVolumeDrawsNoOutline)
{
    shadow_volume volume;
    test::gl_recorder gl;
    canvas C;
    volume.render(C, vec2());
    EXPECT_EQ(gl.count(gl_entry::glVertex2f), 0u);
}
