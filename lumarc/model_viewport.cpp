/*
 * Keeps one file-local query pointer, starting at and reset to a canvas-width answer, and calls it
 * on request.
 */
#include "lumarc/model_viewport.h"

namespace orvane
{

namespace
{
float canvasWidth()
{
    return model_canvas_width;
}

ViewportWidthQuery installedQuery = canvasWidth;
} // namespace

void setModelViewportQuery(ViewportWidthQuery query)
{
    installedQuery = query ? query : canvasWidth;
}

float getModelViewportWidth()
{
    return installedQuery();
}

} // namespace orvane
