#pragma once
// Falloff textures: soft circular or bar-shaped glows generated from a ramp
// function, with no image file.
//
// A ramp maps a distance x from the glow's centre, in texels, to an
// intensity; half_size is half the texture's side (integer division, as a
// float) and p the ramp's parameter. Intensities are nominally 0..1; bytes
// are clamped to 0..255 (a ramp's 0 / 0, NaN, gives 0).

#include "core/array.h"
#include "core/ref_object.h"
#include "lumarc/texture_manager.h"

namespace orvane
{

using FalloffRamp = float (*)(float x, float half_size, float p);

// The ramps, all single precision. The comment gives x <= p | x > p; the
// number is the ramp type of model files.
// 0: 1 | 1 - (x - p) / (half_size - p)
float linearRampCallback(float x, float half_size, float p);
// 1: cos((x - p) / (half_size - p) * pi / 2) for every x
float cosRampCallback(float x, float half_size, float p);
// 2: 1 - exp((x / half_size) * (p + 1) - p) / e for every x (the division
// by e and the subtraction in double precision)
float expRampCallback(float x, float half_size, float p);
// 3: 1 | 0.35 * (1 - x / half_size)
float particleRampCallback(float x, float half_size, float p);
// 4: 1 | 0.35 * (1 - (x - p) / (half_size - p))
float trailRampCallback(float x, float half_size, float p);
// 5: 1 | 0.35 * (1 - x / half_size)
float repairLineRampCallback(float x, float half_size, float p);
// 6: 1 | 0.65 * (1 - x / half_size)
float repairCircleRampCallback(float x, float half_size, float p);
// Not in model files: x / p | 1 - (x - p) / (half_size - p), rising from 0
// at the centre to 1 at p and falling to 0 at half_size.
float sawtoothRampCallback(float x, float half_size, float p);

// size x size intensities, row-major (column index fastest), all starting at
// 0, with h = size / 2 and the glow's centre between pixels h - 1 and h
// (pixel h + k lies at distance k):
// - bar (radial false): row 0 gets ramp(i) at columns h - i and h + i for
//   i < h, and every row is a copy of row 0; column 0 stays 0;
// - radial: the circle of radius h - 1 is walked over one octant, each ramp
//   value mirrored to the eight symmetric pixels; pixels outside it stay 0.
array<float> constructFalloffIntensities(unsigned size, float p, FalloffRamp ramp, bool radial);

// A size x size GL_RGBA texture of the intensities, each as the byte
// g = intensity clamped to 0..1, times 255, truncated: texels (g, g, g, g)
// when grey, else white with alpha g.
ref_ptr<TextureObject> createFalloffTextureRGBA(unsigned size, float p, FalloffRamp ramp, bool radial, bool grey);

} // namespace orvane
