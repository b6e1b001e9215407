// Creation, starting values and release of the encoder and decoder records.
#include "lpc10/lpc10.h"
#include "lpc10/lpc10_routines.h"

#include <cstdlib>
#include <cstring>

namespace orvane
{

lpc10_encoder_state* create_lpc10_encoder_state()
{
    return static_cast<lpc10_encoder_state*>(malloc(sizeof(lpc10_encoder_state)));
}

void init_lpc10_encoder_state(lpc10_encoder_state* st)
{
    // Zeroing first gives every field not set below its starting value of 0.
    memset(st, 0, sizeof(*st));
    st->vwin[2][0] = lpc10::window_first;
    st->vwin[2][1] = lpc10::window_last;
    st->awin[2][0] = lpc10::window_first;
    st->awin[2][1] = lpc10::window_last;
    // The slope pointers start 8 entries apart, the spacing between their 8- and 16-back
    // positions.
    st->l2ptr1 = 1;
    st->l2ptr2 = 9;
    st->d = 1.0f;
    st->dither = 20.0f;
    st->fbve = 3000.0f;
    st->lbve = 3000.0f;
    // Each chained assignment sets the current, previous and smoothed estimate to the same value.
    st->fbue = st->ofbue = st->sfbue = 187.0f;
    st->lbue = st->olbue = st->slbue = 93.0f;
    st->snr = 1024.0f;
}

void destroy_lpc10_encoder_state(lpc10_encoder_state* st)
{
    free(st);
}

lpc10_decoder_state* create_lpc10_decoder_state()
{
    return static_cast<lpc10_decoder_state*>(malloc(sizeof(lpc10_decoder_state)));
}

void init_lpc10_decoder_state(lpc10_decoder_state* st)
{
    memset(st, 0, sizeof(*st));
    st->iptold = 60;
    // A buflen of 180, with the buffer zeroed by the memset, means synthesis starts with one frame
    // of silence queued.
    st->buflen = lpc10::frame_length;
    st->rmso = 1.0f;
    st->first = 1;
}

void destroy_lpc10_decoder_state(lpc10_decoder_state* st)
{
    free(st);
}

} // namespace orvane
