// Frame packing: the bit layout, the variable-rate lengths, and the decoder's
// reading of cut and arbitrary frames.
#include "tests/lpc10/lpc10_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace orvane;
using lpc10::frame_codes;
using lpc10_test::frame_bytes;

namespace
{

// The 7 bytes of a frame of these codes.
frame_bytes bytes_of(const frame_codes& codes, int vbr, int* length)
{
    unsigned char bits[lpc10::frame_bits];
    *length = lpc10::chanwr(codes.ipitv, codes.irms, codes.irc, bits, vbr);
    frame_bytes out(lpc10_max_frame_bytes, 0);
    for(int n = 0; n < lpc10::frame_bits; n++)
        out[n / 8] |= uint8_t(bits[n] << (n % 8));
    return out;
}

frame_codes make_codes(int ipitv, int irms, std::initializer_list<int> rc = {})
{
    frame_codes codes{ipitv, irms, {}};
    int k = 0;
    for(int value : rc)
        codes.irc[k++] = value;
    return codes;
}

bool bit_set(const frame_bytes& bytes, int n)
{
    return (bytes[n / 8] >> (n % 8)) & 1;
}

bool same_codes(const frame_codes& a, const frame_codes& b)
{
    return a.ipitv == b.ipitv && a.irms == b.irms && memcmp(a.irc, b.irc, sizeof(a.irc)) == 0;
}

} // namespace

TEST(Lpc10Packing, GoldenFrames)
{
    int length;
    const frame_bytes voiced = bytes_of(make_codes(19, 20), 1, &length);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(voiced, (frame_bytes{0x13, 0x0A, 0, 0, 0, 0, 0}));

    // RC1 = -1 fills bits 12..16 and nothing else.
    const frame_bytes rc1 = bytes_of(make_codes(19, 20, {-1}), 1, &length);
    for(int n = 12; n <= 16; n++)
        EXPECT_TRUE(bit_set(rc1, n)) << n;
    EXPECT_FALSE(bit_set(rc1, 17));
    EXPECT_EQ(lpc10_test::codes_of(rc1).irc[0], -1);

    // RC10 = -2 is 110 in bits 51..53 (bit 51 lowest).
    const frame_bytes rc10 = bytes_of(make_codes(19, 20, {0, 0, 0, 0, 0, 0, 0, 0, 0, -2}), 1, &length);
    EXPECT_FALSE(bit_set(rc10, 51));
    EXPECT_TRUE(bit_set(rc10, 52));
    EXPECT_TRUE(bit_set(rc10, 53));
    EXPECT_FALSE(bit_set(rc10, 54));
    EXPECT_EQ(lpc10_test::codes_of(rc10).irc[9], -2);

    // Silence is the single byte 0x7F, whatever else the codes hold.
    const frame_bytes quiet = bytes_of(make_codes(40, 9, {3, -4, 5}), 1, &length);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(quiet, (frame_bytes{0x7F, 0, 0, 0, 0, 0, 0}));
}

TEST(Lpc10Packing, FreshEncoderCodesSilenceAsOneByte)
{
    auto encoder = lpc10_test::new_encoder();
    const short zeros[lpc10_samples_per_frame] = {};
    unsigned char out[lpc10_max_frame_bytes];
    memset(out, 0xAA, sizeof out);
    EXPECT_EQ(vbr_lpc10_encode(zeros, out, encoder.get()), 1);
    EXPECT_EQ(frame_bytes(out, out + 7), (frame_bytes{0x7F, 0, 0, 0, 0, 0, 0}));

    // At fixed rate the same silence is a whole frame.
    EXPECT_EQ(lpc10_encode(zeros, out, encoder.get()), 7);
}

