#pragma once
// Byte streams: the abstract Stream turns two raw operations (read bytes,
// write bytes) into typed readers and writers. Every multi-byte value is
// little-endian in the stream. Vector-model files and 2-D matrices are read
// through it; network and journal data use bit streams instead.
//
// Every typed operation returns true on success. A read whose bytes are not
// all there (end of data, nothing open) returns false and leaves its target
// as it was, so a caller may read a run of fields and check each result, or
// stop at the first false.

#include "core/color.h"

#include <cstdint>

namespace orvane
{

class Stream
{
public:
    // Optional abilities of a stream. No stream grants any today.
    enum Capability : uint32_t
    {
        CapabilityRead = 0x1,
        CapabilityWrite = 0x2,
        CapabilitySeek = 0x4,
    };

    // A string's length byte limits it to this many characters; readString's
    // buffer holds them and the terminating zero.
    static constexpr uint32_t max_string_length = 255;
    static constexpr uint32_t string_buffer_size = max_string_length + 1;

    virtual ~Stream();

    // Reads exactly size bytes into buffer; false when they are not all there.
    virtual bool _read(uint32_t size, void* buffer) = 0;
    // Writes exactly size bytes from buffer; false when they were not all written.
    virtual bool _write(uint32_t size, const void* buffer) = 0;
    virtual bool hasCapability(Capability capability) const = 0;
    // The current byte offset.
    virtual uint32_t getPosition() const = 0;
    // Moves to an absolute byte offset; false when the move failed.
    virtual bool setPosition(uint32_t position) = 0;
    // The total size in bytes.
    virtual uint32_t getStreamSize() = 0;

    // Reads a length byte L, then L characters into buffer (which holds
    // string_buffer_size bytes) and a terminating zero. When the length or
    // the characters are not all there, buffer holds the empty string and
    // the result is false.
    virtual bool readString(char* buffer);
    // Writes the length n of text (0 for null), cut to maxLength and to 255,
    // as one byte, then its first n characters.
    virtual bool writeString(const char* text, uint32_t maxLength = max_string_length);

    bool read(int32_t* value);
    bool read(float* value);
    bool read(unsigned char* value);
    // Any non-zero byte is true.
    bool read(bool* value);
    // Red, green, blue, alpha: one byte each.
    bool read(ColorI* value);
    bool read(uint32_t size, void* buffer) { return _read(size, buffer); }

    bool write(unsigned char value) { return _write(1, &value); }
    bool write(uint32_t size, const void* buffer) { return _write(size, buffer); }
};

} // namespace orvane
