/*
 * Implements Stream's typed reads and writes on the two raw virtuals _read and _write. Each reader
 * fetches into a local and copies to the target only after success, and multi-byte numbers are
 * converted from little-endian.
 */
#include "lumarc/stream.h"

#include "core/byte_order.h"

#include <cstring>

namespace orvane
{

Stream::~Stream() = default;

bool Stream::readString(char* buffer)
{
    unsigned char length = 0;
    if(!read(&length) || !_read(length, buffer))
    {
        // A failed character read may have filled part of buffer; clearing the first byte leaves
        // the empty string.
        buffer[0] = 0;
        return false;
    }
    buffer[length] = 0;
    return true;
}

bool Stream::writeString(const char* text, uint32_t maxLength)
{
    size_t length = text ? strlen(text) : 0;
    if(length > maxLength)
        length = maxLength;
    if(length > max_string_length)
        length = max_string_length;
    if(!write((unsigned char)length))
        return false;
    // A zero length writes only the length byte, so a null text is never touched.
    return length == 0 || _write(uint32_t(length), text);
}

bool Stream::read(int32_t* value)
{
    int32_t read_value;
    if(!_read(4, &read_value))
        return false;
    little_endian_to_host(read_value);
    *value = read_value;
    return true;
}

bool Stream::read(float* value)
{
    float read_value;
    if(!_read(4, &read_value))
        return false;
    little_endian_to_host(read_value);
    *value = read_value;
    return true;
}

bool Stream::read(unsigned char* value)
{
    unsigned char byte;
    if(!_read(1, &byte))
        return false;
    *value = byte;
    return true;
}

bool Stream::read(bool* value)
{
    unsigned char byte;
    if(!_read(1, &byte))
        return false;
    *value = byte != 0;
    return true;
}

bool Stream::read(ColorI* value)
{
    unsigned char channels[4];
    if(!_read(4, channels))
        return false;
    value->set(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

} // namespace orvane
