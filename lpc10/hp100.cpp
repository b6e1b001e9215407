// The 100 Hz high-pass at the front of the analysis: two second-order
// sections in direct form II, numerators (1, -2, 1), then a fixed gain.
#include "lpc10/lpc10_routines.h"

#include <cmath>

namespace orvane::lpc10
{

void hp100(float* speech, lpc10_encoder_state* st)
{
    float z11 = st->z11, z21 = st->z21, z12 = st->z12, z22 = st->z22;
    for(int i = 0; i < frame_length; i++)
    {
        const float w1 = speech[i] + 1.859076f * z11 - 0.8648249f * z21;
        const float y1 = w1 - 2.0f * z11 + z21;
        z21 = z11;
        z11 = w1;
        const float w2 = y1 + 1.935715f * z12 - 0.9417004f * z22;
        const float y2 = w2 - 2.0f * z12 + z22;
        z22 = z12;
        z12 = w2;
        speech[i] = 0.902428f * y2;
    }
    // After long silence the memories sink towards denormal numbers, which
    // are slow and leave nothing audible: let them rest at zero.
    auto settle = [](float z) { return std::fabs(z) < 1e-20f ? 0.0f : z; };
    st->z11 = settle(z11);
    st->z21 = settle(z21);
    st->z12 = settle(z12);
    st->z22 = settle(z22);
}

} // namespace orvane::lpc10
