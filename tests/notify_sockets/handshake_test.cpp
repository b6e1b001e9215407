// The connection handshake between endpoints on 127.0.0.1: two real
// endpoints, and a hand-driven peer that builds the datagrams from the layouts
// itself, so that the byte layouts and the host's checks are tested against
// an independent writer. Puzzles are solved at the real difficulty. Time
// comes from a fake clock; the only waiting is for the puzzle worker, bounded
// by a deadline.
#include "notify_sockets/notify_socket.h"

#include "core/base_type_io.h"
#include "core/log.h"
#include "core/packet_stream.h"
#include "tests/notify_sockets/test_endpoints.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace orvane;
using namespace test_endpoints;

namespace
{

// Joined by this file's overloads for the events it waits on.
using test_endpoints::pump_until;

// Pumps both sides until the wanted event shows up or the puzzle worker had
// far longer than it needs.
bool pump_until(side& a, side& b, side& watched, uint32_t kind)
{
    // Both sides go to the shared pump_until so traffic flows either way; watched only chooses
    // whose recorded events are searched.
    return pump_until({&a, &b}, [&] { return watched.find(kind) != nullptr; });
}

// The hand-driven initiator, with the challenge exchange and the disconnect
// built from the layouts.
struct raw_peer : handshake_peer
{
    bytes challenge_request() const
    {
        // Kind 0 challenge request: the type byte, this peer's initiator nonce, then a zero 64-bit
        // field.
        packet_stream stream(packet_stream::max_datagram_size);
        write(stream, uint8_t(0));
        write(stream, initiator_nonce);
        write(stream, uint64_t(0));
        return stream_bytes(stream);
    }

    // Reads a challenge response and agrees the secret with the host's key.
    bool take_challenge_response(bytes response)
    {
        // Refuses any response that is not kind 1 or that echoes another initiator nonce, then
        // keeps the token, puzzle nonce and difficulty for connect_request.
        bit_stream stream(response.data(), uint32_t(response.size()));
        uint8_t type = 0;
        read(stream, type);
        if(type != 1 || read_u64(stream) != initiator_nonce)
            return false;
        read(stream, token);
        puzzle_nonce = read_u64(stream);
        read(stream, difficulty);
        ref_ptr<asymmetric_key> host_key = new asymmetric_key(stream);
        ref_ptr<byte_buffer> challenge_data;
        if(!host_key->is_valid() || !read(stream, challenge_data))
            return false;
        // Ties the response length to the host key's size, so nothing follows the challenge data.
        EXPECT_EQ(response.size(), 34u + host_key->get_public_key()->get_buffer_size());
        // The shared secret is what disconnect seals with; an invalid one fails the whole
        // challenge.
        secret = key->compute_shared_secret_key(host_key);
        return secret.is_valid();
    }

    // Asks host for a challenge and takes the answer.
    bool challenge(side& host)
    {
        // One host pump is enough for the answer, and exactly one datagram must come back.
        send(host.bound, challenge_request());
        host.pump();
        const std::vector<bytes> answers = receive_all();
        return answers.size() == 1 && take_challenge_response(answers[0]);
    }

