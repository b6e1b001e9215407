#include "replicator/net_interface.h"

#include "core/bit_stream.h"
#include "core/packet_stream.h"
#include "notify_sockets/notify_socket.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace orvane;

namespace
{

constexpr uint32_t echo_type = 0x0ec40001;
constexpr uint32_t other_type = 0x0ec40002;
// The connect request token a host refuses.
constexpr uint32_t refused_token = 0xBAD;

class echo_connection;
// Every echo connection made, including the ones the manager makes from the
// class record on the host side.
std::vector<safe_ptr<echo_connection>>& made_connections()
{
    static std::vector<safe_ptr<echo_connection>> made;
    return made;
}

// Carries lists of u32 messages: a count (8 bits), then the values.
class echo_connection : public net_connection
{
public:
    explicit echo_connection(bool is_initiator = false) : net_connection(is_initiator)
    {
        made_connections().push_back(this);
    }

    type_record* get_type_record() const override { return get_global_type_record(this); }

    void write_connect_request(bit_stream& stream) override
    {
        stream.write_integer(token, 32);
        for(uint32_t i = 0; i < padding_bytes; i++)
            stream.write_integer(0, 8);
    }
    bool read_connect_request(const address& remote, bit_stream& request, bit_stream& response) override
    {
        token = request.read_integer(32);
        if(token == refused_token)
        {
            response.write_bytes("Server Full.", 13);
            return false;
        }
        return net_connection::read_connect_request(remote, request, response);
    }
    void on_challenge_response(bit_stream&, ref_ptr<byte_buffer>& key) override
    {
        states_seen.push_back(get_connection_state());
        key_size = key->get_buffer_size();
    }
    void on_connection_established() override { states_seen.push_back(get_connection_state()); }
    void on_connection_disconnected(ref_ptr<byte_buffer>& reason) override
    {
        disconnect_reason.assign(reason->get_buffer(), reason->get_buffer() + reason->get_buffer_size());
        disconnected_calls++;
        if(on_disconnected)
            on_disconnected();
    }

    bool is_data_to_transmit() override { return !outgoing.empty(); }
    void write_packet(bit_stream& stream, packet_notify*) override
    {
        stream.write_integer(uint32_t(outgoing.size()), 8);
        for(const uint32_t value : outgoing)
            stream.write_integer(value, 32);
        outgoing.clear();
    }
    void read_packet(bit_stream& stream) override
    {
        const uint32_t count = stream.read_integer(8);
        for(uint32_t i = 0; i < count && !stream.was_error_detected(); i++)
            incoming.push_back(stream.read_integer(32));
    }

    uint32_t token = 1;
    uint32_t padding_bytes = 0;
    std::vector<uint32_t> outgoing;
    std::vector<uint32_t> incoming;
    std::vector<uint32_t> states_seen;
    std::vector<uint8_t> disconnect_reason;
    uint32_t key_size = 0;
    int disconnected_calls = 0;
    std::function<void()> on_disconnected;
};

// A manager that keeps the unconnected datagrams it is given.
class recording_interface : public net_interface
{
public:
    void process_socket_packet(const address& source, bit_stream& stream) override
    {
        std::vector<uint8_t> bytes(stream.get_stream_byte_size());
        stream.read_bytes(bytes.data(), uint32_t(bytes.size()));
        info_packets.push_back(bytes);
        info_sources.push_back(source);
    }

    std::vector<std::vector<uint8_t>> info_packets;
    std::vector<address> info_sources;
};

address loopback(uint16_t port)
{
    address result;
    EXPECT_TRUE(result.set("127.0.0.1", false, port));
    return result;
}

// A host and a client manager on 127.0.0.1, each ticked in turn.
struct loopback_pair
{
    loopback_pair(incoming_connections host_incoming = incoming_connections::accepted,
                  uint32_t host_type = echo_type)
        : host(new recording_interface()), client(new recording_interface())
    {
        made_connections().clear();
        EXPECT_EQ(host->bind(loopback(0)), bind_success);
        EXPECT_EQ(client->bind(loopback(0)), bind_success);
        host->set_allows_connections(true);
        host->add_connection_type<echo_connection>(host_type, host_incoming);
        client->add_connection_type<echo_connection>(echo_type, incoming_connections::refused);
        host_address = host->get_socket()->get_first_bound_interface_address();
    }

