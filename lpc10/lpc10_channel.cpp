// Frame packing: the codes as bit fields one after another (layout in
// lpc10_channel.h).
#include "lpc10/lpc10.h"
#include "lpc10/lpc10_channel.h"
#include "lpc10/lpc10_routines.h"

#include <cstring>

namespace orvane::lpc10
{

// The widths add to 42 bits; with the 7-bit pitch/voicing code and the 5-bit RMS code they make
// the 54 bits of frame_bits.
const int lpcbits[10] = {5, 5, 5, 5, 4, 4, 4, 4, 3, 3};

namespace
{

// RC1..RC4 take 20 bits, so with the first 12 bits a short frame ends exactly at bit 31, which is
// four bytes.
constexpr int short_frame_coefficients = 4;

bool is_short_frame_code(int ipitv)
{
    return ipitv == 0 || ipitv == short_frame_code;
}

// For width 5, value 28 has bit 4 set and becomes 28 - 32 = -4, while value 5 stays 5.
int sign_extend(int value, int width)
{
    const int top = 1 << (width - 1);
    return (value & top) ? value - (top << 1) : value;
}

} // namespace

void pack(int value, int n, unsigned char* bits, int* position)
{
    // Bits above n are dropped, so a negative RC code keeps only its two's-complement low bits.
    for(int i = 0; i < n; i++)
        bits[(*position)++] = (value >> i) & 1;
}

void unpack(const unsigned char* bits, int n, int* value, int* position)
{
    *value = 0;
    for(int i = 0; i < n; i++)
        *value |= (bits[(*position)++] & 1) << i;
}

int chanwr(int ipitv, int irms, const int* irc, unsigned char* bits, int vbr)
{
    memset(bits, 0, frame_bits);
    int position = 0;
    // The silence frame keeps only its 7-bit code; the RMS and RC codes are not written.
    if(vbr && irms < silence_rms_limit)
    {
        pack(silence_code, 7, bits, &position);
        return 1;
    }
    pack(ipitv, 7, bits, &position);
    pack(irms, 5, bits, &position);
    for(int k = 0; k < short_frame_coefficients; k++)
        pack(irc[k], lpcbits[k], bits, &position);
    if(vbr && is_short_frame_code(ipitv))
        return 4;
    for(int k = short_frame_coefficients; k < lpc10_order; k++)
        pack(irc[k], lpcbits[k], bits, &position);
    return 7;
}

void chanrd(int* ipitv, int* irms, int* irc, const unsigned char* bits, unsigned* consumed, int vbr)
{
    int position = 0;
    unpack(bits, 7, ipitv, &position);
    for(int k = 0; k < lpc10_order; k++)
        irc[k] = 0;
    // The silence code counts only at variable rate; at fixed rate 127 is read as an ordinary
    // pitch/voicing code.
    if(vbr && *ipitv == silence_code)
    {
        *ipitv = 0;
        *irms = 0;
        *consumed = 1;
        return;
    }
    unpack(bits, 5, irms, &position);
    int count = lpc10_order;
    *consumed = 7;
    if(vbr && is_short_frame_code(*ipitv))
    {
        count = short_frame_coefficients;
        *consumed = 4;
    }
    for(int k = 0; k < count; k++)
    {
        unpack(bits, lpcbits[k], &irc[k], &position);
        irc[k] = sign_extend(irc[k], lpcbits[k]);
    }
}

} // namespace orvane::lpc10

namespace orvane
{

int vbr_lpc10_frame_length(unsigned char first_byte)
{
    const int ipitv = first_byte & 0x7F;
    if(ipitv == lpc10::silence_code)
        return 1;
    return lpc10::is_short_frame_code(ipitv) ? 4 : 7;
}

} // namespace orvane