    bytes disconnect(uint32_t length_field, const bytes& data) const
    {
        // Kind 5 layout: type, both nonces, a 32-bit 4, then length_field, which need not match
        // data's size, then the data, hashed and encrypted with the shared secret.
        packet_stream stream(packet_stream::max_datagram_size);
        write(stream, uint8_t(5));
        write(stream, initiator_nonce);
        write(stream, puzzle_nonce);
        write(stream, uint32_t(4));
        write(stream, length_field);
        stream.write_bytes(data.data(), uint32_t(data.size()));
        symmetric_cipher cipher(secret);
        EXPECT_TRUE(bit_stream_hash_and_encrypt(stream, 5, 17, &cipher));
        return stream_bytes(stream);
    }
};

class handshake_test : public ::testing::Test
{
protected:
    // Each test starts the fake clock at the real time in milliseconds and then moves it forward
    // by hand.
    void SetUp() override { fake_now = orvane::time::get_current().get_milliseconds(); }
};

// Runs the client's side up to the host's connection_requested_event.
uint32_t request_connection(side& client, side& host, const bytes& connect_data)
{
    // One host pump answers the challenge request, and one client pump reads the response into
    // challenge_response_event.
    const uint32_t index = client.endpoint->connect(host.bound, connect_data.data(), uint32_t(connect_data.size()));
    host.pump();
    client.pump();
    const event_copy* const challenge = client.find(challenge_response_event);
    EXPECT_NE(challenge, nullptr);
    if(!challenge)
        return 0;
    EXPECT_EQ(challenge->index, index);
    EXPECT_EQ(challenge->data, bytes({0})) << "the challenge data is one zero byte";
    EXPECT_FALSE(challenge->key.empty());
    // Accepting the challenge starts the puzzle work on the worker, so the request is awaited with
    // pump_until rather than one pump.
    client.endpoint->accept_connection_challenge(index);
    EXPECT_TRUE(pump_until(client, host, host, connection_requested_event));
    // Returns the client's connection index, or 0 when no challenge came back.
    return index;
}

// ------------------------------------------------------------ two endpoints

TEST_F(handshake_test, FullHandshakeCarriesConnectDataAndEndsWithDisconnectData)
{
    side host(true), client(false);
    const bytes connect_data = {0x71, 0xE5, 0x71, 0xE5, 0, 1, 2, 255};
    const uint32_t client_index = request_connection(client, host, connect_data);
    const event_copy request = *host.find(connection_requested_event);
    EXPECT_EQ(request.data, connect_data);
    EXPECT_FALSE(request.key.empty());

    host.endpoint->accept_connection(request.index);
    host.pump();
    // The host raises connection_established_event as soon as it accepts, before any client
    // traffic.
    EXPECT_EQ(host.kinds(), std::vector<uint32_t>({connection_requested_event, connection_established_event}));
    ASSERT_TRUE(pump_until(client, host, client, connection_established_event));
    EXPECT_EQ(client.find(connection_established_event)->index, client_index);

    // The live connections carry data packets both ways.
    const uint8_t payload[3] = {7, 8, 9};
    EXPECT_TRUE(client.endpoint->send_to_connection(client_index, payload, 3, nullptr));
    ASSERT_TRUE(pump_until(client, host, host, connection_packet_event));
    EXPECT_EQ(host.find(connection_packet_event)->data, bytes({7, 8, 9}));
    EXPECT_EQ(host.find(connection_packet_event)->index, request.index);

    const bytes goodbye = {'b', 'y', 'e', 0};
    client.endpoint->disconnect(client_index, goodbye.data(), uint32_t(goodbye.size()));
    ASSERT_TRUE(pump_until(client, host, host, connection_disconnected_event));
    EXPECT_EQ(host.find(connection_disconnected_event)->data, goodbye);
    EXPECT_EQ(client.find(connection_disconnected_event), nullptr) << "no event on the side that ended it";
    // Once disconnected, the host's index no longer takes data.
    EXPECT_FALSE(host.endpoint->send_to_connection(request.index, payload, 3, nullptr));
}

// Socket calls that pass through to the real ones and keep the nonces of the
// last connect accept sent (bytes 1 to 16 of a 42-byte datagram of kind 4).
uint8_t accept_nonces[16];
// The test asserts this flag, so it cannot pass without seeing an accept.
bool accept_seen = false;

// Same signature as the sendto call it stands in for; it copies the nonces and then forwards
// unchanged, so traffic is as without the hook.
int64_t sendto_keeping_accept_nonces(int handle, const void* data, uint64_t length, int flags,
                                     const sockaddr* destination, uint32_t destination_size)
{
    const auto* datagram = static_cast<const uint8_t*>(data);
    if(length == 42 && datagram[0] == 4)
    {
        memcpy(accept_nonces, datagram + 1, sizeof accept_nonces);
        accept_seen = true;
    }
    return live_socket_system_calls().sendto(handle, data, length, flags, destination, destination_size);
}

// A connect request naming a live connection's nonces is answered with a
// resent accept only by that connection's host. The nonces travel in the
// clear, so the host (or anyone who saw them) can send one to the initiator,
// which has no host cipher to seal an accept with.
TEST_F(handshake_test, ARepeatedConnectRequestToTheInitiatorIsIgnored)
{
    socket_system_calls calls = live_socket_system_calls();
    calls.sendto = &sendto_keeping_accept_nonces;
    calls.sendmmsg = nullptr; // the socket then takes sendto
    accept_seen = false;
    // The previous calls are kept so the last line can put them back for later tests.
    const socket_system_calls* const previous = set_socket_system_calls(&calls);

    side host(true), client(false);
    request_connection(client, host, {});
    host.endpoint->accept_connection(host.find(connection_requested_event)->index);
    ASSERT_TRUE(pump_until(client, host, client, connection_established_event));
    ASSERT_TRUE(accept_seen);

    // Kind 3 connect request carrying the live connection's nonces plus 40 filler bytes, sent by
    // the host to the client.
    bytes datagram = {3};
    datagram.insert(datagram.end(), accept_nonces, accept_nonces + sizeof accept_nonces);
    for(int i = 0; i < 40; i++)
        datagram.push_back(uint8_t(i));
    host.endpoint->send_to(client.bound, uint32_t(datagram.size()), datagram.data());
    const uint8_t probe[1] = {42};
    const uint32_t client_index = client.find(connection_established_event)->index;
    // Several pumps with yields give the client time to act on the datagram before the connection
    // is checked.
    for(int i = 0; i < 20; i++)
    {
        client.pump();
        std::this_thread::yield();
    }
    // The connection is still live: it carries data to the host.
    EXPECT_TRUE(client.endpoint->send_to_connection(client_index, probe, 1, nullptr));
    EXPECT_TRUE(pump_until(client, host, host, connection_packet_event));
    EXPECT_EQ(client.find(connection_disconnected_event), nullptr);
    set_socket_system_calls(previous);
}

TEST_F(handshake_test, RefusalReachesTheInitiatorByteExact)
{
    side host(true), client(false);
    const uint32_t client_index = request_connection(client, host, {1, 2, 3});
    // The refusal reaches the initiator exactly, trailing zero byte included.
    const bytes refusal = {'P', 'A', 'S', 'S', 'W', 'O', 'R', 'D', 0};
    host.endpoint->disconnect(host.find(connection_requested_event)->index, refusal.data(),
                              uint32_t(refusal.size()));
    ASSERT_TRUE(pump_until(client, host, client, connection_disconnected_event));
    const event_copy* const refused = client.find(connection_disconnected_event);
    EXPECT_EQ(refused->index, client_index);
    EXPECT_EQ(refused->data, refusal);
    host.pump();
    // Refusing raises no event on the host beyond the original request.
    EXPECT_EQ(host.kinds(), std::vector<uint32_t>({connection_requested_event}));
}

TEST_F(handshake_test, EachConnectAttemptUsesAFreshKeyPair)
{
    side host(true), client(false);
    request_connection(client, host, {});
    const bytes first_key = host.find(connection_requested_event)->key;
    host.endpoint->disconnect(host.find(connection_requested_event)->index, nullptr, 0);
    host.events.clear();
    client.events.clear();
    fake_now += 1000;
    request_connection(client, host, {});
    ASSERT_NE(host.find(connection_requested_event), nullptr);
    // The host saw a different public key, so the client made a new key pair for its second
    // attempt.
    EXPECT_NE(host.find(connection_requested_event)->key, first_key);
}

TEST(handshake_death_test, DisconnectDataAboveTheLimit)
{
    // A bare endpoint with no connections is enough: 512 bytes fail the size assertion named in
    // the pattern before anything else runs.
    ref_ptr<notify_socket> endpoint = new notify_socket();
    const uint8_t data[512] = {};
    EXPECT_DEATH(endpoint->disconnect(1, data, 512),
                 "disconnect_data_size <= net_sockets_max_status_datagram_size");
}

// ------------------------------------------------------------ the host against a hand-built initiator

TEST_F(handshake_test, HostChecksTheRequestBeforeItSpendsTheNonce)
{
    side host(true);
    raw_peer peer;
    ASSERT_TRUE(peer.challenge(host));
    const bytes request = peer.connect_request({'h', 'i'});
    // The sealed part starts after 33 bytes and the key blob; the whole request is 62 bytes plus
    // the key blob plus the 2 bytes of connect data.
    const uint32_t sealed_start = 33 + peer.key->get_public_key()->get_buffer_size();
    EXPECT_EQ(request.size(), 62u + peer.key->get_public_key()->get_buffer_size() + 2);

    struct row
    {
        const char* what;
        uint32_t offset;
        drop_reason reason;
    };
    // Flipping bit 0x10 in any sealed byte must give bad_seal, and in byte 29 of the key blob
    // bad_key; each forgery is dropped silently with its own counter raised by one.
    const row tampered[] = {
        {"first sealed byte", sealed_start, drop_reason::bad_seal},
        {"connect data", uint32_t(request.size()) - 6, drop_reason::bad_seal},
        {"last trailer byte", uint32_t(request.size()) - 1, drop_reason::bad_seal},
        {"key blob x length", 29, drop_reason::bad_key},
    };
    const datagram_drops& drops = host.endpoint->get_drops();
    for(const row& r : tampered)
    {
        SCOPED_TRACE(r.what);
        const uint64_t before = drops.get_count(r.reason);
        bytes forged = request;
        forged[r.offset] ^= 0x10;
        peer.send(host.bound, forged);
        host.pump();
        EXPECT_TRUE(host.events.empty());
        EXPECT_TRUE(peer.receive_all().empty()) << "dropped without an answer";
        EXPECT_EQ(drops.get_count(r.reason), before + 1) << drop_reason_text(r.reason);
    }
    // Only the first 20 bytes of the request: counted as truncated.
    peer.send(host.bound, {request.begin(), request.begin() + 20});
    host.pump();
    EXPECT_TRUE(host.events.empty()) << "a cut-off request is dropped";
    EXPECT_EQ(drops.get_count(drop_reason::truncated), 1u);

    // The forgeries did not use up the nonce: the real request still passes.
    peer.send(host.bound, request);
    host.pump();
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].kind, uint32_t(connection_requested_event));
    EXPECT_EQ(host.events[0].data, bytes({'h', 'i'}));
    EXPECT_EQ(host.events[0].key, bytes(peer.key->get_public_key()->get_buffer(),
                                        peer.key->get_public_key()->get_buffer() +
                                            peer.key->get_public_key()->get_buffer_size()));
    // A copy that comes while the host has not yet accepted or refused raises no second event and
    // counts as repeated_request.
    peer.send(host.bound, request);
    host.pump();
    EXPECT_EQ(drops.get_count(drop_reason::repeated_request), 1u) << "the manager is still deciding";
}