TEST(Lpc10Packing, LengthRules)
{
    struct row
    {
        int ipitv, irms, vbr, length;
    };
    const row rows[] = {
        {127, 0, 1, 1}, {0, 9, 1, 1},   {60, 9, 1, 1},   {0, 10, 1, 4},   {126, 31, 1, 4},
        {1, 10, 1, 7},  {2, 10, 1, 7},  {3, 10, 1, 7},   {125, 20, 1, 7}, {127, 0, 0, 7},
        {0, 10, 0, 7},  {126, 31, 0, 7}, {19, 20, 0, 7},
    };
    for(const row& r : rows)
    {
        int length;
        const frame_bytes bytes = bytes_of(make_codes(r.ipitv, r.irms, {1, 2, 3, 4, 5, 6, 7, 1, 2, 1}), r.vbr, &length);
        EXPECT_EQ(length, r.length) << r.ipitv << " " << r.irms << " vbr " << r.vbr;
        // The decoder knows the length from the first 7 bits alone.
        unsigned char bits[lpc10::frame_bits];
        for(int n = 0; n < lpc10::frame_bits; n++)
            bits[n] = bit_set(bytes, n);
        frame_codes read;
        unsigned consumed = 0;
        lpc10::chanrd(&read.ipitv, &read.irms, read.irc, bits, &consumed, r.vbr);
        EXPECT_EQ(int(consumed), r.length) << r.ipitv << " " << r.irms << " vbr " << r.vbr;
        for(int n = 8 * r.length; n < 56; n++)
            EXPECT_FALSE(bit_set(bytes, n)) << "bit " << n << " past a frame of " << r.length;
    }
}

TEST(Lpc10Packing, ReadingBackGivesTheCodesWritten)
{
    std::mt19937 generator(7);
    auto in_range = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(generator); };
    for(int trial = 0; trial < 20000; trial++)
    {
        // At variable rate a code of 127 means silence, so none is coded.
        const int vbr = trial & 1;
        frame_codes codes{in_range(0, vbr ? 126 : 127), in_range(0, 31), {}};
        for(int k = 0; k < lpc10_order; k++)
            codes.irc[k] = in_range(-(1 << (lpc10::lpcbits[k] - 1)), (1 << (lpc10::lpcbits[k] - 1)) - 1);
        int length;
        const frame_bytes bytes = bytes_of(codes, vbr, &length);

        // What a frame of that length can carry.
        frame_codes expected = codes;
        if(length == 1)
            expected = make_codes(0, 0);
        if(length == 4)
        {
            for(int k = 4; k < lpc10_order; k++)
                expected.irc[k] = 0;
        }
        const frame_codes read = lpc10_test::codes_of(frame_bytes(bytes.begin(), bytes.begin() + length), vbr);
        ASSERT_TRUE(same_codes(read, expected)) << "trial " << trial;
        if(!vbr)
        {
            ASSERT_TRUE(same_codes(read, codes)) << "trial " << trial;
        }
    }
}

TEST(Lpc10Packing, DecoderTakesEveryFrameAndReportsItsFullLength)
{
    auto decoder = lpc10_test::new_decoder();
    short out[lpc10_samples_per_frame];
    unsigned consumed = 0;

    // Exactly the bytes given, on the heap, so a read past them is caught.
    const auto decode = [&](frame_bytes bytes, int vbr) {
        std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size() ? bytes.size() : 1]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        consumed = 99;
        EXPECT_EQ(lpc10_decode_int(exact.get(), int(bytes.size()), out, decoder.get(), &consumed, vbr), 180);
        return consumed;
    };
    EXPECT_EQ(decode({0x00, 0x00, 0x00, 0x00}, 1), 4u);
    EXPECT_EQ(decode({0x7F}, 1), 1u);
    EXPECT_EQ(decode({0x13}, 1), 7u); // cut short: the missing bits read as zero
    EXPECT_EQ(decode({0x7E, 0xFF}, 1), 4u);
    EXPECT_EQ(decode({0x7F}, 0), 7u);
    EXPECT_EQ(decode({}, 1), 4u);
    EXPECT_EQ(decode({0x13, 0x0A, 1, 2, 3, 4, 5, 6, 7}, 1), 7u);
}
