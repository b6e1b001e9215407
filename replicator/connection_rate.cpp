/*
 * Packs and unpacks the rate block, derives the packet size and period two announced rates allow,
 * encodes the receive-delay byte and spaces sends with a carried credit. Of these, send_credit
 * alone keeps state from one call to the next.
 */
#include "replicator/connection_rate.h"

#include "core/bit_stream.h"

#include <algorithm>

namespace orvane
{

namespace
{

constexpr uint32_t bandwidth_bits_max = connection_rate::max_bandwidth;
// Periods go as value − 1 in 11 bits.
constexpr uint32_t period_field_max = connection_rate::max_read_period_ms - 1;

void write_period(bit_stream& stream, uint32_t period_ms)
{
    // A period of 1 goes as 0 and 2047 as 2046; read_period adds the 1 back, so the field's top
    // value 2047 reads as 2048.
    stream.write_ranged_uint32(period_ms - 1, 0, period_field_max);
}

uint32_t read_period(bit_stream& stream)
{
    return stream.read_ranged_uint32(0, period_field_max) + 1;
}

} // namespace

bool connection_rate::is_writable() const
{
    const auto period_ok = [](uint32_t period) {
        return period >= min_period_ms && period <= max_written_period_ms;
    };
    return max_recv_bandwidth <= max_bandwidth && max_send_bandwidth <= max_bandwidth &&
           period_ok(min_packet_recv_period) && period_ok(min_packet_send_period);
}

void connection_rate::write(bit_stream& stream) const
{
    stream.write_ranged_uint32(max_recv_bandwidth, 0, bandwidth_bits_max);
    stream.write_ranged_uint32(max_send_bandwidth, 0, bandwidth_bits_max);
    write_period(stream, min_packet_recv_period);
    write_period(stream, min_packet_send_period);
}

void connection_rate::read(bit_stream& stream)
{
    max_recv_bandwidth = stream.read_ranged_uint32(0, bandwidth_bits_max);
    max_send_bandwidth = stream.read_ranged_uint32(0, bandwidth_bits_max);
    min_packet_recv_period = read_period(stream);
    min_packet_send_period = read_period(stream);
}

negotiated_rate compute_negotiated_rate(const connection_rate& local, const connection_rate& remote)
{
    negotiated_rate result;
    // With defaults on both sides the period is max(200, 200) = 200, the bandwidth 2500, the
    // product 500000 and the size 500 bytes; a receive bandwidth of 0 gives 0, raised to 64.
    result.packet_send_period = std::max(local.min_packet_send_period, remote.min_packet_recv_period);
    const uint32_t bandwidth = std::min(local.max_send_bandwidth, remote.max_recv_bandwidth);
    // Bandwidth ≤ 65535 and period ≤ 2048 keep the product inside 32 bits.
    const uint32_t product = bandwidth * result.packet_send_period;
    // Rounding through float starts only above 2^24, where the size already exceeds 16777 and is
    // clamped to 1536 anyway.
    const double size = double(float(product)) * 0.001;
    result.packet_send_size = std::clamp(uint32_t(size), negotiated_rate::min_packet_size,
                                         negotiated_rate::max_packet_size);
    return result;
}

uint32_t receive_delay::encode(time last_receive_time, time now)
{
    // A last receive time of 0 means no packet read yet, reported as 2047 >> 3 = 255.
    if(last_receive_time.get_milliseconds() == 0)
        return max_reported_ms >> 3;
    const int64_t elapsed = (now - last_receive_time).get_milliseconds();
    // Example: 100 ms gives 12, which decodes back to 100; time gone backwards gives 0.
    return uint32_t(std::clamp<int64_t>(elapsed, 0, max_reported_ms)) >> 3;
}

bool send_credit::take(time now, time last_send_time, uint32_t period_ms)
{
    const int64_t elapsed = std::max<int64_t>((now - last_send_time).get_milliseconds(), 0);
    if(elapsed + _credit_ms < int64_t(period_ms))
        return false;
    // Period 200, 230 ms elapsed, no credit: the send goes and the credit is 30; then 180 ms plus
    // 30 reaches 200 and leaves 10.
    _credit_ms = std::min(elapsed - int64_t(period_ms) + _credit_ms, max_credit_ms);
    return true;
}

} // namespace orvane
