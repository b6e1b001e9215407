// The datagram stream and the transport's buffer helpers.
#include "core/big_endian.h"
#include "core/crc32.h"
#include "core/hex_dump.h"
#include "core/packet_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace orvane;

// A stream built with a 500-byte full size still spans the whole 1536-byte max_datagram_size
// buffer, which is 12288 bits, all zero.
TEST(PacketStream, StartsZeroedOverTheLargestDatagram)
{
    auto stream = std::make_unique<packet_stream>(500);
    EXPECT_EQ(stream->get_stream_bit_size(), 1536u * 8);
    EXPECT_EQ(stream->get_bit_position(), 0u);
    const uint8_t* bytes = stream->get_buffer();
    for(uint32_t index = 0; index < packet_stream::max_datagram_size; index++)
        ASSERT_EQ(bytes[index], 0) << "byte " << index;
}

// is_full compares against the 100-byte full size given to the constructor, but writes keep
// succeeding until the buffer ends. At byte 1535 a 16-bit write fits only 8 bits and raises the
// error.
TEST(PacketStream, IsFullAtTheFullSizeNotTheBufferSize)
{
    packet_stream stream(100);
    stream.set_byte_position(99);
    EXPECT_FALSE(stream.is_full());
    stream.write_integer(0xFF, 8);
    EXPECT_TRUE(stream.is_full());
    EXPECT_EQ(stream.write_integer(0xFF, 8), 8u) << "writing past the full size is still room";
    EXPECT_FALSE(stream.was_error_detected());

    stream.set_byte_position(packet_stream::max_datagram_size - 1);
    EXPECT_EQ(stream.write_integer(0xFFFF, 16), 8u);
    EXPECT_TRUE(stream.was_error_detected()) << "the buffer itself is the hard end";
}

// The 13 bits fill byte 0 with the low bits 0xBC and put the remaining 5 bits, 0x1A, in byte 1, so
// the length rounds up to 2 bytes.
TEST(PacketStream, DatagramLengthRoundsUpToWholeBytes)
{
    packet_stream stream(packet_stream::max_datagram_size);
    stream.write_integer(0x1ABC, 13);
    EXPECT_EQ(stream.get_next_byte_position(), 2u);
    EXPECT_EQ(stream.get_buffer()[0], 0xBC);
    EXPECT_EQ(stream.get_buffer()[1], 0x1A);
}

// Setting from a buffer clears an earlier error, copies the bytes and limits reads to 8 bits per
// byte given. The 16-bit read takes 0x34 as its low byte. Reading a 25th bit returns 0 and raises
// the error. An empty buffer gives a stream whose bool reads as false.
TEST(PacketStream, SetFromBufferCopiesAndReadsOnlyWhatArrived)
{
    packet_stream stream(packet_stream::max_datagram_size);
    stream.raise_error();
    uint8_t datagram[3] = {0x2A, 0x34, 0x56};
    stream.set_from_buffer(datagram, sizeof datagram);
    datagram[0] = 0;
    EXPECT_FALSE(stream.was_error_detected());
    EXPECT_EQ(stream.get_stream_bit_size(), 24u);
    EXPECT_EQ(stream.read_integer(8), 0x2Au) << "the stream holds its own copy";
    EXPECT_EQ(stream.read_integer(16), 0x5634u);
    EXPECT_EQ(stream.read_integer(1), 0u);
    EXPECT_TRUE(stream.was_error_detected());

    stream.set_from_buffer(nullptr, 0);
    EXPECT_EQ(stream.get_stream_bit_size(), 0u);
    EXPECT_FALSE(stream.read_bool());
}

// More than one datagram is an assertion failure, not a silent truncation.
TEST(PacketStreamDeathTest, SetFromBufferRejectsMoreThanADatagram)
{
    packet_stream stream(packet_stream::max_datagram_size);
    static uint8_t too_big[packet_stream::max_datagram_size + 1];
    EXPECT_DEATH(stream.set_from_buffer(too_big, sizeof too_big),
                 "size <= udp_socket::max_datagram_size");
}

// The start value goes in with no final inversion, and an earlier result can be passed back to
// continue a checksum across pieces. An empty input returns the start value unchanged.
TEST(Crc32, KnownAnswersAndContinuation)
{
    EXPECT_EQ(buffer_calculate_crc("abc", 3, 0xFFFFFFFF), 0xCADBBE3Du);
    EXPECT_EQ(buffer_calculate_crc("123456789", 9, 0xFFFFFFFF), ~0xCBF43926u)
        << "the ones' complement of the usual check value";
    EXPECT_EQ(buffer_calculate_crc("", 0, 0x12345678), 0x12345678u);
    const uint32_t first = buffer_calculate_crc("1234", 4, 0xFFFFFFFF);
    EXPECT_EQ(buffer_calculate_crc("56789", 5, first), ~0xCBF43926u);
}

TEST(BigEndian, MostSignificantByteFirst)
{
    uint8_t bytes[12];
    memset(bytes, 0xEE, sizeof bytes);
    write_uint32_to_buffer(0x01020304, bytes);
    write_uint64_to_buffer(0x1122334455667788ull, bytes + 4);
    const uint8_t expected[12] = {1, 2, 3, 4, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    EXPECT_EQ(memcmp(bytes, expected, sizeof expected), 0);
    EXPECT_EQ(read_uint32_from_buffer(bytes), 0x01020304u);
    // Reading from bytes + 5 yields 0x22334455 from an unaligned address.
    EXPECT_EQ(buffer_to_uint32(bytes + 5), 0x22334455u) << "unaligned";
}

// Two lowercase characters per byte plus a terminating zero gives 9 bytes for 4 inputs. Empty
// input gives only the terminator.
TEST(HexDump, LowercaseHighNibbleFirstAndTerminated)
{
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    ref_ptr<byte_buffer> text = buffer_encode_base_16(bytes, sizeof bytes);
    ASSERT_EQ(text->get_buffer_size(), 9u);
    EXPECT_STREQ(reinterpret_cast<const char*>(text->get_buffer()), "000fa5ff");

    ref_ptr<byte_buffer> empty = buffer_encode_base_16(nullptr, 0);
    ASSERT_EQ(empty->get_buffer_size(), 1u);
    EXPECT_EQ(empty->get_buffer()[0], 0);
}
