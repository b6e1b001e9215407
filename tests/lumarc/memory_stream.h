#pragma once
// memory_stream: a Stream over bytes in memory, for building model files in
// tests, benchmarks and fuzz targets and reading them back. Reads stop at
// the end of the bytes; writes append at the end.

#include "lumarc/stream.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace orvane::test
{

class memory_stream : public Stream
{
public:
    memory_stream() = default;
    explicit memory_stream(std::vector<uint8_t> bytes_) : bytes(std::move(bytes_)) {}
    memory_stream(const uint8_t* data, size_t size) : bytes(data, data + size) {}

    bool _read(uint32_t size, void* buffer) override
    {
        if(size > bytes.size() - position)
            return false;
        if(size)
            memcpy(buffer, bytes.data() + position, size);
        position += size;
        return true;
    }
    bool _write(uint32_t size, const void* buffer) override
    {
        const uint8_t* data = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), data, data + size);
        return true;
    }
    bool hasCapability(Capability) const override { return false; }
    uint32_t getPosition() const override { return uint32_t(position); }
    bool setPosition(uint32_t to) override
    {
        if(to > bytes.size())
            return false;
        position = to;
        return true;
    }
    uint32_t getStreamSize() override { return uint32_t(bytes.size()); }

    std::vector<uint8_t> bytes;
    size_t position = 0; // the next byte read
};

} // namespace orvane::test