    // Ticks both sides until done() holds; false when it never did. The
    // client puzzle is solved on a worker thread, so the bound is in time.
    bool pump(const std::function<bool()>& done)
    {
        const int64_t deadline = orvane::time::get_monotonic().get_milliseconds() + 30000;
        while(orvane::time::get_monotonic().get_milliseconds() < deadline)
        {
            host->process_socket();
            host->check_for_packet_sends();
            // A handler may have let go of the client's manager.
            if(client.is_valid())
                client->process_socket();
            if(client.is_valid())
                client->check_for_packet_sends();
            if(done())
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    // The first connection the host's manager made.
    echo_connection* hosted() const
    {
        for(const safe_ptr<echo_connection>& made : made_connections())
            if(made.is_valid() && made->is_connection_host())
                return made.get_pointer();
        return nullptr;
    }

    bool established(const echo_connection* connection) const
    {
        return connection && connection->get_connection_state() == connection_established;
    }

    ref_ptr<recording_interface> host;
    ref_ptr<recording_interface> client;
    address host_address;
};

std::vector<uint8_t> text_bytes(const char* text, size_t size)
{
    return std::vector<uint8_t>(text, text + size);
}

TEST(net_interface_loopback, connect_exchange_and_disconnect_with_a_reason)
{
    loopback_pair pair;
    const ref_ptr<echo_connection> initiator(new echo_connection(true));
    initiator->token = 42;
    ASSERT_TRUE(pair.client->connect(pair.host_address, initiator));
    EXPECT_EQ(initiator->get_interface(), pair.client.get_pointer());
    EXPECT_NE(initiator->get_notify_connection(), 0u);
    EXPECT_EQ(pair.client->find_connection(initiator->get_notify_connection()), initiator.get_pointer());
    EXPECT_EQ(initiator->get_connection_state(), uint32_t(connection_start));

    ASSERT_TRUE(pair.pump([&] { return pair.established(initiator) && pair.established(pair.hosted()); }));
    echo_connection* const hosted = pair.hosted();
    EXPECT_EQ(hosted->token, 42u);
    EXPECT_EQ(hosted->get_interface(), pair.host.get_pointer());
    EXPECT_EQ(hosted->get_remote_address().get_port(),
              pair.client->get_socket()->get_first_bound_interface_address().get_port());
    const std::vector<uint32_t> initiator_states = {connection_requesting_connection, connection_established};
    EXPECT_EQ(initiator->states_seen, initiator_states);
    EXPECT_GT(initiator->key_size, 0u);
    EXPECT_EQ(hosted->states_seen, std::vector<uint32_t>{connection_established});
    EXPECT_EQ(pair.host->get_type_identifier(hosted), echo_type);

    // Data both ways, and the packets' fates come back.
    initiator->outgoing = {1, 2, 3};
    hosted->outgoing = {7};
    ASSERT_TRUE(pair.pump([&] { return hosted->incoming.size() == 3 && initiator->incoming.size() == 1; }));
    EXPECT_EQ(hosted->incoming, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(initiator->incoming, std::vector<uint32_t>{7});
    ASSERT_TRUE(pair.pump([&] { return initiator->get_current_write_packet_notify() == nullptr; }));
    EXPECT_NE(initiator->get_last_acked_send_time().get_milliseconds(), 0);

    // Ending it from the client: the host hears the reason, the client's own
    // connection is not told, and both tables let go.
    ref_ptr<byte_buffer> reason(new byte_buffer("bye"));
    initiator->disconnect(reason);
    EXPECT_EQ(initiator->get_connection_state(), uint32_t(connection_disconnected));
    EXPECT_EQ(pair.client->get_connection_count(), 0u);
    ASSERT_TRUE(pair.pump([&] { return pair.host->get_connection_count() == 0; }));
    EXPECT_EQ(initiator->disconnected_calls, 0);
    ASSERT_EQ(made_connections().size(), 2u);
    EXPECT_TRUE(made_connections()[1].is_null()) << "the host's table held the last reference";
}

TEST(net_interface_loopback, refusals_reach_the_initiator_as_a_disconnection)
{
    struct row
    {
        const char* name;
        incoming_connections host_incoming;
        uint32_t host_type;
        uint32_t token;
        std::vector<uint8_t> reason;
        size_t made_on_host;
    };
    const row rows[] = {
        {"the class refuses with data", incoming_connections::accepted, echo_type, refused_token,
         text_bytes("Server Full.", 13), 1},
        {"unknown connection type", incoming_connections::accepted, other_type, 1, {}, 0},
        {"type registered for outgoing connections only", incoming_connections::refused, echo_type, 1, {}, 0},
    };
    for(const row& r : rows)
    {
        loopback_pair pair(r.host_incoming, r.host_type);
        const ref_ptr<echo_connection> initiator(new echo_connection(true));
        initiator->token = r.token;
        ASSERT_TRUE(pair.client->connect(pair.host_address, initiator)) << r.name;
        ASSERT_TRUE(pair.pump([&] { return pair.client->get_connection_count() == 0; })) << r.name;
        EXPECT_EQ(initiator->get_connection_state(), uint32_t(connection_disconnected)) << r.name;
        EXPECT_EQ(initiator->disconnected_calls, 1) << r.name;
        EXPECT_EQ(initiator->disconnect_reason, r.reason) << r.name;
        EXPECT_EQ(pair.host->get_connection_count(), 0u) << r.name;
        EXPECT_EQ(made_connections().size() - 1, r.made_on_host) << r.name;
        EXPECT_EQ(pair.hosted(), nullptr) << r.name << ": nothing kept on the host";
    }
}

TEST(net_interface_loopback, a_handler_may_release_the_manager)
{
    loopback_pair pair;
    const ref_ptr<echo_connection> initiator(new echo_connection(true));
    initiator->token = refused_token;
    safe_ptr<recording_interface> watch(pair.client);
    initiator->on_disconnected = [&] { pair.client = nullptr; };
    ASSERT_TRUE(pair.client->connect(pair.host_address, initiator));
    ASSERT_TRUE(pair.pump([&] { return watch.is_null(); }));
    EXPECT_EQ(initiator->disconnected_calls, 1);
    EXPECT_EQ(initiator->get_interface(), nullptr);
}

TEST(net_interface_loopback, info_datagrams_reach_the_manager_whole)
{
    loopback_pair pair;
    uint8_t bytes[] = {40, 1, 2, 3};
    bit_stream stream(bytes, sizeof bytes);
    stream.set_byte_position(sizeof bytes);
    pair.client->send_socket_packet(pair.host_address, stream);
    ASSERT_TRUE(pair.pump([&] { return !pair.host->info_packets.empty(); }));
    EXPECT_EQ(pair.host->info_packets[0], (std::vector<uint8_t>{40, 1, 2, 3}));
    EXPECT_EQ(pair.host->info_sources[0].get_port(),
              pair.client->get_socket()->get_first_bound_interface_address().get_port());
}

// ---- without a peer --------------------------------------------------------------

TEST(net_interface, connect_data_that_does_not_fit_opens_nothing)
{
    const ref_ptr<net_interface> manager(new net_interface());
    ASSERT_EQ(manager->bind(loopback(0)), bind_success);
    manager->add_connection_type<echo_connection>(echo_type, incoming_connections::refused);
    const ref_ptr<echo_connection> fits(new echo_connection(true));
    fits->padding_bytes = net_interface::max_connect_data_size - 8;
    const ref_ptr<echo_connection> too_long(new echo_connection(true));
    too_long->padding_bytes = net_interface::max_connect_data_size - 7;

    EXPECT_FALSE(manager->connect(loopback(9), too_long));
    EXPECT_EQ(manager->get_connection_count(), 0u);
    EXPECT_EQ(too_long->get_interface(), nullptr);
    EXPECT_TRUE(manager->connect(loopback(9), fits));
    EXPECT_EQ(manager->get_connection_count(), 1u);
}

TEST(net_interface, only_established_connections_send)
{
    const ref_ptr<net_interface> manager(new net_interface());
    const ref_ptr<echo_connection> waiting(new echo_connection(true));
    waiting->set_interface(manager);
    waiting->outgoing = {5};
    manager->_add_connection(waiting, 99);
    for(const uint32_t state : {connection_start, connection_requesting_connection, connection_accepted})
    {
        waiting->set_connection_state(state);
        manager->check_for_packet_sends();
        EXPECT_EQ(waiting->get_current_write_packet_notify(), nullptr) << state;
        EXPECT_EQ(waiting->outgoing.size(), 1u) << state;
    }

    // Established, but the endpoint has no live connection under the index:
    // the packet is dropped and the connection ended rather than left waiting
    // for a report that will never come.
    waiting->set_connection_state(connection_established);
    manager->check_for_packet_sends();
    EXPECT_EQ(waiting->get_current_write_packet_notify(), nullptr);
    EXPECT_EQ(waiting->get_connection_state(), uint32_t(connection_disconnected));
    EXPECT_EQ(manager->get_connection_count(), 0u);
}

TEST(net_interface, disconnect_is_harmless_when_repeated_or_foreign)
{
    const ref_ptr<net_interface> manager(new net_interface());
    const ref_ptr<net_interface> other(new net_interface());
    const ref_ptr<echo_connection> connection(new echo_connection(true));
    manager->_add_connection(connection, 5);
    ref_ptr<byte_buffer> reason(new byte_buffer("x"));

    other->disconnect(connection, reason);
    EXPECT_EQ(manager->get_connection_count(), 1u);
    EXPECT_EQ(connection->get_connection_state(), uint32_t(connection_start));

    manager->disconnect(connection, reason);
    EXPECT_EQ(connection->get_connection_state(), uint32_t(connection_disconnected));
    EXPECT_EQ(manager->get_connection_count(), 0u);
    manager->disconnect(connection, reason);
    EXPECT_EQ(manager->get_connection_count(), 0u);

    // A reason longer than a disconnect datagram carries is cut, not refused.
    const ref_ptr<echo_connection> second(new echo_connection(true));
    manager->_add_connection(second, 6);
    ref_ptr<byte_buffer> long_reason(new byte_buffer(600));
    manager->disconnect(second, long_reason);
    EXPECT_EQ(manager->get_connection_count(), 0u);
}

TEST(net_interface, connection_type_registry)
{
    const ref_ptr<net_interface> manager(new net_interface());
    manager->add_connection_type<echo_connection>(echo_type, incoming_connections::accepted);
    manager->add_connection_type<net_connection>(other_type, incoming_connections::refused);
    EXPECT_EQ(manager->find_connection_type(echo_type), get_global_type_record<echo_connection>());
    EXPECT_EQ(manager->find_connection_type(other_type), get_global_type_record<net_connection>());
    EXPECT_EQ(manager->find_connection_type(0x71e571e5), nullptr);
    const ref_ptr<echo_connection> echo(new echo_connection());
    const ref_ptr<net_connection> plain(new net_connection());
    EXPECT_EQ(manager->get_type_identifier(echo), echo_type);
    EXPECT_EQ(manager->get_type_identifier(plain), other_type);
}

TEST(net_interface_death_test, registration_errors)
{
    const ref_ptr<net_interface> manager(new net_interface());
    manager->add_connection_type<echo_connection>(echo_type, incoming_connections::accepted);
    EXPECT_DEATH(manager->add_connection_type<net_connection>(echo_type, incoming_connections::accepted),
                 "identifier registered twice");
    EXPECT_DEATH(manager->add_connection_type<echo_connection>(other_type, incoming_connections::accepted),
                 "class registered twice");
    const ref_ptr<net_connection> plain(new net_connection());
    EXPECT_DEATH(manager->get_type_identifier(plain), "not registered");
}

} // namespace
