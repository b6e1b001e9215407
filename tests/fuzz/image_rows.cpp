// Decoded image rows from outside: an image file's pixels as the decoder
// hands them over (a layout, a size and rows a pitch apart) are repacked for
// GL. The decoders themselves (SDL2_image) are not ours; this is the reader
// of their output. Input layout:
//   [layout u8][width u16][height u16][pitch beyond the row u8][pixel bytes]
// Only inputs that hold every row the pitch describes are handed over, as a
// decoder's surface does. Every repacked pixel must be its source pixel's
// channels in red, green, blue (, alpha) order, every padding byte 0.
#include "lumarc/image_pixels.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>

using namespace orvane;

namespace
{
constexpr image_layout layouts[] = {image_layout::rgb24, image_layout::abgr8888, image_layout::rgba8888,
                                    image_layout::argb8888, image_layout::xrgb8888};

fuzz::bytes seed(uint8_t layout, uint16_t width, uint16_t height, uint8_t extra_pitch)
{
    fuzz::bytes out = {layout, uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
                       extra_pitch};
    const uint32_t pixel = layout == 0 ? 3 : 4;
    for(uint32_t i = 0; i < (width * pixel + extra_pitch) * height; i++)
        out.push_back(uint8_t(i * 31 + 5));
    return out;
}

std::vector<fuzz::bytes> make_seeds()
{
    return {seed(0, 3, 2, 3), seed(0, 5, 3, 0), seed(1, 2, 2, 0), seed(2, 3, 1, 4), seed(3, 1, 4, 8),
            seed(4, 4, 4, 2)};
}

// The expected r, g, b, a of pixel x of a source row.
void expected_pixel(image_layout layout, const uint8_t* row, uint32_t x, uint8_t rgba[4])
{
    if(layout == image_layout::rgb24)
    {
        memcpy(rgba, row + 3 * x, 3);
        return;
    }
    const uint8_t* p = row + 4 * x; // bytes of a little-endian packed value, low first
    switch(layout)
    {
    case image_layout::abgr8888:
        rgba[0] = p[0], rgba[1] = p[1], rgba[2] = p[2], rgba[3] = p[3];
        break;
    case image_layout::rgba8888:
        rgba[0] = p[3], rgba[1] = p[2], rgba[2] = p[1], rgba[3] = p[0];
        break;
    case image_layout::argb8888:
        rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0], rgba[3] = p[3];
        break;
    default:
        rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0], rgba[3] = 255;
        break;
    }
}

void check_rows(image_layout layout, uint32_t width, uint32_t height, uint32_t pitch, const uint8_t* pixels,
                const array<uint8_t>& out)
{
    const uint32_t channels = layout == image_layout::rgb24 ? 3 : 4;
    const uint32_t padded = (width * channels + 3) & ~3u;
    if(out.size() != padded * height)
        abort();
    for(uint32_t y = 0; y < height; y++)
    {
        const uint8_t* target = out.begin() + size_t(y) * padded;
        for(uint32_t x = 0; x < width; x++)
        {
            uint8_t rgba[4];
            expected_pixel(layout, pixels + size_t(y) * pitch, x, rgba);
            if(memcmp(target + x * channels, rgba, channels) != 0)
                abort();
        }
        for(uint32_t i = width * channels; i < padded; i++)
            if(target[i] != 0)
                abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::write_seeds_if_asked(*argc, *argv, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size < 6 || size > 1 << 16)
        return 0;
    const image_layout layout = layouts[data[0] % 5];
    const uint32_t width = data[1] | data[2] << 8, height = data[3] | data[4] << 8;
    const uint32_t channels = layout == image_layout::rgb24 ? 3 : 4;
    const uint32_t pitch = width * channels + data[5];
    const uint8_t* pixels = data + 6;
    const size_t available = size - 6;
    if(uint64_t(pitch) * height > available)
        return 0;

    array<uint8_t> out;
    if(!repack_image(layout, width, height, pitch, pixels, out))
        abort(); // every row fits its pitch
    check_rows(layout, width, height, pitch, pixels, out);
    // A pitch one byte short of a row is refused.
    if(width > 0 && repack_image(layout, width, height, width * channels - 1, pixels, out))
        abort();
    return 0;
}