TEST_F(handshake_test, RequestFromAnotherPortFailsTheIdentityCheck)
{
    // Logging is enabled so that log_lines captures the disagreement line.
    ORVANE_LOG_ENABLE("notify_socket");
    test_support::log_lines log;
    side host(true);
    raw_peer peer, other_port;
    ASSERT_TRUE(peer.challenge(host));
    // other_port sends from its own socket, so its port differs from the one the token was made
    // for.
    other_port.send(host.bound, peer.connect_request({}));
    host.pump();
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(other_port.receive_all().empty());
    EXPECT_TRUE(log.contains("Client identity disagreement, params say"));
    EXPECT_EQ(host.endpoint->get_drops().get_count(drop_reason::wrong_token), 1u);
}

TEST_F(handshake_test, AFloodOfSpoofedRequestsAddsOnlyAFewLogLines)
{
    // A thousand requests whose token belongs to another address, all in
    // one second, then a thousand more a minute later: each burst adds at
    // most the drop log's burst of lines, one saying how many went unlogged.
    ORVANE_LOG_ENABLE("notify_socket");
    test_support::log_lines log;
    side host(true);
    raw_peer peer, spoofer;
    ASSERT_TRUE(peer.challenge(host));
    const bytes request = peer.connect_request({});
    // The bursts are 60000 ms apart on the fake clock, so the drop log's limit starts again for
    // the second burst.
    for(int burst = 0; burst < 2; burst++)
    {
        for(int i = 0; i < 1000; i++)
        {
            spoofer.send(host.bound, request);
            if(i % 50 == 49)
                host.pump(); // keeps the socket buffer from overflowing
        }
        host.pump();
        fake_now += 60000;
    }
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(host.endpoint->get_drops().get_count(drop_reason::wrong_token), 2000u);
    size_t lines = 0;
    for(const std::string& line : log.lines)
        lines += line.find("Client identity disagreement") != std::string::npos ? 1 : 0;
    // Each burst logs exactly log_burst disagreement lines out of its thousand drops.
    EXPECT_EQ(lines, 2 * datagram_drops::log_burst);
    EXPECT_TRUE(log.contains("more drops not logged"));
}

