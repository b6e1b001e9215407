#pragma once
// Barrier: one straight segment of a level's walls. A wall line of the level
// (a width and a polyline) or a void line (the outline of an open region cut
// out of the rock, width -1) becomes a chain of barriers: each blocks moving
// objects and lines of sight through its collision quad, a rectangle along
// the segment as wide as the wall (1 unit, wound the other way, for a void).
// Neighbouring segments reach past their shared joint so that their quads
// meet at the outer corner.
//
// Barriers are never replicated: the server builds them from its level file,
// each client from the same point lists the game type sends it, so both
// sides collide against the same walls. On a client the outlines also go to
// the client game's drawn walls.
//
// Lifetime: made by constructBarriers into a game, freed with the level's
// objects. Main thread only.

#include "core/array.h"
#include "core/vector_math.h"
#include "game/game_object.h"

#include <cstdint>

namespace orvane
{

class Barrier : public GameObject
{
public:
    // The extension at a joint shrinks by this much, so that neighbouring
    // quads overlap by a hair instead of leaving a gap.
    static constexpr float joint_overlap = 0.01f;
    // Joints that turn back further than this dot product are not extended.
    static constexpr double sharp_turn_dot = -0.01;
    // The width that marks a void segment.
    static constexpr float void_width = -1.0f;

    // A segment from start to end (world units); width in world units, or
    // void_width.
    Barrier(const vec2& start, const vec2& end, float width);

    type_record* get_type_record() const override { return get_global_type_record(this); }
    // No fields and no class index: barriers never travel as objects.
    static void register_class(type_database& db);

    // Walls are drawn before the objects.
    int32_t getRenderSortValue() override { return -1; }
    // Layer 0: the quad filled in the floor's colour; layer 1: the outline.
    // Client only, on the objects' canvas.
    using GameObject::render;
    void render(uint32_t layer) override;
    // The four corners of the collision quad, made once with the barrier.
    bool getCollisionPoly(array<vec2>& polygon) override;
    const vec2* getCollisionQuad() const { return mQuad; }
    // Solid to whatever hits it.
    bool collide(GameObject* other) override { return true; }

    // ---- Building walls ---------------------------------------------------------------
    // Builds the segments of one wall or void line in game: points holds x, y
    // pairs in world units (an unpaired last number is ignored), width the
    // wall's width or a negative value for a void. Fewer than two points
    // build nothing; a list or width that is not finite, or whose joints,
    // lengths or widths overflow, is refused with a log line (false). In a
    // client game the outline also goes to the drawn walls.
    static bool constructBarriers(Game* game, const array<float>& points, float width);
    // Appends the two ends of every segment of the polyline to out. A list
    // whose first and last points are equal is closed: its joints all wrap
    // around; an open list's free ends are flat.
    static void constructBarrierPoints(const array<vec2>& points, float width, array<vec2>& out);
    // Over a closed list (the last point equal to the first): the sum of
    // (x[i+1] - x[i]) * (y[i] + y[i+1]) is at least 0.
    static bool is_clockwise(const array<vec2>& points);
    static void reverse_winding(array<vec2>& points);

    // ---- The drawn outline ------------------------------------------------------------
    // The outline of the quad without the parts inside other barriers' quads,
    // as pairs of points; built once, when the barrier change index differs
    // from the one it was built for.
    void updateRenderLines();
    const array<vec2>& getRenderLines() const { return mRenderLines; }
    // Removes from the render lines the parts that lie inside the convex
    // polygon (edges included).
    void clipRenderLinesToPoly(const array<vec2>& polygon);
    // Process-wide, starting at 1; a change makes every barrier rebuild its
    // render lines.
    static int32_t& GetBarrierChangeIndex();

    const vec2& getStart() const { return mStart; }
    const vec2& getEnd() const { return mEnd; }
    float getWidth() const { return mWidth; }

private:
    vec2 mStart;
    vec2 mEnd;
    float mWidth;
    // The collision quad: walls never move, so it is made at construction
    // and every wall check reads it as it is.
    vec2 mQuad[4];
    // 0 until the render lines are first built.
    int32_t mCachedChangeIndex = 0;
    array<vec2> mRenderLines;
};

} // namespace orvane
