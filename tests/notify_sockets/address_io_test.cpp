/*
 * Checks the bit layouts that addresses are written and read with. A host goes out as four bytes
 * from its low byte up, followed by a two-byte port, also low byte first. Arrays of addresses go
 * behind a count, and the tests also cover how reads and writes fail when the stream runs short.
 * Expectations are strings of bits, built with byte_bits, that golden checks each value against.
 */
#include "notify_sockets/address_io.h"

#include "core/packet_stream.h"
#include "tests/core/codec_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvane;
using codec_test::bits_stream;
using codec_test::byte_bits;
using codec_test::golden;
using codec_test::written_bits;

namespace
{
address make_address(uint32_t host, uint16_t port)
{
    address result;
    result.set_host(host);
    result.set_port(port);
    return result;
}

const address ten_0_0_1 = make_address(0x0A000001, 28000);

// 10.0.0.1 port 28000 on the wire.
std::string ten_0_0_1_bits()
{
    // 0x0A000001 goes out as 1, 0, 0, 10, and 28000, which is 0x6D60, goes out as 0x60, 0x6D.
    return byte_bits({1, 0, 0, 10, 0x60, 0x6D});
}
} // namespace

TEST(AddressIo, HostFromItsLowByteThenPort)
{
    EXPECT_TRUE(golden(ten_0_0_1, ten_0_0_1_bits(), address()));
    EXPECT_TRUE(golden(make_address(0xFFFFFFFF, 65535), std::string(48, '1'), address()));
}

TEST(AddressIo, ArraysOfAddresses)
{
    array<address> all;
    all.push_back(ten_0_0_1);
    EXPECT_TRUE(golden(all, "10000000" + ten_0_0_1_bits(), array<address>()));

    max_sized_array<address, 30> servers;
    servers.push_back(ten_0_0_1);
    // A count bounded by 30 takes 5 bits, enough to hold 31, where the plain array's count above
    // took 8.
    EXPECT_TRUE(golden(servers, "10000" + ten_0_0_1_bits(), max_sized_array<address, 30>()));

    max_sized_array<address, 3> candidates;
    for(uint16_t port = 1; port <= 5; port++)
        candidates.push_back(make_address(0x0A000001, port));
    const std::string bits = written_bits(candidates);
    EXPECT_EQ(bits.size(), 2u + 3 * 48) << "cut to three";
    EXPECT_EQ(bits.substr(0, 2), "11");
    // The last address written has port 3, so the first three pushed are the ones kept.
    EXPECT_EQ(bits.substr(2 + 2 * 48), byte_bits({1, 0, 0, 10, 3, 0}));

    // A count of 31 exceeds the bound, so the read fails and servers keeps its one earlier entry.
    bits_stream over("11111" + ten_0_0_1_bits());
    EXPECT_FALSE(read(over.stream, servers)) << "31 addresses over a maximum of 30";
    EXPECT_EQ(servers.size(), 1u);
}

TEST(AddressIo, ShortReadsFailAtTheFirstMissingPartAndKeepTheAddress)
{
    for(size_t bits = 0; bits < 48; bits++)
    {
        address value = make_address(0x7F000001, 99);
        bits_stream in(ten_0_0_1_bits().substr(0, bits));
        EXPECT_FALSE(read(in.stream, value)) << bits;
        EXPECT_TRUE(in.stream.was_error_detected()) << bits;
        EXPECT_TRUE(value == make_address(0x7F000001, 99)) << bits;
    }
}

TEST(AddressIo, AWriteStopsAfterAHostThatDidNotFit)
{
    uint8_t bytes[8] = {};
    bit_stream out(bytes, sizeof bytes);
    // 20 bits cannot hold the 32-bit host, so the write fails at once; at 40 bits the host fits
    // but the 16-bit port does not.
    out.set_stream_bit_size(20);
    EXPECT_FALSE(write(out, ten_0_0_1));
    EXPECT_EQ(out.get_bit_position(), 20u) << "nothing after the cut host";

    bit_stream port_cut(bytes, sizeof bytes);
    port_cut.set_stream_bit_size(40);
    EXPECT_FALSE(write(port_cut, ten_0_0_1));
}

TEST(AddressIo, PacketStreamsUseTheSameLayouts)
{
    packet_stream packet(packet_stream::max_datagram_size);
    const ref_ptr<byte_buffer> payload = new(__FILE__, __LINE__) byte_buffer(reinterpret_cast<const uint8_t*>("xy"), 2);
    ASSERT_TRUE(write(packet, true));
    ASSERT_TRUE(write(packet, (unsigned char)0xA5));
    ASSERT_TRUE(write(packet, (unsigned short)0x1234));
    ASSERT_TRUE(write(packet, 0x12345678u));
    ASSERT_TRUE(write(packet, 0x0102030405060708ull));
    ASSERT_TRUE(write(packet, ten_0_0_1));
    ASSERT_TRUE(write(packet, payload));
    // There is no padding between values: the bool takes one bit, integers go low byte first, and
    // the buffer is a 4-byte length followed by its bytes.
    const std::string expected = "1" + byte_bits({0xA5, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 8, 7, 6, 5, 4, 3, 2, 1}) +
                                 ten_0_0_1_bits() + byte_bits({2, 0, 0, 0, 'x', 'y'});
    EXPECT_EQ(codec_test::stream_bits(packet.get_buffer(), packet.get_bit_position()), expected);
}