TEST_F(handshake_test, DuplicateRequestsRaiseOneEventAndResendTheAcceptSparingly)
{
    side host(true);
    raw_peer peer;
    ASSERT_TRUE(peer.challenge(host));
    const bytes request = peer.connect_request({});
    // Two copies in one pump still raise only one connection_requested_event.
    peer.send(host.bound, request);
    peer.send(host.bound, request);
    host.pump();
    ASSERT_EQ(host.kinds(), std::vector<uint32_t>({connection_requested_event}));

    host.endpoint->accept_connection(host.events[0].index);
    host.pump();
    std::vector<bytes> answers = peer.receive_all();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].size(), 42u);
    EXPECT_EQ(answers[0][0], 4);

    struct row
    {
        int64_t advance;
        uint32_t accepts;
    };
    // Rows after the first accept: at once, one more accept; 300 ms later, none; another 1000 ms
    // later, one again. So a resent accept needs some time since the last one.
    const row repeats[] = {{0, 1}, {300, 0}, {1000, 1}};
    for(const row& r : repeats)
    {
        fake_now += r.advance;
        peer.send(host.bound, request);
        host.pump();
        answers = peer.receive_all();
        ASSERT_EQ(answers.size(), r.accepts) << "no reject goes to a live peer";
        if(r.accepts)
        {
            EXPECT_EQ(answers[0][0], 4);
        }
    }
    EXPECT_EQ(host.kinds(), std::vector<uint32_t>({connection_requested_event, connection_established_event}));
}

