#pragma once
// Strings in the stroke font, on the canvas's 800 x 600 screen mapping
// (x right, y down), at a glyph height: a text's position is the top-left
// corner of its cell and its size the cell's height in canvas units. The
// font's units are scaled by size / 120 in both directions and its y axis
// is flipped, so the baseline lies on the bottom edge of the cell and
// capitals fill 100 / 120 of it.
//
// Widths follow two rules that callers rely on: a string's width sums the
// glyphs' integer advances (StrokeFont::strokeWidth), then scales and
// truncates, so it can run a little short of the float advances the drawing
// uses; a single character's width is the float scaled integer advance.
//
// The screens reach these through UserInterface's text operations; the
// drawing layer's own tests use them directly. Main thread only.

namespace orvane
{

class canvas;

// Pushes the model-view, translates by (x, y + size), scales by
// (size / 120, -size / 120), draws each character at the running float
// advance, and pops: the stack is left as it was found.
void drawStrokeText(canvas& C, int x, int y, int size, const char* text);

// The width of the first n characters (all of them when n is 0, and never
// past the terminator): the sum of their integer advances times size / 120,
// in single precision, truncated. A negative size measures 0.
unsigned strokeTextWidth(int size, const char* text, unsigned n = 0);

// size x the integer advance of c / 120, not truncated.
float strokeCharWidth(int size, char c);

} // namespace orvane
