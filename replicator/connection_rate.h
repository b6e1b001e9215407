#pragma once
// Rate control of one connection: the limits each side announces, the packet
// size and period the two announcements allow, the rate block that carries a
// side's limits in its data packets, the receive-delay byte, and the send
// credit that spaces data packets at the negotiated period.
//
// Wire form of the rate block and receive delay, at the start of every data
// packet's payload (bits in stream order):
//
//   1   rate changed
//   -- only when set --
//   16  maximum receive bandwidth, bytes per second, 0..65535
//   16  maximum send bandwidth, bytes per second, 0..65535
//   11  minimum receive period − 1, milliseconds 1..2048 (written up to 2047)
//   11  minimum send period − 1, milliseconds 1..2048 (written up to 2047)
//   --
//   8   receive delay: min(ms since this side last read a packet, 2047) >> 3
//
// Plain values; main thread only.

#include "core/time.h"

#include <cstdint>

namespace orvane
{

class bit_stream;

// The four limits one side announces.
struct connection_rate
{
    static constexpr uint32_t default_period_ms = 200;
    static constexpr uint32_t default_bandwidth = 2500;
    // What the rate block can carry. Periods travel as value − 1 in 11 bits,
    // so a reader can meet 2048; a writer keeps to 2047.
    static constexpr uint32_t max_bandwidth = 65535;
    static constexpr uint32_t min_period_ms = 1;
    static constexpr uint32_t max_written_period_ms = 2047;
    static constexpr uint32_t max_read_period_ms = 2048;

    uint32_t min_packet_send_period = default_period_ms;   // ms
    uint32_t min_packet_recv_period = default_period_ms;   // ms
    uint32_t max_send_bandwidth = default_bandwidth;       // bytes per second
    uint32_t max_recv_bandwidth = default_bandwidth;       // bytes per second

    // True when every value fits the rate block.
    bool is_writable() const;
    // Writes the four values in the rate block's order; is_writable() must hold.
    void write(bit_stream& stream) const;
    // Reads the four values; on a stream that ran short the error flag is set
    // and the values read are not to be used.
    void read(bit_stream& stream);
};

// What the two announcements allow one side to send.
struct negotiated_rate
{
    // The largest datagram; a negotiated packet never exceeds it.
    static constexpr uint32_t max_packet_size = 1536;
    // The smallest packet size granted. A peer announcing a receive bandwidth
    // of 0 would otherwise leave packets with room for nothing but headers.
    static constexpr uint32_t min_packet_size = 64;

    uint32_t packet_send_size;   // bytes
    uint32_t packet_send_period; // ms
};

// Period: the larger of the local send minimum and the remote receive
// minimum. Size: the smaller bandwidth times the period, in milliseconds
// (a 32-bit product), × 0.001, truncated, held to min..max_packet_size.
negotiated_rate compute_negotiated_rate(const connection_rate& local, const connection_rate& remote);

// The receive-delay byte and its reading.
struct receive_delay
{
    static constexpr uint32_t max_reported_ms = 2047;

    // The byte for a side that last read a packet at last_receive_time (0:
    // never) and now has time now: min(elapsed, 2047) >> 3; 255 when never.
    static uint32_t encode(time last_receive_time, time now);
    // The peer's report in ms: value × 8 + 4, the middle of its 8-ms step.
    static uint32_t decode(uint32_t value) { return value * 8 + 4; }

    static constexpr uint32_t bit_count = 8;
};

// The spacing of data packets. A send is due once the time since the last
// send plus the saved credit reaches the period; the lateness of each send is
// saved as credit for the next, so the average interval keeps to the period
// when ticks do not divide it. The credit is capped, which bounds the burst
// that follows a stall.
class send_credit
{
public:
    static constexpr int64_t max_credit_ms = 1000;

    // True when a packet may go at now; the credit is then updated as if it
    // went. Time running backwards is taken as no time passing.
    bool take(time now, time last_send_time, uint32_t period_ms);

    int64_t get_credit_ms() const { return _credit_ms; }

private:
    int64_t _credit_ms = 0;
};

} // namespace orvane