TEST_F(handshake_test, DisconnectDataIsCutTo511Bytes)
{
    side host(true);
    raw_peer peer;
    ASSERT_TRUE(peer.challenge(host));
    peer.send(host.bound, peer.connect_request({}));
    host.pump();
    host.endpoint->accept_connection(host.events.at(0).index);
    host.pump();
    peer.receive_all();

    // A patterned 1000 bytes, with a length field that claims all 1000, show exactly where the
    // host cuts.
    bytes data(1000);
    for(uint32_t i = 0; i < data.size(); i++)
        data[i] = uint8_t(i * 7);
    peer.send(host.bound, peer.disconnect(1000, data));
    host.pump();
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[2].kind, uint32_t(connection_disconnected_event));
    // Only the first 511 bytes arrive, in order.
    EXPECT_EQ(host.events[2].data, bytes(data.begin(), data.begin() + 511));
}

TEST_F(handshake_test, ReconnectFromTheSameAddressReplacesTheOldConnection)
{
    side host(true);
    raw_peer peer;
    ASSERT_TRUE(peer.challenge(host));
    peer.send(host.bound, peer.connect_request({}));
    host.pump();
    const uint32_t old_index = host.events.at(0).index;
    host.endpoint->accept_connection(old_index);
    host.pump();
    peer.receive_all();
    host.events.clear();

    // The same peer comes back under new nonces without a goodbye.
    const uint64_t old_nonce = peer.initiator_nonce;
    const uint64_t old_puzzle = peer.puzzle_nonce;
    // A new initiator nonce and a later clock make this a fresh exchange from the same address.
    peer.initiator_nonce++;
    fake_now += 1000;
    ASSERT_TRUE(peer.challenge(host));
    peer.send(host.bound, peer.connect_request({}));
    host.pump();
    // The old connection's end is reported before the new request.
    ASSERT_EQ(host.kinds(), std::vector<uint32_t>({connection_disconnected_event, connection_requested_event}));
    EXPECT_EQ(host.events[0].index, old_index) << "the manager learns that the old connection is gone";
    const uint32_t new_index = host.events[1].index;
    EXPECT_NE(new_index, old_index);

    host.endpoint->accept_connection(new_index);
    host.pump();
    const uint8_t payload[1] = {1};
    EXPECT_FALSE(host.endpoint->send_to_connection(old_index, payload, 1, nullptr));
    EXPECT_TRUE(host.endpoint->send_to_connection(new_index, payload, 1, nullptr));

    // A goodbye sealed for the old connection does not end the new one.
    const uint64_t new_nonce = peer.initiator_nonce;
    const uint64_t new_puzzle = peer.puzzle_nonce;
    // With the old nonces the datagram names the replaced connection, so the host raises no event
    // and the new connection keeps taking data.
    peer.initiator_nonce = old_nonce;
    peer.puzzle_nonce = old_puzzle;
    host.events.clear();
    peer.send(host.bound, peer.disconnect(0, {}));
    host.pump();
    EXPECT_TRUE(host.events.empty());
    peer.initiator_nonce = new_nonce;
    peer.puzzle_nonce = new_puzzle;
    EXPECT_TRUE(host.endpoint->send_to_connection(new_index, payload, 1, nullptr));
}

