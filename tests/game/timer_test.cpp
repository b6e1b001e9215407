/*
 * Checks Timer's countdown, reset, fraction and packet codec. update lowers the remaining time and
 * answers true on the call that reaches zero, then false while the timer stays at zero; reset
 * restores or replaces the period. The codec writes the period and then the remaining time as two
 * 32-bit integers, and reads them back as a reset.
 */
#include "game/timer.h"

#include "core/base_type_io.h"
#include "core/packet_stream.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace
{

TEST(Timer, CountdownTable)
{
    // One row per case: the period the timer is built with, the step given to update, the expected
    // answer of update and the remaining time after it.
    struct Case
    {
        uint32_t start;
        uint32_t dt;
        bool fires;
        uint32_t left;
    } const cases[] = {
        {0, 10, false, 0},      // built with 0: never fires
        {100, 100, true, 0},    // dt equal to the remaining time
        {100, 250, true, 0},    // dt above it
        {100, 30, false, 70},   // counting down
        {100, 0, false, 100},   // no time
    };
    for(const Case& c : cases)
    {
        // A fresh timer per row keeps one row's countdown out of the next.
        Timer timer(c.start);
        // The streamed start and step name the row that failed.
        EXPECT_EQ(timer.update(c.dt), c.fires) << c.start << " " << c.dt;
        EXPECT_EQ(timer.getCurrent(), c.left);
    }
}

TEST(Timer, FiresOnceThenStaysAtZeroUntilReset)
{
    Timer timer(50);
    EXPECT_TRUE(timer.update(60));
    EXPECT_FALSE(timer.update(60));
    EXPECT_EQ(timer.getCurrent(), 0u);
    // With no arguments reset goes back to the period, 50, after the timer sat at zero.
    timer.reset();
    EXPECT_EQ(timer.getCurrent(), 50u);
    // A zero second argument makes the first one the period as well, so the period becomes 20.
    timer.reset(20, 0);
    EXPECT_EQ(timer.getPeriod(), 20u);
    timer.reset(20, 80);
    EXPECT_EQ(timer.getPeriod(), 80u);
    EXPECT_EQ(timer.getCurrent(), 20u);
}

TEST(Timer, Fraction)
{
    // A zero-period timer reads as fully elapsed, not as zero.
    EXPECT_EQ(Timer(0).getFraction(), 1.0f);
    Timer timer(1000);
    EXPECT_EQ(timer.getFraction(), 0.0f);
    timer.update(250);
    // 250 of 1000 ms elapsed gives 0.25; FLOAT_EQ allows rounding.
    EXPECT_FLOAT_EQ(timer.getFraction(), 0.25f);
    timer.update(750);
    EXPECT_EQ(timer.getFraction(), 1.0f);
}

TEST(TimerCodec, PeriodThenRemainingReadAsAReset)
{
    packet_stream stream(packet_stream::max_datagram_size);
    Timer sent(1000);
    sent.update(300);
    EXPECT_TRUE(write(stream, sent));
    // 64 bits: period 1000, then remaining 700 (1000 - 300), 32 bits each.
    EXPECT_EQ(stream.get_bit_position(), 64u);
    stream.set_bit_position(0);
    EXPECT_EQ(stream.read_integer(32), 1000u);
    EXPECT_EQ(stream.read_integer(32), 700u);

    stream.set_bit_position(0);
    Timer received;
    EXPECT_TRUE(read(stream, received));
    EXPECT_EQ(received.getPeriod(), 1000u);
    EXPECT_EQ(received.getCurrent(), 700u);
}

TEST(TimerCodec, ZeroPeriodBecomesTheRemainingTime)
{
    packet_stream stream(packet_stream::max_datagram_size);
    // Raw integers stand for an encoded timer with a zero period and 500 remaining.
    write(stream, 0u);
    write(stream, 500u);
    stream.set_bit_position(0);
    Timer received(7);
    EXPECT_TRUE(read(stream, received));
    EXPECT_EQ(received.getPeriod(), 500u);
    EXPECT_EQ(received.getCurrent(), 500u);
}

TEST(TimerCodec, ShortStreamKeepsTheTimer)
{
    // Five bytes hold 40 bits, fewer than the 64 a timer needs, so the read fails, the stream
    // flags it and the timer keeps its 42.
    uint8_t bytes[5] = {};
    bit_stream stream(bytes, sizeof bytes);
    Timer received(42);
    read(stream, received);
    EXPECT_TRUE(stream.was_error_detected());
    EXPECT_EQ(received.getCurrent(), 42u);
}

} // namespace
