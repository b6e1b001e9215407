#pragma once
// The bit layout of a coded frame. Bit n of a frame is bit (n mod 8) of byte
// (n div 8), counting from the least significant bit; every field is written
// least significant bit first. Reflection-coefficient codes are two's
// complement in their field's width; the other two codes are unsigned.
//
//   bits   field                       bits   field
//   0-6    pitch/voicing code (0..127)  32-35  RC5
//   7-11   RMS code (0..31)             36-39  RC6
//   12-16  RC1                          40-43  RC7
//   17-21  RC2                          44-47  RC8
//   22-26  RC3                          48-50  RC9
//   27-31  RC4                          51-53  RC10   (54, 55: zero)
//
// Lengths at variable rate, known from the first 7 bits:
//   RMS code below 10 -> 1 byte, 0x7F (code 127): silence; decodes as
//                        pitch/voicing 0, RMS 0 and every RC 0.
//   else pitch/voicing code 0 or 126 -> 4 bytes, bits 0-31; RC5..RC10 are 0.
//   else 7 bytes.
// At fixed rate every frame is 7 bytes.

namespace orvane::lpc10
{

constexpr int frame_bits = 54;
constexpr int silence_code = 127;
constexpr int short_frame_code = 126;
constexpr int silence_rms_limit = 10; // RMS codes below this are silence

// Field widths of RC1..RC10.
extern const int lpcbits[10];

// Writes the codes into bits[0..53] (zeroed first) and returns the frame
// length in bytes: 1, 4 or 7 at variable rate, else 7.
int chanwr(int ipitv, int irms, const int* irc, unsigned char* bits, int vbr);
// Reads codes from bits[0..53], sign-extending each RC code by its width, and
// stores the frame length it read (1, 4 or 7; 7 at fixed rate) in consumed.
void chanrd(int* ipitv, int* irms, int* irc, const unsigned char* bits, unsigned* consumed, int vbr);
// Appends the n low bits of value at *position, least significant first.
void pack(int value, int n, unsigned char* bits, int* position);
// Reads n bits at *position into value (unsigned).
void unpack(const unsigned char* bits, int n, int* value, int* position);

} // namespace orvane::lpc10
