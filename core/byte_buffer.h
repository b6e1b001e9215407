#pragma once
// A reference-counted block of bytes with a size: the payload of journal
// records, worker-queue requests and results, remote-call byte arguments, key
// material and voice data. Made with new and held through ref_ptr<byte_buffer>;
// the last reference deletes it. It passes between threads only as a request
// or result of the worker queue.

#include "core/ref_object.h"

#include <cstdint>

namespace orvane
{

class byte_buffer : public ref_object
{
public:
    // size bytes, not initialised.
    explicit byte_buffer(uint32_t size);
    // A copy of the size bytes at data.
    byte_buffer(const uint8_t* data, uint32_t size);
    // A copy of the text with its terminating zero: the size is its length + 1.
    explicit byte_buffer(const char* text);
    ~byte_buffer() override;
    // The bytes belong to one buffer only.
    byte_buffer(const byte_buffer&) = delete;
    byte_buffer& operator=(const byte_buffer&) = delete;

    uint8_t* get_buffer() { return buffer; }
    const uint8_t* get_buffer() const { return buffer; }
    uint32_t get_buffer_size() const { return buffer_size; }

    // Keeps the contents up to the smaller size. Only growing reallocates (new
    // bytes are not initialised); shrinking keeps the block and its capacity.
    void resize(uint32_t size);

private:
    uint8_t* buffer;      // guarded-heap block
    uint32_t buffer_size; // valid bytes
};

} // namespace orvane
