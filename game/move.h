#pragma once
// Move: one tick of a pilot's input. The in-game screen builds one per client
// tick, bots build them for their ships, every game object carries its current
// and last move, and the control protocol sends them delta-coded against the
// previous move. Client and server must simulate exactly the same values, so a
// move is quantised to its wire precision (prepare) before either side uses it.
//
// Wire layout of pack (bit_stream order):
//   1   same as previous (1 when a previous move is given and equal to it)
//   --- only when same-as-previous is 0:
//   4   left     unit floats: value x 15 truncated, read back as n / 15
//   4   right
//   4   up
//   4   down
//   32  angle, the IEEE 754 single (the float codec)
//   1   fire
//   1   module 0
//   1   module 1
//   --- only when the time is written:
//   7   time, 0..127 ms
// A changed move with its time takes 59 bits, a repeated one 8.
//
// Plain copyable data; no destructor.

#include "core/base_type_io.h"
#include "core/bit_stream.h"
#include "core/ranged_values.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

struct Move
{
    // The longest move the wire can carry.
    static constexpr uint32_t max_wire_time = 127;
    // The shortest move a client builds: the program's ticks last at least
    // 10 ms.
    static constexpr uint32_t min_client_time = 10;

    // Thrust toward -x, +x, -y and +y, each 0..1.
    unit_float<4> left = 0.0f;
    unit_float<4> right = 0.0f;
    unit_float<4> up = 0.0f;
    unit_float<4> down = 0.0f;
    // Aim angle in radians, 0 up to 2 pi.
    float angle = 0.0f;
    bool fire = false;
    bool module0 = false;
    bool module1 = false;
    // Milliseconds this move lasts.
    uint32_t time = 32;

    Move() = default;

    // angle = atan2(direction.y, direction.x), moved into 0..2 pi.
    void setAngle(const vec2& direction);

    // Thrust, angle and buttons equal (floats compared exactly); the time is
    // not compared.
    bool isEqualMove(const Move* other) const;

    // Writes the move (layout above); previous may be null. A time above
    // max_wire_time with write_time set is a programming error.
    void pack(bit_stream& stream, const Move* previous, bool write_time) const;
    // Reads what pack wrote. When the stream says "same as previous" the
    // fields are left as they are: the caller copies the previous move in
    // first.
    void unpack(bit_stream& stream, bool read_time);

    // Round trip through the wire form without previous move or time, so
    // every field holds exactly what the peer will see.
    void prepare();

    // A move from a peer may carry any float as its angle; a client only
    // ever sends one in 0..2 pi. A NaN or infinite angle is replaced with
    // fallback (the previous move's angle), and one outside 0..2 pi is
    // wrapped into it; returns true when the angle changed. The server calls
    // this on every move a client sends before the move reaches an object.
    bool holdAngle(float fallback);
    // Whether a client could have sent a move this long: min_client_time up
    // to max_wire_time.
    bool hasClientTime() const { return time >= min_client_time && time <= max_wire_time; }
};

// The Move codec: pack without previous move and without time; unpack the
// same. Both always true (a short stream shows in its error flag).
bool write(bit_stream& stream, const Move& value);
bool read(bit_stream& stream, Move& value);

} // namespace orvane
