/*
 * Turns a byte range into lowercase hexadecimal text in a newly made buffer, two digits per byte,
 * high nibble first, ending with a zero byte.
 */
#include "core/hex_dump.h"

#include "core/core_assert.h"
#include "core/memory_functions.h"

namespace orvane
{

ref_ptr<byte_buffer> buffer_encode_base_16(const void* bytes, uint32_t length)
{
    // Twice the length and the terminator must fit the buffer's 32-bit size.
    constexpr uint32_t max_encoded_length = 0x7FFFFFFE;
    core_assert(length <= max_encoded_length);
    static const char digits[] = "0123456789abcdef";
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // Length 3 gives a buffer of 7 bytes: six digits and the terminating zero.
    ref_ptr<byte_buffer> text = new(__FILE__, __LINE__) byte_buffer(2 * length + 1);
    uint8_t* out = text->get_buffer();
    // Byte 0x3a is written as '3' then 'a'.
    for(uint32_t index = 0; index < length; index++)
    {
        *out++ = uint8_t(digits[data[index] >> 4]);
        *out++ = uint8_t(digits[data[index] & 0xF]);
    }
    *out = 0;
    return text;
}

} // namespace orvane
