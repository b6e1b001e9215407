#pragma once
// A stand-in for the connection layer in codec tests: a replicated-object
// base with three game-like classes, and a connection whose string table,
// compression switch and replicant table the test sets directly.

#include "core/codec_connection.h"
#include "core/base_type_io.h"
#include "core/indexed_string.h"
#include "core/ref_object.h"

#include <map>
#include <vector>

namespace orvane
{
class net_object : public ref_object
{
};
} // namespace orvane

namespace codec_test
{

struct GameObject : orvane::net_object
{
};
struct Ship : GameObject
{
};
struct GoalZone : GameObject
{
};

struct fake_connection : orvane::codec_connection
{
    static constexpr uint32_t slot_bits = 10;

    bool has_string_table() const override { return string_table; }

    // A slot number only: the test table holds every string it has seen.
    void write_indexed_string(orvane::bit_stream& stream, const orvane::indexed_string& text) override
    {
        uint32_t slot = 0;
        while(slot < slots.size() && slots[slot] != text)
            slot++;
        if(slot == slots.size())
            slots.push_back(text);
        stream.write_integer(slot, slot_bits);
    }

    bool read_indexed_string(orvane::bit_stream& stream, orvane::indexed_string& text) override
    {
        const uint32_t slot = stream.read_integer(slot_bits);
        if(slot >= slots.size())
            return orvane::fail_read(stream, "empty slot");
        text = slots[slot];
        return true;
    }

    bool compressing_points() const override { return compressing; }
    orvane::vec2 get_compression_point() const override { return compression_point; }

    uint32_t get_replicant_index(orvane::net_object* object) override
    {
        for(const auto& [index, replicant] : replicants)
            if(replicant == object)
                return index;
        return no_replicant_index;
    }

    orvane::net_object* resolve_replicant(uint32_t index) override
    {
        const auto found = replicants.find(index);
        return found == replicants.end() ? nullptr : found->second;
    }

    bool string_table = false;
    std::vector<orvane::indexed_string> slots;
    bool compressing = false;
    orvane::vec2 compression_point;
    std::map<uint32_t, orvane::net_object*> replicants;
};

} // namespace codec_test