// ------------------------------------------------------------ the initiator against a hand-built host

TEST_F(handshake_test, InitiatorRefusesPuzzlesAbove26)
{
    side client(false);
    raw_peer host;
    random_generator generator;
    // A real key is needed because the client checks the key in the challenge response.
    ref_ptr<asymmetric_key> host_key = new asymmetric_key(asymmetric_key::standard_key_size, generator);
    client.endpoint->connect(host.bound, nullptr, 0);
    std::vector<bytes> requests = host.receive_all();
    ASSERT_EQ(requests.size(), 1u);
    uint64_t nonce;
    // Bytes 1 to 8 of the challenge request hold the initiator nonce, which each response below
    // must echo.
    memcpy(&nonce, &requests[0][1], 8);

    struct row
    {
        uint32_t difficulty;
        bool accepted;
    };
    // The refused rows come first because find would keep seeing the event once the accepted row
    // had raised it.
    const row rows[] = {{27, false}, {0xFFFFFFFF, false}, {26, true}};
    for(const row& r : rows)
    {
        SCOPED_TRACE(r.difficulty);
        packet_stream response(packet_stream::max_datagram_size);
        write(response, uint8_t(1));
        write(response, nonce);
        write(response, uint32_t(0x12345678));
        write(response, uint64_t(99));
        write(response, r.difficulty);
        write(response, host_key->get_public_key());
        ref_ptr<byte_buffer> challenge_data = new byte_buffer("");
        write(response, challenge_data);
        host.send(client.bound, stream_bytes(response));
        client.pump();
        EXPECT_EQ(client.find(challenge_response_event) != nullptr, r.accepted);
    }
}

