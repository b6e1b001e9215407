#pragma once
// Darkens what is drawn so far: a black quad of the given alpha over the
// whole canvas, alpha-blended, with blending off again afterwards. Screens
// drawn over the game use it. Main thread only.

namespace orvane
{

void dimCanvas(float alpha);

} // namespace orvane
