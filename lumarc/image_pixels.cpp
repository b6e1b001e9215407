/*
 * Converts decoded pixel rows into byte-ordered channels, with each row padded to 4 bytes.
 * repack_image checks the sizes, then for each row either copies three-byte pixels unchanged or
 * unpacks each 32-bit value with the shifts that shifts_of gives for its layout.
 */
#include "lumarc/image_pixels.h"

#include <GL/gl.h>
#include <cstring>

namespace orvane
{

namespace
{
// Where each channel sits in a packed 32-bit pixel; alpha_shift -1 means the
// pixel has no alpha and gets 255.
struct channel_shifts
{
    // Shifts count bits from the least significant end of the value as read in host order.
    int red, green, blue, alpha;
};

channel_shifts shifts_of(image_layout layout)
{
    switch(layout)
    {
    case image_layout::abgr8888:
        // Example: the abgr8888 value 0x80FF4020 gives red 0x20, green 0x40, blue 0xFF and alpha
        // 0x80.
        return {0, 8, 16, 24};
    case image_layout::rgba8888:
        return {24, 16, 8, 0};
    case image_layout::argb8888:
        return {16, 8, 0, 24};
    case image_layout::xrgb8888:
        return {16, 8, 0, -1};
    case image_layout::rgb24:
        break;
    }
    // rgb24 gets zero shifts, which are never read because its rows are copied unchanged.
    return {0, 0, 0, 0};
}

uint32_t bytes_per_pixel(image_layout layout)
{
    return layout == image_layout::rgb24 ? 3 : 4;
}

void copy_rgb_row(const uint8_t* source, uint32_t width, uint8_t* target)
{
    memcpy(target, source, size_t(width) * 3);
}

void unpack_row(const uint8_t* source, uint32_t width, const channel_shifts& shifts, uint8_t* target)
{
    for(uint32_t x = 0; x < width; x++, source += 4, target += 4)
    {
        uint32_t value;
        // memcpy reads the value without needing source to be 4-byte aligned.
        memcpy(&value, source, 4);
        target[0] = uint8_t(value >> shifts.red);
        target[1] = uint8_t(value >> shifts.green);
        target[2] = uint8_t(value >> shifts.blue);
        target[3] = shifts.alpha < 0 ? 255 : uint8_t(value >> shifts.alpha);
    }
}
} // namespace

unsigned image_gl_format(image_layout layout)
{
    return layout == image_layout::rgb24 ? GL_RGB : GL_RGBA;
}

bool repack_image(image_layout layout, uint32_t width, uint32_t height, uint32_t pitch, const uint8_t* pixels,
                  array<uint8_t>& out)
{
    out.clear();
    const uint64_t row_bytes = uint64_t(width) * bytes_per_pixel(layout);
    // Rounds up to a multiple of 4: a 5-pixel rgb24 row has 15 bytes and 16 when padded.
    const uint64_t padded_row = (row_bytes + 3) & ~uint64_t(3);
    // Computed in 64 bits, so the product cannot wrap before the comparison.
    if(row_bytes > pitch || padded_row * height > UINT32_MAX)
        return false;
    out.resize(uint32_t(padded_row * height));
    // Width or height zero leaves the buffer empty.
    if(out.is_empty())
        return true; // no pixels: nothing to copy, and no block to copy into
    const channel_shifts shifts = shifts_of(layout);
    for(uint32_t y = 0; y < height; y++)
    {
        const uint8_t* source = pixels + size_t(y) * pitch;
        uint8_t* target = out.begin() + size_t(y) * padded_row;
        // The padding bytes are zeroed so the buffer holds no leftover values.
        memset(target + row_bytes, 0, size_t(padded_row - row_bytes));
        if(layout == image_layout::rgb24)
            copy_rgb_row(source, width, target);
        else
            unpack_row(source, width, shifts, target);
    }
    return true;
}

} // namespace orvane
