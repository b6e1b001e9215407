#pragma once
// The seam through which vector models learn how wide the window's viewport
// is. A stroke flagged ScaleStrokeWithViewport keeps its width relative to
// the 800-unit canvas: it is drawn at width x viewport width / canvas width.
// The screen framework, which owns the window and its 4:3 letterboxed
// viewport, installs the query; until then the viewport counts as exactly
// the canvas's width, so such strokes keep their width from the file.
//
// Main thread only, like all drawing.

namespace orvane
{

// The width of the canvas every screen draws on, in canvas units.
constexpr float model_canvas_width = 800;

// The current viewport width in window pixels.
using ViewportWidthQuery = float (*)();

// Installs query; null puts the default back.
void setModelViewportQuery(ViewportWidthQuery query);
// What the installed query answers.
float getModelViewportWidth();

} // namespace orvane
