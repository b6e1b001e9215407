/*
 * Lays a black quad of the given alpha over the full canvas through UIGlobals' drawing context.
 */
#include "ui/dim_canvas.h"

#include "lumarc/canvas.h"
#include "vantel/ui_globals.h"

namespace orvane
{

void dimCanvas(float alpha)
{
    UIGlobals& ui = UIGlobals::get();
    const float width = float(ui.canvasWidth);
    const float height = float(ui.canvasHeight);
    const vec2 corners[4] = {vec2(0, 0), vec2(width, 0), vec2(width, height), vec2(0, height)};
    ui.C.set_blend_mode(blend_mode_alpha);
    ui.C.colorf(0, 0, 0, alpha);
    ui.C.draw_poly(corners, 4);
    // Blending is left off for whatever draws next.
    ui.C.set_blend_mode(blend_mode_off);
}

} // namespace orvane
