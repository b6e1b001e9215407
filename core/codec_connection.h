#pragma once
// What the value codecs need of the connection a stream is being written for
// or read from (bit_stream::get_connection). The connection layer implements
// it; the codecs of interned strings, compressed points and weak pointers to
// replicated objects call it, and everything else ignores it.
//
// Both ends of a connection must give the same answers for one packet: the
// same choice of string table, the same compression switch and point, and
// replicant indexes that name the same object on either side.

#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

class bit_stream;
class indexed_string;
class net_object;

class codec_connection
{
public:
    // get_replicant_index's answer for an object the peer does not have.
    static constexpr uint32_t no_replicant_index = 0xFFFFFFFF;

    virtual ~codec_connection() = default;

    // Interned strings. When the connection keeps a string table, the two
    // calls below carry every indexed_string on it; otherwise they are never
    // called and the text is sent counted.
    virtual bool has_string_table() const = 0;
    virtual void write_indexed_string(bit_stream& stream, const indexed_string& text) = 0;
    // True with text set to the string read. A slot that names nothing is a
    // failed read: the table raises the stream's error, leaves text as it was
    // and returns false.
    virtual bool read_indexed_string(bit_stream& stream, indexed_string& text) = 0;

    // Whether positions in the current packet travel relative to the
    // compression point (a world position), and that point.
    virtual bool compressing_points() const = 0;
    virtual vec2 get_compression_point() const = 0;

    // The index of a replicated object on this connection, or
    // no_replicant_index while the peer does not have it.
    virtual uint32_t get_replicant_index(net_object* object) = 0;
    // The local object the peer calls index, or null.
    virtual net_object* resolve_replicant(uint32_t index) = 0;
};

} // namespace orvane
