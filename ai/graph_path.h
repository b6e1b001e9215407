#pragma once
// GraphPath: a designer's hint path for the bots, a line of points through
// the level that planning may route along (AINavGraph::collectHintPaths).
// An invisible item at the origin that never collides, is never drawn and
// is never sent to clients; only the bots' level start looks for it, by its
// type mask alone.
//
// Level line: "GraphPath x1 y1 x2 y2 ..." in grid units; an unpaired last
// word is ignored, and fewer than two words give a path without points.
//
// Lifetime: per level. Main thread only.

#include "core/array.h"
#include "game/item.h"

namespace orvane
{

class GraphPath : public Item
{
public:
    GraphPath();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void processArguments(int32_t argc, const char** argv) override;
    void renderItem(const vec2& position) override {}

    // World units, in the line's order.
    const array<vec2>& getPoints() const { return mPoints; }

private:
    array<vec2> mPoints;
};

} // namespace orvane