// Drives a client up to its first connect request against a hand-built
// host; returns the request, or nothing when it never came.
bytes client_connect_request(side& client, raw_peer& host, const ref_ptr<asymmetric_key>& host_key)
{
    // Answers with puzzle nonce 99 at the real difficulty, so the client's worker must solve it;
    // real monotonic time, not the fake clock, bounds that wait at 60000 ms.
    client.endpoint->connect(host.bound, nullptr, 0);
    std::vector<bytes> requests = host.receive_all();
    if(requests.size() != 1)
        return {};
    memcpy(&host.initiator_nonce, &requests[0][1], 8);
    host.puzzle_nonce = 99;
    packet_stream response(packet_stream::max_datagram_size);
    write(response, uint8_t(1));
    write(response, host.initiator_nonce);
    write(response, uint32_t(0x12345678));
    write(response, host.puzzle_nonce);
    write(response, uint32_t(client_puzzle_manager::puzzle_difficulty));
    write(response, host_key->get_public_key());
    ref_ptr<byte_buffer> challenge_data = new byte_buffer("");
    write(response, challenge_data);
    host.send(client.bound, stream_bytes(response));
    client.pump();
    const event_copy* const challenge = client.find(challenge_response_event);
    if(!challenge)
        return {};
    client.endpoint->accept_connection_challenge(challenge->index);
    const int64_t deadline = orvane::time::get_monotonic().get_milliseconds() + 60000;
    while(orvane::time::get_monotonic().get_milliseconds() < deadline)
    {
        client.pump();
        requests = host.receive_all();
        if(!requests.empty())
            return requests[0];
        std::this_thread::yield();
    }
    return {};
}

TEST_F(handshake_test, InitiatorResendsItsRequestUntilASoundAcceptArrives)
{
    for(const bool tampered : {true, false})
    {
        SCOPED_TRACE(tampered ? "tampered accept" : "sound accept");
        side client(false);
        raw_peer host;
        random_generator generator;
        ref_ptr<asymmetric_key> host_key = new asymmetric_key(asymmetric_key::standard_key_size, generator);
        bytes request = client_connect_request(client, host, host_key);
        ASSERT_FALSE(request.empty());
        EXPECT_EQ(request[0], 3);

        // The host's half of the work: agree the secret from the request's key.
        bit_stream reader(request.data(), uint32_t(request.size()));
        // The client's key blob starts at byte 29 of the connect request.
        reader.set_bit_position(29 * 8);
        ref_ptr<asymmetric_key> client_key = new asymmetric_key(reader);
        ASSERT_TRUE(client_key->is_valid());
        host.secret = host_key->compute_shared_secret_key(client_key);
        packet_stream accept(packet_stream::max_datagram_size);
        write(accept, uint8_t(4));
        write(accept, host.initiator_nonce);
        write(accept, host.puzzle_nonce);
        // Field 77 and the zero 16 bytes are arbitrary, but the sealed accept must be 42 bytes
        // like the host's own.
        write(accept, uint32_t(77));
        const uint8_t host_half[16] = {};
        accept.write_bytes(host_half, 16);
        symmetric_cipher cipher(host.secret);
        ASSERT_TRUE(bit_stream_hash_and_encrypt(accept, 5, 17, &cipher));
        bytes accept_bytes = stream_bytes(accept);
        ASSERT_EQ(accept_bytes.size(), 42u);
        if(tampered)
            accept_bytes[41] ^= 1;
        host.send(client.bound, accept_bytes);
        client.pump();
        if(!tampered)
        {
            ASSERT_NE(client.find(connection_established_event), nullptr);
            continue;
        }
        EXPECT_EQ(client.find(connection_established_event), nullptr);

        // Unanswered, the request goes four more times, 2500 ms apart at the
        // least, and then the attempt times out.
        uint32_t resent = 0;
        for(int step = 0; step < 20 && !client.find(connection_timed_out_event); step++)
        {
            // Twenty steps of 1600 ms span 32000 ms; with at least 2500 ms between sends, about
            // every other step resends until the timeout.
            fake_now += 1600;
            client.pump();
            for(const bytes& again : host.receive_all())
            {
                EXPECT_EQ(again, request) << "the same request each time";
                resent++;
            }
        }
        EXPECT_EQ(resent, notify_socket::connect_request_retries);
        EXPECT_NE(client.find(connection_timed_out_event), nullptr);
    }
}

