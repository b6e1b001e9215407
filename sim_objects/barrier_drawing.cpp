// A wall segment on the client: its quad filled with the floor's dark blue
// under everything (layer 0), and its outline, without the parts hidden
// inside neighbouring segments, in blue (layer 1), on the objects' canvas. The filled wall mesh is
// the client game's and comes after every object.
#include "game/object_drawing.h"
#include "lumarc/canvas.h"
#include "sim_objects/barrier.h"

namespace orvane
{

void Barrier::render(uint32_t layer)
{
    canvas& C = objectCanvas();
    if(layer == 0)
    {
        array<vec2> quad;
        getCollisionPoly(quad);
        C.colorf(0, 0, 0.15f, 1);
        C.draw_poly(&quad[0], quad.size());
    }
    else if(layer == 1)
    {
        updateRenderLines();
        C.colorf(0, 0, 1, 1);
        for(uint32_t i = 0; i + 1 < mRenderLines.size(); i += 2)
            C.draw_line(mRenderLines[i], mRenderLines[i + 1]);
    }
}

} // namespace orvane