TEST_F(handshake_test, APuzzleRejectRestartsTheExchangeOnce)
{
    side client(false);
    raw_peer host;
    const uint32_t index = client.endpoint->connect(host.bound, nullptr, 0);
    std::vector<bytes> requests = host.receive_all();
    ASSERT_EQ(requests.size(), 1u);
    uint64_t first_nonce;
    memcpy(&first_nonce, &requests[0][1], 8);

    auto reject = [&](uint64_t initiator_nonce, uint32_t reason) {
        packet_stream stream(packet_stream::max_datagram_size);
        // Kind 2 reject: type, initiator nonce, a zero 64-bit field, then the reason.
        write(stream, uint8_t(2));
        write(stream, initiator_nonce);
        write(stream, uint64_t(0));
        write(stream, reason);
        host.send(client.bound, stream_bytes(stream));
        client.pump();
    };
    // A reject naming another initiator nonce is ignored: no new request goes out.
    reject(first_nonce + 1, 0); // not this exchange
    EXPECT_TRUE(host.receive_all().empty());

    reject(first_nonce, 0);
    requests = host.receive_all();
    ASSERT_EQ(requests.size(), 1u) << "started over with a new challenge request";
    EXPECT_EQ(requests[0][0], 0);
    uint64_t second_nonce;
    memcpy(&second_nonce, &requests[0][1], 8);
    EXPECT_NE(second_nonce, first_nonce);
    EXPECT_TRUE(client.events.empty());

    // A second reject ends the attempt with connection_disconnected_event and no data instead of
    // starting over again.
    reject(second_nonce, 0);
    EXPECT_TRUE(host.receive_all().empty()) << "only once";
    ASSERT_EQ(client.events.size(), 1u);
    EXPECT_EQ(client.events[0].kind, uint32_t(connection_disconnected_event));
    EXPECT_EQ(client.events[0].index, index);
    EXPECT_TRUE(client.events[0].data.empty());
}

TEST_F(handshake_test, PendingRecordWithoutASecretIgnoresDisconnects)
{
    side client(false);
    raw_peer host;
    const uint32_t index = client.endpoint->connect(host.bound, nullptr, 0);
    std::vector<bytes> requests = host.receive_all();
    ASSERT_EQ(requests.size(), 1u);
    // Right nonces, but nothing to seal with: forged.
    bytes forged(requests[0]);
    forged[0] = 5;
    // The challenge request with its type changed to 5 and padded with zeros to 40 bytes; with no
    // shared secret yet, the client cannot check any seal.
    forged.resize(40, 0);
    host.send(client.bound, forged);
    client.pump();
    EXPECT_TRUE(client.events.empty());
    // It still ends by its own clock.
    for(int step = 0; step < 12 && client.events.empty(); step++)
    {
        fake_now += 1600;
        client.pump();
    }
    ASSERT_EQ(client.events.size(), 1u);
    EXPECT_EQ(client.events[0].kind, uint32_t(connection_timed_out_event));
    EXPECT_EQ(client.events[0].index, index);
}

} // namespace
